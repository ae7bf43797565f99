// The window, clipboard, application-surface and game-switch built-ins:
// program priority, the window caption, the clipboard's text, the window
// and device handles, the application surface's switches, and the start
// of another game in the same process.
#pragma once

#include "Files/Exec/Exec_Function.h"

#include <cstdint>

/// The thread niceness set_program_priority gives for round(argument):
/// -3 idle (19), -2 lowest (10), -1 below normal (5), 1 above normal (-5),
/// 2 highest (-10), 3 time critical (-20), anything else normal (0).
int32_t ProgramPriority_Niceness(int32_t priority);

#define QUOR_WINDOW_BUILTIN(name)                                                                                      \
    void name(ScriptValue* result, CInstance* self, CInstance* other, int argc, ScriptValue* args)

/// set_program_priority(priority): the main thread's niceness; a niceness
/// the system refuses (raising it needs privileges) leaves it unchanged.
QUOR_WINDOW_BUILTIN(F_SetProgramPriority);
/// set_application_title(text): the window caption, from a String only.
QUOR_WINDOW_BUILTIN(F_SetApplicationTitle);
/// clipboard_has_text(): 1 when the clipboard holds text that is not empty.
QUOR_WINDOW_BUILTIN(F_ClipboardHasText);
/// clipboard_get_text(): the clipboard's text; a String without text when
/// it holds none or cannot be reached.
QUOR_WINDOW_BUILTIN(F_ClipboardGetText);
/// clipboard_set_text(text): puts the text on the clipboard (the empty
/// text empties it); 0 and nothing else for an argument that is not a
/// String with text.
QUOR_WINDOW_BUILTIN(F_ClipboardSetText);
/// window_handle(): a handle (kind HANDLE_GENERIC) standing for the main
/// window; pointer_null while there is none.
QUOR_WINDOW_BUILTIN(F_WindowHandle);
/// window_device(): pointer_null: no device here is one a script or an
/// external library could use.
QUOR_WINDOW_BUILTIN(F_WindowDevice);
/// application_surface_draw_enable(flag): the surface is drawn into the
/// window automatically while the flag is above 0.5. A call without one
/// Real is shown as "Too few arguments to application_surface_draw_enable()"
/// (not aborting); without an argument it then
/// ends. 0.
QUOR_WINDOW_BUILTIN(F_ApplicationSurfaceDrawEnable);
/// application_surface_enable(flag): drawing goes through the application
/// surface while the flag is above 0.5. 0.
QUOR_WINDOW_BUILTIN(F_ApplicationSurfaceEnable);
/// application_surface_is_enabled(): 1 or 0.
QUOR_WINDOW_BUILTIN(F_ApplicationSurfaceIsEnabled);
/// application_get_position(): [left, top, right, bottom] of the rectangle
/// in which the application surface is shown.
QUOR_WINDOW_BUILTIN(F_ApplicationGetPosition);
/// qrg_player_run(game, save folder, unused, unused): at the end of the
/// frame the run ends and the game file is played next, saving in the
/// given folder of the save area, and coming back to the first game when
/// it ends. Another count than 4 is shown as "Incorrect arguments to
/// player_run()" (not aborting) and the call goes on.
QUOR_WINDOW_BUILTIN(F_QrgPlayerRun);
/// qrg_player_restarted(): 0 during the program's first run, 1 later.
QUOR_WINDOW_BUILTIN(F_QrgPlayerRestarted);
/// qrg_player_launch_args(): the text after the "kvplayer:" (or
/// "kvplayer://") prefix of the launch token; a String without text when
/// there was none.
QUOR_WINDOW_BUILTIN(F_QrgPlayerLaunchArgs);
