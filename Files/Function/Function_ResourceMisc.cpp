/*
 * Exposes the sound, script, path, timeline, object and room tables to scripts, and finds assets
 * by name. The usual path is to read loose arguments, look the resource up, and then read a field,
 * change it in place or call the table's own function; small templates hold the lookup and null
 * test for paths and objects. Several sound built-ins also depend on GameOptions.NewAudio, which
 * chooses between the audio engine and the legacy sound table. Changing an object's parent or
 * clearing an event must be followed by a rebuild of the object lists.
 */
#include "Files/Function/Function_ResourceMisc.h"
#include "Files/Background/Background_Main.h"
#include "Files/Code/Code_Console.h"
#include "Files/Code/Code_Constant.h"
#include "Files/Code/Code_Error.h"
#include "Files/Exec/Script_Main.h"
#include "Files/Font/Font_Main.h"
#include "Files/Function/Function_ResourceInternal.h"
#include "Files/Object/Event_Class.h"
#include "Files/Object/Event_Dispatch.h"
#include "Files/Object/Object_Class.h"
#include "Files/Object/Object_Hash.h"
#include "Files/Object/Object_Main.h"
#include "Files/Object/Objects_State.h"
#include "Files/Option/Option_Main.h"
#include "Files/Path/Path_Class.h"
#include "Files/Path/Path_Main.h"
#include "Files/Room/Room_Class.h"
#include "Files/Room/Room_Main.h"
#include "Files/Sound/Sound_Audio.h"
#include "Files/Sound/Sound_Legacy.h"
#include "Files/Sprite/Sprite_Main.h"
#include "Files/Timeline/Timeline_Class.h"
#include "Files/Timeline/Timeline_Main.h"
#include "Platform/MemoryManager.h"

#include <algorithm>
#include <cmath>

namespace {

// Reads the option on each call instead of keeping a copy, so the sound built-ins follow its
// current value.
bool AudioEngineOn()
{
    return GameOptions.NewAudio;
}

} // namespace

//----------------------------------------------------------------------------
// Sounds

RESOURCE_BUILTIN(F_SoundGetName)
{
    const int32_t sound = LooseInt(argc, args, 0);
    // The same index is looked up in a different table depending on the engine. The legacy name
    // may be a temporary string, so it has to be copied within this statement, as SetTextResult
    // does.
    if (AudioEngineOn())
        SetTextResult(result, Audio_GetName(sound));
    else
        SetTextResult(result, Sound_GetName(sound).c_str());
}

RESOURCE_BUILTIN(F_SoundExists)
{
    const int32_t sound = LooseInt(argc, args, 0);
    SetFlagResult(result, AudioEngineOn() ? Audio_Exists(sound) : Sound_Exists(sound));
}

RESOURCE_BUILTIN(F_SoundGetKind)
{
    // Looks in the legacy table whichever engine is on, and answers -1 when the sound is not
    // there.
    const CSound* sound = Sound_Get(LooseInt(argc, args, 0));
    SetReal(result, sound != nullptr ? sound->kind : -1.0);
}

RESOURCE_BUILTIN(F_SoundGetPreload)
{
    const CSound* sound = Sound_Get(LooseInt(argc, args, 0));
    // Three answers are possible: 1 or 0 for an existing sound, -1 for a missing one.
    SetReal(result, sound != nullptr ? (sound->preload ? 1.0 : 0.0) : -1.0);
}

RESOURCE_BUILTIN(F_SoundDiscard)
{
    // With the audio engine on the pointer is forced to null, so the call does nothing. The voice
    // is freed but the sound stays in its table, which lets F_SoundRestore create the voice again.
    CSound* sound = AudioEngineOn() ? nullptr : Sound_Get(LooseInt(argc, args, 0));
    if (sound != nullptr)
        sound->FreeVoice();
}

RESOURCE_BUILTIN(F_SoundRestore)
{
    // Has the same guard as F_SoundDiscard, so neither touches a legacy voice while the audio
    // engine is on.
    CSound* sound = AudioEngineOn() ? nullptr : Sound_Get(LooseInt(argc, args, 0));
    if (sound != nullptr)
        sound->CreateVoice();
}

RESOURCE_BUILTIN(F_SoundAdd)
{
    // With the audio engine on the result is left as the caller passed it.
    if (AudioEngineOn())
        return;
    SetReal(result, Sound_Add(LooseText(argc, args, 0), LooseInt(argc, args, 1), LooseFlag(argc, args, 2)));
}

RESOURCE_BUILTIN(F_SoundReplace)
{
    // Comes before the engine test, so the early returns also answer a Real: 0 when the result
    // came in as Undefined.
    SetRealKindOnly(result);
    if (AudioEngineOn())
        return;
    const int32_t index = LooseInt(argc, args, 0);
    // Checked after the engine test, so a missing sound is reported only in legacy mode.
    if (!Sound_Exists(index)) {
        ReportError("Trying to replace non-existing sound.", false);
        return;
    }
    SetFlagResult(result,
                  Sound_Replace(index, LooseText(argc, args, 1), LooseInt(argc, args, 2), LooseFlag(argc, args, 3)));
}

RESOURCE_BUILTIN(F_SoundDelete)
{
    SetRealKindOnly(result);
    if (AudioEngineOn())
        return;
    // Past this point the legacy table is in use, so the index is checked and deleted there.
    const int32_t index = LooseInt(argc, args, 0);
    if (!Sound_Exists(index)) {
        ReportError("Trying to delete non-existing sound.", false);
        return;
    }
    SetFlagResult(result, Sound_Delete(index));
}

//----------------------------------------------------------------------------
// Scripts

RESOURCE_BUILTIN(F_ScriptGetName)
{
    SetTextResult(result, Script_GetName(LooseInt(argc, args, 0)));
}

RESOURCE_BUILTIN(F_ScriptExists)
{
    SetReal(result, 0.0);
    // ArgAsInt32 is not given the argument count, so an empty call has to leave before it.
    if (argc < 1)
        return;
    SetFlagResult(result, Script_Exists(ArgAsInt32(args, 0)));
}

RESOURCE_BUILTIN(F_ScriptGetText)
{
    // A script without source (a compiled one) answers a String without
    // text, as a missing script does.
    const CScript* script = Script_Get(LooseInt(argc, args, 0));
    const char* source = script != nullptr ? script->GetSource() : nullptr;
    SetTextResult(result, source != nullptr && source[0] != '\0' ? source : nullptr);
}

RESOURCE_BUILTIN(F_ScriptExecute)
{
    // The order of the tests matters: args[0] may be read only when there is an argument, and its
    // real field only when the kind is Real. A number of another kind is refused with the same
    // error as a missing script.
    if (argc < 1 || args[0].Kind() != VALUE_REAL || !Script_Exists(RoundToInt32(args[0].real))) {
        ReportError("Trying to execute non-existing script.", false);
        return;
    }
    const int32_t script = RoundToInt32(args[0].real);
    // The call's own arguments, at most 15 after the script.
    const int count = std::min(argc, SCRIPT_ARGUMENT_COUNT);
    // Slot i - 1 receives argument i, because argument 0 is the script. For a call with script, a
    // and b, count is 3, slots 0 and 1 are filled and the script is told it has 2 arguments. Count
    // never exceeds the array size, so the writes stay inside.
    ScriptValue arguments[SCRIPT_ARGUMENT_COUNT];
    for (int i = 1; i < count; ++i)
        ShareValue(&arguments[i - 1], args[i]);
    // The script writes to a separate value, so the old result stays intact until the run has
    // ended.
    ScriptValue answer;
    (void)Script_Run(script, self, other, count - 1, &answer, arguments);
    // A pending error is reported but does not end the call: the answer is still handed over and
    // the arguments are still released.
    if (ScriptError.ErrorPending && ScriptError.LastErrorText != nullptr)
        ReportError(ScriptError.LastErrorText, false);
    // The old result is released before it is overwritten, or its string or array would be lost.
    // The answer is not released afterwards, because its payload now belongs to the result.
    ReleaseValue(result);
    *result = answer; // the script's answer moves into the result
    // Gives back the shares taken before the run. The loop covers the unused slots too, so these
    // must hold a value that can be released.
    for (ScriptValue& argument : arguments)
        ReleaseValue(&argument);
}

//----------------------------------------------------------------------------
// Paths

namespace {

// Gives null for an unknown path; PathField and PathChange do the null test for most members.
CPath* PathArg(int argc, const ScriptValue* args)
{
    return Path_Get(LooseInt(argc, args, 0));
}

// The -1 is written before the lookup, so a missing path needs no branch of its own. The reader's
// value may be a float, an integer or 1/0, as it is cast to double.
template <typename Field> void PathField(ScriptValue* result, int argc, const ScriptValue* args, Field field)
{
    SetReal(result, -1.0);
    if (const CPath* path = PathArg(argc, args))
        SetReal(result, static_cast<double>(field(*path)));
}

// Runs the change only on an existing path. A missing one is ignored without an error, and the
// result is not touched in either case.
template <typename Change> void PathChange(int argc, const ScriptValue* args, Change change)
{
    if (CPath* path = PathArg(argc, args))
        change(*path);
}

} // namespace

RESOURCE_BUILTIN(F_PathGetName)
{
    SetTextResult(result, Path_GetName(LooseInt(argc, args, 0)));
}

RESOURCE_BUILTIN(F_PathExists)
{
    SetFlagResult(result, Path_Exists(LooseInt(argc, args, 0)));
}

RESOURCE_BUILTIN(F_PathGetLength)
{
    PathField(result, argc, args, [](const CPath& p) { return p.GetLength(); });
}

RESOURCE_BUILTIN(F_PathGetKind)
{
    PathField(result, argc, args, [](const CPath& p) { return p.GetKind(); });
}

RESOURCE_BUILTIN(F_PathGetClosed)
{
    PathField(result, argc, args, [](const CPath& p) { return p.GetClosed() ? 1 : 0; });
}

RESOURCE_BUILTIN(F_PathGetPrecision)
{
    PathField(result, argc, args, [](const CPath& p) { return p.GetPrecision(); });
}

RESOURCE_BUILTIN(F_PathGetNumber)
{
    PathField(result, argc, args, [](const CPath& p) { return p.GetNumber(); });
}

RESOURCE_BUILTIN(F_PathGetPointX)
{
    // PathField passes only the path to its reader, so the point number is read first and
    // captured.
    const int32_t point = LooseInt(argc, args, 1);
    PathField(result, argc, args, [point](const CPath& p) { return p.GetPoint(point).x; });
}

RESOURCE_BUILTIN(F_PathGetPointY)
{
    const int32_t point = LooseInt(argc, args, 1);
    PathField(result, argc, args, [point](const CPath& p) { return p.GetPoint(point).y; });
}

RESOURCE_BUILTIN(F_PathGetPointSpeed)
{
    const int32_t point = LooseInt(argc, args, 1);
    PathField(result, argc, args, [point](const CPath& p) { return p.GetPoint(point).speed; });
}

RESOURCE_BUILTIN(F_PathGetX)
{
    // Argument 1 is a position along the path here, not a point number as in F_PathGetPointX.
    const auto position = static_cast<float>(LooseReal(argc, args, 1));
    PathField(result, argc, args, [position](const CPath& p) { return p.GetX(position); });
}

RESOURCE_BUILTIN(F_PathGetY)
{
    const auto position = static_cast<float>(LooseReal(argc, args, 1));
    PathField(result, argc, args, [position](const CPath& p) { return p.GetY(position); });
}

RESOURCE_BUILTIN(F_PathGetSpeed)
{
    const auto position = static_cast<float>(LooseReal(argc, args, 1));
    PathField(result, argc, args, [position](const CPath& p) { return p.GetSpeed(position); });
}

RESOURCE_BUILTIN(F_PathSetKind)
{
    // The lambda runs inside PathChange, so capturing argc and args by reference is fine, and
    // argument 1 is read only when the path exists.
    PathChange(argc, args, [&](CPath& p) { p.SetKind(LooseInt(argc, args, 1)); });
}

RESOURCE_BUILTIN(F_PathSetPrecision)
{
    PathChange(argc, args, [&](CPath& p) { p.SetPrecision(LooseInt(argc, args, 1)); });
}

RESOURCE_BUILTIN(F_PathSetClosed)
{
    // The switch is on from 0.5, so 0.5 closes the path and 0.4 opens it.
    PathChange(argc, args, [&](CPath& p) { p.SetClosed(LooseFlag(argc, args, 1)); });
}

RESOURCE_BUILTIN(F_PathAdd)
{
    SetReal(result, Path_Add());
}

RESOURCE_BUILTIN(F_PathDuplicate)
{
    // A missing path leaves this 0 and adds an error.
    SetReal(result, 0.0);
    const int32_t index = LooseInt(argc, args, 0);
    if (!Path_Exists(index)) {
        ReportError("Trying to duplicate non-existing path.", false);
        return;
    }
    SetReal(result, Path_Duplicate(index));
}

RESOURCE_BUILTIN(F_PathAssign)
{
    // Both indexes go unchecked to Path_Assign; its false result is what raises the error.
    if (!Path_Assign(LooseInt(argc, args, 0), LooseInt(argc, args, 1)))
        ReportError("Error assigning a path.", false);
}

RESOURCE_BUILTIN(F_PathAppend)
{
    // The path to extend is checked before the one to append, so when both are missing only the
    // first error appears. Nothing changes until both are found.
    CPath* path = PathArg(argc, args);
    if (path == nullptr) {
        ReportError("Appending to non-existing path.", false);
        return;
    }
    const CPath* appended = Path_Get(LooseInt(argc, args, 1));
    if (appended == nullptr) {
        ReportError("Appending a non-existing path.", false);
        return;
    }
    path->Append(appended);
}

RESOURCE_BUILTIN(F_PathDelete)
{
    SetRealKindOnly(result);
    const int32_t index = LooseInt(argc, args, 0);
    if (!Path_Exists(index)) {
        // Overwrites the payload that SetRealKindOnly kept, so a missing path answers 0 whatever
        // the result held before.
        SetReal(result, 0.0);
        ReportError("Trying to delete non-existing path.", false);
        return;
    }
    SetFlagResult(result, Path_Delete(index));
}

RESOURCE_BUILTIN(F_PathAddPoint)
{
    PathChange(argc, args, [&](CPath& p) {
        (void)p.AddPoint(LooseFloat(argc, args, 1), LooseFloat(argc, args, 2), LooseFloat(argc, args, 3));
    });
}

RESOURCE_BUILTIN(F_PathInsertPoint)
{
    PathChange(argc, args, [&](CPath& p) {
        // Argument 1 is the point number and the three floats follow, one place later than in
        // F_PathAddPoint, which has no point number.
        p.InsertPoint(LooseInt(argc, args, 1), LooseFloat(argc, args, 2), LooseFloat(argc, args, 3),
                      LooseFloat(argc, args, 4));
    });
}

RESOURCE_BUILTIN(F_PathChangePoint)
{
    PathChange(argc, args, [&](CPath& p) {
        // Takes its arguments in the same order as F_PathInsertPoint, but calls ChangePoint, so
        // the two must be kept in step.
        p.ChangePoint(LooseInt(argc, args, 1), LooseFloat(argc, args, 2), LooseFloat(argc, args, 3),
                      LooseFloat(argc, args, 4));
    });
}

RESOURCE_BUILTIN(F_PathDeletePoint)
{
    PathChange(argc, args, [&](CPath& p) { p.DeletePoint(LooseInt(argc, args, 1)); });
}

RESOURCE_BUILTIN(F_PathClearPoints)
{
    PathChange(argc, args, [](CPath& p) { p.Clear(); });
}

RESOURCE_BUILTIN(F_PathReverse)
{
    PathChange(argc, args, [](CPath& p) { p.Reverse(); });
}

RESOURCE_BUILTIN(F_PathMirror)
{
    PathChange(argc, args, [](CPath& p) { p.Mirror(); });
}

RESOURCE_BUILTIN(F_PathFlip)
{
    PathChange(argc, args, [](CPath& p) { p.Flip(); });
}

RESOURCE_BUILTIN(F_PathRotate)
{
    // The amount is read as a float and passed on without conversion.
    PathChange(argc, args, [&](CPath& p) { p.Rotate(LooseFloat(argc, args, 1)); });
}

RESOURCE_BUILTIN(F_PathRescale)
{
    PathChange(argc, args, [&](CPath& p) { p.Rescale(LooseFloat(argc, args, 1), LooseFloat(argc, args, 2)); });
}

RESOURCE_BUILTIN(F_PathShift)
{
    PathChange(argc, args, [&](CPath& p) { p.Shift(LooseFloat(argc, args, 1), LooseFloat(argc, args, 2)); });
}

//----------------------------------------------------------------------------
// Timelines

RESOURCE_BUILTIN(F_TimelineGetName)
{
    SetTextResult(result, TimeLine_GetName(LooseInt(argc, args, 0)));
}

RESOURCE_BUILTIN(F_TimelineExists)
{
    SetFlagResult(result, TimeLine_Exists(LooseInt(argc, args, 0)));
}

RESOURCE_BUILTIN(F_TimelineAdd)
{
    SetReal(result, TimeLine_Add());
}

RESOURCE_BUILTIN(F_TimelineDelete)
{
    SetReal(result, 0.0);
    const int32_t index = LooseInt(argc, args, 0);
    // Tested first, so the error means a missing timeline, while a 0 without an error means that
    // the delete itself failed.
    if (!TimeLine_Exists(index)) {
        ReportError("Trying to delete non-existing timeline.", false);
        return;
    }
    SetFlagResult(result, TimeLine_Delete(index));
}

RESOURCE_BUILTIN(F_TimelineMomentClear)
{
    // A missing timeline is ignored without an error, as in the other timeline members that change
    // moments.
    if (CTimeLine* timeline = TimeLine_Get(LooseInt(argc, args, 0)))
        timeline->DeleteMoment(LooseInt(argc, args, 1));
}

RESOURCE_BUILTIN(F_TimelineClear)
{
    // Empties the timeline but keeps its table entry, so its index still exists; F_TimelineDelete
    // is the call that gives the index up.
    if (CTimeLine* timeline = TimeLine_Get(LooseInt(argc, args, 0)))
        timeline->Clear();
}

RESOURCE_BUILTIN(F_TimelineMomentAdd)
{
    // Only logs: no argument is read and the result stays as it came.
    DebugConsole->Output("timeline_moment_add :: deprecated function\n");
}

RESOURCE_BUILTIN(F_TimelineMomentAddScript)
{
    CTimeLine* timeline = TimeLine_Get(LooseInt(argc, args, 0));
    if (timeline == nullptr)
        return;
    const int32_t step = LooseInt(argc, args, 1), script = LooseInt(argc, args, 2);
    // A step that already has a moment gets its script replaced, so the same step is not added
    // twice. With a moment at step 30, a second call for 30 takes the first branch; a call for 31
    // adds a moment.
    if (timeline->FindMoment(step) >= 0)
        timeline->SetMomentScript(step, script);
    else
        timeline->AddMomentScript(step, script);
}

RESOURCE_BUILTIN(F_TimelineSize)
{
    // A missing timeline gives no error: the answer is then the kept payload, 0 for a result that
    // came in as Undefined.
    SetRealKindOnly(result);
    if (const CTimeLine* timeline = TimeLine_Get(LooseInt(argc, args, 0)))
        SetReal(result, timeline->GetCount());
}

RESOURCE_BUILTIN(F_TimelineMaxMoment)
{
    SetRealKindOnly(result);
    // Takes the time of the last entry, entry 2 when the count is 3. This is the highest step only
    // as long as the moments are kept in step order.
    if (const CTimeLine* timeline = TimeLine_Get(LooseInt(argc, args, 0)))
        SetReal(result, timeline->GetTime(timeline->GetCount() - 1));
}

//----------------------------------------------------------------------------
// Objects

namespace {

CObject* ObjectArg(int argc, const ScriptValue* args)
{
    return Object_Get(LooseInt(argc, args, 0));
}

// Works as PathField does, for objects: the reader sees only an existing object, and -1 stands for
// a missing one.
template <typename Field> void ObjectField(ScriptValue* result, int argc, const ScriptValue* args, Field field)
{
    SetReal(result, -1.0);
    if (const CObject* object = ObjectArg(argc, args))
        SetReal(result, static_cast<double>(field(*object)));
}

// Changes one bit and keeps the others. With flags 5 (binary 101), switching bit 2 on gives 7, and
// switching bit 4 off gives 1. A missing object is ignored.
void SetObjectFlag(int argc, const ScriptValue* args, uint32_t bit)
{
    CObject* object = ObjectArg(argc, args);
    if (object == nullptr)
        return;
    if (LooseFlag(argc, args, 1))
        object->flags |= bit;
    else
        object->flags &= ~bit;
}

} // namespace

RESOURCE_BUILTIN(F_ObjectGetName)
{
    SetTextResult(result, Object_GetName(LooseInt(argc, args, 0)));
}

RESOURCE_BUILTIN(F_ObjectExists)
{
    SetFlagResult(result, Object_Exists(LooseInt(argc, args, 0)));
}

RESOURCE_BUILTIN(F_ObjectGetSprite)
{
    ObjectField(result, argc, args, [](const CObject& o) { return o.sprite; });
}

RESOURCE_BUILTIN(F_ObjectGetDepth)
{
    ObjectField(result, argc, args, [](const CObject& o) { return o.depth; });
}

RESOURCE_BUILTIN(F_ObjectGetMask)
{
    ObjectField(result, argc, args, [](const CObject& o) { return o.mask; });
}

RESOURCE_BUILTIN(F_ObjectGetParent)
{
    ObjectField(result, argc, args, [](const CObject& o) { return o.parentIndex; });
}

RESOURCE_BUILTIN(F_ObjectGetSolid)
{
    // The masked value is the bit itself, which need not be 1, so it is compared with 0 to answer
    // exactly 1 or 0.
    ObjectField(result, argc, args, [](const CObject& o) { return (o.flags & OBJECT_FLAG_SOLID) != 0 ? 1 : 0; });
}

RESOURCE_BUILTIN(F_ObjectGetVisible)
{
    ObjectField(result, argc, args, [](const CObject& o) { return (o.flags & OBJECT_FLAG_VISIBLE) != 0 ? 1 : 0; });
}

RESOURCE_BUILTIN(F_ObjectGetPersistent)
{
    ObjectField(result, argc, args, [](const CObject& o) { return (o.flags & OBJECT_FLAG_PERSISTENT) != 0 ? 1 : 0; });
}

RESOURCE_BUILTIN(F_ObjectGetPhysics)
{
    ObjectField(result, argc, args, [](const CObject& o) { return o.usesPhysics ? 1 : 0; });
}

RESOURCE_BUILTIN(F_ObjectIsAncestor)
{
    // Three answers: -1 for a missing object, 0 when the ancestor is not found, 1 when it is.
    SetReal(result, -1.0);
    const CObject* object = ObjectArg(argc, args);
    if (object == nullptr)
        return;
    const int32_t ancestor = LooseInt(argc, args, 1);
    SetReal(result, 0.0);
    // Parent loops are refused when parents are set; the walk is bounded
    // all the same.
    for (int32_t steps = std::max(Objects.ObjectCount, 0) + 1; steps > 0; --steps) {
        // The walk starts at the parent, so an object is not its own ancestor. With 5 under 3 and
        // 3 under 1, asking about 1 sees 3, then 1, and answers 1. A chain without repeats cannot
        // be longer than the object count, so the step limit does not cut a valid one short.
        const int32_t parent = object->parentIndex;
        if (parent == ancestor) {
            SetReal(result, 1.0);
            return;
        }
        // The chain ends at a parent index that names no object, and the 0 written before the loop
        // stays.
        object = Object_Get(parent);
        if (object == nullptr)
            return;
    }
}

RESOURCE_BUILTIN(F_ObjectSetSprite)
{
    // The sprite index is stored as given, without checking that such a sprite exists.
    if (CObject* object = ObjectArg(argc, args))
        object->sprite = LooseInt(argc, args, 1);
}

RESOURCE_BUILTIN(F_ObjectSetMask)
{
    if (CObject* object = ObjectArg(argc, args))
        object->mask = LooseInt(argc, args, 1);
}

RESOURCE_BUILTIN(F_ObjectSetSolid)
{
    SetObjectFlag(argc, args, OBJECT_FLAG_SOLID);
}

RESOURCE_BUILTIN(F_ObjectSetVisible)
{
    SetObjectFlag(argc, args, OBJECT_FLAG_VISIBLE);
}

RESOURCE_BUILTIN(F_ObjectSetPersistent)
{
    SetObjectFlag(argc, args, OBJECT_FLAG_PERSISTENT);
}

RESOURCE_BUILTIN(F_ObjectSetDepth)
{
    // Reads both arguments through LooseTruncated, not the rounding LooseInt, so switching to
    // ObjectArg could pick another object for a fractional index.
    if (CObject* object = Object_Get(LooseTruncated(argc, args, 0)))
        object->depth = LooseTruncated(argc, args, 1);
}

RESOURCE_BUILTIN(F_ObjectSetParent)
{
    const int32_t index = LooseTruncated(argc, args, 0), parentIndex = LooseTruncated(argc, args, 1);
    // An object cannot be its own parent, and a missing object has nothing to set; both cases end
    // without an error.
    if (parentIndex == index || !Object_Exists(index))
        return;
    // A negative parent means none, so there is nothing to look up and no loop to fear.
    if (parentIndex >= 0) {
        CObject* parent = Object_Get(parentIndex);
        if (parent == nullptr) {
            ReportError("Setting a non-existing parent.", false);
            return;
        }
        // Refused when the new parent already descends from the object. If 3 has parent 1, making
        // 3 the parent of 1 would close the loop 1, 3, 1. The test must come before the change.
        if (parent->IsChildOf(index)) {
            ReportError("Creating a cycle in the parent relation.", false);
            return;
        }
    }
    // Negative parents are all stored as -1, so -4 also detaches the object. The lists are rebuilt
    // only after an accepted change, since they would otherwise still follow the old parent.
    if (Object_SetParent(index, parentIndex < 0 ? -1 : parentIndex))
        Object_Lists_Build();
}

RESOURCE_BUILTIN(F_ObjectAdd)
{
    SetReal(result, Object_Add());
}

RESOURCE_BUILTIN(F_ObjectDelete)
{
    SetReal(result, 0.0);
    const int32_t index = LooseInt(argc, args, 0);
    // Checked before the delete so that a missing object is reported; the answer is 0 then as
    // well.
    if (!Object_Exists(index)) {
        ReportError("Trying to delete non-existing object.", false);
        return;
    }
    SetFlagResult(result, Object_Delete(index));
}

RESOURCE_BUILTIN(F_ObjectEventClear)
{
    CObject* object = ObjectArg(argc, args);
    if (object == nullptr)
        return;
    // The event is emptied, not removed from the object, and the lists are rebuilt afterwards so
    // that they see it empty. If the object has no such event, neither step runs.
    if (CEvent* event = object->GetEvent(LooseInt(argc, args, 1), LooseInt(argc, args, 2))) {
        event->Clear();
        Object_Lists_Build();
    }
}

RESOURCE_BUILTIN(F_ObjectEventAdd)
{
    DebugConsole->Output("object_event_add :: deprecated function\n");
}

//----------------------------------------------------------------------------
// Rooms

namespace {

CRoom* RoomArg(int argc, const ScriptValue* args)
{
    // Existence is tested before Room_Get, so callers receive either a room or null and need one
    // test.
    const int32_t index = LooseInt(argc, args, 0);
    return Room_Exists(index) ? Room_Get(index) : nullptr;
}

// room_tile_add(_ext): the new tile record's id, or -1.
void AddTile(ScriptValue* result, int argc, const ScriptValue* args, float xScale, float yScale, uint32_t colour)
{
    // -1 stands for a missing room, which is silent, and for a missing background, which is
    // reported.
    SetReal(result, -1.0);
    CRoom* room = RoomArg(argc, args);
    if (room == nullptr)
        return;
    const int32_t background = LooseInt(argc, args, 1);
    if (!Background_Exists(background)) {
        ReportError("Background does not exist.", false);
        return;
    }
    // Arguments 6 to 8 are rounded to whole numbers before they become floats, so 10.6 is stored
    // as 11. Scale and colour come from the caller, which lets the plain and the extended built-in
    // share this code.
    SetReal(result,
            room->AddTileRecord(background, LooseInt(argc, args, 2), LooseInt(argc, args, 3), LooseInt(argc, args, 4),
                                LooseInt(argc, args, 5), static_cast<float>(LooseInt(argc, args, 6)),
                                static_cast<float>(LooseInt(argc, args, 7)),
                                static_cast<float>(LooseInt(argc, args, 8)), xScale, yScale, colour));
}

} // namespace

RESOURCE_BUILTIN(F_RoomGetName)
{
    SetTextResult(result, Room_GetName(LooseInt(argc, args, 0)));
}

RESOURCE_BUILTIN(F_RoomExists)
{
    SetFlagResult(result, Room_Exists(LooseInt(argc, args, 0)));
}

RESOURCE_BUILTIN(F_RoomSetWidth)
{
    // Writes the room's stored width and nothing else; a missing room is ignored.
    if (CRoom* room = RoomArg(argc, args))
        room->width = LooseInt(argc, args, 1);
}

RESOURCE_BUILTIN(F_RoomSetHeight)
{
    if (CRoom* room = RoomArg(argc, args))
        room->height = LooseInt(argc, args, 1);
}

RESOURCE_BUILTIN(F_RoomSetCaption)
{
    if (CRoom* room = RoomArg(argc, args))
        room->SetCaption(LooseText(argc, args, 1));
}

RESOURCE_BUILTIN(F_RoomSetPersistent)
{
    if (CRoom* room = RoomArg(argc, args))
        room->persistent = LooseFlag(argc, args, 1);
}

RESOURCE_BUILTIN(F_RoomSetCode)
{
    CRoom* room = RoomArg(argc, args);
    if (room == nullptr)
        return;
    // The room owns this text, so the old one is freed before the pointer is replaced. The new one
    // is a copy, because the argument's text belongs to the caller.
    FreeMemory(room->creationCodeText);
    room->creationCodeText = DuplicateString(LooseText(argc, args, 1));
}

RESOURCE_BUILTIN(F_RoomSetBackgroundColour)
{
    CRoom* room = RoomArg(argc, args);
    if (room == nullptr)
        return;
    room->colour = LooseInt(argc, args, 1);
    room->showColour = LooseFlag(argc, args, 2);
}

RESOURCE_BUILTIN(F_RoomSetBackground)
{
    CRoom* room = RoomArg(argc, args);
    const int32_t slot = LooseInt(argc, args, 1);
    // Valid slots are 0 to ROOM_BACKGROUND_COUNT - 1. The test must come before the array is
    // indexed; a bad slot or room ends the call without an error.
    if (room == nullptr || slot < 0 || slot >= ROOM_BACKGROUND_COUNT)
        return;
    RoomBackground& layer = room->backgrounds[slot];
    // All the settings are rewritten, so an argument left out does not keep the old value but sets
    // 0 or off.
    layer.visible = LooseFlag(argc, args, 2);
    layer.foreground = LooseFlag(argc, args, 3);
    layer.backgroundIndex = LooseInt(argc, args, 4);
    layer.x = LooseFloat(argc, args, 5);
    layer.y = LooseFloat(argc, args, 6);
    layer.hTiled = LooseFlag(argc, args, 7);
    layer.vTiled = LooseFlag(argc, args, 8);
    layer.hSpeed = LooseFloat(argc, args, 9);
    layer.vSpeed = LooseFloat(argc, args, 10);
    layer.alpha = LooseFloat(argc, args, 11);
    // The built-in has no scale arguments, so a scale set earlier is put back to 1.
    layer.xScale = 1.0f;
    layer.yScale = 1.0f;
}

RESOURCE_BUILTIN(F_RoomSetView)
{
    CRoom* room = RoomArg(argc, args);
    const int32_t index = LooseInt(argc, args, 1);
    // Valid views are 0 to ROOM_VIEW_COUNT - 1, tested before the reference into the array is
    // taken.
    if (room == nullptr || index < 0 || index >= ROOM_VIEW_COUNT)
        return;
    RoomView& view = room->views[index];
    view.visible = LooseFlag(argc, args, 2);
    // The view rectangle is kept in floats but read as rounded integers, so 100.6 becomes 101. The
    // port, border and speed values that follow stay integers.
    view.xView = static_cast<float>(LooseInt(argc, args, 3));
    view.yView = static_cast<float>(LooseInt(argc, args, 4));
    view.wView = static_cast<float>(LooseInt(argc, args, 5));
    view.hView = static_cast<float>(LooseInt(argc, args, 6));
    view.xPort = LooseInt(argc, args, 7);
    view.yPort = LooseInt(argc, args, 8);
    view.wPort = LooseInt(argc, args, 9);
    view.hPort = LooseInt(argc, args, 10);
    view.hBorder = LooseInt(argc, args, 11);
    view.vBorder = LooseInt(argc, args, 12);
    view.hSpeed = LooseInt(argc, args, 13);
    view.vSpeed = LooseInt(argc, args, 14);
    view.object = LooseInt(argc, args, 15);
}

RESOURCE_BUILTIN(F_RoomSetViewEnabled)
{
    if (CRoom* room = RoomArg(argc, args))
        room->viewsEnabled = LooseFlag(argc, args, 1);
}

RESOURCE_BUILTIN(F_RoomAdd)
{
    SetReal(result, Room_Add());
}

RESOURCE_BUILTIN(F_RoomDuplicate)
{
    SetReal(result, 0.0);
    const int32_t index = LooseInt(argc, args, 0);
    // Checked first, so Room_Duplicate is called only for an existing source; a missing one
    // answers 0 with an error.
    if (!Room_Exists(index)) {
        ReportError("Trying to duplicate non-existing room.", false);
        return;
    }
    SetReal(result, Room_Duplicate(index));
}

RESOURCE_BUILTIN(F_RoomAssign)
{
    if (!Room_Assign(LooseInt(argc, args, 0), LooseInt(argc, args, 1)))
        ReportError("Error assigning a room.", false);
}

RESOURCE_BUILTIN(F_RoomInstanceAdd)
{
    SetReal(result, -1.0);
    const int32_t index = LooseTruncated(argc, args, 0);
    // Room_Get is dereferenced directly below, so the existence test has to come first. The index
    // goes through LooseTruncated, which is why RoomArg is not used.
    if (!Room_Exists(index))
        return;
    SetReal(result, Room_Get(index)->AddInstanceRecord(LooseFloat(argc, args, 1), LooseFloat(argc, args, 2),
                                                       LooseTruncated(argc, args, 3)));
}

RESOURCE_BUILTIN(F_RoomInstanceClear) {}

RESOURCE_BUILTIN(F_RoomTileAdd)
{
    // The plain form means full size and opaque white: scale 1 both ways and all four colour bytes
    // at 255.
    AddTile(result, argc, args, 1.0f, 1.0f, 0xFFFFFFFFu);
}

RESOURCE_BUILTIN(F_RoomTileAddExt)
{
    // Clamped before the conversion, as the byte must fit in 0 to 255: an alpha of 2 gives 255,
    // and -1 gives 0 instead of wrapping to a huge unsigned number.
    const float alpha = std::clamp(LooseFloat(argc, args, 11), 0.0f, 1.0f);
    const auto alphaByte = static_cast<uint32_t>(RoundToInt32(static_cast<double>(alpha) * 255.0));
    // Alpha goes into the top byte above a white colour. An alpha of 0.5 is 127.5, which rounds to
    // 128 and gives 0x80FFFFFF.
    AddTile(result, argc, args, LooseFloat(argc, args, 9), LooseFloat(argc, args, 10), alphaByte << 24 | 0xFFFFFFu);
}

RESOURCE_BUILTIN(F_RoomTileClear)
{
    // Clears the tile records of an existing room; for a missing room nothing happens.
    if (CRoom* room = RoomArg(argc, args))
        room->ClearTileRecords();
}

//----------------------------------------------------------------------------
// Assets by name

namespace {

// The name of asset_get_index/type: exactly one String argument with text.
const char* AssetName(int argc, const ScriptValue* args)
{
    // The tests run from left to right: the count protects args[0], the kind protects str, and the
    // null test protects its first character.
    if (argc != 1 || args[0].Kind() != VALUE_STRING || args[0].str == nullptr || args[0].str[0] == '\0')
        return nullptr;
    return args[0].str;
}

} // namespace

RESOURCE_BUILTIN(F_AssetGetIndex)
{
    SetReal(result, -1.0);
    // The name is resolved through the constants, not through the Find functions of
    // F_AssetGetType. The resolver writes straight into the result, so its return value is not
    // needed.
    if (const char* name = AssetName(argc, args))
        (void)Code_Constant_Resolve(name, result);
}

RESOURCE_BUILTIN(F_AssetGetType)
{
    SetReal(result, -1.0);
    const char* name = AssetName(argc, args);
    if (name == nullptr)
        return;
    // The kinds in the order their tables are asked, with the asset_*
    // value each answers. The legacy sound layer has no table here.
    struct Lookup
    {
        // The Find functions share this signature, which lets one loop ask all the tables.
        int32_t (*find)(const char*);
        int32_t type;
    };
    // The order decides when two kinds share a name: for a sprite and a sound with the same name
    // the sprite is found first and the answer is 1. The type numbers do not follow the order, so
    // a row can be moved only with this in mind.
    static const Lookup lookups[] = {
        {Object_Find, 0}, {Sprite_Find, 1},   {Audio_Find, 2},  {Background_Find, 4}, {Path_Find, 5},
        {Font_Find, 7},   {TimeLine_Find, 8}, {Script_Find, 6}, {Room_Find, 3},
    };
    for (const Lookup& lookup : lookups) {
        // Index 0 is a valid find, so the test is for 0 or more; the first match ends the search.
        if (lookup.find(name) >= 0) {
            SetReal(result, lookup.type);
            return;
        }
    }
}
