// A small 2D rig for figures: a pen that places shapes in a part's own
// frame (moved, turned and mirrored onto the canvas), outlined and shaded
// parts, and a humanoid built from a pose of joint angles.
//
// Directions are degrees on screen, counter-clockwise, 0 pointing right and
// 270 straight down, as in Art_Canvas.
#pragma once

#include "game/datagen/Art/Art_Canvas.h"

#include <initializer_list>

namespace datagen {

/// The point `length` away from `from` in direction `degrees`.
Vec2 Polar(Vec2 from, float length, float degrees);

/// The elbow or knee of a two-bone limb from `root` reaching for `target`
/// (as far as it can), bending to the side `bend` (+1 counter-clockwise of
/// the root-to-target line, -1 clockwise).
Vec2 SolveTwoBone(Vec2 root, Vec2 target, float upper, float lower, float bend);

/// Places shapes given in a local frame: local (x, y) is mirrored when
/// `flipX` is -1, turned by `degrees` and moved to `origin`.
struct Pen
{
    Canvas& canvas;
    Vec2 origin{0.0f, 0.0f};
    float degrees = 0.0f;
    float flipX = 1.0f;

    Vec2 Map(Vec2 local) const;
    /// A direction of the local frame as a canvas direction.
    float MapAngle(float localDegrees) const;
    /// The same pen moved to local point `at` and turned further by `turn`.
    Pen Child(Vec2 at, float turn) const;

    void Rect(float x0, float y0, float x1, float y1, Rgba c) const;
    void Polygon(std::initializer_list<Vec2> points, Rgba c) const;
    void Circle(Vec2 centre, float radius, Rgba c) const;
    void Ellipse(Vec2 centre, float rx, float ry, float localDegrees, Rgba c) const;
    void Capsule(Vec2 a, Vec2 b, float radius, Rgba c) const;
    void Line(Vec2 a, Vec2 b, float width, Rgba c) const;

    /// A limb or bar: an outline ring, a shadow side towards the lower right
    /// and the colour `c`, so overlapping parts stay apart.
    void Part(Vec2 a, Vec2 b, float radius, Rgba c) const;
    /// A polygon with the same outline and lower-right shadow.
    void PartPolygon(std::initializer_list<Vec2> points, Rgba c) const;
    /// An ellipse with the same outline and lower-right shadow.
    void PartEllipse(Vec2 centre, float rx, float ry, float localDegrees, Rgba c) const;
};

/// Sizes and colours of a humanoid, in sprite pixels.
struct HumanBuild
{
    float thigh = 28.0f, shin = 28.0f;
    float upperArm = 22.0f, forearm = 22.0f;
    float torso = 54.0f; // hip to neck
    float legRadius = 7.0f, armRadius = 5.5f;
    float hipWidth = 16.0f, chestWidth = 20.0f; // half widths
    Rgba shirt, shirtDark, trousers, trousersDark, boots, skin, belt;
};

/// One pose of a humanoid: everything but the head and the hands' tools.
/// Limb directions are absolute canvas degrees (270 hangs down).
struct HumanPose
{
    Vec2 hip{64.0f, 96.0f};
    float lean = 0.0f;                 // torso turned from upright, positive leaning forward
    float thigh[2] = {270.0f, 270.0f}; // [0] far leg, [1] near leg
    float shin[2] = {270.0f, 270.0f};
    float upperArm[2] = {270.0f, 270.0f};
    float forearm[2] = {270.0f, 270.0f};
    bool arms = false;
    bool fists = true;
};

/// The joints a pose puts on the canvas.
struct HumanJoints
{
    Vec2 hip, neck, shoulder;
    Vec2 knee[2], ankle[2];
    Vec2 elbow[2], hand[2];
    float torsoDegrees; // direction from hip to neck
};

/// Works out the joints of `pose` for a figure facing right, turned by
/// `degrees` about `pivot` (a fall, a leap).
HumanJoints Human_Joints(const HumanBuild& build, const HumanPose& pose, Vec2 pivot = {0, 0}, float degrees = 0.0f);

/// Sets the legs of `pose` for a point of the run cycle, `phase` 0..1: the
/// thighs swing `swing` degrees either way and the foot coming forward is
/// kicked up behind with the knee bent by up to `kick` degrees.
void Human_RunLegs(HumanPose& pose, float phase, float swing, float kick);

/// `pose` moved up or down so that its lower ankle is at `ankleY`.
HumanPose Human_Grounded(const HumanBuild& build, HumanPose pose, float ankleY);

/// Draws the far limbs, the torso and the near limbs (the head is the
/// caller's, at joints.neck).
void Human_Draw(Canvas& canvas, const HumanBuild& build, const HumanPose& pose, const HumanJoints& joints);

} // namespace datagen
