// The buffer pool: the ids scripts and the engine's own users (HTTP bodies,
// audio buffer sounds, whole-game saves, the debugger link, the network
// layer) hold buffers by.
//
// An id is an index into one table. The table is empty until the first id
// is needed, then holds 32 entries and doubles each time it is full; it
// never shrinks. A free entry is a free id, and a new buffer takes the
// lowest one, so ids are reused. Main thread only.
#pragma once

#include "Platform/HandleTable.h"

#include <cstdint>

class IBuffer;

/// The buffer of `id`, or null when the id is outside the table or its
/// entry is free.
IBuffer* Buffer_Get(int32_t id);

/// The lowest free id; when none is free the table grows (to 32 entries,
/// or to twice its size) and the first new entry is answered. The entry
/// stays free until a buffer is placed in it.
int32_t Buffer_AllocId();

/// Makes a buffer (`IBuffer` construction rules) under a new id and
/// answers the id: a Buffer_Fast for type 3, a Buffer_Standard for types
/// 0, 1, 2 and 4. Any other type is the fatal run-time error "Unknown
/// buffer type, ..."; the answer is then -1.
int32_t Buffer_Create(int32_t size, int32_t type, int32_t alignment);

/// Places the empty buffer (no storage, grow, alignment 1) under a new id
/// and answers the id: what a load or a decode fills.
int32_t Buffer_CreateEmpty();

/// A fixed Buffer_Standard with alignment 1 over caller memory under a new
/// id; with `owns` the buffer frees the memory (an engine block) when it
/// dies.
int32_t Buffer_CreateFromMemory(void* memory, int32_t size, bool owns);

/// Destroys the buffer of `id` and frees its entry, whatever its users:
/// for engine users that own their id. An id without a buffer does nothing.
void Buffer_Free(int32_t id);

/// Destroys every buffer; the table keeps its size. The runner's shutdown
/// calls it last, once every engine user of a buffer has stopped.
void Buffer_FreeAll();

/// Entries the table holds (0 before the first id).
int32_t Buffer_PoolCapacity();

/// The buffer whose data a handle from buffer_get_address names, or null
/// for anything else (a made-up number, a handle of another kind, a handle
/// the buffer's Resize or death made stale). The buffer's GetData and
/// GetSize bound what the holder may touch.
IBuffer* Buffer_FromAddress(ScriptHandle handle);
