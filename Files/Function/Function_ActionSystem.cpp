// Action built-ins over sounds, the window, the screen and the frame: play
// and stop, full screen, cursor, snapshot and sleep.
#include "Files/Background/Background_Class.h"
#include "Files/Background/Background_Main.h"
#include "Files/Code/Code_Error.h"
#include "Files/Function/Function_Action.h"
#include "Files/Function/Function_GameInternal.h"
#include "Files/Function/Function_GraphicsDisplay.h"
#include "Files/Function/Function_Sound.h"
#include "Files/Graphics/Frame_Draw.h"
#include "Files/Graphics_API/Graphics_Frame.h"
#include "Files/Graphics_API/Window_Glue.h"
#include "Files/Option/Option_Main.h"
#include "Files/Sound/Sound_Legacy.h"
#include "Files/Sprite/Sprite_Class.h"
#include "Files/Sprite/Sprite_Main.h"
#include "Files/Storage/Storage_LoadSave.h"
#include "Files/Variable/Variable_Builtin.h"
#include "Platform/FrameClock.h"

#include <cmath>

using namespace game_args;

namespace {

// Calls a sound built-in with the given reals.
void CallSound(BuiltinRoutine routine, ScriptValue* result, std::initializer_list<double> reals)
{
    // There is room for three reals, so a call may pass no more; the longest list here is the
    // looping play, with sound, 1.0 and loop flag.
    ScriptValue values[3];
    int count = 0;
    for (double real : reals)
        values[count++] = MakeReal(real);
    // Self and other are null, so only a routine that does without the calling instances can be
    // run this way.
    routine(result, nullptr, nullptr, count, values);
}

// The checks of the replace actions: the resource, then the file, looked
// for where the replace itself reads it (the save area, then the game's
// folder).
bool CanReplace(bool exists, const char* file)
{
    // The resource is tested first, so a call with both a bad index and a bad file reports only
    // the index.
    if (!exists) {
        ReportError("Trying to replace non-existing resource.", false);
        return false;
    }
    // Null is tested before the path search, so FindReadPath never receives it.
    if (file == nullptr || FindReadPath(file).empty()) {
        ReportError("File does not exist.", false);
        return false;
    }
    return true;
}

} // namespace

// Swaps the image of an existing sprite. Argument 2 is handed on from the action, while the other
// settings are read from the sprite being replaced, so it keeps its collision, smoothing, preload
// and origin values.
ACTION_BUILTIN(F_ActionReplaceSprite)
{
    int32_t index = Int(argc, args, 0);
    const char* file = ArgAsString(args, 1);
    CSprite* sprite = Sprite_Get(index);
    // A null sprite ends the call here, which is what allows the replace call below to read its
    // fields.
    if (!CanReplace(sprite != nullptr, file))
        return;
    (void)Sprite_Replace(index, file, Int(argc, args, 2), sprite->precise, sprite->transparent, sprite->smooth,
                         sprite->preload, sprite->originX, sprite->originY);
}

// As for sprites, the kind and preload settings come from the existing sound, and only the file
// changes.
ACTION_BUILTIN(F_ActionReplaceSound)
{
    int32_t index = Int(argc, args, 0);
    const char* file = ArgAsString(args, 1);
    CSound* sound = Sound_Get(index);
    if (!CanReplace(sound != nullptr, file))
        return;
    (void)Sound_Replace(index, file, sound->kind, sound->preload);
}

// The background keeps its own transparent, smooth and preload settings.
ACTION_BUILTIN(F_ActionReplaceBackground)
{
    int32_t index = Int(argc, args, 0);
    const char* file = ArgAsString(args, 1);
    CBackground* background = Background_Get(index);
    if (!CanReplace(background != nullptr, file))
        return;
    (void)Background_Replace(index, file, background->transparent, background->smooth, background->preload);
}

// Plays through whichever sound system the game options select. Only the older system's branch
// checks here that the sound exists.
ACTION_BUILTIN(F_ActionSound)
{
    int32_t sound = Int(argc, args, 0);
    bool loop = Flag(argc, args, 1);
    // The called built-in needs somewhere to put its answer; the action drops it and releases it
    // at the end, on every path.
    ScriptValue ignored = MakeReal(0.0);
    if (GameOptions.NewAudio) {
        // Sound 4 with the loop flag set is passed as 4, 1, 1; without it, as 4, 1, 0.
        CallSound(F_AudioPlaySound, &ignored, {static_cast<double>(sound), 1.0, loop ? 1.0 : 0.0});
    } else if (!Sound_Exists(sound)) {
        ReportError("Trying to play non-existing sound.", false);
    } else {
        // The older system has no loop argument, so the flag picks the routine instead.
        CallSound(loop ? F_SoundLoop : F_SoundPlay, &ignored, {static_cast<double>(sound)});
    }
    ReleaseValue(&ignored);
}

// Stops a sound with the same choice of system as F_ActionSound, and the same existence check on
// the older one.
ACTION_BUILTIN(F_ActionEndSound)
{
    int32_t sound = Int(argc, args, 0);
    ScriptValue ignored = MakeReal(0.0);
    if (GameOptions.NewAudio)
        CallSound(F_AudioStopSound, &ignored, {static_cast<double>(sound)});
    else if (!Sound_Exists(sound))
        ReportError("Trying to stop non-existing sound.", false);
    else
        CallSound(F_SoundStop, &ignored, {static_cast<double>(sound)});
    ReleaseValue(&ignored);
}

// Answers whether a sound is playing. The answer starts at 0, so on the older system a sound that
// does not exist counts as not playing, without an error.
ACTION_BUILTIN(F_ActionIfSound)
{
    int32_t sound = Int(argc, args, 0);
    ScriptValue answer = MakeReal(0.0);
    if (GameOptions.NewAudio)
        CallSound(F_AudioIsPlaying, &answer, {static_cast<double>(sound)});
    else if (Sound_Exists(sound))
        CallSound(F_SoundIsPlaying, &answer, {static_cast<double>(sound)});
    // An answer that is not a Real counts as false, and a Real counts as true from 0.5 upwards.
    SetFlag(result, answer.Kind() == VALUE_REAL && answer.real >= 0.5);
    ReleaseValue(&answer);
}

ACTION_BUILTIN(F_ActionSleep)
{
    // The room is redrawn before the wait, so that changes made so far can be seen during it. A
    // new frame is started straight after the old one ends, so the code that follows still has a
    // frame to draw in.
    if (Flag(argc, args, 1)) {
        DrawRoom();
        (void)End_Frame(true);
        (void)Start_Frame();
    }
    // The argument is in milliseconds and is rounded to whole microseconds: 16.6667 becomes
    // 16666.7 and then 16667.
    WaitMicroseconds(static_cast<int64_t>(std::nearbyint(LooseReal(argc, args, 0) * 1000.0)));
}

ACTION_BUILTIN(F_ActionSnapshot)
{
    F_ScreenSave(result, self, other, argc, args);
}

ACTION_BUILTIN(F_ActionFullscreen)
{
    // 1 selects the window and 2 the full screen; any other number, 0 included, switches to the
    // opposite of the current state.
    int32_t mode = Int(argc, args, 0);
    if (mode == 1)
        Window_SetFullscreen(false);
    else if (mode == 2)
        Window_SetFullscreen(true);
    else
        Window_SetFullscreen(!Window_GetFullscreen());
}

ACTION_BUILTIN(F_ActionSetCursor)
{
    // The sprite is stored whatever the flag says, so hiding the system cursor does not remove the
    // cursor sprite.
    BuiltinRunState.cursorSprite = Int(argc, args, 0);
    bool show = Flag(argc, args, 1);
    // The option and the window are updated together so that they agree; the window takes 0 for
    // shown and -1 for hidden.
    GameOptions.ShowCursor = show;
    Window_SetCursor(show ? 0 : -1);
}
