// Posing a skeleton and computing world vertices.
#include "Files/Animation/Animation_Skeleton.h"

#include <cmath>

namespace {

// Poses bones and slots from shared setup data and turns that pose into world-space vertices. The
// constructor ties bones and slots to their data entries by index, and the setup pose then fills
// in the local values. UpdateWorldTransform combines those values down the hierarchy into a matrix
// and position per bone, which the vertex functions read, so it must run after a pose change and
// before vertices are computed. Slots borrow attachment pointers from skins and own none of them.
constexpr float DEG_TO_RAD = 3.14159265358979323846f / 180.0f;

bool g_yDown = false;

float CosDeg(float degrees)
{
    return std::cos(degrees * DEG_TO_RAD);
}

float SinDeg(float degrees)
{
    return std::sin(degrees * DEG_TO_RAD);
}

} // namespace

void Animation_SetYDown(bool yDown)
{
    // Takes effect at the next UpdateWorldTransform; transforms already stored keep the old
    // direction.
    g_yDown = yDown;
}

bool Animation_IsYDown()
{
    return g_yDown;
}

CSkeleton::CSkeleton(const SkeletonData& data) : m_data(&data)
{
    bones.resize(data.bones.size());
    for (size_t i = 0; i < bones.size(); i++) {
        // Points into the data's own list, so that list must not be reallocated while the skeleton
        // is in use.
        bones[i].data = &data.bones[i];
        bones[i].parent = data.bones[i].parent;
    }
    slots.resize(data.slots.size());
    for (size_t i = 0; i < slots.size(); i++) {
        slots[i].data = &data.slots[i];
        slots[i].bone = data.slots[i].bone;
        drawOrder.push_back(static_cast<int32_t>(i));
    }
    // Must come before the setup pose, which looks up slot attachments through the current skin.
    // The draw order must also be full by then, because it is reset by index.
    m_skin = data.defaultSkin;
    SetToSetupPose();
}

void CSkeleton::SetToSetupPose()
{
    SetBonesToSetupPose();
    SetSlotsToSetupPose();
}

void CSkeleton::SetBonesToSetupPose()
{
    for (Bone& bone : bones) {
        const BoneData& data = *bone.data;
        bone.x = data.x;
        bone.y = data.y;
        bone.rotation = data.rotation;
        bone.scaleX = data.scaleX;
        bone.scaleY = data.scaleY;
        bone.shearX = data.shearX;
        bone.shearY = data.shearY;
    }
}

void CSkeleton::SetSlotsToSetupPose()
{
    for (size_t i = 0; i < slots.size(); i++) {
        Slot& slot = slots[i];
        // Undoes any reordering too, not just colours and attachments.
        drawOrder[i] = static_cast<int32_t>(i);
        slot.colour = slot.data->colour;
        slot.attachment =
            slot.data->hasAttachment ? GetAttachment(static_cast<int32_t>(i), slot.data->attachmentName) : nullptr;
    }
}

void CSkeleton::UpdateWorldTransform()
{
    for (Bone& bone : bones) {
        // The y axis is the x axis turned a further 90 degrees, with its own shear. For rotation
        // 90, scaleX 2, scaleY 1 and no shear, the x axis (la, lc) is about (0, 2) and the y axis
        // (lb, ld) about (-1, 0).
        const float rotationY = bone.rotation + 90 + bone.shearY;
        float la = CosDeg(bone.rotation + bone.shearX) * bone.scaleX;
        float lb = CosDeg(rotationY) * bone.scaleY;
        float lc = SinDeg(bone.rotation + bone.shearX) * bone.scaleX;
        float ld = SinDeg(rotationY) * bone.scaleY;
        if (bone.parent < 0) {
            float bx = bone.x, by = bone.y;
            if (flipX) {
                bx = -bx;
                la = -la;
                lb = -lb;
            }
            // Two flips cancel out: with flipY and the y-down flag both set, nothing is negated.
            if (flipY != g_yDown) {
                by = -by;
                lc = -lc;
                ld = -ld;
            }
            bone.a = la;
            bone.b = lb;
            bone.c = lc;
            bone.d = ld;
            // The skeleton's position is added after flipping, so a flip mirrors the bones about
            // that position without moving it.
            bone.worldX = bx + x;
            bone.worldY = by + y;
            continue;
        }
        // Parents come first, so the parent's transform is current.
        const Bone& parent = bones[static_cast<size_t>(bone.parent)];
        bone.a = parent.a * la + parent.b * lc;
        bone.b = parent.a * lb + parent.b * ld;
        bone.c = parent.c * la + parent.d * lc;
        bone.d = parent.c * lb + parent.d * ld;
        // The local position goes through the parent's matrix. With an unscaled parent at (10, 0)
        // rotated by 90, a child at local (5, 0) lands at about (10, 5).
        bone.worldX = parent.a * bone.x + parent.b * bone.y + parent.worldX;
        bone.worldY = parent.c * bone.x + parent.d * bone.y + parent.worldY;
    }
}

void CSkeleton::SetSkin(const Skin* skin)
{
    if (skin != nullptr) {
        for (size_t i = 0; i < slots.size(); i++) {
            Slot& slot = slots[i];
            const auto index = static_cast<int32_t>(i);
            std::string name;
            if (m_skin == nullptr) {
                if (!slot.data->hasAttachment)
                    continue;
                name = slot.data->attachmentName;
            } else {
                if (slot.attachment == nullptr)
                    continue;
                // Only attachments the old skin held are swapped.
                bool held = false;
                // A slot keeps only a pointer, so its key is found by scanning the old skin. The
                // slot index must match as well, and the key's name is used for the lookup in the
                // new skin.
                for (const auto& [key, attachment] : m_skin->attachments)
                    if (key.first == index && attachment.get() == slot.attachment) {
                        name = key.second;
                        held = true;
                        break;
                    }
                if (!held)
                    continue;
            }
            const Attachment* replacement = skin->Find(index, name);
            // Without a namesake in the new skin, the slot keeps its present attachment.
            if (replacement != nullptr)
                slot.attachment = replacement;
        }
    }
    // Assigned last because the loop above still needs the old skin.
    m_skin = skin;
}

bool CSkeleton::SetSkinByName(const std::string& name)
{
    const Skin* skin = m_data->FindSkin(name);
    if (skin == nullptr)
        return false;
    SetSkin(skin);
    return true;
}

const Attachment* CSkeleton::GetAttachment(int32_t slot, const std::string& name) const
{
    if (m_skin != nullptr) {
        const Attachment* found = m_skin->Find(slot, name);
        if (found != nullptr)
            return found;
    }
    return m_data->defaultSkin != nullptr ? m_data->defaultSkin->Find(slot, name) : nullptr;
}

bool CSkeleton::SetAttachment(const std::string& slotName, const std::string& attachmentName)
{
    const int32_t slot = FindSlot(slotName);
    if (slot < 0)
        return false;
    if (attachmentName.empty()) {
        slots[static_cast<size_t>(slot)].attachment = nullptr;
        return true;
    }
    const Attachment* attachment = GetAttachment(slot, attachmentName);
    // An unknown name leaves the slot's current attachment in place.
    if (attachment == nullptr)
        return false;
    slots[static_cast<size_t>(slot)].attachment = attachment;
    return true;
}

void Attachment_RegionWorldVertices(const Attachment& attachment, const Bone& bone, float* out)
{
    for (int corner = 0; corner < 4; corner++) {
        const float ox = attachment.offset[corner * 2], oy = attachment.offset[corner * 2 + 1];
        out[corner * 2] = ox * bone.a + oy * bone.b + bone.worldX;
        out[corner * 2 + 1] = ox * bone.c + oy * bone.d + bone.worldY;
    }
}

void Attachment_WorldVertices(const Attachment& attachment, const CSkeleton& skeleton, const Slot& slot, float* out)
{
    if (attachment.type == ATTACHMENT_REGION)
        return;
    // The length counts floats, so 8 means 4 vertices.
    const size_t count = static_cast<size_t>(attachment.worldVerticesLength) / 2;
    if (attachment.bones.empty()) {
        // A negative bone index turns into a huge value when cast, so this one comparison rejects
        // it too.
        if (attachment.vertices.size() < count * 2 || static_cast<size_t>(slot.bone) >= skeleton.bones.size())
            return;
        const Bone& bone = skeleton.bones[static_cast<size_t>(slot.bone)];
        for (size_t v = 0; v < count; v++) {
            const float vx = attachment.vertices[v * 2], vy = attachment.vertices[v * 2 + 1];
            out[v * 2] = vx * bone.a + vy * bone.b + bone.worldX;
            out[v * 2 + 1] = vx * bone.c + vy * bone.d + bone.worldY;
        }
        return;
    }
    // Weighted: every influence is checked before any vertex is written.
    size_t at = 0, weight = 0;
    for (size_t v = 0; v < count; v++) {
        if (at >= attachment.bones.size())
            return;
        // Bones holds runs of a count followed by that many indexes, while vertices holds x, y,
        // weight per influence. For bones {2, 0, 3, 1, 0}, the first vertex uses bones 0 and 3
        // with six floats, the second bone 0 with three.
        const auto n = static_cast<size_t>(attachment.bones[at++]);
        // Comparing n with what remains first bounds it, so n * 3 cannot wrap; a negative count
        // becomes huge and fails here.
        if (attachment.bones.size() - at < n || attachment.vertices.size() - weight < n * 3)
            return;
        for (size_t i = 0; i < n; i++)
            if (static_cast<size_t>(attachment.bones[at + i]) >= skeleton.bones.size())
                return;
        at += n;
        weight += n * 3;
    }
    // The second pass repeats the same walk, so it relies on the checks above.
    at = weight = 0;
    for (size_t v = 0; v < count; v++) {
        float wx = 0, wy = 0;
        const auto n = static_cast<size_t>(attachment.bones[at++]);
        for (size_t i = 0; i < n; i++, at++, weight += 3) {
            const Bone& bone = skeleton.bones[static_cast<size_t>(attachment.bones[at])];
            const float vx = attachment.vertices[weight], vy = attachment.vertices[weight + 1];
            const float w = attachment.vertices[weight + 2];
            // Blends the positions each bone gives: x of 10 and 20 with weights 0.25 and 0.75
            // yield 17.5. Weights are not normalised, and a vertex with no influences comes out at
            // (0, 0).
            wx += (vx * bone.a + vy * bone.b + bone.worldX) * w;
            wy += (vx * bone.c + vy * bone.d + bone.worldY) * w;
        }
        out[v * 2] = wx;
        out[v * 2 + 1] = wy;
    }
}
