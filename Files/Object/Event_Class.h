// Events as code: the code of one object event or timeline moment.
#pragma once

#include "Files/Code/Code_Value.h"

#include <cstdint>

class CCode;
class CInstance;
class GameDataView;

class CEvent
{
public:
    CEvent() = default;
    /// Frees the event's code object: each event owns the one it made.
    virtual ~CEvent();
    CEvent(const CEvent&) = delete;
    CEvent& operator=(const CEvent&) = delete;

    /// Reads an action list (a count, then offsets of action records; only
    /// the first record is read): in compiled mode its code-entry index at
    /// 0x20, else the offset of its code text at 0x3C. False when the list
    /// or the record lies outside the data.
    bool LoadFromChunk(const GameDataView& data, uint32_t actionList);
    /// Compiles the event's code (true at once for compiled game code).
    bool Compile();
    /// Runs the code for self and other, with ActionRelative cleared.
    bool Execute(CInstance* self, CInstance* other);
    /// object_event_clear: the event keeps its code.
    void Clear() {}

    CCode* code = nullptr;      // owned
    const char* text = nullptr; // in the game data, "" for compiled code; null: no event
};
