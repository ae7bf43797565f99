/*
 * Turns small text drawings into the bitmaps, sprites and masks that the sprite tests work on, and
 * turns masks back into text so a failed comparison can be read. SpriteOf passes each drawing
 * through Frame and then fills in size, origin, box and radius itself, leaving the masks for the
 * tests to make. For even rows of '#' and '.', Drawn undoes MaskOf.
 */
#include "SpriteTestSupport.h"

#include "Files/Image/Image_Bitmap.h"

namespace spritetest {

CBitmap32 Frame(const Drawing& rows)
{
    const auto height = static_cast<int32_t>(rows.size());
    // The first row sets the width for all. The pixels are stored in one run, so a row of another
    // length would shift those after it.
    const auto width = static_cast<int32_t>(rows.empty() ? 0 : rows[0].size());
    std::vector<uint32_t> pixels;
    for (const std::string& row : rows) {
        for (char c : row) {
            uint32_t alpha = 0;
            if (c == '#')
                alpha = 0xFF;
            else if (c >= '1' && c <= '9')
                alpha = static_cast<uint32_t>(c - '0');
            pixels.push_back(alpha << 24 | INK);
        }
    }
    BitmapLoader loader(pixels.data(), width, height);
    return CBitmap32(*loader.GetBitmap(0), false, false, true);
}

std::unique_ptr<CSprite> SpriteOf(const std::vector<Drawing>& frames, int32_t originX, int32_t originY)
{
    auto sprite = std::make_unique<CSprite>();
    for (const Drawing& rows : frames)
        sprite->frames.push_back(Frame(rows));
    sprite->frameCount = static_cast<int32_t>(frames.size());
    sprite->width = sprite->frames.empty() ? 1 : sprite->frames[0].GetWidth();
    sprite->height = sprite->frames.empty() ? 1 : sprite->frames[0].GetHeight();
    sprite->originX = originX;
    sprite->originY = originY;
    // The box edges are inclusive, hence the - 1.
    sprite->bbox = {0, 0, sprite->width - 1, sprite->height - 1};
    sprite->ComputeBoundingRadius();
    return sprite;
}

SpriteMask MaskOf(const Drawing& rows)
{
    SpriteMask mask;
    for (const std::string& row : rows)
        for (char c : row)
            mask.push_back(c == '#' ? 1 : 0);
    return mask;
}

Drawing Drawn(const SpriteMask& mask, int32_t width)
{
    Drawing rows;
    for (size_t i = 0; i < mask.size(); ++i) {
        if (i % static_cast<size_t>(width) == 0)
            rows.emplace_back();
        rows.back() += mask[i] != 0 ? '#' : '.';
    }
    return rows;
}

} // namespace spritetest
