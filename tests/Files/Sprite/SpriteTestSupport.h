// Sprites for the sprite tests: frames drawn as text, sprites made of such
// frames, and masks read from the same drawings.
//
// In a drawing each character is a pixel: '#' opaque, '.' transparent
// (alpha 0), and a digit '1'-'9' that alpha with an opaque colour.
#pragma once

#include "Files/Image/Image_Bitmap32.h"
#include "Files/Sprite/Sprite_Class.h"

#include <memory>
#include <string>
#include <vector>

namespace spritetest {

using Drawing = std::vector<std::string>;

/// The colour bits of every pixel a drawing makes.
constexpr uint32_t INK = 0x00336699;

/// A frame bitmap of the drawing (alpha kept).
CBitmap32 Frame(const Drawing& rows);

/// A precise, transparent bitmap sprite of these frames (all the size of
/// the first), with its origin; no textures, masks or page entries yet.
std::unique_ptr<CSprite> SpriteOf(const std::vector<Drawing>& frames, int32_t originX = 0, int32_t originY = 0);

/// A mask of the drawing: 1 for '#', 0 for anything else.
SpriteMask MaskOf(const Drawing& rows);

/// A mask as a drawing ('#' for 1, '.' for 0), rows of `width`.
Drawing Drawn(const SpriteMask& mask, int32_t width);

} // namespace spritetest
