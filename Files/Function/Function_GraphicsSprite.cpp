/*
 * Turns script calls to draw sprites, backgrounds and surfaces into single calls on the drawing
 * layer. The helpers in the unnamed namespace do the shared work: they convert the resource
 * argument, look the resource up and report a missing one, so a built-in only has to test the
 * answer and return. Sprites and backgrounds come back as pointers and are drawn through their
 * methods, while surfaces stay ids passed to free functions. Short and extended forms end in the
 * same operation and differ in whether colour, alpha and scale are constants, the current draw
 * alpha or script arguments. The state touched directly here is small: the tiled forms read
 * CurrentRoom, and drawing an instance's own sprite sets and clears Frame.DrawingInstance.
 */
#include "Files/Function/Function_GraphicsSprite.h"

#include "Files/Background/Background_Class.h"
#include "Files/Background/Background_Main.h"
#include "Files/Background/Background_Services.h"
#include "Files/Code/Code_Error.h"
#include "Files/Exec/Exec_LooseArgs.h"
#include "Files/Graphics/Draw_State.h"
#include "Files/Graphics_API/Frame_State.h"
#include "Files/Graphics_API/Graphics_Surface.h"
#include "Files/Object/Instance_Class.h"
#include "Files/Room/Room_Class.h"
#include "Files/Sprite/Sprite_Class.h"
#include "Files/Sprite/Sprite_Main.h"
#include "Files/Sprite/Sprite_Services.h"

#include <cmath>
#include <string>

namespace {

// The blend handed on by the short forms. Its top byte is clear, since alpha travels as a separate
// float argument.
constexpr uint32_t WHITE = 0xFFFFFF;
// These texts are shared by the lookup helpers, so a missing resource reads the same whichever
// built-in was called.
constexpr char NO_SPRITE[] = "Trying to draw non-existing sprite.";
constexpr char NO_BACKGROUND[] = "Trying to draw non-existing background.";
constexpr char NO_SURFACE[] = "Trying to use non-existing surface.";

// ---------------------------------------------------------------------------
// Arguments
// ---------------------------------------------------------------------------

// A script colour: rounded, halves to even.
uint32_t Colour(int argc, const ScriptValue* args, int index)
{
    // The cast keeps the bit pattern, so a negative colour wraps instead of being clamped: -1
    // becomes 0xFFFFFFFF.
    return static_cast<uint32_t>(LooseInt(argc, args, index));
}

// The area the tiled forms cover: the running room's, none outside a room.
struct RoomArea
{
    // The zero defaults are what the empty braces in CurrentRoomArea give back when no room is
    // running.
    float width = 0.0f, height = 0.0f;
};

// Read afresh by each tiled call, so a change of room or room size takes effect at the next draw.
RoomArea CurrentRoomArea()
{
    // Without this test a tiled draw made while no room is current would dereference null. The
    // caller gets a 0 by 0 area and still makes its draw call.
    if (CurrentRoom == nullptr)
        return {};
    return {static_cast<float>(CurrentRoom->width), static_cast<float>(CurrentRoom->height)};
}

// Self's image_index rounded down; 0 without an instance.
int32_t SelfFrame(const CInstance* self)
{
    // The floor matters only below zero: -0.5 gives -1 here, where truncation alone would give 0.
    // For 2.9 both give 2. The result can therefore be negative, and it is passed on that way.
    return self != nullptr ? TruncateToInt32(std::floor(static_cast<double>(self->imageIndex))) : 0;
}

// The sprite named by `index`, or null with the report that it does not
// exist.
CSprite* ExistingSprite(int32_t index)
{
    // Sprite_Get is reached only for an index that passed Sprite_Exists. A null from either step
    // ends in the same report, so callers test one pointer and must not report again.
    CSprite* sprite = Sprite_Exists(index) ? Sprite_Get(index) : nullptr;
    if (sprite == nullptr)
        ReportError(NO_SPRITE, false);
    return sprite;
}

// What a draw_sprite call draws: argument 0 the sprite (truncated),
// argument 1 the subimage (rounded down in single precision; a negative one
// takes self's image_index).
struct SpriteCall
{
    // Null means the sprite was missing and has already been reported; frame is then of no use.
    CSprite* sprite = nullptr;
    int32_t frame = 0;
};

// Gathers the first two arguments for the sprite built-ins that let a negative subimage mean the
// instance's own frame. The caller reads its remaining arguments from index 2 on.
SpriteCall Graphics_SpriteArguments(const CInstance* self, int argc, const ScriptValue* args)
{
    SpriteCall call;
    // Rounding down comes before the sign test, so a subimage of -0.5 becomes -1 and selects
    // self's image_index, while 2.7 simply becomes 2.
    call.frame = LooseFloor32(argc, args, 1);
    if (call.frame < 0)
        call.frame = SelfFrame(self);
    // The sprite is looked up last, but the frame does not depend on it; a failed lookup reports
    // here and leaves a null for the caller to test.
    call.sprite = ExistingSprite(LooseTruncated(argc, args, 0));
    return call;
}

// Vector and skeleton sprites cannot be drawn in part or on four points:
// reported with the built-in's own name; true when the sprite is refused.
bool RefusedKind(const CSprite& sprite, const char* builtin)
{
    // Stays null for every kind other than the two named below, so a new sprite kind would be
    // accepted unless it is added here.
    const char* what = nullptr;
    if (sprite.kind == SPRITE_KIND_VECTOR)
        what = ": not supported for vector sprites";
    else if (sprite.kind == SPRITE_KIND_SKELETON)
        what = ": not supported for skeleton based sprites";
    if (what == nullptr)
        return false;
    // The text is the built-in's name followed by the reason, such as "draw_sprite_part: not
    // supported for vector sprites". The joined string is a temporary that lives until ReportError
    // returns, so the pointer is valid only during that call.
    ReportError((std::string(builtin) + what).c_str(), false);
    return true;
}

// The background of argument 0 (rounded), or null with its report.
CBackground* BackgroundArgument(int argc, const ScriptValue* args)
{
    // Rounding here differs from the truncation used for sprites: 2.7 names background 3, but as a
    // sprite argument it names sprite 2.
    const int32_t index = LooseInt(argc, args, 0);
    CBackground* background = Background_Exists(index) ? Background_Get(index) : nullptr;
    if (background == nullptr)
        ReportError(NO_BACKGROUND, false);
    return background;
}

// The surface id of argument 0 (rounded) when that surface exists;
// otherwise the report and nothing.
bool SurfaceArgument(int argc, const ScriptValue* args, int32_t* id)
{
    *id = LooseInt(argc, args, 0);
    // The id has been written by now even if the surface is missing, so callers may use it only
    // after a true answer.
    if (Surface_Exists(*id))
        return true;
    ReportError(NO_SURFACE, false);
    return false;
}

// The body of draw_self: self's own sprite and fields.
void DrawInstanceSprite(CInstance* self)
{
    // With no instance, -1 is looked up in place of a sprite index. The reads of self below depend
    // on that lookup answering null and returning early.
    CSprite* sprite = ExistingSprite(self != nullptr ? self->spriteIndex : -1);
    if (sprite == nullptr)
        return;
    // Set only once the sprite is known to exist, so the early return above leaves the field
    // untouched.
    Frame.DrawingInstance = self;
    sprite->SpriteDraw(SelfFrame(self), self->x, self->y, self->imageXScale, self->imageYScale, self->imageAngle,
                       self->imageBlend, self->imageAlpha);
    // Cleared to null, not put back to an earlier value, so a nested call of this routine would
    // leave the outer draw without its instance.
    Frame.DrawingInstance = nullptr;
}

} // namespace

// ---------------------------------------------------------------------------
// Sprites
// ---------------------------------------------------------------------------

void F_DrawSelf(ScriptValue*, CInstance* self, CInstance*, int, ScriptValue*)
{
    DrawInstanceSprite(self);
}

// Shares DrawInstanceSprite with the script built-in, so the missing-sprite report and the
// handling of Frame.DrawingInstance are the same on both routes.
void DrawSelf(CInstance* self)
{
    DrawInstanceSprite(self);
}

// Goes around Graphics_SpriteArguments and ExistingSprite, because its values are already machine
// types and a missing sprite must stay unreported. Unlike DrawSelf, it does not set
// Frame.DrawingInstance.
void DrawSpriteExt(CInstance* self, int32_t sprite, int32_t subimage, float x, float y, float xScale, float yScale,
                   float angle, int32_t colour, float alpha)
{
    // There is no floor here, unlike SelfFrame: an image_index of -0.5 gives frame 0, while the
    // script built-in would pass on -1. Without an instance the frame is 0.
    if (subimage < 0)
        subimage = self != nullptr ? TruncateToInt32(static_cast<double>(self->imageIndex)) : 0;
    // Called without Sprite_Exists, so the null test that follows is the only guard against a bad
    // index.
    CSprite* drawn = Sprite_Get(sprite);
    if (drawn != nullptr)
        drawn->SpriteDraw(subimage, x, y, xScale, yScale, angle, static_cast<uint32_t>(colour), alpha);
}

// Hands over just the frame and position. Unlike the other short sprite forms, it passes no
// colour, scale or alpha from here.
void F_DrawSprite(ScriptValue*, CInstance* self, CInstance*, int argc, ScriptValue* args)
{
    const SpriteCall call = Graphics_SpriteArguments(self, argc, args);
    if (call.sprite != nullptr)
        call.sprite->SpriteDrawSimple(call.frame, LooseFloat(argc, args, 2), LooseFloat(argc, args, 3));
}

// The draw alpha plays no part: opacity comes from argument 8 alone. As missing arguments read as
// 0, a call that stops after y passes zero scales and zero alpha, not the defaults of the short
// form.
void F_DrawSpriteExt(ScriptValue*, CInstance* self, CInstance*, int argc, ScriptValue* args)
{
    const SpriteCall call = Graphics_SpriteArguments(self, argc, args);
    if (call.sprite == nullptr)
        return;
    call.sprite->SpriteDraw(call.frame, LooseFloat(argc, args, 2), LooseFloat(argc, args, 3), LooseFloat(argc, args, 4),
                            LooseFloat(argc, args, 5), LooseFloat(argc, args, 6), Colour(argc, args, 7),
                            LooseFloat(argc, args, 8));
}

// Reads its own first two arguments because self's image_index is not used here; the instance
// parameter is left unnamed for that reason.
void F_DrawSpritePos(ScriptValue*, CInstance*, CInstance*, int argc, ScriptValue* args)
{
    // Truncation sends -0.5 to frame 0 and -1.5 to frame -1. A negative frame goes on to DrawPos
    // as it is.
    const int32_t frame = LooseTruncated(argc, args, 1);
    CSprite* sprite = ExistingSprite(LooseTruncated(argc, args, 0));
    // The null test must come first, since RefusedKind takes a reference. Each of the two tests
    // makes its own report.
    if (sprite == nullptr || RefusedKind(*sprite, "draw_sprite_pos"))
        return;
    // Arguments 2 to 9 are four x, y pairs in corner order. The colour has all 32 bits set, unlike
    // WHITE, and the alpha from argument 10 is passed separately.
    sprite->DrawPos(frame, LooseFloat(argc, args, 2), LooseFloat(argc, args, 3), LooseFloat(argc, args, 4),
                    LooseFloat(argc, args, 5), LooseFloat(argc, args, 6), LooseFloat(argc, args, 7),
                    LooseFloat(argc, args, 8), LooseFloat(argc, args, 9), 0xFFFFFFFF, LooseFloat(argc, args, 10));
}

void F_DrawSpriteStretched(ScriptValue*, CInstance* self, CInstance*, int argc, ScriptValue* args)
{
    const SpriteCall call = Graphics_SpriteArguments(self, argc, args);
    if (call.sprite == nullptr)
        return;
    // The draw alpha is fetched at the moment of drawing, so a script's latest alpha setting
    // applies to this call.
    call.sprite->DrawStretched(call.frame, LooseFloat(argc, args, 2), LooseFloat(argc, args, 3),
                               LooseFloat(argc, args, 4), LooseFloat(argc, args, 5), WHITE, GR_Draw_GetAlpha());
}

void F_DrawSpriteStretchedExt(ScriptValue*, CInstance* self, CInstance*, int argc, ScriptValue* args)
{
    const SpriteCall call = Graphics_SpriteArguments(self, argc, args);
    if (call.sprite == nullptr)
        return;
    // The same operation as the short form, with arguments 6 and 7 in place of white and the draw
    // alpha.
    call.sprite->DrawStretched(call.frame, LooseFloat(argc, args, 2), LooseFloat(argc, args, 3),
                               LooseFloat(argc, args, 4), LooseFloat(argc, args, 5), Colour(argc, args, 6),
                               LooseFloat(argc, args, 7));
}

void F_DrawSpritePart(ScriptValue*, CInstance* self, CInstance*, int argc, ScriptValue* args)
{
    const SpriteCall call = Graphics_SpriteArguments(self, argc, args);
    // The kind is checked only after the sprite is known to exist. The name given here appears in
    // the report, so it has to match the built-in the script called.
    if (call.sprite == nullptr || RefusedKind(*call.sprite, "draw_sprite_part"))
        return;
    call.sprite->DrawPart(call.frame, LooseFloat(argc, args, 2), LooseFloat(argc, args, 3), LooseFloat(argc, args, 4),
                          LooseFloat(argc, args, 5), LooseFloat(argc, args, 6), LooseFloat(argc, args, 7), 1.0f, 1.0f,
                          WHITE, GR_Draw_GetAlpha());
}

void F_DrawSpritePartExt(ScriptValue*, CInstance* self, CInstance*, int argc, ScriptValue* args)
{
    const SpriteCall call = Graphics_SpriteArguments(self, argc, args);
    if (call.sprite == nullptr || RefusedKind(*call.sprite, "draw_sprite_part_ext"))
        return;
    // Arguments 8 and 9 fill the places where the short form passes 1.0f, which moves colour to 10
    // and alpha to 11.
    call.sprite->DrawPart(call.frame, LooseFloat(argc, args, 2), LooseFloat(argc, args, 3), LooseFloat(argc, args, 4),
                          LooseFloat(argc, args, 5), LooseFloat(argc, args, 6), LooseFloat(argc, args, 7),
                          LooseFloat(argc, args, 8), LooseFloat(argc, args, 9), Colour(argc, args, 10),
                          LooseFloat(argc, args, 11));
}

void F_DrawSpriteGeneral(ScriptValue*, CInstance* self, CInstance*, int argc, ScriptValue* args)
{
    const SpriteCall call = Graphics_SpriteArguments(self, argc, args);
    if (call.sprite == nullptr || RefusedKind(*call.sprite, "draw_sprite_general"))
        return;
    // Arguments 2 to 10 are the source rectangle, position, scales and angle. The four colours at
    // 11 to 14 are converted one by one, and the alpha is the sixteenth argument, at index 15.
    call.sprite->DrawGeneral(call.frame, LooseFloat(argc, args, 2), LooseFloat(argc, args, 3),
                             LooseFloat(argc, args, 4), LooseFloat(argc, args, 5), LooseFloat(argc, args, 6),
                             LooseFloat(argc, args, 7), LooseFloat(argc, args, 8), LooseFloat(argc, args, 9),
                             LooseFloat(argc, args, 10), Colour(argc, args, 11), Colour(argc, args, 12),
                             Colour(argc, args, 13), Colour(argc, args, 14), LooseFloat(argc, args, 15));
}

void F_DrawSpriteTiled(ScriptValue*, CInstance* self, CInstance*, int argc, ScriptValue* args)
{
    const SpriteCall call = Graphics_SpriteArguments(self, argc, args);
    if (call.sprite == nullptr)
        return;
    // Fetched after the sprite check, so a missing sprite costs no room lookup.
    const RoomArea area = CurrentRoomArea();
    // The area starts at 0, 0 and takes the room's size: a 640 by 480 room passes 0, 0, 640, 480.
    // The script's x and y are passed separately and do not move that area.
    call.sprite->DrawTiled(call.frame, LooseFloat(argc, args, 2), LooseFloat(argc, args, 3), 1.0f, 1.0f, true, true,
                           0.0f, 0.0f, area.width, area.height, WHITE, GR_Draw_GetAlpha());
}

void F_DrawSpriteTiledExt(ScriptValue*, CInstance* self, CInstance*, int argc, ScriptValue* args)
{
    const SpriteCall call = Graphics_SpriteArguments(self, argc, args);
    if (call.sprite == nullptr)
        return;
    const RoomArea area = CurrentRoomArea();
    // The scales from arguments 4 and 5 apply to the sprite only; the area stays the unscaled room
    // size.
    call.sprite->DrawTiled(call.frame, LooseFloat(argc, args, 2), LooseFloat(argc, args, 3), LooseFloat(argc, args, 4),
                           LooseFloat(argc, args, 5), true, true, 0.0f, 0.0f, area.width, area.height,
                           Colour(argc, args, 6), LooseFloat(argc, args, 7));
}

// ---------------------------------------------------------------------------
// Backgrounds
// ---------------------------------------------------------------------------

void F_DrawBackground(ScriptValue*, CInstance*, CInstance*, int argc, ScriptValue* args)
{
    // The declaration doubles as the test: a null background has already been reported, so nothing
    // more is needed. Later arguments are read only when the background exists.
    if (CBackground* background = BackgroundArgument(argc, args))
        background->Draw(LooseFloat(argc, args, 1), LooseFloat(argc, args, 2));
}

void F_DrawBackgroundExt(ScriptValue*, CInstance*, CInstance*, int argc, ScriptValue* args)
{
    // With no subimage argument, every index is one lower than in draw_sprite_ext: x is argument 1
    // and alpha is argument 7.
    if (CBackground* background = BackgroundArgument(argc, args))
        background->DrawExt(LooseFloat(argc, args, 1), LooseFloat(argc, args, 2), LooseFloat(argc, args, 3),
                            LooseFloat(argc, args, 4), LooseFloat(argc, args, 5), Colour(argc, args, 6),
                            LooseFloat(argc, args, 7));
}

void F_DrawBackgroundStretched(ScriptValue*, CInstance*, CInstance*, int argc, ScriptValue* args)
{
    // Both stretched background forms call DrawStretched; this one supplies white and the draw
    // alpha itself.
    if (CBackground* background = BackgroundArgument(argc, args))
        background->DrawStretched(LooseFloat(argc, args, 1), LooseFloat(argc, args, 2), LooseFloat(argc, args, 3),
                                  LooseFloat(argc, args, 4), WHITE, GR_Draw_GetAlpha());
}

void F_DrawBackgroundStretchedExt(ScriptValue*, CInstance*, CInstance*, int argc, ScriptValue* args)
{
    if (CBackground* background = BackgroundArgument(argc, args))
        background->DrawStretched(LooseFloat(argc, args, 1), LooseFloat(argc, args, 2), LooseFloat(argc, args, 3),
                                  LooseFloat(argc, args, 4), Colour(argc, args, 5), LooseFloat(argc, args, 6));
}

void F_DrawBackgroundPart(ScriptValue*, CInstance*, CInstance*, int argc, ScriptValue* args)
{
    // Backgrounds have no counterpart to RefusedKind, so existence is the only condition checked
    // before a part is drawn.
    if (CBackground* background = BackgroundArgument(argc, args))
        background->DrawPart(LooseFloat(argc, args, 1), LooseFloat(argc, args, 2), LooseFloat(argc, args, 3),
                             LooseFloat(argc, args, 4), LooseFloat(argc, args, 5), LooseFloat(argc, args, 6), 1.0f,
                             1.0f, WHITE, GR_Draw_GetAlpha());
}

void F_DrawBackgroundPartExt(ScriptValue*, CInstance*, CInstance*, int argc, ScriptValue* args)
{
    // Scales sit at 7 and 8, colour at 9 and alpha at 10, each one place before its position in
    // draw_sprite_part_ext.
    if (CBackground* background = BackgroundArgument(argc, args))
        background->DrawPart(LooseFloat(argc, args, 1), LooseFloat(argc, args, 2), LooseFloat(argc, args, 3),
                             LooseFloat(argc, args, 4), LooseFloat(argc, args, 5), LooseFloat(argc, args, 6),
                             LooseFloat(argc, args, 7), LooseFloat(argc, args, 8), Colour(argc, args, 9),
                             LooseFloat(argc, args, 10));
}

void F_DrawBackgroundGeneral(ScriptValue*, CInstance*, CInstance*, int argc, ScriptValue* args)
{
    // The corner colours are arguments 10 to 13 and keep their order on the way to DrawGeneral;
    // swapping two would move a colour to another corner.
    if (CBackground* background = BackgroundArgument(argc, args))
        background->DrawGeneral(LooseFloat(argc, args, 1), LooseFloat(argc, args, 2), LooseFloat(argc, args, 3),
                                LooseFloat(argc, args, 4), LooseFloat(argc, args, 5), LooseFloat(argc, args, 6),
                                LooseFloat(argc, args, 7), LooseFloat(argc, args, 8), LooseFloat(argc, args, 9),
                                Colour(argc, args, 10), Colour(argc, args, 11), Colour(argc, args, 12),
                                Colour(argc, args, 13), LooseFloat(argc, args, 14));
}

void F_DrawBackgroundTiled(ScriptValue*, CInstance*, CInstance*, int argc, ScriptValue* args)
{
    // Written as an early return, since the room area has to be fetched between the lookup and the
    // draw.
    CBackground* background = BackgroundArgument(argc, args);
    if (background == nullptr)
        return;
    const RoomArea area = CurrentRoomArea();
    background->DrawTiled(LooseFloat(argc, args, 1), LooseFloat(argc, args, 2), 1.0f, 1.0f, true, true, 0.0f, 0.0f,
                          area.width, area.height, WHITE, GR_Draw_GetAlpha());
}

void F_DrawBackgroundTiledExt(ScriptValue*, CInstance*, CInstance*, int argc, ScriptValue* args)
{
    CBackground* background = BackgroundArgument(argc, args);
    if (background == nullptr)
        return;
    const RoomArea area = CurrentRoomArea();
    // The scales come from the script here, but the area is still the whole room, or 0 by 0 when
    // none is current.
    background->DrawTiled(LooseFloat(argc, args, 1), LooseFloat(argc, args, 2), LooseFloat(argc, args, 3),
                          LooseFloat(argc, args, 4), true, true, 0.0f, 0.0f, area.width, area.height,
                          Colour(argc, args, 5), LooseFloat(argc, args, 6));
}

// ---------------------------------------------------------------------------
// Surfaces
// ---------------------------------------------------------------------------

void F_DrawSurface(ScriptValue*, CInstance*, CInstance*, int argc, ScriptValue* args)
{
    // Filled in by SurfaceArgument; the 0 is never drawn with, because the draw runs only after a
    // true answer.
    int32_t id = 0;
    if (SurfaceArgument(argc, args, &id))
        Surface_Draw(id, LooseFloat(argc, args, 1), LooseFloat(argc, args, 2));
}

void F_DrawSurfaceExt(ScriptValue*, CInstance*, CInstance*, int argc, ScriptValue* args)
{
    int32_t id = 0;
    if (SurfaceArgument(argc, args, &id))
        Surface_DrawExt(id, LooseFloat(argc, args, 1), LooseFloat(argc, args, 2), LooseFloat(argc, args, 3),
                        LooseFloat(argc, args, 4), LooseFloat(argc, args, 5), Colour(argc, args, 6),
                        LooseFloat(argc, args, 7));
}

void F_DrawSurfaceStretched(ScriptValue*, CInstance*, CInstance*, int argc, ScriptValue* args)
{
    int32_t id = 0;
    // The existence check comes first, so the stretched draw's own result, if it has one, is not
    // consulted.
    if (SurfaceArgument(argc, args, &id))
        Surface_DrawStretched(id, LooseFloat(argc, args, 1), LooseFloat(argc, args, 2), LooseFloat(argc, args, 3),
                              LooseFloat(argc, args, 4), WHITE, GR_Draw_GetAlpha());
}

void F_DrawSurfaceStretchedExt(ScriptValue*, CInstance*, CInstance*, int argc, ScriptValue* args)
{
    int32_t id = 0;
    if (SurfaceArgument(argc, args, &id))
        Surface_DrawStretched(id, LooseFloat(argc, args, 1), LooseFloat(argc, args, 2), LooseFloat(argc, args, 3),
                              LooseFloat(argc, args, 4), Colour(argc, args, 5), LooseFloat(argc, args, 6));
}

void F_DrawSurfacePart(ScriptValue*, CInstance*, CInstance*, int argc, ScriptValue* args)
{
    // No check is made beforehand: the draw is attempted and a false answer is what triggers the
    // report. Truncating the id means 2.7 names surface 2 here but surface 3 in draw_surface. The
    // arguments and the draw alpha are read even if the surface turns out to be missing.
    if (!Surface_DrawPart(LooseTruncated(argc, args, 0), LooseFloat(argc, args, 1), LooseFloat(argc, args, 2),
                          LooseFloat(argc, args, 3), LooseFloat(argc, args, 4), LooseFloat(argc, args, 5),
                          LooseFloat(argc, args, 6), 1.0f, 1.0f, WHITE, GR_Draw_GetAlpha()))
        ReportError(NO_SURFACE, false);
}

void F_DrawSurfacePartExt(ScriptValue*, CInstance*, CInstance*, int argc, ScriptValue* args)
{
    // Follows the same attempt-then-report order as the short form, so adding SurfaceArgument in
    // front would report a missing surface twice.
    if (!Surface_DrawPart(LooseTruncated(argc, args, 0), LooseFloat(argc, args, 1), LooseFloat(argc, args, 2),
                          LooseFloat(argc, args, 3), LooseFloat(argc, args, 4), LooseFloat(argc, args, 5),
                          LooseFloat(argc, args, 6), LooseFloat(argc, args, 7), LooseFloat(argc, args, 8),
                          Colour(argc, args, 9), LooseFloat(argc, args, 10)))
        ReportError(NO_SURFACE, false);
}

void F_DrawSurfaceGeneral(ScriptValue*, CInstance*, CInstance*, int argc, ScriptValue* args)
{
    int32_t id = 0;
    // Back to the rounded id and the check up front, unlike the part forms. The argument positions
    // match draw_background_general, with alpha at 14.
    if (SurfaceArgument(argc, args, &id))
        Surface_DrawGeneral(id, LooseFloat(argc, args, 1), LooseFloat(argc, args, 2), LooseFloat(argc, args, 3),
                            LooseFloat(argc, args, 4), LooseFloat(argc, args, 5), LooseFloat(argc, args, 6),
                            LooseFloat(argc, args, 7), LooseFloat(argc, args, 8), LooseFloat(argc, args, 9),
                            Colour(argc, args, 10), Colour(argc, args, 11), Colour(argc, args, 12),
                            Colour(argc, args, 13), LooseFloat(argc, args, 14));
}

void F_DrawSurfaceTiled(ScriptValue*, CInstance*, CInstance*, int argc, ScriptValue* args)
{
    int32_t id = 0;
    if (!SurfaceArgument(argc, args, &id))
        return;
    const RoomArea area = CurrentRoomArea();
    // Scale 1 and the room rectangle are fixed here, as in the sprite and background versions, so
    // a change to tiling defaults has to be made in all three.
    Surface_DrawTiled(id, LooseFloat(argc, args, 1), LooseFloat(argc, args, 2), 1.0f, 1.0f, true, true, 0.0f, 0.0f,
                      area.width, area.height, WHITE, GR_Draw_GetAlpha());
}

void F_DrawSurfaceTiledExt(ScriptValue*, CInstance*, CInstance*, int argc, ScriptValue* args)
{
    int32_t id = 0;
    if (!SurfaceArgument(argc, args, &id))
        return;
    const RoomArea area = CurrentRoomArea();
    // Arguments 3 and 4 are the scales, then colour at 5 and alpha at 6, the same layout as
    // draw_background_tiled_ext.
    Surface_DrawTiled(id, LooseFloat(argc, args, 1), LooseFloat(argc, args, 2), LooseFloat(argc, args, 3),
                      LooseFloat(argc, args, 4), true, true, 0.0f, 0.0f, area.width, area.height, Colour(argc, args, 5),
                      LooseFloat(argc, args, 6));
}
