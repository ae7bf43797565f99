// The splash, image, video, message-box, menu and picker built-ins, whose
// windows this platform does not offer. They take their arguments, keep the
// settings below (which nothing reads here), log where their feature is
// missing and answer a neutral result; the ones that would have shown a
// window empty the input state afterwards (IO_Clear), as a closed window
// would leave it. show_error is the one that acts: it reports a script
// error. Where a routine sets no result the call's result stays undefined.
#pragma once

#include "Files/Exec/Exec_Function.h"

#include <cstdint>
#include <string>

/// The settings the splash_* setters, the show_* routines and
/// device_mouse_dbclick_enable store. Flags are "the rounded value is
/// above 0" unless a line says otherwise.
struct SplashSettingsRecord
{
    bool hasCaption = false;
    std::string caption;
    bool fullscreen = false, adapt = false, border = false, top = false, main = false;
    bool cursor = false, interrupt = false, stopKey = false, stopMouse = false;
    int32_t width = 0, height = 0, colour = 0;
    double scale = 0.0;
    bool showFullscreen = false; // show_image / show_video / show_text
    bool showInMain = false;     // the opposite of showFullscreen
    int32_t showBackColour = 0;  // show_text
    bool doubleClick = false;    // device_mouse_dbclick_enable: on > 0.5
};
extern SplashSettingsRecord SplashSettings;

#define INPUT_MESSAGE_BUILTIN(name)                                                                                    \
    void name(ScriptValue* result, CInstance* self, CInstance* other, int argc, ScriptValue* args)

// Settings stored without effect.
INPUT_MESSAGE_BUILTIN(F_SplashSetCaption);
INPUT_MESSAGE_BUILTIN(F_SplashSetFullscreen);
INPUT_MESSAGE_BUILTIN(F_SplashSetSize);
INPUT_MESSAGE_BUILTIN(F_SplashSetAdapt);
INPUT_MESSAGE_BUILTIN(F_SplashSetBorder);
INPUT_MESSAGE_BUILTIN(F_SplashSetTop);
INPUT_MESSAGE_BUILTIN(F_SplashSetColor);
INPUT_MESSAGE_BUILTIN(F_SplashSetMain);
INPUT_MESSAGE_BUILTIN(F_SplashSetScale);
INPUT_MESSAGE_BUILTIN(F_SplashSetCursor);
INPUT_MESSAGE_BUILTIN(F_SplashSetInterrupt);
INPUT_MESSAGE_BUILTIN(F_SplashSetStopKey);
INPUT_MESSAGE_BUILTIN(F_SplashSetStopMouse);
INPUT_MESSAGE_BUILTIN(F_DeviceMouseDbclickEnable);

// Shows that do nothing, then empty the input state.
INPUT_MESSAGE_BUILTIN(F_SplashShowVideo);
INPUT_MESSAGE_BUILTIN(F_SplashShowImage);
INPUT_MESSAGE_BUILTIN(F_SplashShowText);
INPUT_MESSAGE_BUILTIN(F_ShowImage);
INPUT_MESSAGE_BUILTIN(F_ShowVideo);
INPUT_MESSAGE_BUILTIN(F_ShowText);

// Missing features that say so on the debug console.
INPUT_MESSAGE_BUILTIN(F_ShowInfo);
INPUT_MESSAGE_BUILTIN(F_LoadInfo);
INPUT_MESSAGE_BUILTIN(F_ShowMessageExt);
INPUT_MESSAGE_BUILTIN(F_MessageBackground);
INPUT_MESSAGE_BUILTIN(F_MessageButton);
INPUT_MESSAGE_BUILTIN(F_MessageTextFont);
INPUT_MESSAGE_BUILTIN(F_MessageButtonFont);
INPUT_MESSAGE_BUILTIN(F_MessageInputFont);
INPUT_MESSAGE_BUILTIN(F_MessageAlpha);
INPUT_MESSAGE_BUILTIN(F_MessageMouseColor);
INPUT_MESSAGE_BUILTIN(F_MessageInputColor);
INPUT_MESSAGE_BUILTIN(F_MessagePosition);
INPUT_MESSAGE_BUILTIN(F_MessageSize);
INPUT_MESSAGE_BUILTIN(F_MessageCaption);
INPUT_MESSAGE_BUILTIN(F_ShowMenu);
INPUT_MESSAGE_BUILTIN(F_ShowMenuPos);
INPUT_MESSAGE_BUILTIN(F_GetColor);
INPUT_MESSAGE_BUILTIN(F_GetDirectory);
INPUT_MESSAGE_BUILTIN(F_GetDirectoryAlt);

/// show_error(message, abort): reports the message as a script error, fatal
/// when abort is 0.5 or more. A message that is not a String is reported
/// as its text form.
INPUT_MESSAGE_BUILTIN(F_ShowError);
/// browser_input_capture(on): nothing.
INPUT_MESSAGE_BUILTIN(F_BrowserInputCapture);

#undef INPUT_MESSAGE_BUILTIN
