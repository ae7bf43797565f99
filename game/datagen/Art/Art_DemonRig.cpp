// The demon's body in side view and from behind. Every part is drawn twice:
// first a little larger in the outline colour, then in its own colours, so
// that limbs in front of the trunk keep a dark edge against it.
#include "game/datagen/Art/Art_DemonRig.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace datagen {
namespace {

constexpr float OUTLINE = 2.0f; // one art pixel

Vec2 Add(Vec2 a, Vec2 b)
{
    return {a.x + b.x, a.y + b.y};
}
Vec2 Sub(Vec2 a, Vec2 b)
{
    return {a.x - b.x, a.y - b.y};
}
Vec2 Scale(Vec2 a, float s)
{
    return {a.x * s, a.y * s};
}
float Length(Vec2 a)
{
    return std::sqrt(a.x * a.x + a.y * a.y);
}
Vec2 Mix(Vec2 a, Vec2 b, float t)
{
    return {a.x + (b.x - a.x) * t, a.y + (b.y - a.y) * t};
}

/// Turns `v` by `degrees`; positive turns up (0, -1) toward right (1, 0).
Vec2 Turn(Vec2 v, float degrees)
{
    // The y axis points down, so a positive angle looks clockwise on screen: (0, -1) turned by 90
    // becomes (1, 0). The other angles in this code that go through this function follow the same
    // sense.
    const float r = degrees * ART_PI / 180.0f;
    const float c = std::cos(r), s = std::sin(r);
    return {v.x * c - v.y * s, v.x * s + v.y * c};
}

/// The middle joint of a two-segment limb from `root` toward `end`; `bend`
/// +1 puts it on the left of the line from root to end (seen along it),
/// -1 on the right. An end out of reach is taken as far as the limb goes.
Vec2 MiddleJoint(Vec2 root, Vec2& end, float first, float second, float bend)
{
    Vec2 d = Sub(end, root);
    float dist = Length(d);
    // Stopping 0.01 short of full stretch leaves the triangle below a little height, so a fully
    // extended limb still bends to its proper side.
    const float reach = first + second - 0.01f;
    if (dist < 0.001f) {
        d = {0.0f, 1.0f};
        dist = 0.001f;
    }
    // `end` is a reference, so the caller's heel or hand moves in along the same line. Callers
    // must draw the far end from the updated value, or the second segment would come out too long.
    if (dist > reach) {
        end = Add(root, Scale(d, reach / dist));
        d = Sub(end, root);
        dist = reach;
    }
    const Vec2 u = Scale(d, 1.0f / dist);
    // For a limb hanging straight down, u is (0, 1) and n is (-1, 0), so a bend of +1 moves the
    // joint to screen left and -1 to screen right.
    const Vec2 n{-u.y, u.x};
    // Law of cosines: `along` is how far down the line the joint's foot lies, `across` how far off
    // it. With segments 20 and 17 and a distance of 30, along is 1011 / 60 = 16.85 and across is
    // about 10.8.
    const float along = (first * first - second * second + dist * dist) / (2.0f * dist);
    // When the end is nearer than the difference of the two lengths, `along` exceeds `first`. The
    // clamp then keeps the square root from giving NaN.
    const float across = std::sqrt(std::max(0.0f, first * first - along * along));
    return Add(Add(root, Scale(u, along)), Scale(n, across * bend));
}

/// One drawable shape of a part, already placed in sprite pixels.
struct Shape
{
    enum Kind
    {
        CIRCLE,
        TAPER,
        POLY
    } kind = CIRCLE;
    // A circle uses `a` and `ra`, a taper both points and both radii, a polygon just `points`.
    // Positions have already been through Part::Place, so the roll must not be applied to them
    // again.
    Vec2 a{}, b{};
    float ra = 0, rb = 0;
    std::vector<Vec2> points;
    Rgba colour{};
    // False for surface details such as teeth, stripes and plates, which would otherwise add a
    // dark rim of their own to the part's silhouette.
    bool outlined = true;
};

/// Collects the shapes of one part of the body, placed through the body's
/// turn, and draws them outline first.
class Part
{
public:
    // Points are turned by `roll` about `pivot`, which itself lands on `place`. The demon's
    // callers pass the hip for both, so the hip stays put while the rest of the body turns around
    // it.
    Part(Vec2 pivot, Vec2 place, float roll) : m_pivot(pivot), m_place(place), m_roll(roll) {}

    Vec2 Place(Vec2 p) const { return Add(m_place, Turn(Sub(p, m_pivot), m_roll)); }

    void Circle(Vec2 c, float r, Rgba colour, bool outlined = true)
    {
        Shape s;
        s.kind = Shape::CIRCLE;
        s.a = Place(c);
        s.ra = r;
        s.colour = colour;
        s.outlined = outlined;
        m_shapes.push_back(std::move(s));
    }
    void Taper(Vec2 a, Vec2 b, float ra, float rb, Rgba colour, bool outlined = true)
    {
        Shape s;
        s.kind = Shape::TAPER;
        s.a = Place(a);
        s.b = Place(b);
        s.ra = ra;
        s.rb = rb;
        s.colour = colour;
        s.outlined = outlined;
        m_shapes.push_back(std::move(s));
    }
    // Takes a braced list of points and hands it to PolyOf, which does the placing. Placing the
    // points here as well would turn them twice.
    void Poly(std::initializer_list<Vec2> points, Rgba colour, bool outlined = true)
    {
        PolyOf(std::vector<Vec2>(points), colour, outlined);
    }
    void PolyOf(const std::vector<Vec2>& points, Rgba colour, bool outlined = true)
    {
        Shape s;
        s.kind = Shape::POLY;
        for (Vec2 p : points)
            s.points.push_back(Place(p));
        s.colour = colour;
        s.outlined = outlined;
        m_shapes.push_back(std::move(s));
    }
    /// An ellipse turned by `degrees` (in the body's frame).
    void Ellipse(Vec2 c, float rx, float ry, float degrees, Rgba colour, bool outlined = true)
    {
        std::vector<Vec2> points;
        for (int32_t i = 0; i < 20; ++i) {
            // Twenty corners, 18 degrees apart. The points stay in the body's frame until PolyOf
            // places them, so on the canvas the ellipse is turned by `degrees` plus the part's
            // roll.
            const float a = static_cast<float>(i) * 2.0f * ART_PI / 20.0f;
            points.push_back(Add(c, Turn({rx * std::cos(a), ry * std::sin(a)}, degrees)));
        }
        PolyOf(points, colour, outlined);
    }

    void Draw(Canvas& canvas, Rgba outline)
    {
        // All rims go down before any fill, so fills cover the rims where shapes of one part
        // overlap, and the dark edge remains around their union. An upper and a lower arm
        // therefore show no line at the elbow.
        for (const Shape& s : m_shapes) {
            if (s.outlined)
                Fill(canvas, s, OUTLINE, outline);
        }
        for (const Shape& s : m_shapes)
            Fill(canvas, s, 0.0f, s.colour);
        // Emptying the list lets one Part serve for layer after layer. Shapes added after this
        // call form a new part with its own rim, painted over the earlier ones.
        m_shapes.clear();
    }

private:
    static void Fill(Canvas& canvas, const Shape& s, float grow, Rgba colour)
    {
        switch (s.kind) {
        case Shape::CIRCLE:
            canvas.FillCircle(s.a, s.ra + grow, colour);
            break;
        case Shape::TAPER: {
            const float ra = s.ra + grow, rb = s.rb + grow;
            canvas.FillCircle(s.a, ra, colour);
            canvas.FillCircle(s.b, rb, colour);
            const Vec2 d = Sub(s.b, s.a);
            const float len = Length(d);
            // When the two ends coincide there is no direction to divide out, and the two circles
            // already cover the shape.
            if (len > 0.001f) {
                // The unit normal sets each end's half-width, giving a quad that joins the two
                // circles: wide by `ra` at `a` and by `rb` at `b`.
                const Vec2 n{-d.y / len, d.x / len};
                const Vec2 quad[4] = {Add(s.a, Scale(n, ra)), Add(s.b, Scale(n, rb)), Sub(s.b, Scale(n, rb)),
                                      Sub(s.a, Scale(n, ra))};
                canvas.FillPolygon(quad, colour);
            }
            break;
        }
        case Shape::POLY:
            // A polygon has no radius to enlarge, so its edges are stroked instead. A stroke of
            // twice `grow` is centred on the edge, leaving `grow` outside, and the modulo joins
            // the last corner to the first.
            if (grow > 0.0f) {
                for (size_t i = 0; i < s.points.size(); ++i)
                    canvas.Line(s.points[i], s.points[(i + 1) % s.points.size()], grow * 2.0f, colour);
            }
            canvas.FillPolygon(s.points, colour);
            break;
        }
    }

    Vec2 m_pivot, m_place;
    float m_roll;
    std::vector<Shape> m_shapes;
};

/// Three hooked claws from `hand` along `degrees` (0 right, 90 down).
void Claws(Part& part, Vec2 hand, float degrees, float length, float curl, Rgba colour)
{
    for (int32_t k = -1; k <= 1; ++k) {
        const float a = degrees + static_cast<float>(k) * 24.0f;
        // Claw directions are in the body's frame, since Part::Taper turns both ends by the roll
        // afterwards. The three claws stand at -24, 0 and +24 degrees from the given angle.
        const Vec2 dir = Turn({1.0f, 0.0f}, a);
        const Vec2 mid = Add(hand, Scale(dir, length * 0.6f));
        // The outer part of the claw turns off by `curl`, which makes the hook. Arm passes 35
        // degrees for a live hand and -5 for a fully limp one, so a dead hand's claws lie almost
        // straight.
        const Vec2 tip = Add(mid, Scale(Turn(dir, curl), length * 0.5f));
        part.Taper(hand, mid, 1.6f, 1.2f, colour);
        part.Taper(mid, tip, 1.2f, 0.5f, colour);
    }
}

float Degrees(Vec2 d)
{
    // The inverse of turning (1, 0): the result can be passed back to Turn. With y down, a vector
    // pointing down gives 90.
    return std::atan2(d.y, d.x) * 180.0f / ART_PI;
}

/// A leg from the hip to the ball of the foot, knee forward, heel back.
void Leg(Part& part, const DemonLook& look, Vec2 hip, Vec2 ball, float toe, Rgba colour, Rgba shine, float limp)
{
    // The heel is found back from the ball, so `toe` says how far the heel leans behind it. With a
    // hock of 15 and a toe of 35 the heel lies about 8.6 behind the ball and 12.3 above it.
    Vec2 heel = Add(ball, Turn({0.0f, -look.hock}, -toe));
    const Vec2 knee = MiddleJoint(hip, heel, look.thigh, look.shin, -1.0f);
    // MiddleJoint may have pulled the heel in, so the ball is worked out again from it. The hock
    // keeps its length and the foot follows the leg instead of tearing off when the target is out
    // of reach.
    ball = Add(heel, Turn({0.0f, look.hock}, -toe));
    const float r = look.limbRadius;
    part.Taper(hip, knee, r + 3.0f, r * 0.85f, colour);
    part.Taper(knee, heel, r * 0.8f, r * 0.55f, colour);
    // A colour with zero alpha means no highlights; Demon_DrawSide passes palette::transparent for
    // the far limbs.
    if (shine.a != 0) {
        // A lit stripe down the front of the thigh and the shin.
        part.Taper(Add(Mix(hip, knee, 0.25f), {1.0f, -2.0f}), Add(knee, {0.0f, -2.0f}), 1.5f, 1.0f, shine, false);
        part.Taper(Add(knee, {-1.0f, 1.0f}), Add(Mix(knee, heel, 0.6f), {-1.0f, 0.0f}), 1.0f, 0.8f, shine, false);
    }
    part.Taper(heel, ball, r * 0.6f, r * 0.5f, colour);
    // Toes: two long clawed toes forward, a spur back.
    const Vec2 forward = Turn({1.0f, 0.0f}, toe * 0.4f - 10.0f * limp);
    const Vec2 toeTip = Add(ball, Scale(forward, 7.0f));
    part.Taper(ball, toeTip, r * 0.5f, 1.5f, colour);
    part.Taper(toeTip, Add(toeTip, Turn(forward, 40.0f - 30.0f * limp)), 1.4f, 0.5f, look.claw);
    part.Taper(ball, Add(ball, Turn(forward, 160.0f)), 1.5f, 0.6f, look.claw);
}

/// An arm from the shoulder to the hand, elbow back, with claws.
void Arm(Part& part, const DemonLook& look, Vec2 shoulder, Vec2 hand, Rgba colour, Rgba shine, float limp)
{
    // This must come before the drawing below, because it may shorten `hand` to what the arm can
    // reach. `hand` is a copy, so the pose is left unchanged.
    const Vec2 elbow = MiddleJoint(shoulder, hand, look.upperArm, look.forearm, 1.0f);
    const float r = look.limbRadius;
    part.Taper(shoulder, elbow, r + 1.0f, r * 0.75f, colour);
    part.Taper(elbow, hand, r * 0.75f, r * 0.7f, colour);
    part.Circle(shoulder, r + 3.0f, colour);
    part.Circle(hand, r * 0.85f, colour);
    if (shine.a != 0) {
        // Lit shoulder and a stripe along the upper arm.
        part.Circle(Add(shoulder, {-1.0f, -2.0f}), r * 0.6f, shine, false);
        part.Taper(Add(shoulder, {-1.0f, -1.0f}), Add(Mix(shoulder, elbow, 0.85f), {-1.0f, -1.0f}), 1.5f, 1.0f, shine,
                   false);
    }
    // The claws continue the line of the forearm, so they turn with the elbow and need no angle
    // from the pose.
    Claws(part, hand, Degrees(Sub(hand, elbow)), 7.0f, 35.0f - 40.0f * limp, look.claw);
}

/// A horn as a chain of tapering segments through `points` (head frame).
void Horn(Part& part, const std::vector<Vec2>& points, float base, Rgba colour, Rgba ring)
{
    const size_t n = points.size();
    // Fewer than two points draw nothing. Each segment starts slightly thicker than the last one
    // ended, which gives the horn its ridges: with five points and a base of 4.2, the first ends
    // at about 3.3 and the next starts at 3.36. The tip keeps 15 percent of the base.
    for (size_t i = 0; i + 1 < n; ++i) {
        const float t0 = static_cast<float>(i) / static_cast<float>(n - 1);
        const float t1 = static_cast<float>(i + 1) / static_cast<float>(n - 1);
        part.Taper(points[i], points[i + 1], base * (1.0f - 0.8f * t0), base * (1.0f - 0.85f * t1),
                   i % 2 ? colour : ring);
    }
}

/// Head-frame points: `local` (facing right, y down) scaled and turned into
/// the body's upright frame around the head's centre.
struct HeadFrame
{
    Vec2 centre;
    float degrees, scale;
    // Scales first, then turns, then moves to the centre, so at a scale of 1.3 a point 10 units
    // out lands 13 from the centre. Radii do not pass through here, so callers multiply them by
    // `scale` where they should grow with the head.
    Vec2 operator()(float x, float y) const { return Add(centre, Turn({x * scale, y * scale}, degrees)); }
};

std::vector<Vec2> HornPoints(const DemonLook& look, const HeadFrame& h, float dx, float dy)
{
    // The length factor stretches the curve but not the root at y -8 or the offset `dx`, `dy`, so
    // longer or shorter horns still start at the same place on the skull.
    const float k = look.hornLength;
    if (look.ramHorns) {
        // Curls back over the ear and forward under it.
        return {h(-1 + dx, -8 + dy),         h(-9 * k + dx, -13 * k + dy), h(-17 * k + dx, -9 * k + dy),
                h(-18 * k + dx, 0 * k + dy), h(-12 * k + dx, 6 * k + dy),  h(-5 * k + dx, 4 * k + dy),
                h(-3 * k + dx, -1 * k + dy)};
    }
    return {h(0 + dx, -8 + dy), h(-6 * k + dx, -17 * k + dy), h(-9 * k + dx, -26 * k + dy),
            h(-6 * k + dx, -34 * k + dy), h(1 * k + dx, -39 * k + dy)};
}

void Head(Part& part, const DemonLook& look, const HeadFrame& h, float jaw, float limp, bool far)
{
    // The far horn is the one part of the head drawn in the far layer. Being queued before the
    // trunk and skull, its root is covered by them, and the offset of (7, 2) lets the rest show
    // past the near horn.
    if (far) {
        Horn(part, HornPoints(look, h, 7.0f, 2.0f), 4.2f * h.scale, look.hornShade, Shade(look.hornShade, 0.2f));
        return;
    }
    // A jaw of 1 opens 28 degrees about the hinge at (0, 4). The jaw point (15, 5) then swings
    // down to about (12.8, 11.9).
    const float open = jaw * 28.0f;
    // Lower jaw hinged under the ear.
    auto jawPoint = [&](float x, float y) {
        const Vec2 p = Turn({x - 0.0f, y - 4.0f}, open);
        return h(p.x, p.y + 4.0f);
    };
    part.Poly({jawPoint(-1, 3), jawPoint(15, 5), jawPoint(14, 9), jawPoint(2, 10)}, look.skinShade);
    // Mouth and fangs, seen when the jaw drops.
    part.Poly({h(2, 3), h(18, 3), jawPoint(15, 5), jawPoint(2, 6)}, look.mouth, false);
    // Upper fangs use the head's frame and stay with the skull, while the lower ones use jawPoint
    // and drop with the jaw.
    for (float x : {7.0f, 11.0f, 15.0f})
        part.Poly({h(x - 1.5f, 3), h(x + 1.5f, 3), h(x, 7)}, look.teeth, false);
    // These point upward to y 2. With the jaw shut, the muzzle painted later reaches down to y 4
    // and hides their tips.
    for (float x : {5.0f, 12.0f})
        part.Poly({jawPoint(x - 1.5f, 6), jawPoint(x + 1.5f, 6), jawPoint(x, 2)}, look.teeth, false);
    // Skull and muzzle.
    part.Ellipse(h(0, 0), 11.0f * h.scale, 10.0f * h.scale, h.degrees, look.skin);
    part.Poly({h(3, -7), h(17, -3), h(20, 2), h(18, 4), h(2, 4)}, look.skin);
    // Pointed ear.
    part.Poly({h(-5, -3), h(-17, -9), h(-7, 3)}, look.skinShade);
    // Brow ridge, glowing eye, nostril.
    part.Poly({h(1, -7), h(13, -5), h(12, -3), h(2, -4)}, look.skinShade, false);
    // From half limp on, the eye becomes a short dark line. The landing and resting death keys, at
    // 0.6 and 1, thus show it closed.
    if (limp < 0.5f) {
        part.Ellipse(h(8, -2), 2.8f * h.scale, 1.6f * h.scale, h.degrees + 12.0f, look.eye, false);
    } else {
        part.Taper(h(6, -2), h(10, -2), 0.8f, 0.8f, look.outline, false);
    }
    part.Circle(h(18, 0), 1.0f, look.outline, false);
    part.Circle(h(-3, -5), 3.0f * h.scale, look.skinLight, false);
    Horn(part, HornPoints(look, h, 0.0f, 0.0f), 4.2f * h.scale, look.horn, look.hornShade);
}

/// How a tail curls: the sway of each segment, a steady bend, and the
/// segment's length.
struct TailShape
{
    float wave, bend, segment;
};

/// A whip of a tail from `root`, starting `angle` degrees from upright and
/// turned with the body by `turn`, ending in a barb.
void Tail(Part& part, const DemonLook& look, Vec2 root, float angle, float turn, float swing, TailShape shape)
{
    Vec2 p = root;
    std::vector<Vec2> chain{p};
    for (int32_t k = 0; k < 6; ++k) {
        // The angle accumulates, so each segment bends relative to the one before. The 0.9 offset
        // per segment sends a wave along the tail, and since `swing` is used just inside a sine,
        // advancing it by a full turn loops without a jump.
        angle += shape.wave * std::sin(swing + static_cast<float>(k) * 0.9f) + shape.bend;
        p = Add(p, Turn({0.0f, -shape.segment}, angle + turn));
        chain.push_back(p);
    }
    for (size_t k = 0; k + 1 < chain.size(); ++k) {
        // Each segment ends at the radius where the next begins, running from 3.6 down to 0.9 over
        // the six. More than eight segments would push the radius below zero.
        const float r0 = 3.6f - 0.45f * static_cast<float>(k);
        part.Taper(chain[k], chain[k + 1], r0, r0 - 0.45f, look.skinShade);
    }
    const Vec2 tip = chain.back();
    // The last link is exactly one segment long, so dividing by that length gives a unit
    // direction. The segment length must not be zero.
    const Vec2 dir = Scale(Sub(tip, chain[chain.size() - 2]), 1.0f / shape.segment);
    const Vec2 across{-dir.y, dir.x};
    part.Poly({Add(tip, Scale(dir, 8.0f)), Add(tip, Scale(across, 4.5f)), Add(tip, Scale(dir, -2.0f)),
               Sub(tip, Scale(across, 4.5f))},
              look.horn);
}

} // namespace

void Demon_DrawSide(Canvas& canvas, const DemonLook& look, const DemonPose& pose)
{
    const Vec2 hip = pose.hip;
    // The pose's hands and feet are given before the roll and are turned with the trunk. In the
    // onBack key, with roll -90, a hand offset of (-10, -40) from the hip ends up 40 to the left
    // of it and 10 below.
    Part part(hip, hip, pose.roll);
    // `up` runs along the spine and `front` out of the belly. Parts of the trunk are placed along
    // these two, so they follow the lean without angles of their own.
    const Vec2 up = Turn({0.0f, -1.0f}, pose.lean);
    const Vec2 front = Turn({1.0f, 0.0f}, pose.lean);
    const Vec2 chest = Add(hip, Scale(up, look.torso));
    const Vec2 shoulderNear = Add(Add(chest, Scale(up, -4.0f)), Scale(front, 2.0f));
    const Vec2 shoulderFar = Add(shoulderNear, Scale(front, -5.0f));
    const float s = look.headScale;
    // The head takes half of the trunk's lean plus its own tilt. In a run, a lean of 32 and a tilt
    // of -18 leave it at -2 degrees, close to level.
    const HeadFrame head{Add(Add(chest, Scale(up, look.chestRadius * 0.55f + 9.0f * s)), Scale(front, 11.0f * s)),
                         pose.lean * 0.5f + pose.headTilt, s};

    // Far side: arm, leg and horn in the darker skin.
    Leg(part, look, Add(hip, Scale(front, -3.0f)), pose.footFar, pose.toeFar, look.skinFar, palette::transparent,
        pose.limp);
    Arm(part, look, shoulderFar, pose.handFar, look.skinFar, palette::transparent, pose.limp);
    Head(part, look, head, pose.jaw, pose.limp, true);
    // From here each Draw finishes one layer, back to front: far limbs, tail, trunk, head, near
    // leg, near arm. Merging two layers would lose the dark edge between them; reordering them
    // would put far parts in front.
    part.Draw(canvas, look.outline);

    // The tail, a whip ending in a barb.
    if (look.tail) {
        // Starts back and downward at -120 degrees from upright, before the lean is added. A
        // positive tailLift raises it: 30 brings the root to -90, straight out behind a body with
        // no lean.
        Tail(part, look, Add(Add(hip, Scale(front, -look.waistRadius)), Scale(up, 2.0f)), -120.0f + pose.tailLift,
             pose.lean, pose.tailSwing, {14.0f, 6.0f, 8.0f});
        part.Draw(canvas, look.outline);
    }

    // Trunk: haunch, belly and a heavy chest, spikes along the spine.
    if (look.spines) {
        // The spikes are queued before the trunk in the same part, so its fills cover their bases.
        // Each base sits one pixel inside the back edge, whose distance is interpolated from waist
        // to chest radius.
        for (int32_t k = 0; k < 4; ++k) {
            const float t = 0.25f + 0.22f * static_cast<float>(k);
            const Vec2 base = Add(Mix(hip, chest, t),
                                  Scale(front, -(look.waistRadius + (look.chestRadius - look.waistRadius) * t) + 1.0f));
            part.Poly({Add(base, Scale(up, 4.0f)), Add(Add(base, Scale(front, -8.0f)), Scale(up, 4.0f)),
                       Add(base, Scale(up, -3.0f))},
                      look.hornShade);
        }
    }
    part.Taper(hip, chest, look.waistRadius + 2.0f, look.chestRadius, look.skin);
    part.Ellipse(Add(chest, Scale(front, 3.0f)), look.chestRadius + 1.0f, look.chestRadius - 2.0f, pose.lean + 10.0f,
                 look.skin);
    part.Circle(Add(hip, Scale(front, -2.0f)), look.waistRadius + 3.0f, look.skin);
    // Belly plates down the front, a lit ridge along the back.
    for (int32_t k = 0; k < 4; ++k) {
        // The plates sit at 15, 35, 55 and 75 percent of the way from hip to chest, four pixels
        // inside the front edge interpolated from the same two radii.
        const float t = 0.15f + 0.2f * static_cast<float>(k);
        const Vec2 c =
            Add(Mix(hip, chest, t), Scale(front, look.waistRadius + (look.chestRadius - look.waistRadius) * t - 4.0f));
        part.Ellipse(c, 4.0f, 3.0f, pose.lean, look.belly, false);
    }
    part.Taper(Add(Mix(hip, chest, 0.3f), Scale(front, -look.waistRadius + 2.0f)),
               Add(Mix(hip, chest, 0.95f), Scale(front, -look.chestRadius + 4.0f)), 1.5f, 3.0f, look.skinLight, false);
    // Neck.
    part.Taper(Add(chest, Scale(front, 4.0f)), head.centre, 7.0f * s, 6.0f * s, look.skin);
    part.Draw(canvas, look.outline);

    Head(part, look, head, pose.jaw, pose.limp, false);
    part.Draw(canvas, look.outline);

    Leg(part, look, hip, pose.footNear, pose.toeNear, look.skin, look.skinLight, pose.limp);
    part.Draw(canvas, look.outline);
    Arm(part, look, shoulderNear, pose.handNear, look.skin, look.skinLight, pose.limp);
    part.Draw(canvas, look.outline);
}

Vec2 Demon_SpotAt(const DemonLook& look, const DemonPose& pose, DemonSpot spot)
{
    // Holds no shapes; it just supplies the same roll about the hip as the drawing. The axes and
    // chest repeat those in Demon_DrawSide, so a change to the geometry there has to be made here
    // too, or blood would leave the body.
    const Part place(pose.hip, pose.hip, pose.roll);
    const Vec2 up = Turn({0.0f, -1.0f}, pose.lean);
    const Vec2 front = Turn({1.0f, 0.0f}, pose.lean);
    const Vec2 chest = Add(pose.hip, Scale(up, look.torso));
    switch (spot) {
    case DemonSpot::HEAD:
        return place.Place(
            Add(Add(chest, Scale(up, look.chestRadius * 0.55f + 9.0f * look.headScale)), Scale(front, 11.0f)));
    case DemonSpot::CHEST:
        return place.Place(Add(chest, Scale(up, -4.0f)));
    case DemonSpot::BELLY:
        return place.Place(Mix(pose.hip, chest, 0.4f));
    case DemonSpot::SHIN:
        // Taken along the straight line from hip to near foot, so a bent knee does not move it.
        return place.Place(Mix(pose.hip, pose.footNear, 0.7f));
    }
    return pose.hip;
}

void Demon_DrawBack(Canvas& canvas, const DemonLook& look, const DemonClimbPose& pose)
{
    const Vec2 hip = pose.hip;
    // With the hip as both pivot and place and no roll, points pass through unchanged. The
    // climbing body tilts through `up` and `side` instead, while hands and feet stay where the
    // pose puts them.
    Part part(hip, hip, 0.0f);
    const Vec2 up = Turn({0.0f, -1.0f}, pose.sway);
    const Vec2 side = Turn({1.0f, 0.0f}, pose.sway);
    const Vec2 chest = Add(hip, Scale(up, look.torso));
    const float s = look.headScale;

    // Legs, knees out, on the rungs.
    for (int32_t k = -1; k <= 1; k += 2) {
        const Vec2 root = Add(hip, Scale(side, 8.0f * static_cast<float>(k)));
        const Vec2 foot = k < 0 ? pose.footLeft : pose.footRight;
        Vec2 heel = Add(foot, {0.0f, -look.hock});
        // The bend is the opposite of the side, so both knees point outward. The arms below use
        // the side itself, because their line runs upward and that reverses the normal.
        const Vec2 knee = MiddleJoint(root, heel, look.thigh, look.shin, static_cast<float>(-k));
        const float r = look.limbRadius;
        part.Taper(root, knee, r + 2.0f, r * 0.85f, look.skin);
        part.Taper(knee, heel, r * 0.8f, r * 0.55f, look.skinShade);
        // The foot is drawn from the heel, not from the pose's foot, because MiddleJoint may have
        // moved the heel to keep it within reach.
        part.Taper(heel, Add(heel, {0.0f, look.hock}), r * 0.6f, r * 0.5f, look.skinShade);
        part.Taper(Add(heel, {0.0f, look.hock}), Add(heel, {3.0f * static_cast<float>(k), look.hock + 3.0f}), 2.5f,
                   1.5f, look.claw);
    }
    part.Draw(canvas, look.outline);

    // Back: broad shoulders over a narrow waist, a ridge of spikes.
    const Vec2 shoulderLeft = Add(Add(chest, Scale(side, -look.chestRadius)), Scale(up, -3.0f));
    const Vec2 shoulderRight = Add(Add(chest, Scale(side, look.chestRadius)), Scale(up, -3.0f));
    part.Poly({Add(shoulderLeft, Scale(up, 5.0f)), Add(shoulderRight, Scale(up, 5.0f)),
               Add(Add(hip, Scale(side, look.waistRadius + 2.0f)), Scale(up, -2.0f)),
               Add(Add(hip, Scale(side, -look.waistRadius - 2.0f)), Scale(up, -2.0f))},
              look.skin);
    part.Circle(shoulderLeft, 7.0f, look.skin);
    part.Circle(shoulderRight, 7.0f, look.skin);
    part.Ellipse(Add(hip, Scale(up, -2.0f)), look.waistRadius + 5.0f, 9.0f, pose.sway, look.skin);
    // Shoulder blades and the spine's groove.
    part.Ellipse(Add(Add(chest, Scale(side, -7.0f)), Scale(up, -6.0f)), 6.0f, 8.0f, pose.sway - 15.0f, look.skinLight,
                 false);
    part.Ellipse(Add(Add(chest, Scale(side, 7.0f)), Scale(up, -6.0f)), 6.0f, 8.0f, pose.sway + 15.0f, look.skinShade,
                 false);
    part.Taper(Add(chest, Scale(up, 2.0f)), Add(hip, Scale(up, 6.0f)), 1.5f, 1.0f, look.skinShade, false);
    if (look.spines) {
        for (int32_t k = 0; k < 4; ++k) {
            const Vec2 c =
                Mix(Add(hip, Scale(up, 8.0f)), Add(chest, Scale(up, 2.0f)), 0.2f + 0.25f * static_cast<float>(k));
            part.Poly({Add(c, Scale(side, -2.5f)), Add(c, Scale(up, 5.0f)), Add(c, Scale(side, 2.5f))}, look.hornShade,
                      false);
        }
    }
    part.Draw(canvas, look.outline);

    // Head from behind: the skull, ears and both horns spreading out.
    const Vec2 headCentre = Add(chest, Scale(up, look.chestRadius * 0.4f + 8.0f * s));
    // Ears and horns go in before the skull, which then covers their roots. Multiplying x by `m`
    // mirrors the right side to make the left.
    for (int32_t k = -1; k <= 1; k += 2) {
        const float m = static_cast<float>(k);
        const HeadFrame h{headCentre, pose.sway, s};
        part.Poly({h(5 * m, -3), h(16 * m, -8), h(8 * m, 3)}, look.skinShade);
        const float kk = look.hornLength;
        std::vector<Vec2> horn;
        if (look.ramHorns)
            horn = {h(5 * m, -7), h(13 * kk * m, -12 * kk), h(19 * kk * m, -6 * kk), h(18 * kk * m, 3 * kk),
                    h(13 * kk * m, 6 * kk)};
        else
            horn = {h(5 * m, -7), h(12 * kk * m, -15 * kk), h(18 * kk * m, -24 * kk), h(17 * kk * m, -33 * kk),
                    h(12 * kk * m, -39 * kk)};
        Horn(part, horn, 4.2f * s, look.horn, look.hornShade);
    }
    part.Ellipse(headCentre, 10.0f * s, 11.0f * s, pose.sway, look.skin);
    part.Circle(Add(headCentre, {-3.0f * s, -4.0f * s}), 3.0f * s, look.skinLight, false);
    part.Draw(canvas, look.outline);

    // Arms up to the rungs, elbows out.
    for (int32_t k = -1; k <= 1; k += 2) {
        const Vec2 shoulder = k < 0 ? shoulderLeft : shoulderRight;
        Vec2 hand = k < 0 ? pose.handLeft : pose.handRight;
        const Vec2 elbow = MiddleJoint(shoulder, hand, look.upperArm, look.forearm, static_cast<float>(k));
        const float r = look.limbRadius;
        part.Taper(shoulder, elbow, r + 1.0f, r * 0.75f, look.skin);
        part.Taper(elbow, hand, r * 0.75f, r * 0.7f, look.skin);
        part.Circle(hand, r * 0.9f, look.skin);
        // For a hand raised above its elbow, the sign of `k` curls the claws away from the body on
        // both sides.
        Claws(part, hand, Degrees(Sub(hand, elbow)), 6.0f, 70.0f * static_cast<float>(k), look.claw);
    }
    part.Draw(canvas, look.outline);

    // Tail hanging between the legs.
    if (look.tail) {
        // At 180 degrees with no steady bend the tail hangs straight down and sways evenly about
        // that line. It is drawn last because from behind it is nearest the viewer.
        Tail(part, look, Add(hip, Scale(up, -4.0f)), 180.0f, 0.0f, pose.tailSwing, {12.0f, 0.0f, 7.0f});
        part.Draw(canvas, look.outline);
    }
}

void Demon_DrawSpurt(Canvas& canvas, Vec2 at, float degrees, float amount, Rgba blood, uint32_t seed)
{
    // DrawFrame passes 1 - 2.2 * fall, which drops below zero a little before the middle of the
    // death. Over six frames the amounts are 1, 0.56 and 0.12, and the last three frames have no
    // spurt.
    if (amount <= 0.0f)
        return;
    struct Drop
    {
        Vec2 from, to;
        float size;
    };
    Drop drops[9];
    for (uint32_t k = 0; k < 9; ++k) {
        // The scatter depends on nothing but the seed and the drop's index, with the shifts
        // drawing on different bits for each quantity.
        const uint32_t h = HashMix(seed, k);
        const float spread = static_cast<float>(h % 1000u) / 1000.0f - 0.5f;
        // Drops fly between 0.4 and about 1 times 38 pixels, scaled by `amount`: from 15 to 38 at
        // full strength. Their directions spread up to 35 degrees to either side.
        const float reach = (0.4f + static_cast<float>((h >> 10) % 1000u) / 1666.0f) * 38.0f * amount;
        const float size = 1.5f + static_cast<float>((h >> 20) % 100u) / 40.0f;
        const Vec2 dir = Turn({1.0f, 0.0f}, degrees + spread * 70.0f);
        drops[k] = {Add(at, Scale(dir, reach * 0.45f)), Add(at, Scale(dir, reach)), size};
    }
    // A dark rim first, so that blood reads against red skin.
    const Rgba rim = Shade(blood, 0.6f);
    // Rims of all the drops come before any blood, so where drops overlap they merge into one
    // splash instead of being cut by each other's edges.
    for (const Drop& d : drops) {
        canvas.FillCapsule(d.from, d.to, d.size * 0.6f + OUTLINE, rim);
        canvas.FillCircle(d.to, d.size + OUTLINE, rim);
    }
    canvas.FillCircle(at, 3.0f + 3.0f * amount + OUTLINE, rim);
    for (const Drop& d : drops) {
        canvas.FillCapsule(d.from, d.to, d.size * 0.6f, blood);
        canvas.FillCircle(d.to, d.size, blood);
    }
    canvas.FillCircle(at, 3.0f + 3.0f * amount, blood);
    canvas.FillCircle({at.x - 1.0f, at.y - 1.0f}, 1.5f + amount, Shade(blood, -0.35f));
}

Image Demon_Mirror(const Image& image)
{
    // The copy supplies the size and a full pixel buffer. Reading from `image` and writing to
    // `out` matters: mirroring in place this way would read pixels that had already been
    // overwritten.
    Image out = image;
    for (int32_t y = 0; y < image.height; ++y) {
        for (int32_t x = 0; x < image.width; ++x) {
            const size_t from =
                (static_cast<size_t>(y) * static_cast<size_t>(image.width) + static_cast<size_t>(x)) * 4;
            const size_t to =
                (static_cast<size_t>(y) * static_cast<size_t>(image.width) + static_cast<size_t>(image.width - 1 - x)) *
                4;
            // Moves the four bytes of one pixel together, so the channels keep their order. In a
            // row 160 wide, pixel 0 goes to 159 and pixel 159 to 0.
            std::copy_n(image.rgba.begin() + static_cast<std::ptrdiff_t>(from), 4,
                        out.rgba.begin() + static_cast<std::ptrdiff_t>(to));
        }
    }
    return out;
}

} // namespace datagen
