// The timeline table: every timeline by index, with its name. A timeline's
// index is its id for scripts; deleting a timeline empties its slot and no
// other index moves.
#pragma once

#include "Files/Code/Code_Value.h"

#include <cstdint>

class CInstance;
class CTimeLine;
class GameDataView;

/// Deletes every timeline and name and starts an empty table (each
/// game-data load); timeline names count as constants from then on
/// (Code_Constant_Resolve).
void TimeLine_Init();
/// Reads the TMLN chunk body at `offset` (`length` bytes): one slot per
/// entry offset, an empty slot for offset 0. False for a malformed chunk,
/// which leaves the table empty.
bool TimeLine_Load(const GameDataView& data, uint32_t offset, uint32_t length);
/// Compiles every timeline in index order, with event_object set to its
/// index. False at the first failure (the compile error is already
/// reported; the caller shows "Failed to compile the actions in the time
/// lines.").
bool TimeLine_Prepare();
/// Number of slots.
int32_t TimeLine_Count();
/// True when the index lies in the table and its slot holds a timeline.
bool TimeLine_Exists(int32_t index);
/// The timeline at an index, or null.
CTimeLine* TimeLine_Get(int32_t index);
/// The timeline's name, or "<undefined>" when the index holds none.
const char* TimeLine_GetName(int32_t index);
/// Lowest index holding a timeline with exactly this name, or -1.
int32_t TimeLine_Find(const char* name);
/// Appends a slot with a new empty timeline named "__newtimeline<index>".
int32_t TimeLine_Add();
/// Deletes the timeline with its moments and name, leaving the slot empty.
/// False when the index holds no timeline.
bool TimeLine_Delete(int32_t index);
/// Deletes every timeline and the table (shutdown and unloading).
void TimeLine_Free();

/// Runs moment `moment` of a timeline for self and other (nothing while a
/// room change is pending, or for a missing timeline or empty moment), with
/// the current event set to the timeline, EVENT_TIMELINE and the moment's
/// time.
void RunTimelineMoment(CInstance* self, CInstance* other, int32_t timeline, int32_t moment);

/// Without the script table a timeline's script moment runs nothing: false,
/// the result untouched.
bool NullTimelineScript_Run(int32_t index, CInstance* self, CInstance* other, int argc, ScriptValue* result,
                            ScriptValue* args);

/// What a timeline asks of the executors above it.
struct TimelineScriptServicesRecord
{
    /// Runs script `index` for self and other with `argc` arguments (a
    /// timeline's script moment: none); false when it does not exist or
    /// failed.
    bool (*run)(int32_t index, CInstance* self, CInstance* other, int argc, ScriptValue* result,
                ScriptValue* args) = NullTimelineScript_Run;
};
extern TimelineScriptServicesRecord TimelineScriptServices;
