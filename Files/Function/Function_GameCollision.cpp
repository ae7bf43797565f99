// Collision built-ins: what lies at a point or meets a shape, and the plain
// tests of points and rectangles against rectangles, triangles and circles.
#include "Files/Command/Command_Motion.h"
#include "Files/Function/Function_Game.h"
#include "Files/Function/Function_GameInternal.h"

using namespace game_args;

namespace {

// The four coordinates from argument `first` on.
struct Corners
{
    // The pairs stay in the order the script gave them; nothing here sorts them so that x1 is the
    // smaller.
    float x1, y1, x2, y2;
};

// Also serves built-ins whose shape starts further along: with `first` = 4 it reads arguments 4 to
// 7. A missing coordinate becomes 0, like elsewhere in these files.
Corners CornerArgs(int argc, const ScriptValue* args, int first)
{
    // The order of the values must match the order of the fields in Corners, because they are
    // filled by position.
    return {Float(argc, args, first), Float(argc, args, first + 1), Float(argc, args, first + 2),
            Float(argc, args, first + 3)};
}

// A collision query of a shape given by two corners: (x1, y1, x2, y2,
// target, precise, notme).
using CornerQuery = CInstance* (*)(CInstance* self, float x1, float y1, float x2, float y2, int32_t target,
                                   bool precise, bool notMe);

// Shared by the rectangle, ellipse and line built-ins, which differ only in the query they hand
// in. A command can be passed here only if its signature is exactly that of CornerQuery.
void QueryBetweenCorners(ScriptValue* result, CInstance* self, int argc, const ScriptValue* args, CornerQuery query)
{
    Corners c = CornerArgs(argc, args, 0);
    // Arguments 0 to 3 are the corners, so the target starts at 4 and the two flags follow. The
    // target goes on untranslated, and a null answer from the query reaches the script as noone
    // (-4).
    SetInstance(result,
                query(self, c.x1, c.y1, c.x2, c.y2, Int(argc, args, 4), Flag(argc, args, 5), Flag(argc, args, 6)));
}

} // namespace

// The opposite of a meeting test against all instances: the script gets true when the command
// reports no meeting at the point.
void F_PositionEmpty(ScriptValue* result, CInstance*, CInstance*, int argc, ScriptValue* args)
{
    SetFlag(result, !Command_PositionMeeting(Float(argc, args, 0), Float(argc, args, 1), TARGET_ALL));
}

void F_PositionMeeting(ScriptValue* result, CInstance* self, CInstance* other, int argc, ScriptValue* args)
{
    // Read with Truncated, where the collision_ queries in this file round with Int. Self (-1) and
    // other (-2) must become ids here, because the command below is given neither instance.
    int32_t target = SelfOrOtherAsId(Truncated(argc, args, 2), self, other);
    SetFlag(result, Command_PositionMeeting(Float(argc, args, 0), Float(argc, args, 1), target));
}

void F_CollisionPoint(ScriptValue* result, CInstance* self, CInstance*, int argc, ScriptValue* args)
{
    // A point takes two coordinates, not four, so the target is argument 2 and the flags are 3 and
    // 4. That layout is why QueryBetweenCorners cannot be used.
    SetInstance(result, Command_CollisionPoint(self, Float(argc, args, 0), Float(argc, args, 1), Int(argc, args, 2),
                                               Flag(argc, args, 3), Flag(argc, args, 4)));
}

void F_CollisionRectangle(ScriptValue* result, CInstance* self, CInstance*, int argc, ScriptValue* args)
{
    QueryBetweenCorners(result, self, argc, args, Command_CollisionRectangle);
}

// Arguments are (x, y, radius, target, precise, notme), one fewer than in the corner forms, so the
// target sits at 3.
void F_CollisionCircle(ScriptValue* result, CInstance* self, CInstance*, int argc, ScriptValue* args)
{
    float x = Float(argc, args, 0);
    float y = Float(argc, args, 1);
    float radius = Float(argc, args, 2);
    // The circle is handed on as the ellipse that fills its bounding box. Centre (100, 50) with
    // radius 10 gives the corners (90, 40) and (110, 60).
    SetInstance(result, Command_CollisionEllipse(self, x - radius, y - radius, x + radius, y + radius,
                                                 Int(argc, args, 3), Flag(argc, args, 4), Flag(argc, args, 5)));
}

void F_CollisionEllipse(ScriptValue* result, CInstance* self, CInstance*, int argc, ScriptValue* args)
{
    QueryBetweenCorners(result, self, argc, args, Command_CollisionEllipse);
}

void F_CollisionLine(ScriptValue* result, CInstance* self, CInstance*, int argc, ScriptValue* args)
{
    QueryBetweenCorners(result, self, argc, args, Command_CollisionLine);
}

void F_PointInRectangle(ScriptValue* result, CInstance*, CInstance*, int argc, ScriptValue* args)
{
    // Arguments 0 and 1 are the point under test, so the rectangle starts at 2.
    Corners r = CornerArgs(argc, args, 2);
    SetFlag(result, Command_PointInRectangle(Float(argc, args, 0), Float(argc, args, 1), r.x1, r.y1, r.x2, r.y2));
}

void F_PointInTriangle(ScriptValue* result, CInstance*, CInstance*, int argc, ScriptValue* args)
{
    // Holds the first two vertices, not a box; the third vertex is in arguments 6 and 7.
    Corners t = CornerArgs(argc, args, 2);
    SetFlag(result, Command_PointInTriangle(Float(argc, args, 0), Float(argc, args, 1), t.x1, t.y1, t.x2, t.y2,
                                            Float(argc, args, 6), Float(argc, args, 7)));
}

void F_PointInCircle(ScriptValue* result, CInstance*, CInstance*, int argc, ScriptValue* args)
{
    // The point comes first, then the centre of the circle in arguments 2 and 3, and the radius in
    // 4.
    SetFlag(result, Command_PointInCircle(Float(argc, args, 0), Float(argc, args, 1), Float(argc, args, 2),
                                          Float(argc, args, 3), Float(argc, args, 4)));
}

// This and the two tests below answer through MakeReal, not SetFlag, so the command's number
// reaches the script as it is and is not reduced to a flag.
void F_RectangleInRectangle(ScriptValue* result, CInstance*, CInstance*, int argc, ScriptValue* args)
{
    // The first rectangle is in arguments 0 to 3.
    Corners s = CornerArgs(argc, args, 0);
    // The second follows directly, in arguments 4 to 7.
    Corners d = CornerArgs(argc, args, 4);
    *result = MakeReal(Command_RectangleInRectangle(s.x1, s.y1, s.x2, s.y2, d.x1, d.y1, d.x2, d.y2));
}

void F_RectangleInTriangle(ScriptValue* result, CInstance*, CInstance*, int argc, ScriptValue* args)
{
    Corners s = CornerArgs(argc, args, 0);
    // Two vertices from arguments 4 to 7; the third is read from 8 and 9 in the call.
    Corners t = CornerArgs(argc, args, 4);
    *result = MakeReal(Command_RectangleInTriangle(s.x1, s.y1, s.x2, s.y2, t.x1, t.y1, t.x2, t.y2, Float(argc, args, 8),
                                                   Float(argc, args, 9)));
}

void F_RectangleInCircle(ScriptValue* result, CInstance*, CInstance*, int argc, ScriptValue* args)
{
    // The circle follows the rectangle: centre in arguments 4 and 5, radius in 6.
    Corners s = CornerArgs(argc, args, 0);
    *result = MakeReal(Command_RectangleInCircle(s.x1, s.y1, s.x2, s.y2, Float(argc, args, 4), Float(argc, args, 5),
                                                 Float(argc, args, 6)));
}
