// What the world asks of the sprite table: whether a sprite exists, its
// frames and collision facts, and the precise tests (per-pixel masks and
// skeleton bounding polygons) that the instance collision tests hand over.
//
// The answers come from the sprite table (Sprite_Main.h), or from a
// stand-in installed in its place (tests). Before the game data is loaded
// the table is empty: no sprite exists, so instances have no frames and
// collide only through their bounding boxes where the tests allow it.
#pragma once

#include <cstdint>

class CSkeletonInstance;

/// An integer box in room pixels, edges inclusive.
struct BoundingBox
{
    int32_t left = 0;
    int32_t top = 0;
    int32_t right = 0;
    int32_t bottom = 0;
};

/// Sprite kinds.
constexpr int32_t SPRITE_KIND_BITMAP = 0;
constexpr int32_t SPRITE_KIND_VECTOR = 1;
constexpr int32_t SPRITE_KIND_SKELETON = 2;

/// The collision facts of a sprite.
struct SpriteMaskInfo
{
    int32_t left = 0, top = 0, right = 0, bottom = 0; // bounding box in sprite pixels, inclusive
    int32_t originX = 0, originY = 0;
    int32_t frameCount = 0;
    bool precise = false; // per-pixel collision masks
    int32_t kind = SPRITE_KIND_BITMAP;
};

/// How an instance holds a sprite or skeleton for a precise test: the frame
/// (image_index truncated), the instance's bounding box, its position (the
/// caller rounds it where the test takes integers), scales and angle in
/// degrees.
struct SpritePose
{
    int32_t frame = 0;
    BoundingBox box;
    float x = 0.0f, y = 0.0f;
    float xScale = 1.0f, yScale = 1.0f;
    float angle = 0.0f;
};

/// The sprite table as the world sees it. Every answer of this base class
/// is "no such sprite" (and "no skeleton"): the sprite module derives its
/// table from it, tests derive fakes. The precise tests are asked only for
/// sprites that exist, have frames and carry the precise flag.
class ISpriteTable
{
public:
    virtual ~ISpriteTable() = default;

    /// Fills `info` for a sprite that exists; false otherwise.
    virtual bool GetMaskInfo(int32_t sprite, SpriteMaskInfo* info);

    /// The frame's mask under the pose holds the point.
    virtual bool PreciseCollisionPoint(int32_t sprite, const SpritePose& pose, int32_t px, int32_t py);
    /// The mask meets the rectangle (ordered corners).
    virtual bool PreciseCollisionRectangle(int32_t sprite, const SpritePose& pose, const BoundingBox& rect);
    /// The mask meets the ellipse inscribed in the rectangle.
    virtual bool PreciseCollisionEllipse(int32_t sprite, const SpritePose& pose, const BoundingBox& rect);
    /// The mask meets the segment.
    virtual bool PreciseCollisionLine(int32_t sprite, const SpritePose& pose, int32_t x1, int32_t y1, int32_t x2,
                                      int32_t y2);
    /// Mask against mask over the overlap of the two boxes.
    virtual bool PreciseCollision(int32_t spriteA, const SpritePose& a, int32_t spriteB, const SpritePose& b);

    /// A new per-instance skeleton state for a skeleton sprite, owned by the
    /// instance; null for other sprites.
    virtual CSkeletonInstance* CreateSkeletonInstance(int32_t sprite);
    /// The integer box of the posed bounding-box attachments; false when
    /// the skeleton has none.
    virtual bool SkeletonBoundingBox(CSkeletonInstance* skeleton, const SpritePose& pose, BoundingBox* box);
    /// Tests against the posed skeleton's bounding polygons.
    virtual bool SkeletonCollisionPoint(CSkeletonInstance* skeleton, const SpritePose& pose, float px, float py);
    virtual bool SkeletonCollisionRectangle(CSkeletonInstance* skeleton, const SpritePose& pose, float x1, float y1,
                                            float x2, float y2);
    virtual bool SkeletonCollisionEllipse(CSkeletonInstance* skeleton, const SpritePose& pose, const BoundingBox& rect);
    virtual bool SkeletonCollisionLine(CSkeletonInstance* skeleton, const SpritePose& pose, float x1, float y1,
                                       float x2, float y2);
    virtual bool SkeletonCollisionSkeleton(CSkeletonInstance* skeleton, const SpritePose& pose,
                                           CSkeletonInstance* other, const SpritePose& otherPose);
    virtual bool SkeletonCollisionSprite(CSkeletonInstance* skeleton, const SpritePose& pose, int32_t sprite,
                                         const SpritePose& spritePose);
};

/// Installs a stand-in for the sprite table the world asks (null: the
/// sprite module's own table again). The caller keeps it alive while it is
/// installed.
void Sprite_SetTable(ISpriteTable* table);
/// The table the world asks: the installed stand-in, or the sprite
/// module's table (Sprite_Main.cpp), never null. Written by
/// Sprite_SetTable only; read inline, as every collision test asks it.
extern ISpriteTable* SpriteTableInUse;
/// The installed stand-in, or the sprite module's table.
inline ISpriteTable& Sprite_Table()
{
    return *SpriteTableInUse;
}

/// A new skeleton state copied from `source`, for an instance copy.
CSkeletonInstance* Sprite_CopySkeletonInstance(const CSkeletonInstance& source);
/// Deletes an instance's skeleton state (null: nothing).
void Sprite_DeleteSkeletonInstance(CSkeletonInstance* skeleton);

/// The collision facts of an existing sprite; false for a missing one.
inline bool Sprite_GetMaskInfo(int32_t index, SpriteMaskInfo* info)
{
    return SpriteTableInUse->GetMaskInfo(index, info);
}
bool Sprite_Exists(int32_t index);
/// Frames of a sprite (0 for a missing one).
inline int32_t Sprite_GetFrameCount(int32_t index)
{
    SpriteMaskInfo info;
    return Sprite_GetMaskInfo(index, &info) ? info.frameCount : 0;
}
/// True for a skeleton-animated sprite.
bool Sprite_IsSkeleton(int32_t index);
