// Reading skeleton data from JSON text (json-c), on an atlas that gives the
// regions of region and mesh attachments.
//
// The JSON this reader takes (every member optional unless marked; unknown
// members are skipped):
//
//   { "skeleton": { "width": w, "height": h },
//     "bones": [ { "name"*, "parent" (an earlier bone), "length", "x", "y",
//                  "rotation", "scaleX", "scaleY", "shearX", "shearY" } ],
//     "slots": [ { "name"*, "bone"*, "color": "rrggbbaa",
//                  "attachment" (setup attachment name) } ],
//     "skins": { skin: { slot: { key: attachment } } }
//           or [ { "name"*, "attachments": { slot: { key: attachment } } } ],
//     "animations": { name: {
//         "bones": { bone: { "rotate": [ { "time", "angle", curve } ],
//                            "translate" | "scale" | "shear":
//                                [ { "time", "x", "y", curve } ] } },
//         "slots": { slot: { "color": [ { "time", "color", curve } ],
//                            "attachment": [ { "time", "name" (null: none) } ] } } } } }
//
// An attachment: "type" ("region" by default, "mesh", "skinnedmesh",
// "weightedmesh" or "boundingbox"), "name" (default: its key), "path"
// (default: its name; the atlas region), "color".
// - region: "x", "y", "rotation", "scaleX", "scaleY", "width", "height".
// - mesh: "uvs" (u, v per vertex, 0..1 in the region), "triangles" (vertex
//   indexes, three per triangle), "vertices", "hull", "width", "height".
//   Vertices as long as the uvs are x, y per vertex (a mesh); otherwise,
//   per vertex, a bone count n then n times bone index, x, y, weight (a
//   skinned mesh).
// - boundingbox: "vertexCount", "vertices" (x, y per vertex, or weighted as
//   for meshes).
// A curve is "stepped", an array [cx1, cy1, cx2, cy2], or the number cx1
// with "c2", "c3", "c4" beside it; absent: linear.
//
// Every name, index and count is checked; the first fault stops the read
// with an error text.
#pragma once

#include "Files/Animation/Animation_Data.h"

#include <memory>
#include <string>

class CAtlas;

/// Limits on what one skeleton may hold.
constexpr size_t SKELETON_MAX_BONES = 4096;
constexpr size_t SKELETON_MAX_SLOTS = 4096;
constexpr size_t SKELETON_MAX_VERTICES = 65535;
constexpr size_t SKELETON_MAX_KEYS = 1 << 20;

class CSkeletonJson
{
public:
    /// A reader on an atlas, which must outlive it and the data it reads.
    explicit CSkeletonJson(const CAtlas* atlas) : m_atlas(atlas) {}

    /// Skeleton data from `length` bytes of JSON text; null with the error
    /// text set when the text cannot be read.
    std::unique_ptr<SkeletonData> ReadSkeletonData(const char* text, size_t length);
    /// The same from the whole file at `path` (as given).
    std::unique_ptr<SkeletonData> ReadSkeletonDataFile(const char* path);

    /// The last read's error text (empty after a success).
    const std::string& GetError() const { return m_error; }

private:
    const CAtlas* m_atlas;
    std::string m_error;
};
