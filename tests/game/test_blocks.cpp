// How blocks and ladders choose their look at room start, from their
// neighbours: the tile and shadow frames for the layouts a level is made
// of, and a ladder's ends. Each layout stands alone in the cement level,
// whose own blocks and ladders are cleared first.
#include "Files/Object/Event_Dispatch.h"
#include "Files/Room/Room_Events.h"
#include "tests/game/LevelRunSupport.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>

namespace {

namespace asset = game::asset;
using test::Slot;

constexpr double ORIGIN_X = 800, ORIGIN_Y = 800;
constexpr double CELL_WIDTH = 160, CELL_HEIGHT = 80;

struct Piece
{
    double dx, dy; // offset from the origin in room pixels
    double frame, shadow;
};

struct Layout
{
    const char* name;
    std::vector<Piece> blocks;
    bool phone = false;
    int32_t object = asset::obj_block_cement;
};

void PrintTo(const Layout& l, std::ostream* os)
{
    *os << l.name;
}

Piece Cell(int column, int row, double frame, double shadow)
{
    return Piece{column * CELL_WIDTH, row * CELL_HEIGHT, frame, shadow};
}

void ClearLevelPieces()
{
    for (int32_t object :
         {asset::obj_block_cement, asset::obj_block_legacy, asset::obj_ladder_cement, asset::obj_ladder_legacy})
        for (CInstance* instance : test::InstancesOf(object))
            InstanceDestroy(instance);
}

/// Creates the pieces at the origin and runs their Room Start.
std::vector<CInstance*> PlaceInstances(int32_t object, const std::vector<std::pair<double, double>>& offsets)
{
    std::vector<CInstance*> placed;
    for (auto [dx, dy] : offsets)
        placed.push_back(test::Create(object, ORIGIN_X + dx, ORIGIN_Y + dy));
    for (CInstance* instance : placed)
        PerformEventInstance(instance, instance, EVENT_OTHER, EVENT_OTHER_ROOM_START);
    return placed;
}

class BlockTiles : public test::LevelRun, public testing::WithParamInterface<Layout>
{
};

TEST_P(BlockTiles, FramesFollowTheNeighbours)
{
    const Layout& layout = GetParam();
    bool checked = false;
    int code = PlayLevel([&](int step) {
        if (step < 2)
            return true;
        game::Context::SetGlobal(game::GLOBAL_dev_phone, layout.phone ? 1 : 0);
        ClearLevelPieces();
        std::vector<std::pair<double, double>> offsets;
        for (const Piece& piece : layout.blocks)
            offsets.emplace_back(piece.dx, piece.dy);
        std::vector<CInstance*> blocks = PlaceInstances(layout.object, offsets);
        for (size_t i = 0; i < blocks.size(); i++) {
            SCOPED_TRACE("block " + std::to_string(i));
            EXPECT_EQ(Slot(blocks[i], game::SLOT_block_index), layout.blocks[i].frame);
            EXPECT_EQ(Slot(blocks[i], game::SLOT_shadow_index), layout.blocks[i].shadow);
            EXPECT_EQ(Slot(blocks[i], game::SLOT_height), 80);
            EXPECT_EQ(blocks[i]->depth, -100);
            EXPECT_EQ(blocks[i]->imageSpeed, 0);
        }
        checked = true;
        return false;
    });
    EXPECT_EQ(code, 0);
    EXPECT_TRUE(checked);
    EXPECT_FALSE(ScriptError.ErrorOccurred);
}

INSTANTIATE_TEST_SUITE_P(
    Layouts, BlockTiles,
    testing::Values(Layout{"single", {Cell(0, 0, 0, 3)}},
                    Layout{"row_of_three", {Cell(0, 0, 0, 1), Cell(1, 0, 0, 0), Cell(2, 0, 0, 2)}},
                    Layout{"column_of_three", {Cell(0, 0, 11, -1), Cell(0, 1, 7, -1), Cell(0, 2, 3, 3)}},
                    Layout{"square_of_nine",
                           {Cell(0, 0, 10, -1), Cell(1, 0, 9, -1), Cell(2, 0, 12, -1), Cell(0, 1, 6, -1),
                            Cell(1, 1, 5, -1), Cell(2, 1, 8, -1), Cell(0, 2, 2, 1), Cell(1, 2, 1, 0),
                            Cell(2, 2, 4, 2)}},
                    // The block above is shifted right by half a cell: the lower block's
                    // probe at its own left edge misses it, the upper one's probe finds
                    // the lower block.
                    Layout{"upper_half_a_cell_right", {Piece{0, 0, 0, 3}, Piece{80, -80, 11, -1}}},
                    // Shifted left: now the lower block's probe finds it, the upper's
                    // misses.
                    Layout{"upper_half_a_cell_left", {Piece{0, 0, 3, 3}, Piece{-80, -80, 0, 3}}},
                    Layout{"phone_has_no_shadows", {Cell(0, 0, 0, -1), Cell(1, 0, 0, -1)}, true},
                    Layout{"legacy_skin", {Cell(0, 0, 11, -1), Cell(0, 1, 3, 3)}, false, asset::obj_block_legacy}),
    [](const testing::TestParamInfo<Layout>& info) { return info.param.name; });

class Ladders : public test::LevelRun
{
};

// A ladder of three pieces knows its top end, middle and bottom end; a
// ladder of one piece is a top end.
TEST_F(Ladders, PiecesKnowWhetherTheLadderGoesOn)
{
    bool checked = false;
    int code = PlayLevel([&](int step) {
        if (step < 2)
            return true;
        ClearLevelPieces();
        std::vector<CInstance*> ladder = PlaceInstances(asset::obj_ladder_cement, {{0, 0}, {0, 160}, {0, 320}});
        std::vector<CInstance*> single = PlaceInstances(asset::obj_ladder_legacy, {{800, 0}});
        const double wantTop[] = {0, 1, 1};
        const double wantBottom[] = {1, 1, 0};
        for (size_t i = 0; i < ladder.size(); i++) {
            SCOPED_TRACE("piece " + std::to_string(i));
            EXPECT_EQ(Slot(ladder[i], game::SLOT_top), wantTop[i]);
            EXPECT_EQ(Slot(ladder[i], game::SLOT_bottom), wantBottom[i]);
            EXPECT_EQ(Slot(ladder[i], game::SLOT_width), 160);
            EXPECT_EQ(Slot(ladder[i], game::SLOT_height), 160);
            EXPECT_EQ(Slot(ladder[i], game::SLOT_sprTop), asset::spr_ladder_top);
            EXPECT_EQ(ladder[i]->depth, 80);
        }
        EXPECT_EQ(Slot(single[0], game::SLOT_top), 0);
        EXPECT_EQ(Slot(single[0], game::SLOT_bottom), 0);
        EXPECT_EQ(Slot(single[0], game::SLOT_sprBottom), asset::spr_legacy_ladder_bottom);
        checked = true;
        return false;
    });
    EXPECT_EQ(code, 0);
    EXPECT_TRUE(checked);
    EXPECT_FALSE(ScriptError.ErrorOccurred);
}

// The level as built: every piece has chosen a look, a block's tile from
// the thirteen and its shadow from the four or none.
TEST_F(Ladders, TheCementLevelsPiecesAllChoseALook)
{
    bool checked = false;
    int code = PlayLevel([&](int) {
        std::vector<CInstance*> blocks = test::InstancesOf(asset::obj_block_cement);
        std::vector<CInstance*> ladders = test::InstancesOf(asset::obj_ladder_cement);
        EXPECT_EQ(blocks.size(), 349u);
        EXPECT_EQ(ladders.size(), 28u);
        int shadows = 0;
        for (CInstance* block : blocks) {
            double frame = Slot(block, game::SLOT_block_index);
            double shadow = Slot(block, game::SLOT_shadow_index);
            EXPECT_TRUE(frame >= 0 && frame <= 12) << frame;
            EXPECT_TRUE(shadow >= -1 && shadow <= 3) << shadow;
            // Only a block with nothing below casts a shadow.
            EXPECT_EQ(shadow == -1, Slot(block, game::SLOT_bottom) == 1);
            shadows += shadow >= 0 ? 1 : 0;
        }
        EXPECT_GT(shadows, 0);
        int topEnds = 0, bottomEnds = 0;
        for (CInstance* piece : ladders) {
            topEnds += Slot(piece, game::SLOT_top) == 0 ? 1 : 0;
            bottomEnds += Slot(piece, game::SLOT_bottom) == 0 ? 1 : 0;
        }
        // Every ladder has one top end and one bottom end.
        EXPECT_EQ(topEnds, bottomEnds);
        EXPECT_GT(topEnds, 0);
        checked = true;
        return false;
    });
    EXPECT_EQ(code, 0);
    EXPECT_TRUE(checked);
}

} // namespace
