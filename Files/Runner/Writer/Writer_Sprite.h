// Writing the SPRT chunk: sprites with their size, bounding box, flags,
// origin, the texture-page entries of their frames and their collision
// masks; or special records (vector, skeleton) whose block is given as
// bytes.
#pragma once

#include "Files/Runner/Writer/Writer_Container.h"
#include "Files/Runner/Writer/Writer_Vector.h"

#include <optional>

#include <cstdint>
#include <string>
#include <vector>

namespace writer {

/// One sprite; an absent record leaves its index without a sprite.
struct SpriteRecord
{
    bool present = true;
    std::string name;
    int32_t width = 1, height = 1;
    int32_t bboxLeft = 0, bboxTop = 0, bboxRight = 0, bboxBottom = 0;
    bool transparent = true;
    bool smooth = false;
    bool preload = true;
    int32_t bboxMode = 0; // 0 automatic, 1 full image, 2 manual
    bool precise = false;
    int32_t originX = 0, originY = 0;
    /// Per frame, the index of its entry in the game's texture-page entries
    /// (-1: a frame without one).
    std::vector<int32_t> frames;
    /// Masks of width x height bytes, row-major, non-zero where the pixel
    /// collides; written at one bit per pixel. As many as frames: one per
    /// frame; otherwise shared.
    std::vector<std::vector<uint8_t>> masks;
    /// 0: a bitmap record as above. Otherwise a special record of this
    /// kind (1 vector, 2 skeleton) whose block is `block`; frames and masks
    /// are not written.
    int32_t special = 0;
    std::vector<uint8_t> block;
    /// A vector record (special 1) written from its model in place of
    /// `block`.
    std::optional<VectorSpriteRecord> vector;
};

/// Writes the SPRT chunk; `pageEntries` are the labels of the texture-page
/// entries (WriteTexturePageEntries). A frame naming an entry that does not
/// exist makes the file fail to finish.
void WriteSprites(Container& container, const std::vector<SpriteRecord>& sprites,
                  const std::vector<Label>& pageEntries);

/// The block of a skeleton sprite's record (special kind 2): the JSON
/// length, atlas length, PNG length, page width and page height as 32-bit
/// words, then the JSON and atlas texts, each scrambled on its own with the
/// scramble seed in force (Support_Scramble.h), then the page's PNG data.
std::vector<uint8_t> SkeletonBlock(const std::string& json, const std::string& atlas, const std::vector<uint8_t>& png,
                                   int32_t pageWidth, int32_t pageHeight);

/// A mask packed as the SPRT record holds it: height rows of (width + 7) /
/// 8 bytes, each row's pixels from the top bit of its first byte on.
std::vector<uint8_t> PackMask(const std::vector<uint8_t>& mask, int32_t width, int32_t height);

} // namespace writer
