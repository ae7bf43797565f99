// The tile built-ins over the current room: the room's tile list as they
// leave it (fields, ids, order), their messages, and the tiles as the room
// drawing shows them, read back from the device.
#include "Files/Background/Background_Class.h"
#include "Files/Background/Background_Main.h"
#include "Files/Graphics/Frame_Draw.h"
#include "Files/Graphics_API/Graphics_Batch.h"
#include "Files/Room/Room_Class.h"
#include "GraphicsBuiltinTest.h"

#include <cmath>
#include <string>
#include <vector>

namespace {

using test::R;
using test::S;

constexpr const char* NO_TILE = "Tile does not exist.";

// The tile built-ins work on CurrentRoom, so the fixture puts its own empty room there and gives
// it one red 16 x 16 background to cut tiles from. Tests add tiles with Add, then check them
// through the getters, in room.tiles, or as pixels with Drawn.
class TileBuiltins : public gfxtest::GraphicsBuiltins
{
protected:
    void SetUp() override
    {
        GraphicsBuiltins::SetUp();
        // CurrentRoom is global while `room` dies with the fixture, so the old pointer is kept and
        // put back in TearDown; otherwise it would be left pointing to a destroyed room.
        savedRoom = CurrentRoom;
        CurrentRoom = &room;
        room.colour = 0x000000; // the room clears to black
        background = Background_AddEmpty();
        Background_Get(background)->CreateColour(16, 16, 0x0000FF, false); // red
    }
    void TearDown() override
    {
        CurrentRoom = savedRoom;
        Background_Shutdown();
        GraphicsBuiltins::TearDown();
    }

    // tile_add with the whole background as its region.
    double Add(double x, double y, double depth)
    {
        // The region (left, top, width, height) comes before the position and depth. The result is
        // the id of the new tile.
        return Real("tile_add", {R(background), R(0), R(0), R(16), R(16), R(x), R(y), R(depth)});
    }

    // Ids in list order. Use it only while the room has tiles: with none, tile_get_ids returns no
    // array.
    std::vector<double> Ids() { return Reals(Call("tile_get_ids")); }

    // The room drawn over a black screen; one pixel of it (0xAARRGGBB).
    uint32_t Drawn(int x, int y)
    {
        // Clearing first wipes what an earlier call drew, so a test can call this after each
        // change and see only the current tiles.
        GR_Draw_Clear(0xFF000000);
        DrawTheRoom(0, 0, WIDTH, HEIGHT);
        // Drawing is batched, so what is still queued has to reach the back buffer before the
        // pixel is read.
        GraphicsFlush();
        return gfxtest::BackBufferPixel(x, y);
    }

    CRoom room;
    CRoom* savedRoom = nullptr;
    int32_t background = -1;
};

TEST_F(TileBuiltins, AnAddedTileHasTheDefaultsAndTheNextId)
{
    // Sets the counter by hand so that the next id is known: 10000041 + 1.
    LastTileId = 10000041;
    EXPECT_EQ(Add(5.25, 6.5, 100.1), 10000042);
    const double id = 10000042;
    struct Case
    {
        const char* getter;
        double expected;
    };
    // 5.25 and 6.5 are exact in single precision, but 100.1 isn't, so its expected value has to be
    // the float 100.1f widened to double.
    const Case cases[] = {
        {"tile_get_x", 5.25},         {"tile_get_y", 6.5},    {"tile_get_left", 0},
        {"tile_get_top", 0},          {"tile_get_width", 16}, {"tile_get_height", 16},
        {"tile_get_depth", 100.1f}, // single precision
        {"tile_get_visible", 1},      {"tile_get_xscale", 1}, {"tile_get_yscale", 1},
        {"tile_get_blend", 0xFFFFFF}, {"tile_get_alpha", 1},  {"tile_get_background", static_cast<double>(background)},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Real(c.getter, {R(id)}), c.expected) << c.getter;
    EXPECT_EQ(Real("tile_exists", {R(id)}), 1);
    EXPECT_EQ(Real("tile_get_count"), 1);
    EXPECT_EQ(room.tileCount, 1);
    EXPECT_EQ(errors.Reported(), "");
}

TEST_F(TileBuiltins, SettersWriteTheirFieldsWithTheirConversions)
{
    const double id = Add(0, 0, 0);
    struct Case
    {
        const char* setter;
        std::vector<double> args;
        const char* getter;
        double expected;
    };
    // Flags turn on at 0.5. Region values are rounded to the nearest integer with halves to even:
    // 1.5 and 2.5 both give 2, while 3.7 and 4.2 both give 4. The region and the pairs are set
    // again in each of their rows, with one field checked at a time.
    const Case cases[] = {
        {"tile_set_visible", {0.4}, "tile_get_visible", 0},
        {"tile_set_visible", {0.5}, "tile_get_visible", 1},
        {"tile_set_background", {2.5}, "tile_get_background", 2}, // halves to even
        {"tile_set_region", {1.5, 2.5, 3.7, 4.2}, "tile_get_left", 2},
        {"tile_set_region", {1.5, 2.5, 3.7, 4.2}, "tile_get_top", 2},
        {"tile_set_region", {1.5, 2.5, 3.7, 4.2}, "tile_get_width", 4},
        {"tile_set_region", {1.5, 2.5, 3.7, 4.2}, "tile_get_height", 4},
        {"tile_set_position", {0.1, -7.75}, "tile_get_x", 0.1f},
        {"tile_set_position", {0.1, -7.75}, "tile_get_y", -7.75},
        {"tile_set_depth", {-3.3}, "tile_get_depth", -3.3f},
        {"tile_set_scale", {2, -0.5}, "tile_get_xscale", 2},
        {"tile_set_scale", {2, -0.5}, "tile_get_yscale", -0.5},
        {"tile_set_blend", {0x123456}, "tile_get_blend", 0x123456},
        {"tile_set_alpha", {0.3}, "tile_get_alpha", 0.3f},
    };
    for (const Case& c : cases) {
        std::vector<ScriptValue> args{R(id)};
        for (double a : c.args)
            args.push_back(R(a));
        EXPECT_EQ(Call(c.setter, args).Kind(), VALUE_UNDEFINED) << c.setter << " has no result";
        EXPECT_EQ(Real(c.getter, {R(id)}), c.expected) << c.setter;
    }
    // Only the position was checked with this value, so reading 0.1f proves that id + 0.4 found
    // the same tile.
    EXPECT_EQ(Real("tile_get_x", {R(id + 0.4)}), 0.1f) << "the id is rounded";
    EXPECT_EQ(errors.Reported(), "");
}

TEST_F(TileBuiltins, AnUnknownIdIsReportedAndChangesNothing)
{
    const double id = Add(3, 4, 5);
    // The id just after the newest one, so no tile has it yet.
    const double unknown = id + 1;
    for (const char* getter : {"tile_get_x", "tile_get_y", "tile_get_left", "tile_get_depth", "tile_get_visible",
                               "tile_get_blend", "tile_get_alpha", "tile_get_background"}) {
        errors.Clear();
        // 0 is also a valid value for these fields, so the message is what marks the failure.
        EXPECT_EQ(Real(getter, {R(unknown)}), 0) << getter;
        EXPECT_TRUE(errors.Saw(NO_TILE)) << getter;
    }
    // All of these get the same two values, whatever number they use; the unknown id has to be
    // reported in each case.
    for (const char* setter : {"tile_set_visible", "tile_set_background", "tile_set_position", "tile_set_depth",
                               "tile_set_scale", "tile_set_blend", "tile_set_alpha", "tile_delete"}) {
        errors.Clear();
        (void)Call(setter, {R(unknown), R(9), R(9)});
        EXPECT_TRUE(errors.Saw(NO_TILE)) << setter;
    }
    errors.Clear();
    (void)Call("tile_set_region", {R(unknown), R(9), R(9), R(9), R(9)});
    EXPECT_TRUE(errors.Saw(NO_TILE));
    // The one real tile has to come through all the failed calls with its values from Add.
    EXPECT_EQ(room.tileCount, 1);
    EXPECT_EQ(room.tiles[0].x, 3);
    EXPECT_EQ(room.tiles[0].depth, 5);
    EXPECT_EQ(room.tiles[0].background, background);

    errors.Clear();
    EXPECT_EQ(Real("tile_exists", {R(unknown)}), 0);
    EXPECT_EQ(errors.Reported(), "") << "tile_exists asks without a message";

    // A missing background gives -1 and adds nothing to the list, which the count below confirms.
    EXPECT_EQ(Real("tile_add", {R(background + 1), R(0), R(0), R(16), R(16), R(0), R(0), R(0)}), -1);
    EXPECT_TRUE(errors.Saw("Background does not exist."));
    EXPECT_EQ(room.tileCount, 1);
}

TEST_F(TileBuiltins, TheListIsReadByIndexAndAsArrays)
{
    // Without tiles the id lists leave the result as the call prepared it.
    EXPECT_EQ(Call("tile_get_ids").Kind(), VALUE_UNDEFINED);
    EXPECT_EQ(Call("tile_get_ids_at_depth", {R(0)}).Kind(), VALUE_UNDEFINED);
    EXPECT_EQ(errors.Reported(), "");

    const double a = Add(0, 0, 10), b = Add(0, 0, 20), c = Add(0, 0, 10);
    EXPECT_EQ(Ids(), (std::vector<double>{a, b, c}));
    EXPECT_EQ(Reals(Call("tile_get_ids_at_depth", {R(10)})), (std::vector<double>{a, c}));
    // Near 20 neighbouring floats are about 0.000002 apart, so 20.0000001 becomes exactly 20 and
    // matches.
    EXPECT_EQ(Reals(Call("tile_get_ids_at_depth", {R(20.0000001)})), (std::vector<double>{b})) << "single precision";
    // Differs from the empty room above: as soon as there are tiles, a depth without any gives an
    // array holding a single 0.
    EXPECT_EQ(Reals(Call("tile_get_ids_at_depth", {R(30)})), (std::vector<double>{0})) << "no match: one element 0";

    struct Case
    {
        double index, expected;
    };
    // The index is cut toward zero: 1.9 reads entry 1, and -0.5 reads entry 0, where rounding down
    // would give -1. Indices outside the list give -1.
    for (const Case k : {Case{0, a}, Case{1.9, b}, Case{2, c}, Case{3, -1}, Case{-1, -1}, Case{-0.5, a}})
        EXPECT_EQ(Real("tile_get_id", {R(k.index)}), k.expected) << k.index;

    struct Refusal
    {
        const char* name;
        std::vector<ScriptValue> args;
        const char* message;
    };
    // Only Reals are taken, so even an Int32 0 is refused. tile_get_ids refuses surplus arguments
    // as well.
    const Refusal refusals[] = {
        {"tile_get_id", {S("0")}, "Incorrect argument type"},
        {"tile_get_id", {MakeInt32(0)}, "Incorrect argument type"},
        {"tile_get_id", {}, "Incorrect argument type"},
        {"tile_get_ids", {R(0)}, "Incorrect argument count"},
        {"tile_get_ids_at_depth", {}, "Incorrect arguments"},
        {"tile_get_ids_at_depth", {S("10")}, "Incorrect arguments"},
    };
    for (const Refusal& r : refusals) {
        errors.Clear();
        EXPECT_EQ(Call(r.name, r.args).Kind(), VALUE_UNDEFINED) << r.message;
        EXPECT_TRUE(errors.Saw(r.message)) << r.name;
    }
}

TEST_F(TileBuiltins, ChangingDepthsAndDeletingKeepTheListOrder)
{
    const double a = Add(0, 0, 10), b = Add(0, 0, 20), c = Add(0, 0, 30);
    (void)Call("tile_set_depth", {R(a), R(100)});
    // Tile a is now at 100, deeper than the others, but keeps its first place: the list is in
    // order of creation, not depth.
    EXPECT_EQ(Ids(), (std::vector<double>{a, b, c})) << "not re-sorted";
    (void)Call("tile_layer_depth", {R(30), R(-5)});
    EXPECT_EQ(Ids(), (std::vector<double>{a, b, c}));
    // tile_layer_depth moved the tile found at depth 30 to -5.
    EXPECT_EQ(Real("tile_get_depth", {R(c)}), -5);
    (void)Call("tile_delete", {R(b)});
    EXPECT_EQ(Ids(), (std::vector<double>{a, c}));
    EXPECT_EQ(Real("tile_exists", {R(b)}), 0);
    EXPECT_EQ(Real("tile_get_count"), 2);
    // The next id comes from a counter, not from a free slot, so the id of the deleted b doesn't
    // return.
    EXPECT_EQ(Add(0, 0, 0), c + 1) << "ids are never handed out twice";
}

TEST_F(TileBuiltins, LayersWorkOnEveryTileOfOneDepth)
{
    const double a = Add(0, 0, 7), b = Add(32, 0, 7), c = Add(0, 0, 8);
    (void)Call("tile_layer_hide", {R(7)});
    // Visibility is 0 or 1, so a sum of 0 means that both tiles are hidden.
    EXPECT_EQ(Real("tile_get_visible", {R(a)}) + Real("tile_get_visible", {R(b)}), 0);
    EXPECT_EQ(Real("tile_get_visible", {R(c)}), 1);
    (void)Call("tile_layer_show", {R(7)});
    EXPECT_EQ(Real("tile_get_visible", {R(b)}), 1);

    (void)Call("tile_layer_shift", {R(7), R(2.5), R(-1)});
    // The shift is added to the position: 32 + 2.5 = 34.5 across and 0 - 1 = -1 down. Tile c at
    // depth 8 doesn't move.
    EXPECT_EQ(Real("tile_get_x", {R(b)}), 34.5);
    EXPECT_EQ(Real("tile_get_y", {R(a)}), -1);
    EXPECT_EQ(Real("tile_get_x", {R(c)}), 0);

    struct Find
    {
        double depth, x, y, expected;
    };
    // After the shift a covers x from 2.5 to 18.5 and b from 34.5 to 50.5. So 40 finds b, 3 finds
    // a, and 20 falls in the gap. The same point at depth 8 finds c, as the depth has to match
    // too.
    for (const Find f : {Find{7, 40, 5, b}, Find{7, 3, 3, a}, Find{8, 3, 3, c}, Find{7, 20, 5, -1}, Find{9, 3, 3, -1}})
        EXPECT_EQ(Real("tile_layer_find", {R(f.depth), R(f.x), R(f.y)}), f.expected) << f.depth << " " << f.x;

    (void)Call("tile_layer_delete_at", {R(7), R(40), R(5)});
    EXPECT_EQ(Ids(), (std::vector<double>{a, c}));
    (void)Call("tile_layer_delete", {R(8)});
    EXPECT_EQ(Ids(), (std::vector<double>{a}));
    (void)Call("tile_layer_delete", {R(7)});
    // Asks for the count and not Ids(), which has no array to read once the list is empty.
    EXPECT_EQ(Real("tile_get_count"), 0);
    EXPECT_EQ(errors.Reported(), "");
}

TEST_F(TileBuiltins, TheRoomDrawsTheTilesAsTheBuiltinsLeaveThem)
{
    const double id = Add(10, 10, 0);
    // A 16 x 16 tile at (10, 10) covers pixels 10 to 25 both ways, so 25 is its last red pixel and
    // 26 is already black.
    EXPECT_EQ(Drawn(12, 12), 0xFFFF0000u);
    EXPECT_EQ(Drawn(25, 25), 0xFFFF0000u);
    EXPECT_EQ(Drawn(26, 26), 0xFF000000u);

    (void)Call("tile_set_visible", {R(id), R(0)});
    EXPECT_EQ(Drawn(12, 12), 0xFF000000u) << "hidden";
    (void)Call("tile_layer_show", {R(0)});
    // Showing the layer brings back a tile hidden on its own, so both built-ins work on the same
    // flag.
    EXPECT_EQ(Drawn(12, 12), 0xFFFF0000u);

    (void)Call("tile_set_position", {R(id), R(30), R(20)});
    (void)Call("tile_set_scale", {R(id), R(0.5), R(2)});
    EXPECT_EQ(Drawn(12, 12), 0xFF000000u);
    // Scaled by (0.5, 2), the tile is 8 x 32 at (30, 20) and covers x 30 to 37 and y 20 to 51.
    EXPECT_EQ(Drawn(37, 31), 0xFFFF0000u);
    EXPECT_EQ(Drawn(38, 30), 0xFF000000u) << "8 pixels wide";

    (void)Call("tile_set_region", {R(id), R(0), R(0), R(4), R(4)});
    // The scale still applies to the smaller region: 4 x 4 becomes 2 x 8, which covers x 30 to 31
    // and y 20 to 27.
    EXPECT_EQ(Drawn(31, 27), 0xFFFF0000u);
    EXPECT_EQ(Drawn(31, 28), 0xFF000000u) << "4 high, scaled by 2";

    (void)Call("tile_set_blend", {R(id), R(0x00FF00)});
    // The blend colour multiplies each channel: red (255, 0, 0) times green (0, 255, 0) leaves
    // black. The blend then goes back to white so that the alpha check sees plain red.
    EXPECT_EQ(Drawn(31, 21), 0xFF000000u) << "red times green";
    (void)Call("tile_set_blend", {R(id), R(0xFFFFFF)});
    (void)Call("tile_set_alpha", {R(id), R(0.5)});
    const uint32_t half = Drawn(31, 21);
    // Half of 255 is 127.5, so the tolerance allows for rounding either way in the blend.
    EXPECT_NEAR(static_cast<int>((half >> 16) & 0xFF), 128, 2) << "half red over black";

    (void)Call("tile_delete", {R(id)});
    EXPECT_EQ(Drawn(31, 21), 0xFF000000u);
}

} // namespace
