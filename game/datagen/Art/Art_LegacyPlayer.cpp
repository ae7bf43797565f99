// The legacy player: a heavier man in a white vest, olive trousers and a red
// headband, with sunglasses, a beard and a black pump gun held at the hip.
// His arm and gun layers turn about the hip, and his head about the body's
// centre, where the game puts them; everything faces right.
#include "game/datagen/Art/Art_CharacterParts.h"

#include <algorithm>
#include <cmath>

namespace datagen {

namespace {

// The hip point every arm and gun layer turns about, in body pixels, and
// where it lies on each layer.
constexpr Vec2 BODY_PIVOT{74.0f, 90.0f};
constexpr Vec2 GUN_ORIGIN{52.0f, 105.0f};
constexpr Vec2 ARM_ORIGIN{94.0f, 74.0f};
constexpr Vec2 PUNCH_ORIGIN{130.0f, 84.0f};
// Equal to the point DrawHead subtracts, so its shift is zero and the head is drawn at the body's
// own coordinates.
constexpr Vec2 HEAD_ORIGIN{80.0f, 80.0f};

// Body, head, arms and poses all take their measures from here, so a changed length reaches every
// layer at once.
HumanBuild LegacyBuild()
{
    HumanBuild b;
    b.thigh = 26.0f, b.shin = 26.0f;
    b.upperArm = 26.0f, b.forearm = 26.0f;
    b.torso = 58.0f;
    b.legRadius = 8.5f, b.armRadius = 7.5f;
    b.hipWidth = 17.0f, b.chestWidth = 24.0f;
    b.shirt = palette::bone, b.shirtDark = Shade(palette::bone, 0.25f);
    b.trousers = palette::clothKhakiDark, b.trousersDark = Shade(palette::clothKhakiDark, 0.3f);
    b.boots = palette::outline, b.skin = palette::skin, b.belt = palette::leatherDark;
    return b;
}

// Frame 0 stands, later frames run. Body and head both ask for the pose by frame, which keeps them
// together.
HumanPose LegacyPose(int32_t frame)
{
    HumanPose pose;
    pose.hip = {74.0f, 100.0f};
    if (frame == 0) {
        pose.lean = 0.0f;
        // The legs stand apart, on either side of 270 degrees, which is straight down.
        pose.thigh[0] = 258.0f, pose.shin[0] = 262.0f;
        pose.thigh[1] = 284.0f, pose.shin[1] = 276.0f;
    } else {
        // A heavier, shorter stride than the player's.
        pose.lean = 6.0f;
        // Frame 1 starts the stride at 0 and frame 7 reaches 6/7. Frame 8 would be a whole cycle,
        // the same as frame 1, so seven running frames loop without a repeat.
        Human_RunLegs(pose, static_cast<float>(frame - 1) / 7.0f, 28.0f, 50.0f);
    }
    // Legs of 26 + 26 pixels under a hip at y 100 reach exactly 152 when straight.
    return Human_Grounded(LegacyBuild(), pose, 152.0f);
}

// Drawn relative to the pen, facing +x. DrawHead uses it for the separate layer and LegacyLook
// hands it to the shared figure drawing, so a change shows in both.
void LegacyHead(const Pen& head)
{
    head.PartPolygon({{-13.0f, -14.0f},
                      {6.0f, -17.0f},
                      {15.0f, -8.0f},
                      {16.0f, 3.0f},
                      {20.0f, 6.0f},
                      {16.0f, 9.0f},
                      {15.0f, 18.0f},
                      {2.0f, 22.0f},
                      {-10.0f, 16.0f},
                      {-15.0f, 2.0f}},
                     palette::skin);
    // Beard, ear, sunglasses, headband with its knot.
    head.Polygon({{-4.0f, 10.0f}, {16.0f, 10.0f}, {15.0f, 19.0f}, {2.0f, 23.0f}, {-8.0f, 16.0f}}, palette::hair);
    // This strip lies within the beard, so it has to be painted after it.
    head.Rect(8.0f, 13.0f, 15.0f, 15.0f, palette::skinShadow);
    head.PartEllipse({-5.0f, 3.0f}, 3.0f, 4.0f, 0.0f, palette::skin);
    head.Rect(3.0f, -2.0f, 17.0f, 3.0f, palette::outline);
    head.Rect(9.0f, -1.0f, 12.0f, 0.0f, palette::metalLight);
    head.Polygon({{-14.0f, -11.0f}, {14.0f, -13.0f}, {15.0f, -7.0f}, {-15.0f, -5.0f}}, palette::hudRed);
    // The band's loose ends trail to x -24, well behind the skull at -15, so a layer needs that
    // much room on the left.
    head.Polygon({{-14.0f, -10.0f}, {-24.0f, -4.0f}, {-22.0f, 0.0f}, {-13.0f, -6.0f}}, palette::hudRed);
    head.Polygon({{-14.0f, -8.0f}, {-22.0f, 6.0f}, {-18.0f, 7.0f}, {-12.0f, -5.0f}}, Shade(palette::hudRed, 0.25f));
}

// The ears come first, so that the skull covers their inner halves and about 3 pixels stick out on
// each side.
void LegacyHeadBack(Canvas& canvas, Vec2 head)
{
    Pen pen{canvas, head};
    pen.PartEllipse({-15.0f, 3.0f}, 3.0f, 4.0f, 0.0f, palette::skin);
    pen.PartEllipse({15.0f, 3.0f}, 3.0f, 4.0f, 0.0f, palette::skin);
    pen.PartEllipse({0.0f, 0.0f}, 15.0f, 17.0f, 0.0f, palette::skin);
    pen.Rect(-15.0f, -10.0f, 15.0f, -5.0f, palette::hudRed);
    pen.Polygon({{-2.0f, -6.0f}, {-6.0f, 6.0f}, {-2.0f, 6.0f}, {0.0f, -5.0f}}, palette::hudRed);
    pen.Polygon({{2.0f, -6.0f}, {6.0f, 5.0f}, {2.0f, 6.0f}, {0.0f, -5.0f}}, Shade(palette::hudRed, 0.25f));
}

// Gathers what the shared climbing and dying figures need: the build, the skin and both views of
// the head.
FigureLook LegacyLook()
{
    return {LegacyBuild(), palette::skin, LegacyHead, LegacyHeadBack};
}

void DrawLegacyBody(Canvas& canvas, int32_t frame)
{
    const HumanBuild build = LegacyBuild();
    const HumanPose pose = LegacyPose(frame);
    const HumanJoints joints = Human_Joints(build, pose);
    Human_Draw(canvas, build, pose, joints);
    // The vest's straps over the shoulders.
    Pen pen{canvas, joints.neck, joints.torsoDegrees - 90.0f};
    // Skin is painted over the finished shirt, and the cloth left beside the patches reads as the
    // straps.
    pen.Rect(-16.0f, 0.0f, -10.0f, 8.0f, build.skin);
    pen.Rect(8.0f, 0.0f, 14.0f, 8.0f, build.skin);
}

void DrawBody(const SpriteSpec& spec, std::vector<Image>& frames)
{
    DrawFrames(spec, frames, [&](Canvas& canvas, int32_t frame) { DrawLegacyBody(canvas, frame); });
}

void DrawStand(const SpriteSpec& spec, std::vector<Image>& frames)
{
    // Always pose 0, so the standing sprite matches the first frame of the body.
    DrawFrames(spec, frames, [&](Canvas& canvas, int32_t) { DrawLegacyBody(canvas, 0); });
}

void DrawHead(const SpriteSpec& spec, std::vector<Image>& frames)
{
    DrawFrames(spec, frames, [&](Canvas& canvas, int32_t frame) {
        // The joints come from the same pose as the body's frame, so the head rises and falls with
        // the neck.
        const HumanJoints j = Human_Joints(LegacyBuild(), LegacyPose(frame));
        const Vec2 shift{HEAD_ORIGIN.x - 80.0f, HEAD_ORIGIN.y - 80.0f};
        // The head sits 20 pixels above the neck and 2 in front. No angle is passed, so it does
        // not tilt with the body's lean.
        LegacyHead(Pen{canvas, {j.neck.x + shift.x + 2.0f, j.neck.y + shift.y - 20.0f}});
    });
}

void DrawClimb(const SpriteSpec& spec, std::vector<Image>& frames)
{
    const FigureLook look = LegacyLook();
    DrawFrames(spec, frames,
               [&](Canvas& canvas, int32_t frame) { Figure_DrawClimb(canvas, look, frame, spec.frames); });
}

void DrawDeath(const SpriteSpec& spec, std::vector<Image>& frames)
{
    Figure_DrawDeath(spec, frames, LegacyLook());
}

// The gun's frame: the hip pivot at (0, 0), the barrel along +x a little
// above it. Fire, rack (cock at frame 4), forward, rest.
struct GunPose
{
    // `kick` is how many pixels the gun slides back along its barrel, `climb` its turn in degrees,
    // and `pump` runs from 0 (forward) to 1 (fully back).
    float kick, climb, pump;
    bool flash;
};

// The gun and the pumping arm are separate sprites that both read this table by frame, which keeps
// the hand on the pump.
GunPose ShotPose(int32_t frame)
{
    static const GunPose poses[] = {{0.0f, 0.0f, 0.0f, false}, {6.0f, 9.0f, 0.0f, true},  {4.0f, 6.0f, 0.0f, false},
                                    {2.0f, 3.0f, 0.5f, false}, {1.0f, 1.0f, 1.0f, false}, {0.0f, 0.0f, 1.0f, false},
                                    {0.0f, 0.0f, 0.5f, false}, {0.0f, 0.0f, 0.0f, false}};
    // A frame outside the table gets its first or last entry, and both are the gun at rest.
    return poses[std::clamp(frame, 0, static_cast<int32_t>(std::size(poses)) - 1)];
}

// Negative because y grows downwards. The gun's parts and both hands are placed from this value,
// so they move together.
constexpr float LINE = -8.0f; // the barrel's height

// The standing shoulder, relative to the hip pivot.
Vec2 Shoulder()
{
    // Taken from the standing pose, so the arm layers have a fixed shoulder that does not follow
    // the stride. Callers add their own layer's origin to the offset.
    const HumanJoints j = Human_Joints(LegacyBuild(), LegacyPose(0));
    return {j.shoulder.x - BODY_PIVOT.x, j.shoulder.y - BODY_PIVOT.y};
}

Vec2 PumpHand(float pump)
{
    // The hand moves from x 34 to 22 over a full pump. The 12 pixels must equal the travel in
    // DrawGun, or the hand slips along the pump.
    return {34.0f - 12.0f * pump, LINE + 9.0f};
}

void DrawGun(const Pen& gun, float pump, bool flash)
{
    const float back = 12.0f * pump;
    gun.PartPolygon({{-34.0f, LINE + 10.0f},
                     {-30.0f, LINE + 1.0f},
                     {-4.0f, LINE + 1.0f},
                     {-4.0f, LINE + 7.0f},
                     {-20.0f, LINE + 8.0f},
                     {-28.0f, LINE + 13.0f}},
                    palette::metalDark);
    gun.PartPolygon({{-6.0f, LINE - 2.0f}, {18.0f, LINE - 2.0f}, {18.0f, LINE + 7.0f}, {-6.0f, LINE + 8.0f}},
                    palette::outline);
    gun.Part({18.0f, LINE + 1.0f}, {76.0f, LINE + 1.0f}, 2.5f, palette::metal);
    gun.Part({18.0f, LINE + 5.0f}, {64.0f, LINE + 5.0f}, 2.0f, palette::metalDark);
    // Painted after the receiver and tubes because it slides over them: fully back it covers x 12
    // to 34, while the receiver ends at 18.
    gun.PartPolygon({{24.0f - back, LINE + 3.0f},
                     {46.0f - back, LINE + 3.0f},
                     {46.0f - back, LINE + 10.0f},
                     {24.0f - back, LINE + 10.0f}},
                    palette::metalDark);
    // Five grooves, from x 27 to 43. The last ends at 45, inside the pump's edge at 46, and `back`
    // carries them along with it.
    for (float x = 27.0f; x < 44.0f; x += 4.0f)
        gun.Rect(x - back, LINE + 5.0f, x + 2.0f - back, LINE + 9.0f, palette::outline);
    if (flash) {
        // The flash starts just past the muzzle at x 76 and is centred on the barrel's axis, LINE
        // + 1. The smaller yellow shape goes on top as its core.
        gun.Polygon({{78.0f, LINE - 7.0f}, {104.0f, LINE + 1.0f}, {78.0f, LINE + 9.0f}, {84.0f, LINE + 1.0f}},
                    palette::fireOrange);
        gun.Polygon({{80.0f, LINE - 3.0f}, {96.0f, LINE + 1.0f}, {80.0f, LINE + 5.0f}}, palette::fireYellow);
    }
}

Pen LayerPen(Canvas& canvas, Vec2 origin, const GunPose& pose)
{
    // The turn comes first and the kick is applied inside it, so the gun slides along its raised
    // barrel. At 9 degrees, a kick of 6 moves it 5.9 pixels back and 0.9 vertically.
    return Pen{canvas, origin, pose.climb}.Child({-pose.kick, 0.0f}, 0.0f);
}

// Both ends are canvas pixels, so a hand given in the gun's frame must go through the pen's Map
// first.
void DrawArm(Canvas& canvas, Vec2 shoulder, Vec2 hand, bool near, bool fist)
{
    const HumanBuild build = LegacyBuild();
    const float shade = near ? 0.0f : 0.22f;
    // The elbow is worked out from the two ends; the sign picks the side it bends to.
    const Vec2 elbow = SolveTwoBone(shoulder, hand, build.upperArm, build.forearm, -1.0f);
    Pen pen{canvas};
    pen.Part(shoulder, elbow, build.armRadius, Shade(build.skin, shade));
    pen.Part(elbow, hand, build.armRadius * 0.9f, Shade(build.skin, shade));
    // The hand is painted last to cover the end of the forearm.
    pen.PartEllipse(hand, fist ? 7.0f : 5.5f, fist ? 6.5f : 5.0f, 0.0f, Shade(build.skin, shade));
}

void DrawShotgun(const SpriteSpec& spec, std::vector<Image>& frames)
{
    DrawFrames(spec, frames, [&](Canvas& canvas, int32_t frame) {
        const GunPose pose = ShotPose(frame);
        const Pen gun = LayerPen(canvas, GUN_ORIGIN, pose);
        // The gun goes first, so that the near hand closes over the grip. The hand's point is
        // mapped through the gun's pen while the shoulder stays put, so the arm bends with the
        // recoil.
        DrawGun(gun, pose.pump, pose.flash);
        // The near hand on the grip, its arm from the shoulder.
        DrawArm(canvas, {GUN_ORIGIN.x + Shoulder().x, GUN_ORIGIN.y + Shoulder().y}, gun.Map({-2.0f, LINE + 6.0f}), true,
                false);
    });
}

void DrawShootArm(const SpriteSpec& spec, std::vector<Image>& frames)
{
    DrawFrames(spec, frames, [&](Canvas& canvas, int32_t frame) {
        const GunPose pose = ShotPose(frame);
        // Nothing is drawn with this pen. It places the hand where the gun's pump would be on this
        // layer, with the same kick and climb.
        const Pen gun = LayerPen(canvas, ARM_ORIGIN, pose);
        DrawArm(canvas, {ARM_ORIGIN.x + Shoulder().x, ARM_ORIGIN.y + Shoulder().y}, gun.Map(PumpHand(pose.pump)), false,
                false);
    });
}

// The near fist: drawn back, driven out to full reach by the middle of the
// animation, then pulled back.
void DrawPunchArm(const SpriteSpec& spec, std::vector<Image>& frames)
{
    DrawFrames(spec, frames, [&](Canvas& canvas, int32_t frame) {
        // A single frame would divide by zero, so it takes the start of the punch.
        const float t = spec.frames > 1 ? static_cast<float>(frame) / (spec.frames - 1) : 0.0f;
        // Half a sine wave: 0 at both ends and 1 in the middle. With 9 frames the peak is frame 4.
        const float reach = std::sin(t * ART_PI);
        const Vec2 shoulder{PUNCH_ORIGIN.x + Shoulder().x, PUNCH_ORIGIN.y + Shoulder().y};
        // The fist travels from (8, 14) to (58, 4) relative to the shoulder, rising as it goes
        // out.
        const Vec2 fist{shoulder.x + 8.0f + 50.0f * reach, shoulder.y + 14.0f - 10.0f * reach};
        DrawArm(canvas, shoulder, fist, true, true);
        // The strokes of the blow show near full reach, for t between about 0.36 and 0.64. With 9
        // frames these are frames 3 to 5.
        if (reach > 0.9f) {
            Pen pen{canvas, {fist.x + 12.0f, fist.y}};
            for (float a : {-40.0f, 0.0f, 40.0f})
                pen.Line(Polar({0, 0}, 4.0f, a), Polar({0, 0}, 12.0f, a), 2.0f, palette::white);
        }
    });
}

} // namespace

// The span points into a static table and so outlives the call.
std::span<const ArtRecipe> Art_LegacyPlayerRecipes()
{
    static const ArtRecipe recipes[] = {
        {"spr_legacy_player_body", DrawBody},          {"spr_legacy_player_stand", DrawStand},
        {"spr_legacy_player_head", DrawHead},          {"spr_legacy_player_climb", DrawClimb},
        {"spr_legacy_player_shotgun", DrawShotgun},    {"spr_legacy_player_shoot_arm", DrawShootArm},
        {"spr_legacy_player_punch_arm", DrawPunchArm}, {"spr_legacy_player_die", DrawDeath},
    };
    return recipes;
}

} // namespace datagen
