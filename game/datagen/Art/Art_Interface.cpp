// The interface: crosshair cursor, the arrow for demons below the view, the
// touch controls, the HUD's ammunition badges with their life bars, the tick
// and the menu arrows.
//
// A badge (160 x 50, drawn at the GUI's (10, 10)) carries the shell of its
// ammunition on the left and a dark plate round (72, 27), where the game
// centres the kill count; a skull on the right marks it as kills. Along
// the bottom a window lets the life bar, drawn underneath from its own
// sprite, show through.
#include "game/datagen/Art/Art_CharacterParts.h"
#include "game/datagen/Art/Art_Rig.h"

#include <algorithm>
#include <cmath>

namespace datagen {

namespace {

// In sprite pixels, shared by DrawBadge, which cuts the window, and DrawBar, which fills it. Both
// sprites use the same coordinates, so an edge changed here moves the hole and the bar together.
// The area is 144 x 6 pixels.
constexpr float BAR_TOP = 40.0f, BAR_BOTTOM = 46.0f, BAR_LEFT = 8.0f, BAR_RIGHT = 152.0f;

// Two overlapping rectangles make a cross that leaves out the four corner squares, and a circle
// fills each of those. The radius must not exceed half the shorter side, or a rectangle turns
// inside out. For (6, 4) to (36, 38) with radius 4, the upright part spans x 10 to 32 and the
// first circle sits at (10, 8).
void RoundedRect(Canvas& canvas, float x0, float y0, float x1, float y1, float radius, Rgba c)
{
    canvas.FillRect(x0 + radius, y0, x1 - radius, y1, c);
    canvas.FillRect(x0, y0 + radius, x1, y1 - radius, c);
    for (const Vec2 corner : {Vec2{x0 + radius, y0 + radius}, Vec2{x1 - radius, y0 + radius},
                              Vec2{x0 + radius, y1 - radius}, Vec2{x1 - radius, y1 - radius}})
        canvas.FillCircle(corner, radius, c);
}

void DrawCursor(const SpriteSpec& spec, std::vector<Image>& frames)
{
    // The frame number is ignored, so a sprite with several frames repeats one picture.
    DrawFrames(spec, frames, [&](Canvas& canvas, int32_t) {
        // The drawing is centred on the sprite's origin, not on half its size, so the aiming point
        // stays at the origin if that is moved.
        const Vec2 c{static_cast<float>(spec.originX), static_cast<float>(spec.originY)};
        // Fills the band between two radii and leaves the pixels inside it untouched.
        const auto ring = [&](float outer, float inner, Rgba colour) {
            canvas.FillWhere(c.x - outer, c.y - outer, c.x + outer, c.y + outer, colour, [&](Vec2 p) {
                const float d = std::hypot(p.x - c.x, p.y - c.y);
                return d <= outer && d >= inner;
            });
        };
        // Dark goes first and is wider on both sides: white covers radius 18 to 22 of 16 to 24,
        // leaving a dark edge of 2 pixels inside and outside.
        ring(24.0f, 16.0f, palette::outline);
        ring(22.0f, 18.0f, palette::white);
        // The strokes run across the finished ring, so their dark borders cut it into four arcs.
        // White starts 2 pixels later and ends 2 earlier than dark, which closes the border at the
        // tips too.
        for (const float a : {0.0f, 90.0f, 180.0f, 270.0f}) {
            canvas.Line(Polar(c, 10.0f, a), Polar(c, 33.0f, a), 6.0f, palette::outline);
            canvas.Line(Polar(c, 12.0f, a), Polar(c, 31.0f, a), 2.0f, palette::white);
        }
        canvas.FillRect(c.x - 3.0f, c.y - 3.0f, c.x + 3.0f, c.y + 3.0f, palette::outline);
        canvas.FillRect(c.x - 1.0f, c.y - 1.0f, c.x + 1.0f, c.y + 1.0f, palette::hudRed);
    });
}

// An arrow pointing down with two small horns: a demon is below.
void DrawIndicator(const SpriteSpec& spec, std::vector<Image>& frames)
{
    DrawFrames(spec, frames, [&](Canvas& canvas, int32_t) {
        const float w = static_cast<float>(spec.width), h = static_cast<float>(spec.height);
        Pen pen{canvas};
        // The horns mirror each other about the middle and reach down to y 10, where the arrow's
        // flat top begins.
        pen.PartPolygon({{w * 0.5f - 8.0f, 10.0f}, {w * 0.5f - 12.0f, 2.0f}, {w * 0.5f - 4.0f, 8.0f}}, palette::bone);
        pen.PartPolygon({{w * 0.5f + 8.0f, 10.0f}, {w * 0.5f + 12.0f, 2.0f}, {w * 0.5f + 4.0f, 8.0f}}, palette::bone);
        // The arrow stretches with the sprite's size, while horns and eyes keep fixed sizes and
        // distances from the middle.
        pen.PartPolygon({{4.0f, 10.0f}, {w - 4.0f, 10.0f}, {w * 0.5f, h - 2.0f}}, palette::hudRed);
        canvas.FillRect(w * 0.5f - 6.0f, 14.0f, w * 0.5f - 2.0f, 16.0f, palette::demonEye);
        canvas.FillRect(w * 0.5f + 2.0f, 14.0f, w * 0.5f + 6.0f, 16.0f, palette::demonEye);
    });
}

void DrawPause(const SpriteSpec& spec, std::vector<Image>& frames)
{
    DrawFrames(spec, frames, [&](Canvas& canvas, int32_t) {
        const float w = static_cast<float>(spec.width), h = static_cast<float>(spec.height);
        RoundedRect(canvas, 1.0f, 1.0f, w - 1.0f, h - 1.0f, 8.0f, palette::hudPanel);
        // Two bars 8 pixels wide with a gap of 6. They keep 12 pixels from top and bottom, so the
        // sprite must be taller than 24 for them to show.
        canvas.FillRect(w * 0.5f - 11.0f, 12.0f, w * 0.5f - 3.0f, h - 12.0f, palette::white);
        canvas.FillRect(w * 0.5f + 3.0f, 12.0f, w * 0.5f + 11.0f, h - 12.0f, palette::white);
        // Shading comes before the outline so that the rim keeps its plain colour.
        canvas.ShadeBottomRight(0.25f);
        canvas.Outline(palette::outline);
    });
}

// The stick's base: a translucent disc inside a bright ring, with notches
// at the four directions.
void DrawPad(const SpriteSpec& spec, std::vector<Image>& frames)
{
    DrawFrames(spec, frames, [&](Canvas& canvas, int32_t) {
        const Vec2 c{spec.width * 0.5f, spec.height * 0.5f};
        // The radius follows the width alone, so a sprite that is not square needs at least the
        // width as its height.
        const float r = spec.width * 0.5f - 3.0f;
        // The discs are painted from the largest down, each leaving a ring of the one before: dark
        // for 2 pixels, bright for 4, then dark again.
        canvas.FillCircle(c, r, palette::outline);
        canvas.FillCircle(c, r - 2.0f, palette::hudFrame);
        canvas.FillCircle(c, r - 6.0f, palette::outline);
        // The inside is see-through: replaced, not blended.
        for (int32_t y = 0; y < canvas.ArtHeight(); ++y)
            for (int32_t x = 0; x < canvas.ArtWidth(); ++x) {
                const Vec2 p = Canvas::ArtCentre(x, y);
                // Stopping at r - 8 keeps 2 dark pixels between the bright ring and the
                // see-through inside.
                if (std::hypot(p.x - c.x, p.y - c.y) < r - 8.0f)
                    canvas.PutPixel(x, y, WithAlpha(palette::hudPanel, 120));
            }
        // The notches come after the inside is replaced, which would otherwise wipe them out. The
        // back corners lie 16 pixels from the tip at 150 degrees to the outward direction, so a
        // notch reaches about 14 pixels inwards and is 16 wide.
        for (const float a : {0.0f, 90.0f, 180.0f, 270.0f}) {
            const Vec2 tip = Polar(c, r - 12.0f, a);
            const Vec2 l = Polar(tip, 16.0f, a + 150.0f), rr = Polar(tip, 16.0f, a - 150.0f);
            canvas.FillPolygon(std::vector<Vec2>{tip, l, rr}, WithAlpha(palette::white, 200));
        }
    });
}

// A knob: a shaded ball with the stick's sign, red crosshair to shoot,
// blue arrows to move.
void DrawKnob(const SpriteSpec& spec, std::vector<Image>& frames)
{
    // The sprite's name picks the sign: without "shoot" in it, a knob gets the blue ball and the
    // arrows.
    const bool shoot = spec.name.find("shoot") != std::string::npos;
    const Rgba colour = shoot ? palette::hudRed : palette::hudBlue;
    DrawFrames(spec, frames, [&](Canvas& canvas, int32_t) {
        const Vec2 c{spec.width * 0.5f, spec.height * 0.5f};
        const float r = spec.width * 0.5f - 6.0f;
        Pen pen{canvas};
        pen.PartEllipse(c, r, r, 0.0f, colour);
        // A negative amount lightens, so this is the ball's highlight. Its far edge lies about 0.8
        // r from the centre (0.35 r on both axes plus 0.3 r), well within the ball.
        canvas.FillCircle({c.x - r * 0.35f, c.y - r * 0.35f}, r * 0.3f, Shade(colour, -0.3f));
        if (shoot) {
            // The box is a pixel larger than the ring's outer radius of 13, so its sides do not
            // clip the circle.
            canvas.FillWhere(c.x - 14.0f, c.y - 14.0f, c.x + 14.0f, c.y + 14.0f, palette::white, [&](Vec2 p) {
                const float d = std::hypot(p.x - c.x, p.y - c.y);
                return d <= 13.0f && d >= 9.0f;
            });
            canvas.FillRect(c.x - 1.0f, c.y - 18.0f, c.x + 1.0f, c.y + 18.0f, palette::white);
            canvas.FillRect(c.x - 18.0f, c.y - 1.0f, c.x + 18.0f, c.y + 1.0f, palette::white);
        } else {
            for (const float a : {0.0f, 90.0f, 180.0f, 270.0f}) {
                // The back corners come to about 12 pixels from the centre and 9 to either side,
                // so neighbouring arrows do not touch.
                const Vec2 tip = Polar(c, 24.0f, a);
                canvas.FillPolygon(std::vector<Vec2>{tip, Polar(tip, 15.0f, a + 145.0f), Polar(tip, 15.0f, a - 145.0f)},
                                   palette::white);
            }
        }
    });
}

// A skull for the kill count.
void DrawSkull(Canvas& canvas, Vec2 c)
{
    // The skull spans 9 pixels to either side of `c` and 10 above and below. The jaw starts inside
    // the cranium, so no gap opens between them.
    Pen pen{canvas};
    pen.PartEllipse({c.x, c.y - 2.0f}, 9.0f, 8.0f, 0.0f, palette::bone);
    pen.PartPolygon(
        {{c.x - 6.0f, c.y + 2.0f}, {c.x + 6.0f, c.y + 2.0f}, {c.x + 5.0f, c.y + 10.0f}, {c.x - 5.0f, c.y + 10.0f}},
        palette::bone);
    canvas.FillRect(c.x - 6.0f, c.y - 2.0f, c.x - 1.0f, c.y + 3.0f, palette::outline);
    canvas.FillRect(c.x + 1.0f, c.y - 2.0f, c.x + 6.0f, c.y + 3.0f, palette::outline);
    canvas.FillRect(c.x - 2.0f, c.y + 6.0f, c.x + 0.0f, c.y + 10.0f, palette::outline);
    canvas.FillRect(c.x + 2.0f, c.y + 6.0f, c.x + 4.0f, c.y + 10.0f, palette::outline);
}

void DrawBadge(const SpriteSpec& spec, std::vector<Image>& frames)
{
    // DrawBar looks its colour up in the same way, from its own sprite name.
    const Rgba ammo = Art_AmmoColour(spec.name);
    DrawFrames(spec, frames, [&](Canvas& canvas, int32_t) {
        const float w = static_cast<float>(spec.width), h = static_cast<float>(spec.height);
        RoundedRect(canvas, 0.0f, 0.0f, w, h, 8.0f, palette::outline);
        // The inset of 2 pixels is taken off the radius as well (8 to 6), which keeps the dark rim
        // even round the corners.
        RoundedRect(canvas, 2.0f, 2.0f, w - 2.0f, h - 2.0f, 6.0f, palette::hudFrame);
        // The shell's pocket, the kill plate, the skull.
        RoundedRect(canvas, 6.0f, 4.0f, 36.0f, 38.0f, 4.0f, palette::hudPanel);
        // The middle of x 40 to 104 is 72, the centre of the kill count; move the two together.
        RoundedRect(canvas, 40.0f, 6.0f, 104.0f, 37.0f, 4.0f, palette::hudPanel);
        canvas.FillRect(42.0f, 6.0f, 102.0f, 8.0f, palette::outline);
        // The shell, lying at an angle.
        Pen shell{canvas, {21.0f, 21.0f}, 35.0f};
        // Coordinates are relative to the middle of the pocket. The farthest corner, (12, 6), is
        // 13.4 pixels away and the nearest pocket side 15, so the shell fits at whatever angle the
        // pen has.
        shell.PartPolygon({{-12.0f, -5.0f}, {4.0f, -5.0f}, {4.0f, 5.0f}, {-12.0f, 5.0f}}, ammo);
        shell.PartPolygon({{4.0f, -6.0f}, {12.0f, -6.0f}, {12.0f, 6.0f}, {4.0f, 6.0f}}, palette::brass);
        shell.Rect(-8.0f, -3.0f, 2.0f, -1.0f, Shade(ammo, -0.35f));
        DrawSkull(canvas, {128.0f, 19.0f});
        // The window for the life bar, framed.
        canvas.FillRect(BAR_LEFT - 2.0f, BAR_TOP - 2.0f, BAR_RIGHT + 2.0f, BAR_BOTTOM + 2.0f, palette::outline);
        for (int32_t y = 0; y < canvas.ArtHeight(); ++y)
            for (int32_t x = 0; x < canvas.ArtWidth(); ++x) {
                const Vec2 p = Canvas::ArtCentre(x, y);
                // This must follow the frame's fill, which covers the same area. Writing the
                // pixels directly makes them transparent, and testing their centres against a
                // half-open range gives exactly the area DrawBar fills.
                if (p.x >= BAR_LEFT && p.x < BAR_RIGHT && p.y >= BAR_TOP && p.y < BAR_BOTTOM)
                    canvas.PutPixel(x, y, palette::transparent);
            }
    });
}

// The life bar: the ammunition's colour, lit along the top. The game draws
// it tinted from grey (no life) to white (full life), left part only.
void DrawBar(const SpriteSpec& spec, std::vector<Image>& frames)
{
    const Rgba ammo = Art_AmmoColour(spec.name);
    DrawFrames(spec, frames, [&](Canvas& canvas, int32_t) {
        canvas.FillRect(BAR_LEFT, BAR_TOP, BAR_RIGHT, BAR_BOTTOM, ammo);
        // Light and dark strips of 2 pixels leave the plain colour between them, at y 42 to 44.
        canvas.FillRect(BAR_LEFT, BAR_TOP, BAR_RIGHT, BAR_TOP + 2.0f, Shade(ammo, -0.4f));
        canvas.FillRect(BAR_LEFT, BAR_BOTTOM - 2.0f, BAR_RIGHT, BAR_BOTTOM, Shade(ammo, 0.3f));
        // Notches stand at x 20, 32 and so on to 140, dividing the bar into twelve steps of 12
        // pixels. The next would be 152, the right end, and is left out.
        for (float x = BAR_LEFT + 12.0f; x < BAR_RIGHT; x += 12.0f)
            canvas.FillRect(x, BAR_TOP, x + 2.0f, BAR_BOTTOM, Shade(ammo, 0.2f));
    });
}

void DrawTick(const SpriteSpec& spec, std::vector<Image>& frames)
{
    DrawFrames(spec, frames, [&](Canvas& canvas, int32_t) {
        const float w = static_cast<float>(spec.width), h = static_cast<float>(spec.height);
        // Both strokes share the point at (0.4 w, 0.82 h), so the corner is closed. The points
        // scale with the sprite, the thickness does not.
        canvas.Line({w * 0.12f, h * 0.55f}, {w * 0.4f, h * 0.82f}, 6.0f, palette::hudGreen);
        canvas.Line({w * 0.4f, h * 0.82f}, {w * 0.88f, h * 0.18f}, 6.0f, palette::hudGreen);
        canvas.ShadeBottomRight(0.3f);
        canvas.Outline(palette::outline);
    });
}

void DrawArrow(const SpriteSpec& spec, std::vector<Image>& frames)
{
    // A name without "down" gives an arrow pointing up.
    const bool down = spec.name.find("down") != std::string::npos;
    DrawFrames(spec, frames, [&](Canvas& canvas, int32_t) {
        const float w = static_cast<float>(spec.width), h = static_cast<float>(spec.height);
        // Both directions use one set of points: swapping tip and base turns the shape over, and
        // the signs below follow.
        const float tipY = down ? h - 5.0f : 5.0f, baseY = down ? 5.0f : h - 5.0f;
        const float innerY = down ? baseY + 10.0f : baseY - 10.0f;
        // A chevron 10 pixels thick, measured upright. Pointing down at height 40, its arms start
        // at y 5 to 15 and meet at y 25 to 35.
        canvas.FillPolygon(std::vector<Vec2>{{4.0f, baseY},
                                             {w * 0.5f, tipY - (down ? 10.0f : -10.0f)},
                                             {w - 4.0f, baseY},
                                             {w - 4.0f, innerY},
                                             {w * 0.5f, tipY},
                                             {4.0f, innerY}},
                           palette::white);
        canvas.ShadeBottomRight(0.3f);
        canvas.Outline(palette::outline);
    });
}

} // namespace

// The table is static, so the returned span stays valid after the call. Several sprites share a
// function that reads its variant from the sprite's name, so renaming one here can change its
// picture.
std::span<const ArtRecipe> Art_InterfaceRecipes()
{
    static const ArtRecipe recipes[] = {
        {"spr_cursor", DrawCursor},
        {"spr_indicator", DrawIndicator},
        {"spr_pause", DrawPause},
        {"spr_joystick_pad", DrawPad},
        {"spr_joystick_stick_shoot", DrawKnob},
        {"spr_joystick_stick_move", DrawKnob},
        {"spr_hud_gun", DrawBadge},
        {"spr_hud_gun_bar", DrawBar},
        {"spr_hud_bird", DrawBadge},
        {"spr_hud_bird_bar", DrawBar},
        {"spr_hud_slug", DrawBadge},
        {"spr_hud_slug_bar", DrawBar},
        {"spr_tick", DrawTick},
        {"spr_arrow_down", DrawArrow},
        {"spr_arrow_up", DrawArrow},
    };
    return recipes;
}

} // namespace datagen
