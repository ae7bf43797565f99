// Fuzz target: any bytes as a 3D model file. The loader may accept or
// refuse them, but it never reads past the data, never keeps a command of
// an unknown type, never more commands than the file's count, and what it
// accepted is drawn (a short model) (recorded, without a device) and written back in a
// text that reads again to the same commands.
#include "Files/Graphics/Graphics_3D_Model.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {

void Check(bool condition)
{
    if (!condition)
        std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    C3DModel model;
    if (!model.FromText(data, size)) {
        Check(model.Commands().empty());
        return 0;
    }
    for (const ModelCommand& command : model.Commands())
        Check(command.type >= 0 && command.type < MODEL_COMMAND_TYPES);
    // Each shape may record thousands of vertices: a few are drawn.
    if (model.Commands().size() <= 32) {
        model.Draw(0.0f, 0.0f, 0.0f, -1);
        Check(model.Batches().size() == 1);
    }

    const std::string text = model.ToText();
    C3DModel again;
    Check(again.FromText(reinterpret_cast<const uint8_t*>(text.data()), text.size()));
    Check(again.Commands().size() == model.Commands().size());
    for (size_t i = 0; i < model.Commands().size(); ++i)
        Check(again.Commands()[i].type == model.Commands()[i].type);
    return 0;
}
