// The touch-pad layout screen: the two pads at their saved places and
// sized by device, dragged by pointer devices within the allowed band,
// one device per pad and one pad per device, Reset and Invert, and Back,
// Escape and Backspace storing the layout and returning to the options.
#include "Files/Code/Code_Array.h"
#include "tests/game/MenuTestSupport.h"

#include <gtest/gtest.h>

#include <functional>
#include <initializer_list>
#include <string>
#include <vector>

namespace {

using game::Context;
using game::NOONE;
namespace asset = game::asset;
using test::SlotOf;

using test::DEVICES;
constexpr int32_t OWNERS = game::GLOBAL_version;

const std::vector<double> LAYOUT = {asset::lvl_cement, asset::rm_pause, asset::rm_options, asset::rm_touchscreen};
const std::vector<double> OPTIONS = {asset::lvl_cement, asset::rm_pause, asset::rm_options};

/// Pointer device `device` at window (x, y), its button held or not, and
/// released in this step or not.
void Pointer(int32_t device, int32_t x, int32_t y, bool held, bool released = false)
{
    LiveInput.mouseX[device] = x;
    LiveInput.mouseY[device] = y;
    LiveInput.buttonHeld[device][0] = held ? 1 : 0;
    LiveInput.buttonPressed[device][0] = 0;
    LiveInput.buttonReleased[device][0] = released ? 1 : 0;
    LiveInput.button[device] = held ? 1 : 0;
}

/// Entry `device` of the owners' table (-1000 when there is none).
double OwnerOf(int32_t device)
{
    ScriptValue entry;
    if (!ArrayGet(&entry, &Context::Global(OWNERS), device))
        return -1000;
    double owner = Context::RealOf(entry);
    ReleaseValue(&entry);
    return owner;
}

double X(CInstance* pad)
{
    return test::VariableOf(pad, game::VAR_x);
}

double Y(CInstance* pad)
{
    return test::VariableOf(pad, game::VAR_y);
}

class TouchLayout : public test::ScreenRun
{
protected:
    /// Saved pad places, and the level's owner table with every device
    /// free.
    void Saved(double leftX, double leftY, double rightX, double rightY)
    {
        onStartUp = [this, leftX, leftY, rightX, rightY] {
            Context::SetGlobal(game::GLOBAL_settings_interface_pad_left_x, leftX);
            Context::SetGlobal(game::GLOBAL_settings_interface_pad_left_y, leftY);
            Context::SetGlobal(game::GLOBAL_settings_interface_pad_right_x, rightX);
            Context::SetGlobal(game::GLOBAL_settings_interface_pad_right_y, rightY);
            for (int32_t i = 0; i < DEVICES; i++) {
                ScriptValue* entry = ArrayElementRef(&Context::Global(OWNERS), i);
                ReleaseValue(entry);
                *entry = MakeReal(NOONE);
            }
            if (device)
                device();
        };
    }

    static CInstance* Move() { return test::FirstInstanceOf(asset::obj_touchscreen_joystick_move); }
    static CInstance* Shoot() { return test::FirstInstanceOf(asset::obj_touchscreen_joystick_shoot); }
    static std::vector<double> Owners()
    {
        std::vector<double> owners;
        for (int32_t i = 0; i < DEVICES; i++)
            owners.push_back(OwnerOf(i));
        return owners;
    }
    static std::vector<double> Free() { return std::vector<double>(DEVICES, NOONE); }

    std::function<void()> device;
};

TEST_F(TouchLayout, ThePadsStartAtTheSavedPlacesSizedByDevice)
{
    // The ring sprite is 172 pixels wide: a scale of radius x 2.6 / 172.
    struct Case
    {
        const char* name;
        int32_t flag;
        double radius;
        double scale;
    };
    const Case cases[] = {
        {"desktop", game::GLOBAL_dev_desktop, 60, 60 * 2.6 / 172},
        {"phone", game::GLOBAL_dev_phone, 60, 60 * 2.6 / 172 * 1.2},
        {"tablet", game::GLOBAL_dev_tablet, 40, 40 * 2.6 / 172},
    };
    for (const Case& kind : cases) {
        SCOPED_TRACE(kind.name);
        device = [&] {
            Context::SetGlobal(game::GLOBAL_dev_desktop, 0);
            Context::SetGlobal(kind.flag, 1);
        };
        // A saved 0 puts the shoot pad's centre at the top edge.
        Saved(150, 500, 1100, 0);
        PlayScreen(LAYOUT, asset::rm_touchscreen, asset::obj_touchscreen, [&](CInstance* screen, int n) {
            if (n < 1)
                return false;
            EXPECT_EQ(test::TextOf(screen, game::SLOT_title), "Controls");
            EXPECT_EQ(test::ItemTexts(screen),
                      (std::vector<std::string>{"Back", "Drag the joysticks into position", "Reset", "Invert"}));
            EXPECT_EQ(X(Move()), 150);
            EXPECT_EQ(Y(Move()), 500);
            EXPECT_EQ(X(Shoot()), 1100);
            EXPECT_EQ(Y(Shoot()), 0);
            for (CInstance* pad : {Move(), Shoot()}) {
                EXPECT_EQ(SlotOf(pad, game::SLOT_radius), kind.radius);
                EXPECT_DOUBLE_EQ(SlotOf(pad, game::SLOT_scale), kind.scale);
                EXPECT_DOUBLE_EQ(SlotOf(pad, game::SLOT_width), 172 * kind.scale);
                EXPECT_DOUBLE_EQ(SlotOf(pad, game::SLOT_height), 172 * kind.scale);
                EXPECT_EQ(SlotOf(pad, game::SLOT_touch), -1);
                EXPECT_EQ(SlotOf(pad, game::SLOT_unique), 1);
            }
            EXPECT_EQ(SlotOf(Move(), game::SLOT_stick), asset::spr_joystick_stick_move);
            EXPECT_EQ(SlotOf(Shoot(), game::SLOT_stick), asset::spr_joystick_stick_shoot);
            return true;
        });
    }
}

// A pad is dragged by its centre, never above y 200 nor past the view's
// right and bottom edges, and lets go when its device's button is
// released, staying where it was.
TEST_F(TouchLayout, ADraggedPadStaysInsideTheAllowedBand)
{
    Saved(150, 500, 1100, 500);
    PlayScreen(LAYOUT, asset::rm_touchscreen, asset::obj_touchscreen, [&](CInstance*, int n) {
        if (n == 1)
            Pointer(0, 160, 520, true);
        if (n == 2) {
            EXPECT_EQ(SlotOf(Move(), game::SLOT_touch), 0);
            EXPECT_EQ(Owners()[0], test::VariableOf(Move(), game::VAR_id));
            // It jumped so that its centre is under the device.
            EXPECT_EQ(X(Move()), 160);
            EXPECT_EQ(Y(Move()), 520);
            Pointer(0, 300, 40, true);
        }
        if (n == 3) {
            EXPECT_EQ(X(Move()), 300);
            EXPECT_EQ(Y(Move()), 200);
            Pointer(0, 1500, 900, true);
        }
        if (n == 4) {
            EXPECT_EQ(X(Move()), 1280);
            EXPECT_EQ(Y(Move()), 768);
            EXPECT_EQ(SlotOf(Move(), game::SLOT_pressed), 1);
            Pointer(0, 600, 600, false, true);
        }
        if (n == 5) {
            EXPECT_EQ(SlotOf(Move(), game::SLOT_touch), -1);
            EXPECT_EQ(SlotOf(Move(), game::SLOT_pressed), 0);
            EXPECT_EQ(Owners(), Free());
            EXPECT_EQ(X(Move()), 1280);
            EXPECT_EQ(Y(Move()), 768);
            EXPECT_EQ(X(Shoot()), 1100);
            EXPECT_EQ(Y(Shoot()), 500);
        }
        return n == 5;
    });
}

// Two overlapping pads and a device down over both: one pad holds it, the
// other stays free. A device down outside both moves neither.
TEST_F(TouchLayout, ADeviceHoldsOnePadAndOutsideDevicesNone)
{
    Saved(400, 400, 450, 400);
    PlayScreen(LAYOUT, asset::rm_touchscreen, asset::obj_touchscreen, [&](CInstance*, int n) {
        if (n >= 1 && n <= 3) {
            Pointer(0, 425, 400, true);
            Pointer(1, 900, 600, true);
        }
        if (n == 3) {
            double held = SlotOf(Move(), game::SLOT_touch), otherHeld = SlotOf(Shoot(), game::SLOT_touch);
            EXPECT_TRUE((held == 0 && otherHeld == -1) || (held == -1 && otherHeld == 0));
            CInstance* holder = held == 0 ? Move() : Shoot();
            CInstance* free = held == 0 ? Shoot() : Move();
            std::vector<double> owners = Free();
            owners[0] = test::VariableOf(holder, game::VAR_id);
            EXPECT_EQ(Owners(), owners);
            EXPECT_EQ(X(holder), 425);
            EXPECT_EQ(SlotOf(free, game::SLOT_pressed), 0);
            EXPECT_EQ(X(free), held == 0 ? 450 : 400);
        }
        return n == 3;
    });
}

// Two devices down over one free pad in the same step: the pad takes the
// first, and no other device is left naming it after the release.
TEST_F(TouchLayout, TwoDevicesOverOnePadLeaveNoStaleOwner)
{
    Saved(300, 400, 1000, 400);
    PlayScreen(LAYOUT, asset::rm_touchscreen, asset::obj_touchscreen, [&](CInstance*, int n) {
        if (n == 1 || n == 2) {
            Pointer(0, 290, 410, true);
            Pointer(1, 310, 390, true);
        }
        if (n == 2) {
            EXPECT_EQ(SlotOf(Move(), game::SLOT_touch), 0);
            std::vector<double> owners = Free();
            owners[0] = test::VariableOf(Move(), game::VAR_id);
            EXPECT_EQ(Owners(), owners);
        }
        if (n == 3) {
            Pointer(0, 290, 410, false, true);
            Pointer(1, 310, 390, false, true);
        }
        if (n == 4) {
            EXPECT_EQ(SlotOf(Move(), game::SLOT_touch), -1);
            EXPECT_EQ(Owners(), Free());
        }
        return n == 4;
    });
}

// Reset by device (on a desktop nothing moves), and Invert: once swaps,
// twice restores. Nothing is stored.
TEST_F(TouchLayout, ResetAndInvertMoveThePadsWithoutStoring)
{
    struct Case
    {
        const char* name;
        int32_t flag;
        double side;
        double bottom;
    };
    const Case cases[] = {
        {"desktop", game::GLOBAL_dev_desktop, -1, -1},
        {"phone", game::GLOBAL_dev_phone, 60, 40},
        {"tablet", game::GLOBAL_dev_tablet, 20, 20},
    };
    for (const Case& kind : cases) {
        SCOPED_TRACE(kind.name);
        device = [&] {
            Context::SetGlobal(game::GLOBAL_dev_desktop, 0);
            Context::SetGlobal(kind.flag, 1);
        };
        Saved(150, 500, 1100, 450);
        PlayScreen(LAYOUT, asset::rm_touchscreen, asset::obj_touchscreen, [&](CInstance* screen, int n) {
            std::vector<CInstance*> items = test::ItemsOf(screen);
            if (n == 1)
                Context::SetSlot(items[3], game::SLOT_state, 1);
            if (n == 2) {
                EXPECT_EQ(X(Move()), 1100);
                EXPECT_EQ(Y(Move()), 450);
                EXPECT_EQ(X(Shoot()), 150);
                EXPECT_EQ(Y(Shoot()), 500);
                Context::SetSlot(items[3], game::SLOT_state, 1);
            }
            if (n == 3) {
                EXPECT_EQ(X(Move()), 150);
                EXPECT_EQ(Y(Move()), 500);
                EXPECT_EQ(X(Shoot()), 1100);
                EXPECT_EQ(Y(Shoot()), 450);
                Context::SetSlot(items[2], game::SLOT_state, 1);
            }
            if (n == 4) {
                if (kind.side < 0) {
                    EXPECT_EQ(X(Move()), 150);
                    EXPECT_EQ(Y(Move()), 500);
                    EXPECT_EQ(X(Shoot()), 1100);
                    EXPECT_EQ(Y(Shoot()), 450);
                } else {
                    Context c(screen, screen);
                    double guiWidth = c.Call(game::BI_display_get_gui_width).Real();
                    double guiHeight = c.Call(game::BI_display_get_gui_height).Real();
                    double size = SlotOf(Move(), game::SLOT_width);
                    EXPECT_DOUBLE_EQ(X(Move()), static_cast<float>(size * 0.5 + kind.side));
                    EXPECT_DOUBLE_EQ(Y(Move()), static_cast<float>(guiHeight - size * 0.5 - kind.bottom));
                    EXPECT_DOUBLE_EQ(X(Shoot()), static_cast<float>(guiWidth - size * 0.5 - kind.side));
                    EXPECT_DOUBLE_EQ(Y(Shoot()), static_cast<float>(guiHeight - size * 0.5 - kind.bottom));
                }
                EXPECT_EQ(Context::GlobalReal(game::GLOBAL_settings_interface_pad_left_x), 150);
            }
            return n == 4;
        });
    }
}

// Back, Escape and Backspace each store the pads' places in the globals
// and "settings.ini" and return to the options screen.
TEST_F(TouchLayout, BackEscapeAndBackspaceStoreTheLayoutAndLeave)
{
    for (int32_t key : std::initializer_list<int32_t>{0, VK_ESCAPE, VK_BACK}) {
        SCOPED_TRACE(key);
        Saved(150, 500, 1100, 450);
        PlayScreen(LAYOUT, asset::rm_touchscreen, asset::obj_touchscreen, [&](CInstance* screen, int n) {
            std::vector<CInstance*> items = test::ItemsOf(screen);
            if (n == 1)
                Context::SetSlot(items[3], game::SLOT_state, 1);
            if (n == 2) {
                if (key == 0)
                    Context::SetSlot(items[0], game::SLOT_state, 1);
                else
                    test::PressKey(key);
            }
            if (n == 3) {
                EXPECT_EQ(test::MenuStack(), OPTIONS);
                EXPECT_EQ(Context::GlobalReal(game::GLOBAL_settings_interface_pad_left_x), 1100);
                EXPECT_EQ(Context::GlobalReal(game::GLOBAL_settings_interface_pad_left_y), 450);
                EXPECT_EQ(Context::GlobalReal(game::GLOBAL_settings_interface_pad_right_x), 150);
                EXPECT_EQ(Context::GlobalReal(game::GLOBAL_settings_interface_pad_right_y), 500);
                EXPECT_EQ(std::stod(test::SettingsKey("interface", "pad_left_x")), 1100);
                EXPECT_EQ(std::stod(test::SettingsKey("interface", "pad_left_y")), 450);
                EXPECT_EQ(std::stod(test::SettingsKey("interface", "pad_right_x")), 150);
                EXPECT_EQ(std::stod(test::SettingsKey("interface", "pad_right_y")), 500);
            }
            return n == 3;
        });
    }
}

} // namespace
