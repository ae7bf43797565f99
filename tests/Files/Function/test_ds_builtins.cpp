// The ds_* built-ins called by id through CallBuiltin, as compiled code
// calls them: a table of calls with their results and messages, the
// results a bad id leaves, and the switch between the grid accessors.
#include "Files/Exec/Exec_Function.h"
#include "Files/Function/Function_Data_Structures.h"
#include "Files/Function/Registry/Function_Registry.h"

#include "../Support/DsTestSupport.h"
#include "BuiltinTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

namespace {

using dstest::Hex;
using dstest::MISSING;
using test::R;
using test::S;

constexpr const char* NO_REPORT = "";

// A result for assertions: Reals as %g (marked ones with L or M before),
// Strings quoted, Undefined as u.
std::string Brief(const ScriptValue& value)
{
    // Six significant digits, a sign, an exponent and one mark letter fit well within 64
    // characters, and snprintf cuts off at the buffer size in any case.
    char text[64];
    // The switch goes by Kind() while the marks are read from the raw kind field, so a marked Real
    // still lands in the Real case and shows its mark: a list entry marked as a map with id 0
    // becomes M0.
    switch (value.Kind()) {
    case VALUE_REAL:
        // The map mark is tested first, so a value carrying both marks would show M. %g drops
        // trailing zeros, which is why the tables can expect "3" for the Real 3.0.
        std::snprintf(text, sizeof text, "%s%g",
                      (value.kind & NestedMapMark) != 0    ? "M"
                      : (value.kind & NestedListMark) != 0 ? "L"
                                                           : "",
                      value.real);
        return text;
    case VALUE_STRING:
        // A null text is answered without quotes, so it cannot be mistaken for a String that holds
        // those same words.
        return value.str != nullptr ? "'" + std::string(value.str) + "'" : "null-text";
    case VALUE_UNDEFINED:
        return "u";
    case VALUE_INT64:
        // The leading i keeps an Int64 apart from a Real of the same number, so a built-in that
        // answers the wrong kind fails its step.
        return "i" + std::to_string(value.i64);
    default:
        // The raw kind is printed here, marks included, so a failed step shows exactly what came
        // back.
        return "kind " + std::to_string(value.kind);
    }
}

// A text as Brief shows it.
std::string Quoted(const std::string& text)
{
    return "'" + text + "'";
}

// Fills the built-in registry for each test, so that CallBuiltin finds the ds_* functions by name.
// The steps name containers by fixed ids such as 0 and 1, which holds only when each test starts
// with empty tables.
class DsBuiltinTest : public dstest::DsTest
{
protected:
    // The registry is emptied before it is filled, so what an earlier user of the process
    // registered does not mix with this test's ids. The capture lasts to the end of the function
    // and so covers the whole of InitKVLFunctions.
    void SetUp() override
    {
        DsTest::SetUp();
        test::ConsoleCapture quiet; // the group names InitKVLFunctions writes
        FreeBuiltins();
        InitKVLFunctions();
    }
    // Undoes SetUp in reverse: the registry goes first, then what the base fixture holds.
    void TearDown() override
    {
        FreeBuiltins();
        DsTest::TearDown();
    }

    // Calls a built-in by name through CallBuiltin; the arguments are
    // released afterwards. The result is answered in brief.
    std::string Call(const char* name, std::vector<ScriptValue> args)
    {
        ScriptValue result = test::CallBuiltinNamed(name, std::move(args));
        // The text is copied into the std::string before ReleaseValue, since a String result must
        // not be read once it is released.
        std::string brief = Brief(result);
        ReleaseValue(&result);
        return brief;
    }

    // One call with what it must answer. The three texts are borrowed pointers, so a step built
    // from written.c_str() needs that string to outlive Run; the tests keep such strings as locals
    // for this reason.
    struct Step
    {
        const char* name;
        std::vector<ScriptValue> args;
        const char* result;
        const char* report; // a text the call must report, or NO_REPORT
    };

    // Runs the steps in order; each must answer its result and report its
    // text (or nothing).
    void Run(std::vector<Step> steps)
    {
        // Steps share their containers: each one works on what the earlier ones left. A failed
        // expectation does not stop the loop, so after a failure the later mismatches may only
        // follow from the first.
        for (Step& step : steps) {
            // Cleared before each call, so a report counts for the step that caused it. The
            // reports of the last step are still there when Run returns.
            errors.Clear();
            std::string what = step.name;
            EXPECT_EQ(Call(step.name, std::move(step.args)), step.result) << what;
            // A silent step is compared with the whole of what was reported, so any stray message
            // fails it. The other steps need only contain their text, which lets a table give just
            // the telling part of a message.
            if (step.report[0] == '\0')
                EXPECT_EQ(errors.Reported(), "") << what;
            else
                EXPECT_NE(errors.Reported().find(step.report), std::string::npos)
                    << what << " reported: " << errors.Reported();
        }
    }
};

// A push with the id alone is reported even though stack 0 exists. The copy from the missing stack
// 9 must leave stack 1 as it was, which the pops of 2, 1 and then 0 for the empty stack show. The
// reads with a list's text and with a Real likewise leave stack 0 at size 1.
TEST_F(DsBuiltinTest, GeneralAndStacks)
{
    // ds_stack_read takes its id differently from ds_stack_size: 0.9 is cut to 0 instead of being
    // rounded to 1. Stack 0 was cleared just before, so its top of 1 after the read shows which
    // stack was filled.
    Run({
        {"ds_exists", {R(5), R(DS_TYPE_MAP)}, "0", NO_REPORT},
        {"ds_map_size", {R(5)}, "u", MISSING},
        {"ds_stack_create", {}, "0", NO_REPORT},
        {"ds_stack_create", {}, "1", NO_REPORT},
        {"ds_exists", {R(1), R(DS_TYPE_STACK)}, "1", NO_REPORT},
        {"ds_exists", {R(1), R(DS_TYPE_QUEUE)}, "0", NO_REPORT},
        {"ds_exists", {R(0), R(7)}, "0", NO_REPORT},
        {"ds_stack_push", {R(0), R(1), R(2), S("three")}, "u", NO_REPORT},
        {"ds_stack_push", {R(0)}, "u", MISSING},
        {"ds_stack_size", {R(0.5)}, "3", NO_REPORT}, // 0.5 rounds to 0
        {"ds_stack_empty", {R(1)}, "1", NO_REPORT},
        {"ds_stack_top", {R(0)}, "'three'", NO_REPORT},
        {"ds_stack_pop", {R(0)}, "'three'", NO_REPORT},
        {"ds_stack_copy", {R(1), R(0)}, "u", NO_REPORT},
        {"ds_stack_copy", {R(1), R(9)}, "u", MISSING},
        {"ds_stack_pop", {R(1)}, "2", NO_REPORT},
        {"ds_stack_pop", {R(1)}, "1", NO_REPORT},
        {"ds_stack_pop", {R(1)}, "0", NO_REPORT},
        {"ds_stack_top", {R(1)}, "0", NO_REPORT},
        {"ds_stack_clear", {R(0)}, "u", NO_REPORT},
        {"ds_stack_size", {R(0)}, "0", NO_REPORT},
        {"ds_stack_push", {R(1), R(1)}, "u", NO_REPORT},
        {"ds_stack_write", {R(1)}, "'650000000100000000000000000000000000F03F'", NO_REPORT},
        {"ds_stack_read", {R(0.9), S("650000000100000000000000000000000000F03F")}, "u", NO_REPORT},
        {"ds_stack_top", {R(0)}, "1", NO_REPORT},
        {"ds_stack_read", {R(0), S("2D01000000000000")}, "u", NO_REPORT}, // a list's text
        {"ds_stack_size", {R(0)}, "1", NO_REPORT},
        {"ds_stack_read", {R(0), R(1)}, "u", "ds_stack_read argument 2 incorrect type expecting a String"},
        {"ds_stack_size", {R(0)}, "1", NO_REPORT},
        {"ds_stack_destroy", {R(1)}, "u", NO_REPORT},
        {"ds_stack_destroy", {R(1)}, "u", MISSING}, // a free slot is reported
        {"ds_exists", {R(1), R(DS_TYPE_STACK)}, "0", NO_REPORT},
        {"ds_stack_create", {}, "1", NO_REPORT}, // the lowest free id again
    });
}

// An empty queue answers 0 for both head and dequeue, without a report. ds_queue_enqueue with
// nothing but an id does not even look the queue up, unlike ds_stack_push, so id 3 passes
// silently.
TEST_F(DsBuiltinTest, Queues)
{
    // Tail 3, head 1, capacity 16, then every slot: the dequeued one too.
    Hex slots;
    // Each slot is a kind followed by its value, kind 0 with a Real and kind 1 with a text. The 1
    // in the first slot has been dequeued already, but the write does not skip it.
    slots.Int(201).Int(3).Int(1).Int(16).Int(0).Real(1).Int(1).Str("b").Int(0).Real(3);
    // Slots 3 to 15 were never used and are written as the Real 0. These 13 and the three above
    // make up the capacity of 16.
    for (int i = 3; i < 16; i++)
        slots.Int(0).Real(0);
    // Kept in a named string because the step below holds only a pointer into it.
    std::string written = Quoted(slots.Text());
    // The copy has to carry the head position along with the slots: the first dequeue from queue 1
    // gives 'b', not the 1 that still lies in slot 0. Dequeuing from the copy runs it empty, and
    // queue 0 is cleared on its own afterwards.
    Run({
        {"ds_queue_create", {}, "0", NO_REPORT},
        {"ds_queue_enqueue", {R(0)}, "u", NO_REPORT},
        {"ds_queue_enqueue", {R(3)}, "u", NO_REPORT}, // the id alone: nothing at all
        {"ds_queue_enqueue", {R(0), R(1), S("b"), R(3)}, "u", NO_REPORT},
        {"ds_queue_size", {R(0)}, "3", NO_REPORT},
        {"ds_queue_head", {R(0)}, "1", NO_REPORT},
        {"ds_queue_tail", {R(0)}, "3", NO_REPORT},
        {"ds_queue_dequeue", {R(0)}, "1", NO_REPORT},
        {"ds_queue_write", {R(0)}, written.c_str(), NO_REPORT},
        {"ds_queue_create", {}, "1", NO_REPORT},
        {"ds_queue_copy", {R(1), R(0)}, "u", NO_REPORT},
        {"ds_queue_dequeue", {R(1)}, "'b'", NO_REPORT},
        {"ds_queue_dequeue", {R(1)}, "3", NO_REPORT},
        {"ds_queue_dequeue", {R(1)}, "0", NO_REPORT},
        {"ds_queue_head", {R(1)}, "0", NO_REPORT},
        {"ds_queue_empty", {R(1)}, "1", NO_REPORT},
        {"ds_queue_clear", {R(0)}, "u", NO_REPORT},
        {"ds_queue_empty", {R(0)}, "1", NO_REPORT},
        {"ds_queue_destroy", {R(0)}, "u", NO_REPORT},
        {"ds_queue_destroy", {R(0)}, "u", MISSING},
    });
}

// After the descending sort the list is b, a, 2, 1. Inserting at 4 appends 9, which becomes 8 and
// then 7. Setting index 6 grows the list to b, a, 2, 1, 7, 0, 5, with the gap filled by 0. Two
// deletes at 5 remove the 0 and the 5, index 4 becomes 6, and index 1 becomes the marked map id 0.
TEST_F(DsBuiltinTest, Lists)
{
    // The list at its write: 'b', the map-marked 0, 2, 1, 6.
    Hex entries;
    // The kind of the second entry is the map mark itself, as the mark is combined with the Real
    // kind 0. A written list therefore keeps which entries are nested containers.
    entries.Int(301).Int(5).Int(1).Str("b").Int(static_cast<int64_t>(NestedMapMark)).Real(0);
    entries.Int(0).Real(2).Int(0).Real(1).Int(0).Real(6);
    std::string written = Quoted(entries.Text());
    // Both texts announce one entry of kind 5. In the legacy form a Real and a text follow the
    // kind; this one ends before them, so the read must leave the list at its two entries.
    std::string shortLegacy = Hex().Int(301).Int(1).Int(5).Text();
    // The complete legacy entry replaces the old content: the list then has size 1 and its entry
    // reads as Undefined. The size check is needed because an index outside the list also answers
    // Undefined.
    std::string legacy = Hex().Int(301).Int(1).Int(5).Real(0).Str("").Text();
    // A precision of -0.5 acts as a tolerance of 0.5: in the list 3, 1.4 the value 1 is found at
    // index 1, being 0.4 away, while 2 is not found, being 0.6 and 1 away. Deleting an entry and
    // clearing the list differ in ownership: only the clear takes the marked map with it.
    Run({
        {"ds_list_create", {}, "0", NO_REPORT},
        {"ds_list_add", {R(0)}, "u", MISSING},
        {"ds_list_add", {R(0), R(2), S("b"), R(1), S("a")}, "u", NO_REPORT},
        {"ds_list_sort", {R(0), R(0.5)}, "u", NO_REPORT}, // 0.5 is ascending
        {"ds_list_find_value", {R(0), R(0)}, "1", NO_REPORT},
        {"ds_list_find_value", {R(0), R(3)}, "'b'", NO_REPORT},
        {"ds_list_find_value", {R(0), R(4)}, "u", NO_REPORT},
        {"ds_list_find_value", {R(0), R(-1)}, "u", NO_REPORT},
        {"ds_list_sort", {R(0), R(0.49)}, "u", NO_REPORT},
        {"ds_list_find_value", {R(0), R(0)}, "'b'", NO_REPORT},
        {"ds_list_find_index", {R(0.9), S("a")}, "1", NO_REPORT}, // id truncated
        {"ds_list_find_index", {R(0), S("z")}, "-1", NO_REPORT},
        {"ds_list_insert", {R(0), R(4), R(9)}, "u", NO_REPORT}, // at the end appends
        {"ds_list_insert", {R(0), R(6), R(9)}, "u", NO_REPORT}, // past it nothing
        {"ds_list_size", {R(0)}, "5", NO_REPORT},
        {"ds_list_set_post", {R(0), R(4), R(8)}, "9", NO_REPORT},
        {"ds_list_set_pre", {R(0), R(4), R(7)}, "7", NO_REPORT},
        {"ds_list_set_post", {R(0), R(6), R(5)}, "u", NO_REPORT}, // past the end
        {"ds_list_size", {R(0)}, "7", NO_REPORT},
        {"ds_list_find_value", {R(0), R(5)}, "0", NO_REPORT},
        {"ds_list_replace", {R(0), R(7), R(1)}, "u", NO_REPORT}, // outside: nothing
        {"ds_list_delete", {R(0), R(5)}, "u", NO_REPORT},
        {"ds_list_delete", {R(0), R(5)}, "u", NO_REPORT},
        {"ds_list_replace", {R(0), R(4), R(6)}, "u", NO_REPORT},
        {"ds_list_find_value", {R(0), R(4)}, "6", NO_REPORT},
        {"ds_list_size", {R(0)}, "5", NO_REPORT},
        {"ds_map_create", {}, "0", NO_REPORT},
        {"ds_list_set", {R(0), R(1), R(0)}, "u", NO_REPORT},
        {"ds_list_mark_as_map", {R(0), R(1)}, "0", NO_REPORT}, // answered without its mark
        {"ds_list_find_value", {R(0), R(1)}, "M0", NO_REPORT}, // kept with it
        {"ds_list_mark_as_list", {R(0), R(9)}, "u", NO_REPORT},
        {"ds_list_write", {R(0)}, written.c_str(), NO_REPORT},
        {"ds_list_delete", {R(0), R(1)}, "u", NO_REPORT}, // a deleted entry's map lives on
        {"ds_exists", {R(0), R(DS_TYPE_MAP)}, "1", NO_REPORT},
        {"ds_list_set", {R(0), R(1), R(0)}, "u", NO_REPORT},
        {"ds_list_mark_as_map", {R(0), R(1)}, "0", NO_REPORT},
        {"ds_list_clear", {R(0)}, "u", NO_REPORT}, // a clear destroys it
        {"ds_exists", {R(0), R(DS_TYPE_MAP)}, "0", NO_REPORT},
        {"ds_list_create", {}, "1", NO_REPORT},
        {"ds_list_add", {R(1), R(3), R(1.4)}, "u", NO_REPORT},
        {"ds_list_copy", {R(0), R(1)}, "u", NO_REPORT},
        {"ds_set_precision", {R(-0.5)}, "u", NO_REPORT},
        {"ds_list_find_index", {R(0), R(1)}, "1", NO_REPORT},
        {"ds_list_find_index", {R(0), R(2)}, "-1", NO_REPORT},
        {"ds_list_shuffle", {R(0)}, "u", NO_REPORT},
        {"ds_list_size", {R(0)}, "2", NO_REPORT},
        {"ds_list_read", {R(1), S(shortLegacy.c_str()), R(1)}, "u", NO_REPORT}, // legacy needs more
        {"ds_list_size", {R(1)}, "2", NO_REPORT},
        {"ds_list_read", {R(1), S(legacy.c_str()), R(1)}, "u", NO_REPORT},
        {"ds_list_find_value", {R(1), R(0)}, "u", NO_REPORT},
        {"ds_list_size", {R(1)}, "1", NO_REPORT},
        {"ds_list_destroy", {R(1)}, "u", NO_REPORT},
        {"ds_list_destroy", {R(1)}, "u", NO_REPORT},  // a free slot: silently
        {"ds_list_destroy", {R(1000)}, "u", MISSING}, // outside the table
    });
}

// ds_map_replace answers 0 for the missing key "b" and still stores the 4, as the next
// ds_map_set_post returns it as the old value. For the missing key "c" there is no old value, and
// the new 6 is returned. The Real 1 and the String "1" are different keys.
TEST_F(DsBuiltinTest, Maps)
{
    // ds_map_read replaces the content, so map 1 drops x and y and has size 1. Refused adds store
    // nothing: "n" never exists, and the copy counts five keys, a, b, c, m and l. Map 2 is cleared
    // after map 1 and list 0 are already gone, and that must not be reported.
    Run({
        {"ds_map_create", {}, "0", NO_REPORT},
        {"ds_map_add", {R(0), S("a"), R(1)}, "1", NO_REPORT},
        {"ds_map_add", {R(0), S("a"), R(2)}, "0", NO_REPORT},
        {"ds_map_find_value", {R(0), S("a")}, "1", NO_REPORT},
        {"ds_map_replace", {R(0), S("a"), R(3)}, "1", NO_REPORT},
        {"ds_map_replace", {R(0), S("b"), R(4)}, "0", NO_REPORT},
        {"ds_map_set_post", {R(0), S("b"), R(5)}, "4", NO_REPORT},
        {"ds_map_set_post", {R(0), S("c"), R(6)}, "6", NO_REPORT},
        {"ds_map_set_pre", {R(0), S("c"), R(7)}, "7", NO_REPORT},
        {"ds_map_set_pre", {R(9), S("c"), R(7)}, "7", MISSING},
        {"ds_map_set", {R(0), R(1), S("one")}, "u", NO_REPORT},
        {"ds_map_exists", {R(0), R(1)}, "1", NO_REPORT},
        {"ds_map_exists", {R(0), S("1")}, "0", NO_REPORT},
        {"ds_map_size", {R(0)}, "4", NO_REPORT},
        {"ds_map_delete", {R(0), R(1)}, "u", NO_REPORT},
        {"ds_map_find_value", {R(0), R(1)}, "u", NO_REPORT},
        {"ds_map_find_next", {R(0), S("zz")}, "u", NO_REPORT},
        {"ds_map_empty", {R(0)}, "0", NO_REPORT},
        {"ds_map_create", {R(1)}, "1", NO_REPORT}, // one bucket: insertion order
        {"ds_map_add", {R(1), S("x"), R(1)}, "1", NO_REPORT},
        {"ds_map_add", {R(1), S("y"), R(2)}, "1", NO_REPORT},
        {"ds_map_find_first", {R(1)}, "'x'", NO_REPORT},
        {"ds_map_find_next", {R(1), S("x")}, "'y'", NO_REPORT},
        {"ds_map_find_next", {R(1), S("y")}, "u", NO_REPORT},
        {"ds_map_find_previous", {R(1), S("y")}, "'x'", NO_REPORT},
        {"ds_map_find_previous", {R(1), S("x")}, "u", NO_REPORT},
        {"ds_map_find_last", {R(1)}, "'y'", NO_REPORT},
        {"ds_map_write", {R(1)}, "'1:78:3FF0,1:79:40'", NO_REPORT},
        {"ds_map_read", {R(1), S("0:3FF0:40")}, "u", NO_REPORT},
        {"ds_map_find_value", {R(1), R(1)}, "2", NO_REPORT},
        {"ds_map_size", {R(1)}, "1", NO_REPORT},
        {"ds_map_add_map", {R(0), S("m"), R(1)}, "1", NO_REPORT},
        {"ds_map_find_value", {R(0), S("m")}, "1", NO_REPORT}, // marks removed
        {"ds_map_add_map", {R(0), S("n"), R(7)}, "0", "Invalid map index for value"},
        {"ds_map_add_list", {R(0), S("n"), R(0)}, "0", "Invalid list index for value"},
        {"ds_map_add_list", {R(0), S("n"), S("0")}, "0", "Invalid list index for value"},
        {"ds_map_replace_map", {R(0), S("n"), R(7)}, "0", "Invalid map index for value"},
        {"ds_map_exists", {R(0), S("n")}, "0", NO_REPORT},
        {"ds_list_create", {}, "0", NO_REPORT},
        {"ds_map_replace_list", {R(0), S("l"), R(0)}, "0", NO_REPORT},
        {"ds_map_replace_list", {R(0), S("l"), R(0)}, "1", NO_REPORT},
        {"ds_map_create", {R(0)}, "2", NO_REPORT}, // below one bucket: one
        {"ds_map_copy", {R(2), R(0)}, "u", NO_REPORT},
        {"ds_map_size", {R(2)}, "5", NO_REPORT},
        {"ds_map_destroy", {R(0)}, "u", NO_REPORT}, // the nested map and list go with it
        {"ds_exists", {R(1), R(DS_TYPE_MAP)}, "0", NO_REPORT},
        {"ds_exists", {R(0), R(DS_TYPE_LIST)}, "0", NO_REPORT},
        {"ds_map_destroy", {R(0)}, "u", NO_REPORT}, // a free slot: silently
        {"ds_map_clear", {R(2)}, "u", NO_REPORT},
        {"ds_map_empty", {R(2)}, "1", NO_REPORT},
        {"ds_map_write", {R(2)}, "''", NO_REPORT},
        {"ds_map_read", {R(2), R(3)}, "u", "ds_map_read argument 2 incorrect type expecting a String"},
    });
}

// With equal priorities the entry in the lower slot wins: a and b both have 5 and the maximum is
// a. Deleting a moves the last entry, c, into its slot, so the slot order becomes c, b. Changing c
// to 9 then makes it the maximum.
TEST_F(DsBuiltinTest, PriorityQueues)
{
    // After the delete and the change: (c, 9) moved into slot 0, (b, 5).
    std::string text = Hex().Int(501).Int(2).Int(0).Real(9).Int(0).Real(5).Int(1).Str("c").Int(1).Str("b").Text();
    // The unquoted text is kept too, since ds_priority_read takes it back further down. In it both
    // priorities come first and both values after them, in slot order, not entry by entry.
    std::string written = Quoted(text);
    // An empty queue answers Undefined to a find but 0 to a delete. The copy is emptied through
    // delete_max and delete_min and then refilled by the read, so its maximum of c can come only
    // from the text.
    Run({
        {"ds_priority_create", {}, "0", NO_REPORT},
        {"ds_priority_find_min", {R(0)}, "u", NO_REPORT},
        {"ds_priority_delete_min", {R(0)}, "0", NO_REPORT},
        {"ds_priority_add", {R(0), S("a"), R(5)}, "u", NO_REPORT},
        {"ds_priority_add", {R(0), S("b"), R(5)}, "u", NO_REPORT},
        {"ds_priority_add", {R(0), S("c"), R(1)}, "u", NO_REPORT},
        {"ds_priority_find_min", {R(0)}, "'c'", NO_REPORT},
        {"ds_priority_find_max", {R(0)}, "'a'", NO_REPORT},
        {"ds_priority_find_priority", {R(0), S("b")}, "5", NO_REPORT},
        {"ds_priority_find_priority", {R(0), S("z")}, "u", NO_REPORT},
        {"ds_priority_delete_value", {R(0), S("a")}, "u", NO_REPORT},
        {"ds_priority_find_max", {R(0)}, "'b'", NO_REPORT},
        {"ds_priority_change_priority", {R(0), S("c"), R(9)}, "u", NO_REPORT},
        {"ds_priority_write", {R(0)}, written.c_str(), NO_REPORT},
        {"ds_priority_create", {}, "1", NO_REPORT},
        {"ds_priority_copy", {R(1), R(0)}, "u", NO_REPORT},
        {"ds_priority_delete_max", {R(1)}, "'c'", NO_REPORT},
        {"ds_priority_delete_min", {R(1)}, "'b'", NO_REPORT},
        {"ds_priority_size", {R(1)}, "0", NO_REPORT},
        {"ds_priority_read", {R(1), S(text.c_str())}, "u", NO_REPORT},
        {"ds_priority_find_max", {R(1)}, "'c'", NO_REPORT},
        {"ds_priority_empty", {R(1)}, "0", NO_REPORT},
        {"ds_priority_clear", {R(1)}, "u", NO_REPORT},
        {"ds_priority_empty", {R(1)}, "1", NO_REPORT},
        {"ds_priority_destroy", {R(1)}, "u", NO_REPORT},
        {"ds_priority_destroy", {R(1)}, "u", MISSING},
    });
}

// The disk steps start from a grid of ones. Radius 1 around (0,0) includes cells at exactly that
// distance, so (0,0), (1,0) and (0,1) become 2. Cell (2,1) becomes 1 + 5 = 6 and then 12. The sum
// is 2 + 2 + 2 + 1 + 1 + 12 = 20, and it is still 20 after the shuffle, which only moves cells.
TEST_F(DsBuiltinTest, Grids)
{
    // Shared by the set, set_pre and multiply steps, which all aim at x = 3 in a grid whose
    // columns end at 2. A get at the same place answers 0 and reports nothing.
    const char* outside = "Grid 0, index out of bounds writing [3,0] - size is [3,2]\n";
    // Grid 1 at its write, column by column: 12, 0, then 2, 2, then 2, 1.
    Hex cells;
    // The width comes before the height, then the cells follow as kind and value.
    cells.Int(601).Int(3).Int(2);
    // Region (0,0)-(1,1) of grid 0 is copied to (1,0), which gives the last two columns 2, 2 and
    // 2, 1. Adding the single cell (2,1) of grid 0 puts 12 at (0,0). The multiply from the missing
    // grid 9 must change nothing.
    for (double cell : {12, 0, 2, 2, 2, 1})
        cells.Int(0).Real(cell);
    std::string written = Quoted(cells.Text());
    // A grid of one cell. Reading it into the 3 by 2 grid 1 has to change the size as well, which
    // the width of 1 afterwards shows.
    std::string letter = Hex().Int(601).Int(1).Int(1).Int(1).Str("A").Text();
    // The region corners may come in any order and reach outside, so the first region fills all
    // six cells with 1. Adding 2 and multiplying by 10 gives the columns 3, 1, then 30, 10, then
    // 10, 10, with the sum 64. The search for 10 answers (1,1) and not (2,0), so it goes down each
    // column before the next. Resizing refuses a width of exactly 0, yet 0.3 passes and ends up as
    // 0.
    Run({
        {"ds_grid_create", {R(3), R(2)}, "0", NO_REPORT},
        {"ds_grid_width", {R(0)}, "3", NO_REPORT},
        {"ds_grid_height", {R(0)}, "2", NO_REPORT},
        {"ds_grid_set", {R(0), R(2), R(1), R(7)}, "u", NO_REPORT},
        {"ds_grid_get", {R(0), R(2), R(1)}, "7", NO_REPORT},
        {"ds_grid_get", {R(0), R(1.5), R(0.5)}, "0", NO_REPORT}, // rounds to (2, 0)
        {"ds_grid_set", {R(0), R(3), R(0), R(1)}, "u", outside},
        {"ds_grid_get", {R(0), R(3), R(0)}, "0", NO_REPORT},
        {"ds_grid_set_pre", {R(0), R(3), R(0), R(1)}, "u", outside},
        {"ds_grid_set_post", {R(0), R(2), R(1), R(8)}, "7", NO_REPORT},
        {"ds_grid_set_pre", {R(0), R(2), R(1), S("s")}, "'s'", NO_REPORT},
        {"ds_grid_add", {R(0), R(2), R(1), S("t")}, "u", NO_REPORT},
        {"ds_grid_get", {R(0), R(2), R(1)}, "'st'", NO_REPORT},
        {"ds_grid_multiply", {R(0), R(3), R(0), R(2)}, "u", outside},
        {"ds_grid_set_region", {R(0), R(5), R(5), R(-2), R(-2), R(1)}, "u", NO_REPORT},
        {"ds_grid_add_region", {R(0), R(0), R(0), R(1), R(0), R(2)}, "u", NO_REPORT},
        {"ds_grid_multiply_region", {R(0), R(1), R(0), R(2), R(1), R(10)}, "u", NO_REPORT},
        {"ds_grid_get_sum", {R(0), R(0), R(0), R(2), R(1)}, "64", NO_REPORT},
        {"ds_grid_get_mean", {R(0), R(0), R(0), R(0), R(1)}, "2", NO_REPORT},
        {"ds_grid_get_max", {R(0), R(0), R(0), R(2), R(1)}, "30", NO_REPORT},
        {"ds_grid_get_min", {R(0), R(0), R(0), R(2), R(1)}, "1", NO_REPORT},
        {"ds_grid_get_max", {R(0), R(4), R(4), R(5), R(5)}, "u", NO_REPORT},
        {"ds_grid_value_exists", {R(0), R(0), R(0), R(2), R(1), R(10)}, "1", NO_REPORT},
        {"ds_grid_value_x", {R(0), R(0), R(0), R(2), R(1), R(10)}, "1", NO_REPORT},
        {"ds_grid_value_y", {R(0), R(0), R(0), R(2), R(1), R(10)}, "1", NO_REPORT},
        {"ds_grid_value_x", {R(0), R(0), R(0), R(2), R(1), R(11)}, "-1", NO_REPORT},
        {"ds_grid_value_exists", {R(0), R(0), R(0), R(2), R(1), R(11)}, "0", NO_REPORT},
        {"ds_grid_clear", {R(0), R(1)}, "u", NO_REPORT},
        {"ds_grid_set_disk", {R(0), R(0), R(0), R(1), R(2)}, "u", NO_REPORT},
        {"ds_grid_add_disk", {R(0), R(2), R(1), R(0), R(5)}, "u", NO_REPORT},
        {"ds_grid_multiply_disk", {R(0), R(2), R(1), R(0.5), R(2)}, "u", NO_REPORT},
        {"ds_grid_get_disk_sum", {R(0), R(1), R(0.5), R(10)}, "20", NO_REPORT},
        {"ds_grid_get_disk_mean", {R(0), R(0), R(0), R(1)}, "2", NO_REPORT},
        {"ds_grid_get_disk_max", {R(0), R(1), R(1), R(1)}, "12", NO_REPORT},
        {"ds_grid_get_disk_min", {R(0), R(1), R(1), R(1)}, "1", NO_REPORT},
        {"ds_grid_value_disk_exists", {R(0), R(1), R(1), R(1), R(2)}, "1", NO_REPORT},
        {"ds_grid_value_disk_x", {R(0), R(1), R(1), R(1), R(2)}, "0", NO_REPORT}, // (0,0) is outside
        {"ds_grid_value_disk_y", {R(0), R(1), R(1), R(1), R(2)}, "1", NO_REPORT},
        {"ds_grid_value_disk_y", {R(0), R(1), R(1), R(1), R(3)}, "-1", NO_REPORT},
        {"ds_grid_create", {R(3), R(2)}, "1", NO_REPORT},
        {"ds_grid_set_grid_region", {R(1), R(0), R(0), R(0), R(1), R(1), R(1), R(0)}, "u", NO_REPORT},
        {"ds_grid_add_grid_region", {R(1), R(0), R(2), R(1), R(2), R(1), R(0), R(0)}, "u", NO_REPORT},
        {"ds_grid_multiply_grid_region", {R(1), R(9), R(0), R(0), R(1), R(1), R(1), R(0)}, "u", MISSING},
        {"ds_grid_write", {R(1)}, written.c_str(), NO_REPORT},
        {"ds_grid_sort", {R(1), R(0), R(0.5)}, "u", NO_REPORT}, // 0.5 is descending
        {"ds_grid_get", {R(1), R(0), R(0)}, "12", NO_REPORT},
        {"ds_grid_sort", {R(1.9), R(0.9), R(1)}, "u", NO_REPORT}, // id and column truncated
        {"ds_grid_get", {R(1), R(0), R(0)}, "0", NO_REPORT},
        {"ds_grid_sort", {R(1), R(1)}, "u", NO_REPORT},         // two arguments: nothing
        {"ds_grid_sort", {R(1), S("1"), R(0)}, "u", NO_REPORT}, // not all Reals: nothing
        {"ds_grid_sort", {R(7), R(0), R(0)}, "u", MISSING},
        {"ds_grid_get", {R(1), R(0), R(0)}, "0", NO_REPORT},
        {"ds_grid_read", {R(1), S(letter.c_str())}, "u", NO_REPORT},
        {"ds_grid_get", {R(1), R(0), R(0)}, "'A'", NO_REPORT},
        {"ds_grid_width", {R(1)}, "1", NO_REPORT},
        {"ds_grid_copy", {R(1), R(0)}, "u", NO_REPORT},
        {"ds_grid_width", {R(1)}, "3", NO_REPORT},
        {"ds_grid_resize", {R(1), R(0), R(2)}, "u", "Error: Can not resize a grid with a dimension of 0"},
        {"ds_grid_width", {R(1)}, "3", NO_REPORT},
        {"ds_grid_resize", {R(1), R(0.3), R(4)}, "u", NO_REPORT},
        {"ds_grid_width", {R(1)}, "0", NO_REPORT},
        {"ds_grid_height", {R(1)}, "4", NO_REPORT},
        {"ds_grid_shuffle", {R(0)}, "u", NO_REPORT},
        {"ds_grid_get_sum", {R(0), R(0), R(0), R(2), R(1)}, "20", NO_REPORT},
        {"ds_grid_destroy", {R(1)}, "u", NO_REPORT},
        {"ds_grid_destroy", {R(1)}, "u", MISSING},
        {"ds_grid_width", {R(1)}, "0", MISSING},
        {"ds_exists", {R(0), R(DS_TYPE_GRID)}, "1", NO_REPORT},
    });
}

// Both settings must read and write cells alike and still report a missing grid; only the message
// for a write outside the grid depends on the switch.
TEST_F(DsBuiltinTest, ReleaseModeSwitchesOnlyTheOutOfBoundsLine)
{
    // The answer is not checked, but the steps below rely on this grid getting id 0.
    Call("ds_grid_create", {R(3), R(2)});
    SelectGridAccessors(false);
    // The sum of 7 at the end shows that the writes at (3,0) and (-1, 1e12) reached no cell. The
    // second one uses a coordinate far beyond 32 bits.
    Run({
        {"ds_grid_set", {R(0), R(2), R(1), R(7)}, "u", NO_REPORT},
        {"ds_grid_get", {R(0), R(2), R(1)}, "7", NO_REPORT},
        {"ds_grid_set", {R(0), R(3), R(0), R(1)}, "u", NO_REPORT},
        {"ds_grid_set", {R(0), R(-1), R(1e12), R(1)}, "u", NO_REPORT},
        {"ds_grid_get", {R(0), R(-1), R(0)}, "0", NO_REPORT},
        {"ds_grid_set", {R(4), R(0), R(0), R(1)}, "u", MISSING},
        {"ds_grid_get_sum", {R(0), R(0), R(0), R(2), R(1)}, "7", NO_REPORT},
    });
    // The selection outlasts a test, and the Grids test needs the reporting accessors, so this
    // call also puts things back for whatever runs next. Failed expectations above do not return
    // early, so it is reached.
    SelectGridAccessors(true);
    Run({
        {"ds_grid_set", {R(0), R(2), R(1), R(8)}, "u", NO_REPORT},
        {"ds_grid_get", {R(0), R(2), R(1)}, "8", NO_REPORT},
        {"ds_grid_set", {R(0), R(3), R(0), R(1)}, "u", "Grid 0, index out of bounds writing [3,0] - size is [3,2]"},
    });
}

TEST_F(DsBuiltinTest, BadIdsReportAndLeaveThePresetResult)
{
    // Every ds_* built-in that takes an id, called with one that names no
    // container and its registered number of arguments (values 7, texts for
    // the reads): one report, and the result set before the check or none.
    // The id lies past every table's ids handed out so far: a list's or a
    // map's free slot below that mark is passed over silently, and tests run
    // before this one in the same process may have made many.
    const std::vector<std::string> zeroFirst = {
        "ds_map_add",          "ds_map_add_list",    "ds_map_add_map", "ds_map_replace",
        "ds_map_replace_list", "ds_map_replace_map", "ds_grid_width",  "ds_grid_height",
    };
    // Left out because they would not report. The create functions take no container id, ds_exists
    // simply answers 0 for a missing one, and ds_map_secure_save writes an empty object for it.
    const std::vector<std::string> noId = {
        "ds_set_precision", "ds_exists",          "ds_stack_create", "ds_queue_create",    "ds_list_create",
        "ds_map_create",    "ds_priority_create", "ds_grid_create",  "ds_map_secure_save", "ds_map_secure_load",
    };
    int checked = 0;
    // Walking the registry instead of a list of names brings a newly registered ds_* function into
    // the check by itself.
    for (int32_t id = 0; id < Builtin_Count(); id++) {
        const BuiltinFunction* builtin = Builtin_Get(id);
        std::string name = builtin->name;
        // rfind with position 0 can match only at the start, so this is a prefix test.
        if (name.rfind("ds_", 0) != 0 || std::find(noId.begin(), noId.end(), name) != noId.end())
            continue;
        // The reads need a String as second argument, otherwise the type error would be reported
        // instead of the missing container. The length test keeps size() - 5 from wrapping around.
        bool read = name.size() > 5 && name.compare(name.size() - 5, 5, "_read") == 0;
        // At least one value goes along with the id, because ds_queue_enqueue with the id alone
        // reports nothing. A built-in registered with fewer than two arguments simply gets one too
        // many.
        int count = builtin->argCount < 2 ? 2 : builtin->argCount;
        std::vector<ScriptValue> args;
        args.push_back(R(1000000));
        for (int i = 1; i < count; i++)
            args.push_back(read && i == 1 ? S("00") : R(7));
        errors.Clear();
        std::string result = Call(name.c_str(), std::move(args));
        // ds_map_set_pre answers with the value it was given, which is the filler 7 here.
        // ds_grid_set_pre has no such preset and stays Undefined.
        std::string expected = "u";
        if (std::find(zeroFirst.begin(), zeroFirst.end(), name) != zeroFirst.end())
            expected = "0";
        else if (name == "ds_map_set_pre")
            expected = "7";
        EXPECT_EQ(result, expected) << name;
        // Exactly one, so a built-in that checks the same id twice and reports it twice fails as
        // well.
        EXPECT_EQ(Reports(MISSING), 1) << name;
        checked++;
    }
    // 128 is the number of registered ds_* names, so 118 are checked here. The number must be
    // raised along with a new built-in. A misspelt entry in noId shows up too, since the function
    // it meant to skip is then counted.
    EXPECT_EQ(checked, 128 - static_cast<int>(noId.size()));
}

TEST_F(DsBuiltinTest, MissingArgumentsAreReadAsUndefined)
{
    // A call with fewer arguments than registered never reads past them: a
    // missing number is the reader's type error, a missing value Undefined.
    Call("ds_list_create", {});
    // The add gives the list one entry, and the set without a value overwrites that 1 with
    // Undefined.
    Run({
        {"ds_list_add", {R(0), R(1)}, "u", NO_REPORT},
        {"ds_list_set", {R(0), R(0)}, "u", NO_REPORT},
        {"ds_list_find_value", {R(0), R(0)}, "u", NO_REPORT},
    });
    // Run clears only before its own steps, so a direct call has to clear first.
    errors.Clear();
    EXPECT_EQ(Call("ds_list_insert", {R(0)}), "u");
    EXPECT_TRUE(errors.Saw("ds_list_insert argument 2 incorrect type expecting a Number"));
}

} // namespace
