// The level's touch controls on a phone or tablet, driven by synthetic
// fingers: pointer devices 0 to 5 written into the live input state each
// step at window positions chosen so that the engine's GUI conversion
// gives the wanted GUI position. The sticks' sizes and places, their
// reach, the knob and the flags they write into the player; the gesture
// area's swipes and holds, the pause and weapon buttons, and which
// control holds which device.
#include "Files/Function/Function_InputDevice.h"
#include "tests/game/LevelRunSupport.h"

#include <gtest/gtest.h>

#include <array>
#include <functional>
#include <string>
#include <vector>

namespace {

using game::Context;
using game::NOONE;
namespace asset = game::asset;
using test::Global;
using test::Slot;
using test::Var;

using test::DEVICES;

// The layout the tests store before the level: the move stick at
// (300, 400), the shoot stick at (900, 400).
constexpr double MOVE_X = 300, MOVE_Y = 400;
constexpr double SHOOT_X = 900, SHOOT_Y = 400;

enum class Device
{
    Phone,
    Tablet,
};

struct StickLayout
{
    double leftX = MOVE_X, leftY = MOVE_Y, rightX = SHOOT_X, rightY = SHOOT_Y;
};

/// One finger: down or not, lifted during this step, at a GUI position.
struct Finger
{
    bool down = false;
    bool lifted = false;
    double x = 0, y = 0;
};

// Device `device`'s GUI position on one axis when the window position is
// `raw`, as the game reads it.
double ToGui(int32_t device, int32_t raw, bool vertical)
{
    (vertical ? LiveInput.mouseY : LiveInput.mouseX)[device] = raw;
    ScriptValue arg = MakeReal(device);
    ScriptValue result{};
    (vertical ? F_DeviceMouseYToGui : F_DeviceMouseXToGui)(&result, nullptr, nullptr, 1, &arg);
    return Context::RealOf(result);
}

// The first window position whose GUI position is `gui` (the conversion
// grows with the window position).
int32_t RawFor(int32_t device, double gui, bool vertical)
{
    int32_t low = -20000, high = 20000;
    while (low < high) {
        const int32_t middle = low + (high - low) / 2;
        if (ToGui(device, middle, vertical) < gui)
            low = middle + 1;
        else
            high = middle;
    }
    EXPECT_EQ(ToGui(device, low, vertical), gui) << "no window position gives GUI " << gui;
    return low;
}

CInstance* First(int32_t object)
{
    std::vector<CInstance*> found = test::InstancesOf(object);
    return found.size() == 1 ? found[0] : nullptr;
}

CInstance* MoveStick()
{
    return First(asset::obj_joystick_move);
}

CInstance* ShootStick()
{
    return First(asset::obj_joystick_shoot);
}

CInstance* Gesture()
{
    return First(asset::obj_joybutton_gesture);
}

CInstance* Player()
{
    return test::FirstInstanceOf(asset::obj_player);
}

double Id(CInstance* instance)
{
    return Var(instance, game::VAR_id);
}

double Owner(int32_t device)
{
    return test::GlobalElement(game::GLOBAL_version, device);
}

std::vector<double> Owners()
{
    std::vector<double> owners;
    for (int32_t i = 0; i < DEVICES; i++)
        owners.push_back(Owner(i));
    return owners;
}

double GuiWidth()
{
    return Context(nullptr, nullptr).Call(game::BI_display_get_gui_width).Real();
}

double GuiHeight()
{
    return Context(nullptr, nullptr).Call(game::BI_display_get_gui_height).Real();
}

/// The player's four direction flags, as "LRUD" with '-' for a clear one.
std::string Directions(CInstance* player)
{
    std::string flags;
    flags += Slot(player, game::SLOT_left) == 1 ? 'L' : '-';
    flags += Slot(player, game::SLOT_right) == 1 ? 'R' : '-';
    flags += Slot(player, game::SLOT_up) == 1 ? 'U' : '-';
    flags += Slot(player, game::SLOT_down) == 1 ? 'D' : '-';
    return flags;
}

class TouchControls : public test::LevelRun
{
protected:
    /// Plays `room` on a handheld with the stored layout `layout`:
    /// `onStep(step)` runs at the start of every step from the level's
    /// first, then the fingers are written into the input state; the run
    /// ends when it answers false. The player is in the level from step 2.
    void PlayTouch(const std::function<bool(int)>& onStep, Device device = Device::Phone, StickLayout layout = {},
                   int32_t room = asset::lvl_cement)
    {
        fingers = {};
        level = room;
        bool finished = false;
        int code = PlayLevel(
            [&](int step) {
                bool going = onStep(step);
                ApplyFingers();
                finished = !going;
                return going;
            },
            [&] {
                Context::SetGlobal(game::GLOBAL_dev_desktop, 0);
                Context::SetGlobal(game::GLOBAL_dev_phone, device == Device::Phone ? 1 : 0);
                Context::SetGlobal(game::GLOBAL_dev_tablet, device == Device::Tablet ? 1 : 0);
                Context::SetGlobal(game::GLOBAL_settings_interface_pad_left_x, layout.leftX);
                Context::SetGlobal(game::GLOBAL_settings_interface_pad_left_y, layout.leftY);
                Context::SetGlobal(game::GLOBAL_settings_interface_pad_right_x, layout.rightX);
                Context::SetGlobal(game::GLOBAL_settings_interface_pad_right_y, layout.rightY);
            });
        EXPECT_EQ(code, 0);
        EXPECT_TRUE(finished);
        EXPECT_FALSE(ScriptError.ErrorOccurred);
    }

    /// Finger `device` down (or still down) at GUI (x, y) from this step on.
    void Touch(int32_t device, double x, double y) { fingers[device] = {true, false, x, y}; }

    /// Finger `device` lifted in this step at GUI (x, y).
    void Lift(int32_t device, double x, double y) { fingers[device] = {false, true, x, y}; }

    /// Lifted where it was.
    void Lift(int32_t device) { Lift(device, fingers[device].x, fingers[device].y); }

private:
    void ApplyFingers()
    {
        for (int32_t device = 0; device < DEVICES; device++) {
            Finger& finger = fingers[device];
            LiveInput.mouseX[device] = RawFor(device, finger.x, false);
            LiveInput.mouseY[device] = RawFor(device, finger.y, true);
            LiveInput.buttonHeld[device][0] = finger.down ? 1 : 0;
            LiveInput.buttonPressed[device][0] = 0;
            LiveInput.buttonReleased[device][0] = finger.lifted ? 1 : 0;
            LiveInput.button[device] = finger.down ? 1 : 0;
            finger.lifted = false;
        }
    }

    std::array<Finger, DEVICES> fingers{};
};

// One of each control; the sticks' travel and drawn size, the buttons'
// rectangles in the GUI layer's corners and the gesture area below them.
TEST_F(TouchControls, ControlsAreSizedAndPlacedByDevice)
{
    struct Case
    {
        const char* name;
        Device device;
        double radius;
        double drawnWidth;
    };
    const Case cases[] = {
        {"phone", Device::Phone, 60, 187.2},
        {"tablet", Device::Tablet, 40, 104},
    };
    for (const Case& kind : cases) {
        SCOPED_TRACE(kind.name);
        PlayTouch(
            [&](int step) {
                if (step < 2)
                    return true;
                for (int32_t control :
                     {asset::obj_joystick_move, asset::obj_joystick_shoot, asset::obj_joybutton_gesture,
                      asset::obj_joybutton_pause, asset::obj_joybutton_weapon})
                    EXPECT_EQ(test::InstancesOf(control).size(), 1u) << control;
                const double width = GuiWidth(), height = GuiHeight();
                for (CInstance* stick : {MoveStick(), ShootStick()}) {
                    EXPECT_EQ(Slot(stick, game::SLOT_radius), kind.radius);
                    EXPECT_NEAR(Slot(stick, game::SLOT_width), kind.drawnWidth, 1e-9);
                    EXPECT_NEAR(Slot(stick, game::SLOT_height), kind.drawnWidth, 1e-9);
                    EXPECT_EQ(Slot(stick, game::SLOT_touch), -1);
                    EXPECT_EQ(Slot(stick, game::SLOT_snap), 1);
                    EXPECT_EQ(Slot(stick, game::SLOT_pad), asset::spr_joystick_pad);
                }
                EXPECT_EQ(Slot(MoveStick(), game::SLOT_stick), asset::spr_joystick_stick_move);
                EXPECT_EQ(Slot(ShootStick(), game::SLOT_stick), asset::spr_joystick_stick_shoot);
                EXPECT_EQ(Var(MoveStick(), game::VAR_x), MOVE_X);
                EXPECT_EQ(Var(ShootStick(), game::VAR_y), SHOOT_Y);

                CInstance* pause = First(asset::obj_joybutton_pause);
                EXPECT_EQ(Slot(pause, game::SLOT_width), 106);
                EXPECT_EQ(Slot(pause, game::SLOT_height), 108);
                EXPECT_EQ(Var(pause, game::VAR_x), width - 53);
                EXPECT_EQ(Var(pause, game::VAR_y), 54);
                CInstance* weapon = First(asset::obj_joybutton_weapon);
                EXPECT_EQ(Slot(weapon, game::SLOT_width), 320);
                EXPECT_EQ(Slot(weapon, game::SLOT_height), 150);
                EXPECT_EQ(Var(weapon, game::VAR_x), 160);
                EXPECT_EQ(Var(weapon, game::VAR_y), 75);
                EXPECT_LE(Slot(weapon, game::SLOT_image), 0);
                CInstance* gesture = Gesture();
                EXPECT_EQ(Slot(gesture, game::SLOT_width), width);
                EXPECT_EQ(Slot(gesture, game::SLOT_height), height - 100);
                EXPECT_EQ(Var(gesture, game::VAR_x), width * 0.5);
                EXPECT_EQ(Var(gesture, game::VAR_y), height * 0.5 + 100);
                return false;
            },
            kind.device);
    }
}

// No stored layout (all 0): after their first End Step the sticks stand in
// the device's standard corners and the layout is stored in the globals
// and "settings.ini"; a stored layout off the GUI layer is clamped and
// left stored as it was.
TEST_F(TouchControls, SticksTakeTheStandardCornersUntilALayoutIsStored)
{
    struct Case
    {
        const char* name;
        Device device;
        double half;
        double side;
        double bottom;
    };
    const Case cases[] = {
        {"phone", Device::Phone, 187.2 / 2, 60, 40},
        {"tablet", Device::Tablet, 104.0 / 2, 20, 20},
    };
    for (const Case& kind : cases) {
        SCOPED_TRACE(kind.name);
        PlayTouch(
            [&](int step) {
                if (step < 3)
                    return true;
                const double width = GuiWidth(), height = GuiHeight();
                const float leftX = static_cast<float>(kind.half + kind.side);
                const float rightX = static_cast<float>(width - kind.half - kind.side);
                const float y = static_cast<float>(height - kind.half - kind.bottom);
                EXPECT_EQ(Var(MoveStick(), game::VAR_x), leftX);
                EXPECT_EQ(Var(MoveStick(), game::VAR_y), y);
                EXPECT_EQ(Var(ShootStick(), game::VAR_x), rightX);
                EXPECT_EQ(Var(ShootStick(), game::VAR_y), y);
                EXPECT_EQ(Global(game::GLOBAL_settings_interface_pad_left_x), leftX);
                EXPECT_EQ(Global(game::GLOBAL_settings_interface_pad_left_y), y);
                EXPECT_EQ(Global(game::GLOBAL_settings_interface_pad_right_x), rightX);
                EXPECT_EQ(Global(game::GLOBAL_settings_interface_pad_right_y), y);
                EXPECT_NEAR(std::stod(test::SettingsKey("interface", "pad_left_x")), leftX, 1e-3);
                EXPECT_NEAR(std::stod(test::SettingsKey("interface", "pad_left_y")), y, 1e-3);
                EXPECT_NEAR(std::stod(test::SettingsKey("interface", "pad_right_x")), rightX, 1e-3);
                EXPECT_NEAR(std::stod(test::SettingsKey("interface", "pad_right_y")), y, 1e-3);
                return false;
            },
            kind.device, StickLayout{0, 0, 0, 0});
    }

    PlayTouch(
        [&](int step) {
            if (step < 3)
                return true;
            EXPECT_EQ(Var(MoveStick(), game::VAR_x), GuiWidth());
            EXPECT_EQ(Var(MoveStick(), game::VAR_y), 200);
            EXPECT_EQ(Var(ShootStick(), game::VAR_x), 0);
            EXPECT_EQ(Var(ShootStick(), game::VAR_y), GuiHeight());
            EXPECT_EQ(Global(game::GLOBAL_settings_interface_pad_left_x), 5000);
            EXPECT_EQ(Global(game::GLOBAL_settings_interface_pad_right_y), 9000);
            return false;
        },
        Device::Phone, StickLayout{5000, 50, -20, 9000});
}

// A finger exactly 2.4 times the travel (144 pixels) from the centre takes
// the stick; one pixel further it does not (the gesture area under the
// stick takes it instead).
TEST_F(TouchControls, AStickTakesAFingerWithinItsReach)
{
    for (double offset : {144.0, 145.0}) {
        SCOPED_TRACE(offset);
        PlayTouch([&](int step) {
            if (step == 3)
                Touch(0, MOVE_X + offset, MOVE_Y);
            if (step < 4)
                return true;
            CInstance* stick = MoveStick();
            if (offset == 144) {
                EXPECT_EQ(Slot(stick, game::SLOT_touch), 0);
                EXPECT_EQ(Owner(0), Id(stick));
                // The knob at the end of its travel, straight right.
                EXPECT_EQ(Slot(stick, game::SLOT_distance), 60);
                EXPECT_EQ(Slot(stick, game::SLOT_touch_x), MOVE_X + 60);
                EXPECT_EQ(Slot(stick, game::SLOT_touch_y), MOVE_Y);
                EXPECT_EQ(Directions(Player()), "-R--");
            } else {
                EXPECT_EQ(Slot(stick, game::SLOT_touch), -1);
                EXPECT_EQ(Owner(0), Id(Gesture()));
                EXPECT_EQ(Directions(Player()), "----");
            }
            return false;
        });
    }
}

// A finger held on the move stick and slid about: the knob points at it
// (the angle rounded up to a whole degree, 359.4 giving 360), at most the
// travel away, and the player's direction flags follow step by step; a
// diagonal sets two. Lifting frees the device and clears the flags.
TEST_F(TouchControls, TheMoveStickSetsThePlayersDirections)
{
    struct Case
    {
        double dx, dy;
        double angle;
        double distance;
        const char* flags;
    };
    const Case cases[] = {
        {100, 0, 0, 60, "-R--"},   {0, -30, 90, 30, "--U-"},  {-40, 0, 180, 40, "L---"},
        {0, 200, 270, 60, "---D"}, {100, 1, 360, 60, "-R--"}, {-30, -30, 135, 30 * std::sqrt(2.0), "L-U-"},
        {20, 0, 0, 20, "----"},    {21, 0, 0, 21, "-R--"},
    };
    const int first = 3;
    const int last = first + static_cast<int>(std::size(cases));
    PlayTouch([&](int step) {
        CInstance* stick = MoveStick();
        if (step > first && step <= last) {
            const Case& c = cases[step - first - 1];
            SCOPED_TRACE(testing::Message() << "finger at +" << c.dx << ", +" << c.dy);
            EXPECT_EQ(Slot(stick, game::SLOT_touch), 2);
            EXPECT_EQ(Slot(stick, game::SLOT_angle), c.angle);
            EXPECT_NEAR(Slot(stick, game::SLOT_distance), c.distance, 1e-4);
            EXPECT_NEAR(Slot(stick, game::SLOT_touch_x), MOVE_X + c.distance * std::cos(c.angle * M_PI / 180), 1e-3);
            EXPECT_NEAR(Slot(stick, game::SLOT_touch_y), MOVE_Y - c.distance * std::sin(c.angle * M_PI / 180), 1e-3);
            EXPECT_EQ(Directions(Player()), c.flags);
        }
        if (step >= first && step < last) {
            const Case& c = cases[step - first];
            Touch(2, MOVE_X + c.dx, MOVE_Y + c.dy);
        }
        if (step == last)
            Lift(2);
        if (step <= last)
            return true;
        EXPECT_EQ(Slot(stick, game::SLOT_touch), -1);
        EXPECT_EQ(Owner(2), NOONE);
        for (int32_t slot : {game::SLOT_distance, game::SLOT_angle, game::SLOT_touch_x, game::SLOT_touch_y})
            EXPECT_EQ(Slot(stick, slot), 0) << slot;
        EXPECT_EQ(Directions(Player()), "----");
        return false;
    });
}

// The sectors' edges, with the knob written directly into the idle stick:
// a third of the travel (20) sets nothing; every test is strict.
TEST_F(TouchControls, TheMoveStickSectorsAreStrict)
{
    struct Case
    {
        double distance, angle;
        const char* flags;
    };
    const Case cases[] = {
        {20, 0, "----"},   {20.5, 0, "-R--"}, {60, 20, "-R--"},  {60, 21, "-RU-"},  {60, 69, "-RU-"},
        {60, 70, "--U-"},  {60, 110, "--U-"}, {60, 111, "L-U-"}, {60, 160, "L---"}, {60, 200, "L---"},
        {60, 201, "L--D"}, {60, 250, "---D"}, {60, 290, "---D"}, {60, 291, "-R-D"}, {60, 340, "-R--"},
        {60, 45, "-RU-"},  {60, 90, "--U-"},
    };
    const int first = 3;
    PlayTouch([&](int step) {
        CInstance* stick = MoveStick();
        if (step > first) {
            const Case& c = cases[step - first - 1];
            EXPECT_EQ(Directions(Player()), c.flags) << "knob " << c.distance << " at " << c.angle;
        }
        if (step - first >= static_cast<int>(std::size(cases)))
            return false;
        if (step >= first) {
            Context::SetSlot(stick, game::SLOT_distance, cases[step - first].distance);
            Context::SetSlot(stick, game::SLOT_angle, cases[step - first].angle);
        }
        return true;
    });
}

// The shoot stick: past a quarter of its travel it aims the player, past
// half it also pulls the trigger (and he fires towards the aim); within a
// quarter the trigger is released and the aim stays.
TEST_F(TouchControls, TheShootStickAimsAndFires)
{
    struct Case
    {
        double dx, dy;
        double lclick;
        double aim;
    };
    const Case cases[] = {
        {0, -20, 0, 90},  // between a quarter and half: aim only
        {-40, 0, 1, 180}, // past half: aim and fire
        {0, 10, 0, 180},  // within a quarter: released, the aim stays
        {0, -15, 0, 180}, // exactly a quarter: as within
        {0, 30, 0, 270},  // exactly half: aim only
        {31, 0, 1, 0},
    };
    const int first = 3;
    const int last = first + static_cast<int>(std::size(cases));
    bool fired = false;
    PlayTouch([&](int step) {
        CInstance* player = Player();
        if (step > first && step <= last) {
            const Case& c = cases[step - first - 1];
            SCOPED_TRACE(testing::Message() << "finger at +" << c.dx << ", +" << c.dy);
            EXPECT_EQ(Slot(player, game::SLOT_lclick), c.lclick);
            EXPECT_EQ(Slot(player, game::SLOT_actual_angle), c.aim);
            // The shot of the left-aimed pull: he turned to face left.
            if (step == first + 3) {
                EXPECT_EQ(Slot(player, game::SLOT_isShooting), 1);
                EXPECT_EQ(Slot(player, game::SLOT_isFacingLeft), 1);
                fired = true;
            }
        }
        if (step >= first && step < last)
            Touch(1, SHOOT_X + cases[step - first].dx, SHOOT_Y + cases[step - first].dy);
        if (step == last)
            Lift(1);
        if (step <= last)
            return true;
        EXPECT_EQ(Slot(player, game::SLOT_lclick), 0);
        EXPECT_EQ(Owners(), std::vector<double>(DEVICES, NOONE));
        return false;
    });
    EXPECT_TRUE(fired);
}

// Two fingers drive both sticks at once; a finger that slides off its
// stick onto the pause button keeps driving the stick, and the button
// ignores it. Lifting frees each device.
TEST_F(TouchControls, EachDeviceIsHeldByOneControl)
{
    double pauseX = 0;
    PlayTouch([&](int step) {
        CInstance* move = MoveStick();
        CInstance* shoot = ShootStick();
        switch (step) {
        case 3:
            pauseX = GuiWidth() - 53;
            Touch(0, MOVE_X, MOVE_Y - 50);
            Touch(1, SHOOT_X - 50, SHOOT_Y);
            return true;
        case 4: {
            std::vector<double> owners(DEVICES, NOONE);
            owners[0] = Id(move);
            owners[1] = Id(shoot);
            EXPECT_EQ(Owners(), owners);
            EXPECT_EQ(Directions(Player()), "--U-");
            EXPECT_EQ(Slot(Player(), game::SLOT_lclick), 1);
            Touch(0, pauseX, 54);
            return true;
        }
        case 5:
            EXPECT_EQ(Owner(0), Id(move));
            EXPECT_EQ(Slot(First(asset::obj_joybutton_pause), game::SLOT_touch), -1);
            EXPECT_EQ(test::MenuStack(), std::vector<double>{asset::lvl_cement});
            EXPECT_EQ(Slot(move, game::SLOT_distance), 60);
            EXPECT_EQ(Directions(Player()), "-RU-");
            Lift(0);
            Lift(1);
            return true;
        default:
            if (step < 6)
                return true;
            EXPECT_EQ(Owners(), std::vector<double>(DEVICES, NOONE));
            EXPECT_EQ(Directions(Player()), "----");
            EXPECT_EQ(Slot(Player(), game::SLOT_lclick), 0);
            EXPECT_EQ(test::MenuStack(), std::vector<double>{asset::lvl_cement});
            return false;
        }
    });
}

// Swipes on the gesture area, each a finger put down and lifted one step
// later that far away: 31 up jumps (space for two steps), 30 does nothing,
// 31 down is the double tap (it stays). The release clears the anchor.
TEST_F(TouchControls, SwipesJumpAndDoubleTap)
{
    struct Case
    {
        double dy;
        std::vector<double> space; // at the starts of the four steps after the lift
        double downtap;
    };
    const Case cases[] = {
        {-31, {1, 1, 0, 0}, 0},
        {-30, {0, 0, 0, 0}, 0},
        {31, {0, 0, 0, 0}, 1},
    };
    constexpr double X = 600, Y = 600;
    for (const Case& swipe : cases) {
        SCOPED_TRACE(swipe.dy);
        PlayTouch([&](int step) {
            CInstance* player = Player();
            if (step == 3)
                Touch(3, X, Y);
            if (step == 4) {
                EXPECT_EQ(Owner(3), Id(Gesture()));
                EXPECT_EQ(Slot(Gesture(), game::SLOT_start_x), X);
                EXPECT_EQ(Slot(Gesture(), game::SLOT_start_y), Y);
                Lift(3, X, Y + swipe.dy);
            }
            if (step >= 5) {
                EXPECT_EQ(Slot(player, game::SLOT_space), swipe.space[step - 5]) << "step " << step;
                EXPECT_EQ(Slot(player, game::SLOT_downtap), swipe.downtap) << "step " << step;
                EXPECT_EQ(Slot(player, game::SLOT_rclick), 0);
                EXPECT_EQ(Owner(3), NOONE);
                EXPECT_EQ(Slot(Gesture(), game::SLOT_start_x), 0);
                EXPECT_EQ(Slot(Gesture(), game::SLOT_start_y), 0);
                EXPECT_EQ(Slot(Gesture(), game::SLOT_pressed), 0);
            }
            return step < 8;
        });
    }
}

// A finger kept still on the gesture area punches from its second step
// on, keeps the punch flag set while it stays, and the flag falls two
// steps after the last call that set it (the one of the release).
TEST_F(TouchControls, AHeldFingerPunches)
{
    constexpr double X = 700, Y = 650;
    std::vector<double> rclick;
    bool punched = false;
    PlayTouch([&](int step) {
        if (step < 3)
            return true;
        CInstance* player = Player();
        if (step >= 4)
            rclick.push_back(Slot(player, game::SLOT_rclick));
        if (Slot(player, game::SLOT_isPunching) == 1)
            punched = true;
        if (step == 3)
            Touch(4, X, Y);
        // A tremble of 3 pixels is still a hold.
        if (step == 6)
            Touch(4, X + 3, Y);
        if (step == 8)
            Lift(4);
        return step < 12;
    });
    // Starts of steps 4 to 12: first call at step 3, the hold from the
    // call at step 4, the release at step 8 sets it once more.
    EXPECT_EQ(rclick, (std::vector<double>{0, 1, 1, 1, 1, 1, 1, 0, 0}));
    EXPECT_TRUE(punched);
}

// The weapon button switches the ammunition once per press however long
// it is held, round from slug to 00.
TEST_F(TouchControls, TheWeaponButtonSwitchesOncePerPress)
{
    std::vector<double> weapons;
    PlayTouch([&](int step) {
        CInstance* weapon = First(asset::obj_joybutton_weapon);
        if (step >= 4)
            weapons.push_back(Slot(Player(), game::SLOT_weapon));
        // Presses at steps 3, 9 and 15, each lifted three steps later.
        const int phase = (step - 3) % 6;
        if (step >= 3 && step < 21) {
            if (phase == 0)
                Touch(5, 10, 10);
            if (phase == 3)
                Lift(5);
            if (phase == 1) {
                EXPECT_EQ(Slot(weapon, game::SLOT_active), 1);
            }
            if (phase == 4) {
                EXPECT_EQ(Slot(weapon, game::SLOT_active), 0);
                EXPECT_EQ(Owner(5), NOONE);
            }
        }
        return step < 21;
    });
    const std::vector<double> want = {1, 1, 1, 1, 1, 1, 2, 2, 2, 2, 2, 2, 0, 0, 0, 0, 0, 0};
    EXPECT_EQ(weapons, want);
}

// The pause button opens the pause menu as the Escape key does, and lets
// go of its device in the same step.
TEST_F(TouchControls, ThePauseButtonPausesAndFreesItsDevice)
{
    PlayTouch([&](int step) {
        if (step == 3)
            Touch(0, GuiWidth() - 1, 1);
        if (step < 4)
            return true;
        // The pause menu is the current room now; the level waits.
        EXPECT_EQ(test::MenuStack(), (std::vector<double>{asset::lvl_cement, asset::rm_pause}));
        EXPECT_EQ(Owner(0), NOONE);
        return false;
    });
}

// The legacy player is a player: the sticks drive him as well.
TEST_F(TouchControls, TheLegacyPlayerIsDrivenToo)
{
    PlayTouch(
        [&](int step) {
            if (step == 3) {
                EXPECT_EQ(Player(), nullptr);
                Touch(0, MOVE_X - 100, MOVE_Y);
                Touch(1, SHOOT_X, SHOOT_Y + 25);
            }
            if (step < 4)
                return true;
            CInstance* player = test::FirstInstanceOf(asset::obj_legacy_player);
            EXPECT_NE(player, nullptr);
            if (player != nullptr) {
                EXPECT_EQ(Directions(player), "L---");
                EXPECT_EQ(Slot(player, game::SLOT_actual_angle), 270);
            }
            return false;
        },
        Device::Phone, StickLayout{}, asset::lvl_legacy);
}

} // namespace
