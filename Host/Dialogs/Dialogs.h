// The platform's dialogs: the "Code Error" dialog of the error reports, the
// plain message box, the scripts' question, text-input and file dialogs
// (modal), and the dialogs that stay open while the game runs (modeless:
// input, question, message and login). The engine reaches them only
// through this interface; the SDL2 implementation is the default, tests
// install fakes. Without a display every dialog logs its text (never a
// password) to standard error and answers at once: Cancel, No or Ignore.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

/// The answers of the "Code Error" dialog.
enum CodeErrorChoice : int
{
    CODE_ERROR_ABORT = 1,  // end the game
    CODE_ERROR_IGNORE = 2, // go on (also closing the dialog, or no display)
    CODE_ERROR_COPY = 3,   // copy the text to the clipboard; the dialog stays
    CODE_ERROR_CLEAR = 4,  // drop the text; the dialog stays
};

/// What the "Code Error" dialog shows.
struct CodeErrorDialogRecord
{
    const char* text = nullptr; // the dialog text, lines broken by "\r\n"
    bool ignoreAllowed = true;  // false: the user can only acknowledge
};

/// The kinds of the dialogs that stay open while the game runs.
enum DialogKind : int32_t
{
    DIALOG_INPUT = 0,    // a prompt, an edit and OK / Cancel
    DIALOG_QUESTION = 1, // a question and Yes / No
    DIALOG_MESSAGE = 2,  // a message and OK
    DIALOG_LOGIN = 3,    // a user name, a hidden password and OK / Cancel
};

/// What a modeless dialog shows.
struct ModelessDialogRequest
{
    DialogKind kind = DIALOG_MESSAGE;
    std::string caption;     // the window title (not shown by the login dialog)
    std::string text;        // prompt, question or message
    std::string defaultText; // input: the edit's text; login: the user name
    std::string password;    // login: the password's default
};

/// How a dialog was closed: `accepted` for OK or Yes; the edits' texts
/// (input: `text`; login: `text` the user name and `password`).
struct DialogAnswer
{
    bool accepted = false;
    std::string text;
    std::string password;
};

/// A modeless dialog on screen; closing it early (destroying it) takes it
/// off the screen without an answer.
class IModelessDialog
{
public:
    virtual ~IModelessDialog() = default;
    /// True (with the answer) once the user closed the dialog; false while
    /// it is open. Never blocks.
    virtual bool Poll(DialogAnswer* answer) = 0;
};

/// What a file dialog asks.
struct FileDialogRequest
{
    bool save = false;       // a save dialog (asks before overwriting)
    std::string filter;      // "description|patterns|description|patterns..."
    std::string defaultName; // the name offered
    std::string folder;      // the folder shown first ("" the current one)
    std::string title;       // "" the system's title
};

/// Dialogs of the host platform. The script dialogs have defaults that
/// answer the way a run without a display does, so a host may override
/// only what it shows.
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

    /// Shows a modal question with Yes and No; true for Yes. Default: logs
    /// it and answers No.
    virtual bool ShowQuestion(const char* caption, const char* question);

    /// Shows a modal text input: the typed text for OK, nothing for
    /// Cancel. Default: logs the prompt and answers Cancel.
    virtual std::optional<std::string> ShowInput(const char* caption, const char* prompt, const char* defaultText);

    /// Shows a modal open or save dialog: the chosen path, or nothing for
    /// Cancel. Default: logs the title and answers Cancel.
    virtual std::optional<std::string> ChooseFile(const FileDialogRequest& request);

    /// Opens a modeless dialog. Default: logs its text and gives a dialog
    /// already answered: Cancel, No, or for a message its OK.
    virtual std::unique_ptr<IModelessDialog> OpenModeless(const ModelessDialogRequest& request);
};

/// Runs the "Code Error" dialog over `showBox`, which shows the box once
/// with `text` (Ignore offered when `ignoreAllowed`) and answers the button
/// (a CodeErrorChoice), -1 when the box was closed otherwise (Escape, the
/// close box), or -2 when it cannot be shown (the answer is then the one
/// of a run without a display): Copy puts the text on the clipboard through
/// `copy`, Clear drops it (the box then shows a single space and Copy does
/// nothing); both, and -1, show the box again. Answers Abort or Ignore.
using CodeErrorBoxShower = int (*)(const char* text, bool ignoreAllowed, void* context);
using ClipboardWriter = bool (*)(const char* utf8);
int Dialogs_RunCodeError(const CodeErrorDialogRecord& record, CodeErrorBoxShower showBox, void* context,
                         ClipboardWriter copy);

/// The dialog host in use (the SDL2 one unless another was installed).
IDialogHost* Dialogs_Host();

/// True when a display server is named in the environment (X11 or
/// Wayland): the SDL2 host then shows its dialogs there, else it answers
/// as the headless host does.
bool Dialogs_DisplayPresent();

/// Installs `host` (null restores the SDL2 one); answers the previous one.
IDialogHost* Dialogs_SetHost(IDialogHost* host);

/// The host of runs without dialogs: every dialog writes its text to
/// standard error and answers at once (Ignore, or Abort when that is the
/// only button). The SDL2 host falls back to it without a display.
IDialogHost* Dialogs_HeadlessHost();
