/*
 * Carries out the script calls that query, change, create, copy and save sprites. A call reads its
 * arguments by position through the Loose helpers, finds its sprite by index, and then works on
 * the CSprite or hands the index to a Sprite_ function; most of the answers go back through
 * result. The helpers in the unnamed namespace hold the checks and argument layouts that several
 * calls share. Setters that alter the origin, bounding box or precise flag finish by marking the
 * room's instances that use the sprite, because those instances keep bounding boxes of their own.
 * Pixels captured from the screen or a surface travel as an owned TBitmap, which may be null and
 * is released once the sprite has been built or extended.
 */
#include "Files/Function/Function_ResourceSprite.h"
#include "Files/Code/Code_Console.h"
#include "Files/Code/Code_Error.h"
#include "Files/Function/Function_ResourceInternal.h"
#include "Files/Graphics_API/Graphics_Surface.h"
#include "Files/Image/Image_Bitmap32.h"
#include "Files/Image/Image_Decode.h"
#include "Files/Object/Instance_Class.h"
#include "Files/Room/Room_Class.h"
#include "Files/Sprite/Sprite_Class.h"
#include "Files/Sprite/Sprite_Main.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <memory>

// Sits outside the unnamed namespace, so other source files can link to it. It writes to the debug
// console and does not go through ReportError.
void Resource_LogUnsupported()
{
    DebugConsole->Output("unsupported function");
}

namespace {

// Null means there is no sprite at that index, and each caller tests for it. Callers that also
// need the number itself read it with LooseInt and call Sprite_Get directly.
CSprite* SpriteArg(int argc, const ScriptValue* args, int index)
{
    return Sprite_Get(LooseInt(argc, args, index));
}

// Every instance of the room that shows the sprite or has it as its mask,
// active or deactivated, recomputes its bounding box when next asked.
void Sprite_MarkUsersDirty(int32_t sprite)
{
    // With no current room there are no instance lists to walk.
    if (CurrentRoom == nullptr)
        return;
    // The mask index is compared as well as the sprite index, since an instance can be drawn with
    // one sprite and collide with another. Only a flag is set here, so a script that changes a
    // sprite several times in a row does not pay for a recomputation each time.
    for (RoomInstanceList* chain : {&CurrentRoom->active, &CurrentRoom->deactivated})
        for (CInstance* instance = chain->first; instance != nullptr; instance = instance->next)
            if (instance->spriteIndex == sprite || instance->maskIndex == sprite)
                instance->bboxDirty = true;
}

// A getter: the field of an existing sprite, -1 otherwise.
template <typename Field> void SpriteField(ScriptValue* result, int argc, const ScriptValue* args, Field field)
{
    // The default is written first, so a missing sprite needs no branch of its own. Every field
    // leaves as a double, the form in which a script receives numbers.
    SetReal(result, -1.0);
    if (const CSprite* sprite = SpriteArg(argc, args, 0))
        SetReal(result, static_cast<double>(field(*sprite)));
}

// Writes width x height pixels of a bitmap made by CBitmap32::ToTBitmap.
void SaveBitmap(const char* name, TBitmap& bitmap)
{
    // Only the address of row 0 is fetched, and it is passed on as the start of the whole image.
    // This relies on the rows lying one after another in memory from row 0. Neither call's outcome
    // is looked at, so a failed write is not reported to the script.
    uint8_t* row = nullptr;
    (void)bitmap.GetScanLine(0, &row, nullptr);
    (void)write_png_file(name, row, bitmap.GetWidth(), bitmap.GetHeight());
}

// The checks of sprite_save and sprite_save_strip: the sprite, or null
// after the report.
CSprite* SpriteToSave(int argc, const ScriptValue* args, int fileIndex, const char* member)
{
    // The checks run in the order sprite, file name, kind, and the first that fails is the only
    // one reported. The position of the file name differs between the two callers: 1 for
    // sprite_save_strip, 2 for sprite_save.
    CSprite* sprite = SpriteArg(argc, args, 0);
    if (sprite == nullptr) {
        ReportError("Trying to save non-existing sprite bitmap.", false);
        return nullptr;
    }
    const char* name = LooseText(argc, args, fileIndex);
    // The null test has to come first, because the second test reads the first character.
    if (name == nullptr || name[0] == '\0') {
        ReportError("Trying to save sprite bitmap to empty image file name.", false);
        return nullptr;
    }
    // Both callers go on to use pixel frames, so every kind except bitmap stops here.
    if (sprite->kind != SPRITE_KIND_BITMAP) {
        char message[96];
        std::snprintf(message, sizeof message, "%s: not supported for vector sprites", member);
        ReportError(message, false);
        return nullptr;
    }
    return sprite;
}

// The kind checks shared by sprite_assign and sprite_merge.
bool KindsAllowCopy(const CSprite& destination, const CSprite& source, const char* member)
{
    const char* text = nullptr;
    // The first match wins, and the vector tests come before the skeleton tests. A skeleton
    // destination with a vector source is therefore reported as a vector source. A null text after
    // the chain means that the copy may go ahead.
    if (destination.kind == SPRITE_KIND_VECTOR)
        text = "not supported for vector sprites - destination sprite is a vector sprite";
    else if (source.kind == SPRITE_KIND_VECTOR)
        text = "not supported for vector sprites - source sprite is a vector sprite";
    else if (destination.kind == SPRITE_KIND_SKELETON)
        text = "not supported for skeleton based sprites - destination sprite is a skeleton sprite";
    else if (source.kind == SPRITE_KIND_SKELETON)
        text = "not supported for skeleton based sprites - source sprite is a skeleton sprite";
    if (text == nullptr)
        return true;
    // The longest text has 82 characters; with "sprite_assign: " in front it makes 97, well inside
    // the buffer. A longer member name would be cut by snprintf, not overrun the array.
    char message[160];
    std::snprintf(message, sizeof message, "%s: %s", member, text);
    ReportError(message, false);
    return false;
}

// The settings of a sprite made from pixels.
struct NewSpriteForm
{
    // ReadNewSpriteForm fills these fields by position. Swapping two of the flags here would still
    // compile and would silently exchange their meaning, so the order must match both of its
    // return statements.
    bool precise, transparent, smooth, preload, keepAlpha;
    int32_t originX, originY;
};

// The settings of sprite_create_from_screen/surface after the rectangle
// (from argument `first` on). The current form gives transparent, smooth
// and the origin (precise on, keep alpha the inverse of transparent); the
// older one precise, transparent, smooth, preload and the origin.
NewSpriteForm ReadNewSpriteForm(int argc, const ScriptValue* args, int first, bool current, bool currentPreload,
                                bool olderKeepAlpha)
{
    // The caller decides which form applies from its argument count. With first = 4 the current
    // form reads arguments 4 to 7, eight in all, and the older form reads 4 to 9, ten in all.
    if (current) {
        // Read once and used twice, so that the transparent and keep alpha settings stay
        // opposites.
        const bool transparent = LooseFlagAbove(argc, args, first);
        return {true,
                transparent,
                LooseFlagAbove(argc, args, first + 1),
                currentPreload,
                !transparent,
                LooseInt(argc, args, first + 2),
                LooseInt(argc, args, first + 3)};
    }
    // Here keep alpha has no argument of its own, so the caller supplies it: false for the screen,
    // true for a surface.
    return {LooseFlagAbove(argc, args, first),
            LooseFlagAbove(argc, args, first + 1),
            LooseFlagAbove(argc, args, first + 2),
            LooseFlagAbove(argc, args, first + 3),
            olderKeepAlpha,
            LooseInt(argc, args, first + 4),
            LooseInt(argc, args, first + 5)};
}

// Appends an empty sprite (its index is the result) and gives it the
// bitmap's pixels as its one frame, when there is a bitmap.
void CreateSprite(ScriptValue* result, std::unique_ptr<TBitmap> bitmap, const NewSpriteForm& form)
{
    // The index is answered before the bitmap is tested. A capture that yields nothing still
    // leaves a new, empty sprite in the table, and the script receives its index.
    const int32_t index = Sprite_AddEmpty();
    SetReal(result, index);
    if (bitmap == nullptr)
        return;
    // The origin comes before keep alpha in this call, unlike the field order of NewSpriteForm.
    // The bitmap is passed by reference and destroyed when this function returns.
    Sprite_Get(index)->CreateFromBitmap(*bitmap, form.precise, form.transparent, form.smooth, form.preload,
                                        form.originX, form.originY, form.keepAlpha);
}

// The existing bitmap sprite that sprite_add_from_screen/surface extend, or
// null after the report.
CSprite* SpriteToExtend(int argc, const ScriptValue* args, const char* member)
{
    // Argument 0 is the sprite in both callers, and their capture arguments start at 1. The check
    // comes before the capture, so a refused call never grabs any pixels.
    CSprite* sprite = SpriteArg(argc, args, 0);
    if (sprite == nullptr) {
        ReportError("Trying to add to non-existing sprite.", false);
        return nullptr;
    }
    if (sprite->kind != SPRITE_KIND_BITMAP) {
        char message[96];
        std::snprintf(message, sizeof message, "%s: not supported with vector sprites", member);
        ReportError(message, false);
        return nullptr;
    }
    return sprite;
}

} // namespace

// The index goes on without a check here; a missing sprite is left to Sprite_GetName and
// SetTextResult.
RESOURCE_BUILTIN(F_SpriteGetName)
{
    SetTextResult(result, Sprite_GetName(LooseInt(argc, args, 0)));
}

RESOURCE_BUILTIN(F_SpriteExists)
{
    SetFlagResult(result, SpriteArg(argc, args, 0) != nullptr);
}

// This getter and those down to F_SpriteGetPrecise differ only in the small function they pass to
// SpriteField, which does the lookup and supplies the default.
RESOURCE_BUILTIN(F_SpriteGetNumber)
{
    SpriteField(result, argc, args, [](const CSprite& s) { return s.frameCount; });
}

RESOURCE_BUILTIN(F_SpriteGetWidth)
{
    SpriteField(result, argc, args, [](const CSprite& s) { return s.width; });
}

RESOURCE_BUILTIN(F_SpriteGetHeight)
{
    SpriteField(result, argc, args, [](const CSprite& s) { return s.height; });
}

// The flag is turned into 1 or 0, which keeps it distinct from the -1 of a missing sprite.
RESOURCE_BUILTIN(F_SpriteGetTransparent)
{
    SpriteField(result, argc, args, [](const CSprite& s) { return s.transparent ? 1 : 0; });
}

RESOURCE_BUILTIN(F_SpriteGetSmooth)
{
    SpriteField(result, argc, args, [](const CSprite& s) { return s.smooth ? 1 : 0; });
}

RESOURCE_BUILTIN(F_SpriteGetPreload)
{
    SpriteField(result, argc, args, [](const CSprite& s) { return s.preload ? 1 : 0; });
}

// An origin may itself be -1, the same number a missing sprite gives. A script that has to tell
// them apart can ask sprite_exists first.
RESOURCE_BUILTIN(F_SpriteGetXOffset)
{
    SpriteField(result, argc, args, [](const CSprite& s) { return s.originX; });
}

RESOURCE_BUILTIN(F_SpriteGetYOffset)
{
    SpriteField(result, argc, args, [](const CSprite& s) { return s.originY; });
}

RESOURCE_BUILTIN(F_SpriteGetBBoxMode)
{
    SpriteField(result, argc, args, [](const CSprite& s) { return s.bboxMode; });
}

// The four edges come from the sprite's own box, in the sprite's coordinates, not from the box of
// an instance in the room.
RESOURCE_BUILTIN(F_SpriteGetBBoxLeft)
{
    SpriteField(result, argc, args, [](const CSprite& s) { return s.bbox.left; });
}

RESOURCE_BUILTIN(F_SpriteGetBBoxRight)
{
    SpriteField(result, argc, args, [](const CSprite& s) { return s.bbox.right; });
}

RESOURCE_BUILTIN(F_SpriteGetBBoxTop)
{
    SpriteField(result, argc, args, [](const CSprite& s) { return s.bbox.top; });
}

RESOURCE_BUILTIN(F_SpriteGetBBoxBottom)
{
    SpriteField(result, argc, args, [](const CSprite& s) { return s.bbox.bottom; });
}

RESOURCE_BUILTIN(F_SpriteGetPrecise)
{
    SpriteField(result, argc, args, [](const CSprite& s) { return s.precise ? 1 : 0; });
}

RESOURCE_BUILTIN(F_SpriteCollisionMask)
{
    CSprite* sprite = SpriteArg(argc, args, 0);
    if (sprite == nullptr) {
        ReportError("Trying to save non-existing sprite bitmap.", false);
        return;
    }
    // Masks are built here for bitmap sprites alone; other kinds are turned away before anything
    // is changed.
    if (sprite->kind != SPRITE_KIND_BITMAP) {
        ReportError("sprite_collision_mask: not supported for vector sprites", false);
        return;
    }
    // The field is written directly, without the SetPrecise call that F_SpriteSetPrecise makes,
    // and the SetCollisionMask call below then receives the mask settings.
    sprite->precise = true;
    // Arguments 3 to 6 fill the box in the order of BoundingBox's fields. They are read into a
    // named value because they sit between the mode, argument 2, and the last two settings,
    // arguments 7 and 8.
    const BoundingBox box{LooseInt(argc, args, 3), LooseInt(argc, args, 4), LooseInt(argc, args, 5),
                          LooseInt(argc, args, 6)};
    sprite->SetCollisionMask(LooseFlagAbove(argc, args, 1), LooseInt(argc, args, 2), box, LooseInt(argc, args, 7),
                             LooseInt(argc, args, 8));
}

// Answers 0 without reading its arguments, so it accepts any sprite index, existing or not.
RESOURCE_BUILTIN(F_SpriteCacheIgnored)
{
    SetReal(result, 0.0);
}

RESOURCE_BUILTIN(F_SpriteSetOffset)
{
    // The index is kept beside the pointer because instances refer to their sprite by number, and
    // Sprite_MarkUsersDirty compares against that number.
    const int32_t index = LooseInt(argc, args, 0);
    CSprite* sprite = Sprite_Get(index);
    if (sprite == nullptr)
        return;
    sprite->originX = LooseInt(argc, args, 1);
    sprite->originY = LooseInt(argc, args, 2);
    // NOTE: the culling radius is measured from the origin; a moved origin
    // with the old radius would cull a sprite that is still on screen.
    sprite->ComputeBoundingRadius();
    // An instance's box is placed relative to the sprite's origin, so moving the origin makes the
    // stored boxes out of date.
    Sprite_MarkUsersDirty(index);
}

RESOURCE_BUILTIN(F_SpriteSetBBoxMode)
{
    const int32_t index = LooseInt(argc, args, 0);
    CSprite* sprite = Sprite_Get(index);
    if (sprite == nullptr)
        return;
    // The mode can change the sprite's box, so the instances that use it are marked afterwards.
    sprite->SetBBoxMode(LooseInt(argc, args, 1));
    Sprite_MarkUsersDirty(index);
}

RESOURCE_BUILTIN(F_SpriteSetBBox)
{
    const int32_t index = LooseInt(argc, args, 0);
    CSprite* sprite = Sprite_Get(index);
    if (sprite == nullptr)
        return;
    // Arguments 1 to 4 follow the order of BoundingBox's fields. A missing sprite has already
    // returned without a report, as in the other simple setters.
    sprite->SetBoundingBox(
        {LooseInt(argc, args, 1), LooseInt(argc, args, 2), LooseInt(argc, args, 3), LooseInt(argc, args, 4)});
    Sprite_MarkUsersDirty(index);
}

RESOURCE_BUILTIN(F_SpriteSetPrecise)
{
    const int32_t index = LooseInt(argc, args, 0);
    CSprite* sprite = Sprite_Get(index);
    if (sprite == nullptr)
        return;
    const bool precise = LooseFlag(argc, args, 1);
    // Only switching precise on is restricted. A sprite that is not a bitmap needs masks already
    // present, while switching it off passes for every kind, and a bitmap sprite passes either
    // way.
    if (precise && sprite->kind != SPRITE_KIND_BITMAP && !sprite->masksPresent) {
        ReportError("sprite_set_precise: can't set precise collision on vector sprite with no collision masks "
                    "generated",
                    false);
        return;
    }
    sprite->SetPrecise(precise);
    Sprite_MarkUsersDirty(index);
}

RESOURCE_BUILTIN(F_SpriteSetAlphaFromSprite)
{
    CSprite* sprite = SpriteArg(argc, args, 0);
    const CSprite* source = SpriteArg(argc, args, 1);
    // A missing sprite on either side ends the call silently, whereas a wrong kind is reported
    // below.
    if (sprite == nullptr || source == nullptr)
        return;
    if (sprite->kind != SPRITE_KIND_BITMAP) {
        ReportError("sprite_set_alpha_from_sprite: not supported with vector sprites - sprite to change is a vector "
                    "sprite",
                    false);
        return;
    }
    if (source->kind != SPRITE_KIND_BITMAP) {
        ReportError("sprite_set_alpha_from_sprite: not supported with vector sprites - sprite to derive transparency "
                    "from is a vector sprite",
                    false);
        return;
    }
    // The source is only read; the alpha of the first sprite is what changes.
    sprite->SetAlphaFromSprite(*source);
}

RESOURCE_BUILTIN(F_SpriteAdd)
{
    const char* file = LooseText(argc, args, 0);
    const int32_t frames = LooseInt(argc, args, 1);
    int32_t index = -1;
    // Six arguments mean the current form: file, frames, transparent, smooth and the origin, with
    // precise and preload fixed at false. Any other count is read as the older form, whose last
    // argument is number 7.
    if (argc == 6) {
        index = Sprite_Add(file, frames, false, LooseFlag(argc, args, 2), LooseFlagAbove(argc, args, 3), false,
                           LooseInt(argc, args, 4), LooseInt(argc, args, 5));
    } else {
        // The older form: precise, transparent, smooth and preload given.
        index =
            Sprite_Add(file, frames, LooseFlag(argc, args, 2), LooseFlag(argc, args, 3), LooseFlagAbove(argc, args, 4),
                       LooseFlagAbove(argc, args, 5), LooseInt(argc, args, 6), LooseInt(argc, args, 7));
    }
    SetReal(result, index);
}

RESOURCE_BUILTIN(F_SpriteCreateFromScreen)
{
    // The four rectangle arguments come first, so eight arguments in total mark the current form
    // (4 + 4). That form turns preload on for screen captures.
    const NewSpriteForm form = ReadNewSpriteForm(argc, args, 4, argc == 8, true, false);
    CreateSprite(result,
                 GR_GrabScreenBitmap(LooseInt(argc, args, 0), LooseInt(argc, args, 1), LooseInt(argc, args, 2),
                                     LooseInt(argc, args, 3)),
                 form);
}

RESOURCE_BUILTIN(F_SpriteCreateFromSurface)
{
    // The surface index goes before the rectangle, which moves everything along by one: nine
    // arguments mark the current form (5 + 4). Preload is off here, unlike in the screen version.
    const NewSpriteForm form = ReadNewSpriteForm(argc, args, 5, argc == 9, false, true);
    CreateSprite(result,
                 Surface_GetBitmap(LooseInt(argc, args, 0), LooseInt(argc, args, 1), LooseInt(argc, args, 2),
                                   LooseInt(argc, args, 3), LooseInt(argc, args, 4)),
                 form);
}

RESOURCE_BUILTIN(F_SpriteAddFromScreen)
{
    CSprite* sprite = SpriteToExtend(argc, args, "sprite_add_from_screen");
    if (sprite == nullptr)
        return;
    std::unique_ptr<TBitmap> bitmap = GR_GrabScreenBitmap(LooseInt(argc, args, 1), LooseInt(argc, args, 2),
                                                          LooseInt(argc, args, 3), LooseInt(argc, args, 4));
    // Without captured pixels the sprite keeps the frames it had, and nothing is reported.
    if (bitmap == nullptr)
        return;
    // Used twice below: as the transparent setting and, inverted, as the last argument.
    const bool transparent = LooseFlagAbove(argc, args, 5);
    (void)sprite->AddFrame(*bitmap, transparent, LooseFlagAbove(argc, args, 6), !transparent);
}

RESOURCE_BUILTIN(F_SpriteAddFromSurface)
{
    CSprite* sprite = SpriteToExtend(argc, args, "sprite_add_from_surface");
    if (sprite == nullptr)
        return;
    std::unique_ptr<TBitmap> bitmap =
        Surface_GetBitmap(LooseInt(argc, args, 1), LooseInt(argc, args, 2), LooseInt(argc, args, 3),
                          LooseInt(argc, args, 4), LooseInt(argc, args, 5));
    // A surface that gives no bitmap leaves the sprite as it was, without a report.
    if (bitmap == nullptr)
        return;
    const bool transparent = LooseFlagAbove(argc, args, 6);
    (void)sprite->AddFrame(*bitmap, transparent, LooseFlagAbove(argc, args, 7), !transparent);
}

RESOURCE_BUILTIN(F_SpriteReplace)
{
    // Set first so that each refusal below can simply return with 0.
    SetReal(result, 0.0);
    const int32_t index = LooseInt(argc, args, 0);
    if (!Sprite_Exists(index)) {
        ReportError("Trying to replace non-existing sprite.", false);
        return;
    }
    // The count is settled before the types, and it also decides which of the two layouts is read
    // further down.
    if (argc != 7 && argc != 9) {
        ReportError("sprite_replace: illegal argument count", false);
        return;
    }
    // Stricter than the other calls, which leave conversion to the Loose helpers: argument 1 must
    // be a string and all others real numbers. A frame count passed as the text "4" is refused
    // here.
    for (int i = 0; i < argc; ++i) {
        if (args[i].Kind() != (i == 1 ? VALUE_STRING : VALUE_REAL)) {
            ReportError("sprite_replace: illegal argument type", false);
            return;
        }
    }
    const char* file = LooseText(argc, args, 1);
    const int32_t frames = LooseInt(argc, args, 2);
    bool loaded = false;
    // Seven arguments are file, frames, two flags and two final numbers after the index, with the
    // remaining two settings fixed at true. Nine arguments supply all four settings themselves.
    if (argc == 7) {
        loaded = Sprite_Replace(index, file, frames, true, LooseFlagAbove(argc, args, 3), LooseFlagAbove(argc, args, 4),
                                true, LooseInt(argc, args, 5), LooseInt(argc, args, 6));
    } else {
        loaded = Sprite_Replace(index, file, frames, LooseFlag(argc, args, 3), LooseFlag(argc, args, 4),
                                LooseFlagAbove(argc, args, 5), LooseFlagAbove(argc, args, 6), LooseInt(argc, args, 7),
                                LooseInt(argc, args, 8));
    }
    SetFlagResult(result, loaded);
}

RESOURCE_BUILTIN(F_SpriteUnsupported)
{
    SetReal(result, -1.0);
    Resource_LogUnsupported();
}

RESOURCE_BUILTIN(F_SpriteSaveStrip)
{
    const CSprite* sprite = SpriteToSave(argc, args, 1, "sprite_save_strip");
    // A sprite without frames is skipped silently, since a strip with no width could not be
    // written.
    if (sprite == nullptr || sprite->frameCount <= 0 || sprite->frames.empty())
        return;
    const int32_t width = sprite->width, height = sprite->height;
    // The frames stand side by side in one row: three frames of 32 x 16 make a strip of 96 x 16.
    // Where a frame is smaller than its cell, the fill value stays visible.
    CBitmap32 strip(width * sprite->frameCount, height, 0xFF000000u);
    // The copy below works out its offsets from these dimensions, so a strip of any other size
    // must not be written to.
    if (!strip.IsValid() || strip.GetWidth() != width * sprite->frameCount || strip.GetHeight() != height)
        return;
    for (int32_t n = 0; n < sprite->frameCount; ++n) {
        // The frame count and the stored frames are separate fields, so each frame is checked
        // before use. One missing or invalid frame abandons the whole strip, and no file is
        // written.
        if (static_cast<size_t>(n) >= sprite->frames.size() || !sprite->frames[static_cast<size_t>(n)].IsValid())
            return;
        const CBitmap32& frame = sprite->frames[static_cast<size_t>(n)];
        // Each row of the frame goes to its own columns of the strip, cut
        // to the sprite's size should a frame be larger.
        const int32_t columns = std::min(frame.GetWidth(), width);
        const int32_t rows = std::min(frame.GetHeight(), height);
        for (int32_t y = 0; y < rows; ++y) {
            // Offsets are counted in pixels and only the length in bytes. In the 96-wide strip of
            // 32-wide frames, row 1 of frame 2 starts at 1 * 96 + 2 * 32 = 160. The source uses
            // the frame's own width as its row step, since that may differ from the sprite's.
            std::memcpy(strip.GetPixels() + static_cast<size_t>(y) * static_cast<size_t>(strip.GetWidth()) +
                            static_cast<size_t>(n) * static_cast<size_t>(width),
                        frame.GetPixels() + static_cast<size_t>(y) * static_cast<size_t>(frame.GetWidth()),
                        static_cast<size_t>(columns) * sizeof(uint32_t));
        }
    }
    std::unique_ptr<TBitmap> bitmap = strip.ToTBitmap();
    if (bitmap != nullptr)
        SaveBitmap(LooseText(argc, args, 1), *bitmap);
}

RESOURCE_BUILTIN(F_SpriteDelete)
{
    SetReal(result, 0.0);
    const int32_t index = LooseInt(argc, args, 0);
    // Checked here so that a wrong index gets its own message; a failure inside Sprite_Delete
    // shows only as a 0 result.
    if (!Sprite_Exists(index)) {
        ReportError("Trying to delete non-existing sprite.", false);
        return;
    }
    SetFlagResult(result, Sprite_Delete(index));
}

RESOURCE_BUILTIN(F_SpriteDuplicate)
{
    SetReal(result, 0.0);
    const int32_t index = LooseInt(argc, args, 0);
    const CSprite* sprite = Sprite_Get(index);
    if (sprite == nullptr) {
        ReportError("Trying to duplicate non-existing sprite.", false);
        return;
    }
    // There is just one sprite to check, so the kinds are tested here and not through
    // KindsAllowCopy, which compares a pair.
    if (sprite->kind == SPRITE_KIND_VECTOR) {
        ReportError("sprite_duplicate: not supported for vector sprites", false);
        return;
    }
    if (sprite->kind == SPRITE_KIND_SKELETON) {
        ReportError("sprite_duplicate: not supported for skeleton based sprites", false);
        return;
    }
    // Replaces the 0 set at the start with what Sprite_Duplicate answers.
    SetReal(result, Sprite_Duplicate(index));
}

RESOURCE_BUILTIN(F_SpriteAssign)
{
    SetReal(result, 0.0);
    const int32_t destination = LooseInt(argc, args, 0), source = LooseInt(argc, args, 1);
    // The pointers serve only the checks; the copy itself is done by index.
    const CSprite* to = Sprite_Get(destination);
    const CSprite* from = Sprite_Get(source);
    if (to == nullptr) {
        ReportError("Cannot assign to non-existing sprite", false);
        return;
    }
    if (from == nullptr) {
        ReportError("Cannot assign from non-existing sprite", false);
        return;
    }
    // KindsAllowCopy has already reported the reason when it answers false.
    if (!KindsAllowCopy(*to, *from, "sprite_assign"))
        return;
    // The result stays 0 whether or not the copy succeeds, so a failure is told through this
    // report alone.
    if (!Sprite_Assign(destination, source))
        ReportError("Error assigning a sprite.", false);
}

// Unlike sprite_assign, this works on the sprites directly: the first is changed and the second
// only read.
RESOURCE_BUILTIN(F_SpriteMerge)
{
    CSprite* to = SpriteArg(argc, args, 0);
    const CSprite* from = SpriteArg(argc, args, 1);
    if (to == nullptr) {
        ReportError("Trying to merge to non-existing sprite.", false);
        return;
    }
    if (from == nullptr) {
        ReportError("Trying to merge from non-existing sprite.", false);
        return;
    }
    if (!KindsAllowCopy(*to, *from, "sprite_merge"))
        return;
    to->Merge(*from);
}

RESOURCE_BUILTIN(F_SpriteSave)
{
    const CSprite* sprite = SpriteToSave(argc, args, 2, "sprite_save");
    if (sprite == nullptr)
        return;
    // Argument 1 selects the frame; the file name follows it as argument 2.
    std::unique_ptr<TBitmap> bitmap = sprite->GetFrameBitmap(LooseInt(argc, args, 1));
    // Even a sprite that passed the checks may have no pixels for this frame. That is noted on the
    // debug console, not raised through ReportError, and no file is written.
    if (bitmap == nullptr) {
        DebugConsole->Output("sprite_save() failed - no bitmap data available\n");
        return;
    }
    SaveBitmap(LooseText(argc, args, 2), *bitmap);
}
