// The art canvas: shape fills on the art-pixel grid, outline and shading,
// and the scale-up to the sprite's size.
#include "game/datagen/Art/Art_Canvas.h"

#include <algorithm>
#include <cmath>

namespace datagen {

namespace {

// Adding a half before the cast rounds to nearest. Clamping comes first, so the largest value is
// 255.5, which still truncates to 255.
uint8_t ClampByte(float v)
{
    return static_cast<uint8_t>(std::clamp(v, 0.0f, 255.0f) + 0.5f);
}

} // namespace

// Projects `p` onto the line through a and b, holds the foot of the perpendicular between the
// ends, and measures from there.
float SegmentDistance(Vec2 p, Vec2 a, Vec2 b)
{
    const float dx = b.x - a.x, dy = b.y - a.y;
    const float lengthSquared = dx * dx + dy * dy;
    float t = 0.0f;
    // When a and b coincide t stays 0 and the result is the distance to that point, so a capsule
    // of no length becomes a disc.
    if (lengthSquared > 0.0f)
        t = std::clamp(((p.x - a.x) * dx + (p.y - a.y) * dy) / lengthSquared, 0.0f, 1.0f);
    const float ex = p.x - (a.x + t * dx), ey = p.y - (a.y + t * dy);
    return std::sqrt(ex * ex + ey * ey);
}

bool InsidePolygon(std::span<const Vec2> points, Vec2 p)
{
    int32_t winding = 0;
    for (size_t i = 0; i < points.size(); ++i) {
        // The remainder joins the last point back to the first, so callers need not repeat it.
        const Vec2 a = points[i], b = points[(i + 1) % points.size()];
        const float side = (b.x - a.x) * (p.y - a.y) - (p.x - a.x) * (b.y - a.y);
        // An edge counts if it includes its upper end but not its lower one, or the reverse when
        // it runs upwards on screen. A vertex shared by two edges is then not counted twice, and
        // horizontal edges are ignored.
        if (a.y <= p.y) {
            if (b.y > p.y && side > 0.0f)
                ++winding;
        } else if (b.y <= p.y && side < 0.0f) {
            --winding;
        }
    }
    // Overlapping loops of the same direction add up to 2 and stay filled; loops of opposite
    // direction cancel and leave a hole.
    return winding != 0;
}

Rgba Shade(Rgba c, float amount)
{
    // Scales towards black: 100 at 0.25 becomes 75. The negative branch moves towards white
    // instead: 100 at -0.25 becomes 139. Amounts beyond 1 stop at full black or white.
    if (amount >= 0.0f) {
        const float k = 1.0f - std::min(amount, 1.0f);
        return {ClampByte(c.r * k), ClampByte(c.g * k), ClampByte(c.b * k), c.a};
    }
    const float k = std::min(-amount, 1.0f);
    return {ClampByte(c.r + (255 - c.r) * k), ClampByte(c.g + (255 - c.g) * k), ClampByte(c.b + (255 - c.b) * k), c.a};
}

Rgba WithAlpha(Rgba c, uint8_t a)
{
    return {c.r, c.g, c.b, a};
}

Rgba Mix(Rgba a, Rgba b, float t)
{
    // Callers may pass a `t` outside 0..1; it stops at the nearer colour. Alpha is mixed along
    // with the channels.
    t = std::clamp(t, 0.0f, 1.0f);
    return {ClampByte(a.r + (b.r - a.r) * t), ClampByte(a.g + (b.g - a.g) * t), ClampByte(a.b + (b.b - a.b) * t),
            ClampByte(a.a + (b.a - a.a) * t)};
}

// Sizes below 1 become 1, so the grid has at least one pixel. The initialisers build on one
// another, so the members must stay declared in this order. A width of 5 gives 3 art pixels.
Canvas::Canvas(int32_t width, int32_t height)
    : m_width(std::max(width, 1)), m_height(std::max(height, 1)),
      m_artWidth((m_width + ART_PIXEL_SCALE - 1) / ART_PIXEL_SCALE),
      m_artHeight((m_height + ART_PIXEL_SCALE - 1) / ART_PIXEL_SCALE),
      m_pixels(static_cast<size_t>(m_artWidth) * m_artHeight, palette::transparent)
{}

Vec2 Canvas::ArtCentre(int32_t artX, int32_t artY)
{
    return {(artX + 0.5f) * ART_PIXEL_SCALE, (artY + 0.5f) * ART_PIXEL_SCALE};
}

void Canvas::ArtRange(float x0, float y0, float x1, float y1, int32_t& ax0, int32_t& ay0, int32_t& ax1,
                      int32_t& ay1) const
{
    // Art pixel k has its centre at (k + 0.5) * scale; the first centre at or
    // past x0 and the first at or past x1 bound the range.
    const auto first = [](float v) {
        // The box from 2 to 6 gives 1 and 3, so art pixels 1 and 2, with centres 3 and 5. The
        // clamp keeps huge coordinates within what the cast to an integer can hold.
        return static_cast<int32_t>(std::ceil(std::clamp(v / ART_PIXEL_SCALE - 0.5f, -1.0e6f, 1.0e6f)));
    };
    // Taking the smaller and the larger accepts corners in either order. A box wholly off the grid
    // yields an empty range, and the loops in FillWhere do not run.
    ax0 = std::max(first(std::min(x0, x1)), 0);
    ay0 = std::max(first(std::min(y0, y1)), 0);
    ax1 = std::min(first(std::max(x0, x1)), m_artWidth);
    ay1 = std::min(first(std::max(y0, y1)), m_artHeight);
}

void Canvas::FillRect(float x0, float y0, float x1, float y1, Rgba c)
{
    FillWhere(x0, y0, x1, y1, c, [](Vec2) { return true; });
}

void Canvas::FillPolygon(std::span<const Vec2> points, Rgba c)
{
    if (points.size() < 3)
        return;
    float x0 = points[0].x, x1 = x0, y0 = points[0].y, y1 = y0;
    for (const Vec2& p : points) {
        x0 = std::min(x0, p.x), x1 = std::max(x1, p.x);
        y0 = std::min(y0, p.y), y1 = std::max(y1, p.y);
    }
    // FillWhere leaves out the far edge of its box, so the small margin lets centres exactly on
    // the polygon's right or bottom extreme reach the winding test.
    FillWhere(x0, y0, x1 + 0.001f, y1 + 0.001f, c, [&](Vec2 p) { return InsidePolygon(points, p); });
}

void Canvas::FillCircle(Vec2 centre, float radius, Rgba c)
{
    FillEllipse(centre, radius, radius, 0.0f, c);
}

void Canvas::FillEllipse(Vec2 centre, float rx, float ry, float degrees, Rgba c)
{
    if (rx <= 0.0f || ry <= 0.0f)
        return;
    // The larger radius bounds the ellipse at whatever angle it is turned.
    const float reach = std::max(rx, ry);
    const float cosA = std::cos(degrees * ART_PI / 180.0f), sinA = std::sin(degrees * ART_PI / 180.0f);
    FillWhere(centre.x - reach, centre.y - reach, centre.x + reach, centre.y + reach, c, [&](Vec2 p) {
        // Into the ellipse's own frame: turn back by `degrees`.
        const float dx = p.x - centre.x, dy = p.y - centre.y;
        // At 45 degrees the offset (1, -1), up and to the right, gives u = 1.41 and v = 0, so it
        // lies on the `rx` axis.
        const float u = dx * cosA - dy * sinA, v = dx * sinA + dy * cosA;
        return (u * u) / (rx * rx) + (v * v) / (ry * ry) <= 1.0f;
    });
}

void Canvas::FillCapsule(Vec2 a, Vec2 b, float radius, Rgba c)
{
    FillWhere(std::min(a.x, b.x) - radius, std::min(a.y, b.y) - radius, std::max(a.x, b.x) + radius,
              std::max(a.y, b.y) + radius, c, [&](Vec2 p) { return SegmentDistance(p, a, b) <= radius; });
}

void Canvas::Line(Vec2 a, Vec2 b, float width, Rgba c)
{
    // Up to 3 sprite pixels, the line is drawn one art pixel wide whatever its exact width.
    if (width > 1.5f * ART_PIXEL_SCALE) {
        FillCapsule(a, b, width * 0.5f, c);
        return;
    }
    // Thin lines walk the grid so that no step leaves a gap; each art pixel
    // is painted once, so translucent lines stay even.
    const float ax = a.x / ART_PIXEL_SCALE, ay = a.y / ART_PIXEL_SCALE;
    const float bx = b.x / ART_PIXEL_SCALE, by = b.y / ART_PIXEL_SCALE;
    // One step for each art pixel of the longer axis, so neither coordinate moves by more than one
    // between steps. The minimum of 1 avoids dividing by zero when the ends coincide.
    const int32_t steps =
        std::max(1, static_cast<int32_t>(std::ceil(std::max(std::fabs(bx - ax), std::fabs(by - ay)))));
    int32_t lastX = INT32_MIN, lastY = INT32_MIN;
    for (int32_t i = 0; i <= steps; ++i) {
        const float t = static_cast<float>(i) / steps;
        const int32_t x = static_cast<int32_t>(std::floor(ax + (bx - ax) * t));
        const int32_t y = static_cast<int32_t>(std::floor(ay + (by - ay) * t));
        // Comparing with the previous pixel is enough, because the walk along a straight line does
        // not come back to a pixel it has left.
        if (x == lastX && y == lastY)
            continue;
        SetPixel(x, y, c);
        lastX = x, lastY = y;
    }
}

void Canvas::SetPixel(int32_t artX, int32_t artY, Rgba c)
{
    if (artX < 0 || artY < 0 || artX >= m_artWidth || artY >= m_artHeight)
        return;
    Rgba& d = m_pixels[static_cast<size_t>(artY) * m_artWidth + artX];
    // On an empty pixel a translucent colour is stored as it is, with its own alpha, since there
    // is nothing to blend with.
    if (c.a == 255 || d.a == 0) {
        if (c.a != 0)
            d = c;
        return;
    }
    if (c.a == 0)
        return;
    // Straight-alpha "over".
    const float sa = c.a / 255.0f, da = d.a / 255.0f;
    // Cannot be zero here, as both alphas are above zero, so the division below holds. Over an
    // opaque pixel it comes to 1 and the pixel stays opaque.
    const float oa = sa + da * (1.0f - sa);
    const auto channel = [&](uint8_t s, uint8_t t) { return ClampByte((s * sa + t * da * (1.0f - sa)) / oa); };
    d = {channel(c.r, d.r), channel(c.g, d.g), channel(c.b, d.b), ClampByte(oa * 255.0f)};
}

Rgba Canvas::GetPixel(int32_t artX, int32_t artY) const
{
    if (artX < 0 || artY < 0 || artX >= m_artWidth || artY >= m_artHeight)
        return palette::transparent;
    return m_pixels[static_cast<size_t>(artY) * m_artWidth + artX];
}

void Canvas::PutPixel(int32_t artX, int32_t artY, Rgba c)
{
    if (artX < 0 || artY < 0 || artX >= m_artWidth || artY >= m_artHeight)
        return;
    m_pixels[static_cast<size_t>(artY) * m_artWidth + artX] = c;
}

void Canvas::Outline(Rgba c)
{
    // The tests read a copy; with an opaque colour, pixels just outlined would otherwise count as
    // shape and the outline would spread right and down.
    const Canvas before = *this;
    const auto opaque = [&](int32_t x, int32_t y) { return before.GetPixel(x, y).a == 255; };
    // Translucent pixels do not count as shape, and one beside an opaque pixel is replaced. A
    // shape touching the frame's edge gets no outline there, as the grid ends.
    for (int32_t y = 0; y < m_artHeight; ++y)
        for (int32_t x = 0; x < m_artWidth; ++x)
            if (!opaque(x, y) && (opaque(x - 1, y) || opaque(x + 1, y) || opaque(x, y - 1) || opaque(x, y + 1)))
                PutPixel(x, y, c);
}

void Canvas::ShadeBottomRight(float amount)
{
    const Canvas before = *this;
    const auto opaque = [&](int32_t x, int32_t y) { return before.GetPixel(x, y).a == 255; };
    for (int32_t y = 0; y < m_artHeight; ++y) {
        for (int32_t x = 0; x < m_artWidth; ++x) {
            if (!opaque(x, y))
                continue;
            Rgba& p = m_pixels[static_cast<size_t>(y) * m_artWidth + x];
            // The lower right is tested first, so a bar one pixel thick darkens and does not
            // lighten. Outside the grid counts as empty. After an opaque Outline, the edges found
            // here are those of the outline itself.
            if (!opaque(x + 1, y) || !opaque(x, y + 1) || !opaque(x + 1, y + 1))
                p = Shade(p, amount);
            else if (!opaque(x - 1, y) || !opaque(x, y - 1))
                p = Shade(p, -amount * 0.5f);
        }
    }
}

Image Canvas::Finish() const
{
    Image image;
    image.width = m_width;
    image.height = m_height;
    // Widening to size_t before multiplying keeps the product out of 32-bit arithmetic.
    image.rgba.resize(static_cast<size_t>(m_width) * m_height * 4);
    for (int32_t y = 0; y < m_height; ++y) {
        for (int32_t x = 0; x < m_width; ++x) {
            // Each art pixel covers two columns and two rows; at an odd size the last one covers a
            // single column or row.
            const Rgba p = m_pixels[static_cast<size_t>(y / ART_PIXEL_SCALE) * m_artWidth + x / ART_PIXEL_SCALE];
            uint8_t* d = &image.rgba[(static_cast<size_t>(y) * m_width + x) * 4];
            // PutPixel can store a colour with alpha 0; its channels are cleared here, so empty
            // pixels come out as plain zeros.
            if (p.a == 0) {
                d[0] = d[1] = d[2] = d[3] = 0;
                continue;
            }
            d[0] = p.r, d[1] = p.g, d[2] = p.b, d[3] = p.a;
        }
    }
    return image;
}

Vec2 RotateAbout(Vec2 p, Vec2 centre, float degrees)
{
    const float cosA = std::cos(degrees * ART_PI / 180.0f), sinA = std::sin(degrees * ART_PI / 180.0f);
    const float dx = p.x - centre.x, dy = p.y - centre.y;
    // At 90 degrees a point one to the right of the centre moves to one above it. FillEllipse
    // applies the opposite turn to bring points into its own frame.
    return {centre.x + dx * cosA + dy * sinA, centre.y - dx * sinA + dy * cosA};
}

uint32_t HashMix(uint32_t a, uint32_t b)
{
    // The two words enter differently, so swapping them gives another hash in general. The
    // arithmetic is unsigned and wraps by design.
    uint32_t h = a * 0x9E3779B1u ^ (b + 0x7F4A7C15u + (a << 6) + (a >> 2));
    // The shifts carry high bits down and the multiplications carry low bits up. Callers depend on
    // this, as they take just the low bits or a small remainder.
    h ^= h >> 16;
    h *= 0x85EBCA6Bu;
    h ^= h >> 13;
    h *= 0xC2B2AE35u;
    h ^= h >> 16;
    return h;
}

namespace {

// Lattice noise whose corners repeat every `period` cells (0: never).
float LatticeNoise(float x, float y, int32_t period, uint32_t seed)
{
    // Rounds down rather than towards zero, so cells keep their size and order across negative
    // coordinates.
    const float fx = std::floor(x), fy = std::floor(y);
    const int32_t ix = static_cast<int32_t>(fx), iy = static_cast<int32_t>(fy);
    // The second remainder brings negatives into range: -1 with period 16 gives 15. At x = 15.5
    // the corners are 15 and 0, which closes the tile.
    const auto wrap = [&](int32_t v) { return period > 0 ? ((v % period) + period) % period : v; };
    const auto corner = [&](int32_t cx, int32_t cy) {
        return (HashMix(HashMix(static_cast<uint32_t>(wrap(cx)), static_cast<uint32_t>(wrap(cy))), seed) & 0xFFFFu) /
               65535.0f;
    };
    const float tx = x - fx, ty = y - fy;
    // The curve is flat at both ends, so the slope does not break at cell borders; 0.25 becomes
    // about 0.16.
    const float sx = tx * tx * (3.0f - 2.0f * tx), sy = ty * ty * (3.0f - 2.0f * ty);
    const float top = corner(ix, iy) + (corner(ix + 1, iy) - corner(ix, iy)) * sx;
    const float bottom = corner(ix, iy + 1) + (corner(ix + 1, iy + 1) - corner(ix, iy + 1)) * sx;
    return top + (bottom - top) * sy;
}

} // namespace

float ValueNoise(float x, float y, uint32_t seed)
{
    return LatticeNoise(x, y, 0, seed);
}

float TiledNoise(float x, float y, int32_t period, uint32_t seed)
{
    // At least 1, because LatticeNoise takes 0 to mean no repeat. With a period of 1 the corners
    // are all the same and the noise is constant.
    return LatticeNoise(x, y, std::max(period, 1), seed);
}

} // namespace datagen
