// Shared by the dialog host's own files.
#pragma once

#include "Host/Dialogs/Dialogs.h"

#include <string>

/// The SDL2 dialog host (the default).
IDialogHost* Dialogs_SdlHost();

/// `text` with each "\r\n" pair and each lone "\r" turned into "\n".
std::string Dialogs_UnixLineBreaks(const char* text);
