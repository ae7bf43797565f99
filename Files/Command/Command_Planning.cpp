#include "Files/Command/Command_Planning.h"

#include "Files/Code/Code_Error.h"
#include "Files/Command/Command_Internal.h"
#include "Files/Command/Command_Motion.h"
#include "Files/Motion/Motion_Grid.h"
#include "Files/Path/Path_Class.h"
#include "Files/Path/Path_Main.h"
#include "Platform/Maths.h"

#include <cmath>
#include <vector>

PotentialSettingsRecord PotentialSettings;

namespace {

// Route points are added at the path's own speed.
constexpr float ROUTE_SPEED = 100.0f;
// Steps in a row that leave a potential route's length unchanged before
// the search gives up.
constexpr int32_t STALL_LIMIT = 100;
// Beyond this many degrees an angle is first brought near by whole turns
// at once: adding 360 at a time would never bring a large one in.
constexpr float FAR_ANGLE = 720.0f;

// The route being planned; kept for its storage.
std::vector<PathPoint> g_route;

// An angle brought into [0, 360), or into (0, 360] when `zeroIsFull`.
float WholeTurnsOff(float angle, bool zeroIsFull)
{
    if (!std::isfinite(angle))
        return angle;
    if (std::fabs(angle) >= FAR_ANGLE)
        angle = std::fmod(angle, 360.0f);
    while (zeroIsFull ? angle <= 0.0f : angle < 0.0f)
        angle += 360.0f;
    while (angle >= 360.0f)
        angle -= 360.0f;
    return angle;
}

// Also the length of a route leg, as the path sums its length.
float Distance(float x1, float y1, float x2, float y2)
{
    float dx = x1 - x2;
    float dy = y1 - y2;
    return std::sqrt(dy * dy + dx * dx);
}

// Keeps the planning instance's place and direction for the life of the
// object, and puts both back through their setters.
class SavedPlace
{
public:
    explicit SavedPlace(CInstance* instance)
        : m_instance(instance), m_x(instance->x), m_y(instance->y), m_direction(instance->GetDirection())
    {}
    ~SavedPlace()
    {
        m_instance->SetPosition(m_x, m_y);
        m_instance->SetDirection(m_direction);
    }
    SavedPlace(const SavedPlace&) = delete;
    SavedPlace& operator=(const SavedPlace&) = delete;

private:
    CInstance* m_instance;
    float m_x, m_y, m_direction;
};

// NOTE: a route also ends once the instance's place is no longer a finite
// number (a goal or step out of range can lead there): no step can bring
// it back, and a place that is not a number never compares unchanged.
bool PlaceLost(const CInstance* instance)
{
    return !std::isfinite(instance->x) || !std::isfinite(instance->y);
}

// Takes the step to (x, y) and turns the instance towards it.
void StepTo(CInstance* self, float x, float y)
{
    self->SetDirection(Command_PointDirection(self->x, self->y, x, y));
    self->SetPosition(x, y);
}

} // namespace

float Command_PointDirection(float x1, float y1, float x2, float y2)
{
    return PointDirection(x1, y1, x2, y2);
}

float Command_AngleDifference(float a, float b)
{
    float difference = std::fabs(WholeTurnsOff(b, false) - WholeTurnsOff(a, true));
    return difference > 180.0f ? 360.0f - difference : difference;
}

bool Command_MotionFree(CInstance* self, float x, float y, int32_t target, bool all)
{
    if (target == TARGET_ALL)
        return all ? Command_PlaceEmpty(self, x, y) : Command_PlaceFree(self, x, y);
    return !Command_PlaceMeeting(self, target, x, y);
}

bool Command_LinearStep(CInstance* self, float xGoal, float yGoal, float step, int32_t target, bool all)
{
    if (self->x == xGoal && self->y == yGoal)
        return true;
    float distance = Distance(self->x, self->y, xGoal, yGoal);
    bool reached = step >= distance;
    float x = xGoal, y = yGoal;
    if (!reached) {
        x = self->x + (xGoal - self->x) * step / distance;
        y = self->y + (yGoal - self->y) * step / distance;
    }
    if (Command_MotionFree(self, x, y, target, all))
        StepTo(self, x, y);
    return reached;
}

bool Command_PotentialTryDirection(CInstance* self, float direction, float step, int32_t target, bool all)
{
    if (Command_AngleDifference(direction, self->GetDirection()) > PotentialSettings.maxRotation)
        return false;
    double radians = Radians(direction);
    auto cosine = static_cast<float>(std::cos(radians));
    auto sine = static_cast<float>(std::sin(radians));
    float lookAhead = PotentialSettings.lookAhead;
    if (!Command_MotionFree(self, self->x + cosine * step * lookAhead, self->y - sine * step * lookAhead, target, all))
        return false;
    float x = self->x + cosine * step;
    float y = self->y - sine * step;
    if (!Command_MotionFree(self, x, y, target, all))
        return false;
    self->SetDirection(direction);
    self->SetPosition(x, y);
    return true;
}

bool Command_PotentialStep(CInstance* self, float xGoal, float yGoal, float step, int32_t target, bool all)
{
    if (self->x == xGoal && self->y == yGoal)
        return true;
    if (step >= Distance(self->x, self->y, xGoal, yGoal)) {
        if (Command_MotionFree(self, xGoal, yGoal, target, all))
            StepTo(self, xGoal, yGoal);
        return true;
    }
    // Turning away from the goal direction by m, first to the right of it,
    // then to the left. At m = 0 both are the goal direction itself, tried
    // once: a second try could only fail again.
    float goalDirection = Command_PointDirection(self->x, self->y, xGoal, yGoal);
    for (float m = 0.0f; m < 180.0f; m += PotentialSettings.rotationStep) {
        if (Command_PotentialTryDirection(self, goalDirection - m, step, target, all))
            return false;
        if (m != 0.0f && Command_PotentialTryDirection(self, goalDirection + m, step, target, all))
            return false;
    }
    if (PotentialSettings.rotateOnSpot)
        self->SetDirection(self->GetDirection() + PotentialSettings.maxRotation);
    return false;
}

void Command_PotentialSettings(float maxRotation, float rotationStep, float lookAhead, bool rotateOnSpot)
{
    PotentialSettings.maxRotation = maxRotation < 1.0f ? 1.0f : maxRotation;
    PotentialSettings.rotationStep = rotationStep < 1.0f ? 1.0f : rotationStep;
    PotentialSettings.lookAhead = lookAhead < 1.0f ? 1.0f : lookAhead;
    PotentialSettings.rotateOnSpot = rotateOnSpot;
}

CPath* Command_RoutePath(int32_t path)
{
    CPath* found = Path_Get(path);
    if (found == nullptr)
        ReportError("Trying to assign to a non-existing path.", false);
    return found;
}

// The route is gathered first and given to the path at the end in one go,
// which is the path the point-by-point building would leave.
bool Command_LinearPath(CInstance* self, CPath* path, float xGoal, float yGoal, float step, int32_t target, bool all)
{
    // Written so that a step that is not a number fails too.
    if (path == nullptr || !(step > 0.0f))
        return false;
    SavedPlace saved(self);
    g_route.clear();
    bool reached = false;
    for (;;) {
        float x = self->x, y = self->y;
        g_route.push_back({x, y, ROUTE_SPEED});
        if (Command_LinearStep(self, xGoal, yGoal, step, target, all)) {
            g_route.push_back({xGoal, yGoal, ROUTE_SPEED});
            reached = true;
            break;
        }
        if ((self->x == x && self->y == y) || PlaceLost(self))
            break;
    }
    path->SetRoute(g_route);
    return reached;
}

bool Command_PotentialPath(CInstance* self, CPath* path, float xGoal, float yGoal, float step, float factor,
                           int32_t target, bool all)
{
    if (path == nullptr || !(factor >= 1.0f) || !(step > 0.0f))
        return false;
    SavedPlace saved(self);
    g_route.clear();
    g_route.push_back({self->x, self->y, ROUTE_SPEED});
    const float limit = Distance(self->x, self->y, xGoal, yGoal) * factor;
    float length = 0.0f;
    int32_t stalls = 0;
    bool reached = false;
    for (;;) {
        if (Command_PotentialStep(self, xGoal, yGoal, step, target, all)) {
            g_route.push_back({xGoal, yGoal, ROUTE_SPEED});
            reached = true;
            break;
        }
        const PathPoint& from = g_route.back();
        float previous = length;
        length += Distance(from.x, from.y, self->x, self->y);
        g_route.push_back({self->x, self->y, ROUTE_SPEED});
        if (length > limit || PlaceLost(self))
            break;
        stalls = length == previous ? stalls + 1 : 0;
        if (stalls > STALL_LIMIT)
            break;
    }
    path->SetRoute(g_route);
    return reached;
}

std::optional<bool> Command_GridPath(int32_t grid, int32_t path, int32_t xStart, int32_t yStart, int32_t xGoal,
                                     int32_t yGoal, bool diagonal)
{
    if (Motion_Grid_Get(grid) == nullptr)
        return false;
    CPath* route = Command_RoutePath(path);
    if (route == nullptr)
        return std::nullopt;
    return Motion_Grid_FindPath(grid, route, xStart, yStart, xGoal, yGoal, diagonal);
}

void Command_GridAddInstances(int32_t grid, CInstance* self, CInstance* other, int32_t target, bool precise)
{
    CGrid* cells = Motion_Grid_Get(grid);
    if (cells == nullptr)
        return;
    auto add = [&](CInstance* instance) {
        cells->AddInstance(instance, precise);
        return false;
    };
    if (target == TARGET_SELF) {
        add(self);
    } else if (target == TARGET_OTHER) {
        add(other);
    } else if (target >= TARGET_INSTANCE_BASE) {
        CInstance* instance = Instance_Find(target);
        if (command::Usable(instance))
            add(instance);
    } else {
        command::WalkTarget(target, add);
    }
}
