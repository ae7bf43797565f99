/*
 * Fills the BGND chunk through WriteTable: each filled slot becomes a name reference, three flags
 * widened to 32-bit 0 or 1, and a page entry that WritePageEntryRef looks up among the labels.
 */
#include "Files/Runner/Writer/Writer_Background.h"

#include "Files/Runner/Writer/Writer_Texture.h"

namespace writer {

void WriteBackgrounds(Container& container, const std::vector<std::optional<BackgroundRecord>>& backgrounds,
                      const std::vector<Label>& pageEntries)
{
    ChunkBody& body = container.Chunk("BGND");
    WriteTable(container, body, backgrounds, [&](const BackgroundRecord& background) {
        body.String(background.name);
        body.U32(background.transparent ? 1 : 0);
        body.U32(background.smooth ? 1 : 0);
        body.U32(background.preload ? 1 : 0);
        WritePageEntryRef(body, pageEntries, background.pageEntry);
    });
}

} // namespace writer
