// The backgrounds: the walls behind the two levels, both tiling seamlessly,
// and the advert poster of the other game, with its title in pixel letters.
#include "game/datagen/Art/Art_Canvas.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace datagen {

namespace {

// Two octaves of tiled noise over the art grid, 0..1.
float WallNoise(int32_t x, int32_t y, int32_t artSize, uint32_t seed)
{
    // The period is counted in lattice cells, so at an art size of 128 column 128 lands on cell
    // 16, which wraps to cell 0 and meets the left edge without a jump. This needs an art size
    // that is a multiple of 8. The same period serves both axes.
    const float coarse = TiledNoise(x / 8.0f, y / 8.0f, std::max(artSize / 8, 1), seed);
    const float fine = TiledNoise(x / 2.0f, y / 2.0f, std::max(artSize / 2, 1), seed + 1);
    // The weights add up to 1, which keeps the sum in 0..1.
    return coarse * 0.65f + fine * 0.35f;
}

// Cast concrete in formwork panels: seams, the round holes of the form
// ties, and rust running down from them. Dark, so the level reads over it.
void DrawCementWall(Canvas& canvas)
{
    const int32_t w = canvas.ArtWidth(), h = canvas.ArtHeight();
    // At least 1, so that the remainders below do not divide by zero and the tie-hole loops
    // advance on a tiny canvas.
    const int32_t panelW = std::max(w / 2, 1), panelH = std::max(h / 4, 1);
    for (int32_t y = 0; y < h; ++y)
        for (int32_t x = 0; x < w; ++x) {
            const float n = WallNoise(x, y, w, 0xCE3E);
            Rgba c = Mix(palette::cementDeep, palette::cementDark, 0.15f + 0.55f * n);
            // The low five bits are zero for about one pixel in 32. The hash depends on the
            // position alone, so the pits fall in the same places on each run.
            if ((HashMix(static_cast<uint32_t>(x), static_cast<uint32_t>(y)) & 31u) == 0)
                c = Shade(c, 0.25f); // pits
            // The seam belongs to the left and top edge of a panel only. The right and bottom
            // edges are closed by the next panel, or by the next copy of the tile, so seams do not
            // double up.
            const int32_t px = x % panelW, py = y % panelH;
            if (px == 0 || py == 0)
                c = Shade(palette::cementDeep, 0.35f);
            else if (px == 1 || py == 1)
                c = Shade(c, -0.12f);
            canvas.SetPixel(x, y, c);
        }
    // Tie holes, four to a panel, each with its stain.
    for (int32_t top = 0; top < h; top += panelH)
        for (int32_t left = 0; left < w; left += panelW)
            for (int32_t i = 0; i < 4; ++i) {
                // The remainder picks the column and the integer division the row. In a 64 x 32
                // panel the holes fall at x 16 and 48, y 9.6 and 22.4, cut to whole art pixels
                // below.
                const float hx = left + panelW * (0.25f + 0.5f * (i % 2)), hy = top + panelH * (0.3f + 0.4f * (i / 2));
                const uint32_t hash = HashMix(static_cast<uint32_t>(left * 7 + top), static_cast<uint32_t>(i));
                // A run of 3 to 11 art pixels. The alpha falls along it: a run of 3 gives 120, 90,
                // 60.
                const int32_t run = 3 + static_cast<int32_t>(hash % 9);
                for (int32_t d = 1; d <= run; ++d)
                    canvas.SetPixel(static_cast<int32_t>(hx), static_cast<int32_t>(hy) + d,
                                    WithAlpha(palette::rustDark, static_cast<uint8_t>(150 - d * 120 / (run + 1))));
                // The circles go on after the stain and cover its first two pixels, so the rust
                // seems to come out of the hole.
                const Vec2 centre = Canvas::ArtCentre(static_cast<int32_t>(hx), static_cast<int32_t>(hy));
                // A lighter disc, half an art pixel down and to the right. The dark disc then
                // covers all of it but a lit rim on the lower right.
                canvas.FillCircle({centre.x + 1.0f, centre.y + 1.0f}, 3.5f, Shade(palette::cementDark, -0.1f));
                canvas.FillCircle(centre, 3.0f, Shade(palette::cementDeep, 0.5f));
            }
}

// Old bricks in a running bond, purple-brown, with dark mortar.
void DrawBrickWall(Canvas& canvas)
{
    const int32_t w = canvas.ArtWidth(), h = canvas.ArtHeight();
    const int32_t brickW = 16, brickH = 8;
    for (int32_t y = 0; y < h; ++y)
        for (int32_t x = 0; x < w; ++x) {
            const int32_t row = y / brickH;
            // Odd rows shift by half a brick, 8 pixels. The wrap at w lets a brick cut by the
            // tile's right edge go on at the left with the same number and so the same tone: at w
            // = 128, x = 127 gives 7 and x = 0 gives 8. This needs a width that is a multiple of
            // 16.
            const int32_t bx = (x + (row % 2) * brickW / 2) % w;
            // The factor 97 keeps numbers distinct between rows as long as a row has no more than
            // 97 bricks.
            const int32_t brick = bx / brickW + row * 97;
            const float tone = (HashMix(static_cast<uint32_t>(brick), 0xB41Cu) % 100) / 100.0f;
            const float n = WallNoise(x, y, w, 0xB41C);
            Rgba c = Mix(Mix(palette::rustDark, palette::demonPurpleDark, tone), palette::cementDeep, 0.35f + 0.3f * n);
            const int32_t inX = bx % brickW, inY = y % brickH;
            // The order settles the corners: mortar wins over both edges, and the dark right edge
            // wins over the light top one.
            if (inX == 0 || inY == 0)
                c = palette::cementDeep;
            else if (inY == brickH - 1 || inX == brickW - 1)
                c = Shade(c, 0.25f);
            else if (inY == 1)
                c = Shade(c, -0.1f);
            canvas.SetPixel(x, y, c);
        }
}

// Big pixel letters, 5 x 7 cells.
const char* Glyph(char letter)
{
    // Adjacent literals join into one string of 35 characters, so cell (gx, gy) is at gy * 5 + gx.
    // A new letter must keep that length, as DrawTitle reads all 35.
    switch (letter) {
    case 'V':
        return "10001"
               "10001"
               "10001"
               "10001"
               "01010"
               "01010"
               "00100";
    case 'U':
        return "10001"
               "10001"
               "10001"
               "10001"
               "10001"
               "10001"
               "01110";
    case 'X':
        return "10001"
               "10001"
               "01010"
               "00100"
               "01010"
               "10001"
               "10001";
    case 'A':
        return "01110"
               "10001"
               "10001"
               "11111"
               "10001"
               "10001"
               "10001";
    // A letter without a shape is blank but still takes up its width in the title.
    default:
        return "00000"
               "00000"
               "00000"
               "00000"
               "00000"
               "00000"
               "00000";
    }
}

// `cell` and `top` are in art pixels, and `text` must not be null. A title too wide for the canvas
// is cut at both sides by SetPixel.
void DrawTitle(Canvas& canvas, const char* text, int32_t cell, int32_t top)
{
    const int32_t count = static_cast<int32_t>(std::strlen(text));
    // Five cells and a gap for each letter, less the last gap: 4 letters at cell 6 take 138 art
    // pixels.
    const int32_t width = count * 6 * cell - cell;
    const int32_t left = (canvas.ArtWidth() - width) / 2;
    // Shadow, outline, then the letters with a lit top half.
    for (int32_t pass = 0; pass < 3; ++pass)
        for (int32_t i = 0; i < count; ++i) {
            // Each pass covers the whole word before the next begins; otherwise the shadow of one
            // letter could fall on the face of the one before it.
            const char* glyph = Glyph(text[i]);
            for (int32_t gy = 0; gy < 7; ++gy)
                for (int32_t gx = 0; gx < 5; ++gx) {
                    if (glyph[gy * 5 + gx] != '1')
                        continue;
                    const int32_t x0 = left + (i * 6 + gx) * cell, y0 = top + gy * cell;
                    // One pixel beyond the cell on each side. Where two lit cells touch, this
                    // border spills into the neighbour, and the last pass paints over it.
                    for (int32_t y = -1; y <= cell; ++y)
                        for (int32_t x = -1; x <= cell; ++x) {
                            const bool inside = x >= 0 && y >= 0 && x < cell && y < cell;
                            if (pass == 0)
                                canvas.SetPixel(x0 + x + 3, y0 + y + 3, palette::demonPurpleDark);
                            else if (pass == 1 && !inside)
                                canvas.SetPixel(x0 + x, y0 + y, palette::outline);
                            else if (pass == 2 && inside)
                                canvas.SetPixel(x0 + x, y0 + y, gy < 3 ? palette::fireYellow : palette::fireOrange);
                        }
                }
        }
}

// The poster: a banded dusk sky, a striped sun, two ridges of crags, the
// title across the top.
void DrawPoster(Canvas& canvas)
{
    const int32_t w = canvas.ArtWidth(), h = canvas.ArtHeight();
    const Rgba sky[] = {palette::demonPurpleDark, palette::demonPurple, palette::demonRed, palette::fireRed,
                        palette::fireOrange};
    const int32_t bands = static_cast<int32_t>(std::size(sky));
    for (int32_t y = 0; y < h; ++y) {
        // The factor 1.1 brings in the last colour before the bottom edge: t reaches 4 at about
        // 91% of the height. At half height t is 2.2, so band 2 with a fraction of 0.2.
        const float t = static_cast<float>(y) / h * (bands - 1) * 1.1f;
        const int32_t band = std::min(static_cast<int32_t>(t), bands - 1);
        // The dither compares this with 0.125, 0.375, 0.625 and 0.875 in turn, so 0.2 gives one
        // pixel in four the next colour. The last band has no next one, hence the extra test
        // there.
        const float frac = t - band;
        for (int32_t x = 0; x < w; ++x) {
            // Ordered dither between neighbouring bands.
            const bool next = frac > ((x + 2 * y) % 4 + 0.5f) / 4.0f && band + 1 < bands;
            canvas.SetPixel(x, y, next ? sky[band + 1] : sky[band]);
        }
    }
    const Vec2 sun = Canvas::ArtCentre(w / 2, h * 52 / 100);
    // FillWhere measures in sprite pixels while h counts art pixels, so the sun's radius is a
    // little over a quarter of the poster's height.
    const float sunRadius = h * 0.55f;
    canvas.FillWhere(sun.x - sunRadius, sun.y - sunRadius, sun.x + sunRadius, sun.y + sunRadius, palette::fireYellow,
                     [&](Vec2 p) {
                         const float dy = p.y - sun.y;
                         if (std::hypot(p.x - sun.x, dy) > sunRadius)
                             return false;
                         // The upper half is solid. Below the centre, each step of 14 from the
                         // disc's top takes one more row out of the stripes, so the gaps widen
                         // downwards. With radius 55, dy = 20 gives stripe 5 and 6 < 9 is painted;
                         // dy = 40 gives stripe 6 and 12 < 8 fails, leaving sky.
                         const int32_t stripe = static_cast<int32_t>((dy + sunRadius) / 14.0f);
                         return dy < 0.0f || (static_cast<int32_t>(dy) % 14) < 14 - stripe;
                     });
    // The far ridge comes first so that the near, darker one overlaps it.
    for (int32_t ridge = 0; ridge < 2; ++ridge) {
        const Rgba colour = ridge == 0 ? palette::demonPurpleDark : palette::outline;
        const float base = h * (ridge == 0 ? 0.68f : 0.8f);
        for (int32_t x = 0; x < w; ++x) {
            const float n = ValueNoise(x / (ridge == 0 ? 40.0f : 22.0f), 0.5f, 0x7A + ridge);
            // A triangle wave from 12 down to 0 and back, which lifts the crest by up to 9.6 art
            // pixels. It repeats about every 27 columns on the far ridge and every 14 on the near
            // one.
            const float crag = std::fabs(std::fmod(x * (ridge == 0 ? 0.9f : 1.7f), 24.0f) - 12.0f);
            const int32_t top = static_cast<int32_t>(base - n * h * 0.3f - crag * 0.8f);
            for (int32_t y = std::max(top, 0); y < h; ++y)
                canvas.SetPixel(x, y, y == top && ridge == 0 ? palette::demonPurple : colour);
        }
    }
    DrawTitle(canvas, "VUXA", std::max(h / 20, 2), h / 12);
}

} // namespace

// An unknown name returns false and leaves `image` untouched.
bool Art_DrawBackground(const BackgroundSpec& spec, Image& image)
{
    void (*draw)(Canvas&) = nullptr;
    if (spec.name == "bg_cement")
        draw = DrawCementWall;
    else if (spec.name == "bg_legacy")
        draw = DrawBrickWall;
    else if (spec.name == "vuxa")
        draw = DrawPoster;
    if (draw == nullptr)
        return false;
    Canvas canvas(spec.width, spec.height);
    draw(canvas);
    image = canvas.Finish();
    return true;
}

} // namespace datagen
