// Fuzz target: any bytes through the skeleton runtime's readers, and what
// they read posed and animated. A malformed atlas, skeleton or block must be
// refused, never crash or read outside the input; whatever reads must pose,
// animate and give world vertices and bounds without fault.
//
// Input: the first byte picks the reader (low 2 bits: 0 atlas text, 1 JSON
// on the fixture's atlas, else a skeleton sprite's block: JSON, atlas and
// texture lengths, page size, then the scrambled texts, unscrambled in a
// copy as the engine does); the rest is the text or block.
#include "Files/Animation/Animation_Atlas.h"
#include "Files/Animation/Animation_Bounds.h"
#include "Files/Animation/Animation_Json.h"
#include "Files/Animation/Animation_Skeleton.h"
#include "Files/Animation/Animation_State.h"
#include "Files/Support/Support_ByteStream.h"
#include "Files/Support/Support_Scramble.h"

#include "tests/support/SkeletonFixture.h"

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

namespace {

uint32_t Word(const uint8_t* at)
{
    return static_cast<uint32_t>(at[0]) | static_cast<uint32_t>(at[1]) << 8 | static_cast<uint32_t>(at[2]) << 16 |
           static_cast<uint32_t>(at[3]) << 24;
}

// Poses and animates what was read, touching every attachment.
void Exercise(const SkeletonData& data)
{
    CSkeleton skeleton(data);
    CAnimationStateData stateData(data);
    stateData.defaultMix = 0.25f;
    CAnimationState state(stateData);
    for (const auto& skin : data.skins)
        skeleton.SetSkin(skin.get());
    for (size_t i = 0; i < data.animations.size() && i < 8; i++) {
        state.SetAnimation(static_cast<int32_t>(i % 2), &data.animations[i], true);
        state.Update(0.1f);
        state.Apply(skeleton);
    }
    skeleton.UpdateWorldTransform();
    std::vector<float> vertices;
    for (const Slot& slot : skeleton.slots) {
        for (const auto& skin : data.skins)
            for (const auto& [key, attachment] : skin->attachments) {
                vertices.assign(static_cast<size_t>(attachment->worldVerticesLength) + 8, 0.0f);
                if (attachment->type == ATTACHMENT_REGION)
                    Attachment_RegionWorldVertices(*attachment, skeleton.bones[static_cast<size_t>(slot.bone)],
                                                   vertices.data());
                else
                    Attachment_WorldVertices(*attachment, skeleton, slot, vertices.data());
            }
    }
    CSkeletonBounds bounds;
    bounds.Update(skeleton, true);
    bounds.ContainsPoint(1, 1);
    bounds.IntersectsSegment(-100, -100, 100, 100);
}

void ReadSkeleton(const CAtlas* atlas, const char* text, size_t length)
{
    CSkeletonJson json(atlas);
    auto data = json.ReadSkeletonData(text, length);
    if (data != nullptr)
        Exercise(*data);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 1)
        return 0;
    const uint8_t mode = data[0] & 3;
    const auto* text = reinterpret_cast<const char*>(data + 1);
    const size_t length = size - 1;
    if (mode == 0) {
        auto atlas = Atlas_Create(text, length, "", {});
        if (atlas != nullptr)
            for (const AtlasRegion& region : atlas->regions)
                (void)atlas->FindRegion(region.name.c_str());
        return 0;
    }
    if (mode == 1) {
        auto atlas = Atlas_Create(skeletonfixture::ATLAS, std::strlen(skeletonfixture::ATLAS), "", {});
        ReadSkeleton(atlas.get(), text, length);
        return 0;
    }
    // A block: five words, then the texts, which must lie inside it.
    if (length < 20)
        return 0;
    const uint8_t* block = data + 1;
    const uint64_t jsonLength = Word(block), atlasLength = Word(block + 4), textureLength = Word(block + 8);
    if (jsonLength + atlasLength + textureLength > length - 20)
        return 0;
    CByteStream copy;
    const auto textLength = static_cast<int64_t>(jsonLength + atlasLength);
    if (textLength == 0 || copy.WriteBytes(block + 20, textLength) != textLength)
        return 0;
    copy.Unscramble(Scramble_Seed(), 0, static_cast<int64_t>(jsonLength));
    copy.Unscramble(Scramble_Seed(), static_cast<int64_t>(jsonLength), static_cast<int64_t>(atlasLength));
    const auto* start = reinterpret_cast<const char*>(copy.GetData());
    auto atlas = Atlas_Create(start + jsonLength, atlasLength, "", {});
    if (atlas != nullptr)
        ReadSkeleton(atlas.get(), start, jsonLength);
    return 0;
}
