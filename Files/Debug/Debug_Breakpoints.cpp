/*
 * Swaps a break word in and out of live byte code for the addresses held in one fixed table.
 * Setting a breakpoint only records the address and the word found there; the code changes when
 * the table is patched, and changes back when it is unpatched or the slot is cleared. Addresses
 * are resolved afresh through their code handle on each write, so no pointer into a block is kept
 * between calls.
 */
#include "Files/Debug/Debug_Breakpoints.h"

#include "Files/Debug/Debug_Wire.h"
#include "Files/Exec/Exec_Object.h"
#include "Files/Exec/Exec_VMBuffer.h"
#include "Files/Exec/Exec_VMVerify.h"

#include <cstring>

namespace {

struct BreakpointSlot
{
    uint64_t address = ~0ull; // ~0: free
    uint32_t saved = 0;
    // True while this slot's break word is counted as written in the code; Patch and Unpatch do
    // nothing when it already has the value they would give it.
    bool patched = false;
};

BreakpointSlot g_slots[VM_BREAKPOINT_SLOTS];

uint32_t LoadWord(const uint8_t* at)
{
    // Copied bytewise, so the code block needs no particular alignment.
    uint32_t word = 0;
    std::memcpy(&word, at, 4);
    return word;
}

void StoreWord(uint8_t* at, uint32_t word)
{
    std::memcpy(at, &word, 4);
}

// The code word an address names, or null. The block is verified first
// when it never ran; refused code takes no breakpoint.
uint8_t* WordAt(uint64_t address, VMBuffer** blockOut)
{
    uint32_t offset = 0;
    CCode* code = Debug_CodeFromHandle(address, &offset);
    if (code == nullptr)
        return nullptr;
    VMBuffer* block = code->byteCode;
    // The length test comes first: a block shorter than 4 bytes would make length - 4 negative,
    // which the cast turns into a huge limit. With a length of 12 the offsets accepted are 0, 4
    // and 8.
    if (block->length < 4 || offset % 4 != 0 || offset > static_cast<uint32_t>(block->length - 4))
        return nullptr;
    if (blockOut != nullptr)
        *blockOut = block;
    return block->words + offset;
}

bool VerifiedInstructionStart(VMBuffer* block, uint32_t offset)
{
    // A verdict of 0 means not judged yet. The outcome is kept in the block, 1 or -1, so the
    // verifier runs once; on success the block takes over info, on refusal it is deleted here.
    if (block->verdict == 0) {
        auto* info = new VmBlockInfo;
        VmVerifyError error;
        if (!VM_Verify(block->words, block->length, info, &error)) {
            delete info;
            block->verdict = -1;
            return false;
        }
        block->info = info;
        block->verdict = 1;
    }
    if (block->verdict < 0)
        return false;
    VmEntryList entries;
    return VM_EntriesAt(block->words, block->length, static_cast<int32_t>(offset), &entries);
}

void Patch(BreakpointSlot& slot)
{
    if (slot.address == ~0ull || slot.patched)
        return;
    uint8_t* at = WordAt(slot.address, nullptr);
    // Code that changed under the breakpoint is left alone.
    if (at == nullptr || LoadWord(at) != slot.saved)
        return;
    StoreWord(at, VM_BREAKPOINT_WORD);
    slot.patched = true;
}

void Unpatch(BreakpointSlot& slot)
{
    if (!slot.patched)
        return;
    // Cleared before the word is looked up, so the slot counts as unpatched even when its code is
    // gone or holds another word by now.
    slot.patched = false;
    uint8_t* at = WordAt(slot.address, nullptr);
    if (at != nullptr && LoadWord(at) == VM_BREAKPOINT_WORD)
        StoreWord(at, slot.saved);
}

} // namespace

bool VM_HasBreakpoint(uint64_t address)
{
    for (const BreakpointSlot& slot : g_slots) {
        if (slot.address == address)
            return true;
    }
    return false;
}

bool VM_SetBreakpoint(uint64_t address)
{
    if (address == ~0ull || VM_HasBreakpoint(address))
        return true;
    BreakpointSlot* free = nullptr;
    for (BreakpointSlot& slot : g_slots) {
        if (slot.address == ~0ull) {
            free = &slot;
            break;
        }
    }
    if (free == nullptr)
        return false;
    // The verifier must see the real code: every break word is taken out
    // while the new address is judged.
    const bool wasPatched = VM_BreakpointsPatched();
    if (wasPatched)
        VM_UnpatchBreakpoints();
    VMBuffer* block = nullptr;
    uint8_t* at = WordAt(address, &block);
    uint32_t offset = 0;
    Debug_CodeFromHandle(address, &offset);
    // The null test must stay first: block is only set when WordAt succeeds.
    bool ok = at != nullptr && VerifiedInstructionStart(block, offset);
    if (ok) {
        free->address = address;
        free->saved = LoadWord(at);
        // The slot starts unpatched. If break words were in the code on entry, the patching below
        // writes this one too; otherwise it waits for the next patch call.
        free->patched = false;
    }
    if (wasPatched)
        VM_PatchBreakpoints();
    return ok;
}

void VM_ClearBreakpoint(uint64_t address)
{
    for (BreakpointSlot& slot : g_slots) {
        if (slot.address == address) {
            // Must precede the reset, which discards the saved word.
            Unpatch(slot);
            slot = BreakpointSlot();
        }
    }
}

void VM_ClearAllBreakpoints()
{
    VM_UnpatchBreakpoints();
    for (BreakpointSlot& slot : g_slots)
        slot = BreakpointSlot();
}

void VM_PatchBreakpoints()
{
    for (BreakpointSlot& slot : g_slots)
        Patch(slot);
}

void VM_PatchBreakpointsExcept(uint64_t address)
{
    for (BreakpointSlot& slot : g_slots) {
        if (slot.address != address)
            Patch(slot);
    }
}

void VM_UnpatchBreakpoints()
{
    for (int32_t index = VM_BREAKPOINT_SLOTS - 1; index >= 0; index--)
        Unpatch(g_slots[index]);
}

int32_t VM_BreakpointCount()
{
    int32_t count = 0;
    for (const BreakpointSlot& slot : g_slots)
        count += slot.address != ~0ull ? 1 : 0;
    return count;
}

bool VM_BreakpointsPatched()
{
    for (const BreakpointSlot& slot : g_slots) {
        if (slot.patched)
            return true;
    }
    return false;
}
