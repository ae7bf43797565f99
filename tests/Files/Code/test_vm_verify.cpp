// The byte-code verifier: malformed blocks are refused with the offset and
// the reason, well-formed ones (written by the assembler or the game-data
// writer) are accepted, and refused code never runs.
#include "VmFixture.h"

#include "Files/Exec/Exec_VM.h"
#include "Files/Exec/Exec_VMVerify.h"
#include "Files/Runner/Writer/Writer_Code.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using test::VmFixture;

// The verifier works in bytes, so three words are passed as a length of 12. Both outputs may be
// left null when only the verdict matters.
bool Verify(const std::vector<uint32_t>& words, VmVerifyError* error = nullptr, VmBlockInfo* info = nullptr)
{
    return VM_Verify(reinterpret_cast<const uint8_t*>(words.data()), static_cast<int32_t>(words.size() * 4), info,
                     error);
}

// The offset is in bytes from the start of the block and points at the instruction that was
// refused, not at its operand.
struct Refused
{
    const char* what;
    std::vector<uint32_t> words;
    int32_t offset;
    const char* reason; // a part of the reason
};

TEST_F(VmFixture, MalformedBlocksAreRefused)
{
    // A source that does not assemble has to fail here: an empty word list would otherwise be
    // taken for the block of three bytes further down.
    auto words = [](const std::string& source) {
        std::string error;
        std::vector<uint32_t> assembled = test::AssembleWords(source, &error);
        EXPECT_FALSE(assembled.empty()) << source << ": " << error;
        return assembled;
    };
    // Offsets follow from the sizes: push.e takes 4 bytes, push.i and push.s 8, push.d 12. In the
    // second row the branch stands at 8 + 4 = 12, and -2 words lead to 12 - 8 = 4, the operand of
    // push.i. In the join row the jump arrives with an empty stack and the other path with one
    // integer, and the error is placed at 12, the last instruction before the join.
    const Refused cases[] = {
        {"truncated operand", {0xC00F0001, 0xC0000000, 0}, 4, "operand runs past the end"},
        {"branch into an operand", words("push.i 5\npopz.i\nb -2\n"), 12, "branch target 0x4"},
        {"branch past the end", words("b 2\n"), 0, "branch target 0x8"},
        {"string index past the table", words("push.s #99999\n"), 0, "string index 99999"},
        {"underflow", words("push.e 1\npopz.i\npopz.i\n"), 8, "stack is empty"},
        {"two depths at a join", words("push.e 1\nconv.i.b\nbt join\npush.e 2\njoin:\npush.e 3\n"), 12,
         "differs where paths meet"},
        {"unknown opcode", {0x01000000}, 0, "no instruction"},
        {"branch form of an operator", {0x28000000}, 0, "no instruction"},
        {"unknown variable", words("push.v self.$50000\n"), 0, "variable id 50000"},
        {"unknown function", words("call 99999, 0\n"), 0, "function id 99999"},
        {"too many arguments", words("call vm_record, 17\n"), 0, "17 arguments"},
        {"script_execute without a script", words("call 499999, 0\n"), 0, "without the script"},
        {"a number read as a text", words("push.e 1\npopz.s\n"), 4, "read as kind 6"},
        {"a text read as a number", words("push.s \"a\"\nconv.d.v\n"), 8, "read as kind 0"},
        {"dup over a text", words("push.s \"a\"\ndup.l 0\n"), 8, "not plain numbers"},
        {"dup splitting an entry", words("push.d 1\ndup.i 0\n"), 12, "splits a stack entry"},
        {"a swap that is no exchange", words("push.e 1\npush.d 2\npop.e.d 2\n"), 16, "stack-swap"},
        {"popenv without a with-record", words("push.e 1\npopenv 0\n"), 4, "no with-record"},
        {"a with-record read as a value", words("push.e -1\npushenv n\npopz.v\nn:\npopenv 0\n"), 8, "read as kind 5"},
        {"ret of the wrong kind", words("push.e 1\nret.v\n"), 4, "another kind"},
        // An operator reads its operands before it reports a pair it does
        // not define (found by fuzzing).
        {"an undefined pair without its operands", {0x0745F601}, 0, "stack is empty"},
        {"a block that is not whole words", {}, 0, "whole number of words"},
    };
    for (const Refused& c : cases) {
        VmVerifyError error;
        // An empty word list stands for the one block that words cannot express: 3 bytes, which is
        // no multiple of 4.
        bool accepted = c.words.empty() ? VM_Verify(reinterpret_cast<const uint8_t*>("abc"), 3, nullptr, &error)
                                        : Verify(c.words, &error);
        EXPECT_FALSE(accepted) << c.what;
        // The offset and the reason are checked besides the verdict, because a block refused for
        // some other cause would otherwise pass as a success.
        EXPECT_EQ(error.offset, c.offset) << c.what << ": " << error.reason;
        EXPECT_NE(error.reason.find(c.reason), std::string::npos) << c.what << ": " << error.reason;
    }
}

TEST_F(VmFixture, WellFormedBlocksAreAccepted)
{
    // The game-data writer's code entry of the loader's fixtures: a
    // variable read, a call and a double.
    std::vector<uint32_t> written = {writer::Instruction(writer::OPCODE_PUSH, writer::TYPE_VARIABLE, 0, 0xFFFF),
                                     0xA0000000,
                                     writer::Instruction(writer::OPCODE_CALL, writer::TYPE_INT),
                                     static_cast<uint32_t>(recordId),
                                     writer::Instruction(writer::OPCODE_PUSH, writer::TYPE_DOUBLE),
                                     0,
                                     0};
    VmVerifyError error;
    VmBlockInfo info;
    EXPECT_TRUE(Verify(written, &error, &info)) << error.reason;
    // Two variable entries of 16 bytes and one double of 8 make 40 bytes at the deepest point.
    EXPECT_EQ(info.maxDepth, 40);
    // The list runs from the bottom of the stack to its top: the variable read, the call's result,
    // the double.
    EXPECT_EQ(info.endEntries, (VmEntryList{VM_TYPE_VARIABLE, VM_TYPE_VARIABLE, VM_TYPE_DOUBLE}));

    // Where paths meet, the stacks must agree. In the repeat loop dup.i 0 adds a copy of the
    // counter, which is converted and consumed by bf, so both ways into repeat carry one integer.
    // In the with-loop the branch to end leaves while the with-record is still on the stack, which
    // popenv break needs, and the branch to after skips that instruction once the record is gone.
    const char* sources[] = {
        "",
        "exit\npush.e 1\npopz.s\n",     // unreachable words are decoded, not walked
        "push.e 3\nconv.i.e\npopz.v\n", // a conversion that always fails ends its path
        "push.e 2\nconv.i.v\ncall vm_record, 1\npopz.v\n",
        "push.e 1\npush.e 2\npop.e.i 1\npopz.i\npopz.i\n",
        "push.e 4\nrepeat:\ndup.i 0\nconv.i.b\nbf done\npush.e 1\nconv.i.b\nbt repeat\ndone:\npopz.i\n",
        "push.e -1\npushenv next\nstart:\npush.e 1\nconv.i.b\nbt end\nnext:\npopenv start\nb after\nend:\n"
        "popenv break\nafter:\n",
        "push.e 1\nret.i\n",
    };
    for (const char* source : sources) {
        std::vector<uint32_t> words = test::AssembleWords(source);
        EXPECT_TRUE(Verify(words, &error)) << source << "\n" << error.reason << " at " << error.offset;
    }
}

TEST_F(VmFixture, TheStackBeforeAnInstructionIsKnown)
{
    // The instructions start at 0 (push.s, 8 bytes), 8 (push.e), 12 (pushenv), 16 (popenv) and 20
    // (exit), and the block ends at 24.
    std::vector<uint32_t> words = test::AssembleWords("push.s \"a\"\npush.e -1\npushenv n\nn:\npopenv n\nexit\n");
    const uint8_t* code = reinterpret_cast<const uint8_t*>(words.data());
    int32_t length = static_cast<int32_t>(words.size() * 4);
    VmEntryList entries;
    ASSERT_TRUE(VM_EntriesAt(code, length, 16, &entries));
    // pushenv has consumed the instance number and put a with-record in its place, above the text.
    EXPECT_EQ(entries, (VmEntryList{VM_TYPE_STRING, VM_ENTRY_WITH}));
    ASSERT_TRUE(VM_EntriesAt(code, length, 20, &entries));
    EXPECT_EQ(entries, (VmEntryList{VM_TYPE_STRING}));
    // Offset 4 is the string index that belongs to push.s, so no stack state exists for it.
    EXPECT_FALSE(VM_EntriesAt(code, length, 4, &entries)) << "inside an instruction";

    VmBlockInfo info;
    ASSERT_TRUE(VM_Verify(code, length, &info, nullptr));
    // The text is still on the stack when exit is reached, and the entries at that point tell what
    // has to be cleaned up there.
    const VmEntryList* atExit = VM_EndEntries(&info, 20, length);
    ASSERT_NE(atExit, nullptr);
    EXPECT_EQ(*atExit, (VmEntryList{VM_TYPE_STRING}));
    // The end of the block, 24, would count as an end only if a path ran past the last
    // instruction; exit stops the one path there is.
    EXPECT_EQ(VM_EndEntries(&info, length, length), nullptr) << "the code never runs off its end";
}

TEST_F(VmFixture, RefusedCodeReportsItsNameAndOffsetAndNeverRuns)
{
    Run("call vm_record, 0\npopz.v\npopz.v\n");
    // The call takes 8 bytes and the first popz.v 4, so the second popz.v stands at 12 = 0xc. It
    // finds nothing because the first already took the result.
    EXPECT_TRUE(errors.Saw("Byte code of test refused at offset 0xc: the stack is empty")) << errors.Reported();
    // The block is checked as a whole before it starts, so even the valid call ahead of the error
    // leaves no record.
    EXPECT_TRUE(records.empty());

    errors.Clear();
    test::VmTestGame game;
    // The code entry and the script have different names, and the report below uses the code
    // entry's, script_bad.
    int32_t bad = game.AddScript("bad", game.AddCodeWords("script_bad", {0x01000000}));
    ASSERT_TRUE(game.Load());
    // The caller is well formed and starts; the callee is refused only when it is called, which
    // also stops the caller, so the second vm_record is not reached.
    Run("call vm_record, 0\npopz.v\ncall " + std::to_string(bad) + ", 0\npopz.v\ncall vm_record, 0\n", self);
    EXPECT_TRUE(errors.Saw("Byte code of script_bad refused at offset 0x0: 0x01000000 is no instruction"));
    EXPECT_EQ(records.size(), 1u) << "the caller ran up to the call";
    // The run was broken off inside a call, and the local lists of both levels must still have
    // been given back.
    EXPECT_EQ(VmLocalListsInUse(), 0);
}

} // namespace
