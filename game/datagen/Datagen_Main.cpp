// The game-data builder.
//
//     brimbolt_datagen --assets <folder> --fonts <folder> --output <data.win>
//                      [--header <ids.h>] [--sheet <sheet.png>]
//
// reads the asset sources of <folder> (game/assets), renders the fonts from
// the face files of the fonts folder, writes the game data to <data.win>
// and, beside it, "placeholders.txt": the assets drawn as plain stand-ins
// because their maker has no recipe yet, one name a line. --header writes
// the indexes of every asset and code entry as a C++ header (rewritten only
// when it changes), --sheet a contact sheet of every sprite.
//
//     brimbolt_datagen --sheet <sprites.txt> <sheet.png>
//
// only draws the sprites of a sprite table onto a contact sheet.
#include "game/datagen/Datagen_Build.h"
#include "game/datagen/Datagen_Png.h"
#include "game/datagen/Datagen_Sources.h"

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>

using namespace datagen;

namespace {

int SheetOnly(const std::string& table, const std::string& sheet)
{
    std::vector<std::pair<std::string, std::vector<Image>>> sprites;
    for (const SpriteSource& sprite : ReadSpriteTable(table)) {
        std::vector<Image> frames;
        if (!Art_DrawSprite(sprite.spec, frames)) {
            std::fprintf(stderr, "no recipe: %s\n", sprite.spec.name.c_str());
            continue;
        }
        sprites.emplace_back(sprite.spec.name, std::move(frames));
    }
    return WriteContactSheet(sheet, sprites) ? 0 : 1;
}

/// Writes `text` to `path` unless the file holds it already (so that what
/// includes it is not rebuilt for nothing).
bool WriteIfChanged(const std::string& path, const std::string& text)
{
    std::ifstream in(path, std::ios::binary);
    if (in) {
        std::ostringstream old;
        old << in.rdbuf();
        if (old.str() == text)
            return true;
    }
    return WriteFileBytes(path, std::vector<uint8_t>(text.begin(), text.end()));
}

int Build(const std::map<std::string, std::string>& options)
{
    Sources sources = ReadSources(options.at("--assets"), options.at("--fonts"));
    BuildResult result;
    std::string error;
    if (!BuildGameData(sources, result, error)) {
        std::fprintf(stderr, "brimbolt_datagen: %s\n", error.c_str());
        return 1;
    }
    const std::string& output = options.at("--output");
    std::string placeholders;
    for (const std::string& name : result.placeholders)
        placeholders += name + "\n";
    std::filesystem::path list = std::filesystem::path(output).parent_path() / "placeholders.txt";
    if (!WriteFileBytes(list.string(), std::vector<uint8_t>(placeholders.begin(), placeholders.end())))
        return 1;
    if (options.count("--header") != 0 && !WriteIfChanged(options.at("--header"), GeneratedHeader(sources)))
        return 1;
    if (options.count("--sheet") != 0 && !WriteContactSheet(options.at("--sheet"), result.sprites))
        return 1;
    // The game data last: the build takes its presence as success.
    if (!WriteFileBytes(output, result.gameData))
        return 1;
    std::printf("brimbolt_datagen: %zu bytes, %d texture pages, %zu placeholders\n", result.gameData.size(),
                result.pageCount, result.placeholders.size());
    return 0;
}

int Usage()
{
    std::fprintf(stderr, "usage: brimbolt_datagen --assets <folder> --fonts <folder> --output <data.win> "
                         "[--header <ids.h>] [--sheet <sheet.png>]\n"
                         "       brimbolt_datagen --sheet <sprites.txt> <sheet.png>\n");
    return 1;
}

} // namespace

int main(int argc, char** argv)
{
    try {
        if (argc == 4 && std::string(argv[1]) == "--sheet")
            return SheetOnly(argv[2], argv[3]);
        std::map<std::string, std::string> options;
        for (int i = 1; i < argc; i += 2) {
            std::string option = argv[i];
            if (i + 1 >= argc || (option != "--assets" && option != "--fonts" && option != "--output" &&
                                  option != "--header" && option != "--sheet"))
                return Usage();
            options[option] = argv[i + 1];
        }
        if (options.count("--assets") == 0 || options.count("--fonts") == 0 || options.count("--output") == 0)
            return Usage();
        return Build(options);
    } catch (const SourceError& error) {
        std::fprintf(stderr, "brimbolt_datagen: %s\n", error.what());
        return 1;
    }
}
