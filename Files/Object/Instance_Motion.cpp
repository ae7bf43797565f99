// Instance motion: the polar (direction, speed) and Cartesian (hspeed,
// vspeed) forms of the motion kept in step, friction and gravity, and
// following a path.
#include "Files/Object/Instance_Class.h"

#include "Files/Path/Path_Class.h"
#include "Files/Path/Path_Main.h"
#include "Platform/Maths.h"

#include <bit>
#include <cmath>

namespace {

// Speeds and directions this close to a whole number become that number,
// so that motions built from sines and cosines stay exact on the axes.
constexpr double SNAP_DISTANCE = 0.0001f;

// What happens at the end of a path.
constexpr int32_t PATH_END_RESTART = 1;
constexpr int32_t PATH_END_CONTINUE = 2;
constexpr int32_t PATH_END_REVERSE = 3;

double Snap(double value)
{
    double whole = RoundHalfEven(value);
    return std::fabs(value - whole) < SNAP_DISTANCE ? whole : value;
}

// (dx, dy) turned by the path's orientation and scaled by its scale.
void OrientOffset(const CInstance& instance, double dx, double dy, double* outX, double* outY)
{
    double radians = Radians(instance.pathOrientation);
    double c = std::cos(radians);
    double s = std::sin(radians);
    *outX = instance.pathScale * (c * dx + s * dy);
    *outY = instance.pathScale * (c * dy - s * dx);
}

bool SameBits(float a, float b)
{
    return std::bit_cast<uint32_t>(a) == std::bit_cast<uint32_t>(b);
}

// The cosine and sine of an angle in degrees, worked out again only for
// another angle.
void CosineSine(CInstance::MotionMemo* memo, float degrees, double* cosine, double* sine)
{
    if (!memo->valid || !SameBits(memo->degrees, degrees)) {
        double radians = Radians(degrees);
        memo->degrees = degrees;
        memo->cosine = std::cos(radians);
        memo->sine = std::sin(radians);
        memo->valid = true;
    }
    *cosine = memo->cosine;
    *sine = memo->sine;
}

} // namespace

void CInstance::UpdateDirectionSpeed()
{
    MarkBoxDirty();
    m_polarHSpeed = hSpeed;
    m_polarVSpeed = vSpeed;
    m_polarPending = true;
}

// NOTE: worked out from the speeds recorded at the last change, so that
// the answer is the one an immediate computation would have given, even
// when the speed fields were written directly since.
void CInstance::SettlePolar()
{
    double h = m_polarHSpeed;
    double v = m_polarVSpeed;
    double degrees = 0.0;
    if (h != 0.0) {
        // Screen y grows downwards: a motion up the screen is 90 degrees.
        double a = Degrees(std::atan2(v, h));
        degrees = a <= 0.0 ? -a : 360.0 - a;
    } else if (v > 0.0) {
        degrees = 270.0;
    } else if (v < 0.0) {
        degrees = 90.0;
    }
    m_direction = static_cast<float>(std::fmod(Snap(degrees), 360.0));
    m_speed = static_cast<float>(Snap(std::sqrt(h * h + v * v)));
    m_polarPending = false;
}

void CInstance::UpdateHVSpeed()
{
    if (m_polarPending)
        SettlePolar();
    double c, s;
    CosineSine(&directionMotion, m_direction, &c, &s);
    hSpeed = static_cast<float>(Snap(m_speed * c));
    vSpeed = static_cast<float>(Snap(-m_speed * s));
    MarkBoxDirty();
}

// NOTE: the direction is brought into 0..360 with one remainder rather than
// by adding or taking away 360 until it fits, which never ends for values
// too large for 360 to change them.
void CInstance::SetDirection(float degrees)
{
    double value = std::fmod(static_cast<double>(degrees), 360.0);
    if (value < 0.0)
        value += 360.0;
    auto stored = static_cast<float>(value);
    // A tiny negative value lands on 360 once it is single precision; -0
    // becomes 0.
    if (stored >= 360.0f || stored == 0.0f)
        stored = 0.0f;
    // The speed it is combined with is the one due before.
    if (m_polarPending)
        SettlePolar();
    m_direction = stored;
    UpdateHVSpeed();
}

void CInstance::SetSpeed(float value)
{
    if (value == GetSpeed())
        return;
    m_speed = value;
    UpdateHVSpeed();
}

void CInstance::SetHSpeed(float value)
{
    if (value == hSpeed)
        return;
    hSpeed = value;
    UpdateDirectionSpeed();
}

void CInstance::SetVSpeed(float value)
{
    if (value == vSpeed)
        return;
    vSpeed = value;
    UpdateDirectionSpeed();
}

void CInstance::AddMotion(float degrees, float amount)
{
    double c, s;
    CosineSine(&addedMotion, degrees, &c, &s);
    hSpeed = static_cast<float>(hSpeed + c * amount);
    vSpeed = static_cast<float>(vSpeed - s * amount);
    UpdateDirectionSpeed();
}

void CInstance::ApplyFrictionGravity()
{
    if (friction != 0.0f) {
        float speed = GetSpeed();
        float slowed = speed > 0.0f ? speed - friction : speed + friction;
        if ((speed > 0.0f && slowed < 0.0f) || (speed < 0.0f && slowed > 0.0f)) {
            m_speed = 0.0f;
            UpdateHVSpeed();
        } else if (speed != 0.0f && slowed != speed) {
            m_speed = slowed;
            UpdateHVSpeed();
        }
    }
    if (gravity != 0.0f)
        AddMotion(gravityDirection, gravity);
}

void CInstance::StartPath(int32_t path, float pathSpeedValue, float scale, float orientation, bool relative,
                          int32_t endAction)
{
    pathIndex = path;
    if (path < 0)
        return;
    CPath* followed = Path_Get(path);
    if (followed == nullptr || followed->GetLength() <= 0.0f || scale < 0.0f) {
        pathIndex = -1;
        return;
    }
    pathSpeed = pathSpeedValue;
    pathPosition = pathPositionPrevious = pathSpeedValue < 0.0f ? 1.0f : 0.0f;
    pathScale = scale;
    pathOrientation = orientation;
    pathEndAction = endAction;
    if (relative) {
        pathStartX = x;
        pathStartY = y;
    } else {
        PathPoint at = followed->GetPosition(pathPosition);
        SetPosition(at.x, at.y);
        PathPoint start = followed->GetPosition(0.0f);
        pathStartX = start.x;
        pathStartY = start.y;
    }
}

// NOTE: continue and reverse treat a position of exactly 0 as the start
// reached. Read as "below 0", a follower moving backwards that lands on 0
// would be sent to the far end instead of turning round (reverse), or be
// thrown a whole path length for one step (continue), and a follower
// standing at 0 with path speed 0 would jump back and forth every step.
bool CInstance::AdvancePath()
{
    if (pathIndex < 0)
        return false;
    CPath* path = Path_Get(pathIndex);
    if (path == nullptr || path->GetLength() <= 0.0f)
        return false;

    PathPoint here = path->GetPosition(pathPosition);
    double advance = pathSpeed * (here.speed / (pathScale * 100.0)) / path->GetLength();
    // A path scaled to nothing makes no progress (0 / 0 or 0 x infinity)
    // rather than a position that is not a number.
    if (std::isnan(advance))
        advance = 0.0;
    pathPosition = static_cast<float>(pathPosition + advance);

    bool ended = false;
    if (pathPosition >= 1.0f || pathPosition <= 0.0f) {
        ended = pathSpeed != 0.0f;
        bool atEnd = pathPosition >= 1.0f;
        switch (pathEndAction) {
        case PATH_END_RESTART:
            pathPosition = pathPosition < 0.0f ? pathPosition + 1.0f : pathPosition - 1.0f;
            break;
        case PATH_END_CONTINUE: {
            PathPoint first = path->GetPosition(0.0f);
            PathPoint last = path->GetPosition(1.0f);
            double offsetX = 0.0, offsetY = 0.0;
            OrientOffset(*this, double{last.x} - first.x, double{last.y} - first.y, &offsetX, &offsetY);
            double sign = atEnd ? 1.0 : -1.0;
            pathStartX = static_cast<float>(pathStartX + sign * offsetX);
            pathStartY = static_cast<float>(pathStartY + sign * offsetY);
            pathPosition = atEnd ? pathPosition - 1.0f : pathPosition + 1.0f;
            break;
        }
        case PATH_END_REVERSE:
            if (atEnd) {
                pathPosition = 2.0f - pathPosition;
                pathSpeed = -std::fabs(pathSpeed);
            } else {
                pathPosition = -pathPosition;
                pathSpeed = std::fabs(pathSpeed);
            }
            break;
        default: // stop, and any other value
            if (pathSpeed != 0.0f) {
                pathPosition = 1.0f;
                pathIndex = -1;
            }
            break;
        }
    }

    PathPoint at = path->GetPosition(pathPosition);
    PathPoint origin = path->GetPosition(0.0f);
    double dx = 0.0, dy = 0.0;
    OrientOffset(*this, double{at.x} - origin.x, double{at.y} - origin.y, &dx, &dy);
    auto targetX = static_cast<float>(pathStartX + dx);
    auto targetY = static_cast<float>(pathStartY + dy);
    // The speeds point along the step so that direction follows the path,
    // then drop to 0: the path, not the speeds, moves the instance.
    SetHSpeed(targetX - x);
    SetVSpeed(targetY - y);
    if (GetSpeed() != 0.0f) {
        m_speed = 0.0f;
        UpdateHVSpeed();
    }
    SetPosition(targetX, targetY);
    return ended;
}

bool CInstance::StepMovement()
{
    if (friction != 0.0f || gravity != 0.0f)
        ApplyFrictionGravity();
    bool ended = pathIndex >= 0 && AdvancePath();
    SetPosition(static_cast<float>(double{x} + hSpeed), static_cast<float>(double{y} + vSpeed));
    return ended;
}
