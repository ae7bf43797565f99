// The shotgun's effects: spent shells, ricochet sparks, smoke puffs, tracer
// streaks and their flickers. The three ammunition types keep their colours
// everywhere: 00 shot red, bird shot green, slug blue (the HUD badges match).
#include "game/datagen/Art/Art_CharacterParts.h"
#include "game/datagen/Art/Art_Rig.h"

#include <algorithm>
#include <cmath>

namespace datagen {

namespace {

// A shotgun shell standing upright: a ribbed hull on a brass head.
void DrawShell(const SpriteSpec& spec, std::vector<Image>& frames)
{
    const Rgba hull = Art_AmmoColour(spec.name);
    DrawFrames(spec, frames, [&](Canvas& canvas, int32_t) {
        const float w = static_cast<float>(spec.width), h = static_cast<float>(spec.height);
        const float cx = w * 0.5f;
        Pen pen{canvas};
        pen.PartPolygon({{cx - 5.0f, h * 0.12f}, {cx + 5.0f, h * 0.12f}, {cx + 5.0f, h * 0.7f}, {cx - 5.0f, h * 0.7f}},
                        hull);
        canvas.FillRect(cx - 5.0f, h * 0.12f, cx + 5.0f, h * 0.2f, Shade(hull, 0.35f)); // crimped top
        canvas.FillRect(cx - 3.0f, h * 0.36f, cx - 1.0f, h * 0.62f, Shade(hull, -0.35f));
        pen.PartPolygon({{cx - 6.0f, h * 0.66f}, {cx + 6.0f, h * 0.66f}, {cx + 6.0f, h * 0.9f}, {cx - 6.0f, h * 0.9f}},
                        palette::brass);
        canvas.FillRect(cx - 2.0f, h * 0.82f, cx + 2.0f, h * 0.88f, Shade(palette::brass, 0.35f)); // primer
    });
}

// Sparks thrown from the point of impact (the origin) to the left, fewer
// and shorter frame by frame.
void DrawRicochet(const SpriteSpec& spec, std::vector<Image>& frames)
{
    const bool radial = spec.originX < spec.width; // a burst round the origin, not a fan from the edge
    DrawFrames(spec, frames, [&](Canvas& canvas, int32_t frame) {
        const Vec2 origin{static_cast<float>(std::min(spec.originX, spec.width - 1)), static_cast<float>(spec.originY)};
        const float life = 1.0f - static_cast<float>(frame) / std::max(spec.frames, 1);
        const float reach = (radial ? spec.width * 0.5f : static_cast<float>(spec.width)) * (0.55f + 0.45f * life);
        const int32_t count = radial ? 8 : 7;
        for (int32_t i = 0; i < count; ++i) {
            const uint32_t h = HashMix(static_cast<uint32_t>(spec.index), static_cast<uint32_t>(i));
            const float spread = radial ? 360.0f * i / count + (h % 30) : 180.0f + ((h % 70) - 35.0f);
            const float length = reach * (0.45f + 0.55f * ((h >> 8) % 100) / 100.0f);
            const float start = length * (1.0f - life) * 0.6f;
            const Vec2 a = Polar(origin, start, spread), b = Polar(origin, length, spread);
            canvas.Line(a, b, 2.0f, palette::fireOrange);
            canvas.Line(a, Polar(origin, start + (length - start) * 0.6f, spread), 2.0f,
                        frame == 0 ? palette::white : palette::fireYellow);
        }
        if (frame == 0)
            canvas.FillCircle(origin, radial ? 6.0f : 7.0f, palette::fireYellow);
        if (frame <= 1)
            canvas.FillCircle(origin, radial ? 3.0f : 4.0f, palette::white);
    });
}

// A puff of smoke: overlapping balls with a see-through rim and a lit
// top-left; each frame a different cluster.
void DrawSmoke(const SpriteSpec& spec, std::vector<Image>& frames)
{
    DrawFrames(spec, frames, [&](Canvas& canvas, int32_t frame) {
        const Vec2 centre{spec.width * 0.5f, spec.height * 0.5f};
        const float size = spec.width * 0.5f;
        const int32_t count = 3 + frame % 3;
        std::vector<std::pair<Vec2, float>> balls;
        for (int32_t i = 0; i < count; ++i) {
            const uint32_t h = HashMix(HashMix(0x5e0c, static_cast<uint32_t>(frame)), static_cast<uint32_t>(i));
            const float r = size * (0.28f + 0.14f * ((h >> 4) % 100) / 100.0f);
            const float reach = i == 0 ? 0.0f : size - r - 3.0f;
            balls.emplace_back(
                Polar(centre, reach * (0.6f + 0.4f * ((h >> 12) % 100) / 100.0f), 360.0f * i / count + (h % 50)), r);
        }
        for (const auto& [b, r] : balls)
            canvas.FillCircle(b, r + 2.0f, WithAlpha(palette::cementLight, 110));
        for (const auto& [b, r] : balls)
            canvas.FillCircle(b, r, palette::cementLight);
        for (const auto& [b, r] : balls)
            canvas.FillCircle({b.x - r * 0.2f, b.y - r * 0.2f}, r * 0.65f, palette::smoke);
    });
}

// A streak along the flight: bright at the head (right), fading to the tail.
void DrawTracer(const SpriteSpec& spec, std::vector<Image>& frames)
{
    const Rgba head = spec.name.find("bird") != std::string::npos   ? palette::fireOrange
                      : spec.name.find("slug") != std::string::npos ? palette::white
                                                                    : palette::fireYellow;
    DrawFrames(spec, frames, [&](Canvas& canvas, int32_t) {
        for (int32_t x = 0; x < canvas.ArtWidth(); ++x) {
            const float t = (x + 1.0f) / canvas.ArtWidth();
            const uint8_t alpha = static_cast<uint8_t>(40.0f + 215.0f * t * t);
            const Rgba c = WithAlpha(Mix(palette::fireRed, head, t), alpha);
            for (int32_t y = 0; y < canvas.ArtHeight(); ++y)
                canvas.SetPixel(x, y, c);
        }
    });
}

// The flicker at a tracer's head: a bright cross, then a dot.
void DrawTracerParticle(const SpriteSpec& spec, std::vector<Image>& frames)
{
    const Rgba glow = Art_AmmoColour(spec.name);
    DrawFrames(spec, frames, [&](Canvas& canvas, int32_t frame) {
        const Vec2 c{spec.width * 0.5f, spec.height * 0.5f};
        if (frame == 0) {
            canvas.FillRect(c.x - 6.0f, c.y - 1.0f, c.x + 6.0f, c.y + 1.0f, WithAlpha(glow, 200));
            canvas.FillRect(c.x - 1.0f, c.y - 6.0f, c.x + 1.0f, c.y + 6.0f, WithAlpha(glow, 200));
        }
        canvas.FillRect(c.x - 2.0f, c.y - 2.0f, c.x + 2.0f, c.y + 2.0f, palette::fireYellow);
        canvas.SetPixel(canvas.ArtWidth() / 2, canvas.ArtHeight() / 2, palette::white);
    });
}

} // namespace

Rgba Art_AmmoColour(const std::string& spriteName)
{
    if (spriteName.find("bird") != std::string::npos)
        return palette::hudGreen;
    if (spriteName.find("slug") != std::string::npos)
        return palette::hudBlue;
    return palette::hudRed;
}

std::span<const ArtRecipe> Art_EffectRecipes()
{
    static const ArtRecipe recipes[] = {
        {"spr_gun_bullet", DrawShell},
        {"spr_bird_bullet", DrawShell},
        {"spr_slug_bullet", DrawShell},
        {"spr_gun_richochet", DrawRicochet},
        {"spr_bird_richochet", DrawRicochet},
        {"spr_slug_richochet", DrawRicochet},
        {"spr_gun_smoke", DrawSmoke},
        {"spr_gun_tracer", DrawTracer},
        {"spr_bird_tracer", DrawTracer},
        {"spr_slug_tracer", DrawTracer},
        {"spr_gun_tracer_particle", DrawTracerParticle},
        {"spr_bird_tracer_particle", DrawTracerParticle},
        {"spr_slug_tracer_particle", DrawTracerParticle},
    };
    return recipes;
}

} // namespace datagen
