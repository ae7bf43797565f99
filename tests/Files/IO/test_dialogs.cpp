// The script dialogs against a scripted dialog host: the modal answers and
// the texts shown, the asynchronous queue (one dialog at a time, answers as
// Dialog events in call order), the login's secret, and the file dialogs'
// folder and path lists.
#include "Files/Function/Function_Dialog.h"
#include "Files/IO/IO_Dialog.h"
#include "Files/Storage/Storage_LoadSave.h"
#include "Platform/MemoryManager.h"
#include "Platform/RunState.h"

#include "AsyncTestGame.h"
#include "TestSupport.h"

#include <gtest/gtest.h>

#include <deque>
#include <filesystem>
#include <functional>
#include <new>
#include <optional>
#include <string>
#include <vector>

namespace {

// A modeless dialog the test answers when it likes.
class ScriptedDialog final : public IModelessDialog
{
public:
    // The slot is borrowed, not owned: it is the host's `pending`, so the host must outlive the
    // dialogs it hands out.
    explicit ScriptedDialog(std::optional<DialogAnswer>* slot) : m_slot(slot) {}
    // Returns false while the slot is empty, which leaves the dialog waiting; once the test has
    // filled the slot, the answer is copied out and true ends the wait.
    bool Poll(DialogAnswer* answer) override
    {
        if (!m_slot->has_value())
            return false;
        *answer = **m_slot;
        // Emptying the slot makes one answer serve one dialog. Left full, it would also answer the
        // next dialog in the queue, and Answer() would fail its check that the slot is free.
        m_slot->reset();
        return true;
    }

private:
    std::optional<DialogAnswer>* m_slot;
};

// Stands in for the user: it is the dialog host for as long as it lives and replies from the
// public fields a test sets. Modal calls get their reply at once, while modeless dialogs read
// `pending` when they are polled.
class ScriptedHost final : public IDialogHost
{
public:
    // Dialogs_SetHost hands back the host it replaces and the destructor reinstates that one, so
    // nested hosts must be destroyed in the reverse order of their creation.
    ScriptedHost() : m_previous(Dialogs_SetHost(this)) {}
    ~ScriptedHost() override { Dialogs_SetHost(m_previous); }
    // A copy would not be the registered host, yet its destructor would still change the
    // registration.
    ScriptedHost(const ScriptedHost&) = delete;
    ScriptedHost& operator=(const ScriptedHost&) = delete;

    int ShowCodeErrorDialog(const CodeErrorDialogRecord&) override { return CODE_ERROR_IGNORE; }
    void ShowMessageBox(const char* caption, const char* text) override
    {
        // Entries of `shown` join their parts with '|', the kind first, so one comparison covers
        // kind, texts and order.
        shown.push_back(std::string("message|") + caption + "|" + text);
    }
    bool ShowQuestion(const char* caption, const char* question) override
    {
        shown.push_back(std::string("question|") + caption + "|" + question);
        return yes;
    }
    std::optional<std::string> ShowInput(const char* caption, const char* prompt, const char* defaultText) override
    {
        shown.push_back(std::string("input|") + caption + "|" + prompt + "|" + defaultText);
        return typed;
    }
    std::optional<std::string> ChooseFile(const FileDialogRequest& request) override
    {
        shown.push_back(std::string(request.save ? "save|" : "open|") + request.filter + "|" + request.defaultName);
        // Runs while the dialog counts as open, so a test can do what a real file dialog may do
        // meanwhile, such as change the current folder.
        if (onChoose)
            onChoose();
        return chosen;
    }
    std::unique_ptr<IModelessDialog> OpenModeless(const ModelessDialogRequest& request) override
    {
        // The request is copied, so its texts can still be checked after the dialog is gone.
        // Modeless dialogs are noted here and not in `shown`.
        opened.push_back(request);
        return std::make_unique<ScriptedDialog>(&pending);
    }

    // A fresh host declines: `yes` is false, and an empty optional below means Cancel.
    bool yes = false;
    std::optional<std::string> typed, chosen;
    std::function<void()> onChoose;
    std::vector<std::string> shown;
    std::vector<ModelessDialogRequest> opened;
    std::optional<DialogAnswer> pending; // the answer of the dialog on screen

private:
    IDialogHost* m_previous;
};

// Runs a built-in on arguments it takes over: they are released once the routine has returned,
// while a string in the result is the caller's to release. The result starts undefined, so a
// routine that sets nothing can be told from one that answers.
ScriptValue Call(BuiltinRoutine routine, std::vector<ScriptValue> args)
{
    ScriptValue result = MakeUndefined();
    routine(&result, nullptr, nullptr, static_cast<int>(args.size()), args.data());
    for (ScriptValue& arg : args)
        ReleaseValue(&arg);
    return result;
}

double CallReal(BuiltinRoutine routine, std::vector<ScriptValue> args)
{
    ScriptValue result = Call(routine, std::move(args));
    EXPECT_EQ(result.Kind(), VALUE_REAL);
    return result.real;
}

std::string CallText(BuiltinRoutine routine, std::vector<ScriptValue> args)
{
    ScriptValue result = Call(routine, std::move(args));
    // The text is copied out before the value is released. The marker keeps a result of the wrong
    // kind from passing for an empty string.
    std::string text = result.Kind() == VALUE_STRING && result.str != nullptr ? result.str : "<not a string>";
    ReleaseValue(&result);
    return text;
}

class ScriptDialogs : public testing::Test
{
protected:
    void SetUp() override
    {
        // The whole record is kept and put back in TearDown, because the settings are global.
        // Headless mode must be off here: with it on, dialogs are answered without reaching the
        // host.
        m_settings = RunSettings;
        RunSettings.HeadlessNoDialogs = false;
    }
    void TearDown() override { RunSettings = m_settings; }

    // Fills the slot that the dialog on screen reads on a later game step. A failed ASSERT only
    // leaves this helper; the calling test goes on.
    void Answer(bool accepted, std::string text = {}, std::string password = {})
    {
        ASSERT_FALSE(host.pending.has_value()) << "the previous answer was not taken";
        host.pending = DialogAnswer{accepted, std::move(text), std::move(password)};
    }

    // Members are destroyed in reverse order, so the host steps down before the game goes away.
    test::AsyncTestGame game;
    ScriptedHost host;

private:
    RunSettingsRecord m_settings;
};

TEST_F(ScriptDialogs, MessagesShowNumbersAndLineBreaksAsWritten)
{
    // A fraction is shown with two decimals, 2.5 as "2.50", while the whole number 3 is shown as
    // "3".
    EXPECT_EQ(CallReal(F_ShowMessage, {MakeReal(2.5)}), 1.0);
    EXPECT_EQ(CallReal(F_ShowMessage, {MakeReal(3)}), 1.0);
    CallReal(F_ShowMessage, {MakeString("two#lines")});
    // An empty message still returns a real but shows nothing: the four calls leave three entries
    // below.
    CallReal(F_ShowMessage, {MakeString("")});
    const std::string caption = DialogCaption();
    EXPECT_EQ(host.shown, (std::vector<std::string>{"message|" + caption + "|2.50", "message|" + caption + "|3",
                                                    "message|" + caption + "|two\rlines"}));
}

TEST_F(ScriptDialogs, ModalQuestionsAndInputsAnswerWhatTheUserChose)
{
    EXPECT_EQ(CallReal(F_ShowQuestion, {MakeString("Sure?")}), 0.0);
    host.yes = true;
    EXPECT_EQ(CallReal(F_ShowQuestion, {MakeString("Sure?")}), 1.0);

    // The leading digits count, so "12abc" gives 12. Text without any, such as "abc", gives 0 and
    // not the default.
    host.typed = "12abc";
    EXPECT_EQ(CallReal(F_GetInteger, {MakeString("How many?"), MakeReal(3.6)}), 12.0);
    host.typed = "abc";
    EXPECT_EQ(CallReal(F_GetInteger, {MakeString("How many?"), MakeReal(3.6)}), 0.0);
    host.typed.reset();
    EXPECT_EQ(CallReal(F_GetInteger, {MakeString("How many?"), MakeReal(3.6)}), 4.0) << "Cancel: the default rounded";
    EXPECT_EQ(host.shown.back(), "input|" + DialogCaption() + "|How many?|4");

    host.typed = "Ann";
    EXPECT_EQ(CallText(F_GetString, {MakeString("Name?"), MakeReal(1.5)}), "Ann");
    EXPECT_EQ(host.shown.back(), "input|" + DialogCaption() + "|Name?|1.50");
    host.typed.reset();
    // Cancel gives an empty string here, not the default "Bo", whereas the integer dialog falls
    // back to its default.
    EXPECT_EQ(CallText(F_GetString, {MakeString("Name?"), MakeString("Bo")}), "");
    const size_t before = host.shown.size();
    EXPECT_EQ(CallText(F_GetString, {MakeString("Name?"), MakeString("")}), "");
    EXPECT_EQ(host.shown.size(), before) << "an empty default shows no dialog";
}

TEST_F(ScriptDialogs, AsyncDialogsShowOneAtATimeAndAnswerInCallOrder)
{
    const double first = CallReal(F_GetStringAsync, {MakeString("one"), MakeString("a")});
    const double second = CallReal(F_GetStringAsync, {MakeString("two"), MakeReal(2.4)});
    const double third = CallReal(F_GetStringAsync, {MakeString("three"), MakeString("c")});
    EXPECT_LT(first, second);
    EXPECT_LT(second, third);
    // The first dialog opens inside its own call, before any game step; the other two wait in the
    // queue.
    ASSERT_EQ(host.opened.size(), 1u) << "one dialog on screen";
    EXPECT_EQ(host.opened[0].text, "one");
    EXPECT_EQ(host.opened[0].defaultText, "a");

    const char* answers[] = {"A", "B", "C"};
    for (int i = 0; i < 3; i++) {
        Answer(true, answers[i]);
        ASSERT_TRUE(game.StepUntilSeen(static_cast<size_t>(i) + 1, ASYNC_EVENT_DIALOG));
        // After the first event (i = 0) two dialogs have been opened and after the second three;
        // at i = 2 the queue has nothing left to open, so the count stays at 3.
        EXPECT_EQ(host.opened.size(), static_cast<size_t>(std::min(i + 2, 3))) << "the next opens with the event";
    }
    // 2.4 becomes "2", unlike the modal string dialog, which shows 1.5 as "1.50".
    EXPECT_EQ(host.opened[1].defaultText, "2") << "a number default is rounded";
    const std::vector<test::SeenAsyncEvent> events = game.Seen(ASYNC_EVENT_DIALOG);
    ASSERT_EQ(events.size(), 3u);
    const double ids[] = {first, second, third};
    for (int i = 0; i < 3; i++) {
        EXPECT_EQ(events[i].Real("id"), ids[i]);
        EXPECT_EQ(events[i].Text("result"), answers[i]);
        EXPECT_EQ(events[i].Real("status"), 1.0);
    }
    EXPECT_EQ(DialogQueue_Count(), 0);
}

TEST_F(ScriptDialogs, AsyncQuestionAnsweredNoAndMessageAnsweredOk)
{
    const double question = CallReal(F_ShowQuestionAsync, {MakeString("Again?")});
    Answer(false);
    ASSERT_TRUE(game.StepUntilSeen(1, ASYNC_EVENT_DIALOG));
    test::SeenAsyncEvent no = game.Seen(ASYNC_EVENT_DIALOG)[0];
    EXPECT_EQ(no.Real("id"), question);
    EXPECT_EQ(no.Text("result"), "");
    EXPECT_EQ(no.Real("value"), 0.0);
    EXPECT_EQ(no.Real("status"), 0.0);

    // The 1.0 here is no request id. Since no event follows, the message below brings the second
    // event, which the wait for two relies on.
    EXPECT_EQ(CallReal(F_ShowMessageAsync, {MakeString("")}), 1.0) << "no text: no request";
    const double message = CallReal(F_ShowMessageAsync, {MakeReal(7)});
    EXPECT_EQ(host.opened.back().text, "7");
    Answer(true);
    ASSERT_TRUE(game.StepUntilSeen(2, ASYNC_EVENT_DIALOG));
    test::SeenAsyncEvent ok = game.Seen(ASYNC_EVENT_DIALOG)[1];
    EXPECT_EQ(ok.Real("id"), message);
    EXPECT_EQ(ok.Real("status"), 1.0);
}

TEST_F(ScriptDialogs, TheLoginHandsBackItsTextsAndACancelledOneNothing)
{
    // The number in place of the password leaves the result as Call() made it, undefined.
    ScriptValue none = Call(F_GetLoginAsync, {MakeString("user"), MakeReal(1)});
    EXPECT_EQ(none.Kind(), VALUE_UNDEFINED) << "only two strings make a request";
    EXPECT_TRUE(host.opened.empty());

    CallReal(F_GetLoginAsync, {MakeString("ann"), MakeString("default secret")});
    ASSERT_EQ(host.opened.size(), 1u);
    EXPECT_EQ(host.opened[0].defaultText, "ann");
    EXPECT_EQ(host.opened[0].password, "default secret");
    Answer(false);
    ASSERT_TRUE(game.StepUntilSeen(1, ASYNC_EVENT_DIALOG));
    // A cancelled login reports empty texts, not the defaults it was opened with. Its event has
    // `username` and `password` where the string dialog has `result`.
    test::SeenAsyncEvent cancelled = game.Seen(ASYNC_EVENT_DIALOG)[0];
    EXPECT_EQ(cancelled.Text("username"), "");
    EXPECT_EQ(cancelled.Text("password"), "");
    EXPECT_EQ(cancelled.Real("status"), 0.0);

    CallReal(F_GetLoginAsync, {MakeString("ann"), MakeString("")});
    Answer(true, "bob", "hunter2");
    ASSERT_TRUE(game.StepUntilSeen(2, ASYNC_EVENT_DIALOG));
    test::SeenAsyncEvent given = game.Seen(ASYNC_EVENT_DIALOG)[1];
    EXPECT_EQ(given.Text("username"), "bob");
    EXPECT_EQ(given.Text("password"), "hunter2");
    // "bob" has three letters, so the status is 4; with the 1 added, an accepted empty name would
    // still differ from the 0 of a cancelled login.
    EXPECT_EQ(given.Real("status"), 4.0) << "the user name's length + 1";
}

TEST_F(ScriptDialogs, HeadlessDialogsAnswerAtOnceAndNeverLogThePassword)
{
    RunSettings.HeadlessNoDialogs = true;
    // The capture spans the queued and the modal dialogs, so a password logged by either path
    // would be caught.
    testing::internal::CaptureStderr();
    CallReal(F_GetLoginAsync, {MakeString("ann"), MakeString("s3cr3t-word")});
    const double question = CallReal(F_ShowQuestionAsync, {MakeString("Quit now?")});
    // Both events arrive without a call to Answer(), since headless mode supplies the answers
    // itself.
    ASSERT_TRUE(game.StepUntilSeen(2, ASYNC_EVENT_DIALOG));
    EXPECT_EQ(CallReal(F_ShowQuestion, {MakeString("Really?")}), 0.0);
    EXPECT_EQ(CallText(F_GetString, {MakeString("Name?"), MakeString("x")}), "");
    const std::string logged = testing::internal::GetCapturedStderr();
    // Searching for the first part alone also catches a password that was cut short in the log.
    EXPECT_EQ(logged.find("s3cr3t"), std::string::npos) << logged;
    // Finding the questions proves that the dialogs do write to the log; without that, the
    // password check would pass on an empty one.
    EXPECT_NE(logged.find("Quit now?"), std::string::npos) << logged;
    EXPECT_NE(logged.find("Really?"), std::string::npos) << logged;
    EXPECT_EQ(game.Seen(ASYNC_EVENT_DIALOG)[1].Real("id"), question);
    EXPECT_EQ(game.Seen(ASYNC_EVENT_DIALOG)[1].Real("status"), 0.0);
    EXPECT_TRUE(host.opened.empty());
}

TEST_F(ScriptDialogs, FileDialogsKeepTheCurrentFolderAndListTheChosenPath)
{
    test::TempDir elsewhere;
    const std::filesystem::path before = std::filesystem::current_path();
    // Moves the process to another folder during each file dialog below, the cancelled one
    // included; the built-ins have to move it back either way.
    host.onChoose = [&] { std::filesystem::current_path(elsewhere.Path()); };

    EXPECT_EQ(CallText(F_GetOpenFilename, {MakeString("Text|*.txt"), MakeString("")}), "") << "cancelled";
    EXPECT_EQ(std::filesystem::current_path(), before);

    host.chosen = elsewhere.File("picked.txt");
    EXPECT_EQ(CallText(F_GetSaveFilename, {MakeString("Text|*.txt"), MakeString("a.txt")}), *host.chosen);
    EXPECT_EQ(std::filesystem::current_path(), before);
    // A path chosen for saving is listed for writing only; being picked does not open it for
    // reading.
    EXPECT_TRUE(PathList_Matches(PathWhitelist.WritePathList, host.chosen->c_str()));
    EXPECT_FALSE(PathList_Matches(PathWhitelist.ReadPathList, host.chosen->c_str()));

    const size_t shown = host.shown.size();
    // Wrong arguments still give a real empty string, as CallText would return its marker for
    // another kind.
    EXPECT_EQ(CallText(F_GetOpenFilenameExt, {MakeString("a"), MakeString("b"), MakeString("c")}), "");
    EXPECT_EQ(CallText(F_GetOpenFilename, {MakeString("a"), MakeReal(1)}), "");
    EXPECT_EQ(host.shown.size(), shown) << "wrong arguments show nothing";
}

TEST(OutOfMemoryDeathTest, TheHandlerShowsItsMessageAndExitsWithOne)
{
    // The block runs in a child process, so the installed handler and the changed setting do not
    // reach other tests. Exit code 3 marks a handler that was not installed, apart from the
    // expected 1. The request is one more than MEMORY_MAX_BLOCK, and the text is matched against
    // the child's stderr.
    EXPECT_EXIT(
        {
            RunSettings.HeadlessNoDialogs = true;
            OutOfMemory_Install();
            if (std::get_new_handler() != OutOfMemory_Handler)
                std::_Exit(3);
            (void)MEM_ALLOC(MEMORY_MAX_BLOCK + 1);
        },
        testing::ExitedWithCode(1), "Fatal Memory Error: Out of Memory!");
}

} // namespace
