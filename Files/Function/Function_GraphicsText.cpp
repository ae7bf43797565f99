/*
 * Adapters between script calls and the text layer: each F_ function takes its arguments from args
 * by position, converts them and passes them to a GR_Text_ call. Text to draw goes through
 * Graphics_ArgumentText, which keeps a converted string alive until that call has returned. The
 * measuring built-ins share two helpers that receive the GR_Text_ function to run as a pointer;
 * one insists on a String, the other takes any value. Font and alignment are handed straight on,
 * so no state is kept here.
 */
#include "Files/Function/Function_GraphicsText.h"

#include "Files/Code/Code_Error.h"
#include "Files/Exec/Exec_LooseArgs.h"
#include "Files/Function/Function_Math.h"
#include "Files/Graphics/Graphics_Text.h"
#include "Platform/MemoryManager.h"

namespace {

// The text a value draws as: a String's own text, anything else its text
// form, made for the call and freed with this object. A missing argument is
// no text (nothing is drawn or measured).
class Graphics_ArgumentText
{
public:
    // With index at or past argc both pointers stay null, so Get() returns null and the draw or
    // measure call receives a null text.
    Graphics_ArgumentText(int argc, const ScriptValue* args, int index)
    {
        if (index >= argc)
            return;
        const ScriptValue& value = args[index];
        if (value.Kind() == VALUE_STRING) {
            // Borrowed from the argument, so this object must not outlive args. m_owned stays
            // null, which keeps the destructor from freeing the script's own string.
            m_text = value.str;
        } else {
            // The converted text belongs to this object. It is held in m_owned as well as m_text
            // because only m_owned is passed to FreeMemory.
            m_owned = ValueToString(value);
            m_text = m_owned;
        }
    }
    ~Graphics_ArgumentText() { FreeMemory(m_owned); }
    // A copy would share m_owned, and both destructors would free the same buffer.
    Graphics_ArgumentText(const Graphics_ArgumentText&) = delete;
    Graphics_ArgumentText& operator=(const Graphics_ArgumentText&) = delete;

    // The pointer is good only while this object lives, so callers keep the object in a named
    // local until the text call is done.
    const char* Get() const { return m_text; }

private:
    // Points either into the argument or at m_owned; it is never freed through this pointer.
    const char* m_text = nullptr;
    char* m_owned = nullptr;
};

// A script colour: rounded, halves to even.
uint32_t Colour(int argc, const ScriptValue* args, int index)
{
    // The cast keeps the low 32 bits, so -1 becomes 0xFFFFFFFF.
    return static_cast<uint32_t>(LooseInt(argc, args, index));
}

// string_width and string_height: -1 and the report unless the argument is
// exactly a String.
void MeasureString(ScriptValue* result, int argc, const ScriptValue* args, const char* report,
                   int32_t (*measure)(const char*, int32_t, int32_t))
{
    // Set before the check, so the reporting path can simply return with -1 in place; a successful
    // measurement overwrites it.
    SetReal(result, -1.0);
    if (!ArgIsKind(argc, args, 0, VALUE_STRING)) {
        ReportError(report, false);
        return;
    }
    // The kind check above is what makes reading str directly valid. The two -1 values mean that
    // no separation or width is given.
    SetReal(result, measure(args[0].str, -1, -1));
}

// string_width_ext and string_height_ext: the text as draw_text would draw
// it.
void MeasureText(ScriptValue* result, int argc, const ScriptValue* args,
                 int32_t (*measure)(const char*, int32_t, int32_t))
{
    const Graphics_ArgumentText text(argc, args, 0);
    // Separation and width come from arguments 1 and 2, as the text is argument 0 here and not
    // argument 2 as in the draw forms.
    SetReal(result, measure(text.Get(), LooseRound32(argc, args, 1), LooseRound32(argc, args, 2)));
}

} // namespace

// ---------------------------------------------------------------------------
// Font and alignment
// ---------------------------------------------------------------------------

void F_DrawSetFont(ScriptValue*, CInstance*, CInstance*, int argc, ScriptValue* args)
{
    // Rounding down means 2.9 selects font 2, and -0.5 becomes -1 rather than 0.
    GR_Text_SetFont(LooseFloor32(argc, args, 0));
}

void F_DrawSetHAlign(ScriptValue*, CInstance*, CInstance*, int argc, ScriptValue* args)
{
    GR_Text_SetHAlign(LooseFloor32(argc, args, 0));
}

void F_DrawSetVAlign(ScriptValue*, CInstance*, CInstance*, int argc, ScriptValue* args)
{
    GR_Text_SetVAlign(LooseFloor32(argc, args, 0));
}

void DrawSetFont(int32_t font)
{
    // The value is already an integer, so no argument reading or rounding is needed.
    GR_Text_SetFont(font);
}

void DrawSetHAlign(int32_t alignment)
{
    GR_Text_SetHAlign(alignment);
}

// ---------------------------------------------------------------------------
// Measuring
// ---------------------------------------------------------------------------

void F_StringWidth(ScriptValue* result, CInstance*, CInstance*, int argc, ScriptValue* args)
{
    MeasureString(result, argc, args, "string_width: parameter is not a string!", GR_Text_Width);
}

void F_StringHeight(ScriptValue* result, CInstance*, CInstance*, int argc, ScriptValue* args)
{
    MeasureString(result, argc, args, "string_height: parameter is not a string!", GR_Text_Height);
}

void F_StringWidthExt(ScriptValue* result, CInstance*, CInstance*, int argc, ScriptValue* args)
{
    // No kind check here: the number 5 is measured as the text "5" where string_width would report
    // it.
    MeasureText(result, argc, args, GR_Text_Width);
}

void F_StringHeightExt(ScriptValue* result, CInstance*, CInstance*, int argc, ScriptValue* args)
{
    MeasureText(result, argc, args, GR_Text_Height);
}

// ---------------------------------------------------------------------------
// Drawing
// ---------------------------------------------------------------------------

void F_DrawText(ScriptValue*, CInstance*, CInstance*, int argc, ScriptValue* args)
{
    const Graphics_ArgumentText text(argc, args, 2);
    GR_Text_Draw(LooseFloat(argc, args, 0), LooseFloat(argc, args, 1), text.Get(), -1, -1);
}

void F_DrawTextExt(ScriptValue*, CInstance*, CInstance*, int argc, ScriptValue* args)
{
    const Graphics_ArgumentText text(argc, args, 2);
    GR_Text_Draw(LooseFloat(argc, args, 0), LooseFloat(argc, args, 1), text.Get(), LooseRound32(argc, args, 3),
                 LooseRound32(argc, args, 4));
}

void F_DrawTextTransformed(ScriptValue*, CInstance*, CInstance*, int argc, ScriptValue* args)
{
    const Graphics_ArgumentText text(argc, args, 2);
    // Without separation and width the scales and angle sit at arguments 3 to 5; in the ext form
    // below they move to 5 to 7.
    GR_Text_DrawTransformed(LooseFloat(argc, args, 0), LooseFloat(argc, args, 1), text.Get(), -1, -1,
                            LooseFloat(argc, args, 3), LooseFloat(argc, args, 4), LooseFloat(argc, args, 5));
}

void F_DrawTextExtTransformed(ScriptValue*, CInstance*, CInstance*, int argc, ScriptValue* args)
{
    const Graphics_ArgumentText text(argc, args, 2);
    GR_Text_DrawTransformed(LooseFloat(argc, args, 0), LooseFloat(argc, args, 1), text.Get(),
                            LooseRound32(argc, args, 3), LooseRound32(argc, args, 4), LooseFloat(argc, args, 5),
                            LooseFloat(argc, args, 6), LooseFloat(argc, args, 7));
}

void F_DrawTextColour(ScriptValue*, CInstance*, CInstance*, int argc, ScriptValue* args)
{
    const Graphics_ArgumentText text(argc, args, 2);
    // The four colours are arguments 3 to 6 and alpha is 7.
    GR_Text_DrawColour(LooseFloat(argc, args, 0), LooseFloat(argc, args, 1), text.Get(), -1, -1, Colour(argc, args, 3),
                       Colour(argc, args, 4), Colour(argc, args, 5), Colour(argc, args, 6), LooseFloat(argc, args, 7));
}

void F_DrawTextExtColour(ScriptValue*, CInstance*, CInstance*, int argc, ScriptValue* args)
{
    const Graphics_ArgumentText text(argc, args, 2);
    // Separation and width take places 3 and 4, which moves the colours to 5 to 8 and alpha to 9.
    GR_Text_DrawColour(LooseFloat(argc, args, 0), LooseFloat(argc, args, 1), text.Get(), LooseRound32(argc, args, 3),
                       LooseRound32(argc, args, 4), Colour(argc, args, 5), Colour(argc, args, 6), Colour(argc, args, 7),
                       Colour(argc, args, 8), LooseFloat(argc, args, 9));
}

void F_DrawTextTransformedColour(ScriptValue*, CInstance*, CInstance*, int argc, ScriptValue* args)
{
    const Graphics_ArgumentText text(argc, args, 2);
    GR_Text_DrawTransformedColour(LooseFloat(argc, args, 0), LooseFloat(argc, args, 1), text.Get(), -1, -1,
                                  LooseFloat(argc, args, 3), LooseFloat(argc, args, 4), LooseFloat(argc, args, 5),
                                  Colour(argc, args, 6), Colour(argc, args, 7), Colour(argc, args, 8),
                                  Colour(argc, args, 9), LooseFloat(argc, args, 10));
}

void F_DrawTextExtTransformedColour(ScriptValue*, CInstance*, CInstance*, int argc, ScriptValue* args)
{
    const Graphics_ArgumentText text(argc, args, 2);
    // The longest form, with thirteen arguments: alpha is index 12, two places after its index in
    // the form without separation and width.
    GR_Text_DrawTransformedColour(LooseFloat(argc, args, 0), LooseFloat(argc, args, 1), text.Get(),
                                  LooseRound32(argc, args, 3), LooseRound32(argc, args, 4), LooseFloat(argc, args, 5),
                                  LooseFloat(argc, args, 6), LooseFloat(argc, args, 7), Colour(argc, args, 8),
                                  Colour(argc, args, 9), Colour(argc, args, 10), Colour(argc, args, 11),
                                  LooseFloat(argc, args, 12));
}
