// Shared by the window layer's own files.
#pragma once

#include <string>

/// Starts SDL's video subsystem once for the process; false (with the
/// reason) when there is no display to talk to. A driver that shows
/// nothing (offscreen, dummy) is not a display: it is shut down again.
bool Window_InitVideo(std::string* error);
