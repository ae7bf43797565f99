// The SPRT chunk written by the game-data writer and read back into the
// sprite table: every field in its place, the masks bit by bit, special
// records, malformed records refused; and the table's operations.
#include "Files/Code/Code_Constant.h"
#include "Files/Code/Code_Value.h"
#include "Files/Runner/Runner_Chunks.h"
#include "Files/Runner/Writer/Writer_Game.h"
#include "Files/Sprite/Sprite_Main.h"

#include "ChunkFile.h"
#include "SpriteTestSupport.h"
#include "TestSupport.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

using spritetest::Drawing;
using spritetest::Drawn;
using spritetest::MaskOf;

class SpriteTable : public testing::Test
{
protected:
    void SetUp() override { Sprite_Clear(); } // as every load starts
    void TearDown() override { Sprite_Clear(); }

    // Writes the entries and sprites and reads the SPRT chunk.
    bool Load(const std::vector<writer::SpriteRecord>& sprites)
    {
        chunk.Write("SPRT", [&](writer::Container& c) {
            writer::WriteSprites(c, sprites, writer::WriteTexturePageEntries(c, entries));
        });
        return Sprite_Load(chunk.View(), chunk.offset, chunk.length);
    }

    // Where texture-page entry `index` lies in the file.
    const uint8_t* EntryAt(uint32_t index)
    {
        uint32_t tpag = 0, length = 0;
        EXPECT_TRUE(test::FindChunk(chunk.file, "TPAG", &tpag, &length));
        return chunk.file.data() + chunk.Word(tpag + 4 + 4 * index);
    }

    std::vector<writer::TexturePageEntryRecord> entries = {{.sourceWidth = 9, .boundWidth = 9, .page = 0},
                                                           {.sourceWidth = 9, .boundWidth = 9, .page = 1}};
    test::ChunkFile chunk;
    test::ConsoleCapture consoles;
};

writer::SpriteRecord Record(const char* name)
{
    writer::SpriteRecord record;
    record.name = name;
    return record;
}

TEST_F(SpriteTable, EveryFieldOfTheRecordLandsInItsPlace)
{
    writer::SpriteRecord full = Record("spr_full");
    full.width = 9;
    full.height = 2;
    full.bboxLeft = 1;
    full.bboxTop = 2;
    full.bboxRight = 3;
    full.bboxBottom = 4; // stored left, right, bottom, top
    full.transparent = false;
    full.smooth = true;
    full.preload = false;
    full.bboxMode = BBOX_MODE_MANUAL;
    full.precise = true;
    full.originX = 16;
    full.originY = -3;
    full.frames = {1, -1, 0};
    writer::SpriteRecord absent;
    absent.present = false;
    ASSERT_TRUE(Load({full, absent, Record("spr_plain")}));

    ASSERT_EQ(Sprite_Count(), 3);
    EXPECT_EQ(Sprite_Get(1), nullptr);
    const CSprite* sprite = Sprite_Get(0);
    ASSERT_NE(sprite, nullptr);
    EXPECT_EQ(sprite->name, "spr_full");
    EXPECT_EQ(sprite->index, 0);
    EXPECT_EQ(sprite->width, 9);
    EXPECT_EQ(sprite->height, 2);
    EXPECT_EQ(sprite->bbox.left, 1);
    EXPECT_EQ(sprite->bbox.top, 2);
    EXPECT_EQ(sprite->bbox.right, 3);
    EXPECT_EQ(sprite->bbox.bottom, 4);
    EXPECT_FALSE(sprite->transparent);
    EXPECT_TRUE(sprite->smooth);
    EXPECT_FALSE(sprite->preload);
    EXPECT_EQ(sprite->bboxMode, BBOX_MODE_MANUAL);
    EXPECT_TRUE(sprite->precise);
    EXPECT_EQ(sprite->originX, 16);
    EXPECT_EQ(sprite->originY, -3);
    EXPECT_EQ(sprite->frameCount, 3);
    EXPECT_EQ(sprite->kind, SPRITE_KIND_BITMAP);
    EXPECT_FALSE(sprite->masksPresent);
    EXPECT_TRUE(sprite->HasGameDataFrames());
    EXPECT_TRUE(sprite->frames.empty());
    // The frames' entries are read in place.
    ASSERT_EQ(sprite->pageEntries.size(), 3u);
    EXPECT_EQ(reinterpret_cast<const uint8_t*>(sprite->pageEntries[0]), EntryAt(1));
    EXPECT_EQ(sprite->pageEntries[1], nullptr);
    EXPECT_EQ(reinterpret_cast<const uint8_t*>(sprite->pageEntries[2]), EntryAt(0));
    // 9 x 2 from (16, -3): the farthest corner is (0, 2), 16.3 away.
    EXPECT_EQ(sprite->boundingRadius, 17);

    // What the world reads.
    SpriteMaskInfo info;
    ASSERT_TRUE(Sprite_GetMaskInfo(0, &info));
    EXPECT_EQ(info.left, 1);
    EXPECT_EQ(info.top, 2);
    EXPECT_EQ(info.right, 3);
    EXPECT_EQ(info.bottom, 4);
    EXPECT_EQ(info.originX, 16);
    EXPECT_EQ(info.frameCount, 3);
    EXPECT_TRUE(info.precise);
    EXPECT_TRUE(Sprite_Exists(2));
    EXPECT_FALSE(Sprite_Exists(1));
    EXPECT_FALSE(Sprite_Exists(3));
    EXPECT_FALSE(Sprite_Exists(-1));
}

TEST_F(SpriteTable, MasksAreUnpackedBitByBit)
{
    // Nine pixels wide: a row takes two bytes, pixel 8 is the top bit of
    // the second.
    const Drawing first = {"#.......#", ".#.#.#.#."};
    const Drawing second = {"........#", "#........"};
    writer::SpriteRecord separate = Record("spr_separate");
    separate.width = 9;
    separate.height = 2;
    separate.frames = {0, 1};
    separate.masks = {MaskOf(first), MaskOf(second)};
    writer::SpriteRecord shared = separate;
    shared.name = "spr_shared";
    shared.masks = {MaskOf(second)};
    ASSERT_TRUE(Load({separate, shared}));

    // The packed bytes as the record holds them.
    const uint32_t record = chunk.Entry(0);
    const uint8_t* packed = chunk.file.data() + record + 60 + 4 * 2 + 4;
    EXPECT_EQ(std::vector<uint8_t>(packed, packed + 4), (std::vector<uint8_t>{0x80, 0x80, 0x55, 0x00}));

    const CSprite* a = Sprite_Get(0);
    ASSERT_TRUE(a->masksPresent);
    EXPECT_TRUE(a->separateMasks);
    ASSERT_EQ(a->masks.size(), 2u);
    EXPECT_EQ(Drawn(a->masks[0], 9), first);
    EXPECT_EQ(Drawn(a->masks[1], 9), second);

    const CSprite* b = Sprite_Get(1);
    EXPECT_FALSE(b->separateMasks);
    ASSERT_EQ(b->masks.size(), 1u);
    EXPECT_EQ(Drawn(*b->MaskOf(1), 9), second); // every frame uses it
}

TEST_F(SpriteTable, SpecialRecordsKeepTheirKind)
{
    writer::SpriteRecord vector = Record("spr_vector");
    vector.special = SPRITE_KIND_VECTOR;
    vector.vector = writer::VectorSpriteRecord{};
    vector.vector->frames.resize(2);
    writer::SpriteRecord skeleton = Record("spr_skeleton");
    skeleton.special = SPRITE_KIND_SKELETON;
    skeleton.block = std::vector<uint8_t>(20, 0);
    skeleton.originX = 16;
    skeleton.width = skeleton.height = 32;
    ASSERT_TRUE(Load({vector, skeleton}));

    const CSprite* v = Sprite_Get(0);
    EXPECT_EQ(v->kind, SPRITE_KIND_VECTOR);
    EXPECT_NE(v->vector, nullptr); // the block, from +72, parsed
    EXPECT_EQ(v->frameCount, 2);
    EXPECT_TRUE(v->pageEntries.empty());

    const CSprite* s = Sprite_Get(1);
    EXPECT_EQ(s->kind, SPRITE_KIND_SKELETON);
    EXPECT_EQ(s->frameCount, SKELETON_FRAME_COUNT);
    EXPECT_EQ(s->boundingRadius, 36); // (16, 0) to (0, 32)
    EXPECT_TRUE(Sprite_IsSkeleton(1));
    // Every frame index wraps to itself.
    for (int32_t frame : {0, 5, 2147483646})
        EXPECT_EQ(s->WrapFrame(frame), frame);
    EXPECT_EQ(s->WrapFrame(-1), SKELETON_FRAME_COUNT - 1);
}

TEST_F(SpriteTable, AMalformedVectorBlockFailsTheLoad)
{
    writer::SpriteRecord vector = Record("spr_vector");
    vector.special = SPRITE_KIND_VECTOR;
    vector.block = {0, 0, 0, 0, 0xFF, 0xFF, 0xFF, 0x7F}; // no tables, 2^31 - 1 items
    EXPECT_FALSE(Load({vector}));
    EXPECT_NE(consoles.debug.text.find("item count 2147483647 does not fit the block"), std::string::npos);
}

TEST_F(SpriteTable, FrameIndicesWrap)
{
    CSprite sprite;
    sprite.frameCount = 4;
    const std::pair<int32_t, int32_t> cases[] = {{0, 0}, {3, 3}, {9, 1}, {-1, 3}, {-4, 0}, {-5, 3}};
    for (auto [frame, wrapped] : cases)
        EXPECT_EQ(sprite.WrapFrame(frame), wrapped) << frame;
}

// Damages one word of a written chunk; the load must then fail.
struct DamageCase
{
    const char* name;
    uint32_t field; // byte of the first record, or the list word below
    uint32_t value;
};

TEST_F(SpriteTable, MalformedRecordsFailTheLoad)
{
    writer::SpriteRecord record = Record("spr");
    record.width = 16;
    record.height = 4;
    record.frames = {0};
    record.masks = {SpriteMask(64, 1)};
    constexpr uint32_t LIST = 0xFFFFFFFF;
    const DamageCase cases[] = {
        {"a record offset outside the data", LIST, 0x7FFFFFF0},
        {"a name outside the data", 0, 0x7FFFFFF0},
        {"a frame count past the data", 56, 0x10000000},
        {"a frame count below -1", 56, static_cast<uint32_t>(-2)},
        {"an entry outside the data", 60, 0x7FFFFFF0},
        {"more masks than the data holds", 64, 0x01000000},
        {"a mask count beyond any data", 64, 0xFFFFFFFF},
        {"a frame taller than its masks", 8, 4000},
    };
    for (const DamageCase& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(Load({record}));
        const uint32_t at = c.field == LIST ? chunk.offset + 4 : chunk.Entry(0) + c.field;
        chunk.Patch(at, c.value);
        GameDataBudget budget(chunk.View());
        EXPECT_FALSE(Sprite_Load(chunk.View(), chunk.offset, chunk.length));
        EXPECT_EQ(Sprite_Count(), 0);
    }
}

TEST_F(SpriteTable, SlotsSharingOneRecordRunTheBudgetOut)
{
    // One record of a large mask, named by every slot: each slot unpacks it
    // again, so the load is refused long before memory runs out.
    writer::SpriteRecord big = Record("spr_big");
    big.width = 1024;
    big.height = 256;
    big.frames = {0};
    big.masks = {SpriteMask(1024 * 256, 1)};
    ASSERT_TRUE(Load({big}));
    const uint32_t record = chunk.Entry(0);
    // The chunk becomes a list of 3000 slots, all naming that record.
    std::vector<uint8_t> list;
    auto put = [&list](uint32_t word) {
        for (int shift = 0; shift < 32; shift += 8)
            list.push_back(static_cast<uint8_t>(word >> shift));
    };
    put(3000);
    for (int i = 0; i < 3000; ++i)
        put(record);
    chunk.file.insert(chunk.file.end(), list.begin(), list.end());
    const auto listAt = static_cast<uint32_t>(chunk.file.size() - list.size());
    GameDataBudget budget(chunk.View());
    EXPECT_FALSE(Sprite_Load(chunk.View(), listAt, static_cast<uint32_t>(list.size())));
    EXPECT_TRUE(GameDataBudget::Spent());
    EXPECT_EQ(Sprite_Count(), 0);
}

TEST_F(SpriteTable, NamesFindSpritesExactly)
{
    ASSERT_TRUE(Load({Record("spr_player"), Record("spr_demon"), Record("spr_player")}));
    EXPECT_EQ(Sprite_Find("spr_player"), 0);
    EXPECT_EQ(Sprite_Find("spr_demon"), 1);
    EXPECT_EQ(Sprite_Find("SPR_DEMON"), -1);
    EXPECT_EQ(Sprite_Find("spr"), -1);
    EXPECT_EQ(Sprite_Find(nullptr), -1);
    EXPECT_STREQ(Sprite_GetName(1), "spr_demon");
    EXPECT_STREQ(Sprite_GetName(7), "<undefined>");

    // Sprite names are constants of the scripts.
    ScriptValue value;
    ASSERT_TRUE(Code_Constant_Resolve("spr_demon", &value));
    EXPECT_EQ(value.real, 1.0);
    ReleaseValue(&value);
}

TEST_F(SpriteTable, AddingDuplicatingAssigningAndDeleting)
{
    std::vector<writer::SpriteRecord> records;
    for (int i = 0; i < 113; ++i)
        records.push_back(Record(("spr_" + std::to_string(i)).c_str()));
    records[5].width = 20;
    records[5].height = 10;
    records[5].originX = 3;
    ASSERT_TRUE(Load(records));

    // Added sprites take the next index and a name made from it.
    EXPECT_EQ(Sprite_AddEmpty(), 113);
    EXPECT_STREQ(Sprite_GetName(113), "__newsprite113");
    EXPECT_EQ(Sprite_Get(113)->index, 113);
    EXPECT_EQ(Sprite_Get(113)->name, "__newsprite113");
    EXPECT_EQ(Sprite_Get(113)->frameCount, 0);

    // A deleted slot stays empty; the next addition does not reuse it.
    EXPECT_TRUE(Sprite_Delete(113));
    EXPECT_FALSE(Sprite_Exists(113));
    EXPECT_FALSE(Sprite_Delete(113));
    EXPECT_EQ(Sprite_AddEmpty(), 114);
    EXPECT_EQ(Sprite_Count(), 115);

    // A duplicate of a sprite: its fields under its own index and name.
    const int32_t copy = Sprite_Duplicate(5);
    ASSERT_EQ(copy, 115);
    EXPECT_STREQ(Sprite_GetName(copy), "__newsprite115");
    EXPECT_EQ(Sprite_Get(copy)->width, 20);
    EXPECT_EQ(Sprite_Get(copy)->originX, 3);
    EXPECT_EQ(Sprite_Duplicate(113), -1);
    EXPECT_EQ(Sprite_Duplicate(500), -1);

    // Assigning fills an empty slot, which keeps its index.
    EXPECT_TRUE(Sprite_Assign(113, 5));
    EXPECT_EQ(Sprite_Get(113)->width, 20);
    EXPECT_EQ(Sprite_Get(113)->index, 113);
    EXPECT_TRUE(Sprite_Assign(7, 5));
    EXPECT_STREQ(Sprite_GetName(7), "spr_7");
    EXPECT_FALSE(Sprite_Assign(7, 200));
    EXPECT_FALSE(Sprite_Assign(200, 5));
    EXPECT_TRUE(Sprite_Delete(6));
    EXPECT_FALSE(Sprite_Assign(7, 6));

    // A sprite assigned to itself stays as it was.
    EXPECT_TRUE(Sprite_Assign(5, 5));
    EXPECT_EQ(Sprite_Get(5)->width, 20);
    EXPECT_STREQ(Sprite_GetName(5), "spr_5");

    // sprite_width and sprite_height read the table.
    int32_t width = 0, height = 0;
    ASSERT_TRUE(Sprite_Size(5, &width, &height));
    EXPECT_EQ(width, 20);
    EXPECT_EQ(height, 10);
    EXPECT_FALSE(Sprite_Size(6, &width, &height));
}

TEST_F(SpriteTable, TheChunkWalkEmptiesTheTableAndHandsItTheChunk)
{
    ASSERT_TRUE(Load({Record("spr_old")}));
    ChunkDispatch_ResetTables();
    EXPECT_EQ(Sprite_Count(), 0);

    writer::GameBuilder game;
    game.texturePageEntries = entries;
    writer::SpriteRecord record = Record("spr_a");
    record.frames = {0, 1};
    game.sprites = {record, Record("spr_b")};
    std::vector<uint8_t> file = game.Build();
    ASSERT_FALSE(file.empty());
    uint32_t offset = 0, length = 0;
    ASSERT_TRUE(test::FindChunk(file, "SPRT", &offset, &length));
    const ChunkDispatchRow* row = ChunkDispatch_Find("SPRT");
    ASSERT_NE(row, nullptr);
    ASSERT_NE(row->reader, nullptr);
    ASSERT_TRUE(row->reader(GameDataView(file.data(), file.size()), offset, length));
    EXPECT_EQ(Sprite_Count(), 2);
    EXPECT_EQ(Sprite_Find("spr_b"), 1);
    EXPECT_EQ(Sprite_Get(0)->frameCount, 2);
    Sprite_Clear();

    // A frame naming an entry that does not exist is the writer's error.
    writer::GameBuilder wrong = game;
    wrong.sprites[0].frames = {5};
    std::string error;
    EXPECT_TRUE(wrong.Build(&error).empty());
    EXPECT_NE(error.find("SPRT"), std::string::npos);
}

} // namespace
