// The commands behind the motion-planning built-ins: an instance walking
// towards a goal while keeping clear of other instances, one step per call
// or as a whole route planned into a path, by the linear planner (straight
// at the goal, stopping when blocked) or the potential-field planner
// (turning away from the goal direction in fixed angle steps, looking
// ahead, turning on the spot when everything is blocked); and the route
// and instance commands of the motion-planning grids (Motion_Grid.h).
//
// Every free test goes through the place tests of Command_Motion.h.
// Angles are degrees, counter-clockwise on screen: one step in direction d
// is (cos d, -sin d). Targets: -3 all (with the all flag: every instance,
// without it: the solid ones), else an object or an instance id. Main
// thread only.
#pragma once

#include <cstdint>
#include <optional>

class CInstance;
class CPath;

/// The potential-field planner's settings, one set for the whole run.
struct PotentialSettingsRecord
{
    float maxRotation = 30.0f;  // degrees a step may turn from the current direction
    float rotationStep = 10.0f; // degrees between the directions tried
    float lookAhead = 3.0f;     // steps ahead that must be free too
    bool rotateOnSpot = true;   // turn by maxRotation when no direction is free
};
extern PotentialSettingsRecord PotentialSettings;

/// The direction from (x1, y1) to (x2, y2), [0, 360): 90 straight up the
/// screen, 0 for the same point.
float Command_PointDirection(float x1, float y1, float x2, float y2);
/// How far apart two directions are, 0..180 degrees.
float Command_AngleDifference(float a, float b);

/// `self` placed at (x, y) is free of the target: for -3 of every
/// instance (`all`) or of the solid ones, for any other target of the
/// target's instances.
bool Command_MotionFree(CInstance* self, float x, float y, int32_t target, bool all);

/// One step of at most `step` pixels straight towards the goal, taken when
/// the place it leads to is free (the direction then turns towards it).
/// True when the goal is reached, or lies within the step even though it
/// is blocked.
bool Command_LinearStep(CInstance* self, float xGoal, float yGoal, float step, int32_t target, bool all);
/// Tries one step of `step` pixels in `direction`: refused when it turns
/// more than the maximum rotation from the current direction or when the
/// look-ahead point or the step point is not free; otherwise the direction
/// becomes `direction`, the instance takes the step and the answer is
/// true.
bool Command_PotentialTryDirection(CInstance* self, float direction, float step, int32_t target, bool all);
/// One step towards the goal by the potential field: onto the goal when it
/// lies within the step (and is free), else the first direction accepted
/// of the goal direction turned by 0, then -r, +r, -2r, +2r ... (r the
/// rotation step, up to 180 degrees); with none, a turn on the spot by the
/// maximum rotation when the settings allow it. True when the goal is
/// reached or lies within the step.
bool Command_PotentialStep(CInstance* self, float xGoal, float yGoal, float step, int32_t target, bool all);
/// Sets the potential settings; a rotation, step or look-ahead below 1
/// becomes 1.
void Command_PotentialSettings(float maxRotation, float rotationStep, float lookAhead, bool rotateOnSpot);

/// The path of a route built-in: a missing path reports "Trying to assign
/// to a non-existing path." (non-fatal) and gives null.
CPath* Command_RoutePath(int32_t path);
/// Plans a route of linear steps into `path`, straight and open, one
/// control point per position reached (speed 100). True, with the goal as
/// the last point, when the goal is reached; false when a step is blocked
/// (the points up to there stay in the path), for a step of 0 or less or a
/// null path (the path untouched). The instance ends as it began.
bool Command_LinearPath(CInstance* self, CPath* path, float xGoal, float yGoal, float step, int32_t target, bool all);
/// The same with potential steps. The search also fails once the route is
/// longer than `factor` times the straight distance to the goal, or after
/// 101 steps in a row that left its length unchanged; a factor below 1
/// fails at once.
bool Command_PotentialPath(CInstance* self, CPath* path, float xGoal, float yGoal, float step, float factor,
                           int32_t target, bool all);

/// mp_grid_path: the grid's route into a path. False for an id that names
/// no grid; nothing (reported as by Command_RoutePath) for a missing path.
std::optional<bool> Command_GridPath(int32_t grid, int32_t path, int32_t xStart, int32_t yStart, int32_t xGoal,
                                     int32_t yGoal, bool diagonal);
/// mp_grid_add_instances: forbids the grid's cells under self (-1), other
/// (-2), every instance of the active chain (-3), an instance id (when
/// usable) or every instance of an object and its descendants.
void Command_GridAddInstances(int32_t grid, CInstance* self, CInstance* other, int32_t target, bool precise);
