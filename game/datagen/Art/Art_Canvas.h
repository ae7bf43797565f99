// The drawing kit of the game's pixel art: one palette, one pixel scale, and
// a canvas that fills shapes on a grid of art pixels (ART_PIXEL_SCALE screen
// pixels square) with hard edges, then scales the grid up to the sprite.
//
// Coordinates given to the shape fills are sprite pixels (the frame's own
// size); an art pixel is filled when its centre lies inside the shape. Angles
// are degrees, counter-clockwise on screen (y points down), as the engine
// turns sprites. Everything is deterministic: no clock, no global random
// state.
#pragma once

#include "game/datagen/Datagen_Assets.h"

#include <cstdint>
#include <span>
#include <vector>

namespace datagen {

struct Vec2
{
    float x, y;
};

struct Rgba
{
    uint8_t r, g, b, a;
};

inline constexpr float ART_PI = 3.14159265358979f;

/// Every sprite is drawn on a grid of 2x2 screen pixels.
inline constexpr int32_t ART_PIXEL_SCALE = 2;

/// The game's one palette. Art uses these colours (and the shade helpers
/// below on them) and nothing else.
namespace palette {
inline constexpr Rgba transparent{0, 0, 0, 0};
inline constexpr Rgba outline{20, 16, 22, 255};
inline constexpr Rgba white{244, 240, 228, 255};
// People.
inline constexpr Rgba skinLight{240, 196, 150, 255};
inline constexpr Rgba skin{214, 158, 112, 255};
inline constexpr Rgba skinShadow{160, 104, 74, 255};
inline constexpr Rgba hair{70, 44, 30, 255};
inline constexpr Rgba clothBlue{66, 98, 148, 255};
inline constexpr Rgba clothBlueDark{40, 60, 102, 255};
inline constexpr Rgba clothOrange{214, 118, 40, 255};
inline constexpr Rgba clothKhaki{150, 132, 84, 255};
inline constexpr Rgba clothKhakiDark{102, 88, 56, 255};
inline constexpr Rgba leather{92, 58, 38, 255};
inline constexpr Rgba leatherDark{56, 34, 26, 255};
// Metal and wood.
inline constexpr Rgba metalLight{176, 182, 190, 255};
inline constexpr Rgba metal{112, 118, 130, 255};
inline constexpr Rgba metalDark{60, 64, 76, 255};
inline constexpr Rgba brass{218, 170, 62, 255};
inline constexpr Rgba wood{150, 92, 48, 255};
inline constexpr Rgba woodDark{98, 58, 32, 255};
// The level.
inline constexpr Rgba cementLight{158, 154, 146, 255};
inline constexpr Rgba cement{118, 114, 108, 255};
inline constexpr Rgba cementDark{80, 78, 76, 255};
inline constexpr Rgba cementDeep{46, 46, 50, 255};
inline constexpr Rgba rust{160, 84, 44, 255};
inline constexpr Rgba rustDark{100, 50, 30, 255};
// Gore and fire.
inline constexpr Rgba blood{168, 20, 28, 255};
inline constexpr Rgba bloodDark{96, 10, 20, 255};
inline constexpr Rgba flesh{220, 110, 120, 255};
inline constexpr Rgba bone{232, 222, 196, 255};
inline constexpr Rgba fireYellow{255, 230, 110, 255};
inline constexpr Rgba fireOrange{250, 148, 40, 255};
inline constexpr Rgba fireRed{210, 60, 30, 255};
// Demons.
inline constexpr Rgba demonRed{178, 44, 40, 255};
inline constexpr Rgba demonRedDark{110, 24, 32, 255};
inline constexpr Rgba demonPurple{118, 58, 140, 255};
inline constexpr Rgba demonPurpleDark{70, 32, 88, 255};
inline constexpr Rgba demonGreen{98, 140, 60, 255};
inline constexpr Rgba demonGreenDark{54, 84, 38, 255};
inline constexpr Rgba demonEye{250, 240, 90, 255};
// The interface.
inline constexpr Rgba hudPanel{34, 32, 40, 255};
inline constexpr Rgba hudFrame{96, 92, 104, 255};
inline constexpr Rgba hudGreen{96, 200, 84, 255};
inline constexpr Rgba hudRed{220, 52, 48, 255};
inline constexpr Rgba hudBlue{76, 150, 220, 255};
inline constexpr Rgba smoke{200, 196, 190, 255};
} // namespace palette

/// `c` darkened (amount > 0) or lightened (amount < 0) by a fraction 0..1,
/// alpha kept.
Rgba Shade(Rgba c, float amount);
/// `c` with alpha `a`.
Rgba WithAlpha(Rgba c, uint8_t a);
/// The colour a fraction `t` (0..1) of the way from `a` to `b`.
Rgba Mix(Rgba a, Rgba b, float t);

/// One frame of a sprite, drawn on the art-pixel grid.
class Canvas
{
public:
    /// A transparent frame of `width` x `height` sprite pixels; the grid has
    /// ceil(size / ART_PIXEL_SCALE) art pixels a side.
    Canvas(int32_t width, int32_t height);

    /// Fills the art pixels whose centres lie in [x0, x1) x [y0, y1).
    void FillRect(float x0, float y0, float x1, float y1, Rgba c);
    /// Fills a polygon by the non-zero winding rule.
    void FillPolygon(std::span<const Vec2> points, Rgba c);
    void FillCircle(Vec2 centre, float radius, Rgba c);
    /// An ellipse with radii `rx`, `ry`, turned by `degrees`.
    void FillEllipse(Vec2 centre, float rx, float ry, float degrees, Rgba c);
    /// Everything within `radius` of the segment a-b: limbs and rounded bars.
    void FillCapsule(Vec2 a, Vec2 b, float radius, Rgba c);
    /// A line at least one art pixel wide, without gaps however thin.
    void Line(Vec2 a, Vec2 b, float width, Rgba c);

    /// Art-pixel access; outside the grid SetPixel does nothing and GetPixel
    /// answers transparent. A colour with partial alpha is blended over the
    /// pixel; an opaque one replaces it.
    void SetPixel(int32_t artX, int32_t artY, Rgba c);
    Rgba GetPixel(int32_t artX, int32_t artY) const;
    /// Replaces the pixel whatever its alpha (erasing with transparent).
    void PutPixel(int32_t artX, int32_t artY, Rgba c);

    /// A one-art-pixel outline around everything opaque (4-neighbours).
    void Outline(Rgba c);
    /// Pixel-art shading: opaque pixels on the lower-right edges of shapes
    /// darken by `amount`, those on the upper-left edges lighten by half of it.
    void ShadeBottomRight(float amount);

    /// The frame at the sprite's size: each art pixel scaled up by nearest
    /// neighbour, cropped to width x height.
    Image Finish() const;

    int32_t ArtWidth() const { return m_artWidth; }
    int32_t ArtHeight() const { return m_artHeight; }
    int32_t Width() const { return m_width; }
    int32_t Height() const { return m_height; }

    /// The sprite-pixel centre of an art pixel.
    static Vec2 ArtCentre(int32_t artX, int32_t artY);

    /// Calls `inside(centre)` for every art pixel of the sprite-pixel box
    /// [x0, x1) x [y0, y1) (clipped to the grid) and paints those it accepts.
    template <typename Inside> void FillWhere(float x0, float y0, float x1, float y1, Rgba c, Inside inside)
    {
        int32_t ax0, ay0, ax1, ay1;
        ArtRange(x0, y0, x1, y1, ax0, ay0, ax1, ay1);
        for (int32_t ay = ay0; ay < ay1; ++ay)
            for (int32_t ax = ax0; ax < ax1; ++ax)
                if (inside(ArtCentre(ax, ay)))
                    SetPixel(ax, ay, c);
    }

private:
    void ArtRange(float x0, float y0, float x1, float y1, int32_t& ax0, int32_t& ay0, int32_t& ax1, int32_t& ay1) const;

    int32_t m_width, m_height;
    int32_t m_artWidth, m_artHeight;
    std::vector<Rgba> m_pixels;
};

/// Draws spec.frames frames of spec.width x spec.height: `draw(canvas,
/// frame)` for each, appended to `frames` in order.
template <typename Draw> void DrawFrames(const SpriteSpec& spec, std::vector<Image>& frames, Draw draw)
{
    for (int32_t frame = 0; frame < spec.frames; ++frame) {
        Canvas canvas(spec.width, spec.height);
        draw(canvas, frame);
        frames.push_back(canvas.Finish());
    }
}

/// The distance from `p` to the segment a-b.
float SegmentDistance(Vec2 p, Vec2 a, Vec2 b);

/// Whether `p` lies inside the polygon by the non-zero winding rule.
bool InsidePolygon(std::span<const Vec2> points, Vec2 p);

/// `p` turned by `degrees` about `centre` (counter-clockwise on screen).
Vec2 RotateAbout(Vec2 p, Vec2 centre, float degrees);

/// Smooth lattice noise, 0..1, the same for the same arguments.
float ValueNoise(float x, float y, uint32_t seed);

/// The same noise repeating every `period` units in x and y (for tiles).
float TiledNoise(float x, float y, int32_t period, uint32_t seed);

/// A well-mixed hash of two words, for per-pixel variation.
uint32_t HashMix(uint32_t a, uint32_t b);

} // namespace datagen
