// The byte-code machine's breakpoint table: 255 slots, each holding a code
// address (a code handle with its byte offset, Debug_Wire.h) and the code
// word found there. A breakpoint is written into the code as the break
// word, which stops the machine in the debugger's pause.
//
// A breakpoint is accepted only at an instruction start of verified byte
// code (the verifier walks the block), so the break word never lands on an
// operand and the saved word is always a real instruction. Patching writes
// only over the word that was saved, and unpatching only over the break
// word it wrote.
#pragma once

#include <cstdint>

/// Slots of the table.
constexpr int32_t VM_BREAKPOINT_SLOTS = 255;
/// The word written over an instruction: a break with code 0.
constexpr uint32_t VM_BREAKPOINT_WORD = 0xFFFF0000u;

/// Takes the first free slot for `address` and the word there; nothing
/// when a slot already holds it, when none is free, or when the address is
/// no instruction start of verified code (answers false then, except for
/// the address already held).
bool VM_SetBreakpoint(uint64_t address);
/// Frees the slot holding `address` (its word written back first when it
/// is in the code).
void VM_ClearBreakpoint(uint64_t address);
/// Frees every slot, writing the saved words back first.
void VM_ClearAllBreakpoints();
/// Writes the break word at every address held.
void VM_PatchBreakpoints();
/// Writes the saved words back, from the last slot to the first.
void VM_UnpatchBreakpoints();
/// Puts back the break word at every address held except `address`, which
/// stays unpatched (the instruction under it is about to run).
void VM_PatchBreakpointsExcept(uint64_t address);
/// Slots in use.
int32_t VM_BreakpointCount();
/// True when a slot holds `address`.
bool VM_HasBreakpoint(uint64_t address);
/// True when some break word is in the code now.
bool VM_BreakpointsPatched();
