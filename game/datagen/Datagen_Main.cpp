// The game-data builder. For now it only draws the sprites of the sprite
// table onto a contact sheet:
//
//     brimbolt_datagen --sheet <sprites.txt> <sheet.png>
#include "game/datagen/Datagen_Png.h"

#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>

using namespace datagen;

int main(int argc, char** argv)
{
    if (argc != 4 || std::string(argv[1]) != "--sheet") {
        std::fprintf(stderr, "usage: brimbolt_datagen --sheet <sprites.txt> <sheet.png>\n");
        return 1;
    }
    std::ifstream table(argv[2]);
    if (!table) {
        std::fprintf(stderr, "cannot read %s\n", argv[2]);
        return 1;
    }
    std::vector<std::pair<std::string, std::vector<Image>>> sprites;
    std::string line;
    while (std::getline(table, line)) {
        if (line.empty() || line[0] == '#')
            continue;
        std::istringstream fields(line);
        SpriteSpec spec;
        fields >> spec.index >> spec.name >> spec.width >> spec.height >> spec.originX >> spec.originY >> spec.frames;
        std::vector<Image> frames;
        if (!Art_DrawSprite(spec, frames)) {
            std::fprintf(stderr, "no recipe: %s\n", spec.name.c_str());
            continue;
        }
        sprites.emplace_back(spec.name, std::move(frames));
    }
    return WriteContactSheet(argv[3], sprites) ? 0 : 1;
}
