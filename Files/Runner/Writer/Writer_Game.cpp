/*
 * Assembles one game-data file by passing the records to the chunk writers in a fixed order over a
 * single container, whose Finish yields the bytes.
 */
#include "Files/Runner/Writer/Writer_Game.h"

namespace writer {

std::vector<uint8_t> GameBuilder::Build(std::string* error) const
{
    Container container;
    WriteHeader(container, header);
    WriteOptions(container, options);
    WriteExtensions(container, extensions);
    WriteScripts(container, scripts);
    if (!objects.empty())
        WriteObjects(container, objects, header.formatVersion);
    WriteRooms(container, rooms, compiledCode, header.formatVersion);
    container.Chunk("DAFL");
    // Has to come before the sprites, backgrounds and fonts: they name a page entry by index and
    // are handed these labels to refer to it.
    std::vector<Label> pageEntries = WriteTexturePageEntries(container, texturePageEntries);
    if (!sprites.empty())
        WriteSprites(container, sprites, pageEntries);
    if (!backgrounds.empty())
        WriteBackgrounds(container, backgrounds, pageEntries);
    if (!fonts.empty())
        WriteFonts(container, fonts, pageEntries, fontCharMap);
    WriteCode(container, code);
    WriteTexturePages(container, texturePages);
    for (const auto& write : extraChunks)
        write(container);
    return container.Finish(error);
}

} // namespace writer
