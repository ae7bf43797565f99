// Paths: control points joined by straight segments or a smoothed curve,
// open or closed. From the control points a path keeps a polyline of
// internal points with their cumulative lengths, so that a fraction 0..1
// of its length becomes a point, and instances can follow it at a speed in
// pixels.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

class GameDataView;

/// Path kinds.
constexpr int32_t PATH_KIND_STRAIGHT = 0;
constexpr int32_t PATH_KIND_SMOOTH = 1;

/// Smoothing depth limits.
constexpr int32_t PATH_PRECISION_MIN = 0;
constexpr int32_t PATH_PRECISION_MAX = 8;

/// A point of a path: position in pixels and speed factor in percent of
/// the follower's path speed (100 is the path speed itself).
struct PathPoint
{
    float x = 0.0f;
    float y = 0.0f;
    float speed = 100.0f;
};

/// A point of the computed polyline with its distance from the first one.
struct PathInternalPoint
{
    float x = 0.0f;
    float y = 0.0f;
    float speed = 0.0f;
    float length = 0.0f;
};

class CPath
{
public:
    /// An empty straight closed path of precision 4.
    CPath() = default;

    /// Reads a PATH entry at `entry` (name word, kind, closed, precision,
    /// point count, points). False when the entry or its points lie
    /// outside the data; the path is then left as it was. A precision
    /// outside 0..8 is clamped, since it bounds the smoothing work.
    bool LoadFromChunk(const GameDataView& data, uint32_t entry);
    /// Copies kind, closed, precision and the control points of `other`.
    void Assign(const CPath& other);
    /// Drops every point.
    void Clear();
    /// Makes the path straight and open with exactly `points` as its control
    /// points, in one recomputation: the same path as Clear, SetKind(0),
    /// SetClosed(false) and AddPoint for each point, without their repeated
    /// work. The storage is kept, so a route no longer than an earlier one
    /// allocates nothing.
    void SetRoute(std::span<const PathPoint> points);

    /// Appends a control point; answers its index.
    int32_t AddPoint(float x, float y, float speed);
    /// Inserts a control point at `index` (0..count; count appends).
    void InsertPoint(int32_t index, float x, float y, float speed);
    /// Replaces control point `index` (0..count - 1).
    void ChangePoint(int32_t index, float x, float y, float speed);
    /// Removes control point `index` (0..count - 1).
    void DeletePoint(int32_t index);
    /// Control point `index`, or (0, 0, speed 1) outside the path.
    PathPoint GetPoint(int32_t index) const;

    /// The point at fraction `f` of the length (see the .cpp for the ends).
    PathPoint GetPosition(float f) const;
    float GetX(float f) const { return GetPosition(f).x; }
    float GetY(float f) const { return GetPosition(f).y; }
    float GetSpeed(float f) const { return GetPosition(f).speed; }
    float GetLength() const { return m_length; }

    int32_t GetNumber() const { return static_cast<int32_t>(m_points.size()); }
    int32_t GetKind() const { return m_kind; }
    bool GetClosed() const { return m_closed; }
    int32_t GetPrecision() const { return m_precision; }
    /// Number of computed polyline points.
    int32_t GetInternalCount() const { return static_cast<int32_t>(m_internal.size()); }
    /// Computed polyline point `index` (0..internal count - 1).
    const PathInternalPoint& GetInternalPoint(int32_t index) const { return m_internal[static_cast<size_t>(index)]; }

    /// Any kind other than straight or smooth becomes straight.
    void SetKind(int32_t kind);
    void SetClosed(bool closed);
    /// Clamped to 0..8.
    void SetPrecision(int32_t precision);

    /// The control points in reverse order (nothing below 2 points).
    void Reverse();
    /// Moves every control point by (dx, dy).
    void Shift(float dx, float dy);
    /// Adds the control points of `other` after this path's own; a path may
    /// append itself. Nothing for a null path or one without points.
    void Append(const CPath* other);
    /// Centre of the control points' bounding box, (0, 0) without points.
    void GetCentre(float* x, float* y) const;
    /// Mirrors the x coordinates about the centre.
    void Mirror();
    /// Mirrors the y coordinates about the centre.
    void Flip();
    /// Turns the path about its centre, counter-clockwise on the screen for
    /// a positive angle in degrees.
    void Rotate(float degrees);
    /// Scales the control points about the centre.
    void Rescale(float xScale, float yScale);

    /// The line strip that draw_path draws: k + 1 points at fractions i / k
    /// (k = length / 4 rounded, none when k is 0), moved so that the start
    /// lands on (x, y), or by (x, y) itself when `absolute`. At most
    /// `maxPoints` are written (the drawing layer ignores the rest anyway).
    void ComputeDrawStrip(float x, float y, bool absolute, int32_t maxPoints, std::vector<PathPoint>* points) const;

private:
    // Rebuilds the internal points and the lengths after any change.
    void Recompute();
    void ComputeStraight();
    void ComputeSmooth();
    void ComputeCurve(int32_t depth, const PathPoint& a, const PathPoint& b, const PathPoint& c);
    void ComputeLength();
    void AddInternalPoint(const PathPoint& point);

    std::vector<PathPoint> m_points;           // control points, in path order
    std::vector<PathInternalPoint> m_internal; // the computed polyline
    int32_t m_kind = PATH_KIND_STRAIGHT;       // as set; only 1 computes smooth
    bool m_closed = true;
    int32_t m_precision = 4;
    float m_length = 0.0f;
};
