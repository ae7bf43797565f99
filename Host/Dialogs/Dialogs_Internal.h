// Shared by the dialog host's own files.
#pragma once

#include "Host/Dialogs/Dialogs.h"

#include <string>

/// The SDL2 dialog host (the default).
IDialogHost* Dialogs_SdlHost();

/// True when a display server is named in the environment (X11 or Wayland).
bool Dialogs_DisplayPresent();

/// `text` with each "\r\n" pair and each lone "\r" turned into "\n".
std::string Dialogs_UnixLineBreaks(const char* text);
