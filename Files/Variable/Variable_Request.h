// Requests the built-ins leave for the runner: room changes, the end or
// restart of the game (carried out at the end of the frame through
// PendingRoom; a later request in the same frame replaces an earlier one),
// and saving and loading the whole game. Main thread only.
#pragma once

#include <cstdint>

/// Requests the room. A room that does not exist reports the fatal error
/// "Unexisting room number: <index>" and leaves PendingRoom at -400.
void Command_RoomGoto(int32_t room);
/// Requests the room before the current one in the room order; from the
/// first room, the fatal "Moving to previous room before the first room.".
void Command_RoomPrevious();
/// Requests the room after the current one; from the last room, the fatal
/// "Moving to next room after the last room.".
void Command_RoomNext();
/// Requests the current room again.
void Command_RoomRestart();
/// room_previous / room_next: the neighbour of `room` in the room order,
/// -1 for the first (last) room or a room that does not exist.
int32_t Command_RoomBefore(int32_t room);
int32_t Command_RoomAfter(int32_t room);
/// PendingRoom -100: the game ends at the end of the frame.
void Command_GameEnd();
/// PendingRoom -200: the game starts again at the end of the frame.
void Command_GameRestart();

/// Where game_save, game_load and their buffer forms hand over; an entry
/// left null does nothing. The whole-game save module installs them.
// Without the save system: nothing is saved or loaded, and each answers
// false.
bool NullGameSave_File(const char* fileName);
bool NullGameSave_Buffer(int32_t buffer);

struct GameSaveServicesRecord
{
    bool (*saveFile)(const char* fileName) = NullGameSave_File;
    bool (*loadFile)(const char* fileName) = NullGameSave_File;
    bool (*saveBuffer)(int32_t buffer) = NullGameSave_Buffer;
    bool (*loadBuffer)(int32_t buffer) = NullGameSave_Buffer;
};
extern GameSaveServicesRecord GameSaveServices;
