/*
 * Connects script calls to the window, the clipboard, the application surface and the change to
 * another game. The functions read their arguments, call the host or change shared state in Frame
 * and RunChain, and write a script value where there is one to give. The surface switches only set
 * flags and sizes in Frame.ApplicationSurface. F_QrgPlayerRun likewise only fills in
 * RunChain.RequestedRestart; it neither loads the game nor ends the run itself.
 */
#include "Files/Quor/Quor_Window.h"

#include "Files/Code/Code_Error.h"
#include "Files/Exec/Exec_LooseArgs.h"
#include "Files/Graphics/Window_ViewPorts.h"
#include "Files/Graphics_API/Frame_State.h"
#include "Files/Graphics_API/Graphics_Window.h"
#include "Files/Graphics_API/Window_Glue.h"
#include "Files/Storage/Storage_Folders.h"
#include "Files/Storage/Storage_LoadSave.h"
#include "Host/System/System_Platform.h"
#include "Host/Window/Window_Desktop.h"
#include "Platform/HandleTable.h"
#include "Platform/RunState.h"

#include <string>

namespace {

// The window handle: the main window's record lives for the process, so
// one handle serves every run.
ScriptHandle g_windowHandle = HANDLE_NULL;

// A folder path as the save-folder setting takes it: with a trailing '/'.
std::string AsFolder(std::string path)
{
    // "saves" becomes "saves/". An empty path stays empty, since adding the slash would turn it
    // into "/", the root folder.
    if (!path.empty() && path.back() != '/')
        path += '/';
    return path;
}

} // namespace

int32_t ProgramPriority_Niceness(int32_t priority)
{
    // Niceness counts the other way round from priority: the higher the priority, the lower the
    // number. Values outside the range are not clamped, so 4 gives 0 and not -20.
    switch (priority) {
    case -3:
        return 19;
    case -2:
        return 10;
    case -1:
        return 5;
    case 1:
        return -5;
    case 2:
        return -10;
    case 3:
        return -20;
    default:
        return 0;
    }
}

void F_SetProgramPriority(ScriptValue*, CInstance*, CInstance*, int argc, ScriptValue* args)
{
    // A refusal changes nothing: the game runs on at the priority it had.
    (void)System_SetNiceness(ProgramPriority_Niceness(LooseInt(argc, args, 0)));
}

void F_SetApplicationTitle(ScriptValue*, CInstance*, CInstance*, int argc, ScriptValue* args)
{
    // Any other kind of argument is ignored and the caption stays as it was.
    if (argc >= 1 && args[0].Kind() == VALUE_STRING)
        Window_SetCaption(args[0].str);
}

void F_ClipboardHasText(ScriptValue* result, CInstance*, CInstance*, int, ScriptValue*)
{
    SetFlagResult(result, HostClipboard_HasText());
}

void F_ClipboardGetText(ScriptValue* result, CInstance*, CInstance*, int, ScriptValue*)
{
    // No text and an empty text both end as a null pointer for MakeString. The optional has to
    // stay alive until that call is done, because c_str() points into it.
    std::optional<std::string> text = HostClipboard_GetText();
    *result = MakeString(text.has_value() && !text->empty() ? text->c_str() : nullptr);
}

void F_ClipboardSetText(ScriptValue* result, CInstance*, CInstance*, int argc, ScriptValue* args)
{
    // The kind is tested before str is read, as str only has meaning for a string. An empty text
    // that is not null passes and reaches the clipboard.
    if (argc < 1 || args[0].Kind() != VALUE_STRING || args[0].str == nullptr) {
        *result = MakeReal(0.0);
        return;
    }
    // A clipboard that cannot be reached takes nothing, as the call says.
    (void)HostClipboard_SetText(args[0].str);
}

void F_WindowHandle(ScriptValue* result, CInstance*, CInstance*, int, ScriptValue*)
{
    // Tested on each call and before the stored handle, so a handle made earlier is not given out
    // while there is no window.
    if (MainWindow.window == nullptr) {
        *result = MakePointer(HANDLE_NULL);
        return;
    }
    // Made on first use and then kept, so repeated calls answer the same handle and do not fill
    // the handle table.
    if (g_windowHandle == HANDLE_NULL)
        g_windowHandle = Handle_Create(HANDLE_GENERIC, &MainWindow);
    *result = MakePointer(g_windowHandle);
}

void F_WindowDevice(ScriptValue* result, CInstance*, CInstance*, int, ScriptValue*)
{
    *result = MakePointer(HANDLE_NULL);
}

void F_ApplicationSurfaceDrawEnable(ScriptValue* result, CInstance*, CInstance*, int argc, ScriptValue* args)
{
    *result = MakeReal(0.0);
    // With two arguments the message is shown and the first one still sets the flag; with none the
    // flag keeps its value.
    if (argc != 1 || !ArgIsKind(argc, args, 0, VALUE_REAL)) {
        ShowError("Too few arguments to application_surface_draw_enable()", false);
        if (argc < 1)
            return;
    }
    Frame.ApplicationSurface.drawAutomatically = LooseReal(argc, args, 0) > 0.5;
}

void F_ApplicationSurfaceEnable(ScriptValue* result, CInstance*, CInstance*, int argc, ScriptValue* args)
{
    *result = MakeReal(0.0);
    // The size is noted before the flag changes and only while the surface is on. Switching it off
    // twice therefore keeps the size from the first time.
    if (Frame.ApplicationSurface.enabled) {
        Frame.ApplicationSurface.reEnableWidth = Frame.ApplicationSurface.width;
        Frame.ApplicationSurface.reEnableHeight = Frame.ApplicationSurface.height;
    }
    Frame.ApplicationSurface.enabled = LooseReal(argc, args, 0) > 0.5;
}

void F_ApplicationSurfaceIsEnabled(ScriptValue* result, CInstance*, CInstance*, int, ScriptValue*)
{
    SetFlagResult(result, Frame.ApplicationSurface.enabled);
}

void F_ApplicationGetPosition(ScriptValue* result, CInstance*, CInstance*, int, ScriptValue*)
{
    int32_t left = 0, top = 0, right = 0, bottom = 0;
    Window_GetAppSurfaceRect(left, top, right, bottom);
    ArrayFromReals(result, {static_cast<double>(left), static_cast<double>(top), static_cast<double>(right),
                            static_cast<double>(bottom)});
}

void F_QrgPlayerRun(ScriptValue*, CInstance*, CInstance*, int argc, ScriptValue* args)
{
    if (argc != 4)
        ShowError("Incorrect arguments to player_run()", false);
    const char* game = LooseText(argc, args, 0);
    const char* saveFolder = LooseText(argc, args, 1);
    if (game == nullptr)
        return;
    std::string gamePath;
    // A file in neither place is still mapped into the save area, so the request can name a file
    // that does not exist at this moment.
    if (ExistsInSaveArea(game))
        gamePath = MapSavePath(game, PATH_ROOM_SMALL);
    else if (ExistsInBundle(game))
        gamePath = MapBundlePath(game, PATH_ROOM_SMALL);
    else
        gamePath = MapSavePath(game, PATH_ROOM_SMALL);
    // A name the file layer refuses names no game to switch to.
    if (gamePath.empty())
        return;
    // The request is written only after the refusals above, so a refused name leaves an earlier
    // request untouched.
    RunChain.RequestedRestart.gamePath = gamePath;
    RunChain.RequestedRestart.saveFolder =
        AsFolder(MapSavePath(saveFolder != nullptr ? saveFolder : "", PATH_ROOM_SMALL));
    // A recorded first game wins over the current one. If game A starts B and B starts C, the
    // return path is still A's; without a record the current game's own path is used.
    const std::string& first = Storage_FirstGamePath();
    RunChain.RequestedRestart.returnPath = first.empty() ? RunSettings.GameFilePath : first;
}

void F_QrgPlayerRestarted(ScriptValue* result, CInstance*, CInstance*, int, ScriptValue*)
{
    SetFlagResult(result, !RunChain.FirstRunFlag);
}

void F_QrgPlayerLaunchArgs(ScriptValue* result, CInstance*, CInstance*, int, ScriptValue*)
{
    const std::string& token = RunSettings.LaunchToken;
    *result = MakeString(token.empty() ? nullptr : token.c_str());
}
