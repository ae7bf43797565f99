// The screen-space bracket of overlay drawing, and its text and quads.
#include "Files/Graphics_API/Graphics_DebugOverlay.h"

#include "Files/Font/Maker/Font_DebugData.h"
#include "Files/Graphics_API/Graphics_Batch.h"
#include "Files/Graphics_API/Graphics_Device.h"
#include "Files/Graphics_API/Graphics_RenderState.h"
#include "Files/Graphics_API/Graphics_Texture.h"
#include "Files/Graphics_API/Graphics_Transform.h"
#include "Files/Graphics_API/Render_State.h"

#include <algorithm>
#include <cmath>
#include <cstdarg>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <iterator>

namespace {

constexpr float OVERLAY_NEAR = 1.0f;
constexpr float OVERLAY_FAR = 32000.0f;
// Moves overlay drawing to about the middle of the 1 to 32000 depth range, so quads at depth 0 and
// text at 0.7 both lie inside it.
constexpr float OVERLAY_Z = 16000.0f;

// The states the overlay switches off, in the order it sets them.
constexpr int32_t SAVED_STATES[] = {RENDER_CULLMODE, RENDER_ZENABLE, RENDER_LIGHTING, RENDER_FOGENABLE};

// There is one record, so brackets must not be nested: a second begin would save the overlay's own
// matrices and states over the caller's.
struct SavedRecord
{
    bool open = false;
    Matrix view, projection;
    uint32_t states[std::size(SAVED_STATES)] = {};
};
SavedRecord g_saved;

} // namespace

void DebugOverlay_BeginDraw()
{
    // Without a device, open stays false, so the matching DebugOverlay_EndDraw restores nothing.
    if (GR_Device() == nullptr)
        return;
    g_saved.open = true;
    GR_D3D_GetMatrix(MATRIX_VIEW, g_saved.view);
    GR_D3D_GetMatrix(MATRIX_PROJECTION, g_saved.projection);
    for (size_t i = 0; i < std::size(SAVED_STATES); i++)
        g_saved.states[i] = Render.RenderStateCache.GetRenderState(SAVED_STATES[i]);

    const int32_t w = DeviceSettings.backBufferWidth, h = DeviceSettings.backBufferHeight;
    const auto fw = static_cast<float>(w), fh = static_cast<float>(h);
    Matrix view;
    // Puts (0, 0) at the top left corner of the back buffer. At 1280 by 720 the shift is -640 -
    // 1/1280 across and -360 + 1/720 down; the halves are whole numbers because the division is
    // done on integers.
    Matrix_Translation(view, static_cast<float>(-(w / 2)) - 1.0f / fw, static_cast<float>(-(h / 2)) + 1.0f / fh,
                       OVERLAY_Z);
    Matrix projection;
    // The negative height turns the y axis over, so y grows downwards as in window coordinates.
    Matrix_BuildOrtho(projection, fw, -fh, OVERLAY_NEAR, OVERLAY_FAR);
    GR_D3D_SetMatrix(MATRIX_VIEW, view);
    GR_D3D_SetMatrix(MATRIX_PROJECTION, projection);
    GR_SetWorldIdentity();
    for (int32_t state : SAVED_STATES)
        Render.RenderStateCache.SetRenderState(state, 0);
    Render.RenderStateCache.SetRenderState(RENDER_ALPHABLENDENABLE, 1);
}

void DebugOverlay_EndDraw()
{
    if (!g_saved.open)
        return;
    g_saved.open = false;
    // What was drawn inside goes out with the overlay's states.
    GraphicsFlush();
    for (size_t i = 0; i < std::size(SAVED_STATES); i++)
        Render.RenderStateCache.SetRenderState(SAVED_STATES[i], g_saved.states[i]);
    GR_D3D_SetMatrix(MATRIX_PROJECTION, g_saved.projection);
    GR_D3D_SetMatrix(MATRIX_VIEW, g_saved.view);
}

//----------------------------------------------------------------------------
// Text and quads

namespace {

constexpr float TEXT_DEPTH = 0.7f;
constexpr int32_t TAB_STOP = 64;
constexpr size_t PRINT_MAX = 2047;

CTexture* g_fontTexture = nullptr;
float g_lineHeight = 0.0f;

// The glyph row of a character code; null for codes outside the table.
const uint8_t* Glyph(uint8_t code)
{
    if (code < DEBUG_FONT_FIRST || code > DEBUG_FONT_LAST)
        return nullptr;
    // As DebugOverlay_DrawText reads a row, bytes 0 and 1 are the place in the font image, 2 the
    // width and 3 the height.
    return DebugFontGlyphs[code - DEBUG_FONT_FIRST];
}

} // namespace

void DebugOverlay_InitFont()
{
    // Set before the early return, so the line height is available without a device too. It is the
    // height of the space glyph plus a gap of 2.
    g_lineHeight = static_cast<float>(Glyph(' ')[3]) + 2.0f;
    if (g_fontTexture != nullptr || GR_Device() == nullptr)
        return;
    // White pixels with the font's alpha (0xAARRGGBB), made once.
    static uint32_t pixels[DEBUG_FONT_IMAGE_WIDTH * DEBUG_FONT_IMAGE_HEIGHT];
    for (size_t i = 0; i < std::size(pixels); ++i)
        pixels[i] = 0x00FFFFFFu | (static_cast<uint32_t>(DebugFontAlpha[i]) << 24);
    TextureImageInfo info;
    g_fontTexture = GR_D3D_CreateTextureFromPixels(pixels, DEBUG_FONT_IMAGE_WIDTH, DEBUG_FONT_IMAGE_HEIGHT, &info);
}

void DebugOverlay_FreeFont()
{
    if (g_fontTexture == nullptr)
        return;
    GR_D3D_FreeTexture(g_fontTexture);
    g_fontTexture = nullptr;
}

float DebugOverlay_LineHeight()
{
    return g_lineHeight;
}

CTexture* DebugOverlay_FontTexture()
{
    return g_fontTexture;
}

void DebugOverlay_AddQuad(float x, float y, float width, float height, uint32_t colour)
{
    // The strip runs top left, top right, bottom left, bottom right. The colour goes in as given,
    // unlike in DebugOverlay_DrawText, which swaps red and blue first.
    auto* v = static_cast<VertexPosColour*>(GR_Batch_Reserve(GFX_PT_TRIANGLESTRIP, nullptr, VERTEX_POS_COLOUR, 4));
    v[0] = {x, y, 0.0f, colour};
    v[1] = {x + width, y, 0.0f, colour};
    v[2] = {x, y + height, 0.0f, colour};
    v[3] = {x + width, y + height, 0.0f, colour};
}

float DebugOverlay_DrawText(float x, float y, float scaleX, float scaleY, uint32_t colour, const char* text, int32_t n)
{
    if (text == nullptr)
        return 0.0f;
    const size_t length = std::strlen(text);
    // One reservation holds the text: a longer one is cut there.
    const size_t limit = std::min(length, static_cast<size_t>(BATCH_MAX_VERTICES / 6));
    // 65536 / 6 allows 10922 characters. A negative n means the whole text.
    const size_t count = n < 0 ? limit : std::min(limit, static_cast<size_t>(n));
    if (count == 0)
        return 0.0f;
    const uint32_t device = DebugOverlay_SwapRedBlue(colour);
    const auto reserved = static_cast<int32_t>(count * 6);
    auto* v = static_cast<VertexPosColourUV*>(
        GR_Batch_Reserve(GFX_PT_TRIANGLELIST, g_fontTexture, VERTEX_POS_COLOUR_UV, reserved));
    int32_t used = 0;
    const float startX = x;
    for (size_t i = 0; i < count; ++i) {
        const auto code = static_cast<uint8_t>(text[i]);
        if (code == '\t') {
            // Tab stops are counted from x = 0, not from the start of the text, and ignore the
            // scale: 70 goes to 128, while 64 stays.
            x = std::ceil(x / TAB_STOP) * TAB_STOP;
            continue;
        }
        const uint8_t* g = Glyph(code);
        if (g == nullptr)
            continue;
        const float w = g[2], h = g[3];
        if (code != ' ') {
            const float x2 = x + w * scaleX, y2 = y + h * scaleY;
            // The divisors have to agree with the font image's size, or the glyphs would be cut
            // from the wrong place.
            const float u1 = g[0] / 256.0f, v1 = g[1] / 128.0f;
            const float u2 = (g[0] + w) / 256.0f, v2 = (g[1] + h) / 128.0f;
            VertexPosColourUV* q = v + used;
            q[0] = {x, y, TEXT_DEPTH, device, u1, v1};
            q[1] = {x2, y, TEXT_DEPTH, device, u2, v1};
            q[2] = {x, y2, TEXT_DEPTH, device, u1, v2};
            q[3] = {x2, y, TEXT_DEPTH, device, u2, v1};
            q[4] = {x2, y2, TEXT_DEPTH, device, u2, v2};
            q[5] = {x, y2, TEXT_DEPTH, device, u1, v2};
            used += 6;
        }
        x += w * scaleX;
    }
    // Unwritten vertices would otherwise be drawn as garbage. For "a b", 18 are reserved, 12
    // written and 6 taken back. No other reservation may come in between, as the last one is what
    // shrinks.
    if (used < reserved)
        GR_Batch_Unreserve(reserved - used);
    return x - startX;
}

int32_t DebugOverlay_TextWidth(const char* text, int32_t n)
{
    if (text == nullptr)
        return 0;
    // Adds unscaled widths and does not apply tab stops, so for text with tabs or a scale it can
    // differ from what DebugOverlay_DrawText returns.
    int32_t width = 0;
    for (int32_t i = 0; text[i] != '\0' && (n < 0 || i < n); ++i) {
        if (const uint8_t* g = Glyph(static_cast<uint8_t>(text[i])))
            width += g[2];
    }
    return width;
}

float DebugOverlay_Print(float x, float y, uint32_t colour, const char* format, ...)
{
    char text[PRINT_MAX + 1];
    va_list args;
    va_start(args, format);
    std::vsnprintf(text, sizeof text, format, args);
    va_end(args);
    return DebugOverlay_DrawText(x, y, 1.0f, 1.0f, colour, text, -1);
}

float DebugOverlay_PrintCentred(float y, int32_t width, uint32_t colour, const char* format, ...)
{
    char text[PRINT_MAX + 1];
    va_list args;
    va_start(args, format);
    std::vsnprintf(text, sizeof text, format, args);
    va_end(args);
    // Integer halving keeps the text on a whole pixel: a width of 640 and a text of 101 give (640
    // + 1 - 101) / 2 = 270. A text much wider than the given width starts at a negative x.
    const auto x = static_cast<float>((width + 1 - DebugOverlay_TextWidth(text, -1)) / 2);
    return DebugOverlay_DrawText(x, y, 1.0f, 1.0f, colour, text, -1);
}

float DebugOverlay_PrintOutlined(float x, float y, uint32_t outline, uint32_t colour, const char* format, ...)
{
    char text[PRINT_MAX + 1];
    va_list args;
    va_start(args, format);
    std::vsnprintf(text, sizeof text, format, args);
    va_end(args);
    // Four copies, one pixel off along each diagonal, go down first so that the text drawn last
    // lies over them.
    for (const float dy : {-1.0f, 1.0f}) {
        for (const float dx : {-1.0f, 1.0f})
            DebugOverlay_DrawText(x + dx, y + dy, 1.0f, 1.0f, outline, text, -1);
    }
    // The 2 allows for the outline's pixel on either side.
    return DebugOverlay_DrawText(x, y, 1.0f, 1.0f, colour, text, -1) + 2.0f;
}
