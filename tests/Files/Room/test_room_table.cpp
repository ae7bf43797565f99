/*
 * Checks the room table: reading rooms from game data, their order, adding and duplicating them,
 * and turning a template into a working room. Rooms in the table are templates that hold only
 * records; CopyFrom makes the live instances and tiles from them, and the tests compare both
 * sides. Other tests work on a CRoom directly, for tiles and for the lists of active and
 * deactivated instances. The last one damages the stored chunk word by word to see that loading
 * copes.
 */
#include "Files/Exec/Exec_Object.h"
#include "Files/GameData/GameData_Container.h"
#include "Files/Object/Instance_Class.h"
#include "Files/Object/Instance_Main.h"
#include "Files/Room/Room_Class.h"
#include "Files/Room/Room_Main.h"
#include "Files/Runner/Writer/Writer_Room.h"

#include "RoomTestGame.h"
#include "TestSupport.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

namespace {

using writer::RoomRecord;

// One object is enough: the instance records and CreateInstance calls below refer to object 0,
// which has to exist when the game is loaded.
class RoomTable : public testing::Test
{
protected:
    void SetUp() override
    {
        game.objects.resize(1);
        game.objects[0].name = "thing";
    }

    test::RoomTestGame game;
};

TEST_F(RoomTable, EntriesRoundTrip)
{
    RoomRecord room;
    room.name = "room_level";
    room.caption = "Level";
    room.width = 800;
    room.height = 608;
    room.speed = 30;
    room.colour = 0x123456;
    room.viewsEnabled = true;
    room.viewsClearScreen = true;
    room.clearDisplay = true; // flags word 3
    room.physicsWorld = true;
    room.gravityX = 0.0f;
    room.gravityY = 9.8f;
    room.backgrounds[2] = {.visible = true, .background = 1, .x = 5, .hSpeed = -2};
    room.views[0] = {.visible = true, .wView = 320, .hView = 240, .object = 0};
    // The top byte of the colour is the opacity and the rest is the blend colour: 0x80FF0000
    // becomes an alpha of 128/255 and a blend of 0xFF0000, as checked on the live instance below.
    room.instances = {
        {.x = 10, .y = 20, .object = 0, .id = 100001, .codeIndex = 3, .xScale = 2.0f, .colour = 0x80FF0000}};
    room.tiles = {{.x = 32, .y = 64, .depth = 1000, .id = 10000001}};
    RoomRecord missing;
    // An absent room still takes up its index. Index 1 must therefore answer as not existing, with
    // "<undefined>" as its name and not a null pointer.
    missing.present = false;
    game.rooms = {room, missing};
    ASSERT_TRUE(game.Load());

    CRoom* loaded = Room_Get(0);
    ASSERT_NE(loaded, nullptr);
    EXPECT_STREQ(loaded->name, "room_level");
    EXPECT_STREQ(loaded->caption, "Level");
    EXPECT_EQ(loaded->width, 800);
    EXPECT_EQ(loaded->colour, 0x123456);
    EXPECT_TRUE(loaded->viewsEnabled);
    EXPECT_TRUE(loaded->viewsClearScreen);
    EXPECT_TRUE(loaded->clearDisplay);
    EXPECT_TRUE(loaded->physicsWorld);
    EXPECT_EQ(loaded->gravityY, 9) << "gravity is truncated";
    EXPECT_TRUE(loaded->backgrounds[2].visible);
    EXPECT_EQ(loaded->backgrounds[2].hSpeed, -2.0f);
    EXPECT_EQ(loaded->backgrounds[2].xScale, 1.0f) << "no background: no stretch";
    EXPECT_EQ(loaded->views[0].wView, 320.0f);
    EXPECT_EQ(loaded->views[0].object, 0);
    ASSERT_EQ(loaded->instanceRecords.count, 1);
    EXPECT_EQ(loaded->tileRecords.count, 1);
    // A template has the tile record only; the copy made below has one live tile from it.
    EXPECT_EQ(loaded->tileCount, 0) << "templates hold no live tiles";
    // The record's code field now names a code object bound to entry 3.
    RoomInstanceRecord record = RoomRecord_ReadInstance(loaded->instanceRecords.records[0]);
    ASSERT_NE(Code_Get(record.codeIndex), nullptr);
    EXPECT_EQ(Code_Get(record.codeIndex)->index, 3);

    EXPECT_FALSE(Room_Exists(1));
    EXPECT_STREQ(Room_GetName(1), "<undefined>");
    EXPECT_EQ(Room_Find("room_level"), 0);
    // Names are matched with regard to case, and -1 means not found.
    EXPECT_EQ(Room_Find("ROOM_LEVEL"), -1);

    // A working copy makes the instance with the record's settings.
    CRoom copy;
    copy.CopyFrom(*loaded, true);
    CInstance* instance = Instance_Find(100001);
    ASSERT_NE(instance, nullptr);
    EXPECT_EQ(instance->x, 10.0f);
    EXPECT_EQ(instance->imageXScale, 2.0f);
    EXPECT_EQ(instance->imageBlend, 0xFF0000u);
    EXPECT_NEAR(instance->imageAlpha, 128.0f / 255.0f, 1e-6);
    EXPECT_EQ(copy.tileCount, 1);
    EXPECT_EQ(copy.tiles[0].depth, 1000.0f);
    EXPECT_EQ(copy.newInstanceCount, 1);
}

TEST_F(RoomTable, OrderNeighboursAddedAndDuplicatedRooms)
{
    // Thirteen default rooms, indices 0 to 12, whose loaded order is simply ascending. At either
    // end the missing neighbour is -1.
    game.rooms.resize(13);
    ASSERT_TRUE(game.Load());
    EXPECT_EQ(Room_Previous(5), 4);
    EXPECT_EQ(Room_Next(5), 6);
    EXPECT_EQ(Room_Previous(0), -1);
    EXPECT_EQ(Room_Next(12), -1);
    EXPECT_EQ(Room_First(), 0);
    EXPECT_EQ(Room_Last(), 12);

    // A new room takes the next free index and a name built from it, but does not join the room
    // order, so it has no neighbours on either side.
    EXPECT_EQ(Room_Add(), 13);
    EXPECT_STREQ(Room_GetName(13), "__newroom13");
    EXPECT_EQ(Room_Previous(13), -1);
    EXPECT_EQ(Room_Next(13), -1);
    EXPECT_EQ(Room_Duplicate(3), 14);
    EXPECT_TRUE(Room_Get(14)->ownsRecords);
    // A source that does not exist gives -1.
    EXPECT_EQ(Room_Duplicate(99), -1);
    EXPECT_TRUE(Room_Prepare()) << "compiled game code: nothing to compile";

    // Replaces the order loaded with the game. A list of one makes room 7 both first and last, so
    // it has no neighbour either way.
    int32_t single = 7;
    Room_SetOrder(&single, 1);
    EXPECT_EQ(Room_Previous(7), -1);
    EXPECT_EQ(Room_Next(7), -1);
    Room_SetOrder(nullptr, 0);
    EXPECT_EQ(Room_First(), -1) << "an empty order answers -1";
    EXPECT_EQ(Room_Last(), -1);
}

// No game is loaded here: the header is built by hand, and the order is read without checking that
// rooms 10 to 12 exist.
TEST_F(RoomTable, OrderIsReadWhereTheHeaderVersionPutsIt)
{
    struct Case
    {
        int32_t version;
        uint32_t countAt;
    };
    // The place of the count does not simply move on with the version: 8 and 9 share 0x64, 10 to
    // 14 lie further back, and 15 is at 0x64 again.
    const Case cases[] = {{7, 0x24},  {8, 0x64},  {9, 0x64},  {10, 0x68}, {11, 0x70},
                          {12, 0x78}, {13, 0x7C}, {14, 0x80}, {15, 0x64}};
    for (const Case& k : cases) {
        std::vector<uint8_t> header(0x100, 0);
        // The version sits above the lowest byte of the first word, so version 15 is stored as
        // 0xF00.
        uint32_t word = static_cast<uint32_t>(k.version) << 8;
        std::memcpy(header.data(), &word, 4);
        uint32_t count = 3;
        // The room indices follow the count directly. For version 7 the count is at 0x24 and the
        // three rooms are at 0x28, 0x2C and 0x30.
        std::memcpy(header.data() + k.countAt, &count, 4);
        for (int32_t i = 0; i < 3; i++) {
            int32_t room = 10 + i;
            std::memcpy(header.data() + k.countAt + 4 + 4 * i, &room, 4);
        }
        GameDataView view(header.data(), header.size());
        ASSERT_TRUE(Room_LoadOrder(view, 0, 0x100)) << k.version;
        EXPECT_EQ(Room_First(), 10) << k.version;
        EXPECT_EQ(Room_Last(), 12) << k.version;
        // This length leaves space for the count and one index, while the count still says three.
        // Loading must refuse it and not read past the end it was given.
        EXPECT_FALSE(Room_LoadOrder(view, 0, k.countAt + 8)) << "a count past the header is refused";
    }
}

TEST_F(RoomTable, RecordsAddedToATemplateAppearInTheNextCopy)
{
    game.rooms.resize(1);
    ASSERT_TRUE(game.Load());
    CRoom* room = Room_Get(0);
    int32_t id = room->AddInstanceRecord(5.7f, 6.2f, 0);
    EXPECT_EQ(id, 200001);
    EXPECT_EQ(room->active.count, 0) << "not created in the template";
    // The record added above survives this call: the count is still 1, and the copy below makes
    // its instance from it.
    room->ClearInstanceRecords();
    EXPECT_EQ(room->instanceRecords.count, 1);
    CRoom copy;
    copy.CopyFrom(*room, true);
    CInstance* instance = Instance_Find(id);
    ASSERT_NE(instance, nullptr);
    // Positions are cut to whole numbers when the record is added, so 5.7 becomes 5 and is not
    // rounded to 6.
    EXPECT_EQ(instance->x, 5.0f);
    EXPECT_EQ(instance->creationCode, nullptr) << "added records have no creation code";
}

TEST(RoomTiles, SortFindAndLayers)
{
    CRoom room;
    RoomTile tile;
    tile.width = tile.height = 10;
    tile.depth = 100;
    int32_t first = room.AddTile(tile);
    tile.depth = 1000;
    room.AddTile(tile);
    tile.depth = 100;
    tile.x = 5;
    room.AddTile(tile);
    // Sorts from the greatest depth to the smallest, so the tile of depth 1000 comes first
    // although it was added second.
    room.SortTiles();
    EXPECT_EQ(room.tiles[0].depth, 1000.0f);
    EXPECT_EQ(room.tiles[1].x, 0.0f) << "equal depths keep their order";
    EXPECT_EQ(room.tiles[2].x, 5.0f);
    // The answer is the position in the array, which sorting changes, while the id stays with its
    // tile.
    EXPECT_EQ(room.FindTile(room.tiles[2].id), 2);
    EXPECT_EQ(first, 0);

    // Both depth-100 tiles contain (7.5, 5); their centres (5,5) and
    // (10,5) are equally far: the earlier one answers.
    EXPECT_EQ(room.TileLayerFind(100, 7.5f, 5), 1);
    EXPECT_EQ(room.TileLayerFind(100, 50, 50), -1);
    // Acts on the tiles of exactly this depth; the one at 1000 stays visible.
    room.TileLayerHide(100);
    EXPECT_FALSE(room.tiles[1].visible);
    EXPECT_TRUE(room.tiles[0].visible);
    room.TileLayerDelete(100);
    EXPECT_EQ(room.tileCount, 1);
    // No tile has this position, so the call must change nothing. The next call removes the last
    // tile, after which the array itself is gone.
    room.DeleteTile(7);
    room.DeleteTile(0);
    EXPECT_EQ(room.tileCount, 0);
    EXPECT_EQ(room.tiles, nullptr);
}

TEST_F(RoomTable, ReactivationReturnsAtTheDepthPosition)
{
    game.rooms.resize(1);
    ASSERT_TRUE(game.Load());
    CRoom room;
    CInstance* shallow = room.CreateInstance(0, 0, 0);
    shallow->depth = 0;
    CInstance* deep = room.CreateInstance(0, 0, 0);
    // Taken out before its depth changes and then inserted again, because InsertByDepth chooses
    // the place from the depth at that moment. Smaller depths come first: 0, then 10, then 50.
    room.active.Remove(deep);
    deep->depth = 50;
    room.active.InsertByDepth(deep);
    CInstance* middle = room.CreateInstance(0, 0, 0);
    room.active.Remove(middle);
    middle->depth = 10;
    room.active.InsertByDepth(middle);

    // The flag alone moves nothing; ApplyActivation carries the instance from one list to the
    // other, and back again once the flag is cleared.
    middle->deactivated = true;
    room.ApplyActivation();
    EXPECT_EQ(room.active.count, 2);
    EXPECT_EQ(room.deactivated.first, middle);
    middle->deactivated = false;
    room.ApplyActivation();
    EXPECT_EQ(room.active.first, shallow);
    EXPECT_EQ(shallow->next, middle) << "back between depth 0 and 50";
    EXPECT_EQ(middle->next, deep);
}

TEST_F(RoomTable, MalformedChunksFailWithoutReadingOutside)
{
    RoomRecord room;
    // One instance and one tile make the writer emit both kinds of record, so their counts and
    // offsets are among the words overwritten below.
    room.instances = {{.object = 0, .id = 100001}};
    room.tiles = {{}};
    game.rooms = {room};
    writer::Container container;
    writer::WriteRooms(container, game.rooms);
    std::vector<uint8_t> good = container.Finish();
    uint32_t offset = 0, length = 0;
    ASSERT_TRUE(test::FindChunk(good, "ROOM", &offset, &length));
    // Puts three values in turn into each aligned word of the chunk: all bits set, a very large
    // positive number, and an offset two bytes before the end of the data, where even a four-byte
    // read would run over.
    for (uint32_t at = offset; at + 4 <= offset + length; at += 4)
        for (uint32_t hostile : {0xFFFFFFFFu, 0x7FFFFFF0u, static_cast<uint32_t>(good.size() - 2)}) {
            // A fresh copy for each round, so that exactly one word is wrong at a time.
            std::vector<uint8_t> bad = good;
            std::memcpy(bad.data() + at, &hostile, 4);
            // The result is not checked, since some words are plain values and loading may well
            // succeed with them. What counts is that no read leaves the buffer.
            Room_Load(GameDataView(bad.data(), bad.size()), offset, length, 14);
            // Empties the table before the buffer goes out of scope and before the next round
            // loads into it.
            Room_Free();
        }
}

} // namespace
