// Each shape is a coverage function over the square [-1, 1] x [-1, 1]
// (y down), sampled 4 x 4 times per pixel. The noisy shapes use a fixed
// value noise, so the pictures are the same at every build.
#include "Files/Particle/Particle_ShapeImages.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr int32_t SAMPLES = 4;
constexpr double PI = 3.14159265358979323846;

double Clamp01(double v)
{
    return std::clamp(v, 0.0, 1.0);
}

// 1 inside distance d < edge, fading to 0 over `soft` beyond it.
double Edge(double d, double edge, double soft)
{
    return Clamp01((edge - d) / soft + 0.5);
}

// Value noise on a periodic 16 x 16 lattice, smoothly interpolated; 0..1.
double Lattice(int32_t x, int32_t y, uint32_t seed)
{
    uint32_t h = static_cast<uint32_t>(x & 15) * 374761393u + static_cast<uint32_t>(y & 15) * 668265263u + seed;
    h = (h ^ (h >> 13)) * 1274126177u;
    h ^= h >> 16;
    return static_cast<double>(h & 0xFFFF) / 65535.0;
}

double Noise(double x, double y, uint32_t seed)
{
    const double fx = std::floor(x), fy = std::floor(y);
    const auto ix = static_cast<int32_t>(fx), iy = static_cast<int32_t>(fy);
    double tx = x - fx, ty = y - fy;
    tx = tx * tx * (3 - 2 * tx);
    ty = ty * ty * (3 - 2 * ty);
    const double a = Lattice(ix, iy, seed), b = Lattice(ix + 1, iy, seed);
    const double c = Lattice(ix, iy + 1, seed), d = Lattice(ix + 1, iy + 1, seed);
    return (a * (1 - tx) + b * tx) * (1 - ty) + (c * (1 - tx) + d * tx) * ty;
}

// Four octaves of noise, 0..1.
double Fractal(double x, double y, uint32_t seed)
{
    double sum = 0, amplitude = 0.5, scale = 3.0;
    for (int i = 0; i < 4; ++i) {
        sum += amplitude * Noise((x + 1) * scale, (y + 1) * scale, seed + static_cast<uint32_t>(i) * 101u);
        amplitude *= 0.5;
        scale *= 2.0;
    }
    return sum / 0.9375;
}

// Distance from p to the segment a-b.
double SegmentDistance(double px, double py, double ax, double ay, double bx, double by)
{
    const double dx = bx - ax, dy = by - ay;
    const double t = Clamp01(((px - ax) * dx + (py - ay) * dy) / (dx * dx + dy * dy));
    return std::hypot(px - ax - t * dx, py - ay - t * dy);
}

// A five-pointed star, one point straight up.
double Star(double x, double y)
{
    const double r = std::hypot(x, y);
    double angle = std::atan2(-y, x) - PI / 2;
    const double sector = 2 * PI / 5;
    angle = std::fmod(std::fmod(angle, sector) + sector, sector) - sector / 2; // -36..36 degrees
    // The star's edge runs from the outer point (radius 0.95 at angle 0)
    // to the inner corner (radius 0.38 at 36 degrees).
    const double outer = 0.95, inner = 0.38;
    const double ax = outer, ay = 0;
    const double bx = inner * std::cos(sector / 2), by = inner * std::sin(sector / 2);
    const double px = r * std::cos(std::fabs(angle)), py = r * std::sin(std::fabs(angle));
    // Inside when p lies on the centre's side of the edge line: the signed
    // distance of p, positive towards the centre.
    const double length = std::hypot(bx - ax, by - ay);
    const double toCentre = ((bx - ax) * (0 - ay) - (by - ay) * (0 - ax)) > 0 ? 1.0 : -1.0;
    const double cross = ((bx - ax) * (py - ay) - (by - ay) * (px - ax)) / length * toCentre;
    return Clamp01(cross / (2.0 / SHAPE_IMAGE_SIZE) + 0.5);
}

// Six arms with two pairs of branches each.
double Snowflake(double x, double y)
{
    double best = 1e9;
    for (int arm = 0; arm < 6; ++arm) {
        const double a = arm * PI / 3;
        const double c = std::cos(a), s = std::sin(a);
        // Into the arm's frame: the arm along +u.
        const double u = x * c + y * s, v = -x * s + y * c;
        best = std::min(best, SegmentDistance(u, v, 0, 0, 0.92, 0));
        for (double at : {0.45, 0.7}) {
            const double branch = 0.55 - at * 0.4;
            best = std::min(best, SegmentDistance(u, v, at, 0, at + branch * 0.6, branch * 0.8));
            best = std::min(best, SegmentDistance(u, v, at, 0, at + branch * 0.6, -branch * 0.8));
        }
    }
    return Edge(best, 0.05, 2.0 / SHAPE_IMAGE_SIZE);
}

double Coverage(int32_t shape, double x, double y)
{
    const double r = std::hypot(x, y);
    const double pixel = 2.0 / SHAPE_IMAGE_SIZE;
    switch (shape) {
    case 0: // pixel: a dot of a few pixels
        return Edge(std::max(std::fabs(x), std::fabs(y)), 2.0 * pixel, pixel);
    case 1: // disk
        return Edge(r, 0.94, pixel);
    case 2: // square
        return Edge(std::max(std::fabs(x), std::fabs(y)), 0.88, pixel);
    case 3: // line: a horizontal bar with rounded ends
        return Edge(SegmentDistance(x, y, -0.9, 0, 0.9, 0), 0.06, pixel);
    case 4:
        return Star(x, y);
    case 5: // circle: a thin outline
        return Edge(std::fabs(r - 0.88), 0.05, pixel);
    case 6: // ring: a soft band
        return std::exp(-std::pow((r - 0.72) / 0.11, 2.0)) * Edge(r, 0.98, pixel);
    case 7: // sphere: opaque in the middle, thinning towards the rim
        return r >= 0.96 ? 0.0 : std::sqrt(1.0 - (r / 0.96) * (r / 0.96)) * Edge(r, 0.95, pixel);
    case 8: // flare: a bright core with a soft glow
        return Clamp01(std::exp(-r * r / 0.02) + 0.55 * std::exp(-r * 4.0)) * Edge(r, 0.98, pixel);
    case 9: { // spark: four rays from a small core
        const double rays =
            std::exp(-std::fabs(x) * 30.0) * (1 - std::fabs(y)) + std::exp(-std::fabs(y) * 30.0) * (1 - std::fabs(x));
        return Clamp01(rays + std::exp(-r * r / 0.01));
    }
    case 10: { // explosion: a ragged blob
        const double n = Fractal(x, y, 17u);
        return Clamp01((1.0 - r * 1.15) * 1.6 + (n - 0.5) * 1.4) * Edge(r, 0.98, pixel);
    }
    case 11: { // cloud: a soft lumpy mass
        const double n = Fractal(x, y, 53u);
        return Clamp01((1.0 - r) * (0.55 + n) * 1.1) * Edge(r, 0.98, pixel);
    }
    case 12: { // smoke: a thin wisp
        const double n = Fractal(x * 0.8, y * 0.8, 91u);
        return Clamp01((1.0 - r) * n * 1.2 - 0.05) * Edge(r, 0.98, pixel);
    }
    case 13:
        return Snowflake(x, y);
    default:
        return 1.0;
    }
}

} // namespace

std::vector<uint8_t> ShapeImage_Draw(int32_t shape)
{
    std::vector<uint8_t> pixels(static_cast<size_t>(SHAPE_IMAGE_SIZE) * SHAPE_IMAGE_SIZE * 4, 255);
    for (int32_t row = 0; row < SHAPE_IMAGE_SIZE; ++row) {
        for (int32_t column = 0; column < SHAPE_IMAGE_SIZE; ++column) {
            double sum = 0;
            for (int32_t sy = 0; sy < SAMPLES; ++sy) {
                for (int32_t sx = 0; sx < SAMPLES; ++sx) {
                    const double x = (column + (sx + 0.5) / SAMPLES) * 2.0 / SHAPE_IMAGE_SIZE - 1.0;
                    const double y = (row + (sy + 0.5) / SAMPLES) * 2.0 / SHAPE_IMAGE_SIZE - 1.0;
                    sum += Clamp01(Coverage(shape, x, y));
                }
            }
            const double alpha = sum / (SAMPLES * SAMPLES);
            pixels[(static_cast<size_t>(row) * SHAPE_IMAGE_SIZE + column) * 4 + 3] =
                static_cast<uint8_t>(std::lround(alpha * 255.0));
        }
    }
    return pixels;
}
