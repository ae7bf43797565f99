// The platform's modal dialogs: the "Code Error" dialog of the error
// reports and the plain message box. The engine reaches them only through
// this interface; the SDL2 implementation is the default, tests install
// fakes.
#pragma once

/// The answers of the "Code Error" dialog.
enum CodeErrorChoice : int
{
    CODE_ERROR_ABORT = 1,  // end the game
    CODE_ERROR_IGNORE = 2, // go on (also closing the dialog, or no display)
};

/// What the "Code Error" dialog shows.
struct CodeErrorDialogRecord
{
    const char* text = nullptr; // the dialog text, lines broken by "\r\n"
    bool ignoreAllowed = true;  // false: the user can only acknowledge
};

/// Modal dialogs of the host platform.
class IDialogHost
{
public:
    virtual ~IDialogHost() = default;

    /// Shows the modal "Code Error" dialog with an Abort button, and an
    /// Ignore button when the record allows it; answers a CodeErrorChoice.
    /// Without a display it logs the text to standard error and answers at
    /// once: CODE_ERROR_IGNORE when allowed, else CODE_ERROR_ABORT (the
    /// only button).
    virtual int ShowCodeErrorDialog(const CodeErrorDialogRecord& record) = 0;

    /// Shows a modal message box titled `caption` and returns when the user
    /// closes it. Without a display the text goes to standard error.
    virtual void ShowMessageBox(const char* caption, const char* text) = 0;
};

/// The dialog host in use (the SDL2 one unless another was installed).
IDialogHost* Dialogs_Host();

/// Installs `host` (null restores the SDL2 one); answers the previous one.
IDialogHost* Dialogs_SetHost(IDialogHost* host);

/// The host of runs without dialogs: every dialog writes its text to
/// standard error and answers at once (Ignore, or Abort when that is the
/// only button). The SDL2 host falls back to it without a display.
IDialogHost* Dialogs_HeadlessHost();
