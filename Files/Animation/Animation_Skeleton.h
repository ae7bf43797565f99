// A posed skeleton: bones with their local pose and world transform, slots
// with their colour and current attachment, a skin, and the world vertices
// of region, mesh and skinned-mesh attachments and bounding boxes.
//
// World transforms: each bone's local pose (x, y, rotation, scale, shear)
// is turned into a 2x2 matrix (a b / c d) and a world position; a child's
// are its parent's times its own. The root bone takes the skeleton's x and
// y, flip x and flip y; with the y-down flag set (Animation_SetYDown) the
// world's y axis points down, which flips the root's y as flip y does.
#pragma once

#include "Files/Animation/Animation_Data.h"

#include <cstdint>
#include <string>
#include <vector>

/// Sets or clears the process-wide y-down flag read by world transforms.
void Animation_SetYDown(bool yDown);
bool Animation_IsYDown();

struct Bone
{
    const BoneData* data = nullptr;
    int32_t parent = -1;
    float x = 0, y = 0, rotation = 0, scaleX = 1, scaleY = 1, shearX = 0, shearY = 0;
    float a = 1, b = 0, c = 0, d = 1, worldX = 0, worldY = 0;
};

struct Slot
{
    const SlotData* data = nullptr;
    int32_t bone = 0;
    SkeletonColour colour;
    const Attachment* attachment = nullptr;
};

class CSkeleton
{
public:
    /// A skeleton in the data's setup pose (the data must outlive it), with
    /// the default skin when there is one, world transforms not yet made.
    explicit CSkeleton(const SkeletonData& data);

    const SkeletonData& Data() const { return *m_data; }

    /// Bones and slots to their setup values.
    void SetToSetupPose();
    void SetBonesToSetupPose();
    /// Colours and setup attachments (from the current skin, else the
    /// default skin).
    void SetSlotsToSetupPose();

    /// Computes every bone's world transform, parents first.
    void UpdateWorldTransform();

    /// Changes the skin. With no skin before, each slot takes the new
    /// skin's namesake of its setup attachment; otherwise each slot whose
    /// attachment the old skin held takes the new skin's namesake of it.
    /// A null skin only clears the current one.
    void SetSkin(const Skin* skin);
    /// By name; false (nothing changes) for a name no skin has.
    bool SetSkinByName(const std::string& name);
    const Skin* GetSkin() const { return m_skin; }

    /// The slot's attachment of that name in the current skin, else in the
    /// default skin; null when neither holds one.
    const Attachment* GetAttachment(int32_t slot, const std::string& name) const;
    /// Sets a slot's attachment by name (empty name: none). False when the
    /// slot or the attachment is not found.
    bool SetAttachment(const std::string& slotName, const std::string& attachmentName);

    /// Indexes by name, or -1.
    int32_t FindBone(const std::string& name) const { return m_data->FindBone(name); }
    int32_t FindSlot(const std::string& name) const { return m_data->FindSlot(name); }

    std::vector<Bone> bones;
    std::vector<Slot> slots;
    std::vector<int32_t> drawOrder; // slot indexes, back to front
    SkeletonColour colour;
    float x = 0, y = 0;
    bool flipX = false, flipY = false;

private:
    const SkeletonData* m_data;
    const Skin* m_skin = nullptr;
};

/// The world corners of a region attachment on a bone, as x, y pairs in
/// corner order (REGION_BLX ...): 8 floats.
void Attachment_RegionWorldVertices(const Attachment& attachment, const Bone& bone, float* out);
/// The world vertices of a mesh, skinned mesh or bounding box on a slot's
/// bone (weighted ones on their own bones): worldVerticesLength floats.
/// Nothing for a region attachment or weights naming bones the skeleton
/// does not have.
void Attachment_WorldVertices(const Attachment& attachment, const CSkeleton& skeleton, const Slot& slot, float* out);
