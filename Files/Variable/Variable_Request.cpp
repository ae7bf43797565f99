/*
 * Turns room changes and game end or restart into a value left in MainLoop.PendingRoom. The next,
 * previous and restart commands work out a room from CurrentRoomIndex and pass it to
 * Command_RoomGoto, while errors put the abort value there instead.
 */
#include "Files/Variable/Variable_Request.h"

#include "Files/Code/Code_Error.h"
#include "Files/Room/Room_Class.h"
#include "Files/Room/Room_Main.h"
#include "Files/Variable/Variable_Builtin.h"
#include "Platform/RunState.h"

#include <cstdio>

GameSaveServicesRecord GameSaveServices;

bool NullGameSave_File(const char*)
{
    return false;
}

bool NullGameSave_Buffer(int32_t)
{
    return false;
}

namespace {

// A fatal room error: reported, and the game is aborted at the end of the
// frame whatever the error dialog answered.
void RoomError(const char* message)
{
    ReportError(message, true);
    // Written after the report, so it has the last word over anything stored before.
    MainLoop.PendingRoom = PENDING_ROOM_ABORT;
}

void RoomErrorWithNumber(const char* text, int32_t number)
{
    char message[128];
    std::snprintf(message, sizeof message, "%s%d", text, number);
    ReportError(message, true);
    MainLoop.PendingRoom = PENDING_ROOM_ABORT;
}

} // namespace

void Command_RoomGoto(int32_t room)
{
    MainLoop.PendingRoom = room;
    BuiltinRunState.transitionKind = 0;
    // Checked after the request is stored, so that for a missing room the abort value replaces the
    // bad index and not the other way round.
    if (!Room_Exists(room))
        RoomErrorWithNumber("Unexisting room number: ", room);
}

void Command_RoomPrevious()
{
    if (CurrentRoomIndex == Room_First()) {
        RoomError("Moving to previous room before the first room.");
        // Going on to Command_RoomGoto would overwrite the abort request.
        return;
    }
    Command_RoomGoto(Room_Previous(CurrentRoomIndex));
}

void Command_RoomNext()
{
    if (CurrentRoomIndex == Room_Last()) {
        RoomError("Moving to next room after the last room.");
        return;
    }
    Command_RoomGoto(Room_Next(CurrentRoomIndex));
}

void Command_RoomRestart()
{
    Command_RoomGoto(CurrentRoomIndex);
}

int32_t Command_RoomBefore(int32_t room)
{
    // With the room order 4, 7, 2, room 7 gives 4 and room 4 gives -1.
    return Room_Exists(room) && room != Room_First() ? Room_Previous(room) : -1;
}

int32_t Command_RoomAfter(int32_t room)
{
    return Room_Exists(room) && room != Room_Last() ? Room_Next(room) : -1;
}

void Command_GameEnd()
{
    MainLoop.PendingRoom = PENDING_ROOM_END_GAME;
}

void Command_GameRestart()
{
    MainLoop.PendingRoom = PENDING_ROOM_RESTART;
}
