/*
 * Follows two things from their request to the step that carries them out: a pause after the
 * window loses activation, and script calls queued for the main thread. A deactivation only
 * registers a pause; the next tick makes it visible to scripts and the one after takes it back.
 * Queued calls are plain values in a queue, read in order when the step does its asynchronous
 * work. Both fixtures start the layer before use and shut it down before they put the shared
 * records back.
 */
#include "Files/Code/Code_Error.h"
#include "Files/Exec/Exec_Compiled.h"
#include "Files/Exec/Script_Main.h"
#include "Files/GameData/GameData_Container.h"
#include "Files/Graphics_API/Graphics_Window.h"
#include "Files/IO/IO_Async.h"
#include "Files/Quor/Quor_Functions.h"
#include "Files/Run/Run_Step.h"
#include "Files/Runner/Writer/Writer_Container.h"
#include "Files/Support/Support_DsQueue.h"
#include "Files/Variable/Variable_Builtin.h"
#include "Platform/Thread.h"

#include "ChunkBytes.h"
#include "TestSupport.h"
#include "tests/Files/Function/BuiltinTestSupport.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

using test::CallRoutine;
using test::R;
using test::S;

// Changes the global window and step records, so copies are taken before the layer is installed
// and put back after it has shut down.
class PauseEvent : public testing::Test
{
protected:
    void SetUp() override
    {
        m_savedEvents = WindowEvents;
        m_savedStep = StepServices;
        QuorFunctions_Start();
        QuorFunctions_Install();
        // The tick is wired by hand, so a test can run single steps of the layer without the rest
        // of the game step.
        StepServices.quorTick = QuorFunctions_Tick;
    }
    void TearDown() override
    {
        QuorFunctions_Shutdown();
        WindowEvents = m_savedEvents;
        StepServices = m_savedStep;
    }

    // The window procedure's message for a change of activation.
    static void Activate(bool active, bool otherApplication)
    {
        WindowMessage message;
        message.kind = WindowMsg::Activate;
        message.active = active;
        message.otherApplication = otherApplication;
        Display_WindowProc(message);
    }

    static double Paused() { return CallRoutine(F_OsIsPaused, {}).Real(); }

    // As a member it already listens during SetUp, so a test that expects an empty text also
    // covers the start and the installation.
    test::ConsoleCapture consoles;

private:
    WindowEventSinkRecord m_savedEvents;
    StepServicesRecord m_savedStep;
};

TEST_F(PauseEvent, ADeactivationPausesExactlyTheNextStep)
{
    Activate(false, true);
    EXPECT_EQ(Paused(), 0.0) << "not before the step";
    StepServices.quorTick();
    EXPECT_EQ(Paused(), 1.0);
    StepServices.quorTick();
    EXPECT_EQ(Paused(), 0.0);
    // A third tick with nothing registered must add no line, which is why the text is compared
    // only after it.
    StepServices.quorTick();
    EXPECT_EQ(consoles.debug.text,
              "Pause event has been registered for this frame\nPause event has been unregistered\n");
}

TEST_F(PauseEvent, SeveralDeactivationsBetweenStepsCountOnce)
{
    Activate(false, true);
    // Coming back before the step does not cancel the pause that is already registered, and the
    // second deactivation does not lengthen it.
    Activate(true, false);
    Activate(false, true);
    QuorFunctions_Tick();
    EXPECT_EQ(Paused(), 1.0);
    QuorFunctions_Tick();
    EXPECT_EQ(Paused(), 0.0);
}

TEST_F(PauseEvent, FocusMovingWithinTheProgramIsNoPause)
{
    // The window loses activation to another window of the same program, which registers nothing
    // and writes nothing.
    Activate(false, false);
    QuorFunctions_Tick();
    EXPECT_EQ(Paused(), 0.0);
    EXPECT_EQ(consoles.debug.text, "");
}

TEST_F(PauseEvent, AnArgumentIsReportedAndAnswersZero)
{
    test::RunErrorCapture errors;
    // Registers the pause directly and ticks once, so the game really is paused; the 0 below can
    // then come only from the refused argument.
    RegisterPauseEvent();
    QuorFunctions_Tick();
    EXPECT_EQ(CallRoutine(F_OsIsPaused, {R(1)}).Real(), 0.0);
    EXPECT_TRUE(errors.Saw("Illegal argument count"));
}

// Script calls queued for the main thread: scr_note records its arguments.
std::vector<std::vector<std::string>> g_calls;

// Numbers are cut to whole ones, so 7.0 reads "7" in the expected lists.
std::string AsText(const ScriptValue& value)
{
    if (value.Kind() == VALUE_STRING)
        return value.str != nullptr ? value.str : "";
    return std::to_string(static_cast<int>(value.real));
}

// Stands in for a compiled script. The first text records whether self and other were both null,
// and the arguments follow from index 1.
ScriptValue* ScrNote(CInstance* self, CInstance* other, ScriptValue* result, int argc, ScriptValue** args)
{
    std::vector<std::string> call;
    call.push_back(self == nullptr && other == nullptr ? "no instances" : "instances");
    for (int i = 0; i < argc; ++i)
        call.push_back(AsText(*args[i]));
    g_calls.push_back(call);
    return result;
}

// The entry's name is the script's name "scr_note" behind the prefix "kvl_Script_"; the script
// chunk built in SetUp has to use the same name.
CompiledScriptEntry g_entries[] = {{"kvl_Script_scr_note", ScrNote}};

// Builds a script chunk with one script, so script index 0 in a queue means scr_note. Loading
// comes before preparing, and the compiled table must be in the descriptor by then.
class ScriptCallbacks : public testing::Test
{
protected:
    void SetUp() override
    {
        CompiledCodeMode = true;
        Descriptor.compiledRoutines = g_entries;
        Descriptor.compiledEntryCount = 1;
        writer::Container container;
        writer::ChunkBody& scpt = container.Chunk("SCPT");
        writer::Label note = container.NewLabel();
        scpt.U32(1);
        scpt.Ref(note);
        scpt.Bind(note);
        scpt.String("scr_note");
        scpt.U32(0);
        // Kept in a member because the loader gets only a view of these bytes; they must outlive
        // the call and the test body.
        m_file = container.Finish();
        uint32_t offset = 0, length = 0;
        ASSERT_TRUE(test::FindChunk(m_file, "SCPT", &offset, &length));
        ASSERT_TRUE(Script_Load(GameDataView(m_file.data(), m_file.size()), offset, length));
        ASSERT_TRUE(Script_Prepare());
        QuorFunctions_Start();
        g_calls.clear();
    }
    void TearDown() override
    {
        QuorFunctions_Shutdown();
        Quor_Reset();
        Script_Free();
        Descriptor_Reset();
    }

    // The table owns the queue and Quor keeps only its id. The returned pointer is for filling and
    // checking it.
    CDS_Queue* MakeQueue()
    {
        Quor.ScriptCallbackQueue = DsQueueTable().Add(std::make_unique<CDS_Queue>());
        return DsQueueTable().Get(Quor.ScriptCallbackQueue);
    }

    static void Enqueue(CDS_Queue* queue, std::vector<ScriptValue> values)
    {
        for (ScriptValue& value : values) {
            // The queue keeps its own copy of a string, so the caller's value can be released at
            // once.
            queue->Enqueue(value);
            ReleaseValue(&value);
        }
    }

private:
    std::vector<uint8_t> m_file;
};

TEST_F(ScriptCallbacks, WithoutAQueueNothingRuns)
{
    RunQueuedScriptCallbacks();
    EXPECT_TRUE(g_calls.empty());
}

TEST_F(ScriptCallbacks, QueuedCallsRunInOrderWithTheirArguments)
{
    CDS_Queue* queue = MakeQueue();
    // A call is laid out as script index, argument count and then the arguments: 0, 2, "a", 7 is
    // the first one and 0, 0.9 the second.
    Enqueue(queue, {R(0), R(2), S("a"), R(7), R(0), R(0.9)});
    RunQueuedScriptCallbacks();
    ASSERT_EQ(g_calls.size(), 2u);
    EXPECT_EQ(g_calls[0], (std::vector<std::string>{"no instances", "a", "7"}));
    EXPECT_EQ(g_calls[1], (std::vector<std::string>{"no instances"})) << "a count of 0.9 is 0";
    EXPECT_TRUE(queue->Empty());
}

TEST_F(ScriptCallbacks, ValuesThatCannotStartACallAreDropped)
{
    CDS_Queue* queue = MakeQueue();
    // A string and a negative number start no call; the count of the last
    // call names more values than are queued and takes only those.
    Enqueue(queue, {S("junk"), R(-1), R(0), R(1), S("x"), R(0), R(5), S("y")});
    RunQueuedScriptCallbacks();
    ASSERT_EQ(g_calls.size(), 2u);
    EXPECT_EQ(g_calls[0], (std::vector<std::string>{"no instances", "x"}));
    EXPECT_EQ(g_calls[1], (std::vector<std::string>{"no instances", "y"}));
}

TEST_F(ScriptCallbacks, TheStepsAsynchronousWorkRunsThem)
{
    CDS_Queue* queue = MakeQueue();
    Enqueue(queue, {R(0), R(1), S("from the step")});
    StepServicesRecord saved = StepServices;
    StepServices.handleAsync = HandleAsyncRequests; // as the wiring does
    HandleAsync();
    // Put back before the first ASSERT, which would leave the test at once on failure.
    StepServices = saved;
    ASSERT_EQ(g_calls.size(), 1u);
    EXPECT_EQ(g_calls[0][1], "from the step");
}

TEST_F(ScriptCallbacks, ALayerStartMakesTheTwoLocks)
{
    // SetUp has already started the layer. Asserting first keeps the name checks below from
    // following a null pointer.
    ASSERT_NE(Quor.AchievementCacheLock, nullptr);
    ASSERT_NE(Quor.ScriptCallbackLock, nullptr);
    EXPECT_EQ(Quor.AchievementCacheLock->Name(), "comsachievementcache");
    EXPECT_EQ(Quor.ScriptCallbackLock->Name(), "comskvlcallbacks");
}

} // namespace
