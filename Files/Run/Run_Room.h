// Switching between rooms: the working copy of each room, the persistent
// instances carried from one room to the next, entering and leaving rooms.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

class CRoom;

/// Empties the working copies (one empty slot per room) and the carried
/// instances: a game starts.
void Run_ResetRooms(int32_t roomCount);
/// The working copy of a room index, or null.
CRoom* Run_WorkingCopy(int32_t index);
/// Deletes every working copy (the game ends).
void Run_FreeWorkingCopies();
/// Number of working-copy slots.
int32_t Run_WorkingCopyCount();
/// Puts `rooms` in place of the working copies (a loaded game); the old
/// copies are deleted with their instances. CurrentRoom is left to the
/// caller.
void Run_ReplaceWorkingCopies(std::vector<std::unique_ptr<CRoom>> rooms);
/// Number of persistent instances waiting to enter the next room.
int32_t Run_CarriedCount();

/// Enters room `index`: its working copy (made from the template when it has
/// none), the carried persistent instances, the create events and creation
/// code of new instances, Game Start for the first room, the room's creation
/// code for a new copy, and Room Start.
void StartRoom(int32_t index, bool firstRoom);
/// Leaves the current room: Room End (and Game End when the game ends),
/// persistent instances carried, a persistent room's copy kept.
void EndRoom(bool gameEnding);
/// EndRoom then StartRoom.
void GotoRoom(int32_t index);
