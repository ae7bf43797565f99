// The world's collision events decided by the sprites' masks: a room of
// rings and dots, where a dot inside a ring's hole overlaps the ring's box
// but not its mask, unscaled, scaled and turned.
#include "Files/GameData/GameData_Container.h"
#include "Files/Object/Event_Dispatch.h"
#include "Files/Room/Room_Class.h"
#include "Files/Run/Run_Frame.h"
#include "Files/Run/Run_Room.h"
#include "Files/Run/Run_Step.h"
#include "Files/Runner/Writer/Writer_Sprite.h"
#include "Files/Runner/Writer/Writer_Texture.h"
#include "Files/Sprite/Sprite_Main.h"

#include "RoomTestGame.h"
#include "SpriteTestSupport.h"
#include "TestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace {

using spritetest::MaskOf;

constexpr int RING_HIT = 1;
constexpr int32_t SPR_RING = 0, SPR_DOT = 1;
constexpr int32_t OBJ_RING = 0, OBJ_DOT = 1;

// An 8 x 8 ring one pixel thick around a 6 x 6 hole.
const spritetest::Drawing RING = {"########", "#......#", "#......#", "#......#",
                                  "#......#", "#......#", "#......#", "########"};

class RoomCollisions : public testing::Test
{
protected:
    void SetUp() override
    {
        LoadSprites();
        game.objects.resize(2);
        game.objects[OBJ_RING].name = "obj_ring";
        game.objects[OBJ_RING].sprite = SPR_RING;
        game.objects[OBJ_RING].events = {{4, OBJ_DOT, RING_HIT, ""}};
        game.objects[OBJ_DOT].name = "obj_dot";
        game.objects[OBJ_DOT].sprite = SPR_DOT;
        game.rooms.resize(1);
    }

    void TearDown() override { Sprite_Clear(); }

    // The ring and a 2 x 2 dot, both precise, their masks in the data.
    void LoadSprites()
    {
        writer::SpriteRecord ring;
        ring.name = "spr_ring";
        ring.width = ring.height = 8;
        ring.bboxRight = ring.bboxBottom = 7;
        ring.precise = true;
        ring.frames = {0};
        ring.masks = {MaskOf(RING)};
        writer::SpriteRecord dot;
        dot.name = "spr_dot";
        dot.width = dot.height = 2;
        dot.bboxRight = dot.bboxBottom = 1;
        dot.precise = true;
        dot.frames = {1};
        dot.masks = {MaskOf({"##", "##"})};
        writer::Container container;
        std::vector<writer::Label> entries = writer::WriteTexturePageEntries(container, {{}, {}});
        writer::WriteSprites(container, {ring, dot}, entries);
        m_spriteData = container.Finish();
        uint32_t offset = 0, length = 0;
        ASSERT_TRUE(test::FindChunk(m_spriteData, "SPRT", &offset, &length));
        ASSERT_TRUE(Sprite_Load(GameDataView(m_spriteData.data(), m_spriteData.size()), offset, length));
    }

    // The rings whose collision event ran in one collision pass.
    std::vector<int32_t> RingsHit()
    {
        test::RoomTestGame::log.clear();
        HandleCollision();
        std::vector<int32_t> rings;
        for (const test::LoggedCall& call : test::RoomTestGame::log)
            if (call.routine == RING_HIT)
                rings.push_back(call.selfId);
        std::sort(rings.begin(), rings.end());
        return rings;
    }

    test::RoomTestGame game;
    test::ConsoleCapture consoles;

private:
    std::vector<uint8_t> m_spriteData;
};

TEST_F(RoomCollisions, EventsComeFromTheMasks)
{
    using Entry = writer::RoomInstanceEntry;
    game.rooms[0].instances = {
        // Inside the hole: the boxes overlap, the masks do not.
        Entry{.x = 0, .y = 0, .object = OBJ_RING, .id = 100001},
        Entry{.x = 3, .y = 3, .object = OBJ_DOT, .id = 100002},
        // On the ring's right edge.
        Entry{.x = 100, .y = 0, .object = OBJ_RING, .id = 100003},
        Entry{.x = 106, .y = 3, .object = OBJ_DOT, .id = 100004},
        // Scaled by 2 the edge is two pixels thick, the hole 12 wide.
        Entry{.x = 200, .y = 0, .object = OBJ_RING, .id = 100005, .xScale = 2.0f, .yScale = 2.0f},
        Entry{.x = 214, .y = 6, .object = OBJ_DOT, .id = 100006},
        Entry{.x = 300, .y = 0, .object = OBJ_RING, .id = 100007, .xScale = 2.0f, .yScale = 2.0f},
        Entry{.x = 306, .y = 6, .object = OBJ_DOT, .id = 100008},
        // Turned by 90 degrees the ring stands above its origin: its last
        // row is now the column x + 7.
        Entry{.x = 400, .y = 100, .object = OBJ_RING, .id = 100009, .angle = 90.0f},
        Entry{.x = 407, .y = 96, .object = OBJ_DOT, .id = 100010},
        Entry{.x = 500, .y = 100, .object = OBJ_RING, .id = 100011, .angle = 90.0f},
        Entry{.x = 503, .y = 96, .object = OBJ_DOT, .id = 100012},
    };
    ASSERT_TRUE(game.Load());
    StartGame();
    ASSERT_NE(CurrentRoom, nullptr);
    EXPECT_EQ(RingsHit(), (std::vector<int32_t>{100003, 100005, 100009}));
}

TEST_F(RoomCollisions, WithoutPrecisionTheBoxesDecide)
{
    using Entry = writer::RoomInstanceEntry;
    game.rooms[0].instances = {
        Entry{.x = 0, .y = 0, .object = OBJ_RING, .id = 100001},
        Entry{.x = 3, .y = 3, .object = OBJ_DOT, .id = 100002},
    };
    ASSERT_TRUE(game.Load());
    StartGame();
    EXPECT_TRUE(RingsHit().empty());
    // Neither sprite precise: the dot in the hole touches the ring's box.
    Sprite_Get(SPR_RING)->SetPrecise(false);
    Sprite_Get(SPR_DOT)->SetPrecise(false);
    EXPECT_EQ(RingsHit(), (std::vector<int32_t>{100001}));
}

} // namespace
