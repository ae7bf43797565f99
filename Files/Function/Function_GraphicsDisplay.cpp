/*
 * Answers script calls about the display, the window and screen saving, mostly by converting the
 * arguments and passing them to one platform call. Changes of display mode go through a helper
 * that stores the answer and then resets the device, while a change of antialiasing and vsync only
 * schedules a reset through the main loop's countdown. Both screen savers take a file name first,
 * settle the rectangle to save, and share one routine that reads, converts, writes and frees the
 * pixels. Setters of the window write no result.
 */
#include "Files/Function/Function_GraphicsDisplay.h"

#include "Files/Code/Code_Error.h"
#include "Files/Exec/Exec_LooseArgs.h"
#include "Files/Graphics/Window_ViewPorts.h"
#include "Files/Graphics_API/Graphics_Device.h"
#include "Files/Graphics_API/Graphics_Display.h"
#include "Files/Graphics_API/Graphics_Frame.h"
#include "Files/Graphics_API/Graphics_Surface.h"
#include "Files/Graphics_API/Window_Glue.h"
#include "Files/Image/Image_Colour.h"
#include "Files/Image/Image_Decode.h"
#include "Platform/MemoryManager.h"
#include "Platform/RunState.h"

#include <vector>

namespace {

// The window-visible byte: the window of this platform is always shown.
constexpr uint8_t WINDOW_VISIBLE = 1;

// A display mode change answers whether the desktop took it; the device is
// reset whatever the answer.
void ModeChanged(ScriptValue* result, bool changed)
{
    // The mode change has already run by now, as it is evaluated for the argument. The reset
    // follows it, and its own outcome is dropped, so the script learns only about the mode.
    SetFlagResult(result, changed);
    (void)GR_ResetDevice();
}

//----------------------------------------------------------------------------
// Screen saving

// The file name of the first argument; null (after the report) for a
// missing or empty one. A value that is not a text counts as no name.
const char* SaveName(int argc, const ScriptValue* args)
{
    // The null test must come before the look at the first character. Returning null tells the
    // caller that the report has been made and it only has to stop.
    const char* name = LooseText(argc, args, 0);
    if (name == nullptr || name[0] == '\0') {
        ReportError("Trying to save screen to empty image file name.", false);
        return nullptr;
    }
    return name;
}

// Reads the rectangle of the screen and writes it, opaque, as a PNG.
void SaveScreen(const char* name, int32_t x, int32_t y, int32_t width, int32_t height)
{
    // The screen size is read here again, apart from the rectangle, because the read below needs
    // both.
    int32_t screenWidth = 0, screenHeight = 0;
    GR_GetScreenSize(screenWidth, screenHeight);
    // Copies, because the read takes them by address and may change them. The later steps use
    // these values and not the requested ones, so that they match the block really returned.
    int32_t readWidth = width, readHeight = height;
    uint32_t* block = GR_D3D_ReadScreen(screenWidth, screenHeight, x, y, &readWidth, &readHeight);
    // A failed read ends quietly: no file is written and nothing is reported.
    if (block == nullptr)
        return;
    // The conversions work in place on the same memory, seen as bytes instead of whole pixels.
    auto* bytes = reinterpret_cast<uint8_t*>(block);
    // PNG stores red first, so red and blue are exchanged before the write.
    GR_Pixels_SwapRedBlue(bytes, readWidth, readHeight);
    // Alpha left behind by drawing would otherwise make parts of the saved picture see-through.
    GR_Pixels_SetOpaque(bytes, readWidth, readHeight);
    (void)write_png_file(name, bytes, readWidth, readHeight);
    // The block belongs to this function once read. The writer's answer is ignored, so the memory
    // is released whether or not the file could be written.
    FreeMemory(block);
}

} // namespace

//----------------------------------------------------------------------------
// Display

void F_DisplayGetWidth(ScriptValue* result, CInstance*, CInstance*, int, ScriptValue*)
{
    SetReal(result, Display_GetWidth());
}

void F_DisplayGetHeight(ScriptValue* result, CInstance*, CInstance*, int, ScriptValue*)
{
    SetReal(result, Display_GetHeight());
}

void F_DisplayGetColourDepth(ScriptValue* result, CInstance*, CInstance*, int, ScriptValue*)
{
    SetReal(result, Display_GetColourDepth());
}

void F_DisplayGetFrequency(ScriptValue* result, CInstance*, CInstance*, int, ScriptValue*)
{
    SetReal(result, Display_GetFrequency());
}

void F_DisplayGetOrientation(ScriptValue* result, CInstance*, CInstance*, int, ScriptValue*)
{
    // A desktop display has no orientation of its own.
    SetReal(result, 0.0);
}

void F_DisplaySetSize(ScriptValue* result, CInstance*, CInstance*, int argc, ScriptValue* args)
{
    // Sizes are rounded to whole numbers, and one left out reads as 0. The device is reset even
    // when the display refuses the size.
    ModeChanged(result, Display_SetSize(LooseInt(argc, args, 0), LooseInt(argc, args, 1)));
}

void F_DisplaySetColourDepth(ScriptValue* result, CInstance*, CInstance*, int argc, ScriptValue* args)
{
    ModeChanged(result, Display_SetColourDepth(LooseInt(argc, args, 0)));
}

void F_DisplaySetFrequency(ScriptValue* result, CInstance*, CInstance*, int argc, ScriptValue* args)
{
    ModeChanged(result, Display_SetFrequency(LooseInt(argc, args, 0)));
}

void F_DisplaySetAll(ScriptValue* result, CInstance*, CInstance*, int argc, ScriptValue* args)
{
    ModeChanged(result, Display_SetAll(LooseInt(argc, args, 0), LooseInt(argc, args, 1), LooseInt(argc, args, 2),
                                       LooseInt(argc, args, 3)));
}

void F_DisplayTestAll(ScriptValue* result, CInstance*, CInstance*, int argc, ScriptValue* args)
{
    // Takes the same four numbers as setting them all, but only asks; it doesn't pass through the
    // mode-change helper, so the device isn't reset.
    SetFlagResult(result, Display_TestAll(LooseInt(argc, args, 0), LooseInt(argc, args, 1), LooseInt(argc, args, 2),
                                          LooseInt(argc, args, 3)));
}

void F_DisplayReset(ScriptValue* result, CInstance*, CInstance*, int argc, ScriptValue* args)
{
    // Only the low byte counts, after cutting the fraction: 4.9 gives 4, 260 gives 4 and -1 gives
    // 255.
    Display_SetAntialias(LooseTruncated(argc, args, 0) & 0xFF);
    // The fraction is cut before the comparison, so 0.9 becomes 0 and leaves vsync off; 1 or more
    // turns it on and negative numbers turn it off.
    Display_SetVSync(LooseTruncated(argc, args, 1) > 0);
    // The frame loop resets the device at the next frame.
    MainLoop.ResizeCountdown = 1;
    // The script gets this 0 before the reset takes place, so it says nothing about whether the
    // new settings were accepted.
    SetReal(result, 0.0);
}

void F_DisplayMouseGetX(ScriptValue* result, CInstance*, CInstance*, int, ScriptValue*)
{
    SetReal(result, Display_MouseGetX());
}

void F_DisplayMouseGetY(ScriptValue* result, CInstance*, CInstance*, int, ScriptValue*)
{
    SetReal(result, Display_MouseGetY());
}

void F_DisplayMouseSet(ScriptValue*, CInstance*, CInstance*, int argc, ScriptValue* args)
{
    Display_MouseSet(LooseInt(argc, args, 0), LooseInt(argc, args, 1));
}

//----------------------------------------------------------------------------
// Window

void F_WindowSetFullscreen(ScriptValue*, CInstance*, CInstance*, int argc, ScriptValue* args)
{
    // On at 0.5 or more; a call without an argument reads as 0 and so asks for windowed mode.
    Window_SetFullscreen(LooseFlag(argc, args, 0));
}

void F_WindowGetFullscreen(ScriptValue* result, CInstance*, CInstance*, int, ScriptValue*)
{
    SetFlagResult(result, Window_GetFullscreen());
}

void F_WindowSetCaption(ScriptValue*, CInstance*, CInstance*, int argc, ScriptValue* args)
{
    // Stricter than its neighbours: a number isn't turned into text but reported, and the caption
    // stays as it was. The check also covers the direct read of args[0] below.
    if (!ArgIsKind(argc, args, 0, VALUE_STRING)) {
        ReportError("Illegal argument type, expected a string", false);
        return;
    }
    Window_SetCaption(args[0].str);
}

void F_WindowGetCaption(ScriptValue* result, CInstance*, CInstance*, int, ScriptValue*)
{
    *result = MakeString(Window_GetCaption());
}

void F_WindowSetCursor(ScriptValue*, CInstance*, CInstance*, int argc, ScriptValue* args)
{
    Window_SetCursor(LooseInt(argc, args, 0));
}

void F_WindowGetCursor(ScriptValue* result, CInstance*, CInstance*, int, ScriptValue*)
{
    SetReal(result, Window_GetCursor());
}

void F_WindowSetColour(ScriptValue*, CInstance*, CInstance*, int argc, ScriptValue* args)
{
    // The colour is rounded as a signed number and then cast, so -1 is passed on as 0xFFFFFFFF.
    Window_SetColour(static_cast<uint32_t>(LooseInt(argc, args, 0)));
}

void F_WindowGetColour(ScriptValue* result, CInstance*, CInstance*, int, ScriptValue*)
{
    SetReal(result, Window_GetColour());
}

void F_WindowSetMinWidth(ScriptValue*, CInstance*, CInstance*, int argc, ScriptValue* args)
{
    // The four size limits cut the fraction, while the window size itself is rounded: 640.7 is 640
    // as a limit but 641 as a size.
    Window_SetMinWidth(LooseTruncated(argc, args, 0));
}

void F_WindowSetMaxWidth(ScriptValue*, CInstance*, CInstance*, int argc, ScriptValue* args)
{
    Window_SetMaxWidth(LooseTruncated(argc, args, 0));
}

void F_WindowSetMinHeight(ScriptValue*, CInstance*, CInstance*, int argc, ScriptValue* args)
{
    Window_SetMinHeight(LooseTruncated(argc, args, 0));
}

void F_WindowSetMaxHeight(ScriptValue*, CInstance*, CInstance*, int argc, ScriptValue* args)
{
    Window_SetMaxHeight(LooseTruncated(argc, args, 0));
}

void F_WindowSetPosition(ScriptValue*, CInstance*, CInstance*, int argc, ScriptValue* args)
{
    Window_SetPosition(LooseInt(argc, args, 0), LooseInt(argc, args, 1));
}

void F_WindowSetSize(ScriptValue*, CInstance*, CInstance*, int argc, ScriptValue* args)
{
    Window_SetSize(LooseInt(argc, args, 0), LooseInt(argc, args, 1));
}

void F_WindowSetRectangle(ScriptValue*, CInstance*, CInstance*, int argc, ScriptValue* args)
{
    // Position and size travel in a single call, with x and y first and the size after them.
    Window_SetRectangle(LooseInt(argc, args, 0), LooseInt(argc, args, 1), LooseInt(argc, args, 2),
                        LooseInt(argc, args, 3));
}

void F_WindowCenter(ScriptValue*, CInstance*, CInstance*, int, ScriptValue*)
{
    Window_Center();
}

void F_WindowGetX(ScriptValue* result, CInstance*, CInstance*, int, ScriptValue*)
{
    SetReal(result, Window_GetX());
}

void F_WindowGetY(ScriptValue* result, CInstance*, CInstance*, int, ScriptValue*)
{
    SetReal(result, Window_GetY());
}

void F_WindowGetWidth(ScriptValue* result, CInstance*, CInstance*, int, ScriptValue*)
{
    SetReal(result, Window_GetWidth());
}

void F_WindowGetHeight(ScriptValue* result, CInstance*, CInstance*, int, ScriptValue*)
{
    SetReal(result, Window_GetHeight());
}

void F_WindowGetVisibleRects(ScriptValue* result, CInstance*, CInstance*, int argc, ScriptValue* args)
{
    // The rectangle's corners are desktop pixels: the fractions go.
    std::vector<double> rects;
    // The answer counts displays, while the rectangles' numbers are gathered in the vector; the
    // two aren't the same number.
    const int32_t displays =
        Window_GetVisibleRects(LooseTruncated(argc, args, 0), LooseTruncated(argc, args, 1),
                               LooseTruncated(argc, args, 2), LooseTruncated(argc, args, 3), rects);
    // The array's length comes from the vector, not from the display count. With no display the
    // length is 0, so the script still receives an array, an empty one.
    ArrayFromReals(result, rects.data(), displays > 0 ? static_cast<int32_t>(rects.size()) : 0);
}

void F_WindowMouseGetX(ScriptValue* result, CInstance*, CInstance*, int, ScriptValue*)
{
    SetReal(result, Window_MouseGetX());
}

void F_WindowMouseGetY(ScriptValue* result, CInstance*, CInstance*, int, ScriptValue*)
{
    SetReal(result, Window_MouseGetY());
}

void F_WindowMouseSet(ScriptValue*, CInstance*, CInstance*, int argc, ScriptValue* args)
{
    Window_MouseSet(LooseInt(argc, args, 0), LooseInt(argc, args, 1));
}

void F_WindowViewMouseGetX(ScriptValue* result, CInstance*, CInstance*, int argc, ScriptValue* args)
{
    // Takes the view's number from the script, rounded; left out, it means view 0. The variants
    // for all views below take no argument and pass a fixed 0.
    SetReal(result, Window_ViewMouseGetX(LooseInt(argc, args, 0)));
}

void F_WindowViewMouseGetY(ScriptValue* result, CInstance*, CInstance*, int argc, ScriptValue* args)
{
    SetReal(result, Window_ViewMouseGetY(LooseInt(argc, args, 0)));
}

void F_WindowViewsMouseGetX(ScriptValue* result, CInstance*, CInstance*, int, ScriptValue*)
{
    SetReal(result, Window_ViewsMouseGetX(0));
}

void F_WindowViewsMouseGetY(ScriptValue* result, CInstance*, CInstance*, int, ScriptValue*)
{
    SetReal(result, Window_ViewsMouseGetY(0));
}

void F_WindowGetVisible(ScriptValue* result, CInstance*, CInstance*, int, ScriptValue*)
{
    SetReal(result, WINDOW_VISIBLE);
}

// Accepts a call and does nothing, leaving the result as the caller prepared it; the next one
// differs in that it answers 0.
void F_WindowIgnored(ScriptValue*, CInstance*, CInstance*, int, ScriptValue*) {}

void F_WindowGetZero(ScriptValue* result, CInstance*, CInstance*, int, ScriptValue*)
{
    SetReal(result, 0.0);
}

//----------------------------------------------------------------------------
// Screen saving

void F_ScreenSave(ScriptValue*, CInstance*, CInstance*, int argc, ScriptValue* args)
{
    const char* name = SaveName(argc, args);
    // The report was already made while reading the name, so a second one here would double it.
    if (name == nullptr)
        return;
    int32_t width = 0, height = 0;
    GR_GetScreenSize(width, height);
    // The whole screen needs no trimming: it starts at 0, 0 and has the size just read.
    SaveScreen(name, 0, 0, width, height);
}

void F_ScreenSavePart(ScriptValue*, CInstance*, CInstance*, int argc, ScriptValue* args)
{
    const char* name = SaveName(argc, args);
    if (name == nullptr)
        return;
    // In 64 bits: script numbers near the 32-bit limits must not wrap.
    int64_t x = LooseInt(argc, args, 1), y = LooseInt(argc, args, 2);
    // A width or height left out of the call reads as 0, which ends in the quiet return below.
    int64_t width = LooseInt(argc, args, 3), height = LooseInt(argc, args, 4);
    int32_t screenWidth = 0, screenHeight = 0;
    GR_GetScreenSize(screenWidth, screenHeight);
    // Cuts off what lies left of the screen while keeping the right edge in place: x -30 with
    // width 100 becomes x 0 with width 70. The same is done at the top.
    if (x < 0) {
        width += x;
        x = 0;
    }
    if (y < 0) {
        height += y;
        y = 0;
    }
    // Must follow the trimming above, since it uses the corrected x and width. On a screen 640
    // wide, x 600 with width 200 reaches 800, so the width shrinks to 40.
    if (x + width > screenWidth)
        width = screenWidth - x;
    if (y + height > screenHeight)
        height = screenHeight - y;
    // A rectangle wholly off the screen ends up with no size: x 700 on a screen 640 wide gives
    // width -60. Nothing is saved and nothing is reported.
    if (width < 1 || height < 1)
        return;
    // By now x and y are at least 0 and the far edges lie within the screen, so all four values
    // fit in 32 bits again.
    SaveScreen(name, static_cast<int32_t>(x), static_cast<int32_t>(y), static_cast<int32_t>(width),
               static_cast<int32_t>(height));
}
