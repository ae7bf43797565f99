// Blocks with their thirteen neighbour tiles, the shadows under them, and
// ladders, in the cement and the legacy skins.
//
// A block's tile shows an edge only on the sides where no block touches it;
// the surface between edges repeats every 160 x 80 pixels, so that tiles of a
// wall of blocks join without a seam. The ladder's rungs lie every 40 pixels
// from y 20 in the middle piece and in both ends, so that the pieces of a
// ladder join wherever they meet.
#include "game/datagen/Art/Art_Canvas.h"
#include "game/datagen/Art/Art_WorldParts.h"

#include <algorithm>
#include <cmath>

namespace datagen {
namespace {

/// Which sides of a tile show an edge. A tile of frame 0 does not know its
/// neighbours on the left and right: it shows a joint there, which reads as
/// the gap between two slabs of a row and as the edge of a lone block.
struct TileEdges
{
    bool top, bottom, left, right, joint;
};

TileEdges EdgesOfFrame(int32_t frame)
{
    // Neighbours present (top, bottom, left, right) for frames 1 to 12.
    static constexpr bool NEIGHBOURS[13][4] = {
        {false, false, true, true}, // 0: a row one block thick (left and right unknown)
        {true, false, true, true},  {true, false, false, true}, {true, false, false, false}, {true, false, true, false},
        {true, true, true, true},   {true, true, false, true},  {true, true, false, false},  {true, true, true, false},
        {false, true, true, true},  {false, true, false, true}, {false, true, false, false}, {false, true, true, false},
    };
    const bool* n = NEIGHBOURS[std::clamp(frame, 0, 12)];
    return {!n[0], !n[1], !n[2], !n[3], frame == 0};
}

/// Noise that repeats every `w` x `h` art pixels.
float TiledNoise(float x, float y, float w, float h, float cell, uint32_t seed)
{
    auto n = [&](float px, float py) { return ValueNoise(px / cell, py / cell, seed); };
    const float u = x / w, v = y / h;
    return n(x, y) * (1 - u) * (1 - v) + n(x - w, y) * u * (1 - v) + n(x, y - h) * (1 - u) * v +
           n(x - w, y - h) * u * v;
}

/// The colours of one block material.
struct Material
{
    Rgba light, base, dark, deep, edgeLight, edgeDark;
};

/// The surface of a block: cement with blotches, pits and hairline cracks, or
/// rusty bricks in mortar. The same at the same art pixel in every tile.
Rgba Surface(bool legacy, const Material& m, int32_t ax, int32_t ay, int32_t aw, int32_t ah)
{
    const float x = static_cast<float>(ax), y = static_cast<float>(ay);
    const float w = static_cast<float>(aw), h = static_cast<float>(ah);
    const float blotch = 0.65f * TiledNoise(x, y, w, h, 8.0f, 11u) + 0.35f * TiledNoise(x, y, w, h, 3.0f, 12u);
    const uint32_t grain = HashMix(static_cast<uint32_t>(ax), static_cast<uint32_t>(ay) * 131u + (legacy ? 7u : 3u));
    if (legacy) {
        // Bricks 20 x 10 art pixels, every other course shifted by half.
        const int32_t course = ay / 10;
        const int32_t bx = (ax + (course % 2) * 10) % 20;
        const int32_t by = ay % 10;
        if (by == 9 || bx == 19)
            return m.deep; // mortar joint
        if (by == 0 || bx == 0)
            return m.light; // lit brick edge
        if (by == 8 || bx == 18)
            return m.dark;
        const uint32_t brick =
            HashMix(static_cast<uint32_t>((ax + (course % 2) * 10) / 20), static_cast<uint32_t>(course));
        Rgba c = brick % 3 == 0 ? Shade(m.base, 0.12f) : (brick % 3 == 1 ? m.base : Shade(m.base, -0.08f));
        if (blotch > 0.62f)
            c = Shade(c, 0.15f);
        if (grain % 23 == 0)
            c = m.dark;
        return c;
    }
    Rgba c = blotch < 0.38f ? Shade(m.base, 0.1f) : (blotch > 0.62f ? Shade(m.base, -0.08f) : m.base);
    // Air pits: a dark hole with a lit lower lip.
    if (grain % 61 == 0)
        return m.deep;
    if (HashMix(static_cast<uint32_t>(ax), static_cast<uint32_t>(ay - 1) * 131u + 3u) % 61 == 0)
        return m.light;
    if (grain % 17 == 0)
        c = Shade(c, 0.08f);
    // Hairline cracks where a second noise crosses its middle.
    const float crack = TiledNoise(x, y, w, h, 6.0f, 13u);
    if (std::fabs(crack - 0.5f) < 0.018f && blotch > 0.5f)
        c = m.dark;
    return c;
}

void DrawTile(Canvas& canvas, bool legacy, int32_t frame)
{
    const Material m = legacy ? Material{Shade(palette::rust, -0.25f),
                                         palette::rust,
                                         palette::rustDark,
                                         palette::cementDeep,
                                         Shade(palette::rust, -0.35f),
                                         Shade(palette::rustDark, 0.3f)}
                              : Material{palette::cementLight,
                                         palette::cement,
                                         palette::cementDark,
                                         palette::cementDeep,
                                         Shade(palette::cementLight, -0.12f),
                                         Shade(palette::cementDark, 0.15f)};
    const TileEdges e = EdgesOfFrame(frame);
    const int32_t aw = canvas.ArtWidth(), ah = canvas.ArtHeight();
    for (int32_t ay = 0; ay < ah; ++ay) {
        for (int32_t ax = 0; ax < aw; ++ax) {
            Rgba c = Surface(legacy, m, ax, ay, aw, ah);
            const int32_t fromTop = ay, fromBottom = ah - 1 - ay, fromLeft = ax, fromRight = aw - 1 - ax;
            // Bevels: lit on the top and left, shaded on the bottom and right,
            // each closed by a dark rim on the outside.
            if (e.left && fromLeft < 3)
                c = fromLeft == 0 ? palette::outline : (fromLeft == 1 ? m.edgeLight : Shade(c, -0.1f));
            if (e.right && fromRight < 4)
                c = fromRight == 0 ? palette::outline : (fromRight == 1 ? m.deep : m.dark);
            if (e.joint && (fromLeft == 0 || fromRight == 0))
                c = m.deep;
            if (e.joint && fromLeft == 1)
                c = m.light;
            if (e.joint && fromRight == 1)
                c = m.dark;
            if (e.bottom && fromBottom < 4)
                c = fromBottom == 0 ? palette::outline : (fromBottom == 1 ? m.deep : m.dark);
            if (e.top && fromTop < 4) {
                c = fromTop == 0 ? palette::outline : (fromTop == 1 ? m.edgeLight : (fromTop == 2 ? m.light : c));
                // Chips knocked out of the lit edge.
                if (fromTop >= 1 && fromTop <= 2 && HashMix(static_cast<uint32_t>(ax / 3), legacy ? 5u : 9u) % 7 == 0)
                    c = m.dark;
            }
            // Rounded outer corners.
            const bool cornerTop =
                e.top && ((e.left && fromLeft + fromTop < 2) || (e.right && fromRight + fromTop < 2));
            const bool cornerBottom =
                e.bottom && ((e.left && fromLeft + fromBottom < 2) || (e.right && fromRight + fromBottom < 2));
            if (cornerTop || cornerBottom)
                c = palette::transparent;
            else if ((e.top && e.left && fromLeft + fromTop == 2) || (e.top && e.right && fromRight + fromTop == 2) ||
                     (e.bottom && e.left && fromLeft + fromBottom == 2) ||
                     (e.bottom && e.right && fromRight + fromBottom == 2))
                c = palette::outline;
            canvas.PutPixel(ax, ay, c);
        }
    }
}

template <bool LEGACY> void DrawBlock(const SpriteSpec& spec, std::vector<Image>& frames)
{
    DrawFrames(spec, frames, [&](Canvas& canvas, int32_t f) { DrawTile(canvas, LEGACY, f); });
}

/// The shadow a block casts on the wall below it: frame 0 continues on both
/// sides, 1 ends on the left, 2 on the right, 3 on both. The top 6 pixels lie
/// under the block.
void DrawShadow(const SpriteSpec& spec, std::vector<Image>& frames)
{
    static constexpr bool ENDS[4][2] = {{false, false}, {true, false}, {false, true}, {true, true}};
    static constexpr uint8_t BANDS[] = {120, 86, 56, 30, 12};
    DrawFrames(spec, frames, [&](Canvas& canvas, int32_t f) {
        const bool endLeft = ENDS[f % 4][0], endRight = ENDS[f % 4][1];
        for (int32_t ay = 0; ay < canvas.ArtHeight(); ++ay) {
            const int32_t band = ay < 3 ? 0 : (ay - 3) / 5;
            if (band >= static_cast<int32_t>(sizeof(BANDS)))
                break;
            // Where an end is, the shadow draws in a pixel for each row down.
            const int32_t inset = 1 + ay / 2;
            for (int32_t ax = 0; ax < canvas.ArtWidth(); ++ax) {
                if ((endLeft && ax < inset) || (endRight && ax >= canvas.ArtWidth() - inset))
                    continue;
                canvas.PutPixel(ax, ay, WithAlpha(palette::outline, BANDS[band]));
            }
        }
    });
}

/// Ladder parts. `x` is a rail's left edge in sprite pixels.
struct LadderLook
{
    Rgba light, base, dark, bolt;
    bool wood;
};

constexpr float RAIL_LEFT = 44.0f, RAIL_RIGHT = 108.0f, RAIL_WIDTH = 8.0f;

void Rail(Canvas& canvas, const LadderLook& look, float x, float y0, float y1)
{
    canvas.FillRect(x, y0, x + RAIL_WIDTH, y1, look.base);
    canvas.FillRect(x, y0, x + 2.0f, y1, look.light);
    canvas.FillRect(x + RAIL_WIDTH - 2.0f, y0, x + RAIL_WIDTH, y1, look.dark);
    if (look.wood) {
        // Grain: short dark streaks down the rail.
        for (int32_t y = static_cast<int32_t>(y0); y < static_cast<int32_t>(y1); y += 2) {
            if (HashMix(static_cast<uint32_t>(x), static_cast<uint32_t>(y)) % 9 == 0)
                canvas.FillRect(x + 4.0f, static_cast<float>(y), x + 6.0f, static_cast<float>(y) + 6.0f, look.dark);
        }
    }
}

void Rung(Canvas& canvas, const LadderLook& look, float y)
{
    canvas.FillRect(RAIL_LEFT + RAIL_WIDTH, y - 3.0f, RAIL_RIGHT, y + 3.0f, look.base);
    canvas.FillRect(RAIL_LEFT + RAIL_WIDTH, y - 3.0f, RAIL_RIGHT, y - 1.0f, look.light);
    canvas.FillRect(RAIL_LEFT + RAIL_WIDTH, y + 1.0f, RAIL_RIGHT, y + 3.0f, look.dark);
    // Bolts (cement) or pegs (wood) where the rung meets the rails.
    canvas.FillRect(RAIL_LEFT + 2.0f, y - 2.0f, RAIL_LEFT + 6.0f, y + 2.0f, look.bolt);
    canvas.FillRect(RAIL_RIGHT + 2.0f, y - 2.0f, RAIL_RIGHT + 6.0f, y + 2.0f, look.bolt);
}

enum LadderPiece
{
    MIDDLE,
    TOP,
    BOTTOM
};

void DrawLadderPiece(Canvas& canvas, const LadderLook& look, LadderPiece piece)
{
    const float height = static_cast<float>(canvas.Height());
    const float top = piece == TOP ? 8.0f : 0.0f;
    const float bottom = piece == BOTTOM ? height - 4.0f : height;
    for (float x : {RAIL_LEFT, RAIL_RIGHT}) {
        Rail(canvas, look, x, top, bottom);
        if (piece == TOP) {
            // A rounded cap to grab when getting off.
            canvas.FillCircle({x + RAIL_WIDTH * 0.5f, top}, RAIL_WIDTH * 0.5f, look.base);
            canvas.FillRect(x, top - 2.0f, x + 2.0f, top + 2.0f, look.light);
        }
        if (piece == BOTTOM) {
            // Feet on the floor.
            canvas.FillRect(x - 4.0f, bottom - 2.0f, x + RAIL_WIDTH + 4.0f, bottom + 4.0f, look.dark);
            canvas.FillRect(x - 4.0f, bottom - 2.0f, x + RAIL_WIDTH + 4.0f, bottom, look.base);
        }
    }
    for (float y = 20.0f; y < height; y += 40.0f)
        Rung(canvas, look, y);
    canvas.Outline(palette::outline);
    // The outline must not close the ends where the pieces meet.
    if (piece != TOP) {
        for (int32_t ax = 0; ax < canvas.ArtWidth(); ++ax)
            if (canvas.GetPixel(ax, 1).a != 0 && canvas.GetPixel(ax, 0).a != 0 &&
                canvas.GetPixel(ax, 1).r != palette::outline.r)
                canvas.PutPixel(ax, 0, canvas.GetPixel(ax, 1));
    }
    if (piece != BOTTOM) {
        const int32_t last = canvas.ArtHeight() - 1;
        for (int32_t ax = 0; ax < canvas.ArtWidth(); ++ax)
            if (canvas.GetPixel(ax, last - 1).a != 0 && canvas.GetPixel(ax, last).a != 0 &&
                canvas.GetPixel(ax, last - 1).r != palette::outline.r)
                canvas.PutPixel(ax, last, canvas.GetPixel(ax, last - 1));
    }
}

template <bool LEGACY, LadderPiece PIECE> void DrawLadder(const SpriteSpec& spec, std::vector<Image>& frames)
{
    const LadderLook look =
        LEGACY ? LadderLook{Shade(palette::wood, -0.2f), palette::wood, palette::woodDark, palette::rustDark, true}
               : LadderLook{palette::metalLight, palette::metal, palette::metalDark, palette::metalDark, false};
    DrawFrames(spec, frames, [&](Canvas& canvas, int32_t) { DrawLadderPiece(canvas, look, PIECE); });
}

constexpr ArtRecipe LEVEL_RECIPES[] = {
    {"spr_block", DrawBlock<false>},
    {"spr_block_shadow", DrawShadow},
    {"spr_legacy_block", DrawBlock<true>},
    {"spr_ladder", DrawLadder<false, MIDDLE>},
    {"spr_ladder_top", DrawLadder<false, TOP>},
    {"spr_ladder_bottom", DrawLadder<false, BOTTOM>},
    {"spr_legacy_ladder", DrawLadder<true, MIDDLE>},
    {"spr_legacy_ladder_top", DrawLadder<true, TOP>},
    {"spr_legacy_ladder_bottom", DrawLadder<true, BOTTOM>},
};

} // namespace

std::span<const ArtRecipe> Art_LevelRecipes()
{
    return LEVEL_RECIPES;
}

} // namespace datagen
