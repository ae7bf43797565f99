// Handles: what scripts hold where the engine lends them something it keeps
// at an address (a buffer's data, a texture-page entry, the data of an
// external call, any other engine pointer). Scripts never see an address.
// They see a handle: a number that the table below handed out, made of a
// slot index and the slot's generation above a fixed base, and checked on
// every use by one lookup (Handle_Get). A number a script made up, a
// handle of another kind, and a handle whose slot was freed (stale) are all
// refused, so no script value ever reaches memory.
//
// Layout of a handle (it fits 31 bits, so it is exact in a double and stays
// positive in a signed 32-bit integer):
//
//   bit 30       always 1 (HANDLE_BASE)
//   bits 20..29  generation of the slot (0..1023)
//   bits 0..19   slot index (0..1,048,575)
//
// Every value below HANDLE_BASE is not a handle: 0 is the null pointer and
// -1 the invalid pointer of the scripts (pointer_null, pointer_invalid), and
// small numbers stay free for the ids that share a value with handles (a
// texture argument is a texture id below the texture table's count, or a
// texture-page entry handle).
//
// A freed slot's generation goes up by one before the slot is used again,
// and free slots are reused oldest first. A slot whose generation has
// reached the top is retired instead of reused, so a handle, once freed,
// is never accepted again for the life of the process.
//
// Main thread only: the table is not guarded.
#pragma once

#include <cstdint>

/// A handle as scripts hold it (the payload of a Pointer value).
using ScriptHandle = int32_t;

/// The null pointer of the scripts; never a live handle.
constexpr ScriptHandle HANDLE_NULL = 0;
/// The invalid pointer of the scripts (all bits set); never a live handle.
constexpr ScriptHandle HANDLE_INVALID = -1;
/// Every handle is at least this value.
constexpr ScriptHandle HANDLE_BASE = 0x40000000;

/// Bits of a handle (see the layout above).
constexpr int HANDLE_INDEX_BITS = 20;
constexpr int HANDLE_GENERATION_BITS = 10;
/// Most slots the table holds at once (live, free or retired).
constexpr int32_t HANDLE_SLOT_LIMIT = 1 << HANDLE_INDEX_BITS;

/// What a handle stands for. A handle of one kind is refused where another
/// kind is asked for.
enum HandleKind : uint8_t
{
    HANDLE_KIND_NONE = 0,          // a free slot; never asked for
    HANDLE_BUFFER = 1,             // the data of a script buffer
    HANDLE_TEXTURE_PAGE_ENTRY = 2, // a texture-page entry (TPE)
    HANDLE_EXTERNAL = 3,           // data handed to or by an external call
    HANDLE_GENERIC = 4,            // any other engine pointer lent to scripts
};

/// Hands out a new handle of `kind` for `target` (not null). The table
/// never owns the target: its owner frees the handle (Handle_Free) before
/// the target goes away. Answers HANDLE_NULL when the table is exhausted
/// (HANDLE_SLOT_LIMIT slots live or retired) or the arguments are invalid.
ScriptHandle Handle_Create(HandleKind kind, void* target);

/// The one check every use of a handle goes through: the target of a live
/// handle of `kind`, or null for anything else (HANDLE_NULL, HANDLE_INVALID,
/// a number the table did not hand out, a handle of another kind, a freed
/// handle).
void* Handle_Get(ScriptHandle handle, HandleKind kind);

/// Frees a live handle of `kind`: from now on Handle_Get refuses it. False
/// (and nothing changes) when it is not one.
bool Handle_Free(ScriptHandle handle, HandleKind kind);

/// Number of live handles of `kind` (HANDLE_KIND_NONE: of every kind).
int32_t Handle_LiveCount(HandleKind kind);
