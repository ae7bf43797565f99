// Writing the texture chunks: the texture-page entries (TPAG), which
// sprites, backgrounds and fonts point at, and the texture pages (TXTR),
// each an image: a PNG file or a "RAW " block of pixels.
#pragma once

#include "Files/Runner/Writer/Writer_Container.h"

#include <cstdint>
#include <vector>

namespace writer {

/// One texture-page entry (22 bytes in the data).
struct TexturePageEntryRecord
{
    int16_t sourceX = 0, sourceY = 0, sourceWidth = 0, sourceHeight = 0; // on the page
    int16_t targetX = 0, targetY = 0;                                    // of the drawn region inside the frame
    int16_t targetWidth = 0, targetHeight = 0;                           // drawn size
    int16_t boundWidth = 0, boundHeight = 0;                             // the whole frame
    int16_t page = 0;                                                    // texture page index
};

struct TexturePageRecord
{
    uint32_t flags = 0;
    std::vector<uint8_t> image; // empty: a page without an image
};

/// Writes the TPAG chunk and answers a label per entry (for the records
/// that point at them).
std::vector<Label> WriteTexturePageEntries(Container& container, const std::vector<TexturePageEntryRecord>& entries);

/// Writes a record's pointer to entry `entry` of `pageEntries`: null for
/// -1, an unbound label (the file fails to finish) for an entry that does
/// not exist.
void WritePageEntryRef(ChunkBody& body, const std::vector<Label>& pageEntries, int32_t entry);

/// Writes the TXTR chunk: the page table, then the images one after the
/// other, each starting on a 4-byte boundary.
void WriteTexturePages(Container& container, const std::vector<TexturePageRecord>& pages);

/// A "RAW " image block: the tag, width, height, kind 0 (RGBA, 8 bits each)
/// and the pixels (width * height * 4 bytes).
std::vector<uint8_t> RawImage(uint32_t width, uint32_t height, const std::vector<uint8_t>& rgba);

} // namespace writer
