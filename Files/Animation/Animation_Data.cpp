// Lookups in skeleton data, key curves and region placement.
#include "Files/Animation/Animation_Data.h"

#include "Files/Animation/Animation_Atlas.h"

#include <cmath>

namespace {

constexpr float DEG_TO_RAD = 3.14159265358979323846f / 180.0f;

// The cubic of a Bezier curve with ends 0 and 1 and control points p1, p2.
float Cubic(float p1, float p2, float t)
{
    // The term for the start point drops out because that point is 0. The result is 0 at t = 0 and
    // 1 at t = 1, whatever the controls are.
    const float u = 1 - t;
    return 3 * u * u * t * p1 + 3 * u * t * t * p2 + t * t * t;
}

} // namespace

// The skin keeps ownership of the attachment it returns; null means that it has none of that name
// for the slot.
const Attachment* Skin::Find(int32_t slot, const std::string& attachmentName) const
{
    auto found = attachments.find({slot, attachmentName});
    return found == attachments.end() ? nullptr : found->second.get();
}

int32_t SkeletonData::FindBone(const std::string& name) const
{
    // The stored index is returned, so it must match the bone's place in the vector; the JSON
    // reader sets it that way. With duplicate names the first bone wins.
    for (const BoneData& bone : bones)
        if (bone.name == name)
            return bone.index;
    return -1;
}

int32_t SkeletonData::FindSlot(const std::string& name) const
{
    for (const SlotData& slot : slots)
        if (slot.name == name)
            return slot.index;
    return -1;
}

const Skin* SkeletonData::FindSkin(const std::string& name) const
{
    for (const auto& skin : skins)
        if (skin->name == name)
            return skin.get();
    return nullptr;
}

const Animation* SkeletonData::FindAnimation(const std::string& name) const
{
    for (const Animation& animation : animations)
        if (animation.name == name)
            return &animation;
    return nullptr;
}

float Animation_CurvePercent(const TimelineKey& key, float percent)
{
    // A fraction of 0 holds this key's value through the whole interval.
    if (key.curve == CURVE_STEPPED)
        return 0;
    if (key.curve != CURVE_BEZIER)
        return percent;
    // Find t whose x is the percent (x rises with t for controls in 0..1),
    // then answer the curve's y there.
    float low = 0, high = 1, t = percent;
    // Each step halves the range of t, and 32 of them exhaust a float's precision in practice.
    // With controls 0.5, 0, 1, 1 a percent of 0.6875 leads to t = 0.5, where x = 0.1875 + 0.375 +
    // 0.125, and the answer is y = 0.375 + 0.125 = 0.5.
    for (int i = 0; i < 32; i++) {
        t = (low + high) * 0.5f;
        if (Cubic(key.bezier[0], key.bezier[2], t) < percent)
            low = t;
        else
            high = t;
    }
    return Cubic(key.bezier[1], key.bezier[3], t);
}

void Attachment_SetRegion(Attachment& attachment, const AtlasRegion& region, int32_t rendererObject)
{
    attachment.rendererObject = rendererObject;
    float* uvs = attachment.uvs;
    // The corners move round by one place for a rotated region: the image's top edge runs up the
    // left side of its page rectangle, from (u, v2) to (u, v).
    if (region.rotate) {
        uvs[REGION_ULX] = region.u;
        uvs[REGION_ULY] = region.v2;
        uvs[REGION_URX] = region.u;
        uvs[REGION_URY] = region.v;
        uvs[REGION_BRX] = region.u2;
        uvs[REGION_BRY] = region.v;
        uvs[REGION_BLX] = region.u2;
        uvs[REGION_BLY] = region.v2;
    } else {
        uvs[REGION_ULX] = region.u;
        uvs[REGION_ULY] = region.v;
        uvs[REGION_URX] = region.u2;
        uvs[REGION_URY] = region.v;
        uvs[REGION_BRX] = region.u2;
        uvs[REGION_BRY] = region.v2;
        uvs[REGION_BLX] = region.u;
        uvs[REGION_BLY] = region.v2;
    }
    attachment.regionOffsetX = static_cast<float>(region.offsetX);
    attachment.regionOffsetY = static_cast<float>(region.offsetY);
    attachment.regionWidth = static_cast<float>(region.width);
    attachment.regionHeight = static_cast<float>(region.height);
    attachment.regionOriginalWidth = static_cast<float>(region.originalWidth);
    attachment.regionOriginalHeight = static_cast<float>(region.originalHeight);
    // This comes last because the offsets are computed from the region sizes stored just above.
    // The attachment's own placement and size must be set before this method is called.
    Attachment_UpdateOffset(attachment);
}

void Attachment_UpdateOffset(Attachment& a)
{
    // An attachment without an original size falls back to its own size, which makes the ratio
    // below 1. A size of zero gives a scale of 0 in place of a division by zero.
    const float originalWidth = a.regionOriginalWidth > 0 ? a.regionOriginalWidth : a.width;
    const float originalHeight = a.regionOriginalHeight > 0 ? a.regionOriginalHeight : a.height;
    const float regionScaleX = originalWidth != 0 ? a.width / originalWidth * a.scaleX : 0;
    const float regionScaleY = originalHeight != 0 ? a.height / originalHeight * a.scaleY : 0;
    // The box is centred on the placement point, then moved in by the trimmed margin. With width
    // 20, original width 20, packed width 16, offset 2 and scale 1, localX = -10 + 2 = -8 and
    // localX2 = -8 + 16 = 8.
    const float localX = -a.width / 2 * a.scaleX + a.regionOffsetX * regionScaleX;
    const float localY = -a.height / 2 * a.scaleY + a.regionOffsetY * regionScaleY;
    const float localX2 = localX + a.regionWidth * regionScaleX;
    const float localY2 = localY + a.regionHeight * regionScaleY;
    const float radians = a.rotation * DEG_TO_RAD;
    const float cosine = std::cos(radians), sine = std::sin(radians);
    // The position is added to the cosine products alone, so each corner sum below holds it once:
    // x * cos - y * sin + a.x, and y * cos + x * sin + a.y.
    const float localXCos = localX * cosine + a.x, localXSin = localX * sine;
    const float localYCos = localY * cosine + a.y, localYSin = localY * sine;
    const float localX2Cos = localX2 * cosine + a.x, localX2Sin = localX2 * sine;
    const float localY2Cos = localY2 * cosine + a.y, localY2Sin = localY2 * sine;
    a.offset[REGION_BLX] = localXCos - localYSin;
    a.offset[REGION_BLY] = localYCos + localXSin;
    a.offset[REGION_ULX] = localXCos - localY2Sin;
    a.offset[REGION_ULY] = localY2Cos + localXSin;
    a.offset[REGION_URX] = localX2Cos - localY2Sin;
    a.offset[REGION_URY] = localY2Cos + localX2Sin;
    a.offset[REGION_BRX] = localX2Cos - localYSin;
    a.offset[REGION_BRY] = localYCos + localX2Sin;
}

void Attachment_SetMeshRegion(Attachment& attachment, const AtlasRegion& region, int32_t rendererObject)
{
    attachment.rendererObject = rendererObject;
    const float width = region.u2 - region.u, height = region.v2 - region.v;
    // regionUVs stays as it was read, so the page coordinates can be computed again for another
    // region.
    attachment.meshUVs.resize(attachment.regionUVs.size());
    for (size_t i = 0; i + 1 < attachment.regionUVs.size(); i += 2) {
        const float ru = attachment.regionUVs[i], rv = attachment.regionUVs[i + 1];
        if (region.rotate) {
            // The region's v runs across the page and its u runs upwards. The corner 0, 0 lands on
            // (u, v2) and the corner 1, 0 on (u, v), matching the rotated corners in
            // Attachment_SetRegion.
            attachment.meshUVs[i] = region.u + rv * width;
            attachment.meshUVs[i + 1] = region.v + height - ru * height;
        } else {
            attachment.meshUVs[i] = region.u + ru * width;
            attachment.meshUVs[i + 1] = region.v + rv * height;
        }
    }
}
