// The player: a builder in a hard hat, khaki shirt and work trousers with a
// pump shotgun. The body, head, arm and gun are separate sprites that the
// game puts together: the arm and gun turn about the shoulder to aim, the
// head about the neck. Everything is drawn facing right.
#include "game/datagen/Art/Art_CharacterParts.h"
#include "game/datagen/Art/Art_Rig.h"

#include <algorithm>
#include <cmath>

namespace datagen {

namespace {

// Where the game puts the layers, in body-sprite pixels: the arm and gun
// turn about the shoulder, the head about the neck.
constexpr Vec2 BODY_NECK{60.0f, 35.0f};
constexpr Vec2 ARM_ORIGIN{64.0f, 52.0f};
constexpr Vec2 GUN_ORIGIN{58.0f, 52.0f};
constexpr Vec2 HEAD_ORIGIN{64.0f, 35.0f};

HumanBuild PlayerBuild()
{
    HumanBuild b;
    b.thigh = 30.0f, b.shin = 28.0f;
    b.upperArm = 28.0f, b.forearm = 28.0f;
    b.torso = 54.0f;
    b.legRadius = 7.5f, b.armRadius = 6.0f;
    b.hipWidth = 15.0f, b.chestWidth = 19.0f;
    b.shirt = palette::clothKhaki, b.shirtDark = palette::clothKhakiDark;
    b.trousers = palette::clothBlue, b.trousersDark = palette::clothBlueDark;
    b.boots = palette::leatherDark, b.skin = palette::skin, b.belt = palette::leather;
    return b;
}

// A body pose: standing (frame 0) or a step of the run cycle (frames 1 to
// 7; frame 2, the stride with both feet off the ground, doubles as the pose
// in the air).
HumanPose BodyPose(int32_t frame)
{
    HumanPose pose;
    pose.hip = {58.0f, 96.0f};
    if (frame == 0) {
        pose.lean = 3.0f;
        pose.thigh[0] = 262.0f, pose.shin[0] = 266.0f;
        pose.thigh[1] = 280.0f, pose.shin[1] = 272.0f;
        return pose;
    }
    pose.lean = 10.0f;
    pose.hip.x = 54.0f;
    Human_RunLegs(pose, static_cast<float>(frame - 1) / 7.0f, 36.0f, 62.0f);
    return pose;
}

// The pose standing on the sprite's bottom row (the boots reach below the
// ankles).
HumanPose Grounded(const HumanBuild& build, HumanPose pose)
{
    return Human_Grounded(build, pose, 152.0f);
}

void DrawHardHat(const Pen& head)
{
    head.PartPolygon({{-17.0f, -3.0f},
                      {-16.0f, -10.0f},
                      {-11.0f, -17.0f},
                      {-3.0f, -21.0f},
                      {5.0f, -21.0f},
                      {12.0f, -17.0f},
                      {16.0f, -10.0f},
                      {17.0f, -3.0f}},
                     palette::clothOrange);
    head.Part({-18.0f, -3.0f}, {22.0f, -3.0f}, 2.5f, palette::clothOrange);
    head.Rect(-2.0f, -20.0f, 4.0f, -6.0f, Shade(palette::clothOrange, -0.25f));
}

void Player_DrawHead(const Pen& head)
{
    // Hair at the back, then the face, the hat over both.
    head.PartEllipse({-8.0f, 4.0f}, 9.0f, 10.0f, 0.0f, palette::hair);
    head.PartPolygon({{-12.0f, -4.0f},
                      {14.0f, -4.0f},
                      {16.0f, 4.0f},
                      {19.0f, 7.0f},
                      {15.0f, 10.0f},
                      {13.0f, 17.0f},
                      {4.0f, 20.0f},
                      {-8.0f, 16.0f},
                      {-12.0f, 8.0f}},
                     palette::skin);
    // Stubble along the jaw, ear, eye, brow and mouth.
    head.Polygon({{0.0f, 16.0f}, {12.0f, 14.0f}, {12.0f, 18.0f}, {4.0f, 19.0f}}, palette::skinShadow);
    head.PartEllipse({-4.0f, 5.0f}, 3.0f, 4.0f, 0.0f, palette::skin);
    head.Polygon({{14.0f, 0.0f}, {19.0f, 6.0f}, {15.0f, 8.0f}}, palette::skinShadow);
    head.Rect(8.0f, 1.0f, 11.0f, 6.0f, palette::outline);
    head.Rect(6.0f, -2.0f, 13.0f, 0.0f, palette::hair);
    head.Rect(8.0f, 12.0f, 14.0f, 14.0f, palette::skinShadow);
    DrawHardHat(head);
}

void Player_DrawBody(Canvas& canvas, int32_t frame)
{
    const HumanBuild build = PlayerBuild();
    const HumanPose pose = Grounded(build, BodyPose(frame));
    const HumanJoints joints = Human_Joints(build, pose);
    Human_Draw(canvas, build, pose, joints);
    // Collar and shirt pocket.
    Pen pen{canvas, joints.neck, joints.torsoDegrees - 90.0f};
    pen.Rect(-9.0f, 0.0f, 9.0f, 4.0f, palette::clothKhakiDark);
    pen.Rect(2.0f, 16.0f, 12.0f, 24.0f, palette::clothKhakiDark);
}

Vec2 Player_BodyNeck(int32_t frame)
{
    const HumanBuild build = PlayerBuild();
    return Human_Joints(build, Grounded(build, BodyPose(frame))).neck;
}

void DrawSpawnMarker(const SpriteSpec& spec, std::vector<Image>& frames)
{
    DrawFrames(spec, frames, [&](Canvas& canvas, int32_t) {
        const Vec2 centre{spec.width * 0.5f, spec.height * 0.5f};
        canvas.FillCircle(centre, 40.0f, palette::outline);
        canvas.FillCircle(centre, 36.0f, palette::hudGreen);
        canvas.FillCircle(centre, 30.0f, palette::hudPanel);
        Player_DrawHead(Pen{canvas, {centre.x - 2.0f, centre.y + 2.0f}});
        canvas.ShadeBottomRight(0.2f);
    });
}

void DrawBody(const SpriteSpec& spec, std::vector<Image>& frames)
{
    DrawFrames(spec, frames, [&](Canvas& canvas, int32_t frame) { Player_DrawBody(canvas, frame); });
}

void DrawHead(const SpriteSpec& spec, std::vector<Image>& frames)
{
    DrawFrames(spec, frames, [&](Canvas& canvas, int32_t frame) {
        // The head sits on the body's neck, which bobs with the run cycle;
        // the sprite's origin is the neck's place in the standing pose.
        const Vec2 neck = Player_BodyNeck(frame);
        const Vec2 shift{HEAD_ORIGIN.x - BODY_NECK.x, HEAD_ORIGIN.y - BODY_NECK.y};
        const Vec2 centre{neck.x + shift.x + 2.0f, neck.y + shift.y - 20.0f};
        Player_DrawHead(Pen{canvas, centre});
    });
}

// How the gun sits in a frame: pushed back by `kick`, turned up by `climb`
// degrees about the shoulder, the fore-end racked back by `pump` (0..1),
// with a muzzle flash of size `flash` (0 none, 1 small, 2 full).
struct GunPose
{
    float kick, climb, pump;
    int32_t flash;
};

GunPose Player_ShotPose(int32_t frame)
{
    // Fire (the kick and the flash), then the pump racked back with the
    // cock at frame 4, forward again, and the gun settling at rest.
    static const GunPose poses[] = {{0.0f, 0.0f, 0.0f, 0},  {7.0f, 11.0f, 0.0f, 2}, {4.0f, 7.0f, 0.0f, 1},
                                    {2.0f, 4.0f, 0.45f, 0}, {1.0f, 2.0f, 1.0f, 0},  {0.0f, 1.0f, 1.0f, 0},
                                    {0.0f, 0.5f, 0.6f, 0},  {0.0f, 0.0f, 0.15f, 0}, {0.0f, 0.0f, 0.0f, 0},
                                    {0.0f, 0.0f, 0.0f, 0},  {0.0f, 0.0f, 0.0f, 0},  {0.0f, 0.0f, 0.0f, 0},
                                    {0.0f, 0.0f, 0.0f, 0},  {0.0f, 0.0f, 0.0f, 0}};
    return poses[std::clamp(frame, 0, 13)];
}

GunPose Player_PunchPose(int32_t frame)
{
    // The gun held high in the near hand while the other arm punches.
    static const GunPose poses[] = {
        {6.0f, 38.0f, 0.0f, 0}, {8.0f, 46.0f, 0.0f, 0}, {8.0f, 50.0f, 0.0f, 0}, {5.0f, 34.0f, 0.0f, 0}};
    return poses[std::clamp(frame, 0, 3)];
}

constexpr float GUN_LINE = 14.0f; // the barrel's top below the shoulder

// The shotgun in its own frame: the shoulder at (0, 0), the barrel along +x.
// `pump` 0..1 racks the fore-end back.
void DrawShotgun(const Pen& gun, float pump, int32_t flash)
{
    const float g = GUN_LINE;
    const float back = 14.0f * pump;
    gun.PartPolygon({{-12.0f, g + 2.0f},
                     {2.0f, g - 1.0f},
                     {18.0f, g - 1.0f},
                     {18.0f, g + 5.0f},
                     {8.0f, g + 6.0f},
                     {-12.0f, g + 11.0f}},
                    palette::wood);
    gun.Rect(-12.0f, g + 2.0f, -9.0f, g + 11.0f, palette::leatherDark);
    gun.Line({24.0f, g + 6.0f}, {30.0f, g + 11.0f}, 2.0f, palette::metalDark);
    gun.Line({30.0f, g + 11.0f}, {34.0f, g + 6.0f}, 2.0f, palette::metalDark);
    gun.Part({38.0f, g + 4.0f}, {84.0f, g + 4.0f}, 2.5f, palette::metalDark);
    gun.Part({38.0f, g}, {96.0f, g}, 2.5f, palette::metal);
    gun.PartPolygon({{16.0f, g - 3.0f}, {38.0f, g - 3.0f}, {40.0f, g + 6.0f}, {16.0f, g + 7.0f}}, palette::metalDark);
    gun.Rect(20.0f, g - 1.0f, 30.0f, g + 1.0f, palette::metalLight);
    gun.Rect(93.0f, g - 5.0f, 96.0f, g - 2.0f, palette::metalLight);
    gun.PartPolygon(
        {{42.0f - back, g + 1.0f}, {66.0f - back, g + 1.0f}, {66.0f - back, g + 9.0f}, {42.0f - back, g + 9.0f}},
        palette::wood);
    for (float x = 46.0f; x < 64.0f; x += 4.0f)
        gun.Rect(x - back, g + 3.0f, x + 2.0f - back, g + 8.0f, palette::woodDark);
    if (flash > 0) {
        const float size = flash == 2 ? 1.0f : 0.6f;
        const Vec2 m{100.0f, g};
        gun.Polygon({{m.x - 2, m.y - 9 * size},
                     {m.x + 12 * size, m.y - 4 * size},
                     {m.x + 34 * size, m.y},
                     {m.x + 12 * size, m.y + 4 * size},
                     {m.x - 2, m.y + 9 * size},
                     {m.x + 4, m.y}},
                    palette::fireOrange);
        gun.Polygon({{m.x, m.y - 5 * size}, {m.x + 20 * size, m.y}, {m.x, m.y + 5 * size}}, palette::fireYellow);
        gun.Circle({m.x + 2, m.y}, 3.0f, palette::white);
    }
}

// Where the hands hold the gun, in the gun's frame.
constexpr Vec2 GRIP{22.0f, GUN_LINE + 6.0f};
Vec2 PumpHand(float pump)
{
    return {52.0f - 14.0f * pump, GUN_LINE + 10.0f};
}

Pen GunPen(Canvas& canvas, Vec2 origin, const GunPose& pose)
{
    Pen pen{canvas, origin, pose.climb};
    return pen.Child({-pose.kick, 0.0f}, 0.0f);
}

// The near arm, drawn in front of the gun: shoulder to the grip.
void DrawNearArm(Canvas& canvas, Vec2 shoulder, Vec2 hand, const HumanBuild& build)
{
    const Vec2 elbow = SolveTwoBone(shoulder, hand, build.upperArm - 4.0f, build.forearm - 4.0f, 1.0f);
    Pen pen{canvas};
    pen.Part(shoulder, elbow, build.armRadius, build.shirt);
    pen.Part(elbow, hand, build.armRadius * 0.85f, build.skin);
    pen.PartEllipse(hand, 5.0f, 4.5f, 0.0f, build.skin);
}

// The far arm, behind the body and the gun: shoulder to `hand`.
void DrawFarArm(Canvas& canvas, Vec2 shoulder, Vec2 hand, const HumanBuild& build, bool fist)
{
    const Vec2 elbow = SolveTwoBone(shoulder, hand, build.upperArm, build.forearm, -1.0f);
    Pen pen{canvas};
    const Rgba sleeve = Shade(build.shirt, 0.22f), skin = Shade(build.skin, 0.22f);
    pen.Part(shoulder, elbow, build.armRadius, sleeve);
    pen.Part(elbow, hand, build.armRadius * 0.85f, skin);
    if (fist) {
        pen.PartEllipse(hand, 6.5f, 6.0f, 0.0f, skin);
        pen.Rect(hand.x + 1.0f, hand.y - 4.0f, hand.x + 3.0f, hand.y + 4.0f, Shade(skin, 0.3f));
    } else {
        pen.PartEllipse(hand, 5.0f, 4.5f, 0.0f, skin);
    }
}

void DrawShotgunLayer(const SpriteSpec& spec, std::vector<Image>& frames, GunPose (*poseOf)(int32_t))
{
    const HumanBuild build = PlayerBuild();
    DrawFrames(spec, frames, [&](Canvas& canvas, int32_t frame) {
        const GunPose pose = poseOf(frame);
        const Pen gun = GunPen(canvas, GUN_ORIGIN, pose);
        DrawShotgun(gun, pose.pump, pose.flash);
        DrawNearArm(canvas, GUN_ORIGIN, gun.Map(GRIP), build);
    });
}

void DrawShotgunFrames(const SpriteSpec& spec, std::vector<Image>& frames)
{
    DrawShotgunLayer(spec, frames, Player_ShotPose);
}

void DrawPunchShotgunFrames(const SpriteSpec& spec, std::vector<Image>& frames)
{
    DrawShotgunLayer(spec, frames, Player_PunchPose);
}

void DrawShootArm(const SpriteSpec& spec, std::vector<Image>& frames)
{
    const HumanBuild build = PlayerBuild();
    DrawFrames(spec, frames, [&](Canvas& canvas, int32_t frame) {
        const GunPose pose = Player_ShotPose(frame);
        const Pen gun = GunPen(canvas, ARM_ORIGIN, pose);
        DrawFarArm(canvas, ARM_ORIGIN, gun.Map(PumpHand(pose.pump)), build, false);
    });
}

void DrawPunchArm(const SpriteSpec& spec, std::vector<Image>& frames)
{
    // Wind up, jab, full reach, back.
    static const Vec2 fist[] = {{10.0f, 14.0f}, {38.0f, 6.0f}, {56.0f, 2.0f}, {32.0f, 10.0f}};
    const HumanBuild build = PlayerBuild();
    DrawFrames(spec, frames, [&](Canvas& canvas, int32_t frame) {
        const Vec2 f = fist[std::clamp(frame, 0, 3)];
        DrawFarArm(canvas, ARM_ORIGIN, {ARM_ORIGIN.x + f.x, ARM_ORIGIN.y + f.y}, build, true);
        if (frame == 2) {
            // A burst at full reach.
            Pen pen{canvas, {ARM_ORIGIN.x + f.x + 12.0f, ARM_ORIGIN.y + f.y}};
            for (float a : {-40.0f, 0.0f, 40.0f})
                pen.Line(Polar({0, 0}, 4.0f, a), Polar({0, 0}, 11.0f, a), 2.0f, palette::white);
        }
    });
}

} // namespace

// Climbing, seen from behind: hands over hands on the rungs, knees up in
// turn, one full cycle over the sprite's frames.
void Figure_DrawClimb(Canvas& canvas, const FigureLook& look, int32_t frame, int32_t frameCount)
{
    const HumanBuild& build = look.build;
    Pen pen{canvas};
    const float side = std::cos(2.0f * ART_PI * frame / std::max(frameCount, 1)); // +1: left hand high
    const float bob = -2.0f * std::fabs(side);
    const float hipY = 154.0f - build.thigh - build.shin;
    const float topY = hipY - build.torso + 2.0f;
    for (int32_t leg = 0; leg < 2; ++leg) {
        const float dir = leg == 0 ? -1.0f : 1.0f;
        const float x = 80.0f + dir * (build.hipWidth * 0.6f);
        const float raised = 0.5f + 0.5f * (leg == 0 ? -side : side);
        const Vec2 hip{x, hipY + bob};
        const Vec2 knee{x + dir * 3.0f, hipY + build.thigh - 14.0f * raised + bob};
        const Vec2 ankle{x + dir * 2.0f, 152.0f - 16.0f * raised};
        pen.Part(knee, ankle, build.legRadius * 0.9f, build.trousers);
        pen.Part(hip, knee, build.legRadius, build.trousers);
        pen.PartPolygon({{ankle.x - 6.0f, ankle.y - 2.0f},
                         {ankle.x + 6.0f, ankle.y - 2.0f},
                         {ankle.x + 6.0f, ankle.y + 7.0f},
                         {ankle.x - 6.0f, ankle.y + 7.0f}},
                        build.boots);
    }
    // Torso from behind, belt and the shirt's back seam.
    const float hw = build.hipWidth + 1.0f, cw = build.chestWidth + 2.0f;
    pen.PartPolygon({{80.0f - hw, hipY + 4.0f + bob},
                     {80.0f + hw, hipY + 4.0f + bob},
                     {80.0f + cw, topY + 8.0f + bob},
                     {80.0f + cw - 7.0f, topY + bob},
                     {80.0f - cw + 7.0f, topY + bob},
                     {80.0f - cw, topY + 8.0f + bob}},
                    build.shirt);
    pen.Rect(80.0f - hw, hipY - 2.0f + bob, 80.0f + hw, hipY + 3.0f + bob, build.belt);
    pen.Rect(79.0f, topY + 12.0f + bob, 81.0f, hipY - 4.0f + bob, build.shirtDark);
    look.headBack(canvas, {80.0f, topY - 18.0f + bob});
    // Arms reaching for the rungs above.
    for (int32_t arm = 0; arm < 2; ++arm) {
        const float dir = arm == 0 ? -1.0f : 1.0f;
        const float high = 0.5f + 0.5f * (arm == 0 ? side : -side);
        const Vec2 shoulder{80.0f + dir * (cw - 5.0f), topY + 8.0f + bob};
        const Vec2 hand{80.0f + dir * 24.0f, topY - 10.0f - 30.0f * high};
        const Vec2 elbow = SolveTwoBone(shoulder, hand, build.upperArm - 4.0f, build.forearm - 4.0f, -dir);
        pen.Part(shoulder, elbow, build.armRadius, look.sleeves);
        pen.Part(elbow, hand, build.armRadius * 0.85f, build.skin);
        pen.PartEllipse(hand, 5.0f, 5.0f, 0.0f, build.skin);
    }
}

namespace {

void DrawHeadFromBehind(Canvas& canvas, Vec2 head)
{
    Pen pen{canvas};
    pen.PartEllipse({head.x - 14.0f, head.y + 2.0f}, 3.0f, 4.0f, 0.0f, palette::skin);
    pen.PartEllipse({head.x + 14.0f, head.y + 2.0f}, 3.0f, 4.0f, 0.0f, palette::skin);
    pen.PartEllipse({head.x, head.y + 1.0f}, 13.0f, 14.0f, 0.0f, palette::hair);
    pen.Rect(head.x - 6.0f, head.y + 12.0f, head.x + 6.0f, head.y + 16.0f, palette::skin);
    DrawHardHat(Pen{canvas, {head.x - 2.0f, head.y}});
}

FigureLook PlayerLook()
{
    return {PlayerBuild(), palette::clothKhaki, Player_DrawHead, DrawHeadFromBehind};
}

void DrawClimb(const SpriteSpec& spec, std::vector<Image>& frames)
{
    const FigureLook look = PlayerLook();
    DrawFrames(spec, frames,
               [&](Canvas& canvas, int32_t frame) { Figure_DrawClimb(canvas, look, frame, spec.frames); });
}

// The fall: shot, the figure topples forward about its feet and ends face
// down in a pool of blood. `shift` moves the whole figure.
void DrawDeathFrame(Canvas& canvas, const FigureLook& look, int32_t frame, int32_t frameCount, Vec2 shift)
{
    // Keys of the fall, spread over however many frames the sprite has.
    struct Key
    {
        float fall, lean, thigh[2], shin[2], upperArm[2], forearm[2];
    };
    static const Key keys[] = {
        {-8.0f, -12.0f, {262.0f, 284.0f}, {258.0f, 270.0f}, {140.0f, 170.0f}, {110.0f, 150.0f}},
        {-24.0f, -6.0f, {260.0f, 282.0f}, {250.0f, 262.0f}, {60.0f, 80.0f}, {40.0f, 60.0f}},
        {-50.0f, 0.0f, {258.0f, 278.0f}, {240.0f, 254.0f}, {20.0f, 30.0f}, {10.0f, 20.0f}},
        {-80.0f, 4.0f, {256.0f, 274.0f}, {232.0f, 248.0f}, {330.0f, 340.0f}, {320.0f, 330.0f}},
        {-92.0f, 4.0f, {258.0f, 272.0f}, {226.0f, 244.0f}, {285.0f, 280.0f}, {300.0f, 290.0f}},
    };
    const int32_t last = static_cast<int32_t>(std::size(keys)) - 1;
    const int32_t index = frameCount > 1 ? (frame * last + (frameCount - 1) / 2) / (frameCount - 1) : last;
    const Key& key = keys[std::clamp(index, 0, last)];
    const HumanBuild& build = look.build;
    HumanPose pose;
    pose.arms = true;
    pose.fists = false;
    pose.hip = {20.0f + shift.x, 154.0f - build.thigh - build.shin + shift.y};
    pose.lean = key.lean;
    for (int32_t side = 0; side < 2; ++side) {
        pose.thigh[side] = key.thigh[side], pose.shin[side] = key.shin[side];
        pose.upperArm[side] = key.upperArm[side], pose.forearm[side] = key.forearm[side];
    }
    const HumanJoints j = Human_Joints(build, pose, {24.0f + shift.x, 154.0f + shift.y}, key.fall);
    const Vec2 head = Polar(j.neck, 20.0f, j.torsoDegrees + 6.0f);
    Human_Draw(canvas, build, pose, j);
    look.head(Pen{canvas, head, j.torsoDegrees - 90.0f});
    if (index == last) {
        canvas.FillEllipse({head.x + 6.0f, 157.0f}, 32.0f, 5.0f, 0.0f, palette::bloodDark);
        canvas.FillEllipse({head.x + 4.0f, 157.0f}, 22.0f, 3.0f, 0.0f, palette::blood);
    }
}

} // namespace

void Figure_DrawDeath(const SpriteSpec& spec, std::vector<Image>& frames, const FigureLook& look)
{
    DrawFrames(spec, frames, [&](Canvas& canvas, int32_t frame) {
        // Draw once to measure, then again settled on the bottom row and
        // kept inside the frame.
        // The probe is wider than the frame so nothing is clipped.
        const float margin = static_cast<float>(spec.width);
        Canvas probe(spec.width * 3, spec.height * 2);
        DrawDeathFrame(probe, look, frame, spec.frames, {margin, 0.0f});
        int32_t bottom = 0, right = 0, left = probe.ArtWidth();
        for (int32_t y = 0; y < probe.ArtHeight(); ++y)
            for (int32_t x = 0; x < probe.ArtWidth(); ++x)
                if (probe.GetPixel(x, y).a == 255)
                    bottom = std::max(bottom, y), right = std::max(right, x), left = std::min(left, x);
        const float s = static_cast<float>(ART_PIXEL_SCALE);
        const float leftEdge = left * s - margin, rightEdge = (right + 1) * s - margin;
        // Moved as little as fits; a figure longer than the frame keeps its
        // head in and loses its heels.
        float dx = std::max(0.0f, s - leftEdge);
        if (rightEdge + dx > spec.width - s)
            dx = spec.width - s - rightEdge;
        const float dy = spec.height - (bottom + 1) * s;
        DrawDeathFrame(canvas, look, frame, spec.frames, {dx, dy});
    });
}

namespace {

void DrawDeath(const SpriteSpec& spec, std::vector<Image>& frames)
{
    Figure_DrawDeath(spec, frames, PlayerLook());
}

} // namespace

std::span<const ArtRecipe> Art_PlayerRecipes()
{
    static const ArtRecipe recipes[] = {
        {"spr_player_spawn", DrawSpawnMarker},  {"spr_player_body", DrawBody},
        {"spr_player_climb", DrawClimb},        {"spr_player_punch_shotgun", DrawPunchShotgunFrames},
        {"spr_player_punch_arm", DrawPunchArm}, {"spr_player_shotgun", DrawShotgunFrames},
        {"spr_player_shoot_arm", DrawShootArm}, {"spr_player_head", DrawHead},
        {"spr_player_die", DrawDeath},
    };
    return recipes;
}

} // namespace datagen
