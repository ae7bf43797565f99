// Vector sprites for the tests, built with the block writer: squares of
// fill triangles with their fringe edges and mitred corner normals, shape
// items and one-frame sprites.
#pragma once

#include "Files/Runner/Writer/Writer_Vector.h"
#include "Files/Sprite/Sprite_Class.h"

#include <vector>

namespace vectortest {

/// Twentieths of a pixel per pixel.
constexpr float UNITS = 20.0f;

/// A square from (left, top) to (right, bottom) in pixels: two fill
/// triangles over its corners, the four edges as fringe edges and a mitred
/// outward normal per corner.
inline writer::VectorMeshRecord Square(float left, float top, float right, float bottom, int32_t fillStyle)
{
    writer::VectorMeshRecord mesh;
    mesh.fillStyle = fillStyle;
    mesh.fillPoints = {{left * UNITS, top * UNITS},
                       {right * UNITS, top * UNITS},
                       {right * UNITS, bottom * UNITS},
                       {left * UNITS, bottom * UNITS}};
    mesh.fillTriangles = {{0, 1, 2}, {0, 2, 3}};
    mesh.fillFringeEdges = {{0, 1}, {1, 2}, {2, 3}, {3, 0}};
    mesh.fillFringeNormals = {{-1, -1}, {1, -1}, {1, 1}, {-1, 1}};
    return mesh;
}

inline writer::VectorFillRecord Solid(uint32_t argb)
{
    writer::VectorFillRecord fill;
    fill.type = 1;
    fill.colour = argb;
    return fill;
}

/// A shape of one style group.
inline writer::VectorItemRecord Shape(int32_t id, std::vector<writer::VectorFillRecord> fills,
                                      std::vector<writer::VectorMeshRecord> meshes,
                                      std::vector<uint32_t> lineColours = {})
{
    writer::VectorItemRecord item;
    item.kind = 1;
    item.id = id;
    item.groups.push_back({std::move(fills), std::move(lineColours), std::move(meshes)});
    return item;
}

inline writer::VectorEntryRecord Entry(int32_t item, int32_t depth, int32_t clipDepth = 0)
{
    writer::VectorEntryRecord entry;
    entry.item = item;
    entry.depth = depth;
    entry.clipDepth = clipDepth;
    return entry;
}

/// One frame of these entries; the sprite's bounds (pixels) given.
inline writer::VectorSpriteRecord OneFrame(std::vector<writer::VectorItemRecord> items,
                                           std::vector<writer::VectorEntryRecord> entries, float right = 32,
                                           float bottom = 32)
{
    writer::VectorSpriteRecord sprite;
    sprite.items = std::move(items);
    sprite.right = right * UNITS;
    sprite.bottom = bottom * UNITS;
    sprite.frames.push_back({0, right * UNITS, 0, bottom * UNITS, std::move(entries)});
    return sprite;
}

/// Parses the record's block into the sprite (file mode unless said).
inline bool Parse(CSprite& sprite, const writer::VectorSpriteRecord& record, bool fileMode = true, int32_t x = 0,
                  int32_t y = 0)
{
    const std::vector<uint8_t> block = writer::WriteVectorBlock(record);
    const bool parsed = sprite.ParseVectorData(block.data(), block.size(), x, y, fileMode);
    if (parsed)
        sprite.kind = SPRITE_KIND_VECTOR;
    return parsed;
}

} // namespace vectortest
