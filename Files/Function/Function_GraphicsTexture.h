// The texture and surface built-ins of the graphics group: the textures of
// sprites, backgrounds, fonts and surfaces with their texture coordinates,
// the texture sampling switches, and surfaces made, sized, freed, targeted,
// read, saved and copied (drawing a surface is the drawing built-ins').
//
// A texture as scripts hold it is a Pointer value: a texture id, -1 for
// none, or the handle of a texture-page entry (Files/Image/Image_TexturePage.h),
// never an address. The texture_* built-ins resolve it through
// GR_Texture_Resolve.
#pragma once

#include "Files/Exec/Exec_Function.h"

#define GRAPHICS_TEXTURE_BUILTIN(name)                                                                                 \
    void name(ScriptValue* result, CInstance* self, CInstance* other, int argc, ScriptValue* args)

/// sprite_get_texture (sprite, frame), background_get_texture (background),
/// font_get_texture (font): the texture as a Pointer.
GRAPHICS_TEXTURE_BUILTIN(F_SpriteGetTexture);
GRAPHICS_TEXTURE_BUILTIN(F_BackgroundGetTexture);
GRAPHICS_TEXTURE_BUILTIN(F_FontGetTexture);
/// sprite_get_uvs (sprite, frame): left, top, right, bottom, x and y offset,
/// and the drawn fractions of the frame; background_get_uvs and
/// font_get_uvs (resource, unused): the first four.
GRAPHICS_TEXTURE_BUILTIN(F_SpriteGetUvs);
GRAPHICS_TEXTURE_BUILTIN(F_BackgroundGetUvs);
GRAPHICS_TEXTURE_BUILTIN(F_FontGetUvs);

/// texture_exists/get_width/get_height/preload (texture),
/// texture_set_priority (texture, priority).
GRAPHICS_TEXTURE_BUILTIN(F_TextureExists);
GRAPHICS_TEXTURE_BUILTIN(F_TextureGetWidth);
GRAPHICS_TEXTURE_BUILTIN(F_TextureGetHeight);
GRAPHICS_TEXTURE_BUILTIN(F_TexturePreload);
GRAPHICS_TEXTURE_BUILTIN(F_TextureSetPriority);
/// texture_set_interpolation/blending/repeat (on), and the _ext forms
/// (stage, on).
GRAPHICS_TEXTURE_BUILTIN(F_TextureSetInterpolation);
GRAPHICS_TEXTURE_BUILTIN(F_TextureSetInterpolationExt);
GRAPHICS_TEXTURE_BUILTIN(F_TextureSetBlending);
GRAPHICS_TEXTURE_BUILTIN(F_TextureSetRepeat);
GRAPHICS_TEXTURE_BUILTIN(F_TextureSetRepeatExt);

/// surface_create (w, h), surface_create_ext (refused), surface_resize (id,
/// w, h), surface_free (id).
GRAPHICS_TEXTURE_BUILTIN(F_SurfaceCreate);
GRAPHICS_TEXTURE_BUILTIN(F_SurfaceCreateExt);
GRAPHICS_TEXTURE_BUILTIN(F_SurfaceResize);
GRAPHICS_TEXTURE_BUILTIN(F_SurfaceFree);
/// surface_exists/get_width/get_height/get_texture (id).
GRAPHICS_TEXTURE_BUILTIN(F_SurfaceExists);
GRAPHICS_TEXTURE_BUILTIN(F_SurfaceGetWidth);
GRAPHICS_TEXTURE_BUILTIN(F_SurfaceGetHeight);
GRAPHICS_TEXTURE_BUILTIN(F_SurfaceGetTexture);
/// surface_set_target (id), surface_set_target_ext (index, id),
/// surface_reset_target ().
GRAPHICS_TEXTURE_BUILTIN(F_SurfaceSetTarget);
GRAPHICS_TEXTURE_BUILTIN(F_SurfaceSetTargetExt);
GRAPHICS_TEXTURE_BUILTIN(F_SurfaceResetTarget);
/// surface_getpixel (id, x, y): 0xBBGGRR; surface_getpixel_ext: with alpha.
GRAPHICS_TEXTURE_BUILTIN(F_SurfaceGetPixel);
GRAPHICS_TEXTURE_BUILTIN(F_SurfaceGetPixelExt);
/// surface_save (id, name), surface_save_part (id, name, x, y, w, h): a PNG
/// that keeps the alpha.
GRAPHICS_TEXTURE_BUILTIN(F_SurfaceSave);
GRAPHICS_TEXTURE_BUILTIN(F_SurfaceSavePart);
/// surface_copy (destination, x, y, source), surface_copy_part
/// (destination, x, y, source, sx, sy, w, h).
GRAPHICS_TEXTURE_BUILTIN(F_SurfaceCopy);
GRAPHICS_TEXTURE_BUILTIN(F_SurfaceCopyPart);

#undef GRAPHICS_TEXTURE_BUILTIN
