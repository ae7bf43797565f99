/*
 * Script built-ins that hand out textures of sprites, backgrounds and fonts, query and configure
 * textures, and create, read, save and copy surfaces. A handler converts its loosely typed
 * arguments, checks where needed that the resource exists, reports an error if not, and calls the
 * graphics layer. A texture value may be a plain id or a page-entry handle; EntryUvs tells them
 * apart for coordinates and TextureId for queries. Pixel work on surfaces goes through the texture
 * record of the surface, and blocks read back are freed here. A resize of the application surface
 * is only noted in Frame, while other surfaces are resized at once.
 */
#include "Files/Function/Function_GraphicsTexture.h"

#include "Files/Background/Background_Class.h"
#include "Files/Background/Background_Main.h"
#include "Files/Code/Code_Error.h"
#include "Files/Exec/Exec_LooseArgs.h"
#include "Files/Font/Font_Class.h"
#include "Files/Font/Font_Main.h"
#include "Files/Graphics_API/Frame_State.h"
#include "Files/Graphics_API/Graphics_RenderState.h"
#include "Files/Graphics_API/Graphics_Surface.h"
#include "Files/Graphics_API/Graphics_Texture.h"
#include "Files/Graphics_API/Texture_Table.h"
#include "Files/Image/Image_Colour.h"
#include "Files/Image/Image_Decode.h"
#include "Files/Object/Instance_Class.h"
#include "Files/Sprite/Sprite_Class.h"
#include "Files/Sprite/Sprite_Main.h"
#include "Files/Variable/Variable_Builtin.h"
#include "Platform/MemoryManager.h"

#include <cmath>

namespace {

constexpr const char* NO_SPRITE = "Trying to get texture from non-existing sprite.";
constexpr const char* NO_BACKGROUND = "Trying to get texture from non-existing background.";
constexpr const char* NO_FONT = "trying to get texture from non-existing font";
constexpr const char* NO_SURFACE = "Trying to use non-existing surface.";
constexpr const char* BAD_DIMENSIONS = "Invalid surface dimensions";
// The largest side surface_resize accepts.
constexpr double SURFACE_SIDE_LIMIT = 8192.0;

//----------------------------------------------------------------------------
// Resource textures

// The frame argument: negative frames name self's current image.
int32_t FrameArgument(CInstance* self, int32_t frame)
{
    // Without an instance there is no current image to ask for, so a negative frame is passed on
    // unchanged.
    if (frame >= 0 || self == nullptr)
        return frame;
    // The floor comes before the truncation so that negative values also round down: 2.7 gives 2,
    // and -0.5 gives -1 where truncation alone would give 0.
    return TruncateToInt32(std::floor(static_cast<double>(self->imageIndex)));
}

// The texture a script holds counts as a texture id (the whole texture)
// from -1 up to and including the table's count; anything else is a
// page-entry handle.
bool CountsAsTextureId(int64_t texture)
{
    // With a count of 10, the values -1 to 10 are taken as ids and 11 is looked up as a handle.
    return texture >= -1 && texture <= GR_Texture_Count();
}

// The texture coordinates of what a resource's texture handle names: left,
// top, right, bottom, then the offsets and the drawn fractions. False when
// the handle names the whole texture (or nothing this table knows).
bool EntryUvs(int64_t texture, double uvs[8])
{
    // Every path that returns false does so before the first write to uvs. AnswerUvs depends on
    // this to keep its default coordinates.
    if (CountsAsTextureId(texture))
        return false;
    const TPE* entry = TPE_FromHandle(texture);
    const CTexture* record = entry != nullptr ? GR_Texture_GetRecord(entry->Get(TPE::TEXTURE)) : nullptr;
    if (record == nullptr)
        return false;
    // Multiplying by these turns page pixels into fractions of the page. On a page 1024 wide, an
    // entry at x 256 with a crop width of 128 gets left 0.25 and right 0.375.
    const float tw = 1.0f / static_cast<float>(record->Width());
    const float th = 1.0f / static_cast<float>(record->Height());
    const float x = entry->Get(TPE::X), y = entry->Get(TPE::Y);
    uvs[0] = x * tw;
    uvs[1] = y * th;
    // Right and bottom are measured with the crop size, whereas the fractions further down use W
    // and H.
    uvs[2] = (x + static_cast<float>(entry->Get(TPE::CROP_WIDTH))) * tw;
    uvs[3] = (y + static_cast<float>(entry->Get(TPE::CROP_HEIGHT))) * th;
    // The offsets are not divided by the page size, unlike the four coordinates before them.
    uvs[4] = entry->Get(TPE::X_OFFSET);
    uvs[5] = entry->Get(TPE::Y_OFFSET);
    // The cast makes this a floating-point division: a W of 48 in a bound width of 64 gives 0.75.
    uvs[6] = static_cast<double>(entry->Get(TPE::W)) / entry->Get(TPE::BOUND_WIDTH);
    uvs[7] = static_cast<double>(entry->Get(TPE::H)) / entry->Get(TPE::BOUND_HEIGHT);
    return true;
}

// The answer of the _get_uvs built-ins: `count` (4 or 8) coordinates.
void AnswerUvs(ScriptValue* result, int64_t texture, int32_t count)
{
    // The defaults describe a whole texture: corners 0,0 and 1,1, no offset, and drawn fractions
    // of 1. They stand when EntryUvs returns false, so its result can be ignored.
    double uvs[8] = {0.0, 0.0, 1.0, 1.0, 0.0, 0.0, 1.0, 1.0};
    (void)EntryUvs(texture, uvs);
    // With a count of 4 only left, top, right and bottom reach the script; the offsets and
    // fractions are left out.
    ArrayFromReals(result, uvs, count);
}

// The font's texture as a script holds it: its page entry's handle, else
// its own texture id.
int64_t FontTexture(const CFontKV& font)
{
    // Starts as null so that a font for which GetTexture sets no entry falls through to the plain
    // texture id.
    TPE* entry = nullptr;
    const int32_t texture = font.GetTexture(&entry);
    if (entry == nullptr)
        return texture;
    const ScriptHandle handle = TPE_Handle(entry);
    // An entry without a handle answers -1, which CountsAsTextureId accepts as an id, so
    // font_get_uvs then gives the whole-texture defaults.
    return handle != HANDLE_NULL ? handle : -1;
}

//----------------------------------------------------------------------------
// Texture arguments

// The texture id a texture argument names: a page entry's page, else the
// number itself as an id (narrowed to single precision and rounded down, so
// a fraction names the id below it).
int32_t TextureId(int argc, ScriptValue* args, int index)
{
    // A missing argument becomes -1, and the texture call is still made with it.
    if (index >= argc)
        return -1;
    const ScriptHandle value = ArgAsPointer(args, index);
    // A value that resolves to a page entry gives the id of the page the entry lies on, so the
    // size queries describe the whole page and not the sprite's part of it.
    const TextureRef ref = GR_Texture_Resolve(value);
    if (ref.entry != nullptr)
        return ref.id;
    // Single precision holds every whole number only up to 16777216, so 16777217 comes out as
    // 16777216.
    return TruncateToInt32(std::floor(static_cast<double>(static_cast<float>(value))));
}

//----------------------------------------------------------------------------
// Surfaces

// True for an existing surface; a missing one is reported.
bool SurfaceFound(int32_t id)
{
    // The report is made here, so callers only have to return when this is false.
    if (Surface_Exists(id))
        return true;
    ReportError(NO_SURFACE, false);
    return false;
}

// The record of a surface's texture.
CTexture* SurfaceRecord(int32_t id)
{
    // The callers confirm the surface with SurfaceFound before they ask for its record.
    return GR_Texture_GetRecord(Surface_GetTexture(id));
}

// surface_getpixel_ext: the pixel as 0xAABBGGRR; 0 when it cannot be read.
// False for a missing surface (reported).
bool SurfacePixel(int argc, ScriptValue* args, uint32_t* pixel)
{
    *pixel = 0;
    const int32_t id = LooseInt(argc, args, 0);
    if (!SurfaceFound(id))
        return false;
    // Reads a block of one pixel. The returned memory is owned by this function and is freed once
    // the pixel has been copied out.
    uint32_t* block =
        GR_D3D_ReadTexture(SurfaceRecord(id), LooseRound32(argc, args, 1), LooseRound32(argc, args, 2), 1, 1);
    // The surface exists but gave no data. Returning true with the pixel at 0 lets
    // surface_getpixel_ext answer 0, whereas a missing surface leaves its result unset.
    if (block == nullptr)
        return true;
    *pixel = GR_SwapRedBlue(block[0]);
    FreeMemory(block);
    return true;
}

// Writes a rectangle of a surface as a PNG, alpha kept.
void SaveSurface(int argc, ScriptValue* args, bool part)
{
    const int32_t id = LooseInt(argc, args, 0);
    if (!SurfaceFound(id))
        return;
    const char* name = LooseText(argc, args, 1);
    // The null test has to come first, because name[0] is read right after it.
    if (name == nullptr || name[0] == '\0') {
        ReportError("Trying to save surface to empty image file name.", false);
        return;
    }
    // The whole surface is the default rectangle; the part form replaces all four values with
    // arguments 2 to 5.
    int32_t x = 0, y = 0, width = Surface_GetWidth(id), height = Surface_GetHeight(id);
    if (part) {
        x = LooseInt(argc, args, 2);
        y = LooseInt(argc, args, 3);
        width = LooseInt(argc, args, 4);
        height = LooseInt(argc, args, 5);
    }
    uint32_t* block = GR_D3D_ReadTexture(SurfaceRecord(id), x, y, width, height);
    // When nothing could be read no file is written, and no error is reported here.
    if (block == nullptr)
        return;
    auto* bytes = reinterpret_cast<uint8_t*>(block);
    // PNG stores red before blue, so the channels are swapped first. This happens in place in the
    // block that was read back, which is freed below, so the surface keeps its pixels.
    GR_Pixels_SwapRedBlue(bytes, width, height);
    (void)write_png_file(name, bytes, width, height);
    FreeMemory(block);
}

// surface_copy(_part): both surfaces must exist.
void CopySurface(int32_t destination, int32_t x, int32_t y, int32_t source, int32_t sx, int32_t sy, int32_t width,
                 int32_t height, bool whole)
{
    // The test stops at the first missing surface, so a call reports at most one error even if
    // both are missing.
    if (!SurfaceFound(destination) || !SurfaceFound(source))
        return;
    // The size passed in by the whole form is only a placeholder. It is replaced here, after the
    // check, so that the source is known to exist when its size is read.
    if (whole) {
        width = Surface_GetWidth(source);
        height = Surface_GetHeight(source);
    }
    GR_D3D_CopyTexture(SurfaceRecord(destination), x, y, SurfaceRecord(source), sx, sy, width, height);
}

} // namespace

//----------------------------------------------------------------------------
// Resource textures

void F_SpriteGetTexture(ScriptValue* result, CInstance* self, CInstance*, int argc, ScriptValue* args)
{
    // Rounded to the nearest whole number, while F_SpriteGetUvs rounds its index down: 2.6 names
    // sprite 3 here and sprite 2 there.
    const int32_t index = LooseInt(argc, args, 0);
    if (!Sprite_Exists(index)) {
        // The result is left as it was on this path; only the unsupported sprite kinds below
        // answer -1.
        ReportError(NO_SPRITE, false);
        return;
    }
    const CSprite* sprite = Sprite_Get(index);
    // These two kinds are turned away before GetTPE is asked for a page entry.
    if (sprite->kind == SPRITE_KIND_VECTOR || sprite->kind == SPRITE_KIND_SKELETON) {
        ReportError(sprite->kind == SPRITE_KIND_VECTOR ? "sprite_get_texture: not supported for vector sprites"
                                                       : "sprite_get_texture: not supported for skeleton based sprites",
                    false);
        SetReal(result, -1.0);
        return;
    }
    *result = MakePointer(sprite->GetTPE(FrameArgument(self, LooseRound32(argc, args, 1))));
}

void F_BackgroundGetTexture(ScriptValue* result, CInstance*, CInstance*, int argc, ScriptValue* args)
{
    const int32_t index = LooseFloor(argc, args, 0);
    if (!Background_Exists(index)) {
        ReportError(NO_BACKGROUND, false);
        return;
    }
    *result = MakePointer(Background_Get(index)->GetTexture());
}

void F_FontGetTexture(ScriptValue* result, CInstance*, CInstance*, int argc, ScriptValue* args)
{
    const int32_t index = LooseFloor(argc, args, 0);
    // The check must come before Font_Get, whose result is dereferenced without a null test.
    if (!Font_Exists(index)) {
        ReportError(NO_FONT, false);
        return;
    }
    *result = MakePointer(static_cast<ScriptHandle>(FontTexture(*Font_Get(index))));
}

void F_SpriteGetUvs(ScriptValue* result, CInstance* self, CInstance*, int argc, ScriptValue* args)
{
    const int32_t index = LooseFloor(argc, args, 0);
    if (!Sprite_Exists(index)) {
        ReportError(NO_SPRITE, false);
        return;
    }
    const CSprite* sprite = Sprite_Get(index);
    // Only bitmap sprites pass, so skeleton sprites are refused here as well, with the same
    // message.
    if (sprite->kind != SPRITE_KIND_BITMAP) {
        ReportError("sprite_get_uvs: not supported for vector sprites", false);
        return;
    }
    // Sprites answer all eight values, including offsets and drawn fractions; backgrounds and
    // fonts answer four.
    AnswerUvs(result, sprite->GetTPE(FrameArgument(self, LooseFloor32(argc, args, 1))), 8);
}

void F_BackgroundGetUvs(ScriptValue* result, CInstance*, CInstance*, int argc, ScriptValue* args)
{
    const int32_t index = LooseFloor(argc, args, 0);
    if (!Background_Exists(index)) {
        ReportError(NO_BACKGROUND, false);
        return;
    }
    AnswerUvs(result, Background_Get(index)->GetTexture(), 4);
}

void F_FontGetUvs(ScriptValue* result, CInstance*, CInstance*, int argc, ScriptValue* args)
{
    const int32_t index = LooseFloor(argc, args, 0);
    if (!Font_Exists(index)) {
        ReportError(NO_FONT, false);
        return;
    }
    SetReal(result, 0.0);
    // FontTexture may give an entry handle or a plain id. For a plain id AnswerUvs falls back to
    // 0, 0, 1, 1.
    AnswerUvs(result, FontTexture(*Font_Get(index)), 4);
}

//----------------------------------------------------------------------------
// Texture queries and sampling

void F_TextureExists(ScriptValue* result, CInstance*, CInstance*, int argc, ScriptValue* args)
{
    // Goes through TextureId, so both a page-entry handle from sprite_get_texture and a plain id
    // can be asked about.
    SetFlagResult(result, GR_Texture_Exists(TextureId(argc, args, 0)));
}

void F_TextureGetWidth(ScriptValue* result, CInstance*, CInstance*, int argc, ScriptValue* args)
{
    SetReal(result, GR_Texture_GetWidth(TextureId(argc, args, 0)));
}

void F_TextureGetHeight(ScriptValue* result, CInstance*, CInstance*, int argc, ScriptValue* args)
{
    SetReal(result, GR_Texture_GetHeight(TextureId(argc, args, 0)));
}

void F_TexturePreload(ScriptValue*, CInstance*, CInstance*, int argc, ScriptValue* args)
{
    GR_Texture_Preload(TextureId(argc, args, 0));
}

void F_TextureSetPriority(ScriptValue*, CInstance*, CInstance*, int argc, ScriptValue* args)
{
    GR_Texture_SetPriority(TextureId(argc, args, 0), LooseFloor32(argc, args, 1));
}

void F_TextureSetInterpolation(ScriptValue*, CInstance*, CInstance*, int argc, ScriptValue* args)
{
    GR_SetTextureInterpolation(LooseFlag32(argc, args, 0));
}

void F_TextureSetInterpolationExt(ScriptValue*, CInstance*, CInstance*, int argc, ScriptValue* args)
{
    // The ext form has an extra leading number, rounded down, so the flag moves to argument 1; the
    // repeat pair below follows the same pattern.
    GR_SetTextureInterpolationExt(LooseFloor32(argc, args, 0), LooseFlag32(argc, args, 1));
}

void F_TextureSetBlending(ScriptValue*, CInstance*, CInstance*, int argc, ScriptValue* args)
{
    GR_SetTextureBlending(LooseFlag32(argc, args, 0));
}

void F_TextureSetRepeat(ScriptValue*, CInstance*, CInstance*, int argc, ScriptValue* args)
{
    GR_SetTextureRepeat(LooseFlag32(argc, args, 0));
}

void F_TextureSetRepeatExt(ScriptValue*, CInstance*, CInstance*, int argc, ScriptValue* args)
{
    GR_SetTextureRepeatExt(LooseFloor32(argc, args, 0), LooseFlag32(argc, args, 1));
}

//----------------------------------------------------------------------------
// Surfaces

void F_SurfaceCreate(ScriptValue* result, CInstance*, CInstance*, int argc, ScriptValue* args)
{
    // Tested as reals before any conversion. A non-number reads as 0 and so ends up here too, with
    // the result left unset.
    if (LooseReal(argc, args, 0) <= 0.0 || LooseReal(argc, args, 1) <= 0.0) {
        ReportError(BAD_DIMENSIONS, false);
        return;
    }
    SetReal(result, Surface_Create(LooseInt(argc, args, 0), LooseInt(argc, args, 1), -1));
}

void F_SurfaceCreateExt(ScriptValue* result, CInstance*, CInstance*, int, ScriptValue*)
{
    ReportError("surface_create_ext() not supported", false);
    SetReal(result, -1.0);
}

void F_SurfaceResize(ScriptValue* result, CInstance*, CInstance*, int argc, ScriptValue* args)
{
    // This built-in is strict where its neighbours are loose: it wants exactly three arguments and
    // does not fill in missing ones.
    if (argc != 3) {
        ReportError("Invalid argument count", false);
        return;
    }
    for (int i = 0; i < 3; ++i) {
        // Only the kind VALUE_REAL is accepted, with no conversion. The loop checks all three
        // first, because the code below reads the real member directly.
        if (args[i].kind != VALUE_REAL) {
            ReportError("Invalid arguments", false);
            return;
        }
    }
    const double width = args[1].real, height = args[2].real;
    // Written so that NaN fails too.
    if (!(width > 0.0 && height > 0.0 && width <= SURFACE_SIDE_LIMIT && height <= SURFACE_SIDE_LIMIT)) {
        ReportError(BAD_DIMENSIONS, false);
        return;
    }
    // Converted by truncation, as are the sizes, so a width of 640.9 becomes 640.
    const int32_t id = TruncateToInt32(args[0].real);
    // The application surface is tested before Surface_Exists, so its resize is accepted even if
    // the surface does not exist at this moment.
    if (id == BuiltinRunState.applicationSurface) {
        // Only records the request and the new size. The script is told 1 straight away, while the
        // surface still has its old size when this call returns.
        Frame.ApplicationSurface.resizePending = true;
        Frame.ApplicationSurface.newWidth = TruncateToInt32(width);
        Frame.ApplicationSurface.newHeight = TruncateToInt32(height);
        SetReal(result, 1.0);
        return;
    }
    if (!Surface_Exists(id)) {
        ReportError("Surface does not exist", false);
        return;
    }
    // Answers 1 only when the resize succeeded; otherwise the result is left as it was and nothing
    // is reported here.
    if (Surface_Resize(id, TruncateToInt32(width), TruncateToInt32(height)))
        SetReal(result, 1.0);
}

void F_SurfaceFree(ScriptValue*, CInstance*, CInstance*, int argc, ScriptValue* args)
{
    (void)Surface_Free(LooseInt(argc, args, 0), false);
}

void F_SurfaceExists(ScriptValue* result, CInstance*, CInstance*, int argc, ScriptValue* args)
{
    SetFlagResult(result, Surface_Exists(LooseInt(argc, args, 0)));
}

void F_SurfaceGetWidth(ScriptValue* result, CInstance*, CInstance*, int argc, ScriptValue* args)
{
    // There is no existence check or report here: the script gets whatever the lookup returns for
    // the id.
    SetReal(result, Surface_GetWidth(LooseInt(argc, args, 0)));
}

void F_SurfaceGetHeight(ScriptValue* result, CInstance*, CInstance*, int argc, ScriptValue* args)
{
    SetReal(result, Surface_GetHeight(LooseInt(argc, args, 0)));
}

// Wrapped as a pointer value, like the textures of sprites, backgrounds and fonts, so scripts can
// pass it to the same texture built-ins.
void F_SurfaceGetTexture(ScriptValue* result, CInstance*, CInstance*, int argc, ScriptValue* args)
{
    *result = MakePointer(Surface_GetTexture(LooseInt(argc, args, 0)));
}

void F_SurfaceSetTarget(ScriptValue* result, CInstance*, CInstance*, int argc, ScriptValue* args)
{
    // The plain form fixes the first parameter at 0 and takes the surface from argument 0; the ext
    // form reads that parameter from argument 0 and the surface from argument 1.
    SetFlagResult(result, Surface_SetTarget(0, LooseTruncated(argc, args, 0)));
}

void F_SurfaceSetTargetExt(ScriptValue* result, CInstance*, CInstance*, int argc, ScriptValue* args)
{
    SetFlagResult(result, Surface_SetTarget(LooseTruncated(argc, args, 0), LooseTruncated(argc, args, 1)));
}

void F_SurfaceResetTarget(ScriptValue* result, CInstance*, CInstance*, int, ScriptValue*)
{
    SetFlagResult(result, Surface_ResetTarget());
}

void F_SurfaceGetPixelExt(ScriptValue* result, CInstance*, CInstance*, int argc, ScriptValue* args)
{
    uint32_t pixel = 0;
    // The pixel is unsigned, so a set alpha byte does not make the answer negative: 0xFFFFFFFF is
    // returned as 4294967295.
    if (SurfacePixel(argc, args, &pixel))
        SetReal(result, pixel);
}

void F_SurfaceGetPixel(ScriptValue* result, CInstance*, CInstance*, int argc, ScriptValue* args)
{
    // SurfacePixel clears the pixel before its checks, so a missing surface is reported and then
    // answers 0, unlike in the ext form.
    uint32_t pixel = 0;
    (void)SurfacePixel(argc, args, &pixel);
    // The mask drops alpha: 0xFF112233 becomes 0x112233, which is blue 0x11, green 0x22 and red
    // 0x33.
    SetReal(result, pixel & 0xFFFFFFu);
}

void F_SurfaceSave(ScriptValue*, CInstance*, CInstance*, int argc, ScriptValue* args)
{
    SaveSurface(argc, args, false);
}

void F_SurfaceSavePart(ScriptValue*, CInstance*, CInstance*, int argc, ScriptValue* args)
{
    SaveSurface(argc, args, true);
}

void F_SurfaceCopy(ScriptValue*, CInstance*, CInstance*, int argc, ScriptValue* args)
{
    // The copy starts at the source's top left corner. The last two zeros are placeholders that
    // CopySurface replaces with the source's size because whole is true.
    CopySurface(LooseInt(argc, args, 0), LooseInt(argc, args, 1), LooseInt(argc, args, 2), LooseInt(argc, args, 3), 0,
                0, 0, 0, true);
}

void F_SurfaceCopyPart(ScriptValue*, CInstance*, CInstance*, int argc, ScriptValue* args)
{
    // Arguments 4 and 5 are the corner in the source and 6 and 7 the size, which is used as given
    // because whole is false.
    CopySurface(LooseInt(argc, args, 0), LooseInt(argc, args, 1), LooseInt(argc, args, 2), LooseInt(argc, args, 3),
                LooseInt(argc, args, 4), LooseInt(argc, args, 5), LooseInt(argc, args, 6), LooseInt(argc, args, 7),
                false);
}
