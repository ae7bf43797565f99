// The bounding-box polygons of a posed skeleton: one polygon per slot that
// holds a bounding-box attachment, in world coordinates, with their
// axis-aligned box, and the point and segment tests against them.
#pragma once

#include <vector>

class CSkeleton;
struct Attachment;

/// One polygon: x, y per vertex.
struct BoundsPolygon
{
    std::vector<float> vertices;
};

class CSkeletonBounds
{
public:
    /// The polygons of the skeleton's current bounding-box attachments (its
    /// world transforms must be current), and with `updateAabb` their box;
    /// without any polygon the box is all zeros.
    void Update(const CSkeleton& skeleton, bool updateAabb);

    /// The first polygon holding the point (even-odd rule), or null.
    const BoundsPolygon* ContainsPoint(float x, float y) const;
    /// The first polygon an edge of which the segment crosses, or null.
    const BoundsPolygon* IntersectsSegment(float x1, float y1, float x2, float y2) const;

    /// True when the point lies in the polygon (even-odd rule).
    static bool PolygonContainsPoint(const BoundsPolygon& polygon, float x, float y);
    /// True when the segment crosses an edge of the polygon (the last
    /// vertex joined to the first).
    static bool PolygonIntersectsSegment(const BoundsPolygon& polygon, float x1, float y1, float x2, float y2);

    std::vector<BoundsPolygon> polygons;
    std::vector<const Attachment*> boundingBoxes; // one per polygon
    float minX = 0, minY = 0, maxX = 0, maxY = 0;
};
