// JSON conversion: the texts json_encode writes (json-c's spaced form with
// doubles as "%lf"), what json_decode makes of objects, arrays, bare texts
// and numbers, nested containers through their marks both ways, and the
// two routines the secure map files use.
#include "Files/Code/Code_Array.h"
#include "Files/Function/Function_Json.h"
#include "Files/Support/Support_DsList.h"
#include "Files/Support/Support_DsMap.h"
#include "Files/Support/Support_DsValue.h"

#include "../Support/DsTestSupport.h"
#include "BuiltinTestSupport.h"
#include "TestSupport.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using dstest::EmptyTable;
using test::CallRoutine;
using test::R;
using test::S;

/// Containers alive in a table (ids are never retired, so Count only grows).
template <typename T> int32_t Live(const DsIdTable<T>& table)
{
    int32_t live = 0;
    // A destroyed container leaves a null at its id, so the walk covers every id up to Count and
    // counts only those that still answer.
    for (int32_t id = 0; id < table.Count(); id++)
        live += table.Get(id) != nullptr ? 1 : 0;
    return live;
}

// Fixture for the conversions. Maps and lists live in global tables, which are emptied before and
// after each test. Tests that count live containers, or expect the first list to have id 0, depend
// on that.
class JsonConversion : public testing::Test
{
protected:
    void SetUp() override { EmptyAll(); }
    void TearDown() override { EmptyAll(); }
    static void EmptyAll()
    {
        EmptyTable(DsMapTable());
        EmptyTable(DsListTable());
    }

    // "<null>" stands for an answer without text, which keeps it apart from the empty text
    // json_encode gives for an unknown map.
    static std::string Encode(int32_t map) { return CallRoutine(F_JsonEncode, {R(map)}).Text().value_or("<null>"); }
    // The answer is the new map's id as a Real, or -1. Tests check that it is not negative before
    // using it as an id.
    static double Decode(ScriptValue arg) { return CallRoutine(F_JsonDecode, {arg}).Real(); }

    /// The value stored under a String key (Undefined when absent).
    static ScriptValue Member(int32_t map, const char* key)
    {
        // The key is only needed for the search, so it is released at once. The value handed back
        // still belongs to the map: callers do not release it and must not use it once the map is
        // gone.
        ScriptValue name = MakeString(key);
        DsMapEntry* entry = DS_Map_Get(map) != nullptr ? DS_Map_Get(map)->Find(name) : nullptr;
        ReleaseValue(&name);
        return entry != nullptr ? entry->value : MakeUndefined();
    }
    static std::string TextOf(const ScriptValue& value)
    {
        // The raw kind is compared, marks included, so a marked value does not pass as a plain
        // String. The fallback text lets the caller's comparison fail without reading a null
        // pointer.
        EXPECT_EQ(value.kind, VALUE_STRING);
        return value.Kind() == VALUE_STRING && value.str != nullptr ? value.str : "<none>";
    }

    /// Adds copies of the two values, which are released afterwards.
    static void Add(int32_t map, ScriptValue key, ScriptValue value)
    {
        EXPECT_TRUE(DS_Map_Get(map)->Add(key, value));
        ReleaseValue(&key);
        ReleaseValue(&value);
    }
    static ScriptValue Marked(int32_t id, uint32_t mark)
    {
        // A nested container is its id as a Real, with a mark bit added to the kind. Tests
        // therefore compare the whole kind with VALUE_REAL | mark.
        ScriptValue value = MakeReal(id);
        value.kind |= mark;
        return value;
    }

    test::RunErrorCapture errors;
};

TEST_F(JsonConversion, ARealDecodesAsItsTwoDecimalTextUnderDefault)
{
    // The number is first turned into text with two decimals, and that text is wrapped like any
    // other that is not an object. It comes back as the String "2.00", not as a number.
    double map = Decode(R(2));
    ASSERT_GE(map, 0);
    EXPECT_EQ(TextOf(Member(map, "default")), "2.00");
    EXPECT_EQ(DS_Map_Get(map)->Size(), 1);
}

TEST_F(JsonConversion, AnArrayDecodesAsAMarkedListUnderDefault)
{
    // The blanks in front and the newline behind do not stop the text from being taken as an
    // array.
    double map = Decode(S("  [1, \"a\", null, [2.5], {\"k\": true}, false]\n"));
    ASSERT_GE(map, 0);
    ScriptValue list = Member(map, "default");
    ASSERT_EQ(list.kind, VALUE_REAL | NestedListMark);
    CDS_List* items = DsListTable().Get(static_cast<int32_t>(list.real));
    ASSERT_NE(items, nullptr);
    // The null element keeps its place, so the indexes after it match the JSON text. In an object
    // a null member is dropped instead.
    ASSERT_EQ(items->Size(), 6);
    EXPECT_EQ(items->GetItem(0)->kind, VALUE_REAL);
    EXPECT_EQ(items->GetItem(0)->real, 1.0);
    EXPECT_EQ(TextOf(*items->GetItem(1)), "a");
    EXPECT_EQ(items->GetItem(2)->kind, VALUE_REAL) << "a null element is Real 0";
    EXPECT_EQ(items->GetItem(2)->real, 0.0);
    ASSERT_EQ(items->GetItem(3)->kind, VALUE_REAL | NestedListMark);
    EXPECT_EQ(DsListTable().Get(static_cast<int32_t>(items->GetItem(3)->real))->GetItem(0)->real, 2.5);
    ASSERT_EQ(items->GetItem(4)->kind, VALUE_REAL | NestedMapMark);
    // The nested object is a map of its own, reached through the id in the element. JSON true
    // arrives as Real 1 and false as Real 0.
    EXPECT_EQ(Member(static_cast<int32_t>(items->GetItem(4)->real), "k").real, 1.0);
    EXPECT_EQ(items->GetItem(5)->real, 0.0);
}

TEST_F(JsonConversion, TextsThatAreNotObjectsAreWrappedAsAStringUnderDefault)
{
    struct Case
    {
        const char* text;
        const char* stored;
    };
    // Each of these ends up as one String. Blanks around the text are kept, since the original
    // text is stored and not a trimmed one.
    const Case cases[] = {
        {"hello", "hello"},
        {"  hello  ", "  hello  "},
        {"", ""},
        {"{ not json }", "{ not json }"},   // looks like an object, fails, wrapped again
        {"[1, 2", "[1, 2"},                 // no closing bracket: a string
        {"a\\tb", "a\tb"},                  // read as the JSON string it stands in
        {"} backwards {", "} backwards {"}, // the ends in the wrong order
    };
    for (const Case& c : cases) {
        double map = Decode(S(c.text));
        ASSERT_GE(map, 0) << c.text;
        EXPECT_EQ(TextOf(Member(map, "default")), c.stored) << c.text;
    }
}

TEST_F(JsonConversion, WhatCannotBeReadAnswersMinusOne)
{
    // The text is placed between quotes to be read as a JSON string, so its own quote ends that
    // string early and the rest cannot be parsed.
    EXPECT_EQ(Decode(S("say \"hi\"")), -1) << "a double quote cannot stand inside the wrapped string";
    EXPECT_EQ(Decode(S(nullptr)), -1) << "a String without text";
    EXPECT_EQ(Decode(MakeUndefined()), -1);
    EXPECT_EQ(Decode(MakeInt64(5)), -1) << "only texts and reals are decoded";
    // The count can be compared with 0 because SetUp emptied the table. A failed decode must not
    // leave a map behind that no script knows the id of.
    EXPECT_EQ(Live(DsMapTable()), 0) << "no map was made";
}

TEST_F(JsonConversion, ObjectMembersBecomeEntriesAndNullMembersAreLeftOut)
{
    double map =
        Decode(S("{\"gone\": null, \"n\": 7, \"big\": 5000000000, \"x\": 0.25, \"t\": true, \"s\": \"\\u00e9\"}"));
    ASSERT_GE(map, 0);
    // Six members are given and five are stored: "gone" is missing altogether, not stored as
    // Undefined.
    EXPECT_EQ(DS_Map_Get(map)->Size(), 5);
    EXPECT_EQ(Member(map, "gone").kind, VALUE_UNDEFINED);
    EXPECT_EQ(Member(map, "n").real, 7.0);
    // 5000000000 does not fit in 32 bits and is held at the largest value, 2^31 - 1. It does not
    // wrap around.
    EXPECT_EQ(Member(map, "big").real, 2147483647.0) << "json-c's 32-bit integer value";
    EXPECT_EQ(Member(map, "x").real, 0.25);
    EXPECT_EQ(Member(map, "t").real, 1.0);
    EXPECT_EQ(TextOf(Member(map, "s")), "\xc3\xa9");
}

TEST_F(JsonConversion, EncodedTextsFollowTheSpacedFormWithSixDecimals)
{
    int32_t map = DS_Map_New();
    EXPECT_EQ(Encode(map), "{ }");

    DS_Map_AddReal(map, "one", 1);
    EXPECT_EQ(Encode(map), "{ \"one\": 1.000000 }");

    int32_t escapes = DS_Map_New();
    DS_Map_AddString(escapes, "e", "a/b\"c\\d\b\t\n\r\x01\x1f\xc3\xa9");
    EXPECT_EQ(Encode(escapes), "{ \"e\": \"a\\/b\\\"c\\\\d\\b\\t\\n\\r\\u0001\\u001f\xc3\xa9\" }");

    // Each kind gets a map of its own with a single member, so the expected text does not depend
    // on the order in which a map lists its entries.
    int32_t kinds = DS_Map_New();
    Add(kinds, MakeString("u"), MakeUndefined());
    EXPECT_EQ(Encode(kinds), "{ \"u\": { } }") << "Undefined is an empty object";
    int32_t other = DS_Map_New();
    Add(other, MakeString("i"), MakeInt64(3));
    EXPECT_EQ(Encode(other), "{ \"i\": null }") << "kinds without a JSON form are null";
    int32_t none = DS_Map_New();
    Add(none, MakeString("s"), MakeString(nullptr));
    EXPECT_EQ(Encode(none), "{ \"s\": \"\" }") << "a String without text";

    EXPECT_EQ(Encode(987), "") << "no map of that id";
    EXPECT_EQ(Encode(-1), "");
}

TEST_F(JsonConversion, HugeNumbersKeepTheirValueInExponentForm)
{
    int32_t map = DS_Map_New();
    DS_Map_AddReal(map, "big", 1e200);
    DS_Map_AddReal(map, "small", -3.5e150);
    // 1e99 is still written out in full, with 100 digits before the point, while 3.5e150 and 1e200
    // must survive in the shorter form.
    DS_Map_AddReal(map, "plain", 1e99);
    std::string text = Encode(map);
    // Only one member is searched for, because the order of the three in the text is not fixed
    // here.
    EXPECT_NE(text.find("\"big\": 1e+200"), std::string::npos) << text;
    auto back = static_cast<int32_t>(Decode(S(text.c_str())));
    ASSERT_GE(back, 0) << text;
    EXPECT_EQ(Member(back, "big").real, 1e200);
    EXPECT_EQ(Member(back, "small").real, -3.5e150);
    EXPECT_EQ(Member(back, "plain").real, 1e99) << "written with \"%lf\" as every other number";
}

TEST_F(JsonConversion, AMarkedListIsAnArrayAndTheSameNumberUnmarkedADouble)
{
    int32_t list = DS_List_New();
    DsListTable().Get(list)->Add(MakeReal(1));
    ScriptValue x = MakeString("x");
    DsListTable().Get(list)->Add(x);
    // The list keeps its own copy of the text, so the local one still has to be released.
    ReleaseValue(&x);
    int32_t empty = DS_List_New();

    int32_t marked = DS_Map_New();
    Add(marked, MakeString("l"), Marked(list, NestedListMark));
    EXPECT_EQ(Encode(marked), "{ \"l\": [ 1.000000, \"x\" ] }");

    int32_t plain = DS_Map_New();
    // The same id without the mark is just a number. This is the first list made after the tables
    // were emptied, so its id is 0 and the text reads 0.000000.
    Add(plain, MakeString("l"), MakeReal(list));
    EXPECT_EQ(Encode(plain), "{ \"l\": 0.000000 }");

    int32_t emptyList = DS_Map_New();
    Add(emptyList, MakeString("l"), Marked(empty, NestedListMark));
    EXPECT_EQ(Encode(emptyList), "{ \"l\": [ ] }");

    int32_t dangling = DS_Map_New();
    // No map has id 500, so the mark leads nowhere. The member is still written, as null, and the
    // rest of the text stays valid.
    Add(dangling, MakeString("m"), Marked(500, NestedMapMark));
    EXPECT_EQ(Encode(dangling), "{ \"m\": null }") << "a mark naming no container";
}

TEST_F(JsonConversion, NumberKeysLoseTheirFraction)
{
    int32_t map = DS_Map_New();
    // The fraction is cut off towards zero: 3.7 gives "3", where rounding would give "4", and -2.9
    // gives "-2", where rounding down would give "-3".
    Add(map, MakeReal(3.7), MakeString("v"));
    EXPECT_EQ(Encode(map), "{ \"3\": \"v\" }");
    int32_t negative = DS_Map_New();
    Add(negative, MakeReal(-2.9), MakeReal(0.5));
    EXPECT_EQ(Encode(negative), "{ \"-2\": 0.500000 }");
}

TEST_F(JsonConversion, ATwoRowArrayIsOneFlatArray)
{
    ScriptValue array = MakeUndefined();
    ScriptValue element = MakeReal(1);
    ArraySet(&array, &element, 0);
    element = MakeReal(2);
    ArraySet(&array, &element, 1);
    element = MakeReal(3);
    // An element's index is row * ARRAY_ROW_STRIDE + column, so this is the first element of the
    // second row.
    ArraySet(&array, &element, 1 * ARRAY_ROW_STRIDE + 0);
    ASSERT_EQ(array.Kind(), VALUE_ARRAY);
    ASSERT_EQ(array.arr->rowCount, 2);

    int32_t map = DS_Map_New();
    // Add releases the array once the map holds its copy, so the test must not release it again.
    Add(map, MakeString("a"), array);
    // The rows follow one another without a border: {1, 2} and {3} become 1, 2, 3, and decoding
    // this text cannot bring the rows back.
    EXPECT_EQ(Encode(map), "{ \"a\": [ 1.000000, 2.000000, 3.000000 ] }");
}

TEST_F(JsonConversion, AContainerThatHoldsItselfIsWrittenOnceThenNull)
{
    int32_t map = DS_Map_New();
    Add(map, MakeString("self"), Marked(map, NestedMapMark));
    // The map is already being written when its own mark turns up. Writing null there is what ends
    // the recursion.
    EXPECT_EQ(Encode(map), "{ \"self\": null }");
    DS_Map_Get(map)->RemoveAll(nullptr); // the map must not destroy itself
}

TEST_F(JsonConversion, NestedContainersSurviveARoundTrip)
{
    const char* text = "{ \"name\": \"Bo\", \"scores\": [ 1.500000, [ \"deep\", { \"k\": -2.000000 } ], { } ], "
                       "\"opts\": { \"on\": 1.000000, \"list\": [ ] } }";
    double first = Decode(S(text));
    ASSERT_GE(first, 0);
    // The second encoding is compared with this text and not with the literal above, so the test
    // does not depend on the order of the members.
    std::string written = Encode(first);
    double second = Decode(S(written.c_str()));
    ASSERT_GE(second, 0);
    // The first map is still alive, so the second decode must have made a map of its own.
    EXPECT_NE(first, second);
    EXPECT_EQ(Encode(second), written);

    ScriptValue opts = Member(second, "opts");
    ASSERT_EQ(opts.kind, VALUE_REAL | NestedMapMark);
    ScriptValue inner = Member(static_cast<int32_t>(opts.real), "list");
    ASSERT_EQ(inner.kind, VALUE_REAL | NestedListMark);
    EXPECT_EQ(DsListTable().Get(static_cast<int32_t>(inner.real))->Size(), 0);
    EXPECT_EQ(TextOf(Member(second, "name")), "Bo");
}

// JSON text nests as deep as json_encode writes and no deeper: objects
// JSON_NESTING_MAX deep decode and come back the same, one level more
// answers -1. An array counts the object json_decode wraps it in, and
// one nested too deep is refused, not taken for a text.
TEST_F(JsonConversion, NestingIsReadAsDeepAsItIsWrittenAndRefusedBeyond)
{
    // Depth 1 gives "{ }" and depth 2 gives "{ "k": { } }". The blanks follow the encoder's form,
    // so the encoded text can be compared directly with the input.
    auto objects = [](int depth) {
        std::string text;
        for (int i = 1; i < depth; i++)
            text += "{ \"k\": ";
        text += "{ }";
        for (int i = 1; i < depth; i++)
            text += " }";
        return text;
    };
    auto arrays = [](int depth) { return std::string(depth, '[') + std::string(depth, ']'); };

    std::string deepest = objects(JSON_NESTING_MAX);
    double map = Decode(S(deepest.c_str()));
    ASSERT_GE(map, 0);
    EXPECT_EQ(Encode(map), deepest);
    EXPECT_GE(JsonDecodeToMap(deepest.c_str(), -1), 0);
    // JSON_NESTING_MAX - 1 brackets plus the wrapping object come to exactly the limit. With
    // JSON_NESTING_MAX brackets, as tried below, the total is one too many.
    EXPECT_GE(Decode(S(arrays(JSON_NESTING_MAX - 1).c_str())), 0);

    std::string deeper = objects(JSON_NESTING_MAX + 1);
    EXPECT_EQ(Decode(S(deeper.c_str())), -1);
    // This routine is called without json_decode in front of it, so it has to keep the same limit
    // itself.
    EXPECT_EQ(JsonDecodeToMap(deeper.c_str(), -1), -1);
    EXPECT_EQ(Decode(S(arrays(JSON_NESTING_MAX).c_str())), -1);
    EXPECT_EQ(Decode(S(arrays(100000).c_str())), -1);
}

TEST_F(JsonConversion, EncodeMapFillsTheValueOnlyForALiveMap)
{
    int32_t map = DS_Map_New();
    DS_Map_AddString(map, "a", "b");
    ScriptValue value = MakeReal(42);
    // A false answer must leave the caller's value as it was, so the Real put in beforehand is
    // still there.
    EXPECT_FALSE(JsonEncodeMap(map + 10, &value));
    EXPECT_EQ(value.kind, VALUE_REAL) << "left unchanged";
    EXPECT_TRUE(JsonEncodeMap(map, &value));
    EXPECT_EQ(TextOf(value), "{ \"a\": \"b\" }");
    // After a true answer the value holds a text that belongs to the caller, who has to release
    // it.
    ReleaseValue(&value);
}

TEST_F(JsonConversion, DecodeToMapMakesANewMapOrAddsToOneKeepingItsKeys)
{
    // A target of -1 asks for a new map, and the answer is its id.
    int32_t made = JsonDecodeToMap("{\"a\": 1, \"l\": [2]}", -1);
    ASSERT_GE(made, 0);
    EXPECT_EQ(Member(made, "a").real, 1.0);

    int32_t existing = DS_Map_New();
    DS_Map_AddReal(existing, "a", 5);
    int32_t lists = Live(DsListTable());
    // With an existing map the answer is -1 even though "b" is added, so here -1 does not mean
    // that nothing happened. The member "a" is skipped before its array is turned into a list,
    // which the count of live lists confirms.
    EXPECT_EQ(JsonDecodeToMap("{\"a\": [1], \"b\": 2}", existing), -1);
    EXPECT_EQ(Member(existing, "a").real, 5.0) << "existing keys keep their values";
    EXPECT_EQ(Member(existing, "a").kind, VALUE_REAL);
    EXPECT_EQ(Member(existing, "b").real, 2.0);
    EXPECT_EQ(Live(DsListTable()), lists) << "nothing made for a key that was kept";

    EXPECT_EQ(JsonDecodeToMap("not json", -1), -1);
    // json_decode would wrap this array under "default"; this routine does no wrapping and refuses
    // it.
    EXPECT_EQ(JsonDecodeToMap("[1, 2]", -1), -1) << "the top level must be an object";
    EXPECT_EQ(JsonDecodeToMap(nullptr, -1), -1);
    int32_t maps = Live(DsMapTable());
    // The text itself is valid, so only the unknown target stops it. The map count shows that no
    // new map is made in its place.
    EXPECT_EQ(JsonDecodeToMap("{\"z\": 1}", 777), -1) << "no map of that id: nothing changes";
    EXPECT_EQ(Live(DsMapTable()), maps);
}

} // namespace
