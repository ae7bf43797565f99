/*
 * Turns sprite records into the SPRT chunk: a list of references first, then one record per
 * present sprite, bound to the label its list slot refers to. Bitmap records refer to texture-page
 * entries through labels that must already exist when WriteSprites runs, and carry their masks
 * reduced to bits by PackMask. Special records carry a ready block of bytes instead, such as one
 * from SkeletonBlock or WriteVectorBlock.
 */
#include "Files/Runner/Writer/Writer_Sprite.h"

#include "Files/Runner/Writer/Writer_Texture.h"
#include "Files/Support/Support_Scramble.h"

#include <initializer_list>

namespace writer {

std::vector<uint8_t> SkeletonBlock(const std::string& json, const std::string& atlas, const std::vector<uint8_t>& png,
                                   int32_t pageWidth, int32_t pageHeight)
{
    std::vector<uint8_t> block;
    // Lowest byte first whatever the host's byte order: 640 goes out as 80 02 00 00.
    auto word = [&block](uint32_t value) {
        for (int shift = 0; shift < 32; shift += 8)
            block.push_back(static_cast<uint8_t>(value >> shift));
    };
    word(static_cast<uint32_t>(json.size()));
    word(static_cast<uint32_t>(atlas.size()));
    word(static_cast<uint32_t>(png.size()));
    word(static_cast<uint32_t>(pageWidth));
    word(static_cast<uint32_t>(pageHeight));
    for (const std::string* text : {&json, &atlas}) {
        // An offset and not a pointer, because the insert may reallocate the block.
        const size_t at = block.size();
        block.insert(block.end(), text->begin(), text->end());
        Scramble_Bytes(Scramble_Seed(), block.data() + at, text->size());
    }
    block.insert(block.end(), png.begin(), png.end());
    return block;
}

std::vector<uint8_t> PackMask(const std::vector<uint8_t>& mask, int32_t width, int32_t height)
{
    if (width <= 0 || height <= 0)
        return {};
    // Rounded up to whole bytes: a width of 10 gives 2 bytes per row, the last six bits staying
    // zero.
    const size_t rowBytes = (static_cast<size_t>(width) + 7) / 8;
    std::vector<uint8_t> packed(rowBytes * static_cast<size_t>(height), 0);
    for (int32_t y = 0; y < height; y++) {
        for (int32_t x = 0; x < width; x++) {
            size_t at = static_cast<size_t>(y) * static_cast<size_t>(width) + static_cast<size_t>(x);
            // Pixels beyond the end of a short mask count as not colliding. For x = 10 the bit is
            // 0x20 in the row's second byte.
            if (at < mask.size() && mask[at] != 0)
                packed[static_cast<size_t>(y) * rowBytes + static_cast<size_t>(x / 8)] |=
                    static_cast<uint8_t>(0x80 >> (x % 8));
        }
    }
    return packed;
}

void WriteSprites(Container& container, const std::vector<SpriteRecord>& sprites, const std::vector<Label>& pageEntries)
{
    ChunkBody& body = container.Chunk("SPRT");
    std::vector<Label> labels;
    // Absent sprites still take a slot, so a sprite's position in the list stays its index.
    for (const SpriteRecord& sprite : sprites)
        labels.push_back(sprite.present ? container.NewLabel() : Label{});
    body.RefList(labels);
    for (size_t i = 0; i < sprites.size(); i++) {
        const SpriteRecord& sprite = sprites[i];
        if (!sprite.present)
            continue;
        body.Bind(labels[i]);
        body.String(sprite.name);
        body.I32(sprite.width);
        body.I32(sprite.height);
        // NOTE: the box is stored left, right, bottom, top.
        body.I32(sprite.bboxLeft);
        body.I32(sprite.bboxRight);
        body.I32(sprite.bboxBottom);
        body.I32(sprite.bboxTop);
        body.U32(sprite.transparent ? 1 : 0);
        body.U32(sprite.smooth ? 1 : 0);
        body.U32(sprite.preload ? 1 : 0);
        body.I32(sprite.bboxMode);
        body.U32(sprite.precise ? 1 : 0);
        body.I32(sprite.originX);
        body.I32(sprite.originY);
        if (sprite.special != 0) {
            // Stands where a bitmap record has its frame count, which is not negative, so the two
            // layouts can be told apart.
            body.I32(-1);
            body.U32(0); // not read
            body.I32(sprite.special);
            body.U32(0); // not read
            // A vector model wins over the given bytes whenever it is set.
            const std::vector<uint8_t> block = sprite.vector ? WriteVectorBlock(*sprite.vector) : sprite.block;
            body.Bytes(block.data(), block.size());
            body.Align(4);
            continue;
        }
        body.I32(static_cast<int32_t>(sprite.frames.size()));
        for (int32_t frame : sprite.frames)
            WritePageEntryRef(body, pageEntries, frame);
        body.U32(static_cast<uint32_t>(sprite.masks.size()));
        for (const std::vector<uint8_t>& mask : sprite.masks) {
            std::vector<uint8_t> packed = PackMask(mask, sprite.width, sprite.height);
            body.Bytes(packed.data(), packed.size());
        }
        // Masks follow each other without alignment; only the end of the record is aligned.
        body.Align(4);
    }
}

} // namespace writer
