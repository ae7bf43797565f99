// The score screen that ends every game: the aggression and the final
// score from the survival time and the kills, the results shown by
// obj_score_info, and after the reveal either the name entry (when the
// score earns a place among the ten high scores) or the three buttons Play
// Again, High Scores and Quit Game, which the arrow keys highlight and
// Enter activates. The view stays 768 room pixels high and follows the
// window's shape.
#include "Files/Command/Command_Instance.h"
#include "Files/Exec/Exec_Game.h"
#include "Files/Object/Instance_Class.h"
#include "Platform/VirtualKeys.h"
#include "game/Game_Call.h"
#include "game/Game_Names.h"
#include "game/Game_Routines.h"
#include "game/Game_Slots.h"
#include "game/generated/Game_Assets.h"
#include "game/objects/Objects_Menu.h"

#include <utility>

namespace game::routines {

namespace {

// The reveal: the timer's start and growth, and the level at which the
// name entry or the buttons come (on the 51st step).
constexpr double REVEAL_START = -0.2;
constexpr double REVEAL_STEP = 0.01;
constexpr double REVEAL_DECISION = 0.3;
constexpr double REVEAL_END = 1;
// The tenth high score is the one to beat.
constexpr double LOWEST_PLACE = 9;
// The view's height in room pixels.
constexpr double VIEW_HEIGHT = 768;

constexpr double COLOUR_GREY = 8421504;

bool Handheld()
{
    return TruthyTruncated(Context::GlobalReal(GLOBAL_dev_tablet)) ||
           TruthyTruncated(Context::GlobalReal(GLOBAL_dev_phone));
}

void Analytics(Context& c, const char* action, const Value& label, const Value& value)
{
    CallExtension(c, BI_GoogleAnalytics_SendEventExt, "Ending", action, label, value);
}

// A key of a pair: the second counts only when the first is not pressed.
bool Pressed(Context& c, int first, int second)
{
    return Truthy(c.Call(BI_keyboard_check_pressed, first)) || Truthy(c.Call(BI_keyboard_check_pressed, second));
}

// The keyboard highlight of the three buttons.
void Highlight(CInstance* highscores, CInstance* play, CInstance* end, double onHighscores, double onPlay, double onEnd)
{
    Context::SetSlot(highscores, SLOT_override, onHighscores);
    Context::SetSlot(play, SLOT_override, onPlay);
    Context::SetSlot(end, SLOT_override, onEnd);
}

// The name entry when the final score earns a place, else the buttons.
void Decide(Context& c)
{
    c.SetSlot(SLOT_finish_done, 1);
    c.SetSlot(SLOT_value, c.Call(BI_ds_list_find_value, Context::GlobalValue(GLOBAL_highscores_scores), LOWEST_PLACE));
    double final = Context::GlobalReal(GLOBAL_final);
    Value lowest = c.Call(BI_real, Value::CopyOf(c.Slot(SLOT_value)));
    if (Ge(final, lowest.Real()) && Ne(final, 0)) {
        InstanceCreate(0, 0, Handheld() ? asset::obj_score_keyboard : asset::obj_score_input);
        return;
    }
    for (int32_t button : {asset::obj_score_end, asset::obj_score_play, asset::obj_score_highscores})
        InstanceCreate(0, 0, button);
}

// A score button's Step: its place in the view, its action when activated,
// then pointing at it takes the keyboard highlight away from all three.
template <typename Action> void ScoreButtonStep(Context& c, double x, double y, Action&& action)
{
    c.Set(VAR_x, x);
    c.Set(VAR_y, y);
    Button_Act(c, [&] { action(); });
    if (!TruthyTruncated(c.SlotReal(SLOT_hover)) || Truthy(c.SlotReal(SLOT_override)))
        return;
    for (int32_t button : {asset::obj_score_end, asset::obj_score_highscores, asset::obj_score_play})
        if (CInstance* instance = Menu_First(c, button))
            Context::SetSlot(instance, SLOT_override, 0);
}

double ViewWidth(const Context& c)
{
    return c.GetReal(VAR_view_wview, 0);
}

double ViewHeight(const Context& c)
{
    return c.GetReal(VAR_view_hview, 0);
}

} // namespace

// Create: the overlay's Create, the scores, the reveal timer, the results
// display, the ending sound and the three analytics events.
ScriptValue* kvl_Object_obj_score_Create_0(CInstance* self, CInstance* other, ScriptValue* result, int, ScriptValue**)
{
    Context c(self, other);
    c.Call(BI_event_inherited);
    double kills = Context::GlobalReal(GLOBAL_kills);
    double time = Context::GlobalReal(GLOBAL_time);
    if (Eq(kills, 0) || Eq(time, 0)) {
        Context::SetGlobal(GLOBAL_aggression, 0);
        Context::SetGlobal(GLOBAL_final, 0);
    } else {
        double aggression = 2 / time * kills;
        aggression = c.Call(BI_round, aggression * 100).Real() / 100;
        Context::SetGlobal(GLOBAL_aggression, aggression);
        Context::SetGlobal(GLOBAL_final, c.Call(BI_round, time * aggression));
    }
    c.SetSlot(SLOT_finish_alpha, REVEAL_START);
    c.SetSlot(SLOT_finish_done, 0);
    InstanceCreate(0, 0, asset::obj_score_info);
    if (Context::GlobalFlag(GLOBAL_settings_audio_effects))
        c.Call(BI_audio_play_sound, asset::snd_ending, 1, 0);
    for (auto [action, global] :
         {std::pair{"Time", GLOBAL_time}, std::pair{"Kills", GLOBAL_kills}, std::pair{"Final", GLOBAL_final}})
        Analytics(c, action, c.Call(BI_string, Context::GlobalValue(global)), Context::GlobalValue(global));
    return result;
}

// Begin step: the keyboard highlight once the buttons exist, the overlay's
// fade, and the reveal with the name-entry decision on its 51st step.
ScriptValue* kvl_Object_obj_score_Step_1(CInstance* self, CInstance* other, ScriptValue* result, int, ScriptValue**)
{
    Context c(self, other);
    c.SetSlot(SLOT_btn_hs, c.Call(BI_instance_find, asset::obj_score_highscores, 0));
    c.SetSlot(SLOT_btn_play, c.Call(BI_instance_find, asset::obj_score_play, 0));
    c.SetSlot(SLOT_btn_end, c.Call(BI_instance_find, asset::obj_score_end, 0));
    CInstance* highscores = Menu_Item(Value::CopyOf(c.Slot(SLOT_btn_hs)));
    CInstance* play = Menu_Item(Value::CopyOf(c.Slot(SLOT_btn_play)));
    CInstance* end = Menu_Item(Value::CopyOf(c.Slot(SLOT_btn_end)));
    if (highscores != nullptr && play != nullptr && end != nullptr) {
        if (Pressed(c, VK_RIGHT, 'D'))
            Highlight(highscores, play, end, 1, 0, 0);
        if (Pressed(c, VK_LEFT, 'A'))
            Highlight(highscores, play, end, 0, 1, 0);
        if (Pressed(c, VK_UP, 'W'))
            Highlight(highscores, play, end, 0, 0, 1);
        if (Truthy(Context::RealOf(Context::Slot(end, SLOT_override))) && Pressed(c, VK_DOWN, 'S'))
            Highlight(highscores, play, end, 0, 1, 0);
    }

    c.Call(BI_event_inherited);

    if (Lt(c.SlotReal(SLOT_finish_alpha), REVEAL_END)) {
        c.SetSlot(SLOT_finish_alpha, c.SlotReal(SLOT_finish_alpha) + REVEAL_STEP);
        if (Gt(c.SlotReal(SLOT_finish_alpha), REVEAL_DECISION) && !Truthy(c.SlotReal(SLOT_finish_done)))
            Decide(c);
    }
    return result;
}

// End step: the view 768 room pixels high and as wide as the window's (or,
// on a tablet or phone, the display's) shape asks, whenever the size
// changes.
ScriptValue* kvl_Object_obj_score_Step_2(CInstance* self, CInstance* other, ScriptValue* result, int, ScriptValue**)
{
    Context c(self, other);
    Screen_FitView(c, Handheld(), VIEW_HEIGHT);
    return result;
}

// Enter: activates the button the keyboard highlighted (none without a
// highlight).
ScriptValue* kvl_Object_obj_score_KeyPress_13(CInstance* self, CInstance* other, ScriptValue* result, int,
                                              ScriptValue**)
{
    Context c(self, other);
    if (!Truthy(c.SlotReal(SLOT_finish_done)))
        return result;
    for (int32_t button : {asset::obj_score_highscores, asset::obj_score_play, asset::obj_score_end}) {
        CInstance* instance = Menu_First(c, button);
        if (instance != nullptr && Truthy(Context::RealOf(Context::Slot(instance, SLOT_override))))
            Context::SetSlot(instance, SLOT_state, 1);
    }
    return result;
}

// High Scores: keeps the score room as it is while the table is shown.
ScriptValue* kvl_Object_obj_score_highscores_Create_0(CInstance* self, CInstance* other, ScriptValue* result, int,
                                                      ScriptValue**)
{
    Context c(self, other);
    Button_Create(c, {asset::fnt_score_button, "High Scores", COLOUR_WHITE, COLOUR_WHITE, COLOUR_HOVER});
    return result;
}

ScriptValue* kvl_Object_obj_score_highscores_Step_0(CInstance* self, CInstance* other, ScriptValue* result, int,
                                                    ScriptValue**)
{
    Context c(self, other);
    ScoreButtonStep(c, ViewWidth(c) - 240, ViewHeight(c) - 120, [&] {
        c.Set(VAR_room_persistent, 1);
        CallScript(c, kvl_Script_menu_push, asset::rm_highscores);
        c.SetSlot(SLOT_override, 0);
    });
    return result;
}

// Play Again: a fresh level, and a fresh score screen after it.
ScriptValue* kvl_Object_obj_score_play_Create_0(CInstance* self, CInstance* other, ScriptValue* result, int,
                                                ScriptValue**)
{
    Context c(self, other);
    Button_Create(c, {asset::fnt_score_button, "Play Again", COLOUR_WHITE, COLOUR_WHITE, COLOUR_HOVER});
    return result;
}

ScriptValue* kvl_Object_obj_score_play_Step_0(CInstance* self, CInstance* other, ScriptValue* result, int,
                                              ScriptValue**)
{
    Context c(self, other);
    ScoreButtonStep(c, 240, ViewHeight(c) - 120, [&] {
        c.Set(VAR_room_persistent, 0);
        Analytics(c, "Action", "Replay", "");
        CallScript(c, kvl_Script_menu_push, asset::lvl_cement);
    });
    return result;
}

// Quit Game: hidden and not clickable where a game may not quit (iOS, a
// browser); the keyboard can still highlight and activate it.
ScriptValue* kvl_Object_obj_score_end_Create_0(CInstance* self, CInstance* other, ScriptValue* result, int,
                                               ScriptValue**)
{
    Context c(self, other);
    Button_Create(c, {asset::fnt_menu_subtitle, "Quit Game", COLOUR_GREY, COLOUR_GREY, COLOUR_HOVER});
    bool shown = !Context::GlobalFlag(GLOBAL_ops_ios) && !Context::GlobalFlag(GLOBAL_dev_browser);
    c.Set(VAR_visible, shown ? 1 : 0);
    c.SetSlot(SLOT_selectable, shown ? 1 : 0);
    return result;
}

ScriptValue* kvl_Object_obj_score_end_Step_0(CInstance* self, CInstance* other, ScriptValue* result, int, ScriptValue**)
{
    Context c(self, other);
    ScoreButtonStep(c, ViewWidth(c) * 0.5, ViewHeight(c) - 190, [&] {
        c.Set(VAR_room_persistent, 0);
        Analytics(c, "Action", "Quit", "");
        GameEnd();
    });
    return result;
}

} // namespace game::routines
