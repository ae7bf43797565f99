// The start-up splash.
#include "Files/Graphics/Graphics_Splash.h"

#include "Files/Graphics_API/Graphics_Batch.h"
#include "Files/Graphics_API/Graphics_Device.h"
#include "Files/Graphics_API/Graphics_Texture.h"
#include "Files/Graphics_API/Graphics_Transform.h"
#include "Files/Storage/Storage_LoadSave.h"
#include "Platform/MemoryManager.h"

namespace {

constexpr char SPLASH_FILE[] = "splash.png";
constexpr float SPLASH_NEAR = 1.0f;
constexpr float SPLASH_FAR = 32000.0f;
constexpr float SPLASH_DEPTH = 1.0f;

// State kept between DrawSplash calls: filled by Load on the first drawing pass and returned to
// these defaults by a negative pass.
struct SplashRecord
{
    bool loaded = false; // tried to load (once)
    uint8_t* data = nullptr;
    int32_t size = 0;
    CTexture* texture = nullptr;
    int32_t width = 0, height = 0; // of the image
};
SplashRecord g_splash;

void Load()
{
    // Set before the attempt, so a missing or unreadable file is tried once and not again on each
    // pass.
    g_splash.loaded = true;
    g_splash.data = LoadFromBundle(SPLASH_FILE, &g_splash.size);
    if (g_splash.data == nullptr || g_splash.size <= 0)
        return;
    TextureImageInfo info;
    g_splash.texture = GR_D3D_CreateTextureFromImage(g_splash.data, static_cast<uint32_t>(g_splash.size), &info,
                                                     TEXTURE_FORMAT_DEFAULT);
    g_splash.width = info.width;
    g_splash.height = info.height;
}

} // namespace

bool SplashExists()
{
    return ExistsInBundle(SPLASH_FILE);
}

void DrawSplash(int32_t pass)
{
    // The whole record is reset, the loaded flag included, so a later drawing pass would load the
    // image again.
    if (pass < 0) {
        GR_D3D_FreeTexture(g_splash.texture);
        FreeMemory(g_splash.data);
        g_splash = SplashRecord{};
        return;
    }
    if (!g_splash.loaded)
        Load();
    // Catches a failed load as well as an empty image, and keeps the aspect division below from
    // dividing by zero.
    if (g_splash.texture == nullptr || !g_splash.texture->texture || g_splash.width < 1 || g_splash.height < 1)
        return;

    const auto windowWidth = static_cast<float>(DeviceSettings.backBufferWidth);
    const auto windowHeight = static_cast<float>(DeviceSettings.backBufferHeight);
    if (windowWidth < 1.0f || windowHeight < 1.0f)
        return;
    const float windowAspect = windowWidth / windowHeight;
    const float imageAspect = static_cast<float>(g_splash.width) / static_cast<float>(g_splash.height);
    float left = 0.0f, top = 0.0f, right = windowWidth, bottom = windowHeight;
    // Window wider than the image: bars at the sides. An 800 x 600 image in a 1600 x 900 window
    // gives a ratio of 0.75 and a margin of 0.125, so it spans x 200 to 1400 at full height, which
    // is 4:3 again.
    if (windowAspect > imageAspect) {
        const float margin = (1.0f - imageAspect / windowAspect) / 2.0f;
        left = windowWidth * margin;
        right = windowWidth * (1.0f - margin);
    } else if (windowAspect < imageAspect) {
        // Window narrower than the image: bars above and below. A 1600 x 800 image in an 800 x 800
        // window gives a margin of 0.25, so it spans y 200 to 600.
        const float margin = (1.0f - windowAspect / imageAspect) / 2.0f;
        top = windowHeight * margin;
        bottom = windowHeight * (1.0f - margin);
    }

    Matrix projection;
    Matrix_BuildOrtho(projection, windowWidth, -windowHeight, SPLASH_NEAR, SPLASH_FAR);
    // This projection is still set when the function returns; later drawing that needs another
    // must set it.
    GR_D3D_SetMatrix(MATRIX_PROJECTION, projection);
    constexpr uint32_t WHITE = 0xFFFFFFFF;
    // Four corners in order around the rectangle, as a fan needs, with texture coordinates
    // covering the whole image.
    auto* v = static_cast<VertexPosColourUV*>(
        GR_Batch_Reserve(GFX_PT_TRIANGLEFAN, g_splash.texture, VERTEX_POS_COLOUR_UV, 4));
    v[0] = {left, top, SPLASH_DEPTH, WHITE, 0.0f, 0.0f};
    v[1] = {right, top, SPLASH_DEPTH, WHITE, 1.0f, 0.0f};
    v[2] = {right, bottom, SPLASH_DEPTH, WHITE, 1.0f, 1.0f};
    v[3] = {left, bottom, SPLASH_DEPTH, WHITE, 0.0f, 1.0f};
}
