// Fuzz target: any bytes as a vector block, read as a ".qrs" file or from
// the game data (the input's length picks), then every frame drawn with the
// fringe on into the batch of a run without a device. A malformed block
// must be refused without reading outside it; a block that was read must
// draw without indexing outside its model.
#include "Files/Sprite/Sprite_Class.h"
#include "Files/Sprite/Sprite_Vector.h"

#include "fuzz_quiet.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerInitialize(int* /*argc*/, char*** /*argv*/)
{
    fuzz::Silence();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    CSprite sprite;
    sprite.precise = (size & 2) != 0;
    if (!sprite.ParseVectorData(data, size, 3, 4, (size & 1) != 0))
        return 0;
    sprite.kind = SPRITE_KIND_VECTOR;
    VectorSettings.antiAlias = true;
    for (int32_t frame = 0; frame < sprite.frameCount && frame < 8; ++frame)
        sprite.DrawVector(frame, 1, 2, 10, 10, 1.5f, -2, 30, 0xFFFFFF, 0.5f);
    sprite.DrawVectorTiled(0, 0, 0, 1, 1, 0, 0, 40, 40, 0xFFFFFF, 1);
    return 0;
}
