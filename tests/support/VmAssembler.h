// A small assembler for the byte-code machine, for tests, fuzz seeds and
// benchmarks. It reads the listing's mnemonics and type suffixes (the
// tables of Exec_VMFormat.h) and writes through a VMWriteBuffer.
//
// One instruction per line; ";" starts a comment; "name:" places a label.
//
//     push.e 5            ; small integer in the immediate (.e)
//     push.i 40000        ; .d .f .i .l .b operands: numbers, true, false
//     push.s "text"       ; added to the run-time string table
//     push.s #3           ; string-table index 3
//     push.v self.x       ; variable reference (see below)
//     pop.v.d global.score
//     conv.i.d            ; first suffix T1 (source), second T2 (target)
//     add.i.d             ; right operand T1, left operand T2
//     call scr_name, 2    ; a function name or id, and the argument count
//     b loop              ; b bt bf pushenv popenv: a label or a word offset
//     popenv break        ; the with-break form
//     dup.i 1 / popz.v / ret.v / exit / break 0xFFFF
//     .word 0xC00F0005    ; raw words
//
// A variable reference is instance.name with an optional "[]" when the
// array index is on the stack. The instance is self, other, all, noone,
// global, local, a number (an object index, an instance id from 100000, or
// any code), or "stack" when it is on the stack. The name is a built-in or
// user variable name, or "$" and a variable id.
#pragma once

#include "Files/Exec/Exec_VMBuffer.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace test {

/// The code of `source`, or null with the line and the reason in `error`.
std::unique_ptr<VMWriteBuffer> Assemble(const std::string& source, std::string* error = nullptr);

/// The words of `source` (empty with `error` set when it does not
/// assemble).
std::vector<uint32_t> AssembleWords(const std::string& source, std::string* error = nullptr);

} // namespace test
