// An instance's own posed skeleton, for an instance whose sprite is a
// skeleton sprite: its skeleton, animation state and mixes, skin,
// attachments (also ones made from sprite frames) and bounding polygons.
//
// The instance's image index drives the animation: at the room's speed one
// loop of the current animation takes trunc(speed x duration + 0.5) frames,
// and posing for a new frame advances the animation by the frames passed
// since the last pose, wrapping within the loop.
#pragma once

#include "Files/Animation/Animation_Atlas.h"
#include "Files/Animation/Animation_Bounds.h"
#include "Files/Animation/Animation_Data.h"
#include "Files/Animation/Animation_Skeleton.h"
#include "Files/Animation/Animation_State.h"
#include "Files/Sprite/Sprite_Services.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

class CInstance;
class CSkeletonSprite;

/// Without rooms skeletons play at 30 frames a second.
int32_t NullSkeleton_RoomSpeed();

/// What the skeletons ask of the rooms above them.
struct SkeletonServicesRecord
{
    /// The speed (steps per second) of the room being played.
    int32_t (*roomSpeed)() = NullSkeleton_RoomSpeed;
};
extern SkeletonServicesRecord SkeletonServices;

/// The loop length in frames of an animation of `duration` seconds at the
/// current room's speed (30 without a room).
int32_t Skeleton_LoopFrames(float duration);

class CSkeletonInstance
{
public:
    /// A skeleton posed from the sprite's skeleton data (nothing when the
    /// sprite has none).
    explicit CSkeletonInstance(const CSkeletonSprite& sprite);
    /// A skeleton posed from `data` (null: none).
    explicit CSkeletonInstance(const SkeletonData* data);
    ~CSkeletonInstance();
    CSkeletonInstance(const CSkeletonInstance&) = delete;
    CSkeletonInstance& operator=(const CSkeletonInstance&) = delete;

    /// Makes the skeleton, the animation state and the bounds from `data`,
    /// with the first animation on track 0 and the default skin.
    void Setup(const SkeletonData* data);

    /// Poses the skeleton for frame `frame` at (x, y) with the scales and
    /// angle (degrees). With `beforePose` (an instance's Animation Update
    /// event) the world transforms are always made, and it runs just before.
    void Update(int32_t frame, float x, float y, float xScale, float yScale, float angle,
                const std::function<void()>& beforePose);

    /// The posed bounding polygons' box, rounded; false (nothing posed)
    /// when the bounds hold no polygon.
    bool GetBoundingBox(BoundingBox* box, int32_t frame, float x, float y, float xScale, float yScale, float angle);

    // Collision tests against the bounding polygons, each posing first.
    bool CollisionPoint(int32_t frame, float x, float y, float xScale, float yScale, float angle, float px, float py);
    bool CollisionLine(int32_t frame, float x, float y, float xScale, float yScale, float angle, float x1, float y1,
                       float x2, float y2);
    bool CollisionRectangle(int32_t frame, float x, float y, float xScale, float yScale, float angle, float x1,
                            float y1, float x2, float y2);
    bool CollisionEllipse(int32_t frame, float x, float y, float xScale, float yScale, float angle, float x1, float y1,
                          float x2, float y2);
    /// Against a sprite's frame (its mask when it has masks) placed by
    /// `spritePose`, over the integer points of both boxes' overlap.
    bool CollisionSprite(int32_t frame, float x, float y, float xScale, float yScale, float angle, int32_t sprite,
                         const SpritePose& spritePose);
    bool CollisionSkeleton(int32_t frame, float x, float y, float xScale, float yScale, float angle,
                           CSkeletonInstance& other, const SpritePose& otherPose);

    // What the skeleton_* built-ins change and read.
    void SetAnimation(const char* name);
    void SetAnimationExt(const char* name, int32_t track);
    std::string GetAnimationName(int32_t track) const;
    float GetAnimationDuration(const char* name) const;
    void SetMix(const char* from, const char* to, float duration);
    void ClearTrack(int32_t track);
    void SetSkin(const char* name);
    std::string GetSkinName() const;
    void SetAttachment(const char* slot, const char* attachment);
    std::string GetAttachmentName(const char* slot) const;
    void CreateAttachmentFromSprite(const char* name, int32_t sprite, int32_t frame, float x, float y, float xScale,
                                    float yScale, float rotation);
    bool GetBoneData(const char* bone, int32_t map) const;
    bool SetBoneData(const char* bone, int32_t map);
    bool GetBoneState(const char* bone, int32_t map) const;
    bool SetBoneState(const char* bone, int32_t map);

    /// Becomes a copy of `other`: its animation, skin, made attachments,
    /// slot attachments, mixes, bounds flag and pose.
    void CopyFrom(const CSkeletonInstance& other);

    /// The current animation's loop length in frames (0 without one).
    int32_t LoopFrames() const;

    CSkeleton* Skeleton() const { return m_skeleton.get(); }
    const CSkeletonBounds* Bounds() const { return m_bounds.get(); }
    const Animation* CurrentAnimation() const { return m_current; }
    /// Makes `animation` the current one on track 0, looping, from frame 0.
    void PlayOnTrackZero(const Animation* animation);

    int32_t lastFrame = 0;
    bool drawBounds = false;
    float baseScaleX = 1.0f, baseScaleY = 1.0f;

private:
    // A region attachment made from a sprite frame, with what it was made
    // from (so that a copy can make it again).
    struct Created
    {
        std::unique_ptr<Attachment> attachment;
        AtlasPage page;
        AtlasRegion region;
    };

    void Dispose();
    void Pose(int32_t frame, float x, float y, float xScale, float yScale, float angle)
    {
        Update(frame, x, y, xScale, yScale, angle, nullptr);
    }
    bool InPolygon(float px, float py) const;
    void AddCreated(const std::string& name, const AtlasPage& page, const AtlasRegion& region, float x, float y,
                    float xScale, float yScale, float rotation);

    const SkeletonData* m_data = nullptr;
    std::unique_ptr<CSkeleton> m_skeleton;
    std::unique_ptr<CSkeletonBounds> m_bounds;
    std::unique_ptr<CAnimationStateData> m_stateData;
    std::unique_ptr<CAnimationState> m_state;
    const Animation* m_current = nullptr;
    std::vector<Created> m_created;
    bool m_posed = false; // world transforms made at least once
};
