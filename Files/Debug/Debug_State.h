// State of the remote-debugger link that the script runtime reads.
#pragma once

/// Set while the debugger evaluates a watch expression: run-time errors
/// then only mark themselves pending and nothing is shown or logged.
extern bool Debug_WatchEvaluating;
