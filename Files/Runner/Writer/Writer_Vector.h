// Writing vector-sprite blocks: the special block of a SPRT record of kind
// 1, which is also the whole content of a ".qrs" file. Shapes are given
// already triangulated, with their fringe edges and normals; coordinates
// and matrices are in twentieths of a pixel.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace writer {

/// A 2 x 3 matrix in the block's order: m00, m10, m30, m01, m11, m31.
using VectorMatrix2x3 = std::array<float, 6>;
constexpr VectorMatrix2x3 VECTOR_IDENTITY = {1.0f, 0.0f, 0.0f, 0.0f, 1.0f, 0.0f};

/// One fill style. Colours are 0xAARRGGBB (stored as red, green, blue,
/// alpha bytes). A type other than 1-3 is written as its type word alone.
struct VectorFillRecord
{
    int32_t type = 1; // 1 solid, 2 gradient, 3 bitmap
    uint32_t colour = 0xFF000000;
    int32_t gradientKind = 0; // 0 linear, 1 radial
    VectorMatrix2x3 matrix = VECTOR_IDENTITY;
    std::vector<std::pair<int32_t, uint32_t>> stops; // ratio, colour
    int32_t fillKind = 0;                            // bitmap: 0, 2 repeat; 1, 3 clamp
    int32_t bitmapId = 0;
};

/// One mesh; indices are written one per word.
struct VectorMeshRecord
{
    int32_t kept = 0;
    int32_t fillStyle = -1, lineStyle = -1;
    std::vector<std::array<float, 2>> fillPoints;
    std::vector<std::array<uint32_t, 2>> edgePairs;
    std::vector<std::array<uint32_t, 3>> fillTriangles;
    std::vector<std::array<float, 2>> linePoints;
    std::vector<std::array<uint32_t, 3>> lineTriangles;
    std::vector<std::array<uint32_t, 2>> fillFringeEdges; // version 5 on
    std::vector<std::array<float, 2>> fillFringeNormals;  // version 5 on
    std::vector<std::array<uint32_t, 2>> lineFringeEdges; // version 6 on
    std::vector<std::array<float, 2>> lineFringeNormals;  // version 6 on
};

struct VectorStyleGroupRecord
{
    std::vector<VectorFillRecord> fills;
    std::vector<uint32_t> lineColours; // 0xAARRGGBB
    std::vector<VectorMeshRecord> meshes;
};

/// A shape (kind 1), a bitmap (kind 2) or another kind (its two words).
struct VectorItemRecord
{
    int32_t kind = 1;
    int32_t id = 0;
    std::array<int32_t, 4> kept{};
    std::vector<VectorStyleGroupRecord> groups;
    int32_t format = 3; // bitmap: 0-9
    int32_t width = 0, height = 0;
    std::array<std::vector<uint8_t>, 3> parts; // the three data parts
};

/// A display entry; the colour transform in the block's order red, green,
/// blue, alpha; bounds in twips.
struct VectorEntryRecord
{
    int32_t present = 1;
    int32_t item = 0;
    int32_t depth = 1;
    int32_t clipDepth = 0;
    std::array<int32_t, 4> multiply = {256, 256, 256, 256};
    std::array<int32_t, 4> add{};
    std::array<float, 4> bounds{}; // left, right, top, bottom
    VectorMatrix2x3 matrix = VECTOR_IDENTITY;
};

struct VectorFrameRecord
{
    float left = 0.0f, right = 0.0f, top = 0.0f, bottom = 0.0f; // twips
    std::vector<VectorEntryRecord> entries;
};

struct VectorSpriteRecord
{
    /// 4 writes the header word alone unless `versionWord`; later versions
    /// always write the version word.
    int32_t version = 6;
    bool versionWord = true;
    std::vector<uint8_t> jpegTables;
    std::vector<VectorItemRecord> items;
    int32_t kept = 0;
    float left = 0.0f, right = 0.0f, top = 0.0f, bottom = 0.0f; // twips
    std::vector<VectorFrameRecord> frames;
    /// Masks as stored: run-length code (EncodeVectorMask).
    int32_t maskWidth = 0, maskHeight = 0;
    std::vector<std::vector<uint8_t>> masks;
};

/// The block's bytes.
std::vector<uint8_t> WriteVectorBlock(const VectorSpriteRecord& sprite);
/// Run-length code of a mask of 0 / non-zero bytes: runs of up to 128
/// equal pixels, each one byte (value << 7) | (length - 1).
std::vector<uint8_t> EncodeVectorMask(const std::vector<uint8_t>& pixels);
/// Writes the block as a ".qrs" file; false when it cannot be written.
bool WriteVectorFile(const std::string& path, const VectorSpriteRecord& sprite);

} // namespace writer
