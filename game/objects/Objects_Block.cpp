// The level's building pieces: solid blocks on a 160 x 80 grid and ladder
// pieces of 160 x 160, in two skins (cement and legacy). They never move;
// at room start each chooses how it looks from its neighbours: a block one
// of thirteen tiles and a shadow under itself, a ladder piece a top end, a
// middle or a bottom end.
#include "Files/Exec/Exec_Game.h"
#include "game/Game_Names.h"
#include "game/Game_Routines.h"
#include "game/Game_Slots.h"
#include "game/generated/Game_Assets.h"

namespace game::routines {

namespace {

constexpr int32_t NO_SHADOW = -1;
// The shadow hangs below its block, over the block's lowest pixels.
constexpr double SHADOW_OVERLAP = 6;
// Ladder probes look at the middle of the cells above and below.
constexpr double LADDER_CELL_CENTRE = 80;

// The tile frames, by the neighbours present (the same in both skins).
struct TileFrame
{
    int32_t slot;
    int32_t frame;
};
constexpr TileFrame TILE_FRAMES[] = {
    {SLOT_sprBlocksNone, 0},      {SLOT_sprBlocksBottom, 1},      {SLOT_sprBlocksBottomLeft, 2},
    {SLOT_sprBlocksBottomAll, 3}, {SLOT_sprBlocksBottomRight, 4}, {SLOT_sprBlocksCenter, 5},
    {SLOT_sprBlocksLeft, 6},      {SLOT_sprBlocksLeftRight, 7},   {SLOT_sprBlocksRight, 8},
    {SLOT_sprBlocksTop, 9},       {SLOT_sprBlocksTopLeft, 10},    {SLOT_sprBlocksTopAll, 11},
    {SLOT_sprBlocksTopRight, 12},
};
constexpr TileFrame SHADOW_FRAMES[] = {
    {SLOT_sprShadowsAll, 0},
    {SLOT_sprShadowsLeft, 1},
    {SLOT_sprShadowsRight, 2},
    {SLOT_sprShadowsCenter, 3},
};

// The variables a block's look is made of: all 0 until a skin sets them.
constexpr int32_t BLOCK_SLOTS[] = {
    SLOT_block_index,         SLOT_shadow_index,       SLOT_height,
    SLOT_sprBlocks,           SLOT_sprBlocksNone,      SLOT_sprBlocksBottom,
    SLOT_sprBlocksBottomLeft, SLOT_sprBlocksBottomAll, SLOT_sprBlocksBottomRight,
    SLOT_sprBlocksCenter,     SLOT_sprBlocksLeft,      SLOT_sprBlocksLeftAll,
    SLOT_sprBlocksLeftRight,  SLOT_sprBlocksRight,     SLOT_sprBlocksRightAll,
    SLOT_sprBlocksTop,        SLOT_sprBlocksTopLeft,   SLOT_sprBlocksTopAll,
    SLOT_sprBlocksTopRight,   SLOT_sprBlocksTopBottom, SLOT_sprShadows,
    SLOT_sprShadowsAll,       SLOT_sprShadowsLeft,     SLOT_sprShadowsRight,
    SLOT_sprShadowsCenter,
};

bool Set(const Context& c, int32_t slot)
{
    return Truthy(c.SlotReal(slot));
}

// The tile for the neighbours: a block without one above and below is a
// lone row piece; otherwise its column position and its left and right.
int32_t TileSlot(bool top, bool bottom, bool left, bool right)
{
    if (!top && !bottom)
        return SLOT_sprBlocksNone;
    if (top && !bottom) {
        if (left)
            return right ? SLOT_sprBlocksBottom : SLOT_sprBlocksBottomRight;
        return right ? SLOT_sprBlocksBottomLeft : SLOT_sprBlocksBottomAll;
    }
    if (top && bottom) {
        if (left)
            return right ? SLOT_sprBlocksCenter : SLOT_sprBlocksRight;
        return right ? SLOT_sprBlocksLeft : SLOT_sprBlocksLeftRight;
    }
    if (left)
        return right ? SLOT_sprBlocksTop : SLOT_sprBlocksTopRight;
    return right ? SLOT_sprBlocksTopLeft : SLOT_sprBlocksTopAll;
}

int32_t ShadowSlot(bool left, bool right)
{
    if (left)
        return right ? SLOT_sprShadowsAll : SLOT_sprShadowsRight;
    return right ? SLOT_sprShadowsLeft : SLOT_sprShadowsCenter;
}

ScriptValue* BlockSkin(CInstance* self, CInstance* other, ScriptValue* result, int32_t sprite)
{
    Context c(self, other);
    c.Call(BI_event_inherited);
    c.SetSlot(SLOT_sprBlocks, sprite);
    for (const TileFrame& tile : TILE_FRAMES)
        c.SetSlot(tile.slot, tile.frame);
    c.SetSlot(SLOT_sprShadows, asset::spr_block_shadow);
    for (const TileFrame& shadow : SHADOW_FRAMES)
        c.SetSlot(shadow.slot, shadow.frame);
    return result;
}

ScriptValue* LadderSkin(CInstance* self, CInstance* other, ScriptValue* result, int32_t top, int32_t centre,
                        int32_t bottom)
{
    Context c(self, other);
    c.Call(BI_event_inherited);
    c.SetSlot(SLOT_sprTop, top);
    c.SetSlot(SLOT_sprCenter, centre);
    c.SetSlot(SLOT_sprBottom, bottom);
    return result;
}

} // namespace

// obj_element create: blocks and ladders never animate.
ScriptValue* kvl_Object_obj_element_Create_0(CInstance* self, CInstance* other, ScriptValue* result, int, ScriptValue**)
{
    Context c(self, other);
    c.Set(VAR_image_speed, 0);
    return result;
}

ScriptValue* kvl_Object_obj_block_Create_0(CInstance* self, CInstance* other, ScriptValue* result, int, ScriptValue**)
{
    Context c(self, other);
    c.Call(BI_event_inherited);
    c.Set(VAR_depth, -100);
    for (int32_t slot : BLOCK_SLOTS)
        c.SetSlot(slot, 0);
    return result;
}

// obj_block room start: the tile from the four neighbours, each probed at
// one point just outside this block on its top or left edge's line, and a
// shadow when nothing lies below (none on phones).
ScriptValue* kvl_Object_obj_block_Other_4(CInstance* self, CInstance* other, ScriptValue* result, int, ScriptValue**)
{
    Context c(self, other);
    Value sprite = Value::CopyOf(c.Slot(SLOT_sprBlocks));
    c.SetSlot(SLOT_height, c.Call(BI_sprite_get_height, sprite));
    double x = c.GetReal(VAR_x);
    double y = c.GetReal(VAR_y);
    c.SetSlot(SLOT_left, c.Call(BI_position_meeting, x - 1, y, asset::obj_block));
    c.SetSlot(SLOT_right,
              c.Call(BI_position_meeting, x + c.Call(BI_sprite_get_width, sprite).Real() + 1, y, asset::obj_block));
    c.SetSlot(SLOT_top, c.Call(BI_position_meeting, x, y - 1, asset::obj_block));
    c.SetSlot(SLOT_bottom,
              c.Call(BI_position_meeting, x, y + c.Call(BI_sprite_get_height, sprite).Real() + 1, asset::obj_block));

    bool left = Set(c, SLOT_left);
    bool right = Set(c, SLOT_right);
    bool bottom = Set(c, SLOT_bottom);
    c.SetSlot(SLOT_block_index, Value::CopyOf(c.Slot(TileSlot(Set(c, SLOT_top), bottom, left, right))));
    if (bottom || Context::GlobalFlag(GLOBAL_dev_phone))
        c.SetSlot(SLOT_shadow_index, NO_SHADOW);
    else
        c.SetSlot(SLOT_shadow_index, Value::CopyOf(c.Slot(ShadowSlot(left, right))));
    return result;
}

// obj_block draw: the shadow first, then the tile over it.
ScriptValue* kvl_Object_obj_block_Draw_0(CInstance* self, CInstance* other, ScriptValue* result, int, ScriptValue**)
{
    Context c(self, other);
    double x = c.GetReal(VAR_x);
    double y = c.GetReal(VAR_y);
    if (Ne(c.SlotReal(SLOT_shadow_index), NO_SHADOW))
        c.Call(BI_draw_sprite, asset::spr_block_shadow, Value::CopyOf(c.Slot(SLOT_shadow_index)), x,
               y + c.SlotReal(SLOT_height) - SHADOW_OVERLAP);
    c.Call(BI_draw_sprite, Value::CopyOf(c.Slot(SLOT_sprBlocks)), Value::CopyOf(c.Slot(SLOT_block_index)), x, y);
    return result;
}

ScriptValue* kvl_Object_obj_block_cement_Create_0(CInstance* self, CInstance* other, ScriptValue* result, int,
                                                  ScriptValue**)
{
    return BlockSkin(self, other, result, asset::spr_block);
}

ScriptValue* kvl_Object_obj_block_legacy_Create_0(CInstance* self, CInstance* other, ScriptValue* result, int,
                                                  ScriptValue**)
{
    return BlockSkin(self, other, result, asset::spr_legacy_block);
}

ScriptValue* kvl_Object_obj_ladder_Create_0(CInstance* self, CInstance* other, ScriptValue* result, int, ScriptValue**)
{
    Context c(self, other);
    c.Call(BI_event_inherited);
    c.SetSlot(SLOT_height, 0);
    c.SetSlot(SLOT_width, 0);
    c.Set(VAR_depth, 80);
    c.SetSlot(SLOT_sprTop, 0);
    c.SetSlot(SLOT_sprCenter, 0);
    c.SetSlot(SLOT_sprBottom, 0);
    return result;
}

// obj_ladder room start: whether the ladder goes on above and below.
ScriptValue* kvl_Object_obj_ladder_Other_4(CInstance* self, CInstance* other, ScriptValue* result, int, ScriptValue**)
{
    Context c(self, other);
    Value centre = Value::CopyOf(c.Slot(SLOT_sprCenter));
    c.SetSlot(SLOT_height, c.Call(BI_sprite_get_height, centre));
    c.SetSlot(SLOT_width, c.Call(BI_sprite_get_width, centre));
    double x = c.GetReal(VAR_x);
    double y = c.GetReal(VAR_y);
    double height = c.SlotReal(SLOT_height);
    c.SetSlot(SLOT_top,
              c.Call(BI_position_meeting, x + LADDER_CELL_CENTRE, y + LADDER_CELL_CENTRE - height, asset::obj_ladder));
    c.SetSlot(SLOT_bottom,
              c.Call(BI_position_meeting, x + LADDER_CELL_CENTRE, y + LADDER_CELL_CENTRE + height, asset::obj_ladder));
    return result;
}

// obj_ladder draw: a top end (also a ladder of one piece) shows its top
// piece in the lower half of the cell; a bottom end the upper half of the
// middle piece over its bottom piece; a middle piece the whole middle.
ScriptValue* kvl_Object_obj_ladder_Draw_0(CInstance* self, CInstance* other, ScriptValue* result, int, ScriptValue**)
{
    Context c(self, other);
    double x = c.GetReal(VAR_x);
    double y = c.GetReal(VAR_y);
    double width = c.SlotReal(SLOT_width);
    double height = c.SlotReal(SLOT_height);
    Value centre = Value::CopyOf(c.Slot(SLOT_sprCenter));
    if (!Set(c, SLOT_top)) {
        c.Call(BI_draw_sprite, Value::CopyOf(c.Slot(SLOT_sprTop)), 0, x, y + height * 0.5);
    } else if (Set(c, SLOT_bottom)) {
        c.Call(BI_draw_sprite, centre, 0, x, y);
    } else {
        c.Call(BI_draw_sprite, Value::CopyOf(c.Slot(SLOT_sprBottom)), 0, x, y + height * 0.5);
        c.Call(BI_draw_sprite_part, centre, 0, 0, 0, width, height * 0.5, x, y);
    }
    return result;
}

ScriptValue* kvl_Object_obj_ladder_cement_Create_0(CInstance* self, CInstance* other, ScriptValue* result, int,
                                                   ScriptValue**)
{
    return LadderSkin(self, other, result, asset::spr_ladder_top, asset::spr_ladder, asset::spr_ladder_bottom);
}

ScriptValue* kvl_Object_obj_ladder_legacy_Create_0(CInstance* self, CInstance* other, ScriptValue* result, int,
                                                   ScriptValue**)
{
    return LadderSkin(self, other, result, asset::spr_legacy_ladder_top, asset::spr_legacy_ladder,
                      asset::spr_legacy_ladder_bottom);
}

} // namespace game::routines
