// The scripts' dialogs. Modal ones (message, question, text input and the
// file dialogs) hold the game until they are answered. Asynchronous ones
// answer later: each is a request of the asynchronous list, queued so that
// one dialog is on screen at a time (the oldest request's), polled once per
// step, and answered as the Dialog event (63) with its async_load map.
//
// Dialogs go through the dialog host (Host/Dialogs): a run without dialogs
// ("-headless") uses the headless host, which answers at once.
#pragma once

#include "Files/IO/IO_Async.h"
#include "Host/Dialogs/Dialogs.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

// Without the debugger link no debugger is connected, and there is nothing
// to keep alive.
bool NullDialog_No();
void NullDialog_Nothing();

/// What a modal dialog needs of the remote debugger's link: while a
/// debugger is connected, a thread keeps answering it as long as the
/// dialog blocks the game. Every slot starts as the null routine above.
struct DialogServicesRecord
{
    /// A debugger is connected.
    bool (*debuggerConnected)() = NullDialog_No;
    /// Starts and stops the thread that answers it.
    void (*startKeepAlive)() = NullDialog_Nothing;
    void (*stopKeepAlive)() = NullDialog_Nothing;
};
extern DialogServicesRecord DialogServices;

/// The caption of the script dialogs: the window caption, or "Made with
/// Kelvane: Torvik" before one is set.
std::string DialogCaption();

/// An asynchronous dialog request.
struct DIALOG_REQ_CONTEXT final : HTTP_REQ_CONTEXT
{
    /// Input box: caption, prompt, default; question and message: caption
    /// and text; login: user name and password.
    DIALOG_REQ_CONTEXT(DialogKind kind, std::string text1, std::string text2, std::string text3);
    /// Leaves the queue (showing the next dialog is the completion's job)
    /// and wipes the texts.
    ~DIALOG_REQ_CONTEXT() override;

    DialogKind kind;
    std::string text1, text2, text3;
    std::unique_ptr<IModelessDialog> shown; // while its dialog is on screen
    // The answer, set by DialogResult_Set.
    int32_t answerStatus = 0;
    std::string answerText;
    std::string answerPassword;
};

/// Makes a request of `kind`, queues it, shows it at once when the queue
/// was empty, and answers its id.
int32_t DialogQueue_Add(DialogKind kind, const char* text1, const char* text2, const char* text3);
/// Shows the oldest queued request's dialog (nothing when one is shown or
/// none waits).
void ShowNextDialog();
/// Takes the request with `id` out of the queue and shows the next.
void DialogQueue_Finish(int32_t id);
/// Stores the answer of request `id` (nothing when it is gone) and marks it
/// finished, so the next step delivers it.
void DialogResult_Set(int32_t id, int32_t status, const std::string& text);
/// The login form of DialogResult_Set: the status is the user name's byte
/// length + 1, or 0 for an empty one.
void DialogResult_SetLogin(int32_t id, const std::string& userName, const std::string& password);
/// Number of queued requests.
int32_t DialogQueue_Count();

/// Modal: a question with Yes and No; true for Yes.
bool ShowQuestionDialog(const std::string& caption, const std::string& question);
/// Modal: a text input; the text for OK, nothing for Cancel.
std::optional<std::string> ShowInputDialog(const std::string& caption, const std::string& prompt,
                                           const std::string& defaultText);
/// Modal: a message box titled with the dialog caption.
void ShowMessageDialog(const std::string& text);
/// Modal: an open or save dialog. The current folder of the process is
/// the same afterwards; a chosen path joins the read (open) or write
/// (save) path list of the file layer.
std::optional<std::string> ShowFileDialog(const FileDialogRequest& request);

/// Shows "Out of Memory!" in a message box titled "Fatal Memory Error"
/// (on standard error without a display) and ends the process with exit
/// code 1. Never returns.
[[noreturn]] void OutOfMemory_Handler();
/// Makes OutOfMemory_Handler the handler of failed allocations: of the
/// engine's allocator and of operator new.
void OutOfMemory_Install();
