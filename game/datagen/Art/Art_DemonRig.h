// The demon's body: a horned, hunched creature on bird-like legs, drawn from
// a pose (where its hip, hands and feet are) in side view, and from behind
// while it climbs. Both demon kinds share it; a look sets their proportions
// and colours.
#pragma once

#include "game/datagen/Art/Art_Canvas.h"

namespace datagen {

/// Proportions and colours of one demon kind. Lengths are sprite pixels.
struct DemonLook
{
    float thigh = 22.0f, shin = 20.0f, hock = 21.0f; // leg segments, hip to the ball of the foot
    float upperArm = 22.0f, forearm = 22.0f;
    float torso = 40.0f;                            // hip to the base of the neck
    float chestRadius = 19.0f, waistRadius = 12.0f; // thickness of the trunk
    float limbRadius = 6.0f;                        // thickness of thighs and upper arms
    float headScale = 1.2f;
    float hornLength = 0.8f; // horn size against the head
    bool ramHorns = false;   // horns that curl forward around the ear instead of sweeping back
    bool tail = true;
    bool spines = true; // a row of spikes along the back
    Rgba skin, skinLight, skinShade, skinFar, belly, horn, hornShade, claw, eye, mouth, teeth, outline, blood;
};

/// Where the parts of a side-view demon are, facing right. Positions are in
/// the body's own upright frame; the whole body is then turned by `roll`
/// degrees about the hip (positive turns the head toward the facing side) and
/// the hip put at `hip`.
struct DemonPose
{
    Vec2 hip{80.0f, 100.0f};
    float lean = 12.0f;    // trunk angle from upright, degrees, positive forward
    float headTilt = 0.0f; // head turn against the trunk, positive nods down
    float jaw = 0.0f;      // 0 closed .. 1 wide open
    float roll = 0.0f;
    Vec2 footNear{92.0f, 157.0f}, footFar{70.0f, 157.0f}; // ball of each foot
    float toeNear = 35.0f, toeFar = 35.0f; // hock angle from upright (the shin below the heel), degrees back
    Vec2 handNear{100.0f, 110.0f}, handFar{88.0f, 110.0f};
    float tailSwing = 0.0f; // phase of the tail's wave, radians
    float tailLift = 0.0f;  // degrees the tail rises
    float limp = 0.0f;      // 0 .. 1: claws uncurl, eye goes dark (dead)
};

/// Draws a demon in side view, facing right, with its internal outlines.
void Demon_DrawSide(Canvas& canvas, const DemonLook& look, const DemonPose& pose);

/// Places of a side-view demon where blows land.
enum class DemonSpot
{
    HEAD,
    CHEST,
    BELLY,
    SHIN
};

/// Where `spot` of the posed demon is, in sprite pixels.
Vec2 Demon_SpotAt(const DemonLook& look, const DemonPose& pose, DemonSpot spot);

/// Where a climbing demon's hands and feet are, seen from behind.
struct DemonClimbPose
{
    Vec2 hip{80.0f, 104.0f};
    Vec2 handLeft{60.0f, 30.0f}, handRight{100.0f, 50.0f};
    Vec2 footLeft{66.0f, 150.0f}, footRight{94.0f, 140.0f};
    float sway = 0.0f; // sideways lean of the trunk, degrees
    float tailSwing = 0.0f;
};

/// Draws a demon seen from behind, as on a ladder.
void Demon_DrawBack(Canvas& canvas, const DemonLook& look, const DemonClimbPose& pose);

/// A blood burst: a fan of drops thrown from `at` toward `degrees`
/// (0 right, 90 down), `amount` 0..1 sets its size. `seed` varies the drops.
void Demon_DrawSpurt(Canvas& canvas, Vec2 at, float degrees, float amount, Rgba blood, uint32_t seed);

/// Mirrors a frame left to right (a demon facing left from one facing right).
Image Demon_Mirror(const Image& image);

} // namespace datagen
