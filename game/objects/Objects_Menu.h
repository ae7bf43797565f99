// What the menu screens share besides the events of obj_menu and
// obj_button: reaching a screen's items, and the Create, Step and key
// presses every concrete button repeats.
#pragma once

#include "Files/Exec/Exec_Game.h"
#include "game/Game_Slots.h"

#include <cstdint>

class CInstance;

namespace game::routines {

/// How a concrete button looks: set before obj_button's Create runs.
struct ButtonStyle
{
    int32_t font;
    const char* text; // text_on and text_off alike
    double colourOn;
    double colourOff;
    double colourHover;
};

/// The colour of a text or button under the pointer (yellow).
constexpr double COLOUR_HOVER = 65535;
/// White.
constexpr double COLOUR_WHITE = 16777215;
/// The Back buttons' orange.
constexpr double COLOUR_BACK = 4235519;

/// The live instance an item id names; null for a value that names none.
CInstance* Menu_Item(const Value& id);
/// Adds an entry to the screen's `create` list: an object index makes an
/// item of that object, a text a line ("nil" an empty one).
void Menu_Add(Context& c, const Value& entry);
/// Item `index` of the screen's `select` list; null when there is none.
CInstance* Menu_ItemAt(Context& c, double index);

/// A concrete button's Create: its style, then the inherited Create of
/// obj_button, then `toggle` and `state` 0.
void Button_Create(Context& c, const ButtonStyle& style);
/// A section title of a text screen: a heading in white that cannot be
/// chosen.
void Button_CreateTitle(Context& c, const char* text);
/// A plain button's Step: when `state` is above 0.5, runs `action` and
/// sets `state` back to 0.
template <typename Action> void Button_Act(Context& c, Action&& action)
{
    if (!Truthy(c.SlotReal(SLOT_state)))
        return;
    action();
    c.SetSlot(SLOT_state, 0);
}
/// A key that presses a button: every instance of `object` gets `state` 1,
/// so that it acts in its Step of the same game step.
void Button_PressAll(Context& c, int32_t object);
/// A key that presses a button of which the screen holds more than one:
/// only the screen's first item of `object` (the top one) gets `state` 1,
/// so the button acts once. `c` is the screen.
void Button_PressFirst(Context& c, int32_t object);
/// The first live instance of `object`; null when there is none.
CInstance* Menu_First(Context& c, int32_t object);

/// A screen's view fitting: reads the size of the window (of the display on
/// a handheld device) into the screen's `width` and `height`; when it
/// differs from view 0's port, keeps the shape in `aspect` and makes the
/// view `viewHeight` room pixels high and as wide as the shape asks, shown
/// in a port of that size. Answers whether the view changed.
bool Screen_FitView(Context& c, bool handheld, double viewHeight);

/// Keeps what the application surface shows as the backdrop of the menu
/// screens (`screen_background`) and pushes `room` onto the menu stack.
void Screen_PushOverSnapshot(Context& c, int32_t room);

} // namespace game::routines
