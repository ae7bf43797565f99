// Writes the seed files of the 3D model file fuzz target into the folder
// named by its argument: models of every command type written by the
// model's own writer, one with CR LF line ends and one cut short.
#include "Files/Graphics/Graphics_3D_Model.h"

#include <cstdio>
#include <fstream>
#include <string>

namespace {

bool Save(const std::string& folder, int index, const std::string& text)
{
    std::ofstream file(folder + "/seed_" + std::to_string(index), std::ios::binary);
    file << text;
    return static_cast<bool>(file);
}

} // namespace

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s FOLDER\n", argv[0]);
        return 2;
    }
    const std::string folder = argv[1];
    C3DModel all;
    all.AddCommand(ModelCommand_Make(MODEL_PRIMITIVE_BEGIN, {5}));
    for (int32_t type = MODEL_VERTEX; type <= MODEL_VERTEX_NORMAL_TEXTURE_COLOUR; ++type)
        all.AddCommand(ModelCommand_Make(type, {1, 2, 3, 0.5, 0.25, -1, 0.75, 1, 255, 1}));
    all.AddCommand(ModelCommand_Make(MODEL_PRIMITIVE_END, {}));
    for (int32_t type = MODEL_BLOCK; type <= MODEL_FLOOR; ++type)
        all.AddCommand(ModelCommand_Make(type, {0, 0, 0, 10, 10, 10, 1, 1, 1, 8}));
    const std::string text = all.ToText();

    std::string crlf;
    for (char c : text)
        crlf += c == '\n' ? std::string("\r\n") : std::string(1, c);

    bool ok = Save(folder, 0, text) && Save(folder, 1, crlf) && Save(folder, 2, text.substr(0, text.size() / 2));
    return ok ? 0 : 1;
}
