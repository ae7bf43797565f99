#include "game/datagen/Datagen_Build.h"

#include "game/datagen/Datagen_Pack.h"
#include "game/datagen/Datagen_Placeholder.h"
#include "game/datagen/Datagen_Png.h"

#include "Files/Runner/Writer/Writer_Game.h"
#include "Files/Runner/Writer/Writer_Sound.h"

#include <algorithm>
#include <sstream>

namespace datagen {

namespace {

/// The port of view 0 in every room: the window's size.
constexpr int32_t PORT_WIDTH = 1280;
constexpr int32_t PORT_HEIGHT = 768;

/// The first id of the rooms' instances.
constexpr int32_t FIRST_INSTANCE_ID = 100001;

/// Sounds that hold silence of their own (never played), and how long.
constexpr const char* UNUSED_SOUND_PREFIX = "snd_unused_";
constexpr int32_t UNUSED_SOUND_MILLISECONDS = 50;
constexpr const char* UNUSED_SPRITE_PREFIX = "spr_unused_";

bool StartsWith(const std::string& text, const char* prefix)
{
    return text.rfind(prefix, 0) == 0;
}

/// The box of the pixels that are not fully transparent in any frame; the
/// whole image when there are none.
void AutomaticBox(const std::vector<Image>& frames, writer::SpriteRecord& record)
{
    InkBox box{record.width, record.height, -1, -1};
    for (const Image& frame : frames)
        GrowInkBox(frame, box);
    if (box.right < 0)
        box = InkBox{0, 0, record.width - 1, record.height - 1};
    record.bboxLeft = box.left;
    record.bboxTop = box.top;
    record.bboxRight = box.right;
    record.bboxBottom = box.bottom;
}

bool CheckFrames(const SpriteSpec& spec, const std::vector<Image>& frames, std::string& error)
{
    if (static_cast<int32_t>(frames.size()) != spec.frames) {
        error = spec.name + ": drawn with " + std::to_string(frames.size()) + " frames, the table has " +
                std::to_string(spec.frames);
        return false;
    }
    for (const Image& frame : frames) {
        if (frame.width != spec.width || frame.height != spec.height ||
            frame.rgba.size() != static_cast<size_t>(frame.width) * static_cast<size_t>(frame.height) * 4) {
            error = spec.name + ": a frame drawn at " + std::to_string(frame.width) + " x " +
                    std::to_string(frame.height) + ", the table has " + std::to_string(spec.width) + " x " +
                    std::to_string(spec.height);
            return false;
        }
    }
    return true;
}

bool CheckFont(const FontSpec& spec, const BakedFont& font, std::string& error)
{
    const Image& page = font.page;
    bool pageOk = page.width > 0 && page.height > 0 &&
                  page.rgba.size() == static_cast<size_t>(page.width) * static_cast<size_t>(page.height) * 4;
    bool glyphsOk = static_cast<int32_t>(font.glyphs.size()) == spec.last - spec.first + 1;
    for (size_t i = 0; glyphsOk && i < font.glyphs.size(); i++) {
        const BakedGlyph& glyph = font.glyphs[i];
        glyphsOk = glyph.character == spec.first + static_cast<int32_t>(i) && glyph.x >= 0 && glyph.y >= 0 &&
                   glyph.width >= 0 && glyph.height >= 0 && glyph.x + glyph.width <= page.width &&
                   glyph.y + glyph.height <= page.height;
    }
    if (!pageOk || !glyphsOk)
        error = spec.name + ": the rendered font lacks a page or a glyph of " + std::to_string(spec.first) + ".." +
                std::to_string(spec.last);
    return pageOk && glyphsOk;
}

} // namespace

bool BuildGameData(const Sources& sources, BuildResult& result, std::string& error)
{
    result = BuildResult{};
    writer::GameBuilder game;

    // The content, each asset from its maker or a stand-in.
    std::vector<std::vector<Image>> spriteFrames(sources.sprites.size());
    for (size_t i = 0; i < sources.sprites.size(); i++) {
        const SpriteSpec& spec = sources.sprites[i].spec;
        if (StartsWith(spec.name, UNUSED_SPRITE_PREFIX)) {
            Placeholder_Empty(spec, spriteFrames[i]);
        } else if (!Art_DrawSprite(spec, spriteFrames[i])) {
            Placeholder_Sprite(spec, spriteFrames[i]);
            result.placeholders.push_back(spec.name);
        }
        if (!CheckFrames(spec, spriteFrames[i], error))
            return false;
    }
    std::vector<Image> backgrounds(sources.backgrounds.size());
    for (size_t i = 0; i < sources.backgrounds.size(); i++) {
        const BackgroundSpec& spec = sources.backgrounds[i];
        if (!Art_DrawBackground(spec, backgrounds[i])) {
            Placeholder_Background(spec, backgrounds[i]);
            result.placeholders.push_back(spec.name);
        }
        if (backgrounds[i].width != spec.width || backgrounds[i].height != spec.height ||
            backgrounds[i].rgba.size() != static_cast<size_t>(spec.width) * static_cast<size_t>(spec.height) * 4) {
            error = spec.name + ": drawn at another size than the table's";
            return false;
        }
    }
    std::vector<BakedFont> fonts(sources.fonts.size());
    for (size_t i = 0; i < sources.fonts.size(); i++) {
        const FontSpec& spec = sources.fonts[i];
        if (!Font_Bake(spec, fonts[i])) {
            Placeholder_Font(spec, fonts[i]);
            result.placeholders.push_back(spec.name);
        }
        if (!CheckFont(spec, fonts[i], error))
            return false;
    }
    std::vector<std::optional<std::vector<uint8_t>>> waves;
    std::vector<std::optional<writer::SoundRecord>> sounds;
    for (const SoundSpec& spec : sources.sounds) {
        std::vector<int16_t> samples;
        int32_t frequency = 0;
        if (StartsWith(spec.name, UNUSED_SOUND_PREFIX)) {
            Silence(UNUSED_SOUND_MILLISECONDS, samples, frequency);
        } else if (!Synth_MakeSound(spec, samples, frequency)) {
            Placeholder_Sound(samples, frequency);
            result.placeholders.push_back(spec.name);
        }
        if (frequency <= 0 || samples.empty()) {
            error = spec.name + ": synthesised without samples";
            return false;
        }
        waves.emplace_back(writer::WaveFile(samples, 1, frequency));
        sounds.emplace_back(
            writer::SoundRecord{.name = spec.name, .fileName = spec.name + ".wav", .audioIndex = spec.index});
    }

    // Texture pages: sprite frames trimmed; backgrounds and font pages
    // whole (a background tiles by its page entry, glyphs are placed by
    // their page coordinates).
    TexturePacker packer;
    std::vector<std::vector<int32_t>> frameEntries(spriteFrames.size());
    for (size_t i = 0; i < spriteFrames.size(); i++)
        for (const Image& frame : spriteFrames[i])
            frameEntries[i].push_back(packer.Add(frame, true));
    std::vector<int32_t> backgroundEntries;
    for (const Image& image : backgrounds)
        backgroundEntries.push_back(packer.Add(image, false));
    std::vector<int32_t> fontEntries;
    for (const BakedFont& font : fonts)
        fontEntries.push_back(packer.Add(font.page, false));
    std::vector<Image> pages;
    if (!packer.Pack(game.texturePageEntries, pages)) {
        error = "an image is larger than a texture page";
        return false;
    }
    for (const Image& page : pages) {
        std::vector<uint8_t> png = EncodePng(page);
        if (png.empty()) {
            error = "a texture page could not be encoded as PNG";
            return false;
        }
        game.texturePages.push_back(writer::TexturePageRecord{.flags = 0, .image = std::move(png)});
    }
    result.pageCount = static_cast<int32_t>(pages.size());

    for (size_t i = 0; i < sources.sprites.size(); i++) {
        const SpriteSource& sprite = sources.sprites[i];
        writer::SpriteRecord record;
        record.name = sprite.spec.name;
        record.width = sprite.spec.width;
        record.height = sprite.spec.height;
        record.originX = sprite.spec.originX;
        record.originY = sprite.spec.originY;
        record.bboxMode = sprite.bboxMode;
        record.frames = frameEntries[i];
        switch (sprite.bboxMode) {
        case BBOX_MANUAL:
            record.bboxLeft = sprite.left;
            record.bboxTop = sprite.top;
            record.bboxRight = sprite.right;
            record.bboxBottom = sprite.bottom;
            break;
        case BBOX_FULL:
            record.bboxRight = record.width - 1;
            record.bboxBottom = record.height - 1;
            break;
        default:
            AutomaticBox(spriteFrames[i], record);
            break;
        }
        game.sprites.push_back(std::move(record));
        result.sprites.emplace_back(sprite.spec.name, std::move(spriteFrames[i]));
    }
    for (size_t i = 0; i < sources.backgrounds.size(); i++)
        game.backgrounds.emplace_back(
            writer::BackgroundRecord{.name = sources.backgrounds[i].name, .pageEntry = backgroundEntries[i]});
    for (size_t i = 0; i < sources.fonts.size(); i++) {
        const FontSpec& spec = sources.fonts[i];
        writer::FontRecord record;
        record.name = spec.name;
        record.face = spec.faceName;
        record.size = spec.pixelSize;
        record.bold = spec.bold;
        record.first = static_cast<uint16_t>(spec.first);
        record.charset = 1;
        record.antialias = 2;
        record.last = spec.last;
        record.pageEntry = fontEntries[i];
        for (const BakedGlyph& glyph : fonts[i].glyphs)
            record.glyphs.push_back(writer::FontGlyphRecord{glyph.character, glyph.x, glyph.y, glyph.width,
                                                            glyph.height, glyph.shift, glyph.offset});
        game.fonts.emplace_back(std::move(record));
    }
    game.extraChunks.push_back([&](writer::Container& container) {
        writer::WriteSounds(container, sounds);
        writer::WriteAudioGroups(container, {});
        writer::WriteAudio(container, waves);
    });

    // The world: objects, rooms, scripts, the extension packages, header.
    for (const ObjectSource& object : sources.objects) {
        writer::ObjectRecord record;
        record.name = object.name;
        record.sprite = object.sprite;
        record.visible = object.visible;
        record.solid = object.solid;
        record.depth = object.depth;
        record.parent = object.parent;
        for (const EventSource& event : object.events)
            record.events.push_back(writer::ObjectEventRecord{event.type, event.number, event.codeEntry, {}});
        game.objects.push_back(std::move(record));
    }
    int32_t nextId = FIRST_INSTANCE_ID;
    game.rooms.clear();
    game.header.roomOrder.clear();
    for (const RoomSource& room : sources.rooms) {
        writer::RoomRecord record;
        record.name = room.name;
        record.width = room.width;
        record.height = room.height;
        record.speed = 30;
        record.colour = room.colour;
        record.showColour = true;
        record.creationCodeIndex = room.creationEntry;
        record.viewsEnabled = true;
        writer::RoomViewRecord& view = record.views[0];
        view.visible = true;
        view.wView = room.viewWidth;
        view.hView = room.viewHeight;
        view.wPort = PORT_WIDTH;
        view.hPort = PORT_HEIGHT;
        if (room.background >= 0) {
            writer::RoomBackgroundRecord& background = record.backgrounds[0];
            background.visible = true;
            background.background = room.background;
        }
        for (const InstanceSource& instance : room.instances)
            record.instances.push_back(
                writer::RoomInstanceEntry{.x = instance.x, .y = instance.y, .object = instance.object, .id = nextId++});
        game.rooms.push_back(std::move(record));
        game.header.roomOrder.push_back(room.index);
    }
    game.header.lastInstanceId = static_cast<uint32_t>(nextId - 1);
    for (const ScriptSource& script : sources.scripts)
        game.scripts.emplace_back(
            writer::ScriptRecord{.name = script.name, .codeIndex = script.codeEntry, .source = std::nullopt});
    game.extensions = writer::GameExtensionPackages();

    result.gameData = game.Build(&error);
    return !result.gameData.empty();
}

std::string GeneratedHeader(const Sources& sources)
{
    std::ostringstream out;
    out << "// Generated by brimbolt_datagen from game/assets: the index of every asset,\n"
           "// script and code entry of the game data. Do not edit.\n"
           "#pragma once\n\n#include <cstdint>\n\nnamespace game::asset {\n\n";
    auto list = [&](const char* title, const auto& items, auto name) {
        out << "// " << title << "\n";
        for (const auto& item : items) {
            auto [text, index] = name(item);
            out << "constexpr int32_t " << text << " = " << index << ";\n";
        }
        out << "\n";
    };
    list("Sprites", sources.sprites, [](const SpriteSource& s) { return std::make_pair(s.spec.name, s.spec.index); });
    list("Backgrounds", sources.backgrounds, [](const BackgroundSpec& s) { return std::make_pair(s.name, s.index); });
    list("Fonts", sources.fonts, [](const FontSpec& s) { return std::make_pair(s.name, s.index); });
    list("Sounds", sources.sounds, [](const SoundSpec& s) { return std::make_pair(s.name, s.index); });
    list("Objects", sources.objects, [](const ObjectSource& s) { return std::make_pair(s.name, s.index); });
    list("Rooms", sources.rooms, [](const RoomSource& s) { return std::make_pair(s.name, s.index); });
    out << "} // namespace game::asset\n\nnamespace game::script {\n\n";
    list("Scripts", sources.scripts, [](const ScriptSource& s) { return std::make_pair(s.name, s.index); });
    out << "} // namespace game::script\n\nnamespace game::code {\n\n"
        << "constexpr int32_t ENTRY_COUNT = " << sources.codeEntries.size() << ";\n\n";
    for (size_t i = 0; i < sources.codeEntries.size(); i++)
        out << "constexpr int32_t " << sources.codeEntries[i] << " = " << i << ";\n";
    out << "\n// The trace names, in entry order.\nconstexpr const char* TRACE_NAMES[ENTRY_COUNT] = {\n";
    for (const std::string& name : sources.codeEntries)
        out << "    \"" << name << "\",\n";
    out << "};\n\n} // namespace game::code\n";
    return out.str();
}

} // namespace datagen
