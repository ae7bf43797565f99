// The pixels of the last frame the game drew, read back from the
// application surface.
#pragma once

#include "Files/Graphics_API/Graphics_Surface.h"
#include "Files/Graphics_API/Texture_Table.h"
#include "Platform/MemoryManager.h"
#include "tests/game/LevelRunSupport.h"

#include <cstddef>
#include <cstdint>
#include <vector>

namespace test {

struct Frame
{
    std::vector<uint32_t> pixels;
    int32_t width = 0, height = 0;
};

/// The last frame, read through any instance (for the application
/// surface's id); empty when it cannot be read.
inline Frame LastFrame(CInstance* any)
{
    Frame frame;
    CSurface* surface = Surface_Find(static_cast<int32_t>(Var(any, game::VAR_application_surface)));
    if (surface == nullptr)
        return frame;
    uint32_t* pixels =
        GR_D3D_GetTexturePixels(GR_Texture_GetRecord(surface->texture), 0, 0, surface->width, surface->height);
    if (pixels == nullptr)
        return frame;
    frame.width = surface->width;
    frame.height = surface->height;
    frame.pixels.assign(pixels, pixels + static_cast<size_t>(frame.width) * static_cast<size_t>(frame.height));
    FreeMemory(pixels);
    return frame;
}

} // namespace test
