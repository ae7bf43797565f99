// The byte-code generator: expressions, calls, variable reads, stores and
// assignments, the type stack and the word writers. Statements, labels and
// branches are in Exec_VMCodeGenStatements.cpp.
#include "Files/Exec/Exec_VMCodeGen.h"

#include "Files/Code/Code_Array.h"
#include "Files/Exec/Exec_Compiler.h"
#include "Files/Exec/Exec_ParseNode.h"
#include "Files/Exec/Exec_VM.h"
#include "Files/Exec/Exec_VMFormat.h"
#include "Files/Exec/Exec_VMInternal.h"
#include "Files/Variable/Variable_Access.h"
#include "Platform/Assert.h"

#include <bit>
#include <cmath>
#include <cstring>
#include <string>
#include <unordered_map>

namespace {

// Bytes of a type, for choosing the type of an operator's result.
int32_t TypeSize(uint32_t type)
{
    // Only breaks a tie in GenBinary when the machine names no result type; a type not listed
    // counts as 0 and so loses to a listed one.
    switch (type) {
    case VM_TYPE_VARIABLE:
        return 16;
    case VM_TYPE_DOUBLE:
    case VM_TYPE_LONG:
        return 8;
    case VM_TYPE_FLOAT:
    case VM_TYPE_INT:
    case VM_TYPE_BOOL:
    case VM_TYPE_STRING:
        return 4;
    default:
        return 0;
    }
}

bool IsLogical(int32_t op)
{
    return op == TOKEN_AND || op == TOKEN_OR || op == TOKEN_XOR;
}

bool IsArithmetic(int32_t op)
{
    return op == TOKEN_PLUS || op == TOKEN_MINUS || op == TOKEN_TIMES || op == TOKEN_DIVIDE || op == TOKEN_DIV ||
           op == TOKEN_MOD;
}

bool IsBitwise(int32_t op)
{
    return op == TOKEN_BIT_OR || op == TOKEN_BIT_AND || op == TOKEN_BIT_XOR || op == TOKEN_SHIFT_LEFT ||
           op == TOKEN_SHIFT_RIGHT;
}

// The opcode of a two-operand operator token; 0 for none.
uint32_t BinaryOpcode(int32_t op)
{
    // A single = inside an expression compares, just as == does. Logical and bitwise operators
    // share their opcodes; what tells them apart is the operand type, which GenBinary has
    // converted to BOOL or INT beforehand.
    switch (op) {
    case TOKEN_ASSIGN:
    case TOKEN_EQUAL:
        return VM_OP_SEQ;
    case TOKEN_NOT_EQUAL:
        return VM_OP_SNE;
    case TOKEN_LESS:
        return VM_OP_SLT;
    case TOKEN_LESS_EQUAL:
        return VM_OP_SLE;
    case TOKEN_GREATER:
        return VM_OP_SGT;
    case TOKEN_GREATER_EQUAL:
        return VM_OP_SGE;
    case TOKEN_PLUS:
        return VM_OP_ADD;
    case TOKEN_MINUS:
        return VM_OP_SUB;
    case TOKEN_TIMES:
        return VM_OP_MUL;
    case TOKEN_DIVIDE:
        return VM_OP_DIV;
    case TOKEN_DIV:
        return VM_OP_REM;
    case TOKEN_MOD:
        return VM_OP_MOD;
    case TOKEN_AND:
    case TOKEN_BIT_AND:
        return VM_OP_AND;
    case TOKEN_OR:
    case TOKEN_BIT_OR:
        return VM_OP_OR;
    case TOKEN_XOR:
    case TOKEN_BIT_XOR:
        return VM_OP_XOR;
    case TOKEN_SHIFT_LEFT:
        return VM_OP_SHL;
    case TOKEN_SHIFT_RIGHT:
        return VM_OP_SHR;
    default:
        return 0;
    }
}

// The operator of a compound assignment; 0 for a plain one.
uint32_t CompoundOpcode(int32_t op)
{
    switch (op) {
    case TOKEN_ASSIGN_PLUS:
        return VM_OP_ADD;
    case TOKEN_ASSIGN_MINUS:
        return VM_OP_SUB;
    case TOKEN_ASSIGN_TIMES:
        return VM_OP_MUL;
    case TOKEN_ASSIGN_DIVIDE:
        return VM_OP_DIV;
    case TOKEN_ASSIGN_OR:
        return VM_OP_OR;
    case TOKEN_ASSIGN_AND:
        return VM_OP_AND;
    case TOKEN_ASSIGN_XOR:
        return VM_OP_XOR;
    default:
        return 0;
    }
}

// The immediate and reference bits of a bound variable's instance target;
// false when the target does not fit the 16-bit immediate (it then goes
// on the stack).
bool BoundTarget(int32_t target, uint32_t* immediate, uint32_t* bits)
{
    // Instance ids are stored as their distance from TARGET_INSTANCE_BASE, marked by
    // VM_REF_INSTANCE_ID: base + 5 gives immediate 5, while base + 40000 exceeds 32767 and is
    // refused. Smaller targets are stored as they are, -1 as 0xFFFF.
    if (target >= TARGET_INSTANCE_BASE) {
        int64_t offset = static_cast<int64_t>(target) - TARGET_INSTANCE_BASE;
        if (offset > INT16_MAX)
            return false;
        *immediate = static_cast<uint32_t>(offset) & 0xFFFF;
        *bits = VM_REF_IMMEDIATE | VM_REF_INSTANCE_ID;
        return true;
    }
    if (target < INT16_MIN || target > INT16_MAX)
        return false;
    *immediate = static_cast<uint32_t>(target) & 0xFFFF;
    *bits = VM_REF_IMMEDIATE;
    return true;
}

// The run-time string table's index of a literal's text. A text already
// added by an earlier compilation is found again, so that code compiled
// over and over (texts run at run time) does not grow the table.
int32_t StringIndex(const char* text)
{
    // Lives as long as the process, so it outlasts each generator. A remembered index is trusted
    // only while the table still holds the same text there; otherwise the text is added again and
    // the new index replaces the old one.
    static std::unordered_map<std::string, int32_t> added;
    auto found = added.find(text);
    if (found != added.end()) {
        const char* known = VmStrings_Get(found->second);
        if (known != nullptr && std::strcmp(known, text) == 0)
            return found->second;
    }
    int32_t index = VmStrings_Add(text);
    added[text] = index;
    return index;
}

// Keeps the id inside its own bits, so that the flag bits or-ed in by the callers stay untouched.
uint32_t VariableBits(int32_t id)
{
    return static_cast<uint32_t>(id) & VM_REF_VARIABLE_MASK;
}

} // namespace

VMCodeGen::VMCodeGen()
{
    m_types.reserve(1024);
}

VMCodeGen::~VMCodeGen() = default;

// Must run before anything is generated, since the writers use m_code unchecked. The type stacks
// and the loop targets are reset as well, so nothing carries over from an earlier generation.
void VMCodeGen::Begin(int32_t codeCapacity, int32_t debugCapacity)
{
    m_code = std::make_unique<VMWriteBuffer>(codeCapacity);
    m_debug = std::make_unique<VMWriteBuffer>(debugCapacity);
    m_types.clear();
    m_switchTypes.clear();
    m_continue = nullptr;
    m_break = nullptr;
}

// Ownership of both buffers passes to the caller. The generator holds none afterwards and needs
// Begin before it can write again.
void VMCodeGen::Finish(VMBuffer** code, VMBuffer** debug)
{
    *code = m_code.release();
    *debug = m_debug.release();
}

// Code is only appended at the end, so this is also the byte offset of the next instruction.
int32_t VMCodeGen::CodeSize() const
{
    return m_code->Size();
}

void VMCodeGen::PushType(uint32_t type)
{
    m_types.push_back(type);
}

// The type stack mirrors, at generation time, what the emitted code will have on the value stack.
// An empty one answers VM_TYPE_NONE instead of failing.
uint32_t VMCodeGen::PopType()
{
    if (m_types.empty())
        return VM_TYPE_NONE;
    uint32_t type = m_types.back();
    m_types.pop_back();
    return type;
}

uint32_t VMCodeGen::TopType() const
{
    return m_types.empty() ? VM_TYPE_NONE : m_types.back();
}

void VMCodeGen::Emit(uint32_t opcode, uint32_t t1, uint32_t immediate)
{
    m_code->WriteWords({VM_Word(opcode, t1, 0, immediate)});
}

void VMCodeGen::Emit2(uint32_t opcode, uint32_t t1, uint32_t t2, uint32_t immediate)
{
    m_code->WriteWords({VM_Word(opcode, t1, t2, immediate)});
}

void VMCodeGen::EmitOperand(uint32_t opcode, uint32_t type, uint64_t operand, uint32_t immediate)
{
    EmitOperand2(opcode, type, 0, operand, immediate);
}

// The operand arrives as raw bits and t1 decides how many words it takes: two for DOUBLE and LONG,
// one for the others. A double goes through WriteInt64 because its bit pattern is already in the
// operand, low word first as WriteDouble would write it.
void VMCodeGen::EmitOperand2(uint32_t opcode, uint32_t t1, uint32_t t2, uint64_t operand, uint32_t immediate)
{
    m_code->WriteWords({VM_Word(opcode, t1, t2, immediate)});
    switch (t1) {
    case VM_TYPE_DOUBLE:
    case VM_TYPE_LONG:
        m_code->WriteInt64(static_cast<int64_t>(operand));
        break;
    case VM_TYPE_INT:
    case VM_TYPE_VARIABLE:
    case VM_TYPE_STRING:
        // Keeping the low 32 bits preserves a negative value: -40000 widened to 64 bits still has
        // its own 32-bit pattern there.
        m_code->WriteInt(static_cast<int32_t>(static_cast<uint32_t>(operand)));
        break;
    case VM_TYPE_BOOL:
        m_code->WriteBool(operand != 0);
        break;
    default:
        ENGINE_ASSERT(false && "the generator writes no operand of this type");
        break;
    }
}

// Works on the topmost entry only, so an operand has to be converted before the next one is pushed
// over it. An entry that already has the type costs no instruction.
void VMCodeGen::ConvertTop(uint32_t type)
{
    uint32_t source = PopType();
    if (source != type)
        Emit2(VM_OP_CONV, source, type);
    PushType(type);
}

// The value is left on the machine's stack as a VARIABLE, where VmExecute picks up its result;
// popping the type here only clears the generator's record of it. The constant 5 becomes a push
// and a conversion from INT.
void VMCodeGen::GenExpressionCode(const ParseNode& root)
{
    GenExpression(root);
    if (TopType() != VM_TYPE_VARIABLE)
        ConvertTop(VM_TYPE_VARIABLE);
    PopType();
}

void VMCodeGen::GenExpression(const ParseNode& node)
{
    switch (node.kind) {
    case NODE_CONSTANT:
        GenConstant(node.constant);
        break;
    case NODE_CALL:
        GenCall(node);
        break;
    case NODE_VARIABLE:
    case NODE_BOUND_VARIABLE:
        GenVariableRead(node);
        break;
    case NODE_UNARY:
        GenUnary(node);
        break;
    case NODE_BINARY:
        GenBinary(node);
        break;
    default:
        break;
    }
}

// Picks the shortest push that keeps the value exact: 100 fits the immediate and takes one word,
// 40000 takes two as an INT, 5000000000 takes three as a LONG, and 0.5 takes three as a DOUBLE.
// The immediate form has VM_TYPE_NONE in its header, yet its stack entry counts as INT.
void VMCodeGen::GenConstant(const ScriptValue& value)
{
    switch (value.Kind()) {
    case VALUE_REAL: {
        double real = value.real;
        // Integral: equal to its 64-bit integer (NaN never is; -0 is 0).
        bool fits64 = real >= -9223372036854775808.0 && real < 9223372036854775808.0;
        // The range is tested before the cast because converting a double outside the 64-bit range
        // is undefined in C++. The upper bound is exclusive: 2 to the power of 63 is one more than
        // the largest int64_t.
        int64_t whole = fits64 ? static_cast<int64_t>(real) : 0;
        if (fits64 && static_cast<double>(whole) == real) {
            if (whole >= INT16_MIN && whole <= INT16_MAX)
                Emit(VM_OP_PUSH, VM_TYPE_NONE, static_cast<uint32_t>(whole) & 0xFFFF);
            else if (whole >= INT32_MIN && whole <= INT32_MAX)
                EmitOperand(VM_OP_PUSH, VM_TYPE_INT, static_cast<uint64_t>(whole));
            else {
                EmitOperand(VM_OP_PUSH, VM_TYPE_LONG, static_cast<uint64_t>(whole));
                PushType(VM_TYPE_LONG);
                break;
            }
            PushType(VM_TYPE_INT);
        } else {
            EmitOperand(VM_OP_PUSH, VM_TYPE_DOUBLE, std::bit_cast<uint64_t>(real));
            PushType(VM_TYPE_DOUBLE);
        }
        break;
    }
    case VALUE_STRING: {
        int32_t index = StringIndex(value.str != nullptr ? value.str : "");
        EmitOperand(VM_OP_PUSH, VM_TYPE_STRING, static_cast<uint32_t>(index));
        PushType(VM_TYPE_STRING);
        break;
    }
    default:
        break;
    }
}

// Emits left operand, right operand, then the operator, with no branch between them, so both sides
// of a logical operator are evaluated.
void VMCodeGen::GenBinary(const ParseNode& node)
{
    int32_t op = node.value;
    // Runs once after each operand, while that operand is still on top. In (a < b) + 2 the BOOL on
    // the left becomes an INT before the 2 is pushed; afterwards no conversion could reach it.
    auto prepare = [&] {
        uint32_t top = TopType();
        if (IsLogical(op) && top != VM_TYPE_BOOL)
            ConvertTop(VM_TYPE_BOOL);
        else if (IsArithmetic(op) && top == VM_TYPE_BOOL)
            ConvertTop(VM_TYPE_INT);
        else if (IsBitwise(op) && top != VM_TYPE_INT)
            ConvertTop(VM_TYPE_INT);
    };
    GenExpression(node.children[0]);
    prepare();
    GenExpression(node.children[1]);
    prepare();
    uint32_t right = PopType();
    uint32_t left = PopType();
    uint32_t opcode = BinaryOpcode(op);
    if (opcode == 0) {
        PushType(left);
        return;
    }
    // The right operand was pushed last and lies on top, so its type goes into the first type
    // field.
    Emit2(opcode, right, left);
    // Relies on the comparison opcodes being numbered in one run from VM_OP_SLT to VM_OP_SGT; an
    // opcode of another kind placed in between would be recorded as BOOL.
    if (opcode >= VM_OP_SLT && opcode <= VM_OP_SGT) {
        PushType(VM_TYPE_BOOL);
        return;
    }
    // The type the machine leaves; for pairs it refuses at run time, the
    // larger of the two.
    uint32_t result = VM_OperatorResultType(opcode, left, right);
    if (result == VM_TYPE_NONE)
        result = TypeSize(right) > TypeSize(left) ? right : left;
    PushType(result);
}

// The result replaces the operand and has the type left on the type stack, so no type is pushed.
// Logical and bitwise not share VM_OP_NOT: for the first, numbers and variables become BOOL, for
// the second, DOUBLE, FLOAT and VARIABLE become INT while a LONG stays as it is.
void VMCodeGen::GenUnary(const ParseNode& node)
{
    GenExpression(node.children[0]);
    uint32_t type = TopType();
    switch (node.value) {
    case TOKEN_NOT:
        if (type == VM_TYPE_DOUBLE || type == VM_TYPE_FLOAT || type == VM_TYPE_INT || type == VM_TYPE_LONG ||
            type == VM_TYPE_VARIABLE) {
            ConvertTop(VM_TYPE_BOOL);
            type = VM_TYPE_BOOL;
        }
        Emit(VM_OP_NOT, type);
        break;
    case TOKEN_MINUS:
        Emit(VM_OP_NEG, type);
        break;
    case TOKEN_BIT_NOT:
        if (type == VM_TYPE_DOUBLE || type == VM_TYPE_FLOAT || type == VM_TYPE_VARIABLE) {
            ConvertTop(VM_TYPE_INT);
            type = VM_TYPE_INT;
        }
        Emit(VM_OP_NOT, type);
        break;
    default: // unary plus: nothing
        break;
    }
}

void VMCodeGen::GenCall(const ParseNode& node)
{
    // Last argument first, so that the first one ends up on top of the stack: f(a, b) evaluates b,
    // then a. Each is converted to VARIABLE but its type is not pushed back, because the call
    // consumes the arguments and leaves one VARIABLE.
    for (int32_t i = node.count - 1; i >= 0; i--) {
        GenExpression(node.children[i]);
        uint32_t type = PopType();
        if (type != VM_TYPE_VARIABLE)
            Emit2(VM_OP_CONV, type, VM_TYPE_VARIABLE);
    }
    EmitOperand(VM_OP_CALL, VM_TYPE_INT, static_cast<uint32_t>(node.value), static_cast<uint32_t>(node.count));
    PushType(VM_TYPE_VARIABLE);
}

// Emits the instance and, for an array, one index above it, then answers the reference word for
// the push or pop that must follow. That instruction consumes these entries, so their types are
// already off the type stack on return.
uint32_t VMCodeGen::GenVariableAddress(const ParseNode& node)
{
    GenExpression(node.children[0]);
    ConvertTop(VM_TYPE_INT);
    uint32_t reference = VariableBits(node.value);
    if (node.count == 2) {
        GenExpression(node.children[1]);
        ConvertTop(VM_TYPE_INT);
    } else if (node.count >= 3) {
        GenExpression(node.children[1]);
        ConvertTop(VM_TYPE_INT);
        // Folds two indexes into one: a[2, 3] becomes 2 * ARRAY_ROW_STRIDE + 3. The stride's type
        // is not recorded, since the multiplication consumes it at once.
        EmitOperand(VM_OP_PUSH, VM_TYPE_INT, ARRAY_ROW_STRIDE);
        Emit2(VM_OP_MUL, VM_TYPE_INT, VM_TYPE_INT);
        GenExpression(node.children[2]);
        ConvertTop(VM_TYPE_INT);
        Emit2(VM_OP_ADD, VM_TYPE_INT, VM_TYPE_INT);
        PopType(); // the two indexes are one .i now
    }
    if (node.count <= 1)
        reference |= VM_REF_NO_INDEX;
    else
        PopType();
    PopType();
    return reference;
}

// A bound variable carries its target in the instruction when BoundTarget can fit it; otherwise
// the target is pushed first as an INT, which the read consumes, so its type is never recorded.
void VMCodeGen::GenVariableRead(const ParseNode& node)
{
    uint32_t immediate = 0;
    uint32_t bits = 0;
    if (node.kind == NODE_BOUND_VARIABLE && BoundTarget(node.target, &immediate, &bits)) {
        EmitOperand(VM_OP_PUSH, VM_TYPE_VARIABLE, VariableBits(node.value) | VM_REF_NO_INDEX | bits, immediate);
    } else if (node.kind == NODE_BOUND_VARIABLE) {
        EmitOperand(VM_OP_PUSH, VM_TYPE_INT, static_cast<uint32_t>(node.target));
        EmitOperand(VM_OP_PUSH, VM_TYPE_VARIABLE, VariableBits(node.value) | VM_REF_NO_INDEX);
    } else {
        EmitOperand(VM_OP_PUSH, VM_TYPE_VARIABLE, GenVariableAddress(node));
    }
    PushType(VM_TYPE_VARIABLE);
}

// Expects the value on the machine's stack already and its type popped by the caller. The target
// and any index are pushed above the value, so in a[i] = v the code for v runs before the code for
// i.
void VMCodeGen::GenStore(const ParseNode& variable, uint32_t valueType)
{
    uint32_t immediate = 0;
    uint32_t bits = 0;
    if (variable.kind == NODE_BOUND_VARIABLE && BoundTarget(variable.target, &immediate, &bits)) {
        EmitOperand2(VM_OP_POP, VM_TYPE_VARIABLE, valueType, VariableBits(variable.value) | VM_REF_NO_INDEX | bits,
                     immediate);
    } else if (variable.kind == NODE_BOUND_VARIABLE) {
        EmitOperand(VM_OP_PUSH, VM_TYPE_INT, static_cast<uint32_t>(variable.target));
        EmitOperand2(VM_OP_POP, VM_TYPE_VARIABLE, valueType, VariableBits(variable.value) | VM_REF_NO_INDEX);
    } else if (variable.kind == NODE_VARIABLE) {
        EmitOperand2(VM_OP_POP, VM_TYPE_VARIABLE, valueType, GenVariableAddress(variable));
    }
}

// A plain assignment generates the value and stores it. A compound one reads the variable,
// generates the value, applies the operator and stores the result, so x += 2 is read, push, add,
// pop.
void VMCodeGen::GenAssignment(const ParseNode& node)
{
    const ParseNode& variable = node.children[0];
    const ParseNode& value = node.children[1];
    uint32_t opcode = CompoundOpcode(node.value);
    if (opcode == 0) {
        GenExpression(value);
        GenStore(variable, PopType());
        return;
    }
    bool bitwise = opcode == VM_OP_OR || opcode == VM_OP_AND || opcode == VM_OP_XOR;
    GenVariableRead(variable);
    // The old value stays on the machine's stack; its type is known to be VARIABLE and is written
    // out directly in the operator below.
    PopType();
    GenExpression(value);
    uint32_t type = TopType();
    // Bitwise operators need a whole number, so x |= 1.5 converts the DOUBLE to INT but leaves a
    // LONG alone. Arithmetic only has to turn a BOOL into an INT, as in x += (a < b).
    if (bitwise ? (type != VM_TYPE_INT && type != VM_TYPE_LONG) : type == VM_TYPE_BOOL)
        ConvertTop(VM_TYPE_INT);
    type = PopType();
    Emit2(opcode, type, VM_TYPE_VARIABLE);
    GenStore(variable, VM_TYPE_VARIABLE);
}

void VMCodeGen_Generate(const ParseNode& root, bool expression, VMBuffer** code, VMBuffer** debug)
{
    VMCodeGen generator;
    // 16 bytes are just a start, since the write buffers double as needed.
    generator.Begin(16, 16);
    if (expression)
        generator.GenExpressionCode(root);
    else
        generator.GenProgram(root);
    generator.Finish(code, debug);
    // A block without instructions is handed back as null, so callers must be ready for a null
    // code; the debug buffer is passed on either way and is theirs to delete.
    if ((*code)->length == 0) {
        delete *code;
        *code = nullptr;
    }
}
