// Gamepads: four slots, each keeping the current and the previous values of
// 16 buttons and 4 axes, so that a press and a release can be told from one
// step to the next. The system's pads come through Host/Input; connecting
// and losing one reaches the scripts as a System Event (75).
//
// Buttons: 0 pad up, 1 down, 2 left, 3 right, 4 start, 5 back, 6 left
// stick press, 7 right stick press, 8 left shoulder, 9 right shoulder, 10
// left trigger, 11 right trigger (0..255/256), 12 A, 13 B, 14 X, 15 Y.
// Axes: 0 left x, 1 left y, 2 right x, 3 right y in -1..1, y upwards.
#pragma once

#include "Files/IO/IO_Joystick.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

constexpr int32_t GAMEPAD_SLOTS = 4;
constexpr int32_t GAMEPAD_BUTTONS = 16;
constexpr int32_t GAMEPAD_AXES = 4;
constexpr size_t GAMEPAD_DESCRIPTION_MAX = 512;

// Bits of the codes the value queries take.
constexpr int32_t GAMEPAD_CODE_AXIS_AS_BUTTON = 0x1000; // also: a button read as an axis
constexpr int32_t GAMEPAD_CODE_NEGATIVE = 0x2000;
constexpr int32_t GAMEPAD_CODE_IGNORED = 0x4000;
constexpr int32_t GAMEPAD_CODE_NEGATED = 0x8000;

/// The script constants gp_face1 .. gp_axisrv.
enum : int32_t
{
    GP_FACE1 = 32769,
    GP_FACE2,
    GP_FACE3,
    GP_FACE4,
    GP_SHOULDERL,
    GP_SHOULDERR,
    GP_SHOULDERLB,
    GP_SHOULDERRB,
    GP_SELECT,
    GP_START,
    GP_STICKL,
    GP_STICKR,
    GP_PADU,
    GP_PADD,
    GP_PADL,
    GP_PADR,
    GP_AXISLH,
    GP_AXISLV,
    GP_AXISRH,
    GP_AXISRV,
};

/// One pad slot.
class GamepadDevice
{
public:
    GamepadDevice(int32_t buttonCount, int32_t axisCount);

    /// Stores the flag; a change posts "gamepad discovered" or "gamepad
    /// lost" with the slot's index. Not connected afterwards: all values
    /// become 0.
    void SetConnected(bool connected);
    bool Connected() const { return m_connected; }
    /// Copies at most 512 bytes of `text`.
    void SetDescription(const std::string& text);
    const std::string& Description() const { return m_description; }
    /// The current values become the previous ones, these the current.
    void SetValues(const float* buttons, const float* axes);
    /// Each clamped to 0..1.
    void SetVibration(float left, float right);
    float LeftVibration() const { return m_leftVibration; }
    float RightVibration() const { return m_rightVibration; }

    /// 0 while not connected.
    int32_t ButtonCount() const { return m_connected ? m_buttonCount : 0; }
    int32_t AxisCount() const { return m_connected ? m_axisCount : 0; }

    float threshold = 0.5f;
    float deadZone = 0.0f;

    /// The tests of a code already mapped (Gamepad_MapButton).
    bool ButtonDown(int32_t code) const;
    bool ButtonPressed(int32_t code) const;
    bool ButtonReleased(int32_t code) const;
    /// The current value of a mapped button code (an axis direction too).
    float ButtonValue(int32_t code, bool previous = false) const;
    /// The value of a mapped axis code, with the dead zone applied.
    float AxisValue(int32_t code) const;

private:
    bool m_connected = false;
    int32_t m_buttonCount;
    int32_t m_axisCount;
    std::vector<float> m_previousButtons, m_buttons, m_axes, m_previousAxes;
    float m_leftVibration = 0.0f, m_rightVibration = 0.0f;
    std::string m_description;
};

/// The game controllers: the pad table and which joysticks answered.
struct ControllersState
{
    /// The pad table (count and slots; a slot may be empty).
    std::vector<std::unique_ptr<GamepadDevice>> GamepadTable;
    /// JOYSTICK_PRESENT_1 and _2 as the last detection found them, and
    /// JOYSTICK_DETECT_DUE until the step's first joystick pass.
    uint32_t JoystickPresentFlags = JOYSTICK_DETECT_DUE;
};

extern ControllersState Controllers;

/// An empty pad table, and a detection due; the system's devices stay as
/// they are (Gamepad_Shutdown stops them).
void Controllers_Reset();

/// gp_* button constants to indexes; values below 0x8000 pass unchanged,
/// others of 0x8000 and up (the axis constants too) give 0.
int32_t Gamepad_MapButton(int32_t code);
/// gp_axis* constants to axis codes (gp_axislv and gp_axisrv negated).
int32_t Gamepad_MapAxis(int32_t code);

/// Resizes the table; new slots are empty.
void Gamepad_SetCount(int32_t count);
/// Starts the back end, makes four pads, detects them, and installs the
/// step's poll, the shutdown and the window's device-change rescan.
void Gamepad_Init();
/// Installs the input's gamepad services: polling, shutdown and re-scan
/// (Gamepad_Init does it too).
void Gamepad_InstallServices();
/// Frees every pad; the count becomes 0.
void Gamepad_Shutdown();
/// True when the system's pad support started.
bool Gamepad_IsSupported();
/// Logs once per run that there is no pad support.
void Gamepad_WarnUnsupported();
/// Asks every slot: newly found pads connect, lost ones disconnect.
void Gamepad_Detect();
/// Per step: reads every connected pad and sends its vibration.
void Gamepad_Poll();
