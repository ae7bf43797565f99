// Debug maps, line numbers and line texts, the listing of code blocks, and
// the byte-code sections of an error report.
#include "VmFixture.h"

#include "Files/Code/Code_Error.h"
#include "Files/Exec/Exec_VM.h"
#include "Files/Exec/Exec_VMDebug.h"
#include "Files/Variable/Store/Variable_Names.h"
#include "Platform/MemoryManager.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

namespace {

using test::VmFixture;

// A debug map over {code offset, source position} pairs.
class Map
{
public:
    // The buffer borrows the vector's storage instead of copying it, so the pointer it hands out
    // is good only while this map lives and its vector keeps its size. The length is in bytes:
    // three pairs make six words, or 24.
    explicit Map(const std::vector<int32_t>& pairs) : m_words(pairs), m_buffer(nullptr, 0, false)
    {
        m_buffer.words = reinterpret_cast<uint8_t*>(m_words.data());
        m_buffer.length = static_cast<int32_t>(m_words.size() * 4);
    }
    const VMBuffer* Buffer() const { return &m_buffer; }

private:
    std::vector<int32_t> m_words;
    VMBuffer m_buffer;
};

// Turns a missing entry into -1, which no entry in these maps uses as its code offset, so one
// integer comparison covers both outcomes.
int32_t FoundOffset(const Map& map, int32_t offset)
{
    std::optional<VmDebugEntry> entry = DebugInfo_FindEntry(map.Buffer(), offset);
    return entry ? entry->codeOffset : -1;
}

TEST(VmDebugMap, TheLastEntryNotAboveTheOffsetIsFound)
{
    // The entries start at code offsets 0, 12 and 40, each covering the code up to the next one.
    // Offset 39 therefore still belongs to 12, and the last entry has no upper end. A map whose
    // first entry is at 8 has nothing for offset 4.
    Map map({0, 100, 12, 200, 40, 300});
    EXPECT_EQ(FoundOffset(map, 12), 12);
    EXPECT_EQ(FoundOffset(map, 39), 12);
    EXPECT_EQ(FoundOffset(map, 40), 40);
    EXPECT_EQ(FoundOffset(map, 1000), 40);
    EXPECT_EQ(FoundOffset(Map({8, 0}), 4), -1);
    EXPECT_EQ(FoundOffset(Map({}), 4), -1);
    EXPECT_FALSE(DebugInfo_FindEntry(nullptr, 0));
}

// Asks for the marker's name only when the caller wants it. The name comes back as allocated
// memory that the caller has to free, so it is copied into the string first; a null name becomes
// an empty string.
int32_t LineAt(const char* text, int32_t position, std::string* name = nullptr)
{
    VmDebugEntry entry{0, position};
    char* found = nullptr;
    int32_t line = DebugInfo_GetLine(&entry, text, name != nullptr ? &found : nullptr);
    if (name != nullptr) {
        *name = found != nullptr ? found : "";
        FreeMemory(found);
    }
    return line;
}

TEST(VmDebugMap, LinesCountFromTheNearestMarker)
{
    // The marker line fills bytes 2 to 16, foo starts at byte 17 and bar at byte 21. The number in
    // the marker is that of the line after it, so foo is 10 and bar 11.
    const char* marked = "x\n#line scr_a 10\nfoo\nbar";
    std::string name;
    EXPECT_EQ(LineAt(marked, 22, &name), 11) << "inside bar";
    EXPECT_EQ(name, "scr_a");
    EXPECT_EQ(LineAt(marked, 18), 10) << "inside foo";
    EXPECT_EQ(LineAt(marked, 0), 1) << "above the marker";

    const char* plain = "a\nb\nc";
    EXPECT_EQ(LineAt(plain, 4), 3);
    EXPECT_EQ(LineAt(plain, 0), 1);
    EXPECT_EQ(LineAt(plain, 1), 2) << "a line feed belongs to the next line";
    EXPECT_EQ(LineAt(plain, 99), 3) << "past the end: the last byte";
    EXPECT_EQ(LineAt("\nb", 1), 2) << "a line feed in the first byte counts too";
    EXPECT_EQ(LineAt("", 0), -1);
    EXPECT_EQ(DebugInfo_GetLine(nullptr, plain), -1);
}

TEST(VmDebugMap, TheLineTextEndsAtTheLineBreak)
{
    // The first line's text fills bytes 0 to 5, its carriage return and line feed are bytes 6 and
    // 7, and the second line starts at byte 8. Neither break character may show up in the text.
    VmDebugEntry onB{0, 3};
    EXPECT_STREQ(DebugInfo_GetLineText(&onB, "a = 1;\r\nb = 2;\nc"), "a = 1;") << "byte 3 lies on the first line";
    VmDebugEntry second{0, 9};
    EXPECT_STREQ(DebugInfo_GetLineText(&second, "a = 1;\r\nb = 2;\nc"), "b = 2;");
    EXPECT_STREQ(DebugInfo_GetLineText(nullptr, "a"), "<unknown source line>");

    // At most 255 bytes, never half a character.
    std::string longLine = "x" + std::string(200, 'y');
    for (int i = 0; i < 40; i++)
        longLine += "\xc3\xa9"; // é
    VmDebugEntry start{0, 0};
    std::string text = DebugInfo_GetLineText(&start, longLine.c_str());
    // The line is 281 bytes long. After the 201 single-byte characters, 54 bytes remain of the
    // 255, which is exactly 27 two-byte characters.
    EXPECT_EQ(text.size(), 201u + 54u);
    EXPECT_EQ(text.substr(text.size() - 2), "\xc3\xa9");
}

// A negative offset lists the whole block; any other lists just the instruction starting at that
// byte.
std::string Listing(const std::string& source, int32_t offset = -1)
{
    std::unique_ptr<VMWriteBuffer> code = test::Assemble(source);
    test::RecordingConsole console;
    if (offset < 0)
        VM_ListCode(code.get(), &console);
    else
        VM_ListInstruction(code->Data(), code->Size(), offset, &console);
    return console.text;
}

TEST_F(VmFixture, ListingLinesHaveTheirColumns)
{
    // Four one-word pushes take 16 bytes, which puts the next instruction at 0x10. The second
    // column shows bytes in memory order, so the word 0xC0020000 reads 000002c0.
    std::string filler = "push.e 0\npush.e 0\npush.e 0\npush.e 0\n";
    EXPECT_EQ(Listing(filler + "push.i 5\n", 0x10), "00000010 : 000002c005000000         push.i    5\n");
    EXPECT_EQ(Listing("call 3, 0\n"), "00000000 : 000002da03000000         call.i    vm_int32\n");
    EXPECT_EQ(Listing("call 100002, 2\n"), "00000000 : 020002daa2860100         call.i    100002\n");
    EXPECT_EQ(Listing("push.b 1\npush.b 0\n"), "00000000 : 000004c001000000         push.b    true\n"
                                               "00000008 : 000004c000000000         push.b    false\n");
    // Eight pushes put the branch at 0x20. Its offset counts words from the branch itself, so -2
    // goes back 8 bytes to 0x18.
    EXPECT_EQ(Listing(filler + filler + "b -2\n", 0x20), "00000020 : feffffb7                 b         0x00000018\n");
    int32_t hi = VmStrings_Add("hi");
    char operand[16];
    // The string's index depends on what the table already holds, so the expected operand bytes
    // are built from it, low byte first.
    std::snprintf(operand, sizeof operand, "%02x%02x%02x%02x", hi & 0xFF, (hi >> 8) & 0xFF, (hi >> 16) & 0xFF,
                  (hi >> 24) & 0xFF);
    EXPECT_EQ(Listing("conv.i.d\npush.e -3\npush.v self.x\npush.s #" + std::to_string(hi) + "\nbreak 0xFFFF\n"),
              "00000000 : 00000203                 conv.i.d  \n"
              "00000004 : fdff0fc0                 push.e    -3\n"
              "00000008 : ffff05c0000000a0         push.v    $x$\n"
              "00000010 : 000006c0" +
                  std::string(operand) +
                  "         push.s    \"hi\"\n"
                  "00000018 : ffff0fff                 break     -1\n");
}

TEST_F(VmFixture, TheListingOfARunIsOffUnlessAsked)
{
    test::ConsoleCapture consoles;
    Exec.VmListCodeSwitch = true;
    Run("push.e 1\npopz.i\n");
    Exec_Reset();
    EXPECT_EQ(consoles.debug.text, "00000000 : 01000fc0                 push.e    1\n"
                                   "00000004 : 0000029f                 popz.i    \n");
}

TEST_F(VmFixture, AnErrorTwoScriptCallsDeepReportsTheCallStack)
{
    test::VmTestGame game;
    int32_t a = game.AddCode("kvl_Object_obj_wall_2", "call 100001, 0\nret.v\n");
    // The comment line takes 5 bytes, so source position 5 is the start of the second line.
    game.SetDebug(a, "// a\nreturn b();\n", {{0, 5}});
    int32_t b = game.AddCode("script_b", "push.e 1\npop.v.i local.z\npush.e 1\npush.e 0\ndiv.i.i\npopz.i\n");
    game.SetDebug(b, "var z = 1;\nz = z / 0;\n", {{0, 0}, {12, 11}});
    // The order of adding fixes the ids: a is called as 100000 and b as 100001, which the byte
    // code above relies on.
    game.AddScript("a", a);
    game.AddScript("b", b);
    ASSERT_TRUE(game.Load());

    // The error context and the lookups outlive the test, so both are put back right after the
    // run, before an assertion can leave early.
    ErrorEventContext savedContext = ScriptError.ErrorContext;
    ErrorReportLookups savedLookups = ErrorLookups;
    ScriptError.ErrorContext = ErrorEventContext{.eventType = 3, .eventNumber = 0, .objectIndex = 12, .actionIndex = 0};
    ErrorLookups.eventDescription = [](int32_t, int32_t) { return "Step Event"; };
    ErrorLookups.objectName = [](int32_t) { return "obj_player"; };
    Run("push.e 4\npop.v.i self.hp\ncall 100000, 0\npopz.v\n", self);
    ScriptError.ErrorContext = savedContext;
    ErrorLookups = savedLookups;

    std::string hashes(92, '#');
    std::string dashes(92, '-');
    ASSERT_NE(ScriptError.ErrorLastText, nullptr);
    // Frames are listed from the innermost outwards, and each caller is placed at its call. The
    // outermost code was given no debug map, so only its name appears.
    EXPECT_EQ(std::string(ScriptError.ErrorLastText),
              hashes + "\n" +
                  "FATAL ERROR in\naction number 2\nof Step Event\nfor object obj_player:\n"
                  "\n\nDoDiv :: Divide by zero\n"
                  " at script_b (line 2) - z = z / 0;\n" +
                  hashes + "\n" + dashes + "\n" +
                  "stack frame is\nscript_b (line 2)\n"
                  "called from - kvl_Object_obj_wall_2 (line 2) - return b();\n"
                  "test\n");
    // The variable sections are looked for in what was reported, as the kept text ends with the
    // call stack. The locals are those of the failing script, while hp was set on self by the
    // outermost code.
    EXPECT_TRUE(errors.Saw(dashes + "\nLocal Variables : \nz(")) << errors.Reported();
    EXPECT_TRUE(errors.Saw(dashes + "\nSelf Variables : \nhp(")) << errors.Reported();
    EXPECT_EQ(VmLocalListsInUse(), 0);
}

TEST_F(VmFixture, AnErrorDeepInARecursionNamesEveryCaller)
{
    // down(n) calls down(n - 1) down to 0, which divides by zero; the
    // report names each caller at its call, from the decoded form and from
    // the handlers alike.
    test::VmTestGame game;
    int32_t down = game.AddCode("script_down", "push.v self.argument0\npush.e 0\nsgt.i.v\nbf zero\n"
                                               "push.v self.argument0\npush.e 1\nsub.i.v\ncall 100000, 1\nret.v\n"
                                               "zero:\npush.e 1\npush.e 0\ndiv.i.i\npopz.i\n");
    game.SetDebug(down, "if (argument0 > 0)\nreturn down(argument0 - 1);\nreturn 1 / 0;\n",
                  {{0, 0}, {20, 19}, {48, 47}});
    game.AddScript("down", down);
    ASSERT_TRUE(game.Load());

    std::string caller = "called from - script_down (line 2) - return down(argument0 - 1);\n";
    // An argument of 3 gives four frames, for 3, 2, 1 and 0. The last one fails, which leaves
    // three identical caller lines above the outermost code.
    std::string stack = "stack frame is\nscript_down (line 3)\n" + caller + caller + caller + "test\n";
    void (*noPoll)(VmContext*) = [](VmContext*) {};
    for (bool handlers : {false, true}) {
        // Installing a poll other than the null one makes the run go through the handlers, even
        // though this poll does nothing.
        VmDebugHooks.poll = handlers ? noPoll : NullVmDebug_Poll;
        Run("push.e 3\nconv.i.v\ncall 100000, 1\npopz.v\n", self);
        // Put back before the assertions, because a failing ASSERT returns at once and would leave
        // the hook set for later tests.
        VmDebugHooks.poll = NullVmDebug_Poll;
        ASSERT_NE(ScriptError.ErrorLastText, nullptr);
        std::string report = ScriptError.ErrorLastText;
        EXPECT_NE(report.find(" at script_down (line 3) - return 1 / 0;\n" + std::string(92, '#') + "\n"),
                  std::string::npos)
            << handlers << report;
        EXPECT_NE(report.find(stack), std::string::npos) << handlers << report;
        EXPECT_EQ(VmLocalListsInUse(), 0);
    }
}

TEST_F(VmFixture, AReportWithoutCallsNamesTheCodeOnly)
{
    Run("push.i 40000\nbreak 0xFFFF\n");
    ASSERT_NE(ScriptError.ErrorLastText, nullptr);
    std::string report = ScriptError.ErrorLastText;
    // With neither calls nor a debug map, the place is the bare code name, without a line number
    // or source text.
    EXPECT_NE(report.find("Array index must be < 32000\nat test\n"), std::string::npos) << report;
    EXPECT_EQ(report.find("stack frame is"), std::string::npos);
}

} // namespace
