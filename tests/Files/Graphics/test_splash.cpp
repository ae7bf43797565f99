// The start-up splash drawn on a headless device: "splash.png" from the
// game's folder over the window, its aspect kept and the margins black.
#include "GraphicsTestSupport.h"
#include "ImageMaker.h"

#include "Files/Graphics/Draw_State.h"
#include "Files/Graphics/Graphics_Splash.h"
#include "Files/Graphics_API/Graphics_Batch.h"
#include "Files/Graphics_API/Graphics_Frame.h"
#include "Files/Graphics_API/Graphics_ImageDecoder.h"
#include "Files/Graphics_API/Graphics_Texture.h"
#include "Files/Image/Image_Decode.h"
#include "TestSupport.h"

#include <fstream>
#include <optional>

namespace {

using gfxtest::BackBufferPixel;

class Splash : public gfxtest::HeadlessRun
{
protected:
    void SetUp() override
    {
        HeadlessRun::SetUp();
        StartGraphics(32, 16);
        Image_InstallDecoder();
        // After the run's settings were reset: the game's folder is set here.
        roots.emplace();
    }
    void TearDown() override
    {
        DrawSplash(-1);
        GR_D3D_SetImageDecoder(nullptr);
        roots.reset();
        HeadlessRun::TearDown();
    }

    void Write(const std::vector<uint8_t>& file)
    {
        std::ofstream out(roots->game + "splash.png", std::ios::binary);
        out.write(reinterpret_cast<const char*>(file.data()), static_cast<std::streamsize>(file.size()));
    }

    static void DrawOnce()
    {
        Start_Frame();
        GR_Draw_Clear(0xff000000);
        DrawSplash(0);
        GraphicsFlush();
    }

    std::optional<test::FileRoots> roots;
};

TEST_F(Splash, ANarrowImageIsCentredBetweenBlackMargins)
{
    EXPECT_FALSE(SplashExists());
    DrawOnce(); // no file: nothing drawn
    EXPECT_EQ(BackBufferPixel(16, 8), 0xFF000000u);
    DrawSplash(-1);

    // A square image in a window twice as wide: it spans x 8..24.
    Write(imagemaker::PngRgba(2, 2, std::vector<uint32_t>(4, 0xFF00FF00)));
    EXPECT_TRUE(SplashExists());
    DrawOnce();
    EXPECT_EQ(BackBufferPixel(4, 8), 0xFF000000u);
    EXPECT_EQ(BackBufferPixel(9, 0), 0xFF00FF00u);
    EXPECT_EQ(BackBufferPixel(22, 15), 0xFF00FF00u);
    EXPECT_EQ(BackBufferPixel(27, 8), 0xFF000000u);
}

TEST_F(Splash, AnImageOfTheWindowsShapeFillsIt)
{
    // Left half red, right half blue.
    Write(imagemaker::PngRgba(2, 1, {0xFFFF0000, 0xFF0000FF}));
    DrawOnce();
    EXPECT_EQ(BackBufferPixel(0, 0), 0xFFFF0000u);
    EXPECT_EQ(BackBufferPixel(31, 15), 0xFF0000FFu);
}

TEST_F(Splash, AnUnreadableFileDrawsNothing)
{
    Write({'n', 'o', 't', ' ', 'a', 'n', ' ', 'i', 'm', 'a', 'g', 'e'});
    DrawOnce();
    EXPECT_EQ(BackBufferPixel(16, 8), 0xFF000000u);
}

} // namespace
