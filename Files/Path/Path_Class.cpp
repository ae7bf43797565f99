/*
 * Turns a list of control points into a polyline with running lengths and answers positions along
 * it. Every edit of the points, kind, closed flag or precision ends in Recompute, which rebuilds
 * the internal points, straight or smoothed, and then measures them. GetPosition and the draw
 * strip read only that derived polyline, so an edit that skipped Recompute would leave them
 * answering for the old shape. The reshaping methods work on the control points, not on the
 * polyline.
 */
#include "Files/Path/Path_Class.h"

#include "Files/GameData/GameData_Container.h"
#include "Platform/Maths.h"

#include <algorithm>
#include <cmath>

namespace {

// Layout of a PATH entry.
constexpr uint32_t ENTRY_KIND = 4;
constexpr uint32_t ENTRY_CLOSED = 8;
constexpr uint32_t ENTRY_PRECISION = 12;
constexpr uint32_t ENTRY_COUNT = 16;
constexpr uint32_t ENTRY_POINTS = 20;
// Three 4-byte floats: x, y and speed. Point i starts at entry + 20 + 12 * i, so point 2 starts at
// entry + 44.
constexpr uint32_t POINT_SIZE = 12;

// Curves are subdivided only while their control legs are longer than this
// (squared, in pixels).
constexpr float CURVE_SPLIT_DISTANCE_SQUARED = 16.0f;

// The speed is averaged like the coordinates, so it blends gradually round a smoothed corner.
PathPoint Mid(const PathPoint& a, const PathPoint& b)
{
    return {(a.x + b.x) / 2.0f, (a.y + b.y) / 2.0f, (a.speed + b.speed) / 2.0f};
}

// Left squared to save a root, so it may only be compared with a squared limit: 16 stands for 4
// pixels.
float DistanceSquared(const PathPoint& a, const PathPoint& b)
{
    float dx = b.x - a.x;
    float dy = b.y - a.y;
    return dx * dx + dy * dy;
}

int32_t ClampPrecision(int32_t precision)
{
    return std::clamp(precision, PATH_PRECISION_MIN, PATH_PRECISION_MAX);
}

} // namespace

bool CPath::LoadFromChunk(const GameDataView& data, uint32_t entry)
{
    int32_t kind = 0, closed = 0, precision = 0;
    uint32_t count = 0;
    // Everything is checked before a member is written, which is what keeps the path intact on
    // failure. The count is widened before the product: 400,000,000 points need 4,800,000,000
    // bytes, which 32 bits would wrap to 505,032,704.
    if (!data.ReadI32(entry + size_t{ENTRY_KIND}, &kind) || !data.ReadI32(entry + size_t{ENTRY_CLOSED}, &closed) ||
        !data.ReadI32(entry + size_t{ENTRY_PRECISION}, &precision) ||
        !data.ReadU32(entry + size_t{ENTRY_COUNT}, &count) ||
        !data.Contains(entry + size_t{ENTRY_POINTS}, size_t{count} * POINT_SIZE))
        return false;

    // Stored as read, without the normalising that SetKind does. Recompute treats anything but
    // smooth as straight, but GetKind still reports the stored number.
    m_kind = kind;
    m_closed = closed != 0;
    // Clamped here as by path_set_precision: the smoothing recursion and
    // the points it makes grow with the precision.
    m_precision = ClampPrecision(precision);
    m_points.assign(count, PathPoint{});
    size_t at = entry + size_t{ENTRY_POINTS};
    // These reads go unchecked because Contains has already covered the whole array.
    for (PathPoint& point : m_points) {
        data.ReadF32(at, &point.x);
        data.ReadF32(at + 4, &point.y);
        data.ReadF32(at + 8, &point.speed);
        at += POINT_SIZE;
    }
    Recompute();
    return true;
}

void CPath::Assign(const CPath& other)
{
    if (&other == this)
        return;
    m_kind = other.m_kind;
    m_closed = other.m_closed;
    m_precision = other.m_precision;
    m_points = other.m_points;
    Recompute();
}

void CPath::Clear()
{
    m_points.clear();
    // Asks for the storage back as well, where SetRoute keeps it for the next route.
    m_points.shrink_to_fit();
    Recompute();
}

void CPath::SetRoute(std::span<const PathPoint> points)
{
    m_kind = PATH_KIND_STRAIGHT;
    m_closed = false;
    // The span must not view m_points itself, since assign overwrites the storage while reading
    // from the span.
    m_points.assign(points.begin(), points.end());
    Recompute();
}

int32_t CPath::AddPoint(float x, float y, float speed)
{
    // The count before the insertion is both the place to append and the new point's index: with 3
    // points, the new one becomes 3.
    int32_t index = GetNumber();
    InsertPoint(index, x, y, speed);
    return index;
}

void CPath::InsertPoint(int32_t index, float x, float y, float speed)
{
    if (index < 0 || index > GetNumber())
        return;
    m_points.insert(m_points.begin() + index, PathPoint{x, y, speed});
    Recompute();
}

void CPath::ChangePoint(int32_t index, float x, float y, float speed)
{
    if (index < 0 || index >= GetNumber())
        return;
    m_points[static_cast<size_t>(index)] = PathPoint{x, y, speed};
    Recompute();
}

void CPath::DeletePoint(int32_t index)
{
    if (index < 0 || index >= GetNumber())
        return;
    m_points.erase(m_points.begin() + index);
    Recompute();
}

PathPoint CPath::GetPoint(int32_t index) const
{
    if (index < 0 || index >= GetNumber())
        return PathPoint{0.0f, 0.0f, 1.0f};
    return m_points[static_cast<size_t>(index)];
}

// The ends: no internal point gives (0, 0, 100); a fraction at or below 0
// (or a path of one point or no length) gives the first point, one at or
// above 1 the last. In between the polyline is searched from its start.
PathPoint CPath::GetPosition(float f) const
{
    if (m_internal.empty())
        return PathPoint{0.0f, 0.0f, 100.0f};
    const PathInternalPoint& first = m_internal.front();
    if (m_internal.size() == 1 || m_length == 0.0f || f < 0.0f || f == 0.0f)
        return {first.x, first.y, first.speed};
    const PathInternalPoint& last = m_internal.back();
    if (f >= 1.0f)
        return {last.x, last.y, last.speed};

    // Example: internal lengths 0, 10, 30 and f = 0.5 give d = 15. The search stops at i = 1, and
    // t = (15 - 10) / (30 - 10) = 0.25.
    float d = m_length * f;
    size_t count = m_internal.size();
    size_t i = 0;
    // Stopping at count - 2 keeps i + 1 a valid index even if rounding brings d up to the full
    // length.
    while (i < count - 2 && !(d < m_internal[i + 1].length))
        i++;
    const PathInternalPoint& a = m_internal[i];
    const PathInternalPoint& b = m_internal[i + 1];
    // Coinciding neighbours share a length, and the division below would be by zero. The search
    // passes over such pairs, so only the last pair can get here with equal lengths.
    if (a.length == b.length)
        return {a.x, a.y, a.speed};
    float t = (d - a.length) / (b.length - a.length);
    return {a.x + (b.x - a.x) * t, a.y + (b.y - a.y) * t, a.speed + (b.speed - a.speed) * t};
}

void CPath::SetKind(int32_t kind)
{
    m_kind = kind == PATH_KIND_SMOOTH ? PATH_KIND_SMOOTH : PATH_KIND_STRAIGHT;
    Recompute();
}

void CPath::SetClosed(bool closed)
{
    m_closed = closed;
    Recompute();
}

void CPath::SetPrecision(int32_t precision)
{
    m_precision = ClampPrecision(precision);
    Recompute();
}

void CPath::Reverse()
{
    if (m_points.size() < 2)
        return;
    std::reverse(m_points.begin(), m_points.end());
    Recompute();
}

void CPath::Shift(float dx, float dy)
{
    for (PathPoint& point : m_points) {
        point.x += dx;
        point.y += dy;
    }
    Recompute();
}

void CPath::Append(const CPath* other)
{
    if (other == nullptr || other->m_points.empty())
        return;
    // Copy first: appending a path to itself reads the points it grows.
    std::vector<PathPoint> added = other->m_points;
    m_points.insert(m_points.end(), added.begin(), added.end());
    Recompute();
}

// NOTE: the box starts from the first point rather than from fixed bounds,
// so the centre is right for paths anywhere, however far out.
void CPath::GetCentre(float* x, float* y) const
{
    if (m_points.empty()) {
        *x = 0.0f;
        *y = 0.0f;
        return;
    }
    float minX = m_points[0].x, maxX = m_points[0].x;
    float minY = m_points[0].y, maxY = m_points[0].y;
    for (const PathPoint& point : m_points) {
        minX = std::min(minX, point.x);
        maxX = std::max(maxX, point.x);
        minY = std::min(minY, point.y);
        maxY = std::max(maxY, point.y);
    }
    *x = (minX + maxX) / 2.0f;
    *y = (minY + maxY) / 2.0f;
}

void CPath::Mirror()
{
    float cx = 0.0f, cy = 0.0f;
    GetCentre(&cx, &cy);
    // Each x goes to the other side of cx at the same distance: with cx = 10, 4 becomes 16. The
    // box keeps its centre, so a second call restores the path up to rounding.
    for (PathPoint& point : m_points)
        point.x = 2.0f * cx - point.x;
    Recompute();
}

void CPath::Flip()
{
    float cx = 0.0f, cy = 0.0f;
    GetCentre(&cx, &cy);
    for (PathPoint& point : m_points)
        point.y = 2.0f * cy - point.y;
    Recompute();
}

void CPath::Rotate(float degrees)
{
    float cx = 0.0f, cy = 0.0f;
    // Taken before the loop, which changes the points it is computed from. The turned points can
    // have a box with another centre, so two turns of 45 degrees need not equal one of 90.
    GetCentre(&cx, &cy);
    double radians = Radians(degrees);
    double c = std::cos(radians);
    double s = std::sin(radians);
    // Screen y grows downwards, hence the signs of the sine terms. At 90 degrees an offset of (1,
    // 0) becomes (0, -1): from right of the centre to above it.
    for (PathPoint& point : m_points) {
        double dx = point.x - cx;
        double dy = point.y - cy;
        point.x = static_cast<float>(cx + c * dx + s * dy);
        point.y = static_cast<float>(cy + c * dy - s * dx);
    }
    Recompute();
}

void CPath::Rescale(float xScale, float yScale)
{
    float cx = 0.0f, cy = 0.0f;
    GetCentre(&cx, &cy);
    // A scale of 0 flattens that axis onto the centre, and a negative one also mirrors it.
    for (PathPoint& point : m_points) {
        point.x = cx + (point.x - cx) * xScale;
        point.y = cy + (point.y - cy) * yScale;
    }
    Recompute();
}

void CPath::ComputeDrawStrip(float x, float y, bool absolute, int32_t maxPoints, std::vector<PathPoint>* points) const
{
    points->clear();
    PathPoint start = GetPosition(0.0f);
    float offsetX = absolute ? x : x - start.x;
    float offsetY = absolute ? y : y - start.y;
    // About one step per 4 pixels. A length of 42 gives 10.5, which the default rounding takes to
    // the even 10, so 11 points are made.
    double k = std::nearbyint(m_length * 0.25f);
    // Written as a negation so that a NaN length leaves here too.
    if (!(k >= 1.0))
        return;
    // The spacing depends on k alone: a smaller maxPoints cuts off the end of the strip instead of
    // spreading the points out.
    for (int32_t i = 0; i < maxPoints && i <= k; i++) {
        PathPoint point = GetPosition(static_cast<float>(i / k));
        points->push_back({point.x + offsetX, point.y + offsetY, point.speed});
    }
}

void CPath::Recompute()
{
    // The lengths must be computed last, since both builders leave them at 0.
    m_internal.clear();
    if (m_kind == PATH_KIND_SMOOTH)
        ComputeSmooth();
    else
        ComputeStraight();
    ComputeLength();
}

void CPath::ComputeStraight()
{
    for (const PathPoint& point : m_points)
        AddInternalPoint(point);
    // The repeated first point gives the closing leg its share of the length.
    if (m_closed && !m_points.empty())
        AddInternalPoint(m_points.front());
}

// Each corner of the control polygon becomes a quadratic curve from the
// middle of the leg before it to the middle of the leg after it. An open
// path keeps its two end points; a closed one goes round and repeats its
// first point.
void CPath::ComputeSmooth()
{
    size_t n = m_points.size();
    if (n == 0)
        return;
    const std::vector<PathPoint>& p = m_points;
    if (!m_closed) {
        AddInternalPoint(p[0]);
        // Points (0, 0), (100, 0), (100, 100) give one curve, from (50, 0) round the corner to
        // (100, 50). The end points added around the loop supply the straight half legs.
        for (size_t i = 1; i + 1 < n; i++)
            ComputeCurve(m_precision, Mid(p[i - 1], p[i]), p[i], Mid(p[i], p[i + 1]));
        AddInternalPoint(p[n - 1]);
        return;
    }
    // Starting at 1 keeps i - 1 valid without wrapping; for n = 3 the corners come in the order 1,
    // 2, 0.
    for (size_t i = 1; i <= n; i++) {
        const PathPoint& corner = p[i % n];
        ComputeCurve(m_precision, Mid(p[i - 1], corner), corner, Mid(corner, p[(i + 1) % n]));
    }
    // With precision 0 the curves add nothing: the closed path then runs
    // through the middles of its legs, the shape the curves shrink to.
    if (m_internal.empty())
        for (size_t i = 1; i <= n; i++)
            AddInternalPoint(Mid(p[i - 1], p[i % n]));
    // A copy, because adding a point may move the array that front() refers to.
    const PathInternalPoint first = m_internal.front();
    AddInternalPoint({first.x, first.y, first.speed});
}

// Halves a quadratic curve recursively and adds its points in path order: first half, middle,
// second half. The ends a and c are left to the caller. One call adds at most 2^depth - 1 points,
// 15 at depth 4 and 255 at depth 8.
void CPath::ComputeCurve(int32_t depth, const PathPoint& a, const PathPoint& b, const PathPoint& c)
{
    if (depth <= 0)
        return;
    // The curve's point at its halfway parameter. For a = (0, 0), b = (8, 0), c = (8, 8) it is (6,
    // 2). Both legs are 8 long, so with depth left each half adds one more point and then stops.
    PathPoint middle{(a.x + 2.0f * b.x + c.x) / 4.0f, (a.y + 2.0f * b.y + c.y) / 4.0f,
                     (a.speed + 2.0f * b.speed + c.speed) / 4.0f};
    if (DistanceSquared(a, b) > CURVE_SPLIT_DISTANCE_SQUARED)
        ComputeCurve(depth - 1, a, Mid(a, b), middle);
    AddInternalPoint(middle);
    if (DistanceSquared(b, c) > CURVE_SPLIT_DISTANCE_SQUARED)
        ComputeCurve(depth - 1, middle, Mid(b, c), c);
}

// Points (0, 0), (3, 4), (3, 10) get lengths 0, 5 and 11. The lengths never fall along the path,
// which the search in GetPosition relies on.
void CPath::ComputeLength()
{
    float length = 0.0f;
    for (size_t i = 0; i < m_internal.size(); i++) {
        if (i > 0) {
            float dx = m_internal[i].x - m_internal[i - 1].x;
            float dy = m_internal[i].y - m_internal[i - 1].y;
            length += std::sqrt(dx * dx + dy * dy);
        }
        m_internal[i].length = length;
    }
    m_length = m_internal.empty() ? 0.0f : length;
}

void CPath::AddInternalPoint(const PathPoint& point)
{
    m_internal.push_back({point.x, point.y, point.speed, 0.0f});
}
