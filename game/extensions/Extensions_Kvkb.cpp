// The text-keyboard package: one interface to a keyboard whether the device
// shows one on screen or the player types on a real one, and string scripts
// that treat a text as characters some of which may be drawn as sprites.
// This is the keyboard-and-mouse form: showing and hiding only set flags,
// the edited text is the engine's keyboard_string, key presses come from
// keyboard_lastkey, and no character is an emoji. Its state lives in the
// seven kvkb_* globals; the did-hide, Return and Backspace flags are
// one-shot (the query that reads them set clears them).
#include "Files/Exec/Exec_Game.h"
#include "Files/Function/Function_String.h"
#include "Files/Graphics/Graphics_Text.h"
#include "Files/Support/Support_DsList.h"
#include "Platform/VirtualKeys.h"
#include "game/Game_Call.h"
#include "game/Game_Names.h"
#include "game/Game_Routines.h"
#include "game/Game_Slots.h"

namespace game::routines {

namespace {

constexpr double NO_KEY = -1;
constexpr double NO_SPRITE = -1;

double RealArgument(int argc, ScriptValue** args, int index)
{
    return ScriptArgument(argc, args, index).Real();
}

// The flag query of Return and Backspace: the key counts as pressed when
// its flag is set or it is the last key typed; a press is answered once.
ScriptValue* KeyQuery(CInstance* self, CInstance* other, ScriptValue* result, int32_t flag, double key)
{
    Context c(self, other);
    bool pressed = TruthyTruncated(Context::GlobalReal(flag)) || Eq(c.GetReal(VAR_keyboard_lastkey), key);
    if (!pressed)
        return ScriptResult(result, 0);
    Context::SetGlobal(flag, 0);
    c.Set(VAR_keyboard_lastkey, NO_KEY);
    return ScriptResult(result, 1);
}

double Ord(const Value& character)
{
    ScriptValue code;
    ScriptValue argument = character.Raw();
    F_Ord(&code, nullptr, nullptr, 1, &argument);
    double value = Context::RealOf(code);
    ReleaseValue(&code);
    return value;
}

// Moves every map of `from` to the end of `to`, in order, and empties `from`.
void MoveMaps(Context& c, const Value& from, const Value& to)
{
    double count = c.Call(BI_ds_list_size, from).Real();
    for (double i = 0; i < count; i++)
        c.Call(BI_ds_list_add, to, c.Call(BI_ds_list_find_value, from, i));
    c.Call(BI_ds_list_clear, from);
}

} // namespace

// kvkb_init(): the flags down, Return inserting a line break, no text seen.
ScriptValue* kvl_Script_kvkb_init(CInstance*, CInstance*, ScriptValue* result, int, ScriptValue**)
{
    Context::SetGlobal(GLOBAL_kvkb_returnKeyFunctionality, 1);
    for (int32_t flag : {GLOBAL_kvkb_keyboardIsVisible, GLOBAL_kvkb_keyboardDidHide, GLOBAL_kvkb_returnKeyWasPressed,
                         GLOBAL_kvkb_backspaceKeyWasPressed})
        Context::SetGlobal(flag, 0);
    Context::SetGlobal(GLOBAL_kvkb_lastKeyboardString, "");
    return result;
}

// kvkb_show_keyboard(): the default keyboard, Return inserting a line break.
ScriptValue* kvl_Script_kvkb_show_keyboard(CInstance* self, CInstance* other, ScriptValue* result, int, ScriptValue**)
{
    CallScript(Context(self, other), kvl_Script_kvkb_show_keyboard_ext, 0, 0, 0, 0, 0, 1);
    return result;
}

// kvkb_show_keyboard_type(type, option).
ScriptValue* kvl_Script_kvkb_show_keyboard_type(CInstance* self, CInstance* other, ScriptValue* result, int argc,
                                                ScriptValue** args)
{
    CallScript(Context(self, other), kvl_Script_kvkb_show_keyboard_ext, ScriptArgument(argc, args, 0),
               ScriptArgument(argc, args, 1), 0, 0, 0, 1);
    return result;
}

// kvkb_show_keyboard_ext(type, return kind, three options, return inserts
// a line break): only the last matters without an on-screen keyboard.
// Showing forgets the did-hide and key flags and the last key.
ScriptValue* kvl_Script_kvkb_show_keyboard_ext(CInstance* self, CInstance* other, ScriptValue* result, int argc,
                                               ScriptValue** args)
{
    Context c(self, other);
    Context::SetGlobal(GLOBAL_kvkb_returnKeyFunctionality, ScriptArgument(argc, args, 5));
    Context::SetGlobal(GLOBAL_kvkb_keyboardIsVisible, 1);
    for (int32_t flag :
         {GLOBAL_kvkb_keyboardDidHide, GLOBAL_kvkb_returnKeyWasPressed, GLOBAL_kvkb_backspaceKeyWasPressed})
        Context::SetGlobal(flag, 0);
    c.Set(VAR_keyboard_lastkey, NO_KEY);
    return result;
}

ScriptValue* kvl_Script_kvkb_hide_keyboard(CInstance*, CInstance*, ScriptValue* result, int, ScriptValue**)
{
    Context::SetGlobal(GLOBAL_kvkb_keyboardIsVisible, 0);
    Context::SetGlobal(GLOBAL_kvkb_keyboardDidHide, 1);
    return result;
}

ScriptValue* kvl_Script_kvkb_keyboard_is_visible(CInstance*, CInstance*, ScriptValue* result, int, ScriptValue**)
{
    return ScriptResult(result, Context::GlobalValue(GLOBAL_kvkb_keyboardIsVisible));
}

// kvkb_keyboard_did_hide(): 1 once after a hide, then 0.
ScriptValue* kvl_Script_kvkb_keyboard_did_hide(CInstance*, CInstance*, ScriptValue* result, int, ScriptValue**)
{
    if (!Context::GlobalFlag(GLOBAL_kvkb_keyboardDidHide))
        return ScriptResult(result, 0);
    Context::SetGlobal(GLOBAL_kvkb_keyboardDidHide, 0);
    return ScriptResult(result, 1);
}

// kvkb_keyboard_get_height(): no keyboard covers the screen.
ScriptValue* kvl_Script_kvkb_keyboard_get_height(CInstance*, CInstance*, ScriptValue* result, int, ScriptValue**)
{
    return ScriptResult(result, 0);
}

ScriptValue* kvl_Script_kvkb_set_text(CInstance* self, CInstance* other, ScriptValue* result, int argc,
                                      ScriptValue** args)
{
    Context(self, other).Set(VAR_keyboard_string, ScriptArgument(argc, args, 0));
    return result;
}

ScriptValue* kvl_Script_kvkb_get_text(CInstance* self, CInstance* other, ScriptValue* result, int, ScriptValue**)
{
    return ScriptResult(result, Context(self, other).Get(VAR_keyboard_string));
}

ScriptValue* kvl_Script_kvkb_get_last_char(CInstance* self, CInstance* other, ScriptValue* result, int, ScriptValue**)
{
    return ScriptResult(result, Context(self, other).Get(VAR_keyboard_lastchar));
}

// kvkb_text_did_change(): Return adds a line break to the text when it
// should; answers 1 when the text differs from the one last reported.
ScriptValue* kvl_Script_kvkb_text_did_change(CInstance* self, CInstance* other, ScriptValue* result, int, ScriptValue**)
{
    Context c(self, other);
    if (TruthyTruncated(Context::GlobalReal(GLOBAL_kvkb_returnKeyFunctionality)) &&
        Truthy(c.Call(BI_keyboard_check_pressed, VK_RETURN)))
        c.Set(VAR_keyboard_string, c.Get(VAR_keyboard_string) + Value("\n"));
    Value text = c.Get(VAR_keyboard_string);
    if (Eq(text, Context::GlobalValue(GLOBAL_kvkb_lastKeyboardString)))
        return ScriptResult(result, 0);
    Context::SetGlobal(GLOBAL_kvkb_lastKeyboardString, text);
    return ScriptResult(result, 1);
}

// kvkb_key_was_pressed(): 1 when a key was typed since the last look,
// noting Return and Backspace for their own queries.
ScriptValue* kvl_Script_kvkb_key_was_pressed(CInstance* self, CInstance* other, ScriptValue* result, int, ScriptValue**)
{
    Context c(self, other);
    double key = c.GetReal(VAR_keyboard_lastkey);
    if (Eq(key, NO_KEY))
        return ScriptResult(result, 0);
    if (Eq(key, VK_RETURN))
        Context::SetGlobal(GLOBAL_kvkb_returnKeyWasPressed, 1);
    if (Eq(key, VK_BACK))
        Context::SetGlobal(GLOBAL_kvkb_backspaceKeyWasPressed, 1);
    c.Set(VAR_keyboard_lastkey, NO_KEY);
    return ScriptResult(result, 1);
}

ScriptValue* kvl_Script_kvkb_return_key_was_pressed(CInstance* self, CInstance* other, ScriptValue* result, int,
                                                    ScriptValue**)
{
    return KeyQuery(self, other, result, GLOBAL_kvkb_returnKeyWasPressed, VK_RETURN);
}

ScriptValue* kvl_Script_kvkb_backspace_key_was_pressed(CInstance* self, CInstance* other, ScriptValue* result, int,
                                                       ScriptValue**)
{
    return KeyQuery(self, other, result, GLOBAL_kvkb_backspaceKeyWasPressed, VK_BACK);
}

// Languages belong to on-screen keyboards: nothing to switch here.
ScriptValue* kvl_Script_kvkb_language_disable(CInstance*, CInstance*, ScriptValue* result, int, ScriptValue**)
{
    return result;
}

ScriptValue* kvl_Script_kvkb_language_enable(CInstance*, CInstance*, ScriptValue* result, int, ScriptValue**)
{
    return result;
}

ScriptValue* kvl_Script_kvkb_language_did_change(CInstance*, CInstance*, ScriptValue* result, int, ScriptValue**)
{
    return ScriptResult(result, 0);
}

ScriptValue* kvl_Script_kvkb_get_language(CInstance*, CInstance*, ScriptValue* result, int, ScriptValue**)
{
    return ScriptResult(result, "");
}

// The string scripts count positions from 0; the engine's from 1.
ScriptValue* kvl_Script_kvkb_string_get_length(CInstance* self, CInstance* other, ScriptValue* result, int argc,
                                               ScriptValue** args)
{
    return ScriptResult(result, Context(self, other).Call(BI_string_length, ScriptArgument(argc, args, 0)));
}

ScriptValue* kvl_Script_kvkb_string_char_at(CInstance* self, CInstance* other, ScriptValue* result, int argc,
                                            ScriptValue** args)
{
    return ScriptResult(
        result,
        Context(self, other).Call(BI_string_char_at, ScriptArgument(argc, args, 0), RealArgument(argc, args, 1) + 1));
}

ScriptValue* kvl_Script_kvkb_string_copy(CInstance* self, CInstance* other, ScriptValue* result, int argc,
                                         ScriptValue** args)
{
    return ScriptResult(result, Context(self, other)
                                    .Call(BI_string_copy, ScriptArgument(argc, args, 0),
                                          RealArgument(argc, args, 1) + 1, ScriptArgument(argc, args, 2)));
}

// No character is an emoji, and none has an image file.
ScriptValue* kvl_Script_kvkb_char_is_emoji(CInstance*, CInstance*, ScriptValue* result, int, ScriptValue**)
{
    return ScriptResult(result, 0);
}

ScriptValue* kvl_Script_kvkb_char_get_image(CInstance*, CInstance*, ScriptValue* result, int, ScriptValue**)
{
    return ScriptResult(result, "");
}

ScriptValue* kvl_Script_kvkb_clipboard_set(CInstance* self, CInstance* other, ScriptValue* result, int argc,
                                           ScriptValue** args)
{
    Context(self, other).Call(BI_clipboard_set_text, ScriptArgument(argc, args, 0));
    return result;
}

ScriptValue* kvl_Script_kvkb_clipboard_get(CInstance* self, CInstance* other, ScriptValue* result, int, ScriptValue**)
{
    return ScriptResult(result, Context(self, other).Call(BI_clipboard_get_text));
}

// kvkb_init_common(): the cache of character sprites, for the whole run.
ScriptValue* kvl_Script_kvkb_init_common(CInstance* self, CInstance* other, ScriptValue* result, int, ScriptValue**)
{
    Context::SetGlobal(GLOBAL_kvkb_char_sprites, Context(self, other).Call(BI_ds_map_create));
    return result;
}

// kvkb_char_get_sprite(character, size): the cached sprite of the
// character at that size, loaded from its image file when it has one;
// -1 when there is none.
ScriptValue* kvl_Script_kvkb_char_get_sprite(CInstance* self, CInstance* other, ScriptValue* result, int argc,
                                             ScriptValue** args)
{
    Context c(self, other);
    Value character = ScriptArgument(argc, args, 0);
    Value size = ScriptArgument(argc, args, 1);
    Value key = character + Value("_") + c.Call(BI_string, size);
    Value cache = Context::GlobalValue(GLOBAL_kvkb_char_sprites);
    Value sprite = NO_SPRITE;
    bool cached = Truthy(c.Call(BI_ds_map_exists, cache, key));
    if (cached)
        sprite = c.Call(BI_ds_map_find_value, cache, key);
    if (!Truthy(c.Call(BI_sprite_exists, sprite))) {
        Value image = CallScript(c, kvl_Script_kvkb_char_get_image, character, size);
        if (!Eq(image, Value(""))) {
            sprite = c.Call(BI_sprite_add, c.Get(VAR_game_save_id) + image, 0, 0, 0, 0, 0);
            c.Call(cached ? BI_ds_map_replace : BI_ds_map_add, cache, key, sprite);
        }
    }
    return ScriptResult(result, sprite);
}

// kvkb_string_get_chars(text, font, size, maximum width, word wrap): the
// text laid out into lines for drawing. The answer is a list of lines, each
// a list of maps, one per character in order, with "character" (as drawn:
// "#" becomes "\#"), "width" and "sprite" (-1 for a plain character). A
// maximum width below 0 means no limit. A word that no longer fits moves
// whole to the next line, a word wider than the limit breaks between
// characters, a line break (or a space where a line breaks) begins the next
// line, and the last line is always there, even when empty. The lists and
// maps belong to the caller.
ScriptValue* kvl_Script_kvkb_string_get_chars(CInstance* self, CInstance* other, ScriptValue* result, int argc,
                                              ScriptValue** args)
{
    Context c(self, other);
    Value text = ScriptArgument(argc, args, 0);
    Value size = ScriptArgument(argc, args, 2);
    double maxWidth = RealArgument(argc, args, 3);
    bool wrap = Truthy(ScriptArgument(argc, args, 4));
    GR_Text_SetFont(static_cast<int32_t>(RealArgument(argc, args, 1)));

    Value lines = c.Call(BI_ds_list_create);
    Value line = c.Call(BI_ds_list_create);
    Value word = c.Call(BI_ds_list_create);
    double lineWidth = 0, wordWidth = 0;
    bool pending = false, previousSpace = false, previousBreak = false;
    Value previous;
    double length = CallScript(c, kvl_Script_kvkb_string_get_length, text).Real();
    for (double counter = 0;;) {
        if (counter > 0) {
            if (pending) {
                MoveMaps(c, word, line);
                pending = false;
            }
            c.Call(BI_ds_list_add, word, previous);
        }
        counter += 1;
        bool done = counter > length;
        bool moveWord = false, breakHere = false;
        if (!done) {
            Value map = c.Call(BI_ds_map_create);
            Value character = CallScript(c, kvl_Script_kvkb_string_char_at, text, counter - 1);
            double width = 0;
            Value sprite = NO_SPRITE;
            bool space = false, lineBreak = false;
            if (Truthy(CallScript(c, kvl_Script_kvkb_char_is_emoji, character))) {
                sprite = CallScript(c, kvl_Script_kvkb_char_get_sprite, character, size);
                width = c.Call(BI_sprite_get_width, sprite).Real();
            } else if (double code = Ord(character); Eq(code, 10) || Eq(code, 13)) {
                lineBreak = true;
            } else {
                space = Eq(character, Value(" "));
                if (Eq(character, Value("#")))
                    character = "\\#";
                width = c.Call(BI_string_width, character).Real();
            }

            bool fits = !Gt(lineWidth + wordWidth + width, maxWidth) || Lt(maxWidth, 0);
            bool overflow = Gt(wordWidth + width, maxWidth) && Ge(maxWidth, 0);
            bool boundary = !wrap || space || previousSpace || lineBreak || previousBreak;
            moveWord = !overflow && !boundary && !fits;
            breakHere = !moveWord && (overflow || !fits || lineBreak);

            pending = boundary || moveWord;
            if (breakHere && space)
                width = 0;
            if (boundary) {
                lineWidth += wordWidth;
                wordWidth = 0;
            }
            wordWidth = breakHere ? width : wordWidth + width;

            c.Call(BI_ds_map_add, map, "character", character);
            c.Call(BI_ds_map_add, map, "width", width);
            c.Call(BI_ds_map_add, map, "sprite", sprite);
            previous = map;
            previousSpace = space;
            previousBreak = lineBreak;
        }
        if (moveWord || breakHere || done) {
            if (!moveWord)
                MoveMaps(c, word, line);
            c.Call(BI_ds_list_add, lines, line);
            if (done)
                break;
            lineWidth = 0;
            line = c.Call(BI_ds_list_create);
        }
    }
    DS_List_Destroy(static_cast<int32_t>(word.Real()));
    return ScriptResult(result, lines);
}

} // namespace game::routines
