// The room table: the room templates by index with their names, and the
// room order of the game header.
#pragma once

#include <cstdint>

class CRoom;
class GameDataView;

/// At game-data load: empties the table, the names and the order, and
/// makes room names count as constants (Code_Constant_Resolve).
void Room_Init();
/// Reads the ROOM chunk body at `offset` (`length` bytes). False for a
/// malformed chunk.
bool Room_Load(const GameDataView& data, uint32_t offset, uint32_t length, int32_t formatVersion);
/// Reads the room order from the game header (GEN8 body at `header`,
/// `headerLength` bytes) by the header's version. False when it lies
/// outside the header.
bool Room_LoadOrder(const GameDataView& data, uint32_t header, uint32_t headerLength);
/// Sets the room order directly.
void Room_SetOrder(const int32_t* rooms, int32_t count);
/// Compiles room and instance creation code (nothing for compiled games).
bool Room_Prepare();
int32_t Room_Count();
bool Room_Exists(int32_t index);
CRoom* Room_Get(int32_t index);
/// The room's name, or "<undefined>".
const char* Room_GetName(int32_t index);
/// The first existing room with exactly this name, or -1.
int32_t Room_Find(const char* name);
/// room_add: a new empty room "__newroom<n>", not in the order.
int32_t Room_Add();
/// room_duplicate: a new room holding its own copies of the records; -1
/// when the room does not exist.
int32_t Room_Duplicate(int32_t index);
/// room_assign: the destination slot gets a copy of the source made with
/// its instances.
bool Room_Assign(int32_t destination, int32_t source);
/// First and last rooms of the order; -1 when the order is empty.
int32_t Room_First();
int32_t Room_Last();
/// The room before or after `room` in the order, or -1.
int32_t Room_Previous(int32_t room);
int32_t Room_Next(int32_t room);
/// Number of rooms in the order.
int32_t Room_OrderCount();
/// The room at `position` of the order, or -1 outside it.
int32_t Room_OrderEntry(int32_t position);
/// The first position of the order whose entry names no room of the
/// table, or -1 when every entry names one.
int32_t Room_OrderFault();
/// The speed (steps per second) of the room being played; 30 without one.
int32_t Room_CurrentSpeed();
/// Shutdown: frees every template, the names and the order.
void Room_Free();
