// Device mouse, GUI size and virtual key built-ins.
#include "Files/Function/Function_InputDevice.h"

#include "Files/Code/Code_Error.h"
#include "Files/Exec/Exec_CheckArgs.h"
#include "Files/Exec/Exec_LooseArgs.h"
#include "Files/Graphics/Frame_Draw.h"
#include "Files/Graphics/Window_ViewPorts.h"
#include "Files/Graphics_API/Frame_State.h"
#include "Files/Graphics_API/Graphics_Device.h"
#include "Files/Graphics_API/Graphics_Surface.h"
#include "Files/IO/IO_Input.h"
#include "Files/IO/IO_VirtualKeys.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <iterator>

namespace {

// Answers scripts' questions about each pointing device, sets the size and scale of the GUI layer,
// and manages the table of on-screen keys. Device queries read LiveInput or go through the views,
// and DeviceToGui also combines the application surface's rectangle with Frame.GUISettings. Both
// GUI setters start from ResetGui and end with FollowGuiDrawing, so no earlier scale or offset
// carries over. Virtual keys are known to scripts by a handle one above their table index, which
// KeyOfHandle turns back into a key.
bool IsNumber(const ScriptValue& value)
{
    const uint32_t kind = value.Kind();
    return kind == VALUE_REAL || kind == VALUE_INT32 || kind == VALUE_INT64;
}

// The button checks take the device first, then the button.
void CheckDeviceButton(ScriptValue* result, int argc, ScriptValue* args, bool (*check)(int32_t, int32_t))
{
    // The two orders differ: a script's (2, 1), device 2 and button 1, becomes check(1, 2).
    SetFlagResult(result, check(LooseInt(argc, args, 1), LooseInt(argc, args, 0)));
}

// One axis of device_mouse_x_to_gui / device_mouse_y_to_gui: the raw
// position scaled from the shown application surface to the GUI layer.
void DeviceToGui(ScriptValue* result, int argc, ScriptValue* args, const char* text, bool vertical)
{
    const bool real = argc >= 1 && args[0].Kind() == VALUE_REAL;
    // A wrong count is reported but does not stop a call whose first argument is a Real. Without a
    // Real there is no device to read, so the call ends with the result unwritten.
    if (argc != 1 || !real)
        ShowError(text, false);
    if (!real)
        return;
    const int32_t device = TruncateToInt32(args[0].real);
    // Guards the array reads below. The device was truncated, so -0.5 becomes 0 and passes.
    if (!IsMouseDevice(device))
        return;
    int32_t left = 0, top = 0, right = 0, bottom = 0;
    Window_GetAppSurfaceRect(left, top, right, bottom);
    const int32_t edge = vertical ? top : left;
    const int32_t backBuffer = vertical ? DeviceSettings.backBufferHeight : DeviceSettings.backBufferWidth;
    const int32_t guiSize = vertical ? Frame.GUISettings.height : Frame.GUISettings.width;
    const int32_t raw = vertical ? LiveInput.mouseY[device] : LiveInput.mouseX[device];

    float width = static_cast<float>(backBuffer), divisor = static_cast<float>(backBuffer);
    // With a GUI size set, the shown surface is taken as the back buffer less the same margin on
    // both sides. For a back buffer of 1000, a margin of 100 and a GUI width of 400, the scale is
    // 400 / 800 = 0.5. A negative size keeps both values equal, so the scale is 1 and only the
    // margin is subtracted.
    if (guiSize >= 0) {
        width = static_cast<float>(guiSize);
        divisor = static_cast<float>(backBuffer - 2 * edge);
    }
    // No area to scale from (no back buffer yet): positions pass unscaled.
    const float scale = divisor > 0.0f ? width / divisor : 1.0f;
    // Both the position and the margin are scaled. Continuing the example, raw 300 gives 150 - 50
    // = 100.
    const float position = static_cast<float>(raw) * scale - static_cast<float>(edge) * scale;
    // Rounds down, not towards zero, so a pointer just before the surface at -0.5 gives -1 and not
    // 0.
    SetReal(result, std::floor(position));
}

// Resets the GUI layer's settings as both setters begin; while the GUI
// layer is being drawn its view follows at once.
void ResetGui(int32_t width, int32_t height, bool maximise)
{
    Frame.GUISettings.width = width;
    Frame.GUISettings.height = height;
    Frame.GUISettings.xOffset = GUI_OFFSET_NOT_GIVEN;
    Frame.GUISettings.yOffset = GUI_OFFSET_NOT_GIVEN;
    Frame.GUISettings.xScale = 1.0f;
    Frame.GUISettings.yScale = 1.0f;
    Frame.GUISettings.maximise = maximise;
}

void FollowGuiDrawing()
{
    // At other times only the stored settings change and the current view is left alone.
    if (SurfaceGUI.drawing)
        SetGUIView();
}

// The key of a handle argument, or null after the report.
VirtualKey* KeyOfHandle(ScriptValue* result, int argc, ScriptValue* args)
{
    // Written before the checks, so every failed call answers 0 and the callers need not set a
    // result themselves.
    SetReal(result, 0.0);
    if (argc != 1) {
        ReportError("Illegal argument count", false);
        return nullptr;
    }
    if (args[0].Kind() != VALUE_REAL) {
        ReportError("Illegal argument", false);
        return nullptr;
    }
    const int32_t handle = TruncateToInt32(args[0].real);
    // Handle 3 means index 2. Zero, which virtual_key_add returns on failure, and negative handles
    // are refused before the lookup.
    VirtualKey* key = handle > 0 ? IO_GetVirtualKey(handle - 1) : nullptr;
    if (key == nullptr)
        ReportError("Illegal virtual key handle", false);
    return key;
}

} // namespace

void F_DeviceMouseCheckButton(ScriptValue* result, CInstance*, CInstance*, int argc, ScriptValue* args)
{
    CheckDeviceButton(result, argc, args, MouseCheckButton);
}

void F_DeviceMouseCheckButtonPressed(ScriptValue* result, CInstance*, CInstance*, int argc, ScriptValue* args)
{
    CheckDeviceButton(result, argc, args, MouseCheckButtonPressed);
}

void F_DeviceMouseCheckButtonReleased(ScriptValue* result, CInstance*, CInstance*, int argc, ScriptValue* args)
{
    CheckDeviceButton(result, argc, args, MouseCheckButtonReleased);
}

void F_DeviceMouseX(ScriptValue* result, CInstance*, CInstance*, int argc, ScriptValue* args)
{
    // The device is rounded here but truncated in the raw queries: 0.6 means device 1 here and
    // device 0 there.
    SetReal(result, Window_ViewsMouseGetX(LooseInt(argc, args, 0)));
}

void F_DeviceMouseY(ScriptValue* result, CInstance*, CInstance*, int argc, ScriptValue* args)
{
    SetReal(result, Window_ViewsMouseGetY(LooseInt(argc, args, 0)));
}

void F_DeviceMouseRawX(ScriptValue* result, CInstance*, CInstance*, int argc, ScriptValue* args)
{
    const int32_t device = LooseTruncated(argc, args, 0);
    SetReal(result, IsMouseDevice(device) ? LiveInput.mouseX[device] : 0);
}

void F_DeviceMouseRawY(ScriptValue* result, CInstance*, CInstance*, int argc, ScriptValue* args)
{
    const int32_t device = LooseTruncated(argc, args, 0);
    SetReal(result, IsMouseDevice(device) ? LiveInput.mouseY[device] : 0);
}

void F_DeviceMouseXToGui(ScriptValue* result, CInstance*, CInstance*, int argc, ScriptValue* args)
{
    DeviceToGui(result, argc, args, "Too few arguments to device_mouse_x_to_gui()", false);
}

void F_DeviceMouseYToGui(ScriptValue* result, CInstance*, CInstance*, int argc, ScriptValue* args)
{
    DeviceToGui(result, argc, args, "Too few arguments to device_mouse_y_to_gui()", true);
}

void F_DisplaySetGuiSize(ScriptValue* result, CInstance*, CInstance*, int argc, ScriptValue* args)
{
    ResetGui(LooseTruncated(argc, args, 0), LooseTruncated(argc, args, 1), false);
    FollowGuiDrawing();
    SetReal(result, 0.0);
}

void F_DisplaySetGuiMaximise(ScriptValue*, CInstance*, CInstance*, int argc, ScriptValue* args)
{
    // Negative sizes mean "not set": the size getters and DeviceToGui then use the back buffer.
    ResetGui(-1, -1, true);
    // The order of these pointers is the order of the script's arguments, scales before offsets.
    float* fields[] = {&Frame.GUISettings.xScale, &Frame.GUISettings.yScale, &Frame.GUISettings.xOffset,
                       &Frame.GUISettings.yOffset};
    const int given = std::min(argc, static_cast<int>(std::size(fields)));
    for (int i = 0; i < given; i++) {
        // A skipped argument keeps its reset value, where a loose read would store 0. With (2,
        // undefined, 10) the x scale is 2, the y scale stays 1, the x offset is 10 and the y
        // offset stays not given.
        if (IsNumber(args[i]))
            *fields[i] = LooseFloat(argc, args, i);
    }
    // Runs after the loop so that a view set now uses the final scales and offsets.
    FollowGuiDrawing();
}

void F_DisplayGetGuiWidth(ScriptValue* result, CInstance*, CInstance*, int, ScriptValue*)
{
    SetReal(result, Frame.GUISettings.width >= 0 ? Frame.GUISettings.width : DeviceSettings.backBufferWidth);
}

void F_DisplayGetGuiHeight(ScriptValue* result, CInstance*, CInstance*, int, ScriptValue*)
{
    SetReal(result, Frame.GUISettings.height >= 0 ? Frame.GUISettings.height : DeviceSettings.backBufferHeight);
}

void F_VirtualKeyAdd(ScriptValue* result, CInstance*, CInstance*, int argc, ScriptValue* args)
{
    SetReal(result, 0.0);
    if (!Function_CheckArgs(argc, args, {VALUE_REAL, VALUE_REAL, VALUE_REAL, VALUE_REAL, VALUE_REAL}))
        return;
    VirtualKey* key = IO_FindFreeVirtualKey();
    if (key == nullptr)
        return;
    // Blanking the record would lose its index, so it is saved here and put back before the key is
    // placed.
    const uint16_t index = key->index;
    *key = VirtualKey{};
    key->index = index;
    IO_PlaceVirtualKey(key, TruncateToInt32(args[0].real), TruncateToInt32(args[1].real), TruncateToInt32(args[2].real),
                       TruncateToInt32(args[3].real));
    key->key = TruncateToInt32(args[4].real);
    // Assigned, not added, so the shown flag is off and the key starts hidden.
    key->flags = VIRTUAL_KEY_IN_USE;
    // The distance from the table's start gives the slot; the first slot has handle 1, which
    // leaves 0 to mean failure.
    SetReal(result, static_cast<double>(key - LiveInput.virtualKeys) + 1.0);
}

void F_VirtualKeyDelete(ScriptValue* result, CInstance*, CInstance*, int argc, ScriptValue* args)
{
    // Clears the in-use and shown flags together.
    if (VirtualKey* key = KeyOfHandle(result, argc, args))
        key->flags = 0;
}

void F_VirtualKeyShow(ScriptValue* result, CInstance*, CInstance*, int argc, ScriptValue* args)
{
    if (VirtualKey* key = KeyOfHandle(result, argc, args))
        key->flags |= VIRTUAL_KEY_SHOWN;
}

void F_VirtualKeyHide(ScriptValue* result, CInstance*, CInstance*, int argc, ScriptValue* args)
{
    // Only the shown flag is dropped. The key stays in use, so its handle can show it again.
    if (VirtualKey* key = KeyOfHandle(result, argc, args))
        key->flags &= static_cast<uint16_t>(~VIRTUAL_KEY_SHOWN);
}
