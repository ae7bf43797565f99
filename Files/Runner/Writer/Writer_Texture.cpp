/*
 * Writes the TPAG and TXTR chunks and builds raw pixel images. Both chunk writers make their
 * labels first, write the reference list, then bind each label where its record starts. The labels
 * of the entries are handed back so that other chunks can refer to them by index through
 * WritePageEntryRef.
 */
#include "Files/Runner/Writer/Writer_Texture.h"

#include <cstring>

namespace writer {

std::vector<Label> WriteTexturePageEntries(Container& container, const std::vector<TexturePageEntryRecord>& entries)
{
    ChunkBody& body = container.Chunk("TPAG");
    std::vector<Label> labels;
    for (size_t i = 0; i < entries.size(); i++)
        labels.push_back(container.NewLabel());
    body.RefList(labels);
    for (size_t i = 0; i < entries.size(); i++) {
        const TexturePageEntryRecord& e = entries[i];
        body.Bind(labels[i]);
        for (int16_t field : {e.sourceX, e.sourceY, e.sourceWidth, e.sourceHeight, e.targetX, e.targetY, e.targetWidth,
                              e.targetHeight, e.boundWidth, e.boundHeight, e.page})
            body.I16(field);
        // The eleven fields take 22 bytes, so an entry that starts aligned gets two bytes of
        // padding.
        body.Align(4);
    }
    return labels;
}

void WritePageEntryRef(ChunkBody& body, const std::vector<Label>& pageEntries, int32_t entry)
{
    // Any negative index counts as no entry, not just -1.
    if (entry < 0)
        body.Null();
    else if (static_cast<size_t>(entry) < pageEntries.size())
        body.Ref(pageEntries[static_cast<size_t>(entry)]);
    else
        body.Ref(Label{}); // unbound: the file fails to finish
}

void WriteTexturePages(Container& container, const std::vector<TexturePageRecord>& pages)
{
    ChunkBody& body = container.Chunk("TXTR");
    std::vector<Label> records, images;
    for (size_t i = 0; i < pages.size(); i++) {
        records.push_back(container.NewLabel());
        images.push_back(pages[i].image.empty() ? Label{} : container.NewLabel());
    }
    body.RefList(records);
    for (size_t i = 0; i < pages.size(); i++) {
        body.Bind(records[i]);
        body.U32(pages[i].flags);
        body.RefOrNull(images[i]);
    }
    // A second pass keeps the page records together; their references point forward to images
    // placed here.
    for (size_t i = 0; i < pages.size(); i++) {
        if (pages[i].image.empty())
            continue;
        // Aligned before binding, or the label would name the padding instead of the image.
        body.Align(4);
        body.Bind(images[i]);
        body.Bytes(pages[i].image.data(), pages[i].image.size());
    }
}

std::vector<uint8_t> RawImage(uint32_t width, uint32_t height, const std::vector<uint8_t>& rgba)
{
    // The 16 bytes are the tag and three words; a 2 x 2 image makes 32 bytes in all.
    std::vector<uint8_t> block(16 + rgba.size());
    std::memcpy(block.data(), "RAW ", 4);
    uint32_t header[3] = {width, height, 0};
    std::memcpy(block.data() + 4, header, sizeof header);
    if (!rgba.empty())
        std::memcpy(block.data() + 16, rgba.data(), rgba.size());
    return block;
}

} // namespace writer
