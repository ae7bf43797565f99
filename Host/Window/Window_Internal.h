// Shared by the window layer's own files.
#pragma once

#include <string>

/// Starts SDL's video subsystem once for the process; false (with the
/// reason) when there is no display to talk to.
bool Window_InitVideo(std::string* error);
