#include "Host/Dialogs/Dialogs_File.h"

#include "Host/Dialogs/Dialogs_Internal.h"
#include "Host/Dialogs/Dialogs_Zenity.h"

namespace {

FileChooser g_chooser = nullptr;

// Runs zenity's file selection for any file; `shown` tells whether zenity
// could be started.
std::optional<std::string> RunZenity(bool* shown)
{
    std::optional<DialogAnswer> answer = Zenity_RunModal(Zenity_FileArguments(false, "All Files (*.*)|*", "", "", ""));
    *shown = answer.has_value();
    // Anything but OK (exit code 0) chose nothing.
    if (!answer || !answer->accepted || answer->text.empty())
        return std::nullopt;
    return answer->text;
}

} // namespace

std::optional<std::string> Dialogs_ChooseOpenFile(bool* shown)
{
    bool asked = false;
    std::optional<std::string> chosen;
    if (g_chooser != nullptr) {
        asked = true;
        chosen = g_chooser();
    } else if (Dialogs_DisplayPresent()) {
        chosen = RunZenity(&asked);
    }
    if (shown != nullptr)
        *shown = asked;
    return chosen;
}

void Dialogs_SetFileChooser(FileChooser chooser)
{
    g_chooser = chooser;
}
