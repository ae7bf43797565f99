// The platform's open-file dialog: zenity's file selection, started with an
// argument vector (never through a shell) when it is installed and a
// display is there. Tests install a chooser of their own.
#pragma once

#include <optional>
#include <string>

/// Shows the open-file dialog for any existing file. Answers the chosen
/// path, or nothing when the user cancelled, no display is named or zenity
/// cannot be started. When `shown` is given it tells whether a dialog was
/// put in front of the user at all (false: nobody could be asked).
std::optional<std::string> Dialogs_ChooseOpenFile(bool* shown = nullptr);

/// A stand-in for the dialog; null restores zenity.
using FileChooser = std::optional<std::string> (*)();
void Dialogs_SetFileChooser(FileChooser chooser);
