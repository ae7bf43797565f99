// What the fuzz targets share to keep a run silent: a console that writes
// nothing and a dialog host that shows nothing and answers every code-error
// dialog with "ignore".
#pragma once

#include "Files/Code/Code_Console.h"
#include "Host/Dialogs/Dialogs.h"

namespace fuzz {

class QuietConsole final : public tagIConsole
{
public:
    void Output(const char* /*format*/, ...) override {}
};

class QuietDialogs final : public IDialogHost
{
public:
    int ShowCodeErrorDialog(const CodeErrorDialogRecord& /*record*/) override { return CODE_ERROR_IGNORE; }
    void ShowMessageBox(const char* /*caption*/, const char* /*text*/) override {}
};

/// Sends the debug and output consoles to a quiet console and the dialogs
/// to a quiet host.
inline void Silence()
{
    static QuietConsole console;
    static QuietDialogs dialogs;
    DebugConsole = &console;
    OutputConsole = &console;
    Dialogs_SetHost(&dialogs);
}

} // namespace fuzz
