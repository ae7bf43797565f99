// Stacks, queues and priority queues.
#include "DsTestSupport.h"

#include <string>
#include <vector>

namespace {

using dstest::DsTest;
using dstest::MISSING;
using dstest::Show;
using dstest::Temp;

TEST_F(DsTest, StackPushArgsPushesInOrderAndPopReturnsThemReversed)
{
    int32_t id = DS_Stack_New();
    // Rounding would give id + 1, which names no stack, and the pushes would be reported as
    // missing instead of made.
    ScriptValue idValue = MakeReal(id + 0.7); // truncated
    ScriptValue one = MakeReal(1), two = MakeString("two"), three = MakeReal(3);
    // The count passed includes the id, so 4 arguments push three values.
    ScriptValue* args[] = {&idValue, &one, &two, &three};
    DS_Stack_PushArgs(4, args);
    // The text is released before the stack is read, so the pop of "two" below works only if the
    // push took its own hold on it.
    ReleaseValue(&two);

    EXPECT_EQ(DsStackTable().Get(id)->Size(), 3);
    EXPECT_EQ(Show(*DsStackTable().Get(id)->Top()), "3.000000");
    EXPECT_EQ(Show(*DS_Stack_Pop(id)), "3.000000");
    EXPECT_EQ(Show(*DS_Stack_Pop(id)), "\"two\"");
    EXPECT_EQ(Show(*DS_Stack_Pop(id)), "1.000000");
    EXPECT_EQ(DS_Stack_Pop(id), nullptr);
    EXPECT_EQ(DsStackTable().Get(id)->Top(), nullptr);
    // Popping and peeking at an empty stack give null without an error, unlike a stack that does
    // not exist.
    EXPECT_EQ(errors.Reported(), "");

    // Only the id, or a bad id, reports the missing structure.
    DS_Stack_PushArgs(1, args);
    ScriptValue badId = MakeReal(id + 1);
    ScriptValue* badArgs[] = {&badId, &one};
    DS_Stack_PushArgs(2, badArgs);
    EXPECT_EQ(DS_Stack_Pop(id + 1), nullptr);
    // The three reports are the push with nothing but an id, the push to id + 1 and the pop from
    // id + 1.
    EXPECT_EQ(Reports(MISSING), 3);
}

TEST_F(DsTest, StackCopyAndClear)
{
    CDS_Stack source, copy;
    source.Push(Temp("bottom"));
    source.Push(MakeReal(2));
    source.Push(MakeReal(3));
    source.Pop(); // stays in its slot until overwritten
    copy.Push(MakeReal(9));
    copy.Copy(source);
    // The 9 that was in the copy is gone and the popped 3 is not brought over, which leaves 2 and
    // "bottom".
    EXPECT_EQ(copy.Size(), 2);
    EXPECT_EQ(Show(*copy.Pop()), "2.000000");
    EXPECT_EQ(Show(*copy.Pop()), "\"bottom\"");
    source.Clear();
    EXPECT_TRUE(source.Empty());
    EXPECT_EQ(source.Capacity(), 0);
    source.Push(MakeReal(1));
    EXPECT_EQ(source.Size(), 1);
}

TEST_F(DsTest, QueueCompactsOnlyOnceTheHeadPassesSixteenAndHalfTheTail)
{
    CDS_Queue queue;
    for (int i = 0; i < 40; i++)
        queue.Enqueue(MakeReal(i));
    for (int i = 0; i < 20; i++)
        ASSERT_EQ(queue.Dequeue()->real, i);
    // 20 is not above 40 / 2: nothing moved yet.
    EXPECT_EQ(queue.HeadIndex(), 20);
    EXPECT_EQ(queue.TailIndex(), 40);
    EXPECT_EQ(queue.Size(), 20);

    // This dequeue takes the head to 21, above 40 / 2, so the 19 entries left move to slots 0 to
    // 18 and the indexes become 0 and 19.
    ScriptValue* twentieth = queue.Dequeue();
    EXPECT_EQ(twentieth->real, 20.0); // still valid after the move
    EXPECT_EQ(queue.HeadIndex(), 0);
    EXPECT_EQ(queue.TailIndex(), 19);
    EXPECT_EQ(queue.Size(), 19);
    EXPECT_EQ(queue.Head()->real, 21.0);
    EXPECT_EQ(queue.Tail()->real, 39.0);
    for (int i = 21; i < 40; i++)
        ASSERT_EQ(queue.Dequeue()->real, i);
    EXPECT_EQ(queue.Dequeue(), nullptr);
    EXPECT_EQ(queue.Head(), nullptr);
    EXPECT_EQ(queue.Tail(), nullptr);
}

TEST_F(DsTest, QueueCopyOfAFullBlockGivesEveryValueBack)
{
    CDS_Queue source;
    // Sixteen values fill the block exactly, with the tail equal to the capacity, so a copy that
    // is one slot short would lose the last text.
    for (int i = 0; i < 16; i++)
        source.Enqueue(Temp(std::to_string(i).c_str()));
    CDS_Queue copy;
    copy.Enqueue(MakeReal(-1));
    copy.Copy(source);
    EXPECT_EQ(copy.Capacity(), 16);
    for (int i = 0; i < 16; i++) {
        ScriptValue* value = copy.Dequeue();
        ASSERT_NE(value, nullptr);
        EXPECT_EQ(Show(*value), "\"" + std::to_string(i) + "\"");
    }
    EXPECT_TRUE(copy.Empty());
    // Draining the copy must not touch the source, whose texts it copied.
    EXPECT_EQ(source.Size(), 16);
}

TEST_F(DsTest, QueueClearKeepsItsBlockButReleasesEverySlot)
{
    CDS_Queue queue;
    queue.Enqueue(Temp("a"));
    queue.Enqueue(Temp("b"));
    // The head is now 1, so "b" in slot 1 is the one live entry when the clear comes.
    queue.Dequeue();
    queue.Clear();
    EXPECT_EQ(queue.Capacity(), 0);
    EXPECT_TRUE(queue.Empty());
    queue.Enqueue(MakeReal(5));
    // The first enqueue after a clear brings the capacity from 0 back to 16 and uses slot 0, so
    // slot 1 still shows what the clear did to it.
    EXPECT_EQ(queue.Capacity(), 16);
    EXPECT_EQ(queue.Items()[1].kind, VALUE_UNDEFINED); // "b" was released
    EXPECT_EQ(queue.Head()->real, 5.0);
}

TEST_F(DsTest, QueueNativesAnswerZeroForNegativeIdsAndEmptyQueues)
{
    int32_t id = DS_Queue_New();
    ScriptValue result = MakeString("untouched");
    // A negative id is ignored without a report and leaves the result as it was, while an empty
    // queue below overwrites it with the Real 0.
    DS_Queue_Dequeue(-1, &result);
    EXPECT_EQ(Show(result), "\"untouched\"");
    EXPECT_EQ(DS_Queue_SizeId(-3), 0);
    EXPECT_EQ(errors.Reported(), "");

    DS_Queue_Dequeue(id, &result);
    EXPECT_EQ(Show(result), "0.000000");
    DsQueueTable().Get(id)->Enqueue(Temp("x"));
    EXPECT_EQ(DS_Queue_SizeId(id), 1);
    DS_Queue_Dequeue(id, &result);
    EXPECT_EQ(Show(result), "\"x\"");

    DS_Queue_Dequeue(id + 1, &result);
    EXPECT_EQ(Show(result), "\"x\"");
    EXPECT_EQ(DS_Queue_SizeId(id + 1), 0);
    // Only the two calls with id + 1 report; the two with negative ids stay silent.
    EXPECT_EQ(Reports(MISSING), 2);
    ReleaseValue(&result);
}

TEST_F(DsTest, PriorityFindsLowestSlotAmongEqualPriorities)
{
    CDS_Priority queue;
    queue.Add(Temp("a"), MakeReal(5));
    queue.Add(Temp("b"), MakeReal(5));
    queue.Add(Temp("c"), MakeReal(1));
    EXPECT_EQ(Show(*queue.FindMin()), "\"c\"");
    // "a" and "b" tie at 5, and "a" sits in the lower slot.
    EXPECT_EQ(Show(*queue.FindMax()), "\"a\"");
    EXPECT_EQ(queue.FindPriority(Temp("b"))->real, 5.0);
    EXPECT_EQ(queue.FindPriority(Temp("z")), nullptr);

    // The last entry moves into the hole.
    queue.DeleteValue(Temp("a"));
    // The slots were a, b, c. "c" moves from slot 2 into slot 0, giving c, b, so slot order no
    // longer follows the order of adding.
    EXPECT_EQ(Show(queue.Values()[0]), "\"c\"");
    EXPECT_EQ(Show(*queue.FindMax()), "\"b\"");
    queue.DeleteValue(Temp("z"));
    EXPECT_EQ(queue.Size(), 2);

    // This lifts "c" from 1 to 9, past the 5 of "b", so the maximum removed next is "c".
    queue.ChangePriority(Temp("c"), MakeReal(9));
    ScriptValue out = MakeString("overwritten");
    queue.DeleteMax(&out);
    EXPECT_EQ(Show(out), "\"c\"");
    queue.DeleteMin(&out);
    EXPECT_EQ(Show(out), "\"b\"");
    EXPECT_TRUE(queue.Empty());
    queue.DeleteMin(&out);
    EXPECT_EQ(Show(out), "0.000000");
    EXPECT_EQ(queue.FindMin(), nullptr);
    EXPECT_EQ(queue.FindMax(), nullptr);
}

TEST_F(DsTest, PriorityComparesWithinThePrecisionAndRealsBelowStrings)
{
    CDS_Priority queue;
    queue.Add(Temp("first"), MakeReal(1));
    queue.Add(Temp("second"), MakeReal(1.000000001));
    // Read as a number this priority would be the lowest. As a text it ranks above both Reals and
    // becomes the maximum.
    queue.Add(Temp("text"), Temp("0"));
    EXPECT_EQ(Show(*queue.FindMin()), "\"first\"");
    EXPECT_EQ(Show(*queue.FindMax()), "\"text\"");

    CDS_Priority copy;
    // The copy starts with more entries than its source, so copying has to shrink it from four to
    // three and not just overwrite the first ones.
    copy.Add(MakeReal(1), MakeReal(1));
    copy.Add(MakeReal(2), MakeReal(2));
    copy.Add(MakeReal(3), MakeReal(3));
    copy.Add(MakeReal(4), MakeReal(4));
    copy.Copy(queue);
    EXPECT_EQ(copy.Size(), 3);
    EXPECT_EQ(Show(*copy.FindMax()), "\"text\"");
    copy.Clear();
    EXPECT_TRUE(copy.Empty());
}

} // namespace
