// Registration table of the keyboard, mouse, joystick, dialog, high-score and splash built-ins.
//
// A built-in's id is its position in the whole table, so the rows below
// keep their order for good: writing a real routine changes only the
// routine of its row.
#include "Files/Function/Registry/Registry_DataAndServices.h"

#include "Files/Function/Function_Dialog.h"
#include "Files/Function/Function_Gamepad.h"
#include "Files/Function/Function_Highscore.h"
#include "Files/Function/Function_Input.h"
#include "Files/Function/Function_InputMessage.h"
#include "Files/Function/Registry/Function_Registry.h"

namespace {

// 103 rows.
const BuiltinRow INTERACTION_BUILTINS[] = {
    // Keyboard, mouse and input state
    {"keyboard_check", F_KeyboardCheck, 1},
    {"keyboard_check_pressed", F_KeyboardCheckPressed, 1},
    {"keyboard_check_released", F_KeyboardCheckReleased, 1},
    {"keyboard_check_direct", F_KeyboardCheckDirect, 1},
    {"keyboard_clear", F_KeyboardClear, 1},
    {"keyboard_set_map", F_KeyboardSetMap, 2},
    {"keyboard_get_map", F_KeyboardGetMap, 1},
    {"keyboard_unset_map", F_KeyboardUnsetMap, 0},
    {"keyboard_get_numlock", F_KeyboardGetNumlock, 0},
    {"keyboard_set_numlock", F_KeyboardSetNumlock, 1},
    {"keyboard_key_press", F_KeyboardKeyPress, 1},
    {"keyboard_key_release", F_KeyboardKeyRelease, 1},
    {"keyboard_wait", F_KeyboardWait, 0},
    {"mouse_check_button", F_MouseCheckButton, 1},
    {"mouse_check_button_pressed", F_MouseCheckButtonPressed, 1},
    {"mouse_check_button_released", F_MouseCheckButtonReleased, 1},
    {"mouse_wheel_up", F_MouseWheelUp, 0},
    {"mouse_wheel_down", F_MouseWheelDown, 0},
    {"mouse_clear", F_MouseClear, 1},
    {"mouse_wait", F_MouseWait, 0},
    {"io_clear", F_IoClear, 0},
    {"io_handle", F_IoHandle, 0},

    // Joysticks
    {"joystick_exists", F_JoystickExists, 1},
    {"joystick_direction", F_JoystickDirection, 1},
    {"joystick_name", F_JoystickName, 1},
    {"joystick_axes", F_JoystickAxes, 1},
    {"joystick_buttons", F_JoystickButtons, 1},
    {"joystick_has_pov", F_JoystickHasPov, 1},
    {"joystick_check_button", F_JoystickCheckButton, 2},
    {"joystick_xpos", F_JoystickXpos, 1},
    {"joystick_ypos", F_JoystickYpos, 1},
    {"joystick_zpos", F_JoystickZpos, 1},
    {"joystick_rpos", F_JoystickRpos, 1},
    {"joystick_upos", F_JoystickUpos, 1},
    {"joystick_vpos", F_JoystickVpos, 1},
    {"joystick_pov", F_JoystickPov, 1},

    // Dialogs
    {"show_message", F_ShowMessage, 1},
    {"show_question", F_ShowQuestion, 1},
    {"get_string", F_GetString, 2},
    {"get_integer", F_GetInteger, 2},
    {"get_string_async", F_GetStringAsync, 2},
    {"get_integer_async", F_GetIntegerAsync, 2},
    {"show_question_async", F_ShowQuestionAsync, 1},
    {"show_message_async", F_ShowMessageAsync, 1},
    {"get_login_async", F_GetLoginAsync, 2},
    {"get_open_filename", F_GetOpenFilename, 2},
    {"get_save_filename", F_GetSaveFilename, 2},
    {"get_open_filename_ext", F_GetOpenFilenameExt, 4},
    {"get_save_filename_ext", F_GetSaveFilenameExt, 4},

    // High-score table
    {"highscore_clear", F_HighscoreClear, 0},
    {"highscore_add", F_HighscoreAdd, 2},
    {"highscore_add_current", F_HighscoreAddCurrent, 0},
    {"highscore_value", F_HighscoreValue, 1},
    {"highscore_name", F_HighscoreName, 1},
    {"highscore_show", F_HighscoreShow, 1},
    {"highscore_show_ext", F_HighscoreShowExt, 7},
    {"highscore_set_background", F_HighscoreSetBackground, 1},
    {"highscore_set_border", F_HighscoreSetBorder, 1},
    {"highscore_set_colors", F_HighscoreSetColors, 3},
    {"highscore_set_font", F_HighscoreSetFont, 3},
    {"highscore_set_strings", F_HighscoreSetStrings, 3},
    {"draw_highscore", F_DrawHighscore, 4},

    // Splash, image, video and message settings this platform does not show
    {"splash_set_caption", F_SplashSetCaption, 1},
    {"splash_set_fullscreen", F_SplashSetFullscreen, 1},
    {"splash_set_size", F_SplashSetSize, 2},
    {"splash_set_adapt", F_SplashSetAdapt, 1},
    {"splash_set_border", F_SplashSetBorder, 1},
    {"splash_set_top", F_SplashSetTop, 1},
    {"splash_set_color", F_SplashSetColor, 1},
    {"splash_set_main", F_SplashSetMain, 1},
    {"splash_set_scale", F_SplashSetScale, 1},
    {"splash_set_cursor", F_SplashSetCursor, 1},
    {"splash_set_interrupt", F_SplashSetInterrupt, 1},
    {"splash_set_stop_key", F_SplashSetStopKey, 1},
    {"splash_set_stop_mouse", F_SplashSetStopMouse, 1},
    {"device_mouse_dbclick_enable", F_DeviceMouseDbclickEnable, 1},
    {"splash_show_video", F_SplashShowVideo, 2},
    {"splash_show_image", F_SplashShowImage, 2},
    {"splash_show_text", F_SplashShowText, 2},
    {"show_image", F_ShowImage, 3},
    {"show_video", F_ShowVideo, 3},
    {"show_text", F_ShowText, 4},
    {"show_info", F_ShowInfo, 0},
    {"load_info", F_LoadInfo, 1},
    {"show_message_ext", F_ShowMessageExt, 4},
    {"message_background", F_MessageBackground, 1},
    {"message_button", F_MessageButton, 1},
    {"message_text_font", F_MessageTextFont, 4},
    {"message_button_font", F_MessageButtonFont, 4},
    {"message_input_font", F_MessageInputFont, 4},
    {"message_alpha", F_MessageAlpha, 1},
    {"message_mouse_color", F_MessageMouseColor, 1},
    {"message_input_color", F_MessageInputColor, 1},
    {"message_position", F_MessagePosition, 2},
    {"message_size", F_MessageSize, 2},
    {"message_caption", F_MessageCaption, 2},
    {"show_menu", F_ShowMenu, 2},
    {"show_menu_pos", F_ShowMenuPos, 4},
    {"get_color", F_GetColor, 1},
    {"get_directory", F_GetDirectory, 1},
    {"get_directory_alt", F_GetDirectoryAlt, 2},
    {"show_error", F_ShowError, 2},
    {"browser_input_capture", F_BrowserInputCapture, 1},
};

} // namespace

// Adds the input, joystick, dialog, high-score and splash rows in the order they are written. If
// keyboard_check gets id N, joystick_exists gets N + 22, show_message N + 36, highscore_clear N +
// 49, splash_set_caption N + 62 and browser_input_capture N + 102, so whatever registers next
// starts at N + 103. N depends on how many rows were registered earlier. Moving this call among
// the other group registrations therefore changes these ids even when the table itself is
// untouched.
void RegisterInteractionBuiltins()
{
    // Only the array is passed, with no count and no end-marker row, so the length has to come
    // from the array's type; turned into a plain pointer, the table would lose it. No row here
    // uses -1 as its argument count, so each built-in takes a fixed number, from 0 for io_clear to
    // 7 for highscore_show_ext. The 41 rows of settings this platform does not show still hold
    // their places: dropping them would lower the id of every row registered afterwards by 41,
    // although they stand last in this group.
    RegisterBuiltinRows(INTERACTION_BUILTINS);
}
