// Text layout and drawing.
#include "Files/Graphics/Graphics_Text.h"

#include "Files/Code/Code_Utf8.h"
#include "Files/Code/Code_Util.h"
#include "Files/Font/Font_Class.h"
#include "Files/Font/Font_Main.h"
#include "Files/Font/Maker/Font_DebugData.h"
#include "Files/Graphics/Draw_State.h"
#include "Files/Graphics_API/Graphics_Texture.h"
#include "Files/Graphics_API/Graphics_TimingBars.h"
#include "Files/Graphics_API/Texture_Table.h"

#include <cmath>
#include <memory>
#include <string>

namespace {

constexpr uint16_t CR = 13;
constexpr uint16_t LF = 10;
constexpr uint16_t SPACE = 32;
// Measured wherever a line height is needed, so the height comes from the font and not from the
// text being drawn.
constexpr uint16_t LINE_HEIGHT_TEXT[] = {'M', 0};

struct TextStateRecord
{
    int32_t currentFont = -1;
    std::unique_ptr<CFontKV> defaultFont;
    int32_t debugTexture = -1;
    int32_t hAlign = 0;
    int32_t vAlign = 0;
};

TextStateRecord& State()
{
    // Allocated once and never deleted, so no destructor touches fonts at process exit;
    // GR_Text_Shutdown releases what it holds.
    static auto* state = new TextStateRecord();
    return *state;
}

// The font of a measuring or drawing call.
CFontKV* ChooseFont()
{
    // Checked on every call: if the current font has been deleted, the default one stands in,
    // while the stored id stays as it was.
    const int32_t current = State().currentFont;
    return Font_Exists(current) ? Font_Get(current) : GR_Text_DefaultFont();
}

int32_t Separation(CFontKV* font, int32_t separation)
{
    // Only negative values select the font's height. A separation of 0 is kept and puts all lines
    // on top of each other.
    return separation < 0 ? font->TextHeight(LINE_HEIGHT_TEXT) : separation;
}

// The debug image as white pixels with its alpha (0xAARRGGBB).
CTexture* DebugImageRecord()
{
    std::vector<uint32_t> pixels(static_cast<size_t>(DEBUG_FONT_IMAGE_WIDTH) * DEBUG_FONT_IMAGE_HEIGHT);
    // The alpha byte goes to the top 8 bits over white, so alpha 128 becomes 0x80FFFFFF and the
    // text colour alone decides the tint.
    for (size_t i = 0; i < pixels.size(); ++i)
        pixels[i] = 0x00FFFFFFu | (static_cast<uint32_t>(DebugFontAlpha[i]) << 24);
    TextureImageInfo info;
    return GR_D3D_CreateTextureFromPixels(pixels.data(), DEBUG_FONT_IMAGE_WIDTH, DEBUG_FONT_IMAGE_HEIGHT, &info);
}

// Cuts the buffer in place: the character ending each line becomes 0 and the line's start offset
// is stored. The last element is the terminator and is not counted in n. A break at the very end
// adds no empty line after it.
void SplitPlain(std::vector<uint16_t>& buffer, std::vector<uint32_t>& starts)
{
    const auto n = static_cast<uint32_t>(buffer.size() - 1);
    uint32_t s = 0;
    while (s < n) {
        uint32_t e = s;
        while (e < n && buffer[e] != CR && buffer[e] != LF)
            ++e;
        uint32_t next = e + 1;
        // Two different break characters in a row count as one break, two equal ones as two. So A,
        // CR, LF, B gives lines at 0 and 3, while A, CR, CR, B gives A, an empty line and B.
        if (e < n && next < n && (buffer[next] == CR || buffer[next] == LF) && buffer[next] != buffer[e])
            ++next;
        buffer[e] = 0;
        starts.push_back(s);
        s = next;
    }
}

// Cuts the buffer in place into lines no wider than width where a break can be found, preferring
// spaces. Here only CR forces a new line. Starts are offsets because the buffer may grow and move
// during the loop; insertions happen after the starts already stored, so those stay right.
void SplitWrapped(std::vector<uint16_t>& buffer, std::vector<uint32_t>& starts, int32_t width, CFontKV* font)
{
    auto n = static_cast<uint32_t>(buffer.size() - 1);
    uint32_t s = 0;
    while (s < n) {
        // Leading spaces are skipped for measuring only: the stored line still begins at s. If
        // nothing but spaces is left, splitting ends.
        uint32_t p = s;
        while (p < n && buffer[p] == SPACE)
            ++p;
        if (p >= n)
            break;
        int64_t run = 0;
        uint32_t e = p;
        // Stops once the width is reached or passed, so the last character taken may stick out and
        // is given back below. With 8 wide characters and width 20 the run goes 8, 16, 24 and e
        // steps back from 3 to 2; an exact fit is kept.
        while (e < n && run < width && buffer[e] != CR) {
            run += font != nullptr ? font->CharWidth(buffer[e]) : 0;
            ++e;
        }
        if (run > width)
            --e;
        // Must come before the e == p test: a CR right at p is an empty line, not a character that
        // fails to fit.
        if (e < n && buffer[e] == CR) {
            buffer[e] = 0;
            starts.push_back(s);
            s = e + 1;
            continue;
        }
        // Not even one character fits, as with width 0. Ending here keeps the loop from running
        // forever; the rest of the text gets no line.
        if (e == p)
            break;
        uint32_t cut = e;
        // The line ended inside a word, so go back to the last space. For "ab cd" with 10 wide
        // characters and width 40, e is 4 at the d, k stops at 2, and the lines are "ab" and "cd".
        if (e < n && buffer[e] != SPACE) {
            uint32_t k = e - 1;
            while (k > s && buffer[k] != SPACE)
                --k;
            if (k > s) {
                cut = k;
            } else {
                // A word wider than the line is cut: a space goes in here
                // (the buffer grows by one character).
                buffer.insert(buffer.begin() + e, SPACE);
                ++n;
            }
        }
        // Drops trailing spaces by moving the cut to the first space of the run.
        while (cut > s && buffer[cut - 1] == SPACE)
            --cut;
        // Only spaces lie before the cut, as when a long word follows leading spaces. One space is
        // dropped and the word is tried again; s moves forward each time, so this ends.
        if (cut == s) {
            ++s;
            continue;
        }
        // Overwrites a space or the terminator, so no visible character is lost. In "abcde" cut at
        // 3 it is the space inserted above, giving "abc" and "de".
        buffer[cut] = 0;
        starts.push_back(s);
        s = cut + 1;
    }
}

} // namespace

void TStringList::Clear()
{
    m_starts.clear();
    m_buffer.clear();
    m_buffer.shrink_to_fit();
}

// Works on a copy because the newline conversion edits its text. The copy is decoded to 16-bit
// units, ended with 0 and given to a splitter: a negative width breaks only at line breaks, 0 or
// more also wraps. Null text leaves the list as it was; empty text gives no lines.
void Text_Split(const char* text, int32_t width, CFontKV* font, TStringList& list)
{
    if (text == nullptr)
        return;
    list.Clear();
    std::string copy(text);
    const int32_t count = ConvertHashNewlines(copy.data());
    list.m_buffer.reserve(static_cast<size_t>(count) + 1);
    for (const char* cursor = copy.c_str(); *cursor != 0;)
        list.m_buffer.push_back(static_cast<uint16_t>(Utf8_Decode(&cursor)));
    list.m_buffer.push_back(0);
    if (width < 0)
        SplitPlain(list.m_buffer, list.m_starts);
    else
        SplitWrapped(list.m_buffer, list.m_starts, width, font);
}

void GR_Text_SetFont(int32_t id)
{
    if (Font_Exists(id)) {
        State().currentFont = id;
        return;
    }
    // An unknown id selects the default font, which is built now if it does not exist yet, and is
    // remembered as -1.
    GR_Text_DefaultFont();
    State().currentFont = -1;
}

int32_t GR_Text_GetFont()
{
    return State().currentFont;
}

void GR_Text_SetHAlign(int32_t n)
{
    // 1 centres each line on x and 2 ends it at x; anything else is stored as 0, which starts it
    // there.
    State().hAlign = n == 1 || n == 2 ? n : 0;
}

void GR_Text_SetVAlign(int32_t n)
{
    State().vAlign = n == 1 || n == 2 ? n : 0;
}

int32_t GR_Text_GetHAlign()
{
    return State().hAlign;
}

int32_t GR_Text_GetVAlign()
{
    return State().vAlign;
}

CFontKV* GR_Text_DefaultFont()
{
    TextStateRecord& state = State();
    // Built on first use. The texture is registered first because the font is created with its
    // table id. The font stays owned by the state, so the pointer is good until GR_Text_Shutdown.
    if (state.defaultFont == nullptr) {
        state.debugTexture = GR_Texture_AddRecord(DebugImageRecord(), DEBUG_FONT_IMAGE_WIDTH, DEBUG_FONT_IMAGE_HEIGHT);
        state.defaultFont = std::make_unique<CFontKV>();
        state.defaultFont->CreateDebugFont(DebugFontGlyphs, DEBUG_FONT_FIRST, DEBUG_FONT_LAST, state.debugTexture);
    }
    return state.defaultFont.get();
}

void GR_Text_SplitLines(const char* text, int32_t width, TStringList& list)
{
    Text_Split(text, width, ChooseFont(), list);
}

int32_t GR_Text_Width(const char* text, int32_t /*separation*/, int32_t width)
{
    CFontKV* font = ChooseFont();
    TStringList lines;
    Text_Split(text, width, font, lines);
    int32_t widest = 0;
    for (int32_t i = 0; i < lines.Count(); ++i) {
        const int32_t w = font->TextWidth(lines.Line(i));
        if (w > widest)
            widest = w;
    }
    return widest;
}

int32_t GR_Text_Height(const char* text, int32_t separation, int32_t width)
{
    CFontKV* font = ChooseFont();
    TStringList lines;
    Text_Split(text, width, font, lines);
    if (lines.Count() == 0)
        return 0;
    const int32_t lineHeight = font->TextHeight(LINE_HEIGHT_TEXT);
    const int32_t step = separation < 0 ? lineHeight : separation;
    // The last line counts with its own height, not the step: 3 lines of height 16 at separation
    // 20 give 16 + 2 * 20 = 56.
    return lineHeight + step * (lines.Count() - 1);
}

namespace {

// Plain drawing of both forms: colours given (c != null) or the draw
// colour and alpha.
void DrawPlain(float x, float y, const char* text, int32_t separation, int32_t width, const uint32_t* colours,
               float alpha)
{
    // NOTE: the timing overlay's "Text" bar would open here; there is no
    // timing overlay yet.
    CFontKV* font = ChooseFont();
    TStringList lines;
    Text_Split(text, width, font, lines);
    const int32_t step = Separation(font, separation);
    const int32_t n = lines.Count();
    // Counts a full step for every line, the last included, so with a custom separation this
    // differs from GR_Text_Height. The half is taken in integers: step 15 and 3 lines move y up by
    // 22.
    if (State().vAlign == 1)
        y -= static_cast<float>((step * n) / 2);
    else if (State().vAlign == 2)
        y -= static_cast<float>(step * n);
    const uint32_t colour = GR_Draw_GetColour();
    const float drawAlpha = GR_Draw_GetAlpha();
    for (int32_t i = 0; i < n; ++i) {
        const uint16_t* line = lines.Line(i);
        // Empty lines draw nothing but still move y on below.
        if (*line != 0) {
            int32_t offset = 0;
            if (State().hAlign == 1)
                offset = -(font->TextWidth(line) / 2);
            else if (State().hAlign == 2)
                offset = -font->TextWidth(line);
            // Given colours go with the alpha argument; otherwise the draw colour and draw alpha
            // read above apply.
            if (colours != nullptr)
                font->DrawTextColour(x + static_cast<float>(offset), y, line, colours[0], colours[1], colours[2],
                                     colours[3], alpha);
            else
                font->DrawText(x + static_cast<float>(offset), y, line, colour, drawAlpha);
        }
        y += static_cast<float>(step);
    }
}

void DrawTurned(float x, float y, const char* text, int32_t separation, int32_t width, float xScale, float yScale,
                float angle, const uint32_t* colours, float alpha)
{
    CFontKV* font = ChooseFont();
    TStringList lines;
    Text_Split(text, width, font, lines);
    const float a = angle * 3.1415927f / 180.0f;
    const float s = std::sin(a), c = std::cos(a);
    const auto step = static_cast<float>(Separation(font, separation));
    // The way from one line to the next, turned with the text. At angle 90, s is 1 and c is 0, so
    // with step 20 and yScale 1 each line lies 20 to the right of the one before while the text
    // runs upwards.
    const float stepX = s * yScale * step, stepY = c * yScale * step;
    const auto n = static_cast<float>(lines.Count());
    if (State().vAlign == 1) {
        x -= stepX * n / 2.0f;
        y -= stepY * n / 2.0f;
    } else if (State().vAlign == 2) {
        x -= stepX * n;
        y -= stepY * n;
    }
    const uint32_t colour = GR_Draw_GetColour();
    const float drawAlpha = GR_Draw_GetAlpha();
    for (int32_t i = 0; i < lines.Count(); ++i) {
        const uint16_t* line = lines.Line(i);
        if (*line != 0) {
            // Distance along the turned line, negative to start earlier. At angle 90 with hAlign 2
            // and a scaled width of 100, d is -100 and the line starts at y + 100, so it ends at
            // y.
            float d = 0.0f;
            if (State().hAlign == 1)
                d = -(static_cast<float>(font->TextWidth(line)) * xScale * 0.5f);
            else if (State().hAlign == 2)
                d = -(static_cast<float>(font->TextWidth(line)) * xScale);
            if (colours != nullptr)
                font->DrawTextTransformedColour(x + d * c, y - d * s, line, xScale, yScale, angle, colours[0],
                                                colours[1], colours[2], colours[3], alpha);
            else
                font->DrawTextTransformed(x + d * c, y - d * s, line, xScale, yScale, angle, colour, drawAlpha);
        }
        x += stepX;
        y += stepY;
    }
}

// The timing overlay's marker of a text drawing call.
constexpr uint32_t TEXT_BAR_COLOUR = 0x00FFFF00;

} // namespace

void GR_Text_Draw(float x, float y, const char* text, int32_t separation, int32_t width)
{
    CTimingBarScope bar(TEXT_BAR_COLOUR, "Text");
    // Null colours select the draw colour and alpha, so the 0 passed as alpha is not read.
    DrawPlain(x, y, text, separation, width, nullptr, 0.0f);
}

void GR_Text_DrawTransformed(float x, float y, const char* text, int32_t separation, int32_t width, float xScale,
                             float yScale, float angle)
{
    CTimingBarScope bar(TEXT_BAR_COLOUR, "Text");
    DrawTurned(x, y, text, separation, width, xScale, yScale, angle, nullptr, 0.0f);
}

void GR_Text_DrawColour(float x, float y, const char* text, int32_t separation, int32_t width, uint32_t c1, uint32_t c2,
                        uint32_t c3, uint32_t c4, float alpha)
{
    const uint32_t colours[4] = {c1, c2, c3, c4};
    CTimingBarScope bar(TEXT_BAR_COLOUR, "Text");
    DrawPlain(x, y, text, separation, width, colours, alpha);
}

void GR_Text_DrawTransformedColour(float x, float y, const char* text, int32_t separation, int32_t width, float xScale,
                                   float yScale, float angle, uint32_t c1, uint32_t c2, uint32_t c3, uint32_t c4,
                                   float alpha)
{
    const uint32_t colours[4] = {c1, c2, c3, c4};
    CTimingBarScope bar(TEXT_BAR_COLOUR, "Text");
    DrawTurned(x, y, text, separation, width, xScale, yScale, angle, colours, alpha);
}

// Also resets the shared draw colour and alpha, not just the text settings. The default font is
// kept.
void GR_Text_Reset()
{
    TextStateRecord& state = State();
    state.currentFont = -1;
    state.hAlign = 0;
    state.vAlign = 0;
    GR_Draw_SetColour(0);
    GR_Draw_SetAlpha(1.0f);
}

void GR_Text_Shutdown()
{
    TextStateRecord& state = State();
    // The id is -1 if the default font was never built. Clearing both id and font lets
    // GR_Text_DefaultFont build them again later.
    if (state.debugTexture >= 0)
        GR_Texture_Free(state.debugTexture);
    state.debugTexture = -1;
    state.defaultFont.reset();
    GR_Text_Reset();
}
