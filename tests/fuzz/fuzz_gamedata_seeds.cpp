// Writes the seed files of the game-data fuzz target into the folder named
// by its argument: writer-made games that reach every reader, and the
// hostile shapes the loader must refuse (records shared between slots,
// window sizes and room orders no game can have).
#include "Files/Runner/Writer/Writer_Game.h"
#include "Files/Runner/Writer/Writer_Shader.h"
#include "Files/Runner/Writer/Writer_Sound.h"
#include "Files/Runner/Writer/Writer_Sprite.h"
#include "tests/Files/Runner/HostileGames.h"
#include "tests/support/SkeletonFixture.h"

#include <climits>
#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

namespace {

using namespace writer;

// The state returned after the write also covers a file that could not be opened, since writing to
// an unopened stream leaves it failed. The folder must already exist, as the stream does not
// create it.
bool Save(const std::string& folder, int index, const std::vector<uint8_t>& bytes)
{
    if (bytes.empty()) {
        std::fprintf(stderr, "seed %d: the writer made nothing\n", index);
        return false;
    }
    std::ofstream file(folder + "/seed_" + std::to_string(index) + ".win", std::ios::binary);
    file.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    return static_cast<bool>(file);
}

// Returns the builder rather than bytes, so that main can change an option before it calls Build.
GameBuilder Everything()
{
    GameBuilder game;
    game.options.constants = {{"VersionMajor", "2"}, {std::nullopt, "x"}};
    game.extensions = GameExtensionPackages();
    game.scripts = {ScriptRecord{.name = "scr_a", .codeIndex = 0, .source = std::nullopt}, std::nullopt};
    CodeEntryRecord entry;
    entry.name = "script_scr_a";
    // Seven words: a push and its operand word (0 and 1), a call and its operand (2 and 3), and a
    // push of a double with its 64-bit value (4 to 6).
    entry.words = {Instruction(OPCODE_PUSH, TYPE_VARIABLE, 0, 0xFFFF),
                   0xA0000000,
                   Instruction(OPCODE_CALL, TYPE_INT),
                   0,
                   Instruction(OPCODE_PUSH, TYPE_DOUBLE),
                   0,
                   0};
    // These references name positions in the words above, 0 for the variable push and 2 for the
    // call, so they must move with the instructions.
    entry.variables = {{0, "my_var"}};
    entry.functions = {{2, "scr_a"}};
    game.code = {entry, entry};
    // The second entry names page 3, though only pages 0 and 1 are listed below.
    game.texturePageEntries = {{.sourceWidth = 2, .page = 0}, {.page = 3}};
    game.texturePages = {{.flags = 1, .image = RawImage(1, 1, {1, 2, 3, 4})}, {.flags = 0, .image = {}}};
    SpriteRecord sprite;
    sprite.name = "spr_a";
    sprite.width = 9;
    sprite.height = 2;
    // 0 and 1 match the two texture page entries above; the -1 between them matches none.
    sprite.frames = {0, -1, 1};
    // One mask for three frames, with 9 x 2 = 18 bytes, one for each pixel.
    sprite.masks = {std::vector<uint8_t>(18, 1)};
    SpriteRecord vector;
    vector.name = "spr_vector";
    vector.special = 1;
    vector.block = {0, 0, 0, 0};
    SpriteRecord skeleton;
    skeleton.name = "spr_skeleton";
    skeleton.special = 2;
    skeleton.block = SkeletonBlock(skeletonfixture::JSON, skeletonfixture::ATLAS, {}, 64, 32);
    SpriteRecord absent;
    absent.present = false;
    game.sprites = {sprite, absent, vector, skeleton};
    game.backgrounds = {BackgroundRecord{.name = "bg_a", .transparent = true, .pageEntry = 0}, std::nullopt,
                        BackgroundRecord{.name = "bg_none", .preload = true}};
    RoomRecord room;
    room.instances = {RoomInstanceEntry{}};
    RoomRecord missing;
    missing.present = false;
    game.rooms = {room, missing};
    // The lambda captures nothing and makes its records itself, so it can still run after this
    // function has returned.
    game.extraChunks.push_back([](Container& container) {
        ShaderRecord plain =
            ShaderRecord::Compiled("sh_tint", "float4 main(float4 p : POSITION) : POSITION { return p; }",
                                   "float4 tint; float4 main() : COLOR0 { return tint; }");
        plain.attributes = {"in_Position", "in_Colour"};
        ShaderRecord extended = ShaderRecord::Compiled("sh_blocks", "v", "");
        extended.layoutVersion = 2;
        extended.precompiled[1] = {1, 2, 3};
        extended.extraData[0] = {4, 5};
        WriteShaders(container, {plain, std::nullopt, extended});
        // snd_a points at audio entry 1, the wave below; snd_b points at entry 0, which is left
        // empty there.
        WriteSounds(container, {SoundRecord{.name = "snd_a", .fileName = "snd_a.wav", .audioIndex = 1}, std::nullopt,
                                SoundRecord{.name = "snd_b", .kind = 102, .group = 1, .audioIndex = 0}});
        WriteAudioGroups(container, {"audiogroup_default", "music"});
        WriteAudio(container, {std::nullopt, WaveFile({0, 100, -100, 0}, 1, 22050)});
    });
    return game;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s <folder>\n", argv[0]);
        return 2;
    }
    std::string folder = argv[1];
    std::vector<std::vector<uint8_t>> seeds = {GameBuilder{}.Build(), Everything().Build()};
    GameBuilder old = Everything();
    old.options.oldLayout = true;
    seeds.push_back(old.Build());
    // Versions 8 to 13, six seeds. The three rooms are needed so that the order 0, 1, 2 names
    // rooms that exist.
    for (uint8_t version = 8; version < 14; version++) {
        GameBuilder game;
        game.header.formatVersion = version;
        game.header.roomOrder = {0, 1, 2};
        game.rooms.resize(3);
        seeds.push_back(game.Build());
    }
    // Each under the fuzzer's length limit of 64 KiB.
    seeds.push_back(hostile::SharedExtensionRecords(2000));
    seeds.push_back(hostile::SharedRoomRecords(3000, 500));
    seeds.push_back(hostile::SharedTexturePages(2000, 16 * 1024));
    // Zero, negative and smallest-int widths, one just above 16384, then a bad height beside an
    // ordinary width.
    for (auto [width, height] : {std::pair{0, 768}, {-1, 768}, {INT_MIN, 768}, {16385, 768}, {1280, INT_MIN}})
        seeds.push_back(hostile::WindowOf(width, height));
    // In the third order the 605 follows a 0, so a check of the first entry alone would not see
    // it.
    for (const std::vector<int32_t>& order : {std::vector<int32_t>{}, std::vector<int32_t>{-1},
                                              std::vector<int32_t>{0, 605}, std::vector<int32_t>{INT_MAX}})
        seeds.push_back(hostile::RoomOrderOf(order));
    bool ok = true;
    // Save stands before "&& ok" so that a failed seed does not stop the later ones from being
    // written. File numbers follow the order of the pushes, seed_0 to seed_20, so a seed added in
    // the middle renumbers those after it.
    for (size_t i = 0; i < seeds.size(); i++)
        ok = Save(folder, static_cast<int>(i), seeds[i]) && ok;
    return ok ? 0 : 1;
}
