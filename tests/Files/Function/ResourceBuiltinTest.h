// The graphics built-in fixture with file roots, for the tests of the
// sprite and background resource built-ins: images written with libpng
// into the game's folder, saved PNG files read back with libpng, and
// surfaces cleared to a colour.
#pragma once

#include "Files/Graphics_API/Graphics_Texture.h"
#include "Files/Image/Image_Colour.h"
#include "GraphicsBuiltinTest.h"
#include "ImageMaker.h"

#include <memory>
#include <string>
#include <vector>

namespace gfxtest {

class ResourceBuiltins : public GraphicsBuiltins
{
protected:
    void SetUp() override
    {
        GraphicsBuiltins::SetUp();
        roots = std::make_unique<test::FileRoots>();
    }
    void TearDown() override
    {
        roots.reset();
        GraphicsBuiltins::TearDown();
    }

    /// Writes a PNG of 0xAARRGGBB pixels into the game's folder.
    void WritePng(const std::string& name, int width, int height, const std::vector<uint32_t>& pixels)
    {
        test::WriteBytes(roots->game + name, imagemaker::PngRgba(width, height, pixels));
    }

    /// A PNG of the save folder as 0xAARRGGBB pixels with its size; empty
    /// when there is no such file.
    std::vector<uint32_t> ReadSaved(const std::string& name, int* width, int* height)
    {
        const std::string text = test::ReadFile(roots->save + name);
        std::vector<uint8_t> rgba;
        *width = *height = 0;
        if (text.empty() || !imagemaker::ReadPngRgba({text.begin(), text.end()}, width, height, &rgba))
            return {};
        std::vector<uint32_t> pixels;
        for (size_t i = 0; i + 3 < rgba.size(); i += 4)
            pixels.push_back(static_cast<uint32_t>(rgba[i + 3]) << 24 | static_cast<uint32_t>(rgba[i]) << 16 |
                             static_cast<uint32_t>(rgba[i + 1]) << 8 | rgba[i + 2]);
        return pixels;
    }

    /// The file roots are set once the run is, and go before it.
    std::unique_ptr<test::FileRoots> roots;
};

} // namespace gfxtest
