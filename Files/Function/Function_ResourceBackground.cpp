/*
 * Gives scripts access to the background and font tables. A built-in here turns its loose
 * arguments into an index, looks the resource up, and then reads a field or hands the work to the
 * Background_ and Font_ functions. The plain getters share two templates that write -1 first and
 * overwrite it when the resource exists. Backgrounds made from a colour, a gradient, the screen or
 * a surface take two steps, an empty table entry and then its image, so the index is known before
 * the image is made.
 */
#include "Files/Function/Function_ResourceBackground.h"
#include "Files/Background/Background_Class.h"
#include "Files/Background/Background_Main.h"
#include "Files/Code/Code_Console.h"
#include "Files/Code/Code_Error.h"
#include "Files/Font/Font_Class.h"
#include "Files/Font/Font_Main.h"
#include "Files/Function/Function_ResourceInternal.h"
#include "Files/Graphics_API/Graphics_Surface.h"
#include "Files/Image/Image_Bitmap32.h"
#include "Files/Image/Image_Decode.h"
#include "Files/Sprite/Sprite_Services.h"

#include <memory>

namespace {

// Gives null for an index without a background, so callers test the pointer before using it.
CBackground* BackgroundArg(int argc, const ScriptValue* args, int index)
{
    return Background_Get(LooseInt(argc, args, index));
}

// The field reader is called only for an existing background. Its value is cast to double, so
// sizes and switches written as 1 or 0 share one path.
template <typename Field> void BackgroundField(ScriptValue* result, int argc, const ScriptValue* args, Field field)
{
    SetReal(result, -1.0);
    if (const CBackground* background = BackgroundArg(argc, args, 0))
        SetReal(result, static_cast<double>(field(*background)));
}

// The font counterpart of BackgroundField: -1 stays in the result when Font_Get finds nothing, and
// the field reader never sees a null font.
template <typename Field> void FontField(ScriptValue* result, int argc, const ScriptValue* args, Field field)
{
    SetReal(result, -1.0);
    if (const CFontKV* font = Font_Get(LooseInt(argc, args, 0)))
        SetReal(result, static_cast<double>(field(*font)));
}

// Appends an empty background (its index is the result) and makes the
// bitmap its image, when there is a bitmap.
void CreateBackground(ScriptValue* result, std::unique_ptr<TBitmap> bitmap, bool transparent, bool smooth, bool preload,
                      bool keepAlpha)
{
    // The entry is added before the bitmap is looked at. When the grab gave no bitmap, the script
    // still receives the index of a background, one without an image.
    const int32_t index = Background_AddEmpty();
    SetReal(result, index);
    if (bitmap != nullptr)
        Background_Get(index)->CreateFromBitmap(std::move(bitmap), transparent, smooth, preload, keepAlpha);
}

// A text argument for the routines that take no null text.
const char* TextOrEmpty(int argc, const ScriptValue* args, int index)
{
    const char* text = LooseText(argc, args, index);
    return text != nullptr ? text : "";
}

} // namespace

RESOURCE_BUILTIN(F_BackgroundGetName)
{
    // The index is not checked here; Background_GetName supplies the text for a missing background
    // too.
    SetTextResult(result, Background_GetName(LooseInt(argc, args, 0)));
}

RESOURCE_BUILTIN(F_BackgroundExists)
{
    SetFlagResult(result, BackgroundArg(argc, args, 0) != nullptr);
}

RESOURCE_BUILTIN(F_BackgroundGetWidth)
{
    BackgroundField(result, argc, args, [](const CBackground& b) { return b.GetWidth(); });
}

RESOURCE_BUILTIN(F_BackgroundGetHeight)
{
    BackgroundField(result, argc, args, [](const CBackground& b) { return b.GetHeight(); });
}

RESOURCE_BUILTIN(F_BackgroundGetTransparent)
{
    BackgroundField(result, argc, args, [](const CBackground& b) { return b.GetTransparent() ? 1 : 0; });
}

RESOURCE_BUILTIN(F_BackgroundGetSmooth)
{
    BackgroundField(result, argc, args, [](const CBackground& b) { return b.GetSmooth() ? 1 : 0; });
}

RESOURCE_BUILTIN(F_BackgroundGetPreload)
{
    BackgroundField(result, argc, args, [](const CBackground& b) { return b.GetPreload() ? 1 : 0; });
}

RESOURCE_BUILTIN(F_BackgroundSetAlphaFromBackground)
{
    CBackground* background = BackgroundArg(argc, args, 0);
    const CBackground* source = BackgroundArg(argc, args, 1);
    // Both backgrounds must exist. If either is missing the call ends without a change and without
    // an error.
    if (background != nullptr && source != nullptr)
        background->SetAlphaFrom(*source);
}

RESOURCE_BUILTIN(F_BackgroundCreateColour)
{
    const int32_t index = Background_AddEmpty();
    SetReal(result, index);
    // The fourth argument counts only when exactly four are given; with three, preload is on. As
    // it is read by LooseFlagAbove, 0.5 means off and 0.6 means on.
    const bool preload = argc == 4 ? LooseFlagAbove(argc, args, 3) : true;
    Background_Get(index)->CreateColour(LooseInt(argc, args, 0), LooseInt(argc, args, 1),
                                        static_cast<uint32_t>(LooseInt(argc, args, 2)), preload);
}

RESOURCE_BUILTIN(F_BackgroundCreateGradient)
{
    const int32_t index = Background_AddEmpty();
    SetReal(result, index);
    // Width and height come first, then the two colours, then the gradient kind, which is passed
    // on as the rounded number.
    Background_Get(index)->CreateGradient(
        LooseInt(argc, args, 0), LooseInt(argc, args, 1), static_cast<uint32_t>(LooseInt(argc, args, 2)),
        static_cast<uint32_t>(LooseInt(argc, args, 3)), LooseInt(argc, args, 4), true);
}

RESOURCE_BUILTIN(F_BackgroundReplace)
{
    // Written first so that the early return for a missing background still answers 0.
    SetReal(result, 0.0);
    const int32_t index = LooseInt(argc, args, 0);
    if (!Background_Exists(index)) {
        ReportError("Trying to replace non-existing background.", false);
        return;
    }
    // The optional fifth argument follows the rule of F_BackgroundCreateColour: preload is on
    // unless exactly five arguments turn it off.
    const bool preload = argc == 5 ? LooseFlagAbove(argc, args, 4) : true;
    // The two switches here are on from 0.5, while preload needs more than 0.5. A missing file
    // name arrives as "", not null.
    SetFlagResult(result, Background_Replace(index, TextOrEmpty(argc, args, 1), LooseFlag(argc, args, 2),
                                             LooseFlag(argc, args, 3), preload));
}

RESOURCE_BUILTIN(F_BackgroundCreateFromScreen)
{
    // The screen is grabbed before the argument count is looked at, so a call with another count
    // does the grab and then drops the bitmap.
    std::unique_ptr<TBitmap> bitmap = GR_GrabScreenBitmap(LooseInt(argc, args, 0), LooseInt(argc, args, 1),
                                                          LooseInt(argc, args, 2), LooseInt(argc, args, 3));
    const bool transparent = LooseFlagAbove(argc, args, 4), smooth = LooseFlagAbove(argc, args, 5);
    // Six arguments leave preload off and tie keepAlpha to the opposite of transparent:
    // transparent 1 gives keepAlpha false, transparent 0 gives true.
    if (argc == 6) {
        CreateBackground(result, std::move(bitmap), transparent, smooth, false, !transparent);
    } else if (argc == 7) {
        // Here the seventh argument is preload, and keepAlpha is off whatever transparent says.
        CreateBackground(result, std::move(bitmap), transparent, smooth, LooseFlagAbove(argc, args, 6), false);
    } else {
        // Any other count makes the empty background only.
        CreateBackground(result, nullptr, false, false, false, false);
    }
}

RESOURCE_BUILTIN(F_BackgroundCreateFromSurface)
{
    // Argument 0 is the surface and 1 to 4 are the rectangle, so the switches sit one place later
    // than in F_BackgroundCreateFromScreen.
    std::unique_ptr<TBitmap> bitmap =
        Surface_GetBitmap(LooseInt(argc, args, 0), LooseInt(argc, args, 1), LooseInt(argc, args, 2),
                          LooseInt(argc, args, 3), LooseInt(argc, args, 4));
    const bool transparent = LooseFlagAbove(argc, args, 5);
    // There is no count test here: switches left out read as 0, so both are off and keepAlpha is
    // on. A null bitmap leaves the new background empty.
    CreateBackground(result, std::move(bitmap), transparent, LooseFlagAbove(argc, args, 6), false, !transparent);
}

RESOURCE_BUILTIN(F_BackgroundAdd)
{
    // Without a file name the answer is -1 and Background_Add is not called.
    const char* file = LooseText(argc, args, 0);
    SetReal(result,
            file == nullptr ? -1 : Background_Add(file, LooseFlag(argc, args, 1), LooseFlag(argc, args, 2), true));
}

RESOURCE_BUILTIN(F_BackgroundUnsupported)
{
    SetReal(result, -1.0);
    Resource_LogUnsupported();
}

RESOURCE_BUILTIN(F_BackgroundDelete)
{
    SetReal(result, 0.0);
    const int32_t index = LooseInt(argc, args, 0);
    // A missing background is told apart from a failed delete by the error; both answer 0.
    if (!Background_Exists(index)) {
        ReportError("Trying to delete non-existing background.", false);
        return;
    }
    SetFlagResult(result, Background_Delete(index));
}

RESOURCE_BUILTIN(F_BackgroundDuplicate)
{
    SetReal(result, 0.0);
    const int32_t index = LooseInt(argc, args, 0);
    // Tested before copying, so Background_Duplicate is called only for an existing source.
    if (!Background_Exists(index)) {
        ReportError("Trying to duplicate non-existing background.", false);
        return;
    }
    SetReal(result, Background_Duplicate(index));
}

RESOURCE_BUILTIN(F_BackgroundAssign)
{
    // Neither index is checked beforehand; a false from Background_Assign covers all its failures
    // with one message. The result is left as the caller passed it.
    if (!Background_Assign(LooseInt(argc, args, 0), LooseInt(argc, args, 1)))
        ReportError("Error assigning a background.", false);
}

RESOURCE_BUILTIN(F_BackgroundSave)
{
    const CBackground* background = BackgroundArg(argc, args, 0);
    // The background is checked before the file name, so when both are missing only the first
    // error is reported.
    if (background == nullptr) {
        ReportError("Trying to save non-existing background bitmap.", false);
        return;
    }
    const char* name = LooseText(argc, args, 1);
    if (name == nullptr || name[0] == '\0') {
        ReportError("Trying to save background bitmap to empty image file name.", false);
        return;
    }
    // Both a background without an image and a conversion that yields nothing end up as null here.
    // That case goes to the console log, not through ReportError.
    std::unique_ptr<TBitmap> bitmap = background->bitmap != nullptr ? background->bitmap->ToTBitmap() : nullptr;
    if (bitmap == nullptr) {
        DebugConsole->Output("background_save() failed - no bitmap data available\n");
        return;
    }
    // The PNG writer receives just the address of row 0 and the size, so it relies on the rows
    // lying one after another in memory. The bitmap must live until the write has ended.
    uint8_t* row = nullptr;
    (void)bitmap->GetScanLine(0, &row, nullptr);
    (void)write_png_file(name, row, bitmap->GetWidth(), bitmap->GetHeight());
}

RESOURCE_BUILTIN(F_FontGetName)
{
    SetTextResult(result, Font_GetName(LooseInt(argc, args, 0)));
}

RESOURCE_BUILTIN(F_FontExists)
{
    SetFlagResult(result, Font_Exists(LooseInt(argc, args, 0)));
}

RESOURCE_BUILTIN(F_FontGetFontName)
{
    const CFontKV* font = Font_Get(LooseInt(argc, args, 0));
    const char* face = font != nullptr ? font->GetName() : nullptr;
    // An empty face name is turned into null, so a font without a face name and a missing font
    // give the same answer.
    SetTextResult(result, face != nullptr && face[0] != '\0' ? face : nullptr);
}

RESOURCE_BUILTIN(F_FontGetSize)
{
    FontField(result, argc, args, [](const CFontKV& f) { return f.GetSize(); });
}

RESOURCE_BUILTIN(F_FontGetBold)
{
    FontField(result, argc, args, [](const CFontKV& f) { return f.GetBold() ? 1 : 0; });
}

RESOURCE_BUILTIN(F_FontGetItalic)
{
    FontField(result, argc, args, [](const CFontKV& f) { return f.GetItalic() ? 1 : 0; });
}

RESOURCE_BUILTIN(F_FontGetFirst)
{
    FontField(result, argc, args, [](const CFontKV& f) { return f.GetFirst(); });
}

RESOURCE_BUILTIN(F_FontGetLast)
{
    FontField(result, argc, args, [](const CFontKV& f) { return f.GetLast(); });
}

RESOURCE_BUILTIN(F_FontAdd)
{
    // The switches for bold and italic are on from 0.5. A missing file name is passed as "".
    SetReal(result, Font_Add(TextOrEmpty(argc, args, 0), LooseInt(argc, args, 1), LooseFlag(argc, args, 2),
                             LooseFlag(argc, args, 3), LooseInt(argc, args, 4), LooseInt(argc, args, 5)));
}

RESOURCE_BUILTIN(F_FontReplace)
{
    // Makes the result a Real before the checks, so the error exit answers a number too: 0 when
    // the result came in as Undefined.
    SetRealKindOnly(result);
    const int32_t id = LooseInt(argc, args, 0);
    if (!Font_Exists(id)) {
        ReportError("Trying to replace non-existing font.", false);
        return;
    }
    // The arguments are those of F_FontAdd moved up by one, since argument 0 is the font to
    // replace.
    SetFlagResult(result,
                  Font_Replace(id, TextOrEmpty(argc, args, 1), LooseInt(argc, args, 2), LooseFlag(argc, args, 3),
                               LooseFlag(argc, args, 4), LooseInt(argc, args, 5), LooseInt(argc, args, 6)));
}

RESOURCE_BUILTIN(F_FontAddSprite)
{
    SetRealKindOnly(result);
    const int32_t sprite = LooseInt(argc, args, 0);
    // The sprite is checked first, so no font is created for a missing one.
    if (!Sprite_Exists(sprite)) {
        ReportError("Trying to create font from non-existing sprite.", false);
        return;
    }
    SetReal(result, Font_AddSprite(sprite, LooseInt(argc, args, 1), LooseFlag(argc, args, 2), LooseInt(argc, args, 3)));
}

RESOURCE_BUILTIN(F_FontAddSpriteExt)
{
    SetRealKindOnly(result);
    const int32_t sprite = LooseInt(argc, args, 0);
    if (!Sprite_Exists(sprite)) {
        ReportError("Trying to create font from non-existing sprite.", false);
        return;
    }
    // Argument 1 is a text of characters here, where F_FontAddSprite takes a number for the first
    // character.
    SetReal(result,
            Font_AddSpriteExt(sprite, TextOrEmpty(argc, args, 1), LooseFlag(argc, args, 2), LooseInt(argc, args, 3)));
}

namespace {

// The checks of font_replace_sprite(_ext): true when both exist.
bool FontAndSpriteExist(int32_t font, int32_t sprite)
{
    // The font is tested before the sprite, so one call reports at most one error even when both
    // are missing.
    if (!Font_Exists(font)) {
        ReportError("Trying to replace non-existing font.", false);
        return false;
    }
    if (!Sprite_Exists(sprite)) {
        ReportError("Trying to replace font from non-existing sprite.", false);
        return false;
    }
    return true;
}

} // namespace

RESOURCE_BUILTIN(F_FontReplaceSprite)
{
    SetRealKindOnly(result);
    const int32_t font = LooseInt(argc, args, 0), sprite = LooseInt(argc, args, 1);
    if (!FontAndSpriteExist(font, sprite))
        return;
    // Reached only when both indexes exist; the 1 or 0 comes from the replacement itself.
    SetFlagResult(result, Font_ReplaceSprite(font, sprite, LooseInt(argc, args, 2), LooseFlag(argc, args, 3),
                                             LooseInt(argc, args, 4)));
}

RESOURCE_BUILTIN(F_FontReplaceSpriteExt)
{
    SetRealKindOnly(result);
    const int32_t font = LooseInt(argc, args, 0), sprite = LooseInt(argc, args, 1);
    if (!FontAndSpriteExist(font, sprite))
        return;
    // Differs from F_FontReplaceSprite in argument 2, which is read as the text of characters; a
    // missing one becomes "".
    SetFlagResult(result, Font_ReplaceSpriteExt(font, sprite, TextOrEmpty(argc, args, 2), LooseFlag(argc, args, 3),
                                                LooseInt(argc, args, 4)));
}

RESOURCE_BUILTIN(F_FontDelete)
{
    SetRealKindOnly(result);
    const int32_t id = LooseInt(argc, args, 0);
    // The error exit leaves the number set up by SetRealKindOnly, so only a delete that was tried
    // answers through SetFlagResult.
    if (!Font_Exists(id)) {
        ReportError("Trying to delete non-existing font.", false);
        return;
    }
    SetFlagResult(result, Font_Delete(id));
}
