/*
 * Keeps a table of game controllers in step with the host's devices and answers scripts about
 * their buttons and axes. Gamepad_Init starts the host, fills the table, installs the service
 * routines and runs the first detection. Detection notices pads that come and go, while polling
 * reads the connected ones, stores their values and passes the vibration on to the host. A pad
 * holds its latest two readings, and presses and releases are found by comparing them. Script
 * constants go through the mapping functions first, which turn them into indexes with flag bits
 * that the pad's readers understand.
 */
#include "Files/IO/IO_Gamepad.h"

#include "Files/Code/Code_Console.h"
#include "Files/GameData/GameData_Header.h"
#include "Files/IO/IO_Async.h"
#include "Files/IO/IO_Services.h"
#include "Files/Support/Support_DsMap.h"
#include "Host/Input/Input_Devices.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

ControllersState Controllers;

void Controllers_Reset()
{
    Controllers = ControllersState{};
}

namespace {

bool g_supported = false;
// Stays set through a shutdown, so the warning is printed at most once.
bool g_warned = false;

// gp_face1 .. gp_padr in order.
constexpr int32_t BUTTON_OF_CONSTANT[] = {12, 13, 14, 15, 8, 9, 10, 11, 5, 4, 6, 7, 0, 1, 2, 3};

// Detection and polling run only with the back end up and the game asking
// for pads.
bool PadsWanted()
{
    return g_supported && (GameHeader.featureBits & HEADER_FEATURE_GAMEPADS) != 0;
}

// Finds a pad by its address, since a device does not know its own slot; -1 when it is not in the
// table.
int32_t SlotOf(const GamepadDevice* pad)
{
    for (size_t i = 0; i < Controllers.GamepadTable.size(); i++)
        if (Controllers.GamepadTable[i].get() == pad)
            return static_cast<int32_t>(i);
    return -1;
}

void UpdatePad(GamepadDevice& pad, int32_t slot, const HostGamepadState& state)
{
    float buttons[GAMEPAD_BUTTONS];
    for (int32_t i = 0; i < GAMEPAD_BUTTONS; i++)
        buttons[i] = (state.buttons & (1u << i)) != 0 ? 1.0f : 0.0f;
    // The analog trigger values replace the on or off bits of buttons 10 and 11: a reading of 128
    // gives 0.5.
    buttons[10] = static_cast<float>(state.leftTrigger) / 256.0f;
    buttons[11] = static_cast<float>(state.rightTrigger) / 256.0f;
    // Dividing by 32768 maps the lowest 16-bit value to exactly -1, while the highest, 32767,
    // stays just below 1.
    const float axes[GAMEPAD_AXES] = {
        static_cast<float>(state.leftX) / 32768.0f,
        static_cast<float>(state.leftY) / 32768.0f,
        static_cast<float>(state.rightX) / 32768.0f,
        static_cast<float>(state.rightY) / 32768.0f,
    };
    pad.SetValues(buttons, axes);
    // Strengths are sent along with the poll, so a change by SetVibration reaches the device at
    // the next one. They lie in 0 to 1, which makes the product fit 16 bits: 0.5 becomes 32767.
    HostGamepad_Rumble(slot, static_cast<uint16_t>(pad.LeftVibration() * 65535.0f),
                       static_cast<uint16_t>(pad.RightVibration() * 65535.0f));
}

// Every standard-layout controller reads as the standard gamepad sub-type.
constexpr char STANDARD_DESCRIPTION[] = "Xbox 360 Controller (XInput STANDARD GAMEPAD)";

} // namespace

GamepadDevice::GamepadDevice(int32_t buttonCount, int32_t axisCount)
    : m_buttonCount(buttonCount), m_axisCount(axisCount), m_previousButtons(buttonCount), m_buttons(buttonCount),
      m_axes(axisCount), m_previousAxes(axisCount)
{
    DebugConsole->Output("GAMEPAD: %d axis values (last) at 0x%x\n", axisCount,
                         static_cast<uint32_t>(reinterpret_cast<uintptr_t>(m_previousAxes.data())));
}

void GamepadDevice::SetConnected(bool connected)
{
    // The event goes out on a change alone, so repeated calls with the same state are harmless to
    // scripts. The pad must already be in the table, or the event carries index -1.
    const bool changed = connected != m_connected;
    m_connected = connected;
    if (changed) {
        const int32_t map = CreateDsMap({{"event_type", 0.0, connected ? "gamepad discovered" : "gamepad lost"},
                                         {"pad_index", static_cast<double>(SlotOf(this)), nullptr}});
        PostAsyncEvent(map, ASYNC_EVENT_SYSTEM);
    }
    // The previous values are wiped along with the current ones, so a button held when the pad is
    // lost does not leave half of an edge behind.
    if (!m_connected) {
        std::fill(m_previousButtons.begin(), m_previousButtons.end(), 0.0f);
        std::fill(m_buttons.begin(), m_buttons.end(), 0.0f);
        std::fill(m_axes.begin(), m_axes.end(), 0.0f);
        std::fill(m_previousAxes.begin(), m_previousAxes.end(), 0.0f);
    }
}

void GamepadDevice::SetDescription(const std::string& text)
{
    if (text != m_description)
        m_description = text.substr(0, GAMEPAD_DESCRIPTION_MAX);
}

// Call it once per step: a second call would make the reading just stored the previous one and
// lose a press or release. The arrays must hold as many values as the pad has buttons and axes.
void GamepadDevice::SetValues(const float* buttons, const float* axes)
{
    // Swapping reuses both buffers; the older reading ends up in the current one and is
    // overwritten below.
    m_previousButtons.swap(m_buttons);
    m_previousAxes.swap(m_axes);
    std::copy(buttons, buttons + m_buttonCount, m_buttons.begin());
    std::copy(axes, axes + m_axisCount, m_axes.begin());
}

void GamepadDevice::SetVibration(float left, float right)
{
    m_leftVibration = std::clamp(left, 0.0f, 1.0f);
    m_rightVibration = std::clamp(right, 0.0f, 1.0f);
}

float GamepadDevice::ButtonValue(int32_t code, bool previous) const
{
    if (code < 0)
        return 0.0f;
    if ((code & GAMEPAD_CODE_AXIS_AS_BUTTON) != 0) {
        // The low 12 bits carry the axis number, the bits above them the flags.
        const int32_t axis = code & 0xFFF;
        if (axis >= m_axisCount)
            return 0.0f;
        const float v = previous ? m_previousAxes[axis] : m_axes[axis];
        // One half of the axis acts as the button, answered as a magnitude so that it compares
        // with the threshold. With a dead zone of 0.2, an axis at -0.75 gives 0.75 here and 0 for
        // the positive half.
        if ((code & GAMEPAD_CODE_NEGATIVE) != 0)
            return v < -deadZone ? std::fabs(v) : 0.0f;
        return v > deadZone ? v : 0.0f;
    }
    if (code >= m_buttonCount)
        return 0.0f;
    return previous ? m_previousButtons[code] : m_buttons[code];
}

bool GamepadDevice::ButtonDown(int32_t code) const
{
    // A negative code reads as 0, which would count as down under a threshold of 0, hence the
    // separate test.
    return code >= 0 && ButtonValue(code) >= threshold;
}

bool GamepadDevice::ButtonPressed(int32_t code) const
{
    // Down in the current reading but not in the one before, so it holds for a single poll of a
    // held button.
    return code >= 0 && ButtonValue(code) >= threshold && ButtonValue(code, true) < threshold;
}

bool GamepadDevice::ButtonReleased(int32_t code) const
{
    return code >= 0 && ButtonValue(code) < threshold && ButtonValue(code, true) >= threshold;
}

float GamepadDevice::AxisValue(int32_t code) const
{
    if (code < 0)
        return 0.0f;
    if ((code & GAMEPAD_CODE_AXIS_AS_BUTTON) != 0) {
        const int32_t button = code & ~GAMEPAD_CODE_AXIS_AS_BUTTON;
        // A button read as an axis skips the dead zone and the sign.
        return button < m_buttonCount ? m_buttons[button] : 0.0f;
    }
    float sign = 1.0f;
    if ((code & GAMEPAD_CODE_NEGATED) != 0) {
        // The flag must be gone before the code serves as an index, or the range check below would
        // refuse it.
        sign = -1.0f;
        code &= ~GAMEPAD_CODE_NEGATED;
    }
    if (code >= m_axisCount)
        return 0.0f;
    float v = m_axes[code];
    if (deadZone > 0.0f) {
        if (deadZone > std::fabs(v))
            return 0.0f;
        // Stretches what lies beyond the dead zone back over the full range, so the value does not
        // jump at its edge. With a dead zone of 0.2, 0.6 gives 0.4 / 0.8 = 0.5, and 1 stays 1.
        v = std::copysign((std::fabs(v) - deadZone) / (1.0f - deadZone), v);
    }
    return sign * v;
}

int32_t Gamepad_MapButton(int32_t code)
{
    // Plain numbers pass through as raw indexes or flagged codes. Negative ones pass too, and the
    // pad's readers answer them with 0 or false.
    if (code < 0x8000)
        return code;
    // GP_FACE1 gives 12 and GP_PADR, the last entry, 3. Constants outside this range fall back to
    // button 0.
    if (code >= GP_FACE1 && code <= GP_PADR)
        return BUTTON_OF_CONSTANT[code - GP_FACE1];
    return 0;
}

int32_t Gamepad_MapAxis(int32_t code)
{
    switch (code) {
    case GP_AXISLH:
        return 0;
    case GP_AXISLV:
        // The vertical axes carry the flag that makes AxisValue turn their sign: a stored 0.5
        // reads as -0.5.
        return 1 | GAMEPAD_CODE_NEGATED;
    case GP_AXISRH:
        return 2;
    case GP_AXISRV:
        return 3 | GAMEPAD_CODE_NEGATED;
    default:
        return code < 0x8000 ? code : 0;
    }
}

void Gamepad_SetCount(int32_t count)
{
    // Slots added by growing are null until a device is put in them, which is why detection and
    // polling test for it. Shrinking destroys the pads cut off.
    Controllers.GamepadTable.resize(static_cast<size_t>(std::max(count, 0)));
}

void Gamepad_Init()
{
    // Pads are made even when the host does not start; detection and polling then return at once
    // and the pads stay unconnected.
    g_supported = HostDevices_Start();
    Gamepad_SetCount(GAMEPAD_SLOTS);
    for (auto& slot : Controllers.GamepadTable)
        slot = std::make_unique<GamepadDevice>(GAMEPAD_BUTTONS, GAMEPAD_AXES);
    Gamepad_InstallServices();
    Gamepad_Detect();
}

void Gamepad_InstallServices()
{
    InputServices.pollGamepads = Gamepad_Poll;
    InputServices.shutdownGamepads = Gamepad_Shutdown;
    InputServices.rescanGamepads = Gamepad_Detect;
}

void Gamepad_Shutdown()
{
    // The table is emptied without marking the pads as lost, so no event is posted from here.
    Controllers.GamepadTable.clear();
    g_supported = false;
    HostDevices_Stop();
}

bool Gamepad_IsSupported()
{
    return g_supported;
}

void Gamepad_WarnUnsupported()
{
    if (g_supported || g_warned)
        return;
    g_warned = true;
    DebugConsole->Output("!!!!! xinput1_3.dll not found. Gamepad support disabled\n");
}

void Gamepad_Detect()
{
    if (!PadsWanted())
        return;
    HostGamepad_Detect();
    for (size_t slot = 0; slot < Controllers.GamepadTable.size(); slot++) {
        GamepadDevice* pad = Controllers.GamepadTable[slot].get();
        if (pad == nullptr)
            continue;
        HostGamepadState state;
        if (!HostGamepad_Read(static_cast<int32_t>(slot), &state)) {
            // The call below runs for empty slots too, where it posts nothing because the state
            // does not change.
            if (pad->Connected())
                pad->SetDescription("");
            pad->SetConnected(false);
        } else if (!pad->Connected()) {
            // The values are still zero at this point; the next poll brings the first reading. A
            // pad that was already connected is left as it is.
            pad->SetConnected(true);
            pad->SetDescription(STANDARD_DESCRIPTION);
        }
    }
}

void Gamepad_Poll()
{
    if (!PadsWanted())
        return;
    for (size_t slot = 0; slot < Controllers.GamepadTable.size(); slot++) {
        GamepadDevice* pad = Controllers.GamepadTable[slot].get();
        // A newly plugged pad is not picked up here but at the next detection; a lost one is
        // noticed right away by the failed read.
        if (pad == nullptr || !pad->Connected())
            continue;
        HostGamepadState state;
        if (!HostGamepad_Read(static_cast<int32_t>(slot), &state)) {
            pad->SetDescription("");
            pad->SetConnected(false);
        } else {
            UpdatePad(*pad, static_cast<int32_t>(slot), state);
        }
    }
}
