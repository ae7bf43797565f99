// The sprite members of the resource built-ins: sprites queried, changed,
// added from files, the screen and surfaces, copied, merged, deleted and
// saved as PNG files, by index in the sprite table (Files/Sprite/Sprite_Main.h).
//
// A missing sprite answers the member's default result; the members that
// report it do so as non-fatal errors with their fixed texts.
#pragma once

#include "Files/Exec/Exec_Function.h"

// Declares or defines a member; a member need not use every argument.
#define RESOURCE_BUILTIN(name)                                                                                         \
    void name([[maybe_unused]] ScriptValue* result, [[maybe_unused]] CInstance* self,                                  \
              [[maybe_unused]] CInstance* other, [[maybe_unused]] int argc, [[maybe_unused]] ScriptValue* args)

/// sprite_name, sprite_get_name (sprite): the name, "<undefined>" when
/// missing.
RESOURCE_BUILTIN(F_SpriteGetName);
/// sprite_exists (sprite): 1 or 0.
RESOURCE_BUILTIN(F_SpriteExists);
/// sprite_get_* (sprite): a field of the sprite, -1 when missing.
RESOURCE_BUILTIN(F_SpriteGetNumber);
RESOURCE_BUILTIN(F_SpriteGetWidth);
RESOURCE_BUILTIN(F_SpriteGetHeight);
RESOURCE_BUILTIN(F_SpriteGetTransparent);
RESOURCE_BUILTIN(F_SpriteGetSmooth);
RESOURCE_BUILTIN(F_SpriteGetPreload);
RESOURCE_BUILTIN(F_SpriteGetXOffset);
RESOURCE_BUILTIN(F_SpriteGetYOffset);
RESOURCE_BUILTIN(F_SpriteGetBBoxMode);
RESOURCE_BUILTIN(F_SpriteGetBBoxLeft);
RESOURCE_BUILTIN(F_SpriteGetBBoxRight);
RESOURCE_BUILTIN(F_SpriteGetBBoxTop);
RESOURCE_BUILTIN(F_SpriteGetBBoxBottom);
RESOURCE_BUILTIN(F_SpriteGetPrecise);
/// sprite_collision_mask (sprite, separate, mode, left, top, right, bottom,
/// kind, tolerance): precise collision masks built anew.
RESOURCE_BUILTIN(F_SpriteCollisionMask);
/// sprite_set_cache_size(_ext), font_set_cache_size, sprite_get_tpe:
/// nothing; 0.
RESOURCE_BUILTIN(F_SpriteCacheIgnored);
/// sprite_set_offset (sprite, x, y), sprite_set_bbox_mode (sprite, mode),
/// sprite_set_bbox (sprite, left, top, right, bottom), sprite_set_precise
/// (sprite, on): the instances that show the sprite recompute their boxes.
RESOURCE_BUILTIN(F_SpriteSetOffset);
RESOURCE_BUILTIN(F_SpriteSetBBoxMode);
RESOURCE_BUILTIN(F_SpriteSetBBox);
RESOURCE_BUILTIN(F_SpriteSetPrecise);
/// sprite_set_alpha_from_sprite (sprite, source).
RESOURCE_BUILTIN(F_SpriteSetAlphaFromSprite);
/// sprite_add (file, frames, transparent, smooth, x origin, y origin), or
/// the older eight-argument form: the new index or -1.
RESOURCE_BUILTIN(F_SpriteAdd);
/// sprite_create_from_screen (x, y, w, h, transparent, smooth, x origin,
/// y origin) and sprite_create_from_surface (surface, ...): a new sprite of
/// one frame (none when nothing could be read); its index.
RESOURCE_BUILTIN(F_SpriteCreateFromScreen);
RESOURCE_BUILTIN(F_SpriteCreateFromSurface);
/// sprite_add_from_screen (sprite, x, y, w, h, transparent, smooth) and
/// sprite_add_from_surface (sprite, surface, ...): one more frame.
RESOURCE_BUILTIN(F_SpriteAddFromScreen);
RESOURCE_BUILTIN(F_SpriteAddFromSurface);
/// sprite_replace (sprite, file, frames, transparent, smooth, x origin,
/// y origin), or the older nine-argument form: 1 when a file was loaded.
RESOURCE_BUILTIN(F_SpriteReplace);
/// sprite_add_sprite, sprite_replace_sprite: logged as unsupported; -1.
RESOURCE_BUILTIN(F_SpriteUnsupported);
/// sprite_save_strip (sprite, file): every frame side by side in one PNG.
RESOURCE_BUILTIN(F_SpriteSaveStrip);
/// sprite_delete (sprite): 1 when deleted.
RESOURCE_BUILTIN(F_SpriteDelete);
/// sprite_duplicate (sprite): the copy's index.
RESOURCE_BUILTIN(F_SpriteDuplicate);
/// sprite_assign (destination, source).
RESOURCE_BUILTIN(F_SpriteAssign);
/// sprite_merge (destination, source): the source's frames appended.
RESOURCE_BUILTIN(F_SpriteMerge);
/// sprite_save (sprite, frame, file): one frame as a PNG.
RESOURCE_BUILTIN(F_SpriteSave);
