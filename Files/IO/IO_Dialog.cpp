/*
 * Shows dialogs in two ways: queued ones that answer later through an asynchronous event, and
 * modal ones that block until answered. A queued dialog is a record on the request list and in
 * g_queue; only the front one is opened. PollDialog asks it each step for an answer, stores that
 * through DialogResult_Set or DialogResult_SetLogin, which finishes the record, and the completion
 * callback builds the event's map and opens the next dialog. The last functions end the run when
 * memory runs out.
 */
#include "Files/IO/IO_Dialog.h"

#include "Files/Code/Code_Console.h"
#include "Files/Graphics_API/Window_Glue.h"
#include "Files/Storage/Storage_LoadSave.h"
#include "Files/Support/Support_DsMap.h"
#include "Platform/MemoryManager.h"
#include "Platform/RunState.h"
#include "Platform/RuntimeHooks.h"

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <new>
#include <system_error>
#include <vector>

DialogServicesRecord DialogServices;

bool NullDialog_No()
{
    return false;
}

void NullDialog_Nothing() {}

namespace {

constexpr char DEFAULT_DIALOG_CAPTION[] = "Made with Kelvane: Torvik";
// The dialogs' text buffers hold this many bytes with the terminator.
constexpr size_t DIALOG_TEXT_MAX = 8193;

// Oldest first: the front's dialog is the one on screen.
std::vector<DIALOG_REQ_CONTEXT*> g_queue;

// While a debugger is connected, a thread keeps answering it as long as
// the modal dialog blocks this one.
class DebuggerKeepAlive
{
public:
    // The debugger's state is kept from the start, so that a stop matches a start even if the
    // connection changes while the dialog is open.
    DebuggerKeepAlive() : m_on(DialogServices.debuggerConnected())
    {
        if (m_on)
            DialogServices.startKeepAlive();
    }
    ~DebuggerKeepAlive()
    {
        if (m_on)
            DialogServices.stopKeepAlive();
    }
    // A copy would stop the keep-alive a second time when it is destroyed.
    DebuggerKeepAlive(const DebuggerKeepAlive&) = delete;
    DebuggerKeepAlive& operator=(const DebuggerKeepAlive&) = delete;

private:
    bool m_on;
};

IDialogHost* Host()
{
    // Chosen anew at each call, so a change of the setting applies to the next dialog.
    return RunSettings.HeadlessNoDialogs ? Dialogs_HeadlessHost() : Dialogs_Host();
}

void Wipe(std::string& text)
{
    // Clearing alone would only set the length to 0 and leave the characters in memory, which
    // matters for passwords.
    std::fill(text.begin(), text.end(), '\0');
    text.clear();
}

DIALOG_REQ_CONTEXT* FindRequest(int32_t id)
{
    for (HTTP_REQ_CONTEXT* record = AsyncRequests.AsyncRequestList; record != nullptr; record = record->next)
        if (record->id == id && record->dialogMark == 1)
            return static_cast<DIALOG_REQ_CONTEXT*>(record);
    return nullptr;
}

// The per-step look at the dialog on screen.
void PollDialog(HTTP_REQ_CONTEXT* record)
{
    auto* request = static_cast<DIALOG_REQ_CONTEXT*>(record);
    // A request still waiting behind another has no dialog yet, and one already finished must not
    // have its answer replaced.
    if (!request->shown || request->state.load() == ASYNC_FINISHED)
        return;
    DialogAnswer answer;
    if (!request->shown->Poll(&answer))
        return;
    // The dialog is let go before the answer is stored, so a finished request no longer has one on
    // screen.
    request->shown.reset();
    switch (request->kind) {
    case DIALOG_INPUT:
        DialogResult_Set(request->id, answer.accepted ? 1 : 0, answer.accepted ? answer.text : std::string());
        break;
    case DIALOG_QUESTION:
        DebugConsole->Output(answer.accepted ? "Finished dialog - IDOK\n" : "Finished dialog - IDCANCEL\n");
        // InputComplete turns this text into the event's number: "1" gives a value of 1, and the
        // empty text of a refusal gives 0.
        DialogResult_Set(request->id, answer.accepted ? 1 : 0, answer.accepted ? "1" : "");
        break;
    case DIALOG_MESSAGE:
        DialogResult_Set(request->id, 1, "OK");
        break;
    case DIALOG_LOGIN:
        if (answer.accepted)
            DialogResult_SetLogin(request->id, answer.text, answer.password);
        else
            DialogResult_SetLogin(request->id, std::string(), std::string());
        break;
    }
    // The answer has been copied into the request by now, so this second copy need not linger.
    Wipe(answer.text);
    Wipe(answer.password);
}

int32_t InputComplete(HTTP_REQ_CONTEXT* record, void*, int32_t* asyncLoad)
{
    // The value is what atof reads from the start of the text: "12abc" gives 12 and "abc" gives 0.
    auto* request = static_cast<DIALOG_REQ_CONTEXT*>(record);
    *asyncLoad = CreateDsMap({{"id", static_cast<double>(request->id), nullptr},
                              {"result", 0.0, request->answerText.c_str()},
                              {"value", std::atof(request->answerText.c_str()), nullptr},
                              {"status", static_cast<double>(request->answerStatus), nullptr}});
    // The next dialog in the queue is opened here, before the event of this one has been raised.
    DialogQueue_Finish(request->id);
    return ASYNC_EVENT_DIALOG;
}

int32_t MessageComplete(HTTP_REQ_CONTEXT* record, void*, int32_t* asyncLoad)
{
    auto* request = static_cast<DIALOG_REQ_CONTEXT*>(record);
    *asyncLoad = CreateDsMap({{"id", static_cast<double>(request->id), nullptr},
                              {"status", static_cast<double>(request->answerStatus), nullptr}});
    DialogQueue_Finish(request->id);
    return ASYNC_EVENT_DIALOG;
}

int32_t LoginComplete(HTTP_REQ_CONTEXT* record, void*, int32_t* asyncLoad)
{
    auto* request = static_cast<DIALOG_REQ_CONTEXT*>(record);
    *asyncLoad = CreateDsMap({{"id", static_cast<double>(request->id), nullptr},
                              {"username", 0.0, request->answerText.c_str()},
                              {"password", 0.0, request->answerPassword.c_str()},
                              {"status", static_cast<double>(request->answerStatus), nullptr}});
    DialogQueue_Finish(request->id);
    return ASYNC_EVENT_DIALOG;
}

AsyncCompletion CompletionOf(DialogKind kind)
{
    switch (kind) {
    case DIALOG_INPUT:
    case DIALOG_QUESTION:
        return InputComplete;
    case DIALOG_MESSAGE:
        return MessageComplete;
    case DIALOG_LOGIN:
        return LoginComplete;
    }
    // Reached only by a value outside the listed kinds.
    return MessageComplete;
}

std::string Bounded(const char* text)
{
    std::string copy = text != nullptr ? text : "";
    // Leaves room for the terminator: at most 8192 bytes are kept.
    if (copy.size() > DIALOG_TEXT_MAX - 1)
        copy.resize(DIALOG_TEXT_MAX - 1);
    return copy;
}

} // namespace

std::string DialogCaption()
{
    const char* caption = Window_GetCaption();
    return caption != nullptr && caption[0] != '\0' ? std::string(caption) : std::string(DEFAULT_DIALOG_CAPTION);
}

// The base is built before the members, so the completion is picked from the parameter; `kind` has
// no value yet at that point.
DIALOG_REQ_CONTEXT::DIALOG_REQ_CONTEXT(DialogKind dialogKind, std::string t1, std::string t2, std::string t3)
    : HTTP_REQ_CONTEXT(nullptr, 0, CompletionOf(dialogKind), nullptr, nullptr), kind(dialogKind), text1(std::move(t1)),
      text2(std::move(t2)), text3(std::move(t3))
{
    // FindRequest knows dialog records by this mark; without it the answer would not reach the
    // request.
    dialogMark = 1;
    perStep = PollDialog;
}

DIALOG_REQ_CONTEXT::~DIALOG_REQ_CONTEXT()
{
    // A record can go without its completion having run, as at shutdown, and the queue must not
    // keep a pointer to it. No further dialog is opened from here.
    g_queue.erase(std::remove(g_queue.begin(), g_queue.end(), this), g_queue.end());
    shown.reset();
    Wipe(text1);
    Wipe(text2);
    Wipe(text3);
    Wipe(answerText);
    Wipe(answerPassword);
}

int32_t DialogQueue_Add(DialogKind kind, const char* text1, const char* text2, const char* text3)
{
    Hook_LeaveFullscreen();
    auto* request = new DIALOG_REQ_CONTEXT(kind, Bounded(text1), Bounded(text2), Bounded(text3));
    g_queue.push_back(request);
    // Only a request that finds the queue empty opens at once; later ones wait for
    // DialogQueue_Finish.
    if (g_queue.size() == 1)
        ShowNextDialog();
    return request->id;
}

void ShowNextDialog()
{
    if (g_queue.empty())
        return;
    DIALOG_REQ_CONTEXT* request = g_queue.front();
    // The front may be open already, or answered and awaiting delivery; either way nothing new is
    // opened.
    if (request->shown || request->state.load() == ASYNC_FINISHED)
        return;
    ModelessDialogRequest shown;
    shown.kind = request->kind;
    // A login uses its first text as the user name offered and its second as the password, under a
    // fixed caption.
    if (request->kind == DIALOG_LOGIN) {
        shown.caption = "Login";
        shown.defaultText = request->text1;
        shown.password = request->text2;
    } else {
        shown.caption = request->text1;
        shown.text = request->text2;
        shown.defaultText = request->text3;
    }
    // A dialog that cannot be made leaves its request waiting.
    request->shown = Host()->OpenModeless(shown);
    // The request's own copy in text2 stays until its destructor wipes it.
    Wipe(shown.password);
}

void DialogQueue_Finish(int32_t id)
{
    auto at = std::find_if(g_queue.begin(), g_queue.end(),
                           [id](const DIALOG_REQ_CONTEXT* request) { return request->id == id; });
    if (at != g_queue.end())
        g_queue.erase(at);
    // Must follow the erase: with the finished request still in front, ShowNextDialog would return
    // without opening anything.
    ShowNextDialog();
}

void DialogResult_Set(int32_t id, int32_t status, const std::string& text)
{
    DIALOG_REQ_CONTEXT* request = FindRequest(id);
    if (request == nullptr)
        return;
    request->answerStatus = status;
    request->answerText = text;
    // Set last, because this state makes the record ready for delivery and the answer must be in
    // place by then. An id that is no longer listed is ignored.
    request->state = ASYNC_FINISHED;
}

void DialogResult_SetLogin(int32_t id, const std::string& userName, const std::string& password)
{
    DIALOG_REQ_CONTEXT* request = FindRequest(id);
    if (request == nullptr)
        return;
    // A given name answers its length plus one, so "anna" gives 5; an empty name, as after a
    // cancel, gives 0.
    request->answerStatus = userName.empty() ? 0 : static_cast<int32_t>(userName.size()) + 1;
    request->answerText = userName;
    request->answerPassword = password;
    request->state = ASYNC_FINISHED;
}

int32_t DialogQueue_Count()
{
    // Includes the dialog on screen and an answered one whose completion has not run.
    return static_cast<int32_t>(g_queue.size());
}

bool ShowQuestionDialog(const std::string& caption, const std::string& question)
{
    Hook_LeaveFullscreen();
    // Lives until the function returns, so the debugger is served for as long as the host call
    // blocks.
    DebuggerKeepAlive keepAlive;
    const bool yes = Host()->ShowQuestion(caption.c_str(), question.c_str());
    DebugConsole->Output(yes ? "Finished dialog - IDOK\n" : "Finished dialog - IDCANCEL\n");
    return yes;
}

std::optional<std::string> ShowInputDialog(const std::string& caption, const std::string& prompt,
                                           const std::string& defaultText)
{
    Hook_LeaveFullscreen();
    // Only the default text is cut to the dialog's limit; caption and prompt pass whole.
    const std::string bounded = Bounded(defaultText.c_str());
    DebuggerKeepAlive keepAlive;
    return Host()->ShowInput(caption.c_str(), prompt.c_str(), bounded.c_str());
}

void ShowMessageDialog(const std::string& text)
{
    Hook_LeaveFullscreen();
    DebuggerKeepAlive keepAlive;
    Host()->ShowMessageBox(DialogCaption().c_str(), text.c_str());
}

std::optional<std::string> ShowFileDialog(const FileDialogRequest& request)
{
    std::error_code error;
    // The chooser may change the current directory, which relative paths depend on, so it is put
    // back afterwards. If it could not be read, there is nothing to restore.
    const std::filesystem::path folder = std::filesystem::current_path(error);
    const bool remembered = !error;
    Hook_LeaveFullscreen();
    std::optional<std::string> chosen = Host()->ChooseFile(request);
    if (remembered)
        std::filesystem::current_path(folder, error);
    // Choosing a file is what permits it: the path joins the write list for a save and the read
    // list otherwise. A cancelled choice adds nothing.
    if (chosen && !chosen->empty())
        PathList_Add(request.save ? PathWhitelist.WritePathList : PathWhitelist.ReadPathList, chosen->c_str(), false);
    return chosen;
}

void OutOfMemory_Handler()
{
    // The dialog may itself need memory; a second failure ends at once.
    static bool inside = false;
    if (!inside) {
        inside = true;
        Host()->ShowMessageBox("Fatal Memory Error", "Out of Memory!");
    }
    // The handler must not return, because operator new would then try the same allocation again.
    // _Exit skips destructors and exit handlers, which might need memory themselves.
    std::_Exit(1);
}

void OutOfMemory_Install()
{
    // Both routes are covered: the memory manager's own allocations here, and operator new, with
    // the standard containers that use it, on the next line.
    MemoryManager_SetOutOfMemoryHandler(OutOfMemory_Handler);
    std::set_new_handler(OutOfMemory_Handler);
}
