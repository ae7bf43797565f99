/*
 * Reads back pixels of the screen and writes them as a PNG, either for the whole screen or for a
 * rectangle clipped to it. Both built-ins check the file name first, work out a rectangle, and
 * hand it to one shared helper that reads, converts, writes and frees the pixel block. Neither
 * built-in writes to the script result, so a refused call shows itself just by the reported error
 * or by no file appearing.
 */
#include "Files/Function/Function_Screen.h"

#include "Files/Code/Code_Error.h"
#include "Files/Graphics/Graphics_Colour.h"
#include "Files/Graphics_API/Graphics_Frame.h"
#include "Files/Graphics_API/Graphics_Image.h"
#include "Files/Graphics_API/Graphics_Surface.h"
#include "Platform/MemoryManager.h"

#include <cmath>

namespace {

// The file name of the first argument; null for an empty one. A value that
// is not a text counts as no name.
const char* FileName(int argc, const ScriptValue* args)
{
    if (argc < 1 || args[0].kind != VALUE_STRING || args[0].str == nullptr || args[0].str[0] == '\0') {
        ReportError("Trying to save screen to empty image file name.", false);
        return nullptr;
    }
    return args[0].str;
}

int32_t RoundArg(int argc, const ScriptValue* args, int n)
{
    // A missing argument counts as 0, so a call without a width or height ends at the size check
    // and saves nothing. Under the default rounding mode halves go to the even number: 2.5 gives
    // 2, 3.5 gives 4.
    return n < argc ? static_cast<int32_t>(std::nearbyint(args[n].real)) : 0;
}

// Reads the rectangle of the screen and writes it, opaque, as a PNG.
void SaveScreen(const char* name, int32_t x, int32_t y, int32_t width, int32_t height)
{
    int32_t screenWidth = 0, screenHeight = 0;
    GR_GetScreenSize(screenWidth, screenHeight);
    // The read takes these by pointer and may change them, so the later steps use the read size
    // and not the requested one.
    int32_t readWidth = width, readHeight = height;
    uint32_t* block = GR_D3D_ReadScreen(screenWidth, screenHeight, x, y, &readWidth, &readHeight);
    if (block == nullptr)
        return;
    auto* bytes = reinterpret_cast<uint8_t*>(block);
    // Both conversions work in place on the block and must come before the write, which takes the
    // bytes as they are.
    GR_Pixels_SwapRedBlue(bytes, readWidth, readHeight);
    GR_Pixels_SetOpaque(bytes, readWidth, readHeight);
    (void)write_png_file(name, bytes, readWidth, readHeight);
    // The block belongs to this function once the read returns it.
    FreeMemory(block);
}

} // namespace

void F_ScreenSave(ScriptValue*, CInstance*, CInstance*, int argc, ScriptValue* args)
{
    const char* name = FileName(argc, args);
    if (name == nullptr)
        return;
    int32_t width = 0, height = 0;
    GR_GetScreenSize(width, height);
    SaveScreen(name, 0, 0, width, height);
}

void F_ScreenSavePart(ScriptValue*, CInstance*, CInstance*, int argc, ScriptValue* args)
{
    const char* name = FileName(argc, args);
    if (name == nullptr)
        return;
    int32_t x = RoundArg(argc, args, 1), y = RoundArg(argc, args, 2);
    int32_t width = RoundArg(argc, args, 3), height = RoundArg(argc, args, 4);
    int32_t screenWidth = 0, screenHeight = 0;
    GR_GetScreenSize(screenWidth, screenHeight);
    // Moving the left edge to 0 must also shrink the width, or the right edge would shift: x -10
    // with width 100 becomes x 0 with width 90.
    if (x < 0) {
        width += x;
        x = 0;
    }
    if (y < 0) {
        height += y;
        y = 0;
    }
    // With a 640 wide screen, x 600 and width 100 leave width 40. An x of 700 leaves -60, which
    // the size check below turns away.
    if (x + width > screenWidth)
        width = screenWidth - x;
    if (y + height > screenHeight)
        height = screenHeight - y;
    if (width < 1 || height < 1)
        return;
    SaveScreen(name, x, y, width, height);
}
