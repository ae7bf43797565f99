// Skeleton data: the setup pose of bones and slots, skins with their
// attachments, and named animations made of timelines. Read from JSON by
// CSkeletonJson (Animation_Json.h); shared, read-only, by every posed
// skeleton made from it (Animation_Skeleton.h).
//
// Angles are degrees, counter-clockwise, with y up; colours are r, g, b, a
// in 0..1.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

struct AtlasRegion;

/// Attachment types, in the order the drawing code knows them.
enum AttachmentType : int32_t
{
    ATTACHMENT_REGION = 0,
    ATTACHMENT_BOUNDING_BOX = 1,
    ATTACHMENT_MESH = 2,
    ATTACHMENT_SKINNED_MESH = 3,
};

/// Corners of a region attachment's offsets and texture coordinates, as
/// x, y pairs: bottom-left, upper-left, upper-right, bottom-right.
enum : int32_t
{
    REGION_BLX = 0,
    REGION_BLY,
    REGION_ULX,
    REGION_ULY,
    REGION_URX,
    REGION_URY,
    REGION_BRX,
    REGION_BRY,
};

struct SkeletonColour
{
    float r = 1, g = 1, b = 1, a = 1;
};

struct BoneData
{
    std::string name;
    int32_t index = 0;
    int32_t parent = -1; // always an earlier bone
    float length = 0;
    float x = 0, y = 0, rotation = 0;
    float scaleX = 1, scaleY = 1, shearX = 0, shearY = 0;
};

struct SlotData
{
    std::string name;
    int32_t index = 0;
    int32_t bone = 0;
    SkeletonColour colour;
    std::string attachmentName; // the setup attachment
    bool hasAttachment = false;
};

/// One attachment. Region attachments use the placement, offsets and uvs
/// fields; meshes and bounding boxes the vertex fields.
struct Attachment
{
    AttachmentType type = ATTACHMENT_REGION;
    std::string name;
    std::string path;
    SkeletonColour colour;
    /// The atlas page's renderer object (texture index); -1 for none.
    int32_t rendererObject = -1;

    // Region: placement relative to the slot's bone, the region's size, and
    // what the atlas gave.
    float x = 0, y = 0, rotation = 0, scaleX = 1, scaleY = 1, width = 0, height = 0;
    float regionOffsetX = 0, regionOffsetY = 0, regionWidth = 0, regionHeight = 0;
    float regionOriginalWidth = 0, regionOriginalHeight = 0;
    float offset[8] = {};
    float uvs[8] = {};

    // Mesh and bounding box. Unweighted: `vertices` holds x, y per vertex
    // in the slot bone's space. Weighted (a skinned mesh, or a bounding box
    // with weights): per vertex `bones` holds a count n then n bone
    // indexes, and `vertices` holds x, y, weight for each of them.
    std::vector<int32_t> bones;
    std::vector<float> vertices;
    int32_t worldVerticesLength = 0; // two floats per vertex
    std::vector<float> regionUVs;    // per vertex, 0..1 inside the region
    std::vector<float> meshUVs;      // per vertex, on the page
    std::vector<uint16_t> triangles;
    int32_t hullLength = 0;
};

/// Named attachments for slots.
struct Skin
{
    std::string name;
    /// (slot index, attachment name) -> attachment.
    std::map<std::pair<int32_t, std::string>, std::unique_ptr<Attachment>> attachments;

    const Attachment* Find(int32_t slot, const std::string& name) const;
};

/// Curve of a key towards the next one.
enum CurveType : int32_t
{
    CURVE_LINEAR = 0,
    CURVE_STEPPED = 1,
    CURVE_BEZIER = 2,
};

struct TimelineKey
{
    float time = 0;
    float values[4] = {}; // angle; x, y; r, g, b, a
    CurveType curve = CURVE_LINEAR;
    float bezier[4] = {}; // cx1, cy1, cx2, cy2 in 0..1
    std::string attachment;
    bool hasAttachment = false;
};

enum TimelineType : int32_t
{
    TIMELINE_ROTATE = 0,
    TIMELINE_TRANSLATE,
    TIMELINE_SCALE,
    TIMELINE_SHEAR,
    TIMELINE_COLOUR,
    TIMELINE_ATTACHMENT,
};

/// Keys of one property of one bone (rotate, translate, scale, shear) or
/// slot (colour, attachment), sorted by time.
struct Timeline
{
    TimelineType type = TIMELINE_ROTATE;
    int32_t target = 0; // bone or slot index
    std::vector<TimelineKey> keys;
};

struct Animation
{
    std::string name;
    float duration = 0; // the last key's time
    std::vector<Timeline> timelines;
};

class SkeletonData
{
public:
    int32_t FindBone(const std::string& name) const;
    int32_t FindSlot(const std::string& name) const;
    const Skin* FindSkin(const std::string& name) const;
    const Animation* FindAnimation(const std::string& name) const;

    std::vector<BoneData> bones;
    std::vector<SlotData> slots;
    std::vector<std::unique_ptr<Skin>> skins;
    const Skin* defaultSkin = nullptr; // the skin named "default", if any
    std::vector<Animation> animations;
    float width = 0, height = 0;
};

/// The curved fraction of a key's interval for a linear fraction 0..1.
float Animation_CurvePercent(const TimelineKey& key, float percent);

/// The region's texture coordinates and size on a new region attachment
/// (what an atlas attachment loader gives), then its offsets.
void Attachment_SetRegion(Attachment& attachment, const AtlasRegion& region, int32_t rendererObject);
/// The four corner offsets from the placement and the region's sizes.
void Attachment_UpdateOffset(Attachment& attachment);
/// A mesh's page coordinates from its region coordinates and the region.
void Attachment_SetMeshRegion(Attachment& attachment, const AtlasRegion& region, int32_t rendererObject);
