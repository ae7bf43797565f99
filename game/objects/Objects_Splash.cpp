// The splash screen: the game's title, "Play Game", and the team's news
// text, asked of the game's server on every visit and kept base64-encoded
// in "settings.ini", from where it is shown when the server cannot be
// reached. Once the text shows, "Don't Show Again" turns the screen off
// for later runs. Both buttons start the level.
#include "Files/Exec/Exec_Game.h"
#include "Files/Graphics/Graphics_Text.h"
#include "Files/IO/IO_Ini.h"
#include "Files/Support/Support_DsList.h"
#include "game/Game_Call.h"
#include "game/Game_Names.h"
#include "game/Game_Routines.h"
#include "game/Game_Settings.h"
#include "game/Game_Slots.h"
#include "game/generated/Game_Assets.h"
#include "game/objects/Objects_Menu.h"

#include <cstring>

namespace game::routines {

namespace {

constexpr const char* PARAGRAPH_BREAK = "<br>";
// Line spacing of the screen, and the margin the news lines keep from the
// view's sides together.
constexpr double LINE_GAP = 40;
constexpr double TEXT_MARGIN = 80;
constexpr double NEWS_COLOUR = 16776960;
constexpr double BUTTON_COLOUR = 8421504;
constexpr int NEWS_WAIT_STEPS = 10;
// The HTTP statuses of a successful reply.
constexpr double HTTP_OK_FIRST = 200;
constexpr double HTTP_OK_LAST = 299;
// The items before the news lines: the Play button and two empty lines.
constexpr double NEWS_FIRST_ITEM = 3;

Value Own(const Context& c, int32_t slot)
{
    return Value::CopyOf(c.Slot(slot));
}

void AddItem(Context& c, const Value& entry)
{
    c.Call(BI_ds_list_add, Own(c, SLOT_create), entry);
}

// The list a slot holds goes (the lists of one layout are not kept), and
// the slot forgets it.
void DestroyList(Context& c, int32_t slot)
{
    const Value list = Own(c, slot);
    if (list.IsReal())
        DS_List_Destroy(static_cast<int32_t>(list.Real()));
    c.SetSlot(slot, -1);
}

// The news text as lines of the column: each paragraph wrapped to the view
// less the margin, its lines, then an empty line.
void AddNewsLines(Context& c)
{
    GR_Text_SetFont(asset::fnt_menu_txt);
    c.SetSlot(SLOT_sections,
              CallScript(c, kvl_Script_string_parse, Value::CopyOf(Context::Global(GLOBAL_settings_team_message)),
                         PARAGRAPH_BREAK, 1));
    double width = c.GetReal(VAR_view_wview, 0) - TEXT_MARGIN;
    double paragraphs = c.Call(BI_ds_list_size, Own(c, SLOT_sections)).Real();
    for (double i = 0; i < paragraphs; i++) {
        c.SetSlot(SLOT_i, i);
        c.SetSlot(SLOT_sentance, c.Call(BI_ds_list_find_value, Own(c, SLOT_sections), i));
        c.SetSlot(SLOT_sentance, CallScript(c, kvl_Script_string_wrap, Own(c, SLOT_sentance), width, PARAGRAPH_BREAK));
        c.SetSlot(SLOT_sentance, CallScript(c, kvl_Script_string_parse, Own(c, SLOT_sentance), PARAGRAPH_BREAK, 1));
        double lines = c.Call(BI_ds_list_size, Own(c, SLOT_sentance)).Real();
        for (double d = 0; d < lines; d++) {
            c.SetSlot(SLOT_d, d);
            c.SetSlot(SLOT_value, c.Call(BI_ds_list_find_value, Own(c, SLOT_sentance), d));
            AddItem(c, Own(c, SLOT_value));
        }
        DestroyList(c, SLOT_sentance);
        AddItem(c, "nil");
    }
    DestroyList(c, SLOT_sections);
}

} // namespace

// Create: the framework's Create, then the awaiting state.
ScriptValue* kvl_Object_obj_splash_Create_0(CInstance* self, CInstance* other, ScriptValue* result, int, ScriptValue**)
{
    Context c(self, other);
    c.Call(BI_event_inherited);
    c.SetSlot(SLOT_loaded, 0);
    c.SetSlot(SLOT_title, "Brimbolt");
    c.SetSlot(SLOT_get, 0);
    return result;
}

// Room start: Play and two empty lines; then the news lines and "Don't
// Show Again" once the text is shown, or a loading line and the request
// (a short wait when the machine is offline) while it is awaited.
ScriptValue* kvl_Object_obj_splash_Other_4(CInstance* self, CInstance* other, ScriptValue* result, int, ScriptValue**)
{
    Context c(self, other);
    c.SetSlot(SLOT_gap, LINE_GAP);
    c.SetSlot(SLOT_scroll, Own(c, SLOT_gap));
    AddItem(c, asset::obj_splash_play);
    AddItem(c, "nil");
    AddItem(c, "nil");
    if (Truthy(c.SlotReal(SLOT_loaded))) {
        AddNewsLines(c);
        AddItem(c, asset::obj_splash_close);
        c.Call(BI_event_inherited);
        double last = c.Call(BI_ds_list_size, Own(c, SLOT_select)).Real() - 1;
        for (double i = NEWS_FIRST_ITEM; i < last; i++) {
            CInstance* line = Menu_ItemAt(c, i);
            if (line == nullptr)
                continue;
            Context::SetSlot(line, SLOT_font, asset::fnt_menu_txt);
            for (int32_t slot : {SLOT_colour_on, SLOT_colour_off, SLOT_colour_hover})
                Context::SetSlot(line, slot, NEWS_COLOUR);
            Context::SetSlot(line, SLOT_update, 1);
        }
    } else {
        AddItem(c, "Loading Team Message...");
        c.Call(BI_event_inherited);
        if (Truthy(c.Call(BI_os_is_network_connected)))
            c.SetSlot(SLOT_get, c.Call(BI_http_get, GameSettings.newsAddress.c_str()));
        else
            c.Set(VAR_alarm, NEWS_WAIT_STEPS, 0);
    }
    return result;
}

// Alarm 0 (offline): the stored text is shown.
ScriptValue* kvl_Object_obj_splash_Alarm_0(CInstance* self, CInstance* other, ScriptValue* result, int, ScriptValue**)
{
    Context c(self, other);
    c.SetSlot(SLOT_loaded, 1);
    c.Call(BI_event_user, 0);
    return result;
}

// HTTP event: every event of this screen's own request shows the text; a
// successful reply no longer than the limit first replaces the text (line
// feeds become paragraph breaks) and is stored. A reply with an error
// status (a server's error page) is no news and changes nothing.
ScriptValue* kvl_Object_obj_splash_Other_62(CInstance* self, CInstance* other, ScriptValue* result, int, ScriptValue**)
{
    Context c(self, other);
    Value reply = c.Get(VAR_async_load);
    if (!Eq(c.Call(BI_ds_map_find_value, reply, "id"), Own(c, SLOT_get)))
        return result;
    if (Eq(c.Call(BI_ds_map_find_value, reply, "status"), Value(0))) {
        Value text = c.Call(BI_ds_map_find_value, reply, "result");
        double httpStatus = c.Call(BI_ds_map_find_value, reply, "http_status").Real();
        bool answered = httpStatus >= HTTP_OK_FIRST && httpStatus <= HTTP_OK_LAST;
        if (answered && text.IsString() && std::strlen(text.Text()) <= GameSettings.newsReplyLimit) {
            Context::SetGlobal(GLOBAL_settings_team_message,
                               c.Call(BI_string_replace_all, text, "\n", PARAGRAPH_BREAK));
            Ini_Open(SETTINGS_FILE);
            c.Call(BI_ini_write_string, "team", "message",
                   c.Call(BI_base64_encode, Value::CopyOf(Context::Global(GLOBAL_settings_team_message))));
            c.Call(BI_ini_close);
        }
    }
    c.SetSlot(SLOT_loaded, 1);
    c.Call(BI_event_user, 0);
    return result;
}

// "Play Game".
ScriptValue* kvl_Object_obj_splash_play_Create_0(CInstance* self, CInstance* other, ScriptValue* result, int,
                                                 ScriptValue**)
{
    Context c(self, other);
    Button_Create(c, {asset::fnt_score_button, "Play Game", BUTTON_COLOUR, BUTTON_COLOUR, COLOUR_HOVER});
    return result;
}

ScriptValue* kvl_Object_obj_splash_play_Step_0(CInstance* self, CInstance* other, ScriptValue* result, int,
                                               ScriptValue**)
{
    Context c(self, other);
    Button_Act(c, [&] { CallScript(c, kvl_Script_menu_push, asset::lvl_cement); });
    return result;
}

// "Don't Show Again": the splash setting goes off and is stored.
ScriptValue* kvl_Object_obj_splash_close_Create_0(CInstance* self, CInstance* other, ScriptValue* result, int,
                                                  ScriptValue**)
{
    Context c(self, other);
    Button_Create(c, {asset::fnt_score_button, "Don't Show Again", BUTTON_COLOUR, BUTTON_COLOUR, COLOUR_HOVER});
    return result;
}

ScriptValue* kvl_Object_obj_splash_close_Step_0(CInstance* self, CInstance* other, ScriptValue* result, int,
                                                ScriptValue**)
{
    Context c(self, other);
    Button_Act(c, [&] {
        Context::SetGlobal(GLOBAL_settings_team_show, 0);
        Ini_Open(SETTINGS_FILE);
        Ini_WriteReal("team", "show", Context::GlobalReal(GLOBAL_settings_team_show));
        c.Call(BI_ini_close);
        CallScript(c, kvl_Script_menu_push, asset::lvl_cement);
    });
    return result;
}

} // namespace game::routines
