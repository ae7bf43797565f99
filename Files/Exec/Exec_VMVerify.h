// The byte-code verifier. Byte code may come from outside (a game-data
// file named on the command line), so every block is checked once before
// it first runs:
//
// - every word is an instruction of the table and its operand lies inside
//   the block;
// - branch targets land on instruction starts inside the block (or on its
//   end);
// - string, variable and function indexes name entries of their tables,
//   and no call passes more than 16 arguments;
// - on every path into an instruction the value stack holds the same
//   entries, never fewer than the instruction consumes, and each consumed
//   entry has the kind and size the instruction reads it as. A with-record
//   counts as one entry of its own kind.
//
// Instructions that always end in a fatal error at run time (a conversion
// between types that have none, an operator over a pair it does not
// define, a malformed pop) are accepted, and the path stops there; what
// they read before they report must still be on the stack.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

/// Kinds of value-stack entries: the type codes .d (0) to .s (6), and the
/// with-record of a with-loop.
constexpr uint8_t VM_ENTRY_WITH = 8;
/// Bytes of a with-record on the value stack: saved self and other, the
/// one further instance, the instance array and its cursor.
constexpr int32_t VM_WITH_RECORD_SIZE = 40;
/// Most entries a block keeps on the value stack at once.
constexpr int32_t VM_VERIFY_MAX_ENTRIES = 1024;

/// Bytes an entry of a kind takes on the value stack.
int32_t VM_EntrySize(uint8_t kind);

/// The entries on the value stack at a point of a block, bottom first.
using VmEntryList = std::vector<uint8_t>;

/// The entries before a ret or exit instruction.
struct VmEndPoint
{
    int32_t offset = 0;
    VmEntryList entries;
};

/// The decoded form of a block the dispatch loop runs (Exec_VMDispatch.cpp).
struct VmOps;

/// What the verifier learnt of an accepted block.
struct VmBlockInfo
{
    int32_t maxDepth = 0;              // most bytes the block keeps on the stack
    bool endReachable = false;         // the code can run off its end
    VmEntryList endEntries;            // the entries when it does
    std::vector<VmEndPoint> endPoints; // before every ret and exit, by offset
    bool writesRegisters = false;      // may change the argument registers
    bool touchesLocals = false;        // may read or write a local variable
    std::shared_ptr<VmOps> ops;        // made on the block's first run
};

struct VmVerifyError
{
    int32_t offset = 0; // of the refused instruction
    std::string reason;
};

/// Verifies the `length` bytes of code. Answers true and fills `info` (when
/// given) for an accepted block; otherwise false with the offset and the
/// reason in `error`.
bool VM_Verify(const uint8_t* code, int32_t length, VmBlockInfo* info, VmVerifyError* error);

/// The entries on the stack before the instruction at `offset` of an
/// accepted block; false when no path reaches it. Slow (the block is
/// walked again): for unwinding a stopped run.
bool VM_EntriesAt(const uint8_t* code, int32_t length, int32_t offset, VmEntryList* entries);

/// The entries before the ret or exit at `offset`, or when the code runs
/// off its end (`offset` equal to the block's length); null when the block
/// has no such point.
const VmEntryList* VM_EndEntries(const VmBlockInfo* info, int32_t offset, int32_t length);

/// Frees a block's record (null allowed).
void VM_FreeBlockInfo(VmBlockInfo* info);
