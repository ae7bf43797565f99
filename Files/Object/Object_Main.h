// The object table: every object of the game by index (the table itself is
// Files/Object/Object_Hash.h), loaded from the OBJT chunk, prepared once, grown
// and shrunk at run time.
#pragma once

#include <cstdint>

class GameDataView;

/// Highest event number an OBJT entry may carry (collision events are
/// numbered by object index).
constexpr int32_t OBJECT_EVENT_NUMBER_MAX = 99999;

/// Reads the OBJT chunk body at `offset` (`length` bytes) of a game data of
/// format version `formatVersion`. False for a malformed chunk. From the
/// first load (or object_add) on, object names count as constants
/// (Code_Constant_Resolve).
bool Object_Load(const GameDataView& data, uint32_t offset, uint32_t length, int32_t formatVersion);
/// object_add: a new object named "__newobject<index>" at the next index.
int32_t Object_Add();
/// object_delete: the index is left without an object; the count stays.
/// Live instances keep a valid record (emptied of its events) until shutdown.
bool Object_Delete(int32_t index);
/// Index of the first object (in table order) with exactly this name, or -1.
int32_t Object_Find(const char* name);
/// Points every object at its parent. A parent that would close a cycle is
/// refused with a report and the object keeps no parent.
void Object_LinkParents();
/// Changes an object's parent at run time; a parent that would make a cycle
/// (or names no object, other than -1) is refused with a report.
bool Object_SetParent(int32_t index, int32_t parentIndex);
/// Logs the objects and compiles their events; links the parents.
bool Object_Prepare();
/// Whether any object, deleted records included, has an event with code for
/// (type, number) itself or through an ancestor (CObject::Answers): kept
/// until the objects' events, parents or number change.
bool Object_AnyAnswers(int32_t type, int32_t number);
/// Empties both instance lists of every object.
void Object_ClearAllInstanceLists();
/// Deletes every object and the table (shutdown).
void Object_Free();
