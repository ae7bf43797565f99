// The script compiler's back end: turns a checked parse tree into byte code
// for the byte-code machine in one pass.
//
// The generator keeps a compile-time stack of the machine types the
// generated code leaves on the value stack, so that every instruction gets
// its operand types and the conversions the machine needs are written
// where they are needed. Statements leave the type stack as they found it.
// Branches to labels not yet placed are patched when the label is placed;
// every label is placed before Finish hands the code over.
//
// String literals go into the machine's run-time string table
// (VmStrings_Add); push.s carries the table index.
#pragma once

#include "Files/Code/Code_Value.h"
#include "Files/Exec/Exec_VMBuffer.h"

#include <cstdint>
#include <memory>
#include <vector>

struct ParseNode;

/// A branch target of a statement.
struct VMLabel
{
    VMLabel* link = nullptr;     // the label that was innermost before this one in its chain
    int32_t offset = 0;          // byte offset, once placed
    std::vector<int32_t> fixups; // byte offsets of branch words written before it was placed
    bool placed = false;         //
    int32_t breakCount = 0;      // break statements that branch to it
    size_t switchDepth = 0;      // switch values on the stack when it was installed
};

class VMCodeGen
{
public:
    VMCodeGen();
    ~VMCodeGen();
    VMCodeGen(const VMCodeGen&) = delete;
    VMCodeGen& operator=(const VMCodeGen&) = delete;

    /// Makes the code and debug buffers with the given capacities in bytes
    /// and clears the chains and the type stack.
    void Begin(int32_t codeCapacity, int32_t debugCapacity);
    /// The code of an expression code object: the expression, its value
    /// converted to .v.
    void GenExpressionCode(const ParseNode& root);
    /// The code of statement code: a Block root's statements in order; any
    /// other root writes nothing.
    void GenProgram(const ParseNode& root);
    /// Hands over the buffers, their lengths the bytes written (the caller
    /// owns them; the debug map is empty).
    void Finish(VMBuffer** code, VMBuffer** debug);

    /// Writes the code that leaves the node's value on the stack and pushes
    /// its type; nodes that are not expressions write nothing.
    void GenExpression(const ParseNode& node);
    /// Stores the value on top of the stack (of type `valueType`) into the
    /// variable node.
    void GenStore(const ParseNode& variable, uint32_t valueType);
    /// An assignment statement, plain or compound.
    void GenAssignment(const ParseNode& node);
    /// One statement.
    void GenStatement(const ParseNode& node);

    void PushType(uint32_t type);
    /// The top type, taken off; .e (15) when the stack is empty.
    uint32_t PopType();
    /// The top type without taking it; .e when the stack is empty.
    uint32_t TopType() const;
    /// Number of pending types.
    size_t TypeDepth() const { return m_types.size(); }

    void Emit(uint32_t opcode, uint32_t t1, uint32_t immediate = 0);
    void Emit2(uint32_t opcode, uint32_t t1, uint32_t t2, uint32_t immediate = 0);
    /// A word and its operand, written by type: 8 bytes for .d and .l (low
    /// word first), 4 for .i, .v and .s, .b as 0 or 1.
    void EmitOperand(uint32_t opcode, uint32_t type, uint64_t operand, uint32_t immediate = 0);
    void EmitOperand2(uint32_t opcode, uint32_t t1, uint32_t t2, uint64_t operand, uint32_t immediate = 0);
    /// A branch to the label (patched later when it is not placed yet).
    void EmitBranch(uint32_t opcode, VMLabel* label);
    /// Places the label at the current end of the code and patches the
    /// branches written to it so far.
    void PlaceLabel(VMLabel* label);

    /// Bytes written so far.
    int32_t CodeSize() const;

private:
    void ConvertTop(uint32_t type);
    void GenConstant(const ScriptValue& value);
    void GenCall(const ParseNode& node);
    void GenBinary(const ParseNode& node);
    void GenUnary(const ParseNode& node);
    void GenVariableRead(const ParseNode& node);
    /// Target and index of a variable with its target on the stack; answers
    /// the reference word.
    uint32_t GenVariableAddress(const ParseNode& node);
    void GenCondition(const ParseNode& node);

    void GenIf(const ParseNode& node);
    void GenWhile(const ParseNode& node);
    void GenDo(const ParseNode& node);
    void GenFor(const ParseNode& node);
    void GenRepeat(const ParseNode& node);
    void GenWith(const ParseNode& node);
    void GenSwitch(const ParseNode& node);
    void GenBreak();
    void GenContinue();
    void GenExit();
    void GenReturn(const ParseNode& node);
    void GenGlobalVar(const ParseNode& node);

    /// Installs a loop's continue and break labels (saving the current ones
    /// in their links); RestoreLoop puts the saved ones back.
    void InstallLoop(VMLabel* continueLabel, VMLabel* breakLabel);
    void RestoreLoop(VMLabel* continueLabel, VMLabel* breakLabel);

    std::unique_ptr<VMWriteBuffer> m_code;
    std::unique_ptr<VMWriteBuffer> m_debug;
    std::vector<uint32_t> m_types;       // grows as deep as the expressions nest
    std::vector<uint32_t> m_switchTypes; // the types of the switch values on the stack, innermost last
    VMLabel* m_continue = nullptr;
    VMLabel* m_break = nullptr;
};

/// Generates the byte code of a checked tree: an expression (`expression`)
/// or statement code. The code is null when nothing was written.
void VMCodeGen_Generate(const ParseNode& root, bool expression, VMBuffer** code, VMBuffer** debug);
