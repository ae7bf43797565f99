// Writes the seed files of the game-data fuzz target into the folder named
// by its argument: writer-made games that reach every reader.
#include "Files/Runner/Writer/Writer_Game.h"

#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

namespace {

using namespace writer;

bool Save(const std::string& folder, int index, const GameBuilder& game)
{
    std::string error;
    std::vector<uint8_t> bytes = game.Build(&error);
    if (bytes.empty()) {
        std::fprintf(stderr, "seed %d: %s\n", index, error.c_str());
        return false;
    }
    std::ofstream file(folder + "/seed_" + std::to_string(index) + ".win", std::ios::binary);
    file.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    return static_cast<bool>(file);
}

GameBuilder Everything()
{
    GameBuilder game;
    game.options.constants = {{"VersionMajor", "2"}, {std::nullopt, "x"}};
    game.extensions = GameExtensionPackages();
    game.scripts = {ScriptRecord{.name = "scr_a", .codeIndex = 0, .source = std::nullopt}, std::nullopt};
    CodeEntryRecord entry;
    entry.name = "gml_Script_scr_a";
    entry.words = {Instruction(OPCODE_PUSH, TYPE_VARIABLE, 0, 0xFFFF),
                   0xA0000000,
                   Instruction(OPCODE_CALL, TYPE_INT),
                   0,
                   Instruction(OPCODE_PUSH, TYPE_DOUBLE),
                   0,
                   0};
    entry.variables = {{0, "my_var"}};
    entry.functions = {{2, "scr_a"}};
    game.code = {entry, entry};
    game.texturePageEntries = {{.sourceWidth = 2, .page = 0}, {.page = 3}};
    game.texturePages = {{.flags = 1, .image = RawImage(1, 1, {1, 2, 3, 4})}, {.flags = 0, .image = {}}};
    RoomRecord room;
    room.instances = {RoomInstanceEntry{}};
    RoomRecord missing;
    missing.present = false;
    game.rooms = {room, missing};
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
    std::vector<GameBuilder> seeds = {GameBuilder{}, Everything()};
    GameBuilder old = Everything();
    old.options.oldLayout = true;
    seeds.push_back(old);
    for (uint8_t version = 8; version < 14; version++) {
        GameBuilder game;
        game.header.formatVersion = version;
        game.header.roomOrder = {0, 1, 2};
        seeds.push_back(game);
    }
    bool ok = true;
    for (size_t i = 0; i < seeds.size(); i++)
        ok = Save(folder, static_cast<int>(i), seeds[i]) && ok;
    return ok ? 0 : 1;
}
