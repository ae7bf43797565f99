// The remaining members of the resource built-ins: sounds, scripts (with
// script_execute), paths, timelines, objects, rooms and the asset lookups
// by name. Each works on its module's table by index; a missing resource
// answers the member's default result.
#pragma once

#include "Files/Function/Function_ResourceSprite.h"

// Sounds: while the audio engine plays the game's sounds (the NewAudio
// option) they are the audio engine's; otherwise the legacy sound table's.

/// sound_name, sound_get_name (sound): "<undefined>" when missing.
RESOURCE_BUILTIN(F_SoundGetName);
/// sound_exists (sound): 1 or 0.
RESOURCE_BUILTIN(F_SoundExists);
/// sound_get_kind, sound_get_preload (sound): legacy sounds only; -1.
RESOURCE_BUILTIN(F_SoundGetKind);
RESOURCE_BUILTIN(F_SoundGetPreload);
/// sound_discard, sound_restore (sound): legacy sounds only.
RESOURCE_BUILTIN(F_SoundDiscard);
RESOURCE_BUILTIN(F_SoundRestore);
/// sound_add (file, kind, preload), sound_replace (sound, file, kind,
/// preload), sound_delete (sound): legacy sounds only.
RESOURCE_BUILTIN(F_SoundAdd);
RESOURCE_BUILTIN(F_SoundReplace);
RESOURCE_BUILTIN(F_SoundDelete);

/// script_name, script_get_name (script); script_exists (script, a number
/// truncated); script_get_text (script): the source text.
RESOURCE_BUILTIN(F_ScriptGetName);
RESOURCE_BUILTIN(F_ScriptExists);
RESOURCE_BUILTIN(F_ScriptGetText);
/// script_execute (script, arguments...): runs the script with at most 15
/// arguments (further ones are dropped); the result is the script's.
RESOURCE_BUILTIN(F_ScriptExecute);

/// The path members (path_name ... path_shift).
RESOURCE_BUILTIN(F_PathGetName);
RESOURCE_BUILTIN(F_PathExists);
RESOURCE_BUILTIN(F_PathGetLength);
RESOURCE_BUILTIN(F_PathGetKind);
RESOURCE_BUILTIN(F_PathGetClosed);
RESOURCE_BUILTIN(F_PathGetPrecision);
RESOURCE_BUILTIN(F_PathGetNumber);
RESOURCE_BUILTIN(F_PathGetPointX);
RESOURCE_BUILTIN(F_PathGetPointY);
RESOURCE_BUILTIN(F_PathGetPointSpeed);
RESOURCE_BUILTIN(F_PathGetX);
RESOURCE_BUILTIN(F_PathGetY);
RESOURCE_BUILTIN(F_PathGetSpeed);
RESOURCE_BUILTIN(F_PathSetKind);
RESOURCE_BUILTIN(F_PathSetPrecision);
RESOURCE_BUILTIN(F_PathSetClosed);
RESOURCE_BUILTIN(F_PathAdd);
RESOURCE_BUILTIN(F_PathDuplicate);
RESOURCE_BUILTIN(F_PathAssign);
RESOURCE_BUILTIN(F_PathAppend);
RESOURCE_BUILTIN(F_PathDelete);
RESOURCE_BUILTIN(F_PathAddPoint);
RESOURCE_BUILTIN(F_PathInsertPoint);
RESOURCE_BUILTIN(F_PathChangePoint);
RESOURCE_BUILTIN(F_PathDeletePoint);
RESOURCE_BUILTIN(F_PathClearPoints);
RESOURCE_BUILTIN(F_PathReverse);
RESOURCE_BUILTIN(F_PathMirror);
RESOURCE_BUILTIN(F_PathFlip);
RESOURCE_BUILTIN(F_PathRotate);
RESOURCE_BUILTIN(F_PathRescale);
RESOURCE_BUILTIN(F_PathShift);

/// The timeline members (timeline_name ... timeline_max_moment).
RESOURCE_BUILTIN(F_TimelineGetName);
RESOURCE_BUILTIN(F_TimelineExists);
RESOURCE_BUILTIN(F_TimelineAdd);
RESOURCE_BUILTIN(F_TimelineDelete);
RESOURCE_BUILTIN(F_TimelineMomentClear);
RESOURCE_BUILTIN(F_TimelineClear);
RESOURCE_BUILTIN(F_TimelineMomentAdd);
RESOURCE_BUILTIN(F_TimelineMomentAddScript);
RESOURCE_BUILTIN(F_TimelineSize);
RESOURCE_BUILTIN(F_TimelineMaxMoment);

/// The object members (object_name ... object_event_add).
RESOURCE_BUILTIN(F_ObjectGetName);
RESOURCE_BUILTIN(F_ObjectExists);
RESOURCE_BUILTIN(F_ObjectGetSprite);
RESOURCE_BUILTIN(F_ObjectGetDepth);
RESOURCE_BUILTIN(F_ObjectGetMask);
RESOURCE_BUILTIN(F_ObjectGetParent);
RESOURCE_BUILTIN(F_ObjectGetSolid);
RESOURCE_BUILTIN(F_ObjectGetVisible);
RESOURCE_BUILTIN(F_ObjectGetPersistent);
RESOURCE_BUILTIN(F_ObjectGetPhysics);
/// object_is_ancestor (object, ancestor): 1 when the ancestor is a parent,
/// grandparent or further; 0 otherwise; -1 for a missing object.
RESOURCE_BUILTIN(F_ObjectIsAncestor);
RESOURCE_BUILTIN(F_ObjectSetSprite);
RESOURCE_BUILTIN(F_ObjectSetMask);
RESOURCE_BUILTIN(F_ObjectSetSolid);
RESOURCE_BUILTIN(F_ObjectSetVisible);
RESOURCE_BUILTIN(F_ObjectSetPersistent);
RESOURCE_BUILTIN(F_ObjectSetDepth);
/// object_set_parent (object, parent): a parent that would close a cycle
/// is refused with a report.
RESOURCE_BUILTIN(F_ObjectSetParent);
RESOURCE_BUILTIN(F_ObjectAdd);
RESOURCE_BUILTIN(F_ObjectDelete);
RESOURCE_BUILTIN(F_ObjectEventClear);
RESOURCE_BUILTIN(F_ObjectEventAdd);

/// The room members (room_name ... room_tile_clear).
RESOURCE_BUILTIN(F_RoomGetName);
RESOURCE_BUILTIN(F_RoomExists);
RESOURCE_BUILTIN(F_RoomSetWidth);
RESOURCE_BUILTIN(F_RoomSetHeight);
RESOURCE_BUILTIN(F_RoomSetCaption);
RESOURCE_BUILTIN(F_RoomSetPersistent);
RESOURCE_BUILTIN(F_RoomSetCode);
RESOURCE_BUILTIN(F_RoomSetBackgroundColour);
RESOURCE_BUILTIN(F_RoomSetBackground);
RESOURCE_BUILTIN(F_RoomSetView);
RESOURCE_BUILTIN(F_RoomSetViewEnabled);
RESOURCE_BUILTIN(F_RoomAdd);
RESOURCE_BUILTIN(F_RoomDuplicate);
RESOURCE_BUILTIN(F_RoomAssign);
RESOURCE_BUILTIN(F_RoomInstanceAdd);
RESOURCE_BUILTIN(F_RoomInstanceClear);
RESOURCE_BUILTIN(F_RoomTileAdd);
RESOURCE_BUILTIN(F_RoomTileAddExt);
RESOURCE_BUILTIN(F_RoomTileClear);

/// asset_get_index (name): the index of the asset of that name (or the
/// constant's value); -1. asset_get_type (name): the asset_* kind; -1.
RESOURCE_BUILTIN(F_AssetGetIndex);
RESOURCE_BUILTIN(F_AssetGetType);
