// Bounding-box polygons and their tests.
#include "Files/Animation/Animation_Bounds.h"

#include "Files/Animation/Animation_Skeleton.h"

#include <algorithm>

namespace {

// Which side of the line a-b the point c lies on: 1 left, -1 right, 0 on it.
int Side(double ax, double ay, double bx, double by, double cx, double cy)
{
    // The sign of the cross product gives the side. For a = (0, 0), b = (10, 0), c = (5, 3) it is
    // 10 * 3 - 0 * 5 = 30, so c is on the left. Float coordinates widen to double on the way in,
    // which keeps rounding from flipping the sign of small results.
    const double cross = (bx - ax) * (cy - ay) - (by - ay) * (cx - ax);
    return cross > 0 ? 1 : (cross < 0 ? -1 : 0);
}

// True when c lies within the box of a-b (for points on the same line).
bool Within(double ax, double ay, double bx, double by, double cx, double cy)
{
    return std::min(ax, bx) <= cx && cx <= std::max(ax, bx) && std::min(ay, by) <= cy && cy <= std::max(ay, by);
}

// True when the segments p-q and r-s meet (touching counts).
bool SegmentsCross(double px, double py, double qx, double qy, double rx, double ry, double sx, double sy)
{
    const int d1 = Side(rx, ry, sx, sy, px, py), d2 = Side(rx, ry, sx, sy, qx, qy);
    const int d3 = Side(px, py, qx, qy, rx, ry), d4 = Side(px, py, qx, qy, sx, sy);
    // A product below zero means that two ends lie strictly on opposite sides; both segments must
    // split each other this way for a proper crossing.
    if (d1 * d2 < 0 && d3 * d4 < 0)
        return true;
    // A side of 0 means that an end lies on the other segment's line. It touches the segment only
    // if it is also within its box, which covers overlapping segments on one line too.
    return (d1 == 0 && Within(rx, ry, sx, sy, px, py)) || (d2 == 0 && Within(rx, ry, sx, sy, qx, qy)) ||
           (d3 == 0 && Within(px, py, qx, qy, rx, ry)) || (d4 == 0 && Within(px, py, qx, qy, sx, sy));
}

} // namespace

void CSkeletonBounds::Update(const CSkeleton& skeleton, bool updateAabb)
{
    polygons.clear();
    boundingBoxes.clear();
    for (const Slot& slot : skeleton.slots) {
        const Attachment* attachment = slot.attachment;
        if (attachment == nullptr || attachment->type != ATTACHMENT_BOUNDING_BOX)
            continue;
        BoundsPolygon polygon;
        // Attachment_WorldVertices gets a bare pointer, so the buffer must have its full length
        // before the call.
        polygon.vertices.assign(static_cast<size_t>(attachment->worldVerticesLength), 0.0f);
        Attachment_WorldVertices(*attachment, skeleton, slot, polygon.vertices.data());
        polygons.push_back(std::move(polygon));
        boundingBoxes.push_back(attachment);
    }
    // Without updateAabb the box keeps the values of an earlier call, which may not fit the new
    // polygons.
    if (!updateAabb)
        return;
    minX = minY = maxX = maxY = 0;
    bool first = true;
    for (const BoundsPolygon& polygon : polygons)
        for (size_t i = 0; i + 1 < polygon.vertices.size(); i += 2) {
            const float x = polygon.vertices[i], y = polygon.vertices[i + 1];
            if (first) {
                minX = maxX = x;
                minY = maxY = y;
                first = false;
                continue;
            }
            minX = std::min(minX, x);
            minY = std::min(minY, y);
            maxX = std::max(maxX, x);
            maxY = std::max(maxY, y);
        }
}

bool CSkeletonBounds::PolygonContainsPoint(const BoundsPolygon& polygon, float x, float y)
{
    const std::vector<float>& v = polygon.vertices;
    const size_t count = v.size() / 2;
    if (count < 3)
        return false;
    bool inside = false;
    // j trails i and starts at the last vertex, so the closing edge is tested as well.
    for (size_t i = 0, j = count - 1; i < count; j = i++) {
        const float xi = v[i * 2], yi = v[i * 2 + 1];
        const float xj = v[j * 2], yj = v[j * 2 + 1];
        // One end counts as below y and the other as at or above it, so a vertex exactly at height
        // y is not counted twice where an edge pair passes through it. It also rules out yj == yi,
        // which the division needs. In a square from 0, 0 to 10, 10 the point 5, 5 has just the
        // left edge at a smaller x: one flip, so it is inside.
        if ((yi < y && yj >= y) || (yj < y && yi >= y)) {
            if (xi + (y - yi) / (yj - yi) * (xj - xi) < x)
                inside = !inside;
        }
    }
    return inside;
}

bool CSkeletonBounds::PolygonIntersectsSegment(const BoundsPolygon& polygon, float x1, float y1, float x2, float y2)
{
    const std::vector<float>& v = polygon.vertices;
    const size_t count = v.size() / 2;
    // Two vertices are enough here, as they form an edge. A segment that lies wholly inside a
    // polygon meets no edge and gives false.
    if (count < 2)
        return false;
    size_t previous = count - 1;
    for (size_t i = 0; i < count; previous = i++)
        if (SegmentsCross(x1, y1, x2, y2, v[previous * 2], v[previous * 2 + 1], v[i * 2], v[i * 2 + 1]))
            return true;
    return false;
}

const BoundsPolygon* CSkeletonBounds::ContainsPoint(float x, float y) const
{
    // The box is not consulted, so this works after an Update without it. The pointer goes into
    // `polygons` and holds until the next Update.
    for (const BoundsPolygon& polygon : polygons)
        if (PolygonContainsPoint(polygon, x, y))
            return &polygon;
    return nullptr;
}

const BoundsPolygon* CSkeletonBounds::IntersectsSegment(float x1, float y1, float x2, float y2) const
{
    for (const BoundsPolygon& polygon : polygons)
        if (PolygonIntersectsSegment(polygon, x1, y1, x2, y2))
            return &polygon;
    return nullptr;
}
