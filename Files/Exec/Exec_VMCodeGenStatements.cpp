// The byte-code generator: labels and branches, and the code of every
// statement. The layouts decide which values stay on the value stack
// during a construct: a repeat keeps its remaining count (.i), a with-loop
// its with-record, a switch its value, each until the construct ends.
// break and continue branch to the innermost construct's labels; a
// continue that leaves switches first drops their values, so the stack
// at the loop's continue label is the same on every path.
#include "Files/Exec/Exec_VMCodeGen.h"

#include "Files/Exec/Exec_ParseNode.h"
#include "Files/Exec/Exec_VMFormat.h"
#include "Files/Variable/Variable_Global.h"

#include <cstring>
#include <memory>
#include <vector>

namespace {

constexpr uint32_t BRANCH_OFFSET_MASK = 0x00FFFFFF;
// popenv with the break types: leaves the with-loop, restoring self and other.
constexpr uint32_t WITH_BREAK_WORD = (VM_OP_POPENV << 24) | (VM_POPENV_BREAK_TYPES << 16);

} // namespace

void VMCodeGen::EmitBranch(uint32_t opcode, VMLabel* label)
{
    int32_t here = CodeSize();
    uint32_t distance = 0;
    if (label->placed)
        distance = static_cast<uint32_t>((label->offset - here) / 4) & BRANCH_OFFSET_MASK;
    else
        label->fixups.push_back(here);
    m_code->WriteWords({(opcode << 24) | distance});
}

void VMCodeGen::PlaceLabel(VMLabel* label)
{
    label->offset = CodeSize();
    label->placed = true;
    for (int32_t at : label->fixups) {
        uint32_t word;
        std::memcpy(&word, m_code->words + at, 4);
        word = (word & ~BRANCH_OFFSET_MASK) | (static_cast<uint32_t>((label->offset - at) / 4) & BRANCH_OFFSET_MASK);
        std::memcpy(m_code->words + at, &word, 4);
    }
    label->fixups.clear();
}

void VMCodeGen::InstallLoop(VMLabel* continueLabel, VMLabel* breakLabel)
{
    continueLabel->link = m_continue;
    continueLabel->switchDepth = m_switchTypes.size();
    breakLabel->link = m_break;
    m_continue = continueLabel;
    m_break = breakLabel;
}

void VMCodeGen::RestoreLoop(VMLabel* continueLabel, VMLabel* breakLabel)
{
    m_continue = continueLabel->link;
    m_break = breakLabel->link;
}

void VMCodeGen::GenProgram(const ParseNode& root)
{
    if (root.kind != NODE_BLOCK)
        return;
    for (int32_t i = 0; i < root.count; i++)
        GenStatement(root.children[i]);
}

void VMCodeGen::GenCondition(const ParseNode& node)
{
    GenExpression(node);
    uint32_t type = PopType();
    if (type != VM_TYPE_BOOL)
        Emit2(VM_OP_CONV, type, VM_TYPE_BOOL);
}

void VMCodeGen::GenStatement(const ParseNode& node)
{
    switch (node.kind) {
    case NODE_BLOCK:
        for (int32_t i = 0; i < node.count; i++)
            GenStatement(node.children[i]);
        break;
    case NODE_CALL:
        GenExpression(node);
        Emit(VM_OP_POPZ, PopType());
        break;
    case NODE_ASSIGNMENT:
        GenAssignment(node);
        break;
    case NODE_IF:
        GenIf(node);
        break;
    case NODE_WHILE:
        GenWhile(node);
        break;
    case NODE_DO_UNTIL:
        GenDo(node);
        break;
    case NODE_FOR:
        GenFor(node);
        break;
    case NODE_REPEAT:
        GenRepeat(node);
        break;
    case NODE_WITH:
        GenWith(node);
        break;
    case NODE_SWITCH:
        GenSwitch(node);
        break;
    case NODE_BREAK:
        GenBreak();
        break;
    case NODE_CONTINUE:
        GenContinue();
        break;
    case NODE_EXIT:
        GenExit();
        break;
    case NODE_RETURN:
        GenReturn(node);
        break;
    case NODE_GLOBAL_VAR:
        GenGlobalVar(node);
        break;
    default: // no statement, var, and case labels outside a switch
        break;
    }
}

void VMCodeGen::GenIf(const ParseNode& node)
{
    VMLabel elseLabel;
    VMLabel endLabel;
    bool hasElse = node.count > 2;
    GenCondition(node.children[0]);
    EmitBranch(VM_OP_BF, &elseLabel);
    GenStatement(node.children[1]);
    if (hasElse)
        EmitBranch(VM_OP_B, &endLabel);
    PlaceLabel(&elseLabel);
    if (hasElse)
        GenStatement(node.children[2]);
    PlaceLabel(&endLabel);
}

void VMCodeGen::GenWhile(const ParseNode& node)
{
    VMLabel top;
    VMLabel end;
    InstallLoop(&top, &end);
    PlaceLabel(&top);
    GenCondition(node.children[0]);
    EmitBranch(VM_OP_BF, &end);
    GenStatement(node.children[1]);
    EmitBranch(VM_OP_B, &top);
    PlaceLabel(&end);
    RestoreLoop(&top, &end);
}

void VMCodeGen::GenDo(const ParseNode& node)
{
    VMLabel top;
    VMLabel test;
    VMLabel end;
    InstallLoop(&test, &end);
    PlaceLabel(&top);
    GenStatement(node.children[0]);
    PlaceLabel(&test);
    GenCondition(node.children[1]);
    EmitBranch(VM_OP_BF, &top);
    PlaceLabel(&end);
    RestoreLoop(&test, &end);
}

void VMCodeGen::GenFor(const ParseNode& node)
{
    VMLabel top;
    VMLabel step;
    VMLabel end;
    GenStatement(node.children[0]);
    InstallLoop(&step, &end);
    PlaceLabel(&top);
    GenCondition(node.children[1]);
    EmitBranch(VM_OP_BF, &end);
    GenStatement(node.children[3]);
    PlaceLabel(&step);
    GenStatement(node.children[2]);
    EmitBranch(VM_OP_B, &top);
    PlaceLabel(&end);
    RestoreLoop(&step, &end);
}

void VMCodeGen::GenRepeat(const ParseNode& node)
{
    VMLabel top;
    VMLabel count;
    VMLabel end;
    GenExpression(node.children[0]);
    ConvertTop(VM_TYPE_INT);
    PopType(); // the count stays on the stack for the whole loop
    // A count of 0 or less skips the loop.
    Emit(VM_OP_DUP, VM_TYPE_INT);
    EmitOperand(VM_OP_PUSH, VM_TYPE_INT, 0);
    Emit2(VM_OP_SLE, VM_TYPE_INT, VM_TYPE_INT);
    EmitBranch(VM_OP_BT, &end);
    InstallLoop(&count, &end);
    PlaceLabel(&top);
    GenStatement(node.children[1]);
    PlaceLabel(&count);
    EmitOperand(VM_OP_PUSH, VM_TYPE_INT, 1);
    Emit2(VM_OP_SUB, VM_TYPE_INT, VM_TYPE_INT);
    Emit(VM_OP_DUP, VM_TYPE_INT);
    Emit2(VM_OP_CONV, VM_TYPE_INT, VM_TYPE_BOOL);
    EmitBranch(VM_OP_BT, &top);
    PlaceLabel(&end);
    RestoreLoop(&count, &end);
    Emit(VM_OP_POPZ, VM_TYPE_INT);
}

void VMCodeGen::GenWith(const ParseNode& node)
{
    VMLabel start;
    VMLabel next;
    VMLabel end;
    VMLabel afterEnd;
    GenExpression(node.children[0]);
    ConvertTop(VM_TYPE_INT);
    PopType();
    EmitBranch(VM_OP_PUSHENV, &next);
    InstallLoop(&next, &end);
    PlaceLabel(&start);
    GenStatement(node.children[1]);
    PlaceLabel(&next);
    EmitBranch(VM_OP_POPENV, &start);
    RestoreLoop(&next, &end);
    if (end.breakCount > 0) {
        EmitBranch(VM_OP_B, &afterEnd);
        PlaceLabel(&end);
        m_code->WriteWords({WITH_BREAK_WORD});
        PlaceLabel(&afterEnd);
    } else {
        PlaceLabel(&end);
    }
}

void VMCodeGen::GenSwitch(const ParseNode& node)
{
    VMLabel end;
    GenExpression(node.children[0]);
    uint32_t type = PopType();
    end.link = m_break;
    m_break = &end;
    m_switchTypes.push_back(type);

    // The tests, in the order written; the first that holds wins.
    std::vector<std::unique_ptr<VMLabel>> clauses;
    for (int32_t i = 1; i < node.count; i++) {
        const ParseNode& child = node.children[i];
        if (!ParseNode_IsCaseLabel(child))
            continue;
        clauses.push_back(std::make_unique<VMLabel>());
        if (child.kind == NODE_DEFAULT) {
            EmitBranch(VM_OP_B, clauses.back().get());
            continue;
        }
        Emit(VM_OP_DUP, type);
        GenExpression(child.children[0]);
        Emit2(VM_OP_SEQ, PopType(), type);
        EmitBranch(VM_OP_BT, clauses.back().get());
    }
    EmitBranch(VM_OP_B, &end);

    // The clauses: consecutive labels share one position, and each clause
    // falls through into the next.
    size_t clause = 0;
    std::vector<VMLabel*> pending;
    for (int32_t i = 1; i < node.count; i++) {
        const ParseNode& child = node.children[i];
        if (ParseNode_IsCaseLabel(child)) {
            pending.push_back(clauses[clause++].get());
            continue;
        }
        for (VMLabel* label : pending)
            PlaceLabel(label);
        pending.clear();
        GenStatement(child);
    }
    for (VMLabel* label : pending)
        PlaceLabel(label);
    PlaceLabel(&end);
    m_break = end.link;
    m_switchTypes.pop_back();
    Emit(VM_OP_POPZ, type);
}

void VMCodeGen::GenBreak()
{
    if (m_break == nullptr)
        return;
    m_break->breakCount++;
    EmitBranch(VM_OP_B, m_break);
}

void VMCodeGen::GenContinue()
{
    if (m_continue == nullptr)
        return;
    // The values of the switches between here and the loop go first.
    for (size_t i = m_switchTypes.size(); i > m_continue->switchDepth; i--)
        Emit(VM_OP_POPZ, m_switchTypes[i - 1]);
    EmitBranch(VM_OP_B, m_continue);
}

void VMCodeGen::GenExit()
{
    Emit(VM_OP_EXIT, VM_TYPE_INT);
}

void VMCodeGen::GenReturn(const ParseNode& node)
{
    if (node.count > 0)
        GenExpression(node.children[0]);
    if (TopType() != VM_TYPE_VARIABLE)
        ConvertTop(VM_TYPE_VARIABLE);
    PopType();
    Emit(VM_OP_RET, VM_TYPE_VARIABLE);
}

void VMCodeGen::GenGlobalVar(const ParseNode& node)
{
    // The names are global from the moment the code is compiled, whether or
    // not the statement ever runs.
    for (int32_t i = 0; i < node.count; i++)
        Global_FindOrAdd(node.children[i].value);
}
