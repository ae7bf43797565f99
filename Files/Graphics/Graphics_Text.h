// Text layout and drawing: a script text becomes drawn lines. Its '#'
// marks become line breaks ("\#" a plain '#'), it is split at CR and LF or
// word-wrapped at a width, drawn in the current font (or the built-in
// debug font), aligned as a block and line by line, in one of four forms.
// It also measures text for string_width and string_height.
//
// The script's own text is never changed: the conversion works on a
// private copy. Widths are in the unscaled pixels of the font; a negative
// width means no wrapping, a negative separation the font's line height.
// Main thread only.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

class CFontKV;

/// The lines of one split: the whole text as 16-bit characters, with a
/// terminator written at the end of every line.
class TStringList
{
public:
    int32_t Count() const { return static_cast<int32_t>(m_starts.size()); }
    /// Line i (NUL-terminated).
    const uint16_t* Line(int32_t i) const { return m_buffer.data() + m_starts[static_cast<size_t>(i)]; }
    /// Deletes every line and frees the buffer.
    void Clear();

private:
    friend void Text_Split(const char* text, int32_t width, CFontKV* font, TStringList& list);
    std::vector<uint16_t> m_buffer;
    std::vector<uint32_t> m_starts;
};

/// Splits the text into the list (emptied first), measuring with the font
/// when wrapping. A null text gives no lines and leaves the list untouched.
void Text_Split(const char* text, int32_t width, CFontKV* font, TStringList& list);

/// The current font becomes id when it is a font; otherwise the default
/// font is made if missing and the current font becomes -1.
void GR_Text_SetFont(int32_t id);
int32_t GR_Text_GetFont();
/// 1 and 2 are kept, anything else becomes 0.
void GR_Text_SetHAlign(int32_t n);
void GR_Text_SetVAlign(int32_t n);
int32_t GR_Text_GetHAlign();
int32_t GR_Text_GetVAlign();
/// The built-in debug font, made (with its texture) on first need.
CFontKV* GR_Text_DefaultFont();
/// Splits with the font of the running call (the current font, else the
/// default font).
void GR_Text_SplitLines(const char* text, int32_t width, TStringList& list);

/// The widest line; 0 for no lines.
int32_t GR_Text_Width(const char* text, int32_t separation, int32_t width);
/// Line height + separation x (lines - 1); 0 for no lines.
int32_t GR_Text_Height(const char* text, int32_t separation, int32_t width);

void GR_Text_Draw(float x, float y, const char* text, int32_t separation, int32_t width);
void GR_Text_DrawTransformed(float x, float y, const char* text, int32_t separation, int32_t width, float xScale,
                             float yScale, float angle);
/// c1..c4: the top-left, top-right, bottom-right and bottom-left colours.
void GR_Text_DrawColour(float x, float y, const char* text, int32_t separation, int32_t width, uint32_t c1, uint32_t c2,
                        uint32_t c3, uint32_t c4, float alpha);
void GR_Text_DrawTransformedColour(float x, float y, const char* text, int32_t separation, int32_t width, float xScale,
                                   float yScale, float angle, uint32_t c1, uint32_t c2, uint32_t c3, uint32_t c4,
                                   float alpha);

/// Game end: current font -1, both alignments 0, draw colour black and
/// draw alpha 1.
void GR_Text_Reset();
/// Engine shutdown: the debug image's texture and the default font go,
/// then GR_Text_Reset.
void GR_Text_Shutdown();
