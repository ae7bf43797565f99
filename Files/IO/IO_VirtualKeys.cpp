// On-screen virtual keys: the table, the options file's buttons, the hit
// test, drawing and the saved-game block.
#include "Files/IO/IO_VirtualKeys.h"

#include "Files/Buffer/Buffer_Class.h"
#include "Files/Code/Code_Constant.h"
#include "Files/Code/Code_Value.h"
#include "Files/Graphics/Window_ViewPorts.h"
#include "Files/Graphics_API/Frame_State.h"
#include "Files/Graphics_API/Graphics_Batch.h"
#include "Files/Graphics_API/Graphics_DebugOverlay.h"
#include "Files/Graphics_API/Graphics_Device.h"
#include "Files/IO/IO_Ini.h"
#include "Files/IO/IO_Input.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

namespace {

constexpr char SECTION[] = "IO_VIRTUAL_BUTTONS";
constexpr int32_t HIT_MASK_BITS = 32;
constexpr uint32_t TOUCH_DOWN_BIT = 0x80000000u;
constexpr int32_t VERTICES_PER_KEY = 6;
constexpr float KEY_DEPTH = 0.5f;
constexpr uint32_t KEY_COLOUR = 0xFFFFFFFF;

// LiveInput.virtualKeys points into this vector, so code that resizes it must set that pointer
// again. After a load, LiveInput.virtualKeyCount can be smaller than its size.
std::vector<VirtualKey> g_table;
std::string g_texture;

bool IsKeyCode(int32_t key)
{
    // 0 is left out because a key code of 0 means that the entry presses a mouse button.
    return key > 0 && key < INPUT_KEY_COUNT;
}

bool IsButtonCode(int32_t button)
{
    return button >= MB_LEFT && button <= MB_MIDDLE;
}

bool StartsWith(const char* text, const char* prefix)
{
    return std::string_view(text).starts_with(prefix);
}

// The whole-number value of a constant, 0 when there is none.
int32_t ConstantValue(const char* name)
{
    const ScriptValue* value = Code_Constant_Find(name);
    if (value == nullptr)
        return 0;
    switch (value->Kind()) {
    case VALUE_REAL:
        // Converting NaN or infinity to an integer is undefined, so both count as 0.
        return std::isfinite(value->real) ? static_cast<int32_t>(value->real) : 0;
    case VALUE_INT32:
        return value->i32;
    case VALUE_INT64:
        return static_cast<int32_t>(value->i64);
    default:
        return 0;
    }
}

// OR-ing a touch's effect into one key's three flags.
void AddFlags(uint8_t& held, uint8_t& pressed, uint8_t& released, bool hit, bool change)
{
    // The step in which a touch arrives sets pressed but not held; held starts one step later.
    // Flags are only set to 1, so a key held on the real keyboard is not cleared by an untouched
    // virtual one.
    if (hit && change)
        pressed = 1;
    if (hit && !change)
        held = 1;
    if (change && !hit)
        released = 1;
}

// Buffer reads that notice the end: false when the element was not there.
bool ReadNumber(IBuffer* buffer, int32_t type, int32_t& out)
{
    // The end shows as a read that leaves the position where it was.
    const int32_t before = buffer->GetPosition();
    ScriptValue value;
    buffer->Read(type, &value);
    if (buffer->GetPosition() == before)
        return false;
    out = static_cast<int32_t>(value.real);
    return true;
}

void WriteNumber(IBuffer* buffer, int32_t type, int32_t number)
{
    buffer->Write(type, MakeReal(number));
}

} // namespace

void IO_AllocateVirtualKeys()
{
    g_table.assign(VIRTUAL_KEY_TABLE_SIZE, VirtualKey{});
    for (int32_t i = 0; i < VIRTUAL_KEY_TABLE_SIZE; i++)
        g_table[i].index = static_cast<uint16_t>(i);
    LiveInput.virtualKeys = g_table.data();
    LiveInput.virtualKeyCount = VIRTUAL_KEY_TABLE_SIZE;
    // Bits left from an earlier table would otherwise count as changes against the new entries in
    // the next hit test.
    LiveInput.virtualKeyHitMask = 0;
}

void IO_FreeVirtualKeys()
{
    g_table.clear();
    g_table.shrink_to_fit();
    g_texture.clear();
    LiveInput.virtualKeys = nullptr;
    LiveInput.virtualKeyCount = 0;
}

VirtualKey* IO_FindFreeVirtualKey()
{
    for (int32_t i = 0; i < LiveInput.virtualKeyCount; i++) {
        // An entry is free only when all its flags are 0. Finding it does not reserve it: until
        // the caller sets a flag, the next search returns the same entry.
        if (LiveInput.virtualKeys[i].flags == 0)
            return &LiveInput.virtualKeys[i];
    }
    return nullptr;
}

VirtualKey* IO_GetVirtualKey(int32_t index)
{
    if (LiveInput.virtualKeys == nullptr || index < 0 || index >= LiveInput.virtualKeyCount)
        return nullptr;
    return &LiveInput.virtualKeys[index];
}

void IO_PlaceVirtualKey(VirtualKey* key, int32_t x, int32_t y, int32_t width, int32_t height)
{
    const auto clampedSum = [](int32_t a, int32_t b) {
        // The sum is made in 64 bits because it can overflow 32: x 2147483647 with width 1 gives
        // x2 2147483647. The width itself is stored unchanged.
        return static_cast<int32_t>(std::clamp<int64_t>(int64_t{a} + b, INT32_MIN, INT32_MAX));
    };
    key->x1 = x;
    key->y1 = y;
    key->w = width;
    key->h = height;
    key->x2 = clampedSum(x, width);
    key->y2 = clampedSum(y, height);
}

void IO_DeleteVirtualKey(int32_t index)
{
    if (VirtualKey* key = IO_GetVirtualKey(index))
        key->flags = 0;
}

void IO_ClearVirtualKeys()
{
    for (int32_t i = 0; i < LiveInput.virtualKeyCount; i++)
        LiveInput.virtualKeys[i].flags = 0;
}

int32_t IO_VirtualKeyCodeOf(const char* text)
{
    if (text == nullptr || text[0] == '\0')
        return 0;
    if (StartsWith(text, "VK_"))
        return ConstantValue(text);
    if (StartsWith(text, "MB_") || text[0] == ' ' || text[0] == '\t')
        return 0;
    // Only the first byte counts, so "A" and "Ab" both give 65. The cast keeps bytes above 127
    // from turning negative.
    return static_cast<unsigned char>(text[0]);
}

int32_t IO_VirtualButtonOf(const char* text)
{
    return text != nullptr && StartsWith(text, "MB_") ? ConstantValue(text) : 0;
}

void IO_ReadVirtualKeysIni(const IniFile& ini)
{
    const int32_t count = ini.ReadInt(SECTION, "NUM_BUTTONS", 0);
    const char* texture = ini.ReadString(SECTION, "TEXTURE", nullptr);
    // A std::string must not be assigned a null pointer, so a missing entry becomes "".
    g_texture = texture != nullptr ? texture : "";
    for (int32_t i = 0; i < count; i++) {
        VirtualKey* key = IO_FindFreeVirtualKey();
        if (key == nullptr)
            continue;
        char section[32];
        // The longest name is 10 letters and signs plus 10 digits and the terminator, 21 bytes, so
        // 32 hold it.
        std::snprintf(section, sizeof(section), "IO_BUTTON_%d", i);
        IO_PlaceVirtualKey(key, ini.ReadInt(section, "X", 0), ini.ReadInt(section, "Y", 0),
                           ini.ReadInt(section, "W", 0), ini.ReadInt(section, "H", 0));
        key->u = ini.ReadInt(section, "U", 0);
        key->v = ini.ReadInt(section, "V", 0);
        key->key = IO_VirtualKeyCodeOf(ini.ReadString(section, "KEY", nullptr));
        key->button = IO_VirtualButtonOf(ini.ReadString(section, "BUTTON", nullptr));
        // This claims the entry; without it the next round would find the same one and overwrite
        // it.
        key->flags = VIRTUAL_KEY_IN_USE;
    }
}

const char* IO_VirtualKeysTexture()
{
    return g_texture.c_str();
}

void IO_UpdateVirtualKeys()
{
    InputState& live = LiveInput;
    const int32_t hittable = std::min(live.virtualKeyCount, HIT_MASK_BITS);
    const Matrix& toGui = Frame.GUIInverse;

    uint32_t mask = 0;
    for (TouchSlot& slot : live.previousTouchSlots) {
        if ((slot.state & TOUCH_DOWN_BIT) == 0)
            continue;
        const double x = slot.x, y = slot.y;
        // The touch position goes through the inverse GUI matrix as a row vector with z 0, since
        // the key rectangles are in GUI coordinates. The fraction is cut off before the
        // comparison.
        const int32_t gx = TruncateToInt32(toGui.At(1, 1) * x + toGui.At(2, 1) * y + toGui.At(4, 1));
        const int32_t gy = TruncateToInt32(toGui.At(1, 2) * x + toGui.At(2, 2) * y + toGui.At(4, 2));
        for (int32_t i = 0; i < hittable; i++) {
            const VirtualKey& key = live.virtualKeys[i];
            // The far edges are exclusive: x1 10 and width 20 cover 10 to 29, so keys side by side
            // never share a point. The loop goes on after a hit, so overlapping keys are all hit
            // by one touch.
            if ((key.flags & VIRTUAL_KEY_IN_USE) != 0 && key.x1 <= gx && gx < key.x2 && key.y1 <= gy && gy < key.y2)
                mask |= 1u << i;
        }
        // The touch is used up here; a slot that is not marked down again before the next step
        // counts as lifted.
        slot.state = 0;
    }

    // A set bit is a key whose hit state differs from the last step. With 0011 before and 0110
    // now, this is 0101: key 0 is released, key 1 held and key 2 pressed.
    const uint32_t changed = live.virtualKeyHitMask ^ mask;
    for (int32_t i = 0; i < hittable; i++) {
        const VirtualKey& key = live.virtualKeys[i];
        if ((key.flags & VIRTUAL_KEY_IN_USE) == 0)
            continue;
        const bool hit = (mask >> i & 1u) != 0;
        const bool change = (changed >> i & 1u) != 0;
        // Codes outside the arrays (a script may give any) do nothing.
        if (key.key != 0) {
            // A key code other than 0 shuts out the button, even when the code is out of range.
            if (IsKeyCode(key.key))
                AddFlags(live.keyHeld[key.key], live.keyPressed[key.key], live.keyReleased[key.key], hit, change);
        } else if (IsButtonCode(key.button)) {
            // Buttons count from 1 but the arrays from 0, so button 1 uses element 0 of device 0.
            const int32_t b = key.button - 1;
            AddFlags(live.buttonHeld[0][b], live.buttonPressed[0][b], live.buttonReleased[0][b], hit, change);
        }
    }
    // Stored only now, because the comparison above needs the mask of the step before.
    live.virtualKeyHitMask = mask;
}

void IO_DrawVirtualKeys()
{
    const InputState& live = LiveInput;
    // The batch wants its vertex count up front, so the shown keys are counted first. The drawing
    // loop must use the same test, or it would write a different number of vertices than was
    // reserved.
    int32_t shown = 0;
    for (int32_t i = 0; i < live.virtualKeyCount; i++) {
        if ((live.virtualKeys[i].flags & VIRTUAL_KEY_SHOWN) != 0)
            shown++;
    }
    if (shown == 0)
        return;

    const auto windowW = static_cast<float>(DeviceSettings.backBufferWidth);
    const auto windowH = static_cast<float>(DeviceSettings.backBufferHeight);
    // Without a GUI size the window size stands in, which makes the scale 1 when there is no
    // border.
    const float guiW = Frame.GUISettings.width > 0 ? static_cast<float>(Frame.GUISettings.width) : windowW;
    const float guiH = Frame.GUISettings.height > 0 ? static_cast<float>(Frame.GUISettings.height) : windowH;
    if (guiW <= 0.0f || guiH <= 0.0f)
        return;
    int32_t left = 0, top = 0, right = 0, bottom = 0;
    Window_GetAppSurfaceRect(left, top, right, bottom);
    const auto ox = static_cast<float>(left), oy = static_cast<float>(top);
    // The border is taken off twice, so it is assumed equal on both sides. With a GUI width of
    // 400, a window width of 1000 and left 100, x 0 maps to 100, 200 to 500 and 400 to 900.
    auto X = [&](int32_t x) { return static_cast<float>(x) / guiW * (windowW - 2.0f * ox) + ox; };
    auto Y = [&](int32_t y) { return static_cast<float>(y) / guiH * (windowH - 2.0f * oy) + oy; };

    DebugOverlay_BeginDraw();
    auto* v = static_cast<VertexPosColourUV*>(
        GR_Batch_Reserve(GFX_PT_TRIANGLELIST, nullptr, VERTEX_POS_COLOUR_UV, shown * VERTICES_PER_KEY));
    if (v != nullptr) {
        for (int32_t i = 0; i < live.virtualKeyCount; i++) {
            const VirtualKey& key = live.virtualKeys[i];
            if ((key.flags & VIRTUAL_KEY_SHOWN) == 0)
                continue;
            const float x1 = X(key.x1), y1 = Y(key.y1), x2 = X(key.x2), y2 = Y(key.y2);
            *v++ = {x1, y1, KEY_DEPTH, KEY_COLOUR, 0.0f, 0.0f};
            *v++ = {x2, y1, KEY_DEPTH, KEY_COLOUR, 0.0f, 0.0f};
            *v++ = {x2, y2, KEY_DEPTH, KEY_COLOUR, 0.0f, 0.0f};
            *v++ = {x2, y2, KEY_DEPTH, KEY_COLOUR, 0.0f, 0.0f};
            *v++ = {x1, y2, KEY_DEPTH, KEY_COLOUR, 0.0f, 0.0f};
            *v++ = {x1, y1, KEY_DEPTH, KEY_COLOUR, 0.0f, 0.0f};
        }
    }
    // Runs even when no vertices could be reserved, so that each begin has its end.
    DebugOverlay_EndDraw();
}

void IO_SaveVirtualKeys(IBuffer* buffer)
{
    WriteNumber(buffer, BUFFER_S32, VIRTUAL_KEY_BLOCK_MARK);
    WriteNumber(buffer, BUFFER_S32, LiveInput.virtualKeyCount);
    for (int32_t i = 0; i < LiveInput.virtualKeyCount; i++) {
        const VirtualKey& key = LiveInput.virtualKeys[i];
        WriteNumber(buffer, BUFFER_S16, key.flags);
        WriteNumber(buffer, BUFFER_S16, key.index);
        // The order of this list is the file layout; the list in IO_LoadVirtualKeys must match it
        // field for field.
        for (int32_t field : {key.x1, key.y1, key.x2, key.y2, key.w, key.h, key.u, key.v, key.key, key.button})
            WriteNumber(buffer, BUFFER_S32, field);
    }
}

bool IO_LoadVirtualKeys(IBuffer* buffer)
{
    int32_t mark = 0, count = 0;
    if (!ReadNumber(buffer, BUFFER_S32, mark) || mark != VIRTUAL_KEY_BLOCK_MARK)
        return false;
    // The table never grows: a count it cannot hold is refused, as is a
    // block that ends early; either leaves the table as it was.
    if (!ReadNumber(buffer, BUFFER_S32, count) || count < 0 || count > VIRTUAL_KEY_TABLE_SIZE)
        return false;
    // The entries are read into a separate vector and copied over only once all have arrived, so a
    // failure halfway leaves the live table alone.
    std::vector<VirtualKey> read(static_cast<size_t>(count));
    for (VirtualKey& key : read) {
        int32_t flags = 0, index = 0;
        if (!ReadNumber(buffer, BUFFER_S16, flags) || !ReadNumber(buffer, BUFFER_S16, index))
            return false;
        // A signed 16-bit read can be negative; the cast wraps it back, so -1 becomes 65535.
        key.flags = static_cast<uint16_t>(flags);
        key.index = static_cast<uint16_t>(index);
        for (int32_t* field :
             {&key.x1, &key.y1, &key.x2, &key.y2, &key.w, &key.h, &key.u, &key.v, &key.key, &key.button}) {
            if (!ReadNumber(buffer, BUFFER_S32, *field))
                return false;
        }
    }
    // The table may have been freed, and the copy below needs room for up to 128 entries.
    if (g_table.size() < VIRTUAL_KEY_TABLE_SIZE)
        IO_AllocateVirtualKeys();
    std::copy(read.begin(), read.end(), g_table.begin());
    LiveInput.virtualKeys = g_table.data();
    // Entries past the loaded count stay in the vector but are out of reach: after a block of 40,
    // searches, hit tests and drawing stop at entry 39.
    LiveInput.virtualKeyCount = count;
    return true;
}
