#include "Files/Sprite/Sprite_Services.h"

#include "Files/Sprite/Sprite_Main.h"

// The base table knows no sprite; stand-ins derive from it. The world asks
// the sprite table of Sprite_Main unless a stand-in is installed.

bool ISpriteTable::GetMaskInfo(int32_t /*sprite*/, SpriteMaskInfo* /*info*/)
{
    return false;
}

bool ISpriteTable::PreciseCollisionPoint(int32_t /*sprite*/, const SpritePose& /*pose*/, int32_t /*px*/, int32_t /*py*/)
{
    return false;
}

bool ISpriteTable::PreciseCollisionRectangle(int32_t /*sprite*/, const SpritePose& /*pose*/,
                                             const BoundingBox& /*rect*/)
{
    return false;
}

bool ISpriteTable::PreciseCollisionEllipse(int32_t /*sprite*/, const SpritePose& /*pose*/, const BoundingBox& /*rect*/)
{
    return false;
}

bool ISpriteTable::PreciseCollisionLine(int32_t /*sprite*/, const SpritePose& /*pose*/, int32_t /*x1*/, int32_t /*y1*/,
                                        int32_t /*x2*/, int32_t /*y2*/)
{
    return false;
}

bool ISpriteTable::PreciseCollision(int32_t /*spriteA*/, const SpritePose& /*a*/, int32_t /*spriteB*/,
                                    const SpritePose& /*b*/)
{
    return false;
}

CSkeletonInstance* ISpriteTable::CreateSkeletonInstance(int32_t /*sprite*/)
{
    return nullptr;
}

bool ISpriteTable::SkeletonBoundingBox(CSkeletonInstance* /*skeleton*/, const SpritePose& /*pose*/,
                                       BoundingBox* /*box*/)
{
    return false;
}

bool ISpriteTable::SkeletonCollisionPoint(CSkeletonInstance* /*skeleton*/, const SpritePose& /*pose*/, float /*px*/,
                                          float /*py*/)
{
    return false;
}

bool ISpriteTable::SkeletonCollisionRectangle(CSkeletonInstance* /*skeleton*/, const SpritePose& /*pose*/, float /*x1*/,
                                              float /*y1*/, float /*x2*/, float /*y2*/)
{
    return false;
}

bool ISpriteTable::SkeletonCollisionEllipse(CSkeletonInstance* /*skeleton*/, const SpritePose& /*pose*/,
                                            const BoundingBox& /*rect*/)
{
    return false;
}

bool ISpriteTable::SkeletonCollisionLine(CSkeletonInstance* /*skeleton*/, const SpritePose& /*pose*/, float /*x1*/,
                                         float /*y1*/, float /*x2*/, float /*y2*/)
{
    return false;
}

bool ISpriteTable::SkeletonCollisionSkeleton(CSkeletonInstance* /*skeleton*/, const SpritePose& /*pose*/,
                                             CSkeletonInstance* /*other*/, const SpritePose& /*otherPose*/)
{
    return false;
}

bool ISpriteTable::SkeletonCollisionSprite(CSkeletonInstance* /*skeleton*/, const SpritePose& /*pose*/,
                                           int32_t /*sprite*/, const SpritePose& /*spritePose*/)
{
    return false;
}

void Sprite_SetTable(ISpriteTable* table)
{
    SpriteTableInUse = table != nullptr ? table : &Sprite_MainTable();
}

bool Sprite_Exists(int32_t index)
{
    SpriteMaskInfo info;
    return Sprite_GetMaskInfo(index, &info);
}

bool Sprite_IsSkeleton(int32_t index)
{
    SpriteMaskInfo info;
    return Sprite_GetMaskInfo(index, &info) && info.kind == SPRITE_KIND_SKELETON;
}
