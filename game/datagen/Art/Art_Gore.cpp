// Blood: droplets, the splash, stains, the camping burst; and the demon
// spawner's marker.
//
// The splash and the stains are turned to any angle and mirrored when drawn,
// so none of them has a side that must face a particular way; a droplet is a
// streak pointing right, the way it flies.
#include "game/datagen/Art/Art_Canvas.h"
#include "game/datagen/Art/Art_WorldParts.h"

#include <algorithm>
#include <cmath>

namespace datagen {
namespace {

/// A number 0..1 from a hash of `a` and `b`.
float Unit(uint32_t a, uint32_t b)
{
    return static_cast<float>(HashMix(a, b) % 10007u) / 10006.0f;
}

Vec2 Along(Vec2 from, float degrees, float distance)
{
    const float r = degrees * ART_PI / 180.0f;
    return {from.x + std::cos(r) * distance, from.y + std::sin(r) * distance};
}

/// A blob with a ragged edge: every art pixel within `radius` (varied by
/// noise around the rim) of `centre`.
void Blob(Canvas& canvas, Vec2 centre, float radius, float ragged, Rgba c, uint32_t seed)
{
    const float reach = radius * (1.0f + ragged);
    canvas.FillWhere(centre.x - reach, centre.y - reach, centre.x + reach, centre.y + reach, c, [&](Vec2 p) {
        const float dx = p.x - centre.x, dy = p.y - centre.y;
        const float a = std::atan2(dy, dx);
        const float n = ValueNoise(std::cos(a) * 2.0f + 5.0f, std::sin(a) * 2.0f + 5.0f, seed);
        const float r = radius * (1.0f - ragged + 2.0f * ragged * n);
        return dx * dx + dy * dy < r * r;
    });
}

/// A droplet: a streak thick at its head on the right, thin at its tail.
void DrawParticle(const SpriteSpec& spec, std::vector<Image>& frames)
{
    DrawFrames(spec, frames, [&](Canvas& canvas, int32_t f) {
        const float w = static_cast<float>(spec.width), h = static_cast<float>(spec.height);
        const float head = 3.0f + 0.6f * static_cast<float>(f % 3);
        const Vec2 tip{w - head - 1.0f, h * 0.5f};
        canvas.FillCapsule({1.0f, h * 0.5f}, tip, 1.0f, palette::bloodDark);
        canvas.FillCircle(tip, head, palette::blood);
        canvas.FillCircle({tip.x - 3.0f, tip.y}, head * 0.7f, palette::blood);
        canvas.SetPixel(static_cast<int32_t>(tip.x) / ART_PIXEL_SCALE,
                        static_cast<int32_t>(tip.y - 2.0f) / ART_PIXEL_SCALE, palette::flesh);
    });
}

/// The splash where a body is hit hard: a burst of streaks that flies apart
/// and thins out over its six frames.
void DrawSmack(const SpriteSpec& spec, std::vector<Image>& frames)
{
    const Vec2 centre{static_cast<float>(spec.originX), static_cast<float>(spec.originY)};
    const float size = static_cast<float>(std::min(spec.width, spec.height)) * 0.5f;
    DrawFrames(spec, frames, [&](Canvas& canvas, int32_t f) {
        const float t = spec.frames > 1 ? static_cast<float>(f) / static_cast<float>(spec.frames - 1) : 0.0f;
        // Streaks: each leaves the centre, stretches, then breaks into drops.
        for (uint32_t k = 0; k < 16; ++k) {
            const float angle = static_cast<float>(k) * 22.5f + (Unit(k, 1u) - 0.5f) * 18.0f;
            const float speed = 0.45f + 0.55f * Unit(k, 2u);
            const float outer = size * (0.25f + 0.7f * t) * speed;
            const float inner = size * std::max(0.0f, t * 1.4f - 0.3f) * speed;
            const float thick = (2.0f + 3.0f * Unit(k, 3u)) * (1.0f - 0.6f * t);
            if (inner < outer - 2.0f)
                canvas.FillCapsule(Along(centre, angle, inner), Along(centre, angle, outer), thick * 0.6f,
                                   palette::bloodDark);
            canvas.FillCircle(Along(centre, angle, outer), thick, palette::blood);
            if (t > 0.3f) {
                // Drops shed behind the head of the streak.
                for (uint32_t d = 0; d < 2; ++d) {
                    const float back = outer * (0.55f + 0.3f * Unit(k, 10u + d));
                    canvas.FillCircle(Along(centre, angle + (Unit(k, 20u + d) - 0.5f) * 14.0f, back),
                                      1.5f + Unit(k, 30u + d) * 1.5f, palette::blood);
                }
            }
        }
        // The core: a spreading blot that fades after the burst.
        const float core = size * (0.22f + 0.1f * t) * (1.0f - t * t);
        if (core > 1.0f) {
            Blob(canvas, centre, core + 2.0f, 0.25f, palette::bloodDark, 7u);
            Blob(canvas, centre, core, 0.25f, palette::blood, 7u);
            canvas.FillCircle({centre.x - core * 0.3f, centre.y - core * 0.3f}, core * 0.3f, palette::flesh);
        }
    });
}

/// A stain: a splat with a tail of drops thrown to the right, the way the
/// droplet flew. Big stains are round pools with splashes all around.
template <bool BIG> void DrawStain(const SpriteSpec& spec, std::vector<Image>& frames)
{
    const Vec2 centre{static_cast<float>(spec.originX), static_cast<float>(spec.originY)};
    const float w = static_cast<float>(spec.width), h = static_cast<float>(spec.height);
    DrawFrames(spec, frames, [&](Canvas& canvas, int32_t f) {
        const uint32_t seed = static_cast<uint32_t>(f) * 97u + (BIG ? 500u : 100u);
        const float body = BIG ? h * 0.24f : h * 0.2f;
        // Satellite drops and short runs.
        for (uint32_t k = 0; k < (BIG ? 22u : 12u); ++k) {
            const float angle =
                BIG ? Unit(seed, k) * 360.0f : (Unit(seed, k) - 0.5f) * 70.0f + (k % 4 == 0 ? 180.0f : 0.0f);
            const float reach = body + (BIG ? w * 0.32f : w * 0.36f) * std::sqrt(Unit(seed, k + 100u));
            const Vec2 at = Along(centre, angle, reach);
            const float r = 1.5f + 2.5f * Unit(seed, k + 200u) * (BIG ? 1.4f : 1.0f);
            canvas.FillCapsule(Along(centre, angle, reach * 0.8f), at, r * 0.5f, palette::bloodDark);
            canvas.FillCircle(at, r, palette::bloodDark);
        }
        // The splat itself: a ragged blot, darker at the rim.
        Blob(canvas, centre, body + 2.0f, 0.3f, palette::bloodDark, seed);
        Blob(canvas, {centre.x + 1.0f, centre.y}, body * 0.8f, 0.3f, palette::blood, seed + 1u);
        if (!BIG) {
            // A smear drawn out along the flight.
            canvas.FillEllipse({centre.x + body, centre.y}, body * 1.2f, body * 0.45f, 0.0f, palette::blood);
        }
        canvas.FillCircle({centre.x - body * 0.3f, centre.y - body * 0.35f}, body * 0.18f,
                          Shade(palette::blood, -0.3f));
    });
}

/// The burst of a player blown apart: a white flash, a ball of fire with
/// bloody chunks thrown out of it, then smoke that thins away.
void DrawExplosion(const SpriteSpec& spec, std::vector<Image>& frames)
{
    const Vec2 centre{static_cast<float>(spec.originX), static_cast<float>(spec.originY)};
    const float size = static_cast<float>(std::min(spec.width, spec.height)) * 0.5f;
    DrawFrames(spec, frames, [&](Canvas& canvas, int32_t f) {
        const float t = spec.frames > 1 ? static_cast<float>(f) / static_cast<float>(spec.frames - 1) : 0.0f;
        // Smoke: from the middle of the burst on, grey puffs that rise and
        // break up.
        if (t > 0.25f) {
            const float s = (t - 0.25f) / 0.75f;
            for (uint32_t k = 0; k < 12; ++k) {
                const float angle = static_cast<float>(k) * 40.0f + Unit(k, 40u) * 20.0f;
                const float out = k < 9 ? size * (0.25f + 0.35f * s) : size * 0.12f;
                const Vec2 at = Along({centre.x, centre.y - s * size * 0.25f}, angle, out);
                const float r = size * (0.22f + 0.1f * Unit(k, 41u)) * (1.0f - 0.55f * s);
                const Rgba smoke = Shade(palette::smoke, 0.4f + 0.2f * s);
                // Thins out by dropping pixels as it fades.
                canvas.FillWhere(at.x - r, at.y - r, at.x + r, at.y + r, smoke, [&](Vec2 p) {
                    const float dx = p.x - at.x, dy = p.y - at.y;
                    const uint32_t hash = HashMix(static_cast<uint32_t>(p.x), static_cast<uint32_t>(p.y) * 977u + k);
                    return dx * dx + dy * dy < r * r && static_cast<float>(hash % 100u) >= s * s * 100.0f;
                });
            }
        }
        // Fire: layered ragged balls, growing then burning down.
        const float fire = t < 0.15f ? 0.6f + 2.7f * t : std::max(0.0f, 1.0f - (t - 0.15f) * 1.6f);
        if (fire > 0.05f) {
            const float r = size * 0.62f * fire;
            Blob(canvas, centre, r, 0.25f, palette::fireRed, static_cast<uint32_t>(f) + 60u);
            Blob(canvas, centre, r * 0.78f, 0.25f, palette::fireOrange, static_cast<uint32_t>(f) + 61u);
            Blob(canvas, centre, r * 0.5f, 0.3f, palette::fireYellow, static_cast<uint32_t>(f) + 62u);
            if (t < 0.15f)
                canvas.FillCircle(centre, r * 0.35f, palette::white);
        }
        // Chunks: blood, flesh and bone flung out, falling as they go.
        if (t > 0.05f) {
            for (uint32_t k = 0; k < 18; ++k) {
                const float angle = Unit(k, 50u) * 360.0f;
                const float speed = 0.5f + 0.5f * Unit(k, 51u);
                const float d = size * 0.9f * speed * std::sqrt(t);
                Vec2 at = Along(centre, angle, d);
                at.y += size * 0.35f * t * t;
                const float r = (3.0f + 3.0f * Unit(k, 52u)) * (1.0f - 0.4f * t);
                const Rgba c = k % 5 == 0 ? palette::bone : (k % 3 == 0 ? palette::flesh : palette::blood);
                canvas.FillCapsule(Along(at, angle + 180.0f, r * 2.5f), at, r * 0.5f, palette::bloodDark);
                canvas.FillCircle(at, r, c);
            }
        }
        if (fire > 0.05f || t < 0.9f)
            canvas.Outline(palette::outline);
    });
}

/// The demon spawner's marker, seen only where markers are shown: a
/// summoning circle with a horned sign.
void DrawSpawnMarker(const SpriteSpec& spec, std::vector<Image>& frames)
{
    const float w = static_cast<float>(spec.width), h = static_cast<float>(spec.height);
    const Vec2 centre{w * 0.5f, h * 0.5f};
    const float r = std::min(w, h) * 0.44f;
    DrawFrames(spec, frames, [&](Canvas& canvas, int32_t) {
        const Rgba ring = palette::demonRed;
        for (int32_t k = 0; k < 48; ++k) {
            const float a0 = static_cast<float>(k) * 7.5f, a1 = a0 + 7.5f;
            canvas.Line(Along(centre, a0, r), Along(centre, a1, r), 4.0f, ring);
            canvas.Line(Along(centre, a0, r * 0.84f), Along(centre, a1, r * 0.84f), 2.0f, palette::demonRedDark);
        }
        for (int32_t k = 0; k < 5; ++k) {
            const float a = -90.0f + static_cast<float>(k) * 144.0f;
            canvas.Line(Along(centre, a, r * 0.84f), Along(centre, a + 144.0f, r * 0.84f), 2.0f, ring);
        }
        // Horns over an eye.
        for (float side : {-1.0f, 1.0f}) {
            canvas.FillCapsule({centre.x + side * 8.0f, centre.y - 2.0f}, {centre.x + side * 16.0f, centre.y - 14.0f},
                               3.0f, palette::bone);
            canvas.FillCapsule({centre.x + side * 16.0f, centre.y - 14.0f}, {centre.x + side * 14.0f, centre.y - 24.0f},
                               2.0f, palette::bone);
        }
        canvas.FillCircle(centre, 8.0f, palette::demonRedDark);
        canvas.FillEllipse(centre, 5.0f, 2.5f, 0.0f, palette::demonEye);
        canvas.Outline(palette::outline);
    });
}

constexpr ArtRecipe GORE_RECIPES[] = {
    {"spr_gore_particle", DrawParticle},   {"spr_gore_smack", DrawSmack},
    {"spr_gore_stain", DrawStain<false>},  {"spr_gore_stain_big", DrawStain<true>},
    {"spr_gore_explosion", DrawExplosion}, {"spr_demon_spawn", DrawSpawnMarker},
};

} // namespace

std::span<const ArtRecipe> Art_GoreRecipes()
{
    return GORE_RECIPES;
}

} // namespace datagen
