// Splash, menu and message-style built-ins.
#include "Files/Function/Function_InputMessage.h"

#include "Files/Code/Code_Console.h"
#include "Files/Code/Code_Error.h"
#include "Files/Exec/Exec_LooseArgs.h"
#include "Files/Function/Function_Math.h"
#include "Files/IO/IO_Input.h"
#include "Platform/MemoryManager.h"

// Stands in for splash screens, message boxes, menus and pickers that are not offered here.
// Setters store their arguments in this one global record, and the missing features go through
// Unsupported, which logs a line and gives a fixed answer. Calls that would have opened a window
// also empty the input state, so keys and buttons held before the call are not still seen after
// it. Only show_error has a real effect, passing its message on to the error report.
SplashSettingsRecord SplashSettings;

namespace {

// How a missing feature answers.
enum class Answer
{
    // The result is left as the caller handed it over.
    UNTOUCHED,
    ZERO,
    ONE,
    EMPTY_TEXT,
};

bool Flag(int argc, const ScriptValue* args, int index)
{
    // Rounds before comparing, with halves going to even: 0.5 becomes 0 and is off, 0.6 becomes 1
    // and is on, and negative values are off.
    return LooseInt(argc, args, index) > 0;
}

// Logs that the feature is missing, answers, and empties the input state
// when the feature would have shown a window.
void Unsupported(ScriptValue* result, const char* text, Answer answer, bool clearsInput)
{
    // The text goes in as an argument and not as the format, so a percent sign in it would be
    // printed as it stands.
    DebugConsole->Output("%s", text);
    switch (answer) {
    case Answer::UNTOUCHED:
        break;
    case Answer::ZERO:
        SetReal(result, 0.0);
        break;
    case Answer::ONE:
        SetReal(result, 1.0);
        break;
    case Answer::EMPTY_TEXT:
        *result = MakeString("");
        break;
    }
    if (clearsInput)
        IO_Clear();
}

// show_image, show_video and show_text: the full-screen flag and its
// opposite, then the input emptied.
void StoreShow(int argc, const ScriptValue* args)
{
    // The flag is the second argument; the first is not looked at. The opposite is derived from
    // the value just stored, so the two cannot disagree after a call.
    SplashSettings.showFullscreen = Flag(argc, args, 1);
    SplashSettings.showInMain = !SplashSettings.showFullscreen;
}

} // namespace

void F_SplashSetCaption(ScriptValue*, CInstance*, CInstance*, int argc, ScriptValue* args)
{
    // A text is kept; anything else (no text) drops the kept one.
    const char* text = LooseText(argc, args, 0);
    // Kept apart from the text so that an empty caption can be told from none. The null test is
    // needed because a std::string cannot be assigned a null pointer.
    SplashSettings.hasCaption = text != nullptr;
    SplashSettings.caption = text != nullptr ? text : "";
}

void F_SplashSetFullscreen(ScriptValue*, CInstance*, CInstance*, int argc, ScriptValue* args)
{
    SplashSettings.fullscreen = Flag(argc, args, 0);
}

void F_SplashSetSize(ScriptValue*, CInstance*, CInstance*, int argc, ScriptValue* args)
{
    // Both sizes are replaced on every call, so leaving out the height stores 0 and does not keep
    // the old one.
    SplashSettings.width = LooseInt(argc, args, 0);
    SplashSettings.height = LooseInt(argc, args, 1);
}

void F_SplashSetAdapt(ScriptValue*, CInstance*, CInstance*, int argc, ScriptValue* args)
{
    SplashSettings.adapt = Flag(argc, args, 0);
}

void F_SplashSetBorder(ScriptValue*, CInstance*, CInstance*, int argc, ScriptValue* args)
{
    SplashSettings.border = Flag(argc, args, 0);
}

void F_SplashSetTop(ScriptValue*, CInstance*, CInstance*, int argc, ScriptValue* args)
{
    SplashSettings.top = Flag(argc, args, 0);
}

void F_SplashSetColor(ScriptValue*, CInstance*, CInstance*, int argc, ScriptValue* args)
{
    SplashSettings.colour = LooseInt(argc, args, 0);
}

void F_SplashSetMain(ScriptValue*, CInstance*, CInstance*, int argc, ScriptValue* args)
{
    SplashSettings.main = Flag(argc, args, 0);
}

void F_SplashSetScale(ScriptValue*, CInstance*, CInstance*, int argc, ScriptValue* args)
{
    // Kept as a double without rounding, so a scale of 1.5 stays 1.5, unlike the size and colour.
    SplashSettings.scale = LooseReal(argc, args, 0);
}

void F_SplashSetCursor(ScriptValue*, CInstance*, CInstance*, int argc, ScriptValue* args)
{
    SplashSettings.cursor = Flag(argc, args, 0);
}

void F_SplashSetInterrupt(ScriptValue*, CInstance*, CInstance*, int argc, ScriptValue* args)
{
    SplashSettings.interrupt = Flag(argc, args, 0);
}

void F_SplashSetStopKey(ScriptValue*, CInstance*, CInstance*, int argc, ScriptValue* args)
{
    SplashSettings.stopKey = Flag(argc, args, 0);
}

void F_SplashSetStopMouse(ScriptValue*, CInstance*, CInstance*, int argc, ScriptValue* args)
{
    SplashSettings.stopMouse = Flag(argc, args, 0);
}

void F_DeviceMouseDbclickEnable(ScriptValue*, CInstance*, CInstance*, int argc, ScriptValue* args)
{
    // Stricter than the other setters: anything but exactly one Real leaves the old setting. The
    // raw value is compared, so 0.5 is off and 0.51 is on.
    if (argc == 1 && args[0].Kind() == VALUE_REAL)
        SplashSettings.doubleClick = args[0].real > 0.5;
}

void F_SplashShowVideo(ScriptValue*, CInstance*, CInstance*, int, ScriptValue*)
{
    // Ignores its arguments and stores nothing, unlike show_video, which records the full-screen
    // choice first.
    IO_Clear();
}

void F_SplashShowImage(ScriptValue*, CInstance*, CInstance*, int, ScriptValue*)
{
    IO_Clear();
}

void F_SplashShowText(ScriptValue*, CInstance*, CInstance*, int, ScriptValue*)
{
    IO_Clear();
}

void F_ShowImage(ScriptValue*, CInstance*, CInstance*, int argc, ScriptValue* args)
{
    StoreShow(argc, args);
    IO_Clear();
}

void F_ShowVideo(ScriptValue*, CInstance*, CInstance*, int argc, ScriptValue* args)
{
    StoreShow(argc, args);
    IO_Clear();
}

void F_ShowText(ScriptValue*, CInstance*, CInstance*, int argc, ScriptValue* args)
{
    StoreShow(argc, args);
    // The third argument is stored only by this call; show_image and show_video leave the earlier
    // colour in place.
    SplashSettings.showBackColour = LooseInt(argc, args, 2);
    IO_Clear();
}

void F_ShowInfo(ScriptValue* result, CInstance*, CInstance*, int, ScriptValue*)
{
    // Empties the input but sets no result, so a script should not rely on what this returns.
    Unsupported(result, "show_info(str) not supported\n", Answer::UNTOUCHED, true);
}

void F_LoadInfo(ScriptValue* result, CInstance*, CInstance*, int, ScriptValue*)
{
    // Loading would open no window, so the input state is kept and only the answer 0 is given.
    Unsupported(result, "load_info(str) not supported\n", Answer::ZERO, false);
}

void F_ShowMessageExt(ScriptValue* result, CInstance*, CInstance*, int, ScriptValue*)
{
    // Answers 1 where the menus answer 0, so a script that branches on the result takes its branch
    // for 1.
    Unsupported(result, "show_message_ext(str,but1,but2,but3) not impleneted\n", Answer::ONE, true);
}

void F_MessageBackground(ScriptValue* result, CInstance*, CInstance*, int, ScriptValue*)
{
    // This and the other message_* style calls only log. They store nothing, set no result and
    // keep the input, since a style change by itself shows no window.
    Unsupported(result, "message_background(back) not impleneted\n", Answer::UNTOUCHED, false);
}

void F_MessageButton(ScriptValue* result, CInstance*, CInstance*, int, ScriptValue*)
{
    Unsupported(result, "message_button(spr) not impleneted\n", Answer::UNTOUCHED, false);
}

void F_MessageTextFont(ScriptValue* result, CInstance*, CInstance*, int, ScriptValue*)
{
    Unsupported(result, "message_text_font(name,size,color,style) not impleneted\n", Answer::UNTOUCHED, false);
}

void F_MessageButtonFont(ScriptValue* result, CInstance*, CInstance*, int, ScriptValue*)
{
    Unsupported(result, "message_button_font(name,size,color,style) not impleneted\n", Answer::UNTOUCHED, false);
}

void F_MessageInputFont(ScriptValue* result, CInstance*, CInstance*, int, ScriptValue*)
{
    Unsupported(result, "message_input_font(name,size,color,style) not impleneted\n", Answer::UNTOUCHED, false);
}

void F_MessageAlpha(ScriptValue* result, CInstance*, CInstance*, int, ScriptValue*)
{
    Unsupported(result, "message_alpha(alpha) not impleneted\n", Answer::UNTOUCHED, false);
}

void F_MessageMouseColor(ScriptValue* result, CInstance*, CInstance*, int, ScriptValue*)
{
    Unsupported(result, "message_mouse_color(col) not impleneted\n", Answer::UNTOUCHED, false);
}

void F_MessageInputColor(ScriptValue* result, CInstance*, CInstance*, int, ScriptValue*)
{
    Unsupported(result, "message_input_color(col) not impleneted\n", Answer::UNTOUCHED, false);
}

void F_MessagePosition(ScriptValue* result, CInstance*, CInstance*, int, ScriptValue*)
{
    Unsupported(result, "message_position(x,y) not impleneted\n", Answer::UNTOUCHED, false);
}

void F_MessageSize(ScriptValue* result, CInstance*, CInstance*, int, ScriptValue*)
{
    Unsupported(result, "message_size(w,h)not impleneted\n", Answer::UNTOUCHED, false);
}

void F_MessageCaption(ScriptValue* result, CInstance*, CInstance*, int, ScriptValue*)
{
    Unsupported(result, "message_caption(show,str) not impleneted\n", Answer::UNTOUCHED, false);
}

void F_ShowMenu(ScriptValue* result, CInstance*, CInstance*, int, ScriptValue*)
{
    // The answer is a fixed 0. The default the script passes is not read, so it does not come back
    // as the choice.
    Unsupported(result, "show_menu(str,default) not implemented.\n", Answer::ZERO, true);
}

void F_ShowMenuPos(ScriptValue* result, CInstance*, CInstance*, int, ScriptValue*)
{
    Unsupported(result, "show_menu_pos(X,Y,str,default) not implemented.\n", Answer::ZERO, true);
}

void F_GetColor(ScriptValue* result, CInstance*, CInstance*, int, ScriptValue*)
{
    // Here too the script's default is ignored, and the colour returned is 0.
    Unsupported(result, "get_color(def) is not implemented\n", Answer::ZERO, true);
}

void F_GetDirectory(ScriptValue* result, CInstance*, CInstance*, int, ScriptValue*)
{
    // Answers an empty String and not 0, so script code that treats the result as text still gets
    // text.
    Unsupported(result, "get_directory(dname) not implemented.\n", Answer::EMPTY_TEXT, true);
}

void F_GetDirectoryAlt(ScriptValue* result, CInstance*, CInstance*, int, ScriptValue*)
{
    Unsupported(result, "get_directory_alt(capt,root) not implemented.\n", Answer::EMPTY_TEXT, true);
}

void F_ShowError(ScriptValue*, CInstance*, CInstance*, int argc, ScriptValue* args)
{
    // Uses LooseFlag, not Flag, so 0.5 is already fatal here. A missing second argument reads as 0
    // and makes the error non-fatal.
    const bool fatal = LooseFlag(argc, args, 1);
    if (argc >= 1 && args[0].Kind() == VALUE_STRING) {
        // A String is reported from its own storage, without a conversion and so with nothing to
        // free. A null text is reported as an empty message.
        ReportError(args[0].str != nullptr ? args[0].str : "", fatal);
        return;
    }
    // The converted text belongs to this call, so it is freed only after the report has used it.
    // With no arguments there is no text and an empty message is reported.
    char* text = argc >= 1 ? ValueToString(args[0]) : nullptr;
    ReportError(text != nullptr ? text : "", fatal);
    FreeMemory(text);
}

// Accepts the call so that scripts using it still run; the result is not written.
void F_BrowserInputCapture(ScriptValue*, CInstance*, CInstance*, int, ScriptValue*) {}
