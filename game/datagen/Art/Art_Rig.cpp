// The figure rig: pen frames, outlined and shaded parts, the humanoid.
#include "game/datagen/Art/Art_Rig.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace datagen {

namespace {

// One art pixel in canvas units. PaintPart takes it as the step to a neighbour, so outlines and
// rims keep the width of one art pixel if the scale changes.
constexpr float S = static_cast<float>(ART_PIXEL_SCALE);

struct Box
{
    float x0, y0, x1, y1;
};

// Paints a solid part: an outline ring one art pixel wide outside it, a
// light rim where its upper-left neighbour is outside, a shadow rim where
// its lower-right neighbour is outside, and `c` inside.
template <typename Inside> void PaintPart(Canvas& canvas, Box box, Rgba c, Inside inside)
{
    // In Shade a negative amount lightens and a positive one darkens.
    const Rgba light = Shade(c, -0.18f), dark = Shade(c, 0.32f);
    // The box grows by S on every side because the ring lies outside the part. Only the four
    // direct neighbours count, so a square corner gets no outline pixel diagonally across from it.
    canvas.FillWhere(box.x0 - S, box.y0 - S, box.x1 + S, box.y1 + S, palette::outline, [&](Vec2 p) {
        return !inside(p) &&
               (inside({p.x - S, p.y}) || inside({p.x + S, p.y}) || inside({p.x, p.y - S}) || inside({p.x, p.y + S}));
    });
    canvas.FillWhere(box.x0, box.y0, box.x1, box.y1, c, [&](Vec2 p) { return inside(p); });
    // The passes overwrite each other, so their order matters: the rims must follow the fill, and
    // where a thin part meets both rim tests the shadow wins because it comes last.
    canvas.FillWhere(box.x0, box.y0, box.x1, box.y1, light, [&](Vec2 p) {
        return inside(p) && (!inside({p.x - S, p.y - S}) || !inside({p.x, p.y - S}));
    });
    canvas.FillWhere(box.x0, box.y0, box.x1, box.y1, dark, [&](Vec2 p) {
        return inside(p) && (!inside({p.x + S, p.y + S}) || !inside({p.x + S, p.y}));
    });
}

// Needs at least one point, as the box starts from points[0].
Box BoundsOf(const std::vector<Vec2>& points)
{
    Box box{points[0].x, points[0].y, points[0].x, points[0].y};
    for (const Vec2& p : points) {
        box.x0 = std::min(box.x0, p.x), box.x1 = std::max(box.x1, p.x);
        box.y0 = std::min(box.y0, p.y), box.y1 = std::max(box.y1, p.y);
    }
    // The small margin gives points that share an x or a y a box with some extent.
    box.x1 += 0.001f, box.y1 += 0.001f;
    return box;
}

} // namespace

// Canvas y grows downwards, so the sine is subtracted: from (64, 96), length 28 at 270 degrees
// ends at (64, 124).
Vec2 Polar(Vec2 from, float length, float degrees)
{
    const float r = degrees * ART_PI / 180.0f;
    return {from.x + std::cos(r) * length, from.y - std::sin(r) * length};
}

// Returns only the middle joint, found with the law of cosines. With two bones of 28 and a target
// 28 straight below, the angle at the root is 60 degrees, so the upper bone points to 330 for a
// bend of +1 and to 210 for -1. A bend of 0 counts as +1.
Vec2 SolveTwoBone(Vec2 root, Vec2 target, float upper, float lower, float bend)
{
    const float dx = target.x - root.x, dy = target.y - root.y;
    // Keeps the triangle from collapsing and the divisor below from being zero when the target is
    // on the root. Bones of 28 and 28 allow 0.01 to 55.99; a target further off leaves the limb
    // almost straight towards it.
    const float reach =
        std::clamp(std::sqrt(dx * dx + dy * dy), std::fabs(upper - lower) + 0.01f, upper + lower - 0.01f);
    const float toTarget = std::atan2(-dy, dx) * 180.0f / ART_PI;
    const float cosAngle = (upper * upper + reach * reach - lower * lower) / (2.0f * upper * reach);
    const float spread = std::acos(std::clamp(cosAngle, -1.0f, 1.0f)) * 180.0f / ART_PI;
    return Polar(root, upper, toTarget + (bend >= 0.0f ? spread : -spread));
}

// The mirror comes before the turn, so `degrees` is a canvas angle whichever way the pen faces.
Vec2 Pen::Map(Vec2 local) const
{
    return RotateAbout({origin.x + local.x * flipX, origin.y + local.y}, origin, degrees);
}

// A mirrored 30 becomes 150 before the pen's turn is added. Only the sign of flipX counts here,
// while Map also scales by it, so it has to stay 1 or -1.
float Pen::MapAngle(float localDegrees) const
{
    return (flipX < 0.0f ? 180.0f - localDegrees : localDegrees) + degrees;
}

// A mirror reverses the sense of a turn, hence the factor flipX. The child's MapAngle(a) then
// equals this pen's MapAngle(a + turn).
Pen Pen::Child(Vec2 at, float turn) const
{
    return Pen{canvas, Map(at), degrees + turn * flipX, flipX};
}

// Goes through Polygon so that the corners turn with the pen.
void Pen::Rect(float x0, float y0, float x1, float y1, Rgba c) const
{
    Polygon({{x0, y0}, {x1, y0}, {x1, y1}, {x0, y1}}, c);
}

void Pen::Polygon(std::initializer_list<Vec2> points, Rgba c) const
{
    std::vector<Vec2> mapped;
    for (const Vec2& p : points)
        mapped.push_back(Map(p));
    canvas.FillPolygon(mapped, c);
}

void Pen::Circle(Vec2 centre, float radius, Rgba c) const
{
    canvas.FillCircle(Map(centre), radius, c);
}

void Pen::Ellipse(Vec2 centre, float rx, float ry, float localDegrees, Rgba c) const
{
    canvas.FillEllipse(Map(centre), rx, ry, MapAngle(localDegrees), c);
}

void Pen::Capsule(Vec2 a, Vec2 b, float radius, Rgba c) const
{
    canvas.FillCapsule(Map(a), Map(b), radius, c);
}

void Pen::Line(Vec2 a, Vec2 b, float width, Rgba c) const
{
    canvas.Line(Map(a), Map(b), width, c);
}

// Mapping first lets the box and the distance test both work in canvas coordinates; the radius is
// not scaled.
void Pen::Part(Vec2 a, Vec2 b, float radius, Rgba c) const
{
    const Vec2 ma = Map(a), mb = Map(b);
    const Box box{std::min(ma.x, mb.x) - radius, std::min(ma.y, mb.y) - radius, std::max(ma.x, mb.x) + radius,
                  std::max(ma.y, mb.y) + radius};
    PaintPart(canvas, box, c, [&](Vec2 p) { return SegmentDistance(p, ma, mb) <= radius; });
}

void Pen::PartPolygon(std::initializer_list<Vec2> points, Rgba c) const
{
    std::vector<Vec2> mapped;
    for (const Vec2& p : points)
        mapped.push_back(Map(p));
    PaintPart(canvas, BoundsOf(mapped), c, [&](Vec2 p) { return InsidePolygon(mapped, p); });
}

void Pen::PartEllipse(Vec2 centre, float rx, float ry, float localDegrees, Rgba c) const
{
    const Vec2 m = Map(centre);
    const float r = MapAngle(localDegrees) * ART_PI / 180.0f;
    const float cosA = std::cos(r), sinA = std::sin(r);
    // The larger radius on both axes bounds the ellipse at any angle.
    const float reach = std::max(rx, ry);
    PaintPart(canvas, {m.x - reach, m.y - reach, m.x + reach, m.y + reach}, c, [&](Vec2 p) {
        const float dx = p.x - m.x, dy = p.y - m.y;
        // Projects the offset onto the ellipse's own axes; the signs allow for y pointing down.
        // Both radii must be non-zero for the test below.
        const float u = dx * cosA - dy * sinA, v = dx * sinA + dy * cosA;
        return (u * u) / (rx * rx) + (v * v) / (ry * ry) <= 1.0f;
    });
}

// Each joint is placed from the one before it, starting at the hip. Limb angles are absolute, so a
// lean moves the shoulder but does not turn the arms.
HumanJoints Human_Joints(const HumanBuild& build, const HumanPose& pose, Vec2 pivot, float degrees)
{
    HumanJoints j;
    j.torsoDegrees = 90.0f - pose.lean;
    j.hip = pose.hip;
    j.neck = Polar(j.hip, build.torso, j.torsoDegrees);
    j.shoulder = Polar(j.hip, build.torso - 12.0f, j.torsoDegrees);
    for (int32_t side = 0; side < 2; ++side) {
        j.knee[side] = Polar(j.hip, build.thigh, pose.thigh[side]);
        j.ankle[side] = Polar(j.knee[side], build.shin, pose.shin[side]);
        j.elbow[side] = Polar(j.shoulder, build.upperArm, pose.upperArm[side]);
        j.hand[side] = Polar(j.elbow[side], build.forearm, pose.forearm[side]);
    }
    // Turning the finished joints keeps bone lengths; torsoDegrees must follow, since Human_Draw
    // builds the torso from it.
    if (degrees != 0.0f) {
        for (Vec2* p : {&j.hip, &j.neck, &j.shoulder, &j.knee[0], &j.knee[1], &j.ankle[0], &j.ankle[1], &j.elbow[0],
                        &j.elbow[1], &j.hand[0], &j.hand[1]})
            *p = RotateAbout(*p, pivot, degrees);
        j.torsoDegrees += degrees;
    }
    return j;
}

// Writes only thigh and shin angles, the far leg half a cycle from the near one. At phase 0 the
// near leg has thigh 270 and shin 254, the far leg thigh 280 and shin 264 - kick. The shin stays
// at least 16 degrees behind the thigh, for a kick of 0 or more, so the knee never bends forwards.
void Human_RunLegs(HumanPose& pose, float phase, float swing, float kick)
{
    for (int32_t side = 0; side < 2; ++side) {
        const float angle = 2.0f * ART_PI * phase + (side == 0 ? ART_PI : 0.0f);
        const float forward = std::sin(angle);
        const float lift = std::max(0.0f, -std::cos(angle));
        pose.thigh[side] = 270.0f + swing * forward + 10.0f * lift;
        pose.shin[side] = pose.thigh[side] - 16.0f - kick * lift - 12.0f * std::max(0.0f, -forward);
    }
}

HumanPose Human_Grounded(const HumanBuild& build, HumanPose pose, float ankleY)
{
    const HumanJoints j = Human_Joints(build, pose);
    // The larger y is the lower ankle. Moving the hip moves every joint equally: with ankles at
    // 152 and ankleY 150, a hip at 96 goes to 94. A turn given to Human_Joints afterwards is not
    // accounted for.
    pose.hip.y += ankleY - std::max(j.ankle[0].y, j.ankle[1].y);
    return pose;
}

namespace {

void DrawLeg(Pen& pen, const HumanBuild& build, const HumanJoints& j, int32_t side, float shade)
{
    const Rgba trousers = Shade(build.trousers, shade), boots = Shade(build.boots, shade);
    // The shin goes first so that the thigh covers its outline at the knee.
    pen.Part(j.knee[side], j.ankle[side], build.legRadius * 0.9f, trousers);
    pen.Part(j.hip, j.knee[side], build.legRadius, trousers);
    // The boot, in a frame that turns with the shin: x forward, y down.
    const float shinDegrees =
        std::atan2(j.knee[side].y - j.ankle[side].y, j.ankle[side].x - j.knee[side].x) * 180.0f / ART_PI;
    // A shin hanging at 270 leaves the boot level.
    const Pen boot = pen.Child(j.ankle[side], shinDegrees - 270.0f);
    boot.PartPolygon({{-6.0f, -6.0f}, {5.0f, -6.0f}, {14.0f, 1.0f}, {14.0f, 6.0f}, {-6.0f, 6.0f}}, boots);
}

void DrawArm(Pen& pen, const HumanBuild& build, const HumanJoints& j, const HumanPose& pose, int32_t side, float shade)
{
    const Rgba sleeve = Shade(build.shirt, shade), skin = Shade(build.skin, shade);
    // Forearm, then sleeve, then hand, so the sleeve overlaps the elbow and the hand covers the
    // wrist.
    pen.Part(j.elbow[side], j.hand[side], build.armRadius * 0.85f, skin);
    pen.Part(j.shoulder, j.elbow[side], build.armRadius, sleeve);
    pen.PartEllipse(j.hand[side], pose.fists ? 5.0f : 4.0f, 4.0f, pose.forearm[side], skin);
}

} // namespace

// Paints from back to front, with the far limbs darkened by 0.25. `j` should come from the same
// `pose`, which still supplies the arm switch, the fists and the hand angle.
void Human_Draw(Canvas& canvas, const HumanBuild& build, const HumanPose& pose, const HumanJoints& j)
{
    Pen pen{canvas};
    if (pose.arms)
        DrawArm(pen, build, j, pose, 0, 0.25f);
    DrawLeg(pen, build, j, 0, 0.25f);

    // Torso: hips to chest as one tapered polygon along the torso direction.
    const float side = j.torsoDegrees - 90.0f; // across the body, towards the back
    const Vec2 chest = Polar(j.hip, build.torso * 0.62f, j.torsoDegrees);
    const Vec2 top = Polar(j.hip, build.torso - 2.0f, j.torsoDegrees);
    // The corners run up one side and down the other, so the outline does not cross itself. The
    // default half widths are 16, 20 and 14 going up, then 16, 20 and 16 coming down.
    pen.PartPolygon({Polar(j.hip, build.hipWidth, side + 180.0f), Polar(chest, build.chestWidth, side + 180.0f),
                     Polar(top, build.chestWidth * 0.7f, side + 180.0f), Polar(top, build.chestWidth * 0.8f, side),
                     Polar(chest, build.chestWidth, side), Polar(j.hip, build.hipWidth, side)},
                    build.shirt);
    // Belt.
    const Vec2 beltCentre = Polar(j.hip, 4.0f, j.torsoDegrees);
    pen.Capsule(Polar(beltCentre, build.hipWidth - 1.0f, side), Polar(beltCentre, build.hipWidth - 1.0f, side + 180.0f),
                2.5f, build.belt);

    // Drawn after the belt, so the near thigh overlaps it at the hip.
    DrawLeg(pen, build, j, 1, 0.0f);
    if (pose.arms)
        DrawArm(pen, build, j, pose, 1, 0.0f);
}

} // namespace datagen
