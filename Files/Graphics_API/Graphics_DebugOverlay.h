// Screen-space drawing over the finished frame, used by the timing overlay,
// the on-screen virtual keys and the audio overlays: one unit is one pixel
// of the window, y grows downwards from the top-left corner, and depth
// testing, culling, lighting and fog are off while it is open. Text is
// drawn in the built-in debug font from one texture page through the
// shared primitive batch; nothing here allocates once the page exists.
#pragma once

#include <cstdint>

struct CTexture;

/// Saves the view and projection matrices and the pending z-enable, cull,
/// lighting and fog states, then sets the screen projection of the
/// window's client size, the identity world matrix, those four states off
/// and alpha blending on. Nothing without a graphics device.
void DebugOverlay_BeginDraw();
/// Restores what DebugOverlay_BeginDraw saved (alpha blending stays on).
void DebugOverlay_EndDraw();

/// Makes the overlay's font page when it does not exist (needs a device)
/// and sets the line height.
void DebugOverlay_InitFont();
/// The debug font's space height plus 2: the line spacing of overlay text
/// (0 until DebugOverlay_InitFont). It lives as long as the font page.
float DebugOverlay_LineHeight();
/// Releases the font page (shutdown).
void DebugOverlay_FreeFont();
/// The font page; null before DebugOverlay_InitFont made it.
CTexture* DebugOverlay_FontTexture();

/// A filled, untextured rectangle (colour 0xAARRGGBB, device order) as a
/// four-vertex strip at depth 0.
void DebugOverlay_AddQuad(float x, float y, float width, float height, uint32_t colour);
/// Draws at most n characters of text (a negative n: all of it) at (x, y)
/// scaled by (scaleX, scaleY) in an engine colour (0xAABBGGRR); a tab moves
/// to the next multiple of 64, codes above 136 are neither drawn nor
/// advance. Answers the width drawn.
float DebugOverlay_DrawText(float x, float y, float scaleX, float scaleY, uint32_t colour, const char* text, int32_t n);
/// The width of the first n characters (a negative n: all) at scale 1.
int32_t DebugOverlay_TextWidth(const char* text, int32_t n);
/// Formats (at most 2,047 characters) and draws at scale 1; the width.
float DebugOverlay_Print(float x, float y, uint32_t colour, const char* format, ...)
    __attribute__((format(printf, 4, 5)));
/// As DebugOverlay_Print, centred in `width`: x = (width + 1 - text width) / 2.
float DebugOverlay_PrintCentred(float y, int32_t width, uint32_t colour, const char* format, ...)
    __attribute__((format(printf, 4, 5)));
/// The text four times one pixel off diagonally in the outline colour,
/// then in the main colour on top; answers the width + 2.
float DebugOverlay_PrintOutlined(float x, float y, uint32_t outline, uint32_t colour, const char* format, ...)
    __attribute__((format(printf, 5, 6)));

/// An engine colour (0xAABBGGRR) in device order (0xAARRGGBB), and back.
constexpr uint32_t DebugOverlay_SwapRedBlue(uint32_t colour)
{
    return (colour & 0xFF00FF00u) | ((colour & 0xFFu) << 16) | ((colour >> 16) & 0xFFu);
}
