// A whole game-data file from records. The defaults make a minimal valid
// game: a version-14 header, the options in the new layout, one room and
// nothing else (no objects, scripts, code or textures); callers change only
// what they need.
//
//     writer::GameBuilder game;
//     game.options.constants = {{"VersionMajor", "2"}};
//     std::vector<uint8_t> file = game.Build();
#pragma once

#include "Files/Runner/Writer/Writer_Background.h"
#include "Files/Runner/Writer/Writer_Code.h"
#include "Files/Runner/Writer/Writer_Container.h"
#include "Files/Runner/Writer/Writer_Extension.h"
#include "Files/Runner/Writer/Writer_Font.h"
#include "Files/Runner/Writer/Writer_Header.h"
#include "Files/Runner/Writer/Writer_Object.h"
#include "Files/Runner/Writer/Writer_Options.h"
#include "Files/Runner/Writer/Writer_Room.h"
#include "Files/Runner/Writer/Writer_Script.h"
#include "Files/Runner/Writer/Writer_Sprite.h"
#include "Files/Runner/Writer/Writer_Texture.h"

#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace writer {

class GameBuilder
{
public:
    HeaderRecord header;
    OptionsRecord options;
    std::vector<std::optional<ExtensionPackageRecord>> extensions;
    std::vector<std::optional<ScriptRecord>> scripts;
    std::vector<CodeEntryRecord> code; // empty: CODE, VARI and FUNC of length 0
    std::vector<TexturePageEntryRecord> texturePageEntries;
    std::vector<TexturePageRecord> texturePages;
    /// Empty: no SPRT chunk. Frames name texturePageEntries by index.
    std::vector<SpriteRecord> sprites;
    /// Empty: no BGND chunk. Each names texturePageEntries by index.
    std::vector<std::optional<BackgroundRecord>> backgrounds;
    /// Empty: no FONT chunk. Each names texturePageEntries by index.
    std::vector<std::optional<FontRecord>> fonts;
    std::array<uint16_t, 256> fontCharMap = DefaultFontCharMap();
    std::vector<ObjectRecord> objects;
    /// Code is given by code-entry index (a compiled game) rather than text.
    bool compiledCode = true;
    std::vector<RoomRecord> rooms = {RoomRecord{}};

    /// Writers of further chunks (those of other modules), run in order
    /// after the chunks above are written.
    std::vector<std::function<void(Container&)>> extraChunks;

    /// The file; empty (with `error` set) when a reference cannot be
    /// resolved.
    std::vector<uint8_t> Build(std::string* error = nullptr) const;
};

} // namespace writer
