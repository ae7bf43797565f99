// The model of a vector sprite: a table of items (triangulated shapes and
// bitmaps, each with an id) and, per animation frame, a display list of
// entries that place an item with a depth, a clip depth, a colour
// transform and a 2 x 3 matrix. It is built from the engine's vector block
// (the special block of a SPRT record of kind 1, or a whole ".qrs" file) by
// CSprite::ParseVectorData and drawn by CSprite::DrawVector.
//
// Shape points and matrices stay in twentieths of a pixel (VECTOR_SCALE
// pixels per unit); only the bounds are in pixels.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <vector>

struct CTexture;

/// Pixels per shape unit.
constexpr float VECTOR_SCALE = 0.05f;

/// Item kinds; an item of any other kind is kept as kind 0, id 0.
enum : int32_t
{
    VECTOR_ITEM_NONE = 0,
    VECTOR_ITEM_SHAPE = 1,
    VECTOR_ITEM_BITMAP = 2,
};

/// Fill-style types.
enum : int32_t
{
    VECTOR_FILL_SOLID = 1,
    VECTOR_FILL_GRADIENT = 2,
    VECTOR_FILL_BITMAP = 3,
};

/// Gradient kinds.
enum : int32_t
{
    VECTOR_GRADIENT_LINEAR = 0,
    VECTOR_GRADIENT_RADIAL = 1,
};

/// A 4 x 4 row-major matrix for row vectors, made from the block's 2 x 3 as
/// [m00 m01 0 0; m10 m11 0 0; 0 0 1 0; m30 m31 0 1].
using VectorMatrix = std::array<float, 16>;

struct VectorPoint
{
    float x = 0.0f, y = 0.0f;
};

using VectorEdge = std::array<uint16_t, 2>;
using VectorTriangle = std::array<uint16_t, 3>;

struct VectorGradientStop
{
    int32_t ratio = 0;   // 0..255
    uint32_t colour = 0; // 0xAARRGGBB
};

/// A gradient fill: its colour at a ratio, and the texture made from it.
struct VectorGradient
{
    int32_t kind = VECTOR_GRADIENT_LINEAR;
    VectorMatrix matrix{}; // shape units to the gradient square (-16384..16384)
    std::vector<VectorGradientStop> stops;
    int32_t texture = -1;
    CTexture* record = nullptr;
};

/// One fill style; which members count depends on the type.
struct VectorFillStyle
{
    int32_t type = VECTOR_FILL_SOLID;
    uint32_t colour = 0; // solid: 0xAARRGGBB
    VectorGradient gradient;
    int32_t fillKind = 0; // bitmap: 0 and 2 repeat, 1 and 3 clamp
    int32_t bitmapId = 0;
    int32_t bitmapItem = -1; // an earlier item with that id, -1 when none
    VectorMatrix matrix{};   // bitmap: shape units to the bitmap's pixels
};

/// One piece of a shape: fill and line triangles over their own points,
/// with the edges and outward normals of their anti-aliased fringes. Every
/// index is below its point count; a normal array is empty or holds one
/// normal per point.
struct VectorMesh
{
    std::vector<VectorPoint> fillPoints;
    std::vector<VectorEdge> edgePairs; // kept, not drawn
    std::vector<VectorTriangle> fillTriangles;
    std::vector<VectorPoint> linePoints;
    std::vector<VectorTriangle> lineTriangles;
    std::vector<VectorEdge> fillFringeEdges;
    std::vector<VectorPoint> fillFringeNormals;
    std::vector<VectorEdge> lineFringeEdges;
    std::vector<VectorPoint> lineFringeNormals;
    int32_t kept = 0;
    int32_t fillStyle = -1; // into the group's fill styles, -1 for none
    int32_t lineStyle = -1; // into the group's line colours, -1 for none
};

struct VectorStyleGroup
{
    std::vector<VectorMesh> meshes;
    std::vector<std::unique_ptr<VectorFillStyle>> fillStyles; // null for an unknown type
    std::vector<uint32_t> lineColours;                        // 0xAARRGGBB
};

/// A shape, a bitmap, or an item of an unknown kind (kind 0, id 0).
struct VectorItem
{
    int32_t kind = VECTOR_ITEM_NONE;
    int32_t id = 0;
    // Shape.
    std::vector<VectorStyleGroup> groups;
    std::array<int32_t, 4> kept{};
    // Bitmap.
    int32_t texture = -1;
    CTexture* record = nullptr;
    int32_t width = 0, height = 0;
};

/// The colour transform's channels, in a device colour's byte order.
enum : int32_t
{
    VECTOR_BLUE = 0,
    VECTOR_GREEN = 1,
    VECTOR_RED = 2,
    VECTOR_ALPHA = 3,
};

struct VectorDisplayEntry
{
    int32_t present = 0; // 0: draws nothing
    int32_t item = 0;    // into the item table (checked while present)
    int32_t depth = 0;
    int32_t clipDepth = 0;             // 1 or more: a clipping mask up to this depth
    std::array<int32_t, 4> multiply{}; // blue, green, red, alpha; 256 keeps a channel
    std::array<int32_t, 4> add{};
    float left = 0.0f, right = 0.0f, top = 0.0f, bottom = 0.0f; // pixels
    VectorMatrix matrix{};
};

struct VectorFrame
{
    std::vector<VectorDisplayEntry> entries;
    float left = 0.0f, right = 0.0f, top = 0.0f, bottom = 0.0f; // pixels
};

struct VectorFrames
{
    std::vector<VectorFrame> frames;
    int32_t kept = 0;
    float left = 0.0f, right = 0.0f, top = 0.0f, bottom = 0.0f; // pixels
};

/// A sprite's whole vector model. Its textures (bitmap items and gradient
/// fills) are freed with it.
struct VectorModel
{
    VectorModel() = default;
    ~VectorModel();
    VectorModel(const VectorModel&) = delete;
    VectorModel& operator=(const VectorModel&) = delete;

    int32_t version = 4;
    std::vector<std::unique_ptr<VectorItem>> items;
    std::unique_ptr<VectorFrames> frames;
};

/// The anti-aliasing switch (off at start) and the fringe's width in
/// screen pixels (1 at start), kept for the whole run.
struct VectorSettingsRecord
{
    bool antiAlias = false;
    float antiAliasLevel = 1.0f;
};
extern VectorSettingsRecord VectorSettings;

/// The gradient's device colour at a ratio (clamped to 0..255): the first
/// stop's below its ratio, the last stop's beyond the last, else the two
/// neighbouring stops mixed per channel in 256ths. 0 without stops.
uint32_t VectorGradient_ColourAt(const VectorGradient* gradient, int32_t ratio);
/// Makes the gradient's texture: 256 x 1 for a linear gradient, 64 x 64
/// for a radial one, none for another kind.
void VectorGradient_CreateTexture(VectorGradient* gradient);
