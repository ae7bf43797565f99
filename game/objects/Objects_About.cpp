// The about screen: the game and its version, the company and the partner
// firm, the credits and the source of a sound, with four links that open
// their web pages in the browser. A Back button at the top and at the
// bottom returns to the pause screen; Escape and Backspace press the top
// one.
#include "Files/Exec/Exec_Game.h"
#include "game/Game_Call.h"
#include "game/Game_Names.h"
#include "game/Game_Routines.h"
#include "game/Game_Settings.h"
#include "game/Game_Slots.h"
#include "game/generated/Game_Assets.h"
#include "game/objects/Objects_Menu.h"

#include <string>

namespace game::routines {

namespace {

// The line spacing of the page, half the framework's.
constexpr double LINE_GAP = 40;
// Passed for both resting colours of a link, which sets the links apart from the Back button and
// its COLOUR_BACK.
constexpr double LINK_COLOUR = 16776960;
constexpr const char* GAME_VERSION = "2.0.0.300";
// Row text that stands for a blank line; the page puts it between its sections.
constexpr const char* EMPTY_LINE = "nil";

// An address as the reader sees it: without its scheme.
std::string Shown(const std::string& address)
{
    // Finds the end of the scheme. With a five-letter scheme the separator is at index 5, so the
    // shown text starts at index 8.
    size_t scheme = address.find("://");
    // The npos test has to come first: npos + 3 wraps round to 2, and an address without a scheme
    // would lose its first two characters. Such an address is shown whole.
    return scheme == std::string::npos ? address : address.substr(scheme + 3);
}

ScriptValue* Title(CInstance* self, CInstance* other, ScriptValue* result, const char* text)
{
    Context c(self, other);
    Button_CreateTitle(c, text);
    return result;
}

// Makes a link row whose label is the address itself, so a changed setting changes the label too.
// LinkStep must be given the same setting, or the row would show one page and open another.
ScriptValue* LinkCreate(CInstance* self, CInstance* other, ScriptValue* result, const std::string& address)
{
    Context c(self, other);
    // The string made by Shown is a temporary that lives until this call ends, so its c_str()
    // pointer must not be kept beyond it.
    Button_Create(c, {asset::fnt_menu_txt, Shown(address).c_str(), LINK_COLOUR, LINK_COLOUR, COLOUR_HOVER});
    return result;
}

// A chosen link opens its page; the screen stays.
ScriptValue* LinkStep(CInstance* self, CInstance* other, ScriptValue* result, const std::string& address)
{
    Context c(self, other);
    // The full address goes to the browser, scheme included, unlike the shortened label. "_blank"
    // asks for a new window or tab. The lambda holds references to this function's locals, so it
    // must not run after LinkStep returns.
    Button_Act(c, [&] { c.Call(BI_url_open_ext, address.c_str(), "_blank"); });
    return result;
}

ScriptValue* Back(CInstance* self, CInstance* other, ScriptValue* result)
{
    Context c(self, other);
    // The page holds two obj_about_back buttons and each one's action pops the menu, so pressing
    // both could go back two screens instead of one.
    Button_PressFirst(c, asset::obj_about_back);
    return result;
}

} // namespace

// Create: the framework's Create and the title.
ScriptValue* kvl_Object_obj_about_Create_0(CInstance* self, CInstance* other, ScriptValue* result, int, ScriptValue**)
{
    Context c(self, other);
    c.Call(BI_event_inherited);
    // Set after the inherited Create, so that a title given there can't replace this one.
    c.SetSlot(SLOT_title, "About");
    return result;
}

// Room start: the version made ready for display, then the page at half
// the usual spacing.
ScriptValue* kvl_Object_obj_about_Other_4(CInstance* self, CInstance* other, ScriptValue* result, int, ScriptValue**)
{
    Context c(self, other);
    c.SetSlot(SLOT_gap, LINE_GAP);
    // The scroll value starts equal to the line gap, here 40, so a change to LINE_GAP moves both.
    c.SetSlot(SLOT_scroll, Value::CopyOf(c.Slot(SLOT_gap)));
    c.SetSlot(SLOT_version, GAME_VERSION);
    c.SetSlot(SLOT_version, c.Call(BI_string_replace_all, Value::CopyOf(c.Slot(SLOT_version)), "..", "."));
    // Cuts four zeros that end a part of the version: "2.10000.5" would become "2.1.5".
    c.SetSlot(SLOT_version, c.Call(BI_string_replace_all, Value::CopyOf(c.Slot(SLOT_version)), "0000.", "."));

    // Rows are added in reading order, from the top of the page down.
    Menu_Add(c, asset::obj_about_back);
    Menu_Add(c, EMPTY_LINE);
    Menu_Add(c, asset::obj_about_brbt_title);
    Menu_Add(c, EMPTY_LINE);
    // The text is wrapped in a Value so that + joins it to the stored version; a bare literal and
    // a number would not give this row.
    Menu_Add(c, Value("Version ") + Value::CopyOf(c.Slot(SLOT_version)));
    Menu_Add(c, asset::obj_about_brbt_web);
    Menu_Add(c, ABOUT_NOTICE);
    Menu_Add(c, EMPTY_LINE);
    Menu_Add(c, "Talvern Inc.");
    Menu_Add(c, asset::obj_about_talvern_web);
    Menu_Add(c, EMPTY_LINE);
    Menu_Add(c, "Corvaso Ltd");
    Menu_Add(c, asset::obj_about_corvaso_web);
    Menu_Add(c, EMPTY_LINE);
    Menu_Add(c, asset::obj_about_credits_title);
    Menu_Add(c, EMPTY_LINE);
    // The joined string is a temporary and is valid for this call alone, as in the two rows below.
    Menu_Add(c, (std::string("Producer - ") + ABOUT_PRODUCER).c_str());
    Menu_Add(c, (std::string("Developer - ") + ABOUT_DEVELOPER).c_str());
    Menu_Add(c, (std::string("Artist - ") + ABOUT_ARTIST).c_str());
    Menu_Add(c, EMPTY_LINE);
    Menu_Add(c, asset::obj_about_other_title);
    Menu_Add(c, EMPTY_LINE);
    Menu_Add(c, "Water Dripping Sound");
    Menu_Add(c, asset::obj_about_water_web);
    Menu_Add(c, EMPTY_LINE);
    // A second instance of the same object as the first row, sharing its Create and Step, so both
    // buttons act alike.
    Menu_Add(c, asset::obj_about_back);
    // The framework's room start comes last because the gap, the scroll value and the rows must be
    // in place when it runs.
    c.Call(BI_event_inherited);
    return result;
}

// Escape and Backspace: the top Back button, so the screen is left once.
ScriptValue* kvl_Object_obj_about_KeyPress_27(CInstance* self, CInstance* other, ScriptValue* result, int,
                                              ScriptValue**)
{
    return Back(self, other, result);
}

ScriptValue* kvl_Object_obj_about_KeyPress_8(CInstance* self, CInstance* other, ScriptValue* result, int, ScriptValue**)
{
    return Back(self, other, result);
}

// Back: to the pause screen.
ScriptValue* kvl_Object_obj_about_back_Create_0(CInstance* self, CInstance* other, ScriptValue* result, int,
                                                ScriptValue**)
{
    Context c(self, other);
    Button_Create(c, {asset::fnt_menu_back, "Back", COLOUR_BACK, COLOUR_BACK, COLOUR_HOVER});
    return result;
}

ScriptValue* kvl_Object_obj_about_back_Step_0(CInstance* self, CInstance* other, ScriptValue* result, int,
                                              ScriptValue**)
{
    Context c(self, other);
    // Pops the menu stack instead of naming a room, so the player returns to the screen beneath
    // this one.
    Button_Act(c, [&] { CallScript(c, kvl_Script_menu_pop); });
    return result;
}

ScriptValue* kvl_Object_obj_about_brbt_title_Create_0(CInstance* self, CInstance* other, ScriptValue* result, int,
                                                      ScriptValue**)
{
    return Title(self, other, result, "Brimbolt");
}

ScriptValue* kvl_Object_obj_about_credits_title_Create_0(CInstance* self, CInstance* other, ScriptValue* result, int,
                                                         ScriptValue**)
{
    return Title(self, other, result, "Credits");
}

ScriptValue* kvl_Object_obj_about_other_title_Create_0(CInstance* self, CInstance* other, ScriptValue* result, int,
                                                       ScriptValue**)
{
    return Title(self, other, result, "Other");
}

// The setting is read when the row is created, so the label keeps the address of that moment.
ScriptValue* kvl_Object_obj_about_brbt_web_Create_0(CInstance* self, CInstance* other, ScriptValue* result, int,
                                                    ScriptValue**)
{
    return LinkCreate(self, other, result, GameSettings.aboutGameAddress);
}

// Reads the setting again at each step, and passes it by reference, so no string is copied per
// frame.
ScriptValue* kvl_Object_obj_about_brbt_web_Step_0(CInstance* self, CInstance* other, ScriptValue* result, int,
                                                  ScriptValue**)
{
    return LinkStep(self, other, result, GameSettings.aboutGameAddress);
}

ScriptValue* kvl_Object_obj_about_talvern_web_Create_0(CInstance* self, CInstance* other, ScriptValue* result, int,
                                                       ScriptValue**)
{
    return LinkCreate(self, other, result, GameSettings.aboutCompanyAddress);
}

ScriptValue* kvl_Object_obj_about_talvern_web_Step_0(CInstance* self, CInstance* other, ScriptValue* result, int,
                                                     ScriptValue**)
{
    return LinkStep(self, other, result, GameSettings.aboutCompanyAddress);
}

ScriptValue* kvl_Object_obj_about_corvaso_web_Create_0(CInstance* self, CInstance* other, ScriptValue* result, int,
                                                       ScriptValue**)
{
    return LinkCreate(self, other, result, GameSettings.aboutPartnerAddress);
}

ScriptValue* kvl_Object_obj_about_corvaso_web_Step_0(CInstance* self, CInstance* other, ScriptValue* result, int,
                                                     ScriptValue**)
{
    return LinkStep(self, other, result, GameSettings.aboutPartnerAddress);
}

ScriptValue* kvl_Object_obj_about_water_web_Create_0(CInstance* self, CInstance* other, ScriptValue* result, int,
                                                     ScriptValue**)
{
    return LinkCreate(self, other, result, GameSettings.aboutSoundAddress);
}

// Must use the same setting as the Create above it, as with the other three links.
ScriptValue* kvl_Object_obj_about_water_web_Step_0(CInstance* self, CInstance* other, ScriptValue* result, int,
                                                   ScriptValue**)
{
    return LinkStep(self, other, result, GameSettings.aboutSoundAddress);
}

} // namespace game::routines
