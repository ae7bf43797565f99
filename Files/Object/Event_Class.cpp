/*
 * Builds an event's code from the first record of its action list, compiles it and runs it.
 * CompiledCodeMode decides where the code comes from, an entry index or a text in the game data,
 * and Compile then has work only in text mode. LoadFromChunk comes first, and Compile expects
 * EventDispatch.CurrentEvent to name the event already, because the script's name is made from it.
 */
#include "Files/Object/Event_Class.h"

#include "Files/Code/Code_Error.h"
#include "Files/GameData/GameData_Container.h"
#include "Files/GameData/GameData_Descriptor.h"
#include "Files/Object/EventDispatch_State.h"
#include "Files/Object/Event_Dispatch.h"
#include "Files/Object/Object_CodeServices.h"
#include "Files/Object/Object_Hash.h"

#include <cstdio>

namespace {

// Offsets in an action record.
constexpr uint32_t ACTION_CODE_INDEX = 0x20;
constexpr uint32_t ACTION_CODE_TEXT = 0x3C;
constexpr uint32_t ACTION_RECORD_SIZE = 0x40;

} // namespace

CEvent::~CEvent()
{
    CodeServices.free(code);
}

bool CEvent::LoadFromChunk(const GameDataView& data, uint32_t actionList)
{
    // A second entry for the same event replaces the code.
    CodeServices.free(code);
    // Cleared before anything can fail, so that an early return leaves no freed pointer for the
    // destructor to free again.
    code = nullptr;
    uint32_t count = 0;
    if (!data.ReadList(actionList, &count))
        return false;
    uint32_t record = 0;
    if (count > 0 && !data.ReadU32(actionList + 4, &record))
        return false;
    if (count == 0 || record == 0) {
        // No action: no code.
        text = CompiledCodeMode ? "" : nullptr;
        return true;
    }
    // Checking all 0x40 bytes here covers both reads below, the last of which ends at 0x3C + 4 =
    // 0x40, so their results are not tested.
    if (!data.Contains(record, ACTION_RECORD_SIZE))
        return false;

    if (CompiledCodeMode) {
        int32_t index = 0;
        data.ReadI32(record + ACTION_CODE_INDEX, &index);
        text = "";
        code = CodeServices.fromIndex(index);
    } else {
        uint32_t textOffset = 0;
        data.ReadU32(record + ACTION_CODE_TEXT, &textOffset);
        // Points into the game data and is not freed here, so the data must outlive the event.
        text = textOffset != 0 ? data.String(textOffset) : nullptr;
        if (textOffset != 0 && text == nullptr)
            return false;
        code = CodeServices.fromText(text);
    }
    return true;
}

bool CEvent::Compile()
{
    if (CompiledCodeMode)
        return true;
    char name[256];
    std::snprintf(name, sizeof name, "Object.%s.%s.%d", Object_GetName(EventDispatch.CurrentEvent.object),
                  EventShortText(EventDispatch.CurrentEvent.type, EventDispatch.CurrentEvent.number), 0);
    if (code != nullptr && CodeServices.compile(code, name))
        return true;
    char message[1024];
    std::snprintf(message, sizeof message, "COMPILATION ERROR in code action\n%s",
                  ScriptError.LastErrorText != nullptr ? ScriptError.LastErrorText : "");
    ReportError(message, true);
    return false;
}

bool CEvent::Execute(CInstance* self, CInstance* other)
{
    // Kept in a local, so that each nested event puts back the flag of the event around it.
    bool savedRelative = EventDispatch.ActionRelative;
    EventDispatch.ActionRelative = false;
    ScriptValue result;
    bool ok = CodeServices.executeAndReport(self, other, code, &result);
    ReleaseValue(&result);
    EventDispatch.ActionRelative = savedRelative;
    return ok;
}
