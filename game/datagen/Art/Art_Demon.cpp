// The demons' animations: poses per frame for each of their sprites, for the
// level's demon and the legacy demon. Every sprite is drawn facing right; the
// left sprites are its mirror image.
#include "game/datagen/Art/Art_DemonRig.h"
#include "game/datagen/Art/Art_WorldParts.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace datagen {
namespace {

constexpr float GROUND = 153.0f; // the ball of a standing foot; the sole reaches row 157

DemonLook LevelLook()
{
    DemonLook look;
    look.skin = palette::demonRed;
    look.skinLight = Shade(palette::demonRed, -0.22f);
    look.skinShade = palette::demonRedDark;
    look.skinFar = Shade(palette::demonRedDark, 0.15f);
    look.belly = Shade(palette::demonRed, -0.12f);
    look.horn = palette::bone;
    look.hornShade = Shade(palette::bone, 0.4f);
    look.claw = Shade(palette::bone, 0.3f);
    look.eye = palette::demonEye;
    look.mouth = palette::bloodDark;
    look.teeth = palette::white;
    look.outline = palette::outline;
    look.blood = palette::blood;
    return look;
}

/// The legacy demon: the same beast, stockier, with ram's horns, long arms
/// and no spines, in purple.
DemonLook LegacyLook()
{
    DemonLook look;
    look.thigh = 20.0f;
    look.shin = 17.0f;
    look.hock = 15.0f;
    look.upperArm = 24.0f;
    look.forearm = 24.0f;
    look.torso = 38.0f;
    look.chestRadius = 22.0f;
    look.waistRadius = 15.0f;
    look.limbRadius = 7.5f;
    look.headScale = 1.3f;
    look.hornLength = 0.95f;
    look.ramHorns = true;
    look.spines = false;
    look.skin = palette::demonPurple;
    look.skinLight = Shade(palette::demonPurple, -0.25f);
    look.skinShade = palette::demonPurpleDark;
    look.skinFar = Shade(palette::demonPurpleDark, 0.15f);
    look.belly = Shade(palette::demonPurple, -0.15f);
    look.horn = Shade(palette::rust, -0.2f);
    look.hornShade = palette::rustDark;
    look.claw = palette::bone;
    look.eye = Shade(palette::demonGreen, -0.5f);
    look.mouth = palette::bloodDark;
    look.teeth = palette::white;
    look.outline = palette::outline;
    look.blood = palette::blood;
    return look;
}

enum Anim
{
    ALERT,
    WALK,
    RUN,
    LEAP,
    CLIMB,
    HIT,
    DIE_FACE,
    DIE_CHEST,
    DIE_HEAD,
    DIE_SHINS,
    DIE_BACK,
    DIE_CALVES
};

float Mixf(float a, float b, float t)
{
    return a + (b - a) * t;
}
Vec2 Mixv(Vec2 a, Vec2 b, float t)
{
    return {Mixf(a.x, b.x, t), Mixf(a.y, b.y, t)};
}

DemonPose Mix(const DemonPose& a, const DemonPose& b, float t)
{
    DemonPose p;
    p.hip = Mixv(a.hip, b.hip, t);
    p.lean = Mixf(a.lean, b.lean, t);
    p.headTilt = Mixf(a.headTilt, b.headTilt, t);
    p.jaw = Mixf(a.jaw, b.jaw, t);
    p.roll = Mixf(a.roll, b.roll, t);
    p.footNear = Mixv(a.footNear, b.footNear, t);
    p.footFar = Mixv(a.footFar, b.footFar, t);
    p.toeNear = Mixf(a.toeNear, b.toeNear, t);
    p.toeFar = Mixf(a.toeFar, b.toeFar, t);
    p.handNear = Mixv(a.handNear, b.handNear, t);
    p.handFar = Mixv(a.handFar, b.handFar, t);
    p.tailSwing = Mixf(a.tailSwing, b.tailSwing, t);
    p.tailLift = Mixf(a.tailLift, b.tailLift, t);
    p.limp = Mixf(a.limp, b.limp, t);
    return p;
}

/// A pose built from the standing one: hip, lean, head, jaw, then hands and
/// feet as offsets from the hip.
struct Key
{
    Vec2 hip;
    float lean, headTilt, jaw, roll;
    Vec2 footNear, footFar; // from the hip
    Vec2 handNear, handFar; // from the hip
    float tailLift = 0.0f, limp = 0.0f;
    float toeNear = 35.0f, toeFar = 35.0f;
};

DemonPose FromKey(const Key& k)
{
    DemonPose p;
    p.hip = k.hip;
    p.lean = k.lean;
    p.headTilt = k.headTilt;
    p.jaw = k.jaw;
    p.roll = k.roll;
    p.footNear = {k.hip.x + k.footNear.x, k.hip.y + k.footNear.y};
    p.footFar = {k.hip.x + k.footFar.x, k.hip.y + k.footFar.y};
    p.handNear = {k.hip.x + k.handNear.x, k.hip.y + k.handNear.y};
    p.handFar = {k.hip.x + k.handFar.x, k.hip.y + k.handFar.y};
    p.tailLift = k.tailLift;
    p.limp = k.limp;
    p.toeNear = k.toeNear;
    p.toeFar = k.toeFar;
    return p;
}

DemonPose Stand()
{
    DemonPose p;
    p.hip = {80.0f, 100.0f};
    p.lean = 20.0f;
    p.footNear = {92.0f, GROUND};
    p.footFar = {68.0f, GROUND};
    p.handNear = {112.0f, 106.0f};
    p.handFar = {104.0f, 104.0f};
    p.jaw = 0.15f;
    return p;
}

/// A walking or running cycle at `t` (0..1): each foot pushes back along the
/// ground, then swings forward through the air.
DemonPose Gait(float t, bool run)
{
    DemonPose p = Stand();
    const float w = 2.0f * ART_PI * t;
    const float stride = run ? 30.0f : 20.0f;
    const float stance = run ? 0.42f : 0.55f;
    const float lift = run ? 26.0f : 14.0f;
    auto foot = [&](float q, Vec2& ball, float& toe) {
        q -= std::floor(q);
        if (q < stance) {
            const float s = q / stance;
            ball = {80.0f + stride - 2.0f * stride * s, GROUND};
            toe = 35.0f;
        } else {
            const float s = (q - stance) / (1.0f - stance);
            const float e = 0.5f - 0.5f * std::cos(ART_PI * s);
            ball = {80.0f - stride + 2.0f * stride * e, GROUND - lift * std::sin(ART_PI * s)};
            toe = 35.0f + (run ? 45.0f : 25.0f) * std::sin(ART_PI * s);
        }
    };
    foot(t, p.footNear, p.toeNear);
    foot(t + 0.5f, p.footFar, p.toeFar);
    if (run) {
        p.hip = {80.0f, 99.0f - 3.0f * std::cos(4.0f * ART_PI * t - 0.8f)};
        p.lean = 32.0f;
        p.headTilt = -18.0f;
        p.jaw = 0.55f + 0.2f * std::sin(w);
        p.handNear = {110.0f - 16.0f * std::cos(w), 96.0f + 8.0f * std::sin(w)};
        p.handFar = {104.0f + 16.0f * std::cos(w), 96.0f - 8.0f * std::sin(w)};
        p.tailLift = 35.0f;
    } else {
        p.hip = {80.0f, 100.0f + 1.5f * std::cos(4.0f * ART_PI * t)};
        p.lean = 20.0f + 2.0f * std::cos(4.0f * ART_PI * t);
        p.headTilt = 2.0f * std::sin(4.0f * ART_PI * t);
        p.jaw = 0.2f;
        p.handNear = {110.0f - 12.0f * std::cos(w), 106.0f - 4.0f * std::sin(w)};
        p.handFar = {104.0f + 12.0f * std::cos(w), 104.0f + 4.0f * std::sin(w)};
        p.tailLift = 10.0f;
    }
    p.tailSwing = w;
    return p;
}

// The one-shot animations as key poses; a sprite's frames sample them evenly.
// Offsets of hands and feet are from the hip.
const std::vector<Key>& Keys(Anim anim)
{
    static const std::vector<Key> alert = {
        {{80, 100}, 20, 0, 0.15f, 0, {12, 53}, {-12, 53}, {32, 6}, {24, 4}},
        {{80, 100}, 4, -22, 0.4f, 0, {12, 53}, {-12, 53}, {22, 4}, {12, 2}, 20},
        {{79, 101}, -4, -22, 0.8f, 0, {13, 52}, {-12, 52}, {38, -8}, {-20, -24}, 40},
        {{79, 101}, -10, -34, 1.0f, 0, {13, 52}, {-12, 52}, {42, -2}, {-26, -20}, 50},
        {{80, 104}, 26, -12, 0.7f, 0, {14, 49}, {-14, 49}, {34, 4}, {26, 8}, 30},
    };
    static const std::vector<Key> leap = {
        {{80, 100}, 20, 0, 0.15f, 0, {12, 53}, {-12, 53}, {32, 6}, {24, 4}},
        {{78, 112}, 34, -8, 0.3f, 0, {16, 41}, {-10, 41}, {-10, 20}, {-14, 16}, 20},
        {{84, 90}, 30, -16, 0.6f, 0, {-18, 54}, {-26, 50}, {38, -20}, {30, -26}, 30, 0, 70, 80},
        {{82, 88}, 38, -20, 0.9f, 0, {6, 38}, {-6, 42}, {46, 2}, {38, -6}, 45, 0, 60, 60},
    };
    static const std::vector<Key> hit = {
        {{77, 103}, -8, -30, 0.9f, 0, {15, 50}, {-12, 50}, {40, -40}, {-22, -46}, 30},
        {{73, 101}, -18, -38, 1.0f, 0, {19, 52}, {-10, 52}, {30, -20}, {-30, -30}, 40},
        {{72, 106}, -10, -20, 0.7f, 0, {20, 47}, {-10, 47}, {22, -4}, {-16, -10}, 20},
        {{74, 106}, 18, 14, 0.4f, 0, {18, 47}, {-8, 47}, {22, 0}, {14, 2}, 0},
        {{74, 107}, 28, 22, 0.3f, 0, {18, 46}, {-8, 46}, {24, -6}, {16, -4}, -10},
    };
    // The corpse at rest: on its back, head to the rear (falling backward),
    // or on its face, head to the front (falling forward).
    static const Key onBack = {{100, 135}, 0, 45, 0.5f, -90, {-12, 50}, {-4, 46}, {-10, -40}, {-4, -62}, -20, 1.0f};
    static const Key onBackLanding = {{98, 133}, 0,          30,         0.6f, -95, {4, 46},
                                      {12, 42},  {-16, -44}, {-10, -58}, -10,  0.6f};
    static const Key onFace = {{58, 132}, 0, -60, 0.4f, 90, {14, 46}, {8, 46}, {12, -40}, {8, -30}, -10, 1.0f};
    static const Key onFaceLanding = {{60, 130}, 0, -45, 0.4f, 95, {4, 50}, {-4, 48}, {18, -40}, {10, -32}, 0, 0.6f};
    // Struck in the face from the front: the head snaps back, the demon
    // topples backward and lands on its back.
    static const std::vector<Key> dieFace = {
        {{77, 100}, -14, -40, 1.0f, 0, {15, 53}, {-12, 53}, {0, -38}, {-14, -30}, 30},
        {{75, 104}, -26, -45, 1.0f, -12, {20, 48}, {-6, 50}, {-14, -40}, {-26, -28}, 40},
        {{88, 114}, -20, -20, 0.9f, -45, {26, 38}, {6, 44}, {-24, -40}, {-34, -20}, 40},
        {{94, 130}, -10, 10, 0.7f, -78, {30, 32}, {16, 40}, {-30, -30}, {-40, -12}, 20, 0.3f},
        onBackLanding,
        onBack,
    };
    // Struck in the chest from the front: thrown back off its feet.
    static const std::vector<Key> dieChest = {
        {{76, 103}, -20, 20, 0.8f, 0, {16, 50}, {-10, 53}, {26, -8}, {16, -2}, 30},
        {{78, 102}, -34, 14, 0.9f, -14, {24, 46}, {8, 48}, {30, -16}, {20, -10}, 40},
        {{84, 114}, -30, 4, 0.8f, -50, {30, 36}, {18, 40}, {14, -40}, {4, -36}, 40},
        {{92, 130}, -14, 14, 0.7f, -82, {34, 28}, {24, 36}, {-8, -48}, {-18, -40}, 20, 0.3f},
        onBackLanding,
        onBack,
    };
    // Struck in the back of the head: it pitches forward onto its face.
    static const std::vector<Key> dieHead = {
        {{74, 100}, 30, 40, 0.8f, 0, {12, 53}, {-12, 53}, {28, 0}, {16, 4}, 30},
        {{72, 108}, 44, 44, 0.6f, 10, {8, 45}, {-16, 45}, {34, 20}, {22, 22}, 20},
        {{68, 120}, 30, 10, 0.5f, 45, {-4, 40}, {-18, 40}, {40, -4}, {30, 0}, 10},
        {{66, 130}, 10, -20, 0.5f, 80, {0, 48}, {-10, 46}, {26, -36}, {18, -28}, 0, 0.3f},
        onFaceLanding,
        onFace,
    };
    // Shot in the shins from the front: the legs fold and it falls forward.
    static const std::vector<Key> dieShins = {
        {{80, 104}, 22, 10, 0.9f, 0, {2, 50}, {-12, 49}, {26, 8}, {16, 12}, 20, 0, 70},
        {{76, 122}, 34, 14, 0.8f, 10, {-14, 34}, {-22, 32}, {34, 16}, {24, 18}, 20, 0, 80, 80},
        {{70, 128}, 30, -10, 0.6f, 48, {-10, 40}, {-20, 38}, {40, -4}, {30, 0}, 10, 0.3f, 80, 80},
        onFaceLanding,
        onFace,
    };
    // Shot in the back: thrown forward, arms flung back, onto its face.
    static const std::vector<Key> dieBack = {
        {{82, 100}, 4, -30, 1.0f, 0, {10, 53}, {-14, 53}, {-12, -4}, {-20, 0}, 40},
        {{80, 104}, 20, -20, 0.9f, 14, {-4, 50}, {-22, 46}, {-16, -8}, {-24, -4}, 40},
        {{74, 118}, 24, -30, 0.7f, 50, {-10, 44}, {-22, 42}, {-4, -30}, {-12, -24}, 20},
        {{66, 130}, 10, -40, 0.5f, 84, {0, 48}, {-10, 46}, {24, -40}, {12, -34}, 0, 0.4f},
        onFaceLanding,
        onFace,
    };
    // Shot in the calves from behind: the feet are swept forward and it
    // falls on its back with its legs in the air.
    static const std::vector<Key> dieCalves = {
        {{80, 102}, -6, -20, 0.9f, 0, {26, 48}, {6, 51}, {10, -30}, {0, -34}, 30, 0, 50},
        {{80, 110}, -10, -20, 1.0f, -22, {34, 36}, {20, 42}, {-6, -40}, {-16, -36}, 30, 0, 60, 50},
        {{90, 122}, -6, 0, 0.8f, -52, {40, 20}, {28, 28}, {-20, -40}, {-30, -30}, 20, 0, 60, 60},
        {{94, 130}, 0, 20, 0.7f, -82, {42, 8}, {32, 16}, {-26, -34}, {-36, -22}, 0, 0.2f, 50, 50},
        {{96, 132}, 0, 30, 0.6f, -96, {30, 10}, {22, 20}, {-18, -46}, {-30, -36}, 0, 0.5f},
        onBackLanding,
        onBack,
    };
    static const std::vector<Key> none;
    switch (anim) {
    case ALERT:
        return alert;
    case LEAP:
        return leap;
    case HIT:
        return hit;
    case DIE_FACE:
        return dieFace;
    case DIE_CHEST:
        return dieChest;
    case DIE_HEAD:
        return dieHead;
    case DIE_SHINS:
        return dieShins;
    case DIE_BACK:
        return dieBack;
    case DIE_CALVES:
        return dieCalves;
    default:
        return none;
    }
}

/// Frame `i` of `n` of a one-shot animation: the first frame shows the first
/// key, the last the last; a single frame shows the last key.
DemonPose Sample(const std::vector<Key>& keys, int32_t i, int32_t n)
{
    if (n <= 1)
        return FromKey(keys.back());
    const float at = static_cast<float>(i) * static_cast<float>(keys.size() - 1) / static_cast<float>(n - 1);
    const size_t k = std::min(static_cast<size_t>(at), keys.size() - 2);
    return Mix(FromKey(keys[k]), FromKey(keys[k + 1]), at - static_cast<float>(k));
}

/// Shortens the pose's legs to the look's: a stockier demon stands lower.
void FitLegs(const DemonLook& look, DemonPose& pose)
{
    const float drop = 63.0f - (look.thigh + look.shin + look.hock);
    const float upright = 1.0f - std::min(1.0f, std::fabs(pose.roll) / 90.0f);
    const float lying = 1.0f - upright;
    const float dy = drop * upright - (look.chestRadius - 19.0f) * lying;
    pose.hip.y += dy;
    pose.handNear.y += dy;
    pose.handFar.y += dy;
}

/// The wound of a death: where blood spurts from and which way.
struct Wound
{
    DemonSpot spot;
    float degrees;
};

Wound WoundOf(Anim anim)
{
    switch (anim) {
    case DIE_FACE:
        return {DemonSpot::HEAD, 195.0f};
    case DIE_CHEST:
        return {DemonSpot::CHEST, 190.0f};
    case DIE_SHINS:
        return {DemonSpot::SHIN, 200.0f};
    case DIE_HEAD:
        return {DemonSpot::HEAD, -15.0f};
    case DIE_BACK:
        return {DemonSpot::CHEST, -10.0f};
    default:
        return {DemonSpot::SHIN, -20.0f};
    }
}

void Shift(DemonPose& pose, float dx)
{
    for (Vec2* p : {&pose.hip, &pose.footNear, &pose.footFar, &pose.handNear, &pose.handFar})
        p->x += dx;
}

/// How far to slide `pose` sideways so that all of it lies inside a frame
/// `width` wide, with an art pixel to spare on each side.
float FitInside(const DemonLook& look, const DemonPose& pose, float width)
{
    constexpr float MARGIN = 80.0f; // room on each side of the trial frame
    Canvas trial(static_cast<int32_t>(width + 2.0f * MARGIN), 160);
    DemonPose moved = pose;
    Shift(moved, MARGIN);
    Demon_DrawSide(trial, look, moved);
    int32_t first = trial.ArtWidth(), last = -1;
    for (int32_t ay = 0; ay < trial.ArtHeight(); ++ay) {
        for (int32_t ax = 0; ax < trial.ArtWidth(); ++ax) {
            if (trial.GetPixel(ax, ay).a == 0)
                continue;
            first = std::min(first, ax);
            last = std::max(last, ax);
        }
    }
    if (last < 0)
        return 0.0f;
    const float spare = static_cast<float>(ART_PIXEL_SCALE);
    const float left = static_cast<float>(first * ART_PIXEL_SCALE) - MARGIN;
    const float right = static_cast<float>((last + 1) * ART_PIXEL_SCALE) - MARGIN;
    if (left < spare)
        return spare - left;
    if (right > width - spare)
        return std::max(spare - left, width - spare - right);
    return 0.0f;
}

Image DrawFrame(const DemonLook& look, Anim anim, int32_t i, int32_t n, uint32_t seed)
{
    Canvas canvas(160, 160);
    if (anim == CLIMB) {
        // Hands and feet take turns on the rungs: frame 2 is frame 0 seen in
        // a mirror.
        const float w = 2.0f * ART_PI * static_cast<float>(i) / static_cast<float>(n);
        const float c = std::cos(w), s = std::sin(w);
        DemonClimbPose p;
        p.hip = {80.0f + 2.0f * s, 100.0f + 2.0f * std::fabs(s)};
        p.handLeft = {52.0f, 24.0f - 14.0f * c};
        p.handRight = {108.0f, 24.0f + 14.0f * c};
        p.footLeft = {64.0f, 140.0f + 8.0f * c};
        p.footRight = {96.0f, 140.0f - 8.0f * c};
        p.sway = 4.0f * s;
        p.tailSwing = w;
        const float drop = 63.0f - (look.thigh + look.shin + look.hock);
        p.hip.y += drop * 0.5f;
        Demon_DrawBack(canvas, look, p);
        return canvas.Finish();
    }
    DemonPose pose;
    const float t = static_cast<float>(i) / static_cast<float>(n);
    if (anim == WALK || anim == RUN) {
        pose = Gait(t, anim == RUN);
    } else {
        pose = Sample(Keys(anim), i, n);
    }
    FitLegs(look, pose);
    if (anim >= DIE_FACE) {
        // A falling body sweeps wide: keep it inside the frame by sliding
        // it sideways, as the corpse slides anyway.
        Shift(pose, FitInside(look, pose, static_cast<float>(canvas.Width())));
        const Wound wound = WoundOf(anim);
        const float last = static_cast<float>(n - 1);
        const float fall = n > 1 ? static_cast<float>(i) / last : 1.0f;
        // A pool spreads under the body once it is down.
        if (fall > 0.5f) {
            const Vec2 at = Demon_SpotAt(look, pose, wound.spot);
            const float size = (fall - 0.5f) * 2.0f;
            canvas.FillEllipse({at.x, 155.0f}, 8.0f + 18.0f * size, 1.0f + 2.0f * size, 0.0f, look.blood);
        }
        Demon_DrawSide(canvas, look, pose);
        const float amount = 1.0f - fall * 2.2f;
        Demon_DrawSpurt(canvas, Demon_SpotAt(look, pose, wound.spot), wound.degrees + pose.roll * 0.3f, amount,
                        look.blood, HashMix(seed, static_cast<uint32_t>(i)));
    } else {
        Demon_DrawSide(canvas, look, pose);
    }
    return canvas.Finish();
}

enum Kind
{
    LEVEL,
    LEGACY
};

template <Kind KIND, Anim ANIM, bool LEFT> void DrawDemon(const SpriteSpec& spec, std::vector<Image>& frames)
{
    const DemonLook look = KIND == LEVEL ? LevelLook() : LegacyLook();
    for (int32_t i = 0; i < spec.frames; ++i) {
        Image frame = DrawFrame(look, ANIM, i, spec.frames, HashMix(static_cast<uint32_t>(ANIM), KIND));
        frames.push_back(LEFT ? Demon_Mirror(frame) : std::move(frame));
    }
}

template <Kind KIND>
constexpr ArtRecipe DEMON_RECIPES[] = {
    {KIND == LEVEL ? "spr_demon_alert_left" : "spr_legacy_demon_alert_left", DrawDemon<KIND, ALERT, true>},
    {KIND == LEVEL ? "spr_demon_alert_right" : "spr_legacy_demon_alert_right", DrawDemon<KIND, ALERT, false>},
    {KIND == LEVEL ? "spr_demon_walk_left" : "spr_legacy_demon_walk_left", DrawDemon<KIND, WALK, true>},
    {KIND == LEVEL ? "spr_demon_walk_right" : "spr_legacy_demon_walk_right", DrawDemon<KIND, WALK, false>},
    {KIND == LEVEL ? "spr_demon_run_left" : "spr_legacy_demon_run_left", DrawDemon<KIND, RUN, true>},
    {KIND == LEVEL ? "spr_demon_run_right" : "spr_legacy_demon_run_right", DrawDemon<KIND, RUN, false>},
    {KIND == LEVEL ? "spr_demon_leap_left" : "spr_legacy_demon_leap_left", DrawDemon<KIND, LEAP, true>},
    {KIND == LEVEL ? "spr_demon_leap_right" : "spr_legacy_demon_leap_right", DrawDemon<KIND, LEAP, false>},
    {KIND == LEVEL ? "spr_demon_climb" : "spr_legacy_demon_climb", DrawDemon<KIND, CLIMB, false>},
    {KIND == LEVEL ? "spr_demon_hit_left" : "spr_legacy_demon_hit_left", DrawDemon<KIND, HIT, true>},
    {KIND == LEVEL ? "spr_demon_hit_right" : "spr_legacy_demon_hit_right", DrawDemon<KIND, HIT, false>},
    {KIND == LEVEL ? "spr_demon_die_face_left" : "spr_legacy_demon_die_face_left", DrawDemon<KIND, DIE_FACE, true>},
    {KIND == LEVEL ? "spr_demon_die_face_right" : "spr_legacy_demon_die_face_right", DrawDemon<KIND, DIE_FACE, false>},
    {KIND == LEVEL ? "spr_demon_die_chest_left" : "spr_legacy_demon_die_chest_left", DrawDemon<KIND, DIE_CHEST, true>},
    {KIND == LEVEL ? "spr_demon_die_chest_right" : "spr_legacy_demon_die_chest_right",
     DrawDemon<KIND, DIE_CHEST, false>},
    {KIND == LEVEL ? "spr_demon_die_head_left" : "spr_legacy_demon_die_head_left", DrawDemon<KIND, DIE_HEAD, true>},
    {KIND == LEVEL ? "spr_demon_die_head_right" : "spr_legacy_demon_die_head_right", DrawDemon<KIND, DIE_HEAD, false>},
    {KIND == LEVEL ? "spr_demon_die_shins_left" : "spr_legacy_demon_die_shins_left", DrawDemon<KIND, DIE_SHINS, true>},
    {KIND == LEVEL ? "spr_demon_die_shins_right" : "spr_legacy_demon_die_shins_right",
     DrawDemon<KIND, DIE_SHINS, false>},
    {KIND == LEVEL ? "spr_demon_die_back_left" : "spr_legacy_demon_die_back_left", DrawDemon<KIND, DIE_BACK, true>},
    {KIND == LEVEL ? "spr_demon_die_back_right" : "spr_legacy_demon_die_back_right", DrawDemon<KIND, DIE_BACK, false>},
    {KIND == LEVEL ? "spr_demon_die_calves_left" : "spr_legacy_demon_die_calves_left",
     DrawDemon<KIND, DIE_CALVES, true>},
    {KIND == LEVEL ? "spr_demon_die_calves_right" : "spr_legacy_demon_die_calves_right",
     DrawDemon<KIND, DIE_CALVES, false>},
};

} // namespace

std::span<const ArtRecipe> Art_DemonRecipes()
{
    return DEMON_RECIPES<LEVEL>;
}

std::span<const ArtRecipe> Art_LegacyDemonRecipes()
{
    return DEMON_RECIPES<LEGACY>;
}

} // namespace datagen
