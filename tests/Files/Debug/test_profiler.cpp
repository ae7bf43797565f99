// The call-tree profiler on a clock the tests move by hand.
#include "Files/Buffer/Buffer_Class.h"
#include "Files/Buffer/Buffer_Pool.h"
#include "Files/Debug/Debug_Profiler.h"
#include "Files/Debug/Debug_State.h"
#include "Platform/RunState.h"

#include "DebugTestClock.h"
#include "TestSupport.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

// Drives the global Profiler by hand: a test starts it, opens and closes sections inside a frame
// and reads the node tree or the report. Time passes only when a test moves the clock, so the
// expected figures are exact. TearDown frees the tree so nothing carries over to the next test.
class ProfilerTest : public testing::Test
{
protected:
    void SetUp() override
    {
        savedGamePath = RunSettings.GameFilePath;
        // The report's first line prints this name, so it is fixed here and put back in TearDown.
        RunSettings.GameFilePath = "game.win";
    }
    void TearDown() override
    {
        Profiler.Free();
        RunSettings.GameFilePath = savedGamePath;
    }

    // Opens a section, lets `micros` pass inside it, and closes it.
    static void Section(int32_t index, uint64_t micros)
    {
        Profiler.Begin(PROFILE_SECTION, index);
        // Unless a tick is set, reading the clock costs no time, and the section lasts exactly
        // this long.
        debugtest::Clock::Advance(micros);
        Profiler.End();
    }

    debugtest::Clock clock;
    test::ConsoleCapture consoles;
    test::TempDir dir;
    std::string savedGamePath;
};

TEST_F(ProfilerTest, ASectionReachedFromTwoParentsIsTwoNodesAndOneReportRow)
{
    // An interval of 0 means no report is written during the run; it appears when Profiler_Dump()
    // is called.
    Profiler.Start(dir.File("report.txt").c_str(), 0);
    Profiler.FrameStart();
    ASSERT_TRUE(ProfilerActive);
    Profiler.Begin(PROFILE_SECTION, PROFILE_HANDLE_STEP);
    Section(PROFILE_DRAW_ROOM, 100);
    Profiler.End();
    Profiler.Begin(PROFILE_SECTION, PROFILE_UPDATE_ACTIVE_LISTS);
    Section(PROFILE_DRAW_ROOM, 50);
    Profiler.End();
    Profiler.FrameEnd();

    const std::vector<ProfilerNode>& nodes = Profiler.Nodes();
    // The root and four sections, stored in the order they were first entered. DrawRoom appears
    // twice because a node belongs to the parent it was reached from.
    ASSERT_EQ(nodes.size(), 5u);
    // A node's id holds its kind from bit 28 up and the section number in the bits below.
    auto id = [](int32_t section) { return static_cast<ProfilerNodeId>(PROFILE_SECTION << 28 | section); };
    EXPECT_EQ(nodes[0].firstChild, 1);
    EXPECT_EQ(nodes[1].id, id(PROFILE_HANDLE_STEP));
    // Links are indices into the node vector, so 3 is UpdateActiveLists, the second child of the
    // root.
    EXPECT_EQ(nodes[1].nextSibling, 3);
    EXPECT_EQ(nodes[2].id, id(PROFILE_DRAW_ROOM));
    EXPECT_EQ(nodes[1].firstChild, 2);
    EXPECT_EQ(nodes[3].id, id(PROFILE_UPDATE_ACTIVE_LISTS));
    EXPECT_EQ(nodes[3].firstChild, 4);
    EXPECT_EQ(nodes[4].id, id(PROFILE_DRAW_ROOM));

    Profiler_Dump();
    // The report adds up nodes with the same id: DrawRoom has 100 + 50 = 150 microseconds, which
    // is 0.150 ms per frame and 0.075 ms for each of its 2 calls. The parents' rows include the
    // time of their children. The frame total of 0.15 ms shows as 0 in whole milliseconds, and the
    // step time is 0 because no step was opened.
    EXPECT_EQ(test::ReadFile(dir.File("report.txt")),
              "game.win (Linux)\n"
              "\n"
              "Frame Count:                   1\n"
              "Frame total ms:                0\n"
              "Average frame time(ms):        0.15\n"
              "Average step time(ms):         0.00\n"
              "\n"
              "CALL                                               MS/FRAME     MS/CALL      CALLS/FRAME\n"
              "[DrawRoom]                                         0.150        0.075        2.000\n"
              "[HandleStep]                                       0.100        0.100        1.000\n"
              "[UpdateActiveLists]                                0.050        0.050        1.000\n");
    EXPECT_NE(consoles.debug.text.find("Dumping profile data to " + dir.File("report.txt") + "\n"), std::string::npos);
}

TEST_F(ProfilerTest, BeginsOwnTimeIsTakenOffTheEnclosingSectionsAndTheFrame)
{
    Profiler.Start(dir.File("report.txt").c_str(), 0);
    debugtest::Clock::SetTick(10);                        // every reading of the clock costs 10
    Profiler.FrameStart();                                // reads 0
    Profiler.Begin(PROFILE_SECTION, PROFILE_HANDLE_STEP); // 10, 20: overhead 10, start 10
    Profiler.Begin(PROFILE_SECTION, PROFILE_DRAW_ROOM);   // 30, 40: overhead 20, start 20
    Profiler.End();                                       // 50: 50 - 20 - 20
    Profiler.End();                                       // 60: 60 - 20 - 10
    Profiler.FrameEnd();                                  // 70: 70 - 20 - 0
    // A start time is stored less the overhead so far, and the overhead at the end is taken off
    // again, so only what was added in between is removed. DrawRoom starts at 40 - 20 = 20 and
    // ends at 50, giving 50 - 20 - 20 = 10. HandleStep ran from 20 to 60, and of those 40 the
    // inner Begin took 10, which leaves 30.
    EXPECT_EQ(Profiler.Nodes()[2].total, 10u);
    EXPECT_EQ(Profiler.Nodes()[1].total, 30u);
    EXPECT_EQ(Profiler.TotalFrameMicros(), 50u);
    EXPECT_EQ(Profiler.Overhead(), 20u);

    // Starting a frame hands the old overhead over to ProfilerPrevOverhead and begins the new
    // count at 0.
    Profiler.FrameStart();
    EXPECT_EQ(ProfilerPrevOverhead, 20u) << "the frame wait sees the last frame's overhead";
    EXPECT_EQ(Profiler.Overhead(), 0u);
}

TEST_F(ProfilerTest, TheStepIsTimedWithoutTheProfilersOwnTime)
{
    Profiler.Start(dir.File("report.txt").c_str(), 0);
    Profiler.FrameStart();
    Profiler.BeginStep();
    Section(PROFILE_HANDLE_STEP, 300);
    Profiler.EndStep();
    Profiler.FrameEnd();
    EXPECT_EQ(Profiler.TotalStepMicros(), 300u);
    // BeginStep opens a section of its own, so the step is node 1 and the section inside it
    // becomes its child, node 2.
    EXPECT_EQ(Profiler.Nodes()[1].id, static_cast<ProfilerNodeId>(PROFILE_SECTION << 28 | PROFILE_DO_A_STEP));
    EXPECT_EQ(Profiler.Nodes()[1].firstChild, 2);
}

TEST_F(ProfilerTest, TheReportIsWrittenByTheIntervalOrOnlyAtTheEnd)
{
    struct Case
    {
        int32_t seconds;
        bool writtenDuringTheRun;
    };
    // Four frames of 1.5 seconds make 6 seconds, well past the 2-second interval, while an
    // interval of 0 must leave no file during the run.
    for (const Case c : {Case{0, false}, Case{2, true}}) {
        const std::string path = dir.File("interval" + std::to_string(c.seconds) + ".txt");
        Profiler.Start(path.c_str(), c.seconds);
        for (int32_t frame = 0; frame < 4; ++frame) {
            Profiler.FrameStart();
            Section(PROFILE_HANDLE_STEP, 1500000);
            // The periodic report has to come from inside this loop, since the file is looked for
            // before Profiler_Dump() is called.
            Profiler_FrameEnd();
        }
        EXPECT_EQ(std::filesystem::exists(path), c.writtenDuringTheRun) << c.seconds << " seconds";
        Profiler_Dump(); // the end of the run
        // All 4 frames are still counted in the second case, so writing a report by the interval
        // does not restart the counts.
        EXPECT_NE(test::ReadFile(path).find("Frame Count:                   4\n"), std::string::npos);
        // The next case must begin with an empty tree and a frame count of 0.
        Profiler.Free();
    }
}

TEST_F(ProfilerTest, ANameWithoutAFolderGoesToTheSaveAreaAndAFolderIsKept)
{
    test::FileRoots roots;
    // The free function works out where the file goes; the other tests call Profiler.Start with a
    // full path.
    Profiler_Start("prof.txt", 0);
    EXPECT_EQ(Profiler.DumpPath(), roots.save + "prof.txt");
    Profiler_Start(dir.File("exact.txt").c_str(), 0);
    EXPECT_EQ(Profiler.DumpPath(), dir.File("exact.txt"));
}

TEST_F(ProfilerTest, AFileThatCannotBeOpenedIsReportedAndTheRunGoesOn)
{
    // The folders do not exist in the temporary directory, so the file cannot be created there.
    Profiler.Start(dir.File("missing/folder/report.txt").c_str(), 0);
    Profiler.FrameStart();
    Profiler.FrameEnd();
    Profiler_Dump();
    EXPECT_NE(consoles.debug.text.find("...FAILED to open file\n"), std::string::npos);
}

TEST_F(ProfilerTest, PausingStopsMeasuringFromTheNextFrame)
{
    Profiler.Start(dir.File("report.txt").c_str(), 0);
    Profiler.FrameStart();
    Profiler.FrameEnd();
    Profiler.FrameStart();
    // Pausing in the middle of the second frame drops that frame as well: after three ends the
    // count is still 1, from the frame before the pause.
    Profiler.SetPaused(true);
    EXPECT_FALSE(ProfilerActive) << "at once";
    Profiler.FrameEnd();
    Profiler.FrameStart();
    EXPECT_FALSE(ProfilerActive);
    Profiler.FrameEnd();
    EXPECT_EQ(Profiler.FrameCount(), 1);
    // Measuring comes back with the FrameStart after this, which brings the count to 2.
    Profiler.SetPaused(false);
    Profiler.FrameStart();
    EXPECT_TRUE(ProfilerActive);
    Profiler.FrameEnd();
    EXPECT_EQ(Profiler.FrameCount(), 2);
}

TEST_F(ProfilerTest, AnEndWithoutItsBeginChangesNothing)
{
    Profiler.Start(dir.File("report.txt").c_str(), 0);
    Profiler.FrameStart();
    // Only the root is open here, and an extra End must not close it or count a call on it.
    Profiler.End();
    Profiler.FrameEnd();
    EXPECT_EQ(Profiler.Nodes().size(), 1u);
    EXPECT_EQ(Profiler.Nodes()[0].calls, 0u);
}

TEST_F(ProfilerTest, AScopeLeftByAnExceptionClosesItsSection)
{
    Profiler.Start(dir.File("report.txt").c_str(), 0);
    Profiler.FrameStart();
    try {
        // The scope's destructor runs while the exception unwinds the stack, and that closes the
        // section before the handler is entered.
        CProfileScope scope(PROFILE_SECTION, PROFILE_HANDLE_ALARM);
        throw std::runtime_error("left");
    } catch (const std::runtime_error&) {
    }
    Profiler.Begin(PROFILE_SECTION, PROFILE_HANDLE_MOUSE);
    Profiler.End();
    Profiler.FrameEnd();
    ASSERT_EQ(Profiler.Nodes().size(), 3u);
    EXPECT_EQ(Profiler.Nodes()[1].calls, 1u);
    // Had the first section stayed open, node 2 would hang below node 1 as its first child
    // instead.
    EXPECT_EQ(Profiler.Nodes()[1].nextSibling, 2) << "the next section is its sibling, not its child";
}

TEST_F(ProfilerTest, TheDebuggerGetsOnlyAZeroDuringAFrameAndTheCountsStay)
{
    // A null path selects the debugger's mode: there is no file to dump to, and nothing is
    // measured until SetEnabled(true).
    Profiler.Start(nullptr, 0);
    EXPECT_FALSE(Profiler.DumpMode());
    Profiler.FrameStart();
    EXPECT_FALSE(ProfilerActive) << "off until the debugger enables it";
    Profiler.SetEnabled(true);
    Profiler.FrameStart();
    Section(PROFILE_HANDLE_STEP, 40);
    Profiler.FrameEnd();
    // This frame is left open on purpose, so the data is asked for in the middle of it.
    Profiler.FrameStart();

    const int32_t id = Buffer_Create(16, BUFFER_GROW, 1);
    IBuffer* buffer = Buffer_Get(id);
    Profiler_WriteDebugData(buffer);
    // Seeking by 0 from the current place returns the write position, which shows that just one
    // 4-byte word was written.
    EXPECT_EQ(buffer->Seek(BUFFER_SEEK_RELATIVE, 0), 4);
    ScriptValue value;
    buffer->Peek(0, BUFFER_S32, &value);
    EXPECT_EQ(value.real, 0.0);
    EXPECT_EQ(Profiler.FrameCount(), 1) << "kept";
    Buffer_Free(id);
}

TEST_F(ProfilerTest, TheDebuggerReadsTheTreeAndTheFrameRecordsThenTheCountsRestart)
{
    Profiler.Start(nullptr, 0);
    Profiler.SetEnabled(true);
    Profiler.FrameStart();
    Section(PROFILE_HANDLE_STEP, 40);
    Profiler.FrameEnd();

    const int32_t id = Buffer_Create(16, BUFFER_GROW, 1);
    IBuffer* buffer = Buffer_Get(id);
    // No frame is open now, so the full data is written. The buffer starts at 16 bytes and has to
    // grow, as the data takes 25 words, or 100 bytes.
    Profiler_WriteDebugData(buffer);
    const int32_t length = buffer->Seek(BUFFER_SEEK_RELATIVE, 0);
    std::vector<int32_t> words(static_cast<size_t>(length) / 4);
    buffer->Seek(BUFFER_SEEK_START, 0);
    buffer->ReadRaw(words.data(), 4, static_cast<int32_t>(words.size()));
    // The answer mixes whole numbers and floats in 32-bit words, so the float is taken from the
    // word's bits, not converted from its value.
    auto real = [](int32_t word) {
        float f;
        std::memcpy(&f, &word, 4);
        return f;
    };
    // In order: the frame count, three float figures, the node count, two nodes of 5 words, a
    // flag, a record head of 3 words and two entries of 3 words.
    ASSERT_EQ(words.size(), 1u + 3 + 1 + 2 * 5 + 1 + 3 + 2 * 3);
    EXPECT_EQ(words[0], 1);                  // frames
    EXPECT_FLOAT_EQ(real(words[1]), 0.040f); // frame ms
    EXPECT_EQ(words[4], 2);                  // nodes
    // The root, then HandleStep as 600000 + 4 with one call of 40.
    EXPECT_EQ(std::vector<int32_t>(words.begin() + 5, words.begin() + 15),
              (std::vector<int32_t>{0, 0, 0, 1, -1, 600004, 1, 40, -1, -1}));
    EXPECT_EQ(words[15], 1); // per-frame records follow
    // A frame record packs both links into one word, the first child in the low half and the next
    // sibling in the high half. The root's 0xFFFF0001 therefore means child 1 and no sibling, and
    // -1 means neither.
    EXPECT_EQ(std::vector<int32_t>(words.begin() + 16, words.end()),
              (std::vector<int32_t>{40, 0, 2, 0, 0, static_cast<int32_t>(0xFFFF0001u), 600004, 40, -1}));
    // Once the data has been handed over, the counts and the records are cleared and only the root
    // node is left.
    EXPECT_EQ(Profiler.FrameCount(), 0);
    EXPECT_EQ(Profiler.Nodes().size(), 1u);
    EXPECT_TRUE(Profiler.FrameRecords().empty());
    Buffer_Free(id);
}

} // namespace
