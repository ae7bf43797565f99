// The background and font members of the resource built-ins: backgrounds
// queried, made from files, the screen, surfaces, colours and gradients,
// copied, deleted and saved as PNG files (Files/Background/Background_Main.h),
// and fonts queried, added from font files or sprites, replaced and deleted
// (Files/Font/Font_Main.h).
#pragma once

#include "Files/Function/Function_ResourceSprite.h"

/// background_name, background_get_name (background): "<undefined>" when
/// missing.
RESOURCE_BUILTIN(F_BackgroundGetName);
/// background_exists (background): 1 or 0.
RESOURCE_BUILTIN(F_BackgroundExists);
/// background_get_* (background): the size or a switch; -1 when missing.
RESOURCE_BUILTIN(F_BackgroundGetWidth);
RESOURCE_BUILTIN(F_BackgroundGetHeight);
RESOURCE_BUILTIN(F_BackgroundGetTransparent);
RESOURCE_BUILTIN(F_BackgroundGetSmooth);
RESOURCE_BUILTIN(F_BackgroundGetPreload);
/// background_set_alpha_from_background (background, source).
RESOURCE_BUILTIN(F_BackgroundSetAlphaFromBackground);
/// background_create_color/colour (width, height, colour[, preload]),
/// background_create_gradient (width, height, colour 1, colour 2, kind):
/// the new background's index.
RESOURCE_BUILTIN(F_BackgroundCreateColour);
RESOURCE_BUILTIN(F_BackgroundCreateGradient);
/// background_replace (background, file, transparent, smooth[, preload]):
/// 1 when a file was loaded.
RESOURCE_BUILTIN(F_BackgroundReplace);
/// background_create_from_screen (x, y, w, h, transparent, smooth) and
/// background_create_from_surface (surface, x, y, w, h, transparent,
/// smooth): the new background's index.
RESOURCE_BUILTIN(F_BackgroundCreateFromScreen);
RESOURCE_BUILTIN(F_BackgroundCreateFromSurface);
/// background_add (file, transparent, smooth): the new index or -1.
RESOURCE_BUILTIN(F_BackgroundAdd);
/// background_add_background, background_replace_background: logged as
/// unsupported; -1.
RESOURCE_BUILTIN(F_BackgroundUnsupported);
/// background_delete (background): 1 when deleted.
RESOURCE_BUILTIN(F_BackgroundDelete);
/// background_duplicate (background): the copy's index.
RESOURCE_BUILTIN(F_BackgroundDuplicate);
/// background_assign (destination, source).
RESOURCE_BUILTIN(F_BackgroundAssign);
/// background_save (background, file): the image as a PNG.
RESOURCE_BUILTIN(F_BackgroundSave);

/// font_name, font_get_name (font): "<undefined>" when missing.
RESOURCE_BUILTIN(F_FontGetName);
/// font_exists (font): 1 or 0.
RESOURCE_BUILTIN(F_FontExists);
/// font_get_fontname (font): the face name; a String without text when
/// missing or without one.
RESOURCE_BUILTIN(F_FontGetFontName);
/// font_get_size/bold/italic/first/last (font): -1 when missing.
RESOURCE_BUILTIN(F_FontGetSize);
RESOURCE_BUILTIN(F_FontGetBold);
RESOURCE_BUILTIN(F_FontGetItalic);
RESOURCE_BUILTIN(F_FontGetFirst);
RESOURCE_BUILTIN(F_FontGetLast);
/// font_add (file, size, bold, italic, first, last): the new id.
RESOURCE_BUILTIN(F_FontAdd);
/// font_replace (font, file, size, bold, italic, first, last): 1 or 0.
RESOURCE_BUILTIN(F_FontReplace);
/// font_add_sprite (sprite, first, proportional, separation) and
/// font_add_sprite_ext (sprite, characters, ...): the new id.
RESOURCE_BUILTIN(F_FontAddSprite);
RESOURCE_BUILTIN(F_FontAddSpriteExt);
/// font_replace_sprite (font, sprite, first, proportional, separation) and
/// font_replace_sprite_ext (font, sprite, characters, ...): 1 or 0.
RESOURCE_BUILTIN(F_FontReplaceSprite);
RESOURCE_BUILTIN(F_FontReplaceSpriteExt);
/// font_delete (font): 1 or 0.
RESOURCE_BUILTIN(F_FontDelete);
