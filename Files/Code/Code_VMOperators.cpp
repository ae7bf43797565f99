// The byte-code machine's operator instructions.
#include "Files/Code/Code_VMInternal.h"

namespace {

bool IsNumber(uint32_t type)
{
    return type == VM_TYPE_DOUBLE || type == VM_TYPE_INT || type == VM_TYPE_LONG;
}

bool IsComparison(uint32_t opcode)
{
    // Relies on the comparison opcodes lying in one unbroken run from VM_OP_SLT to VM_OP_SGT.
    return opcode >= VM_OP_SLT && opcode <= VM_OP_SGT;
}

uint8_t* Missing(uint32_t word, uint8_t* sp, VmContext* ctx)
{
    VmError(ctx, "%s :: Execution Error", VM_OpcodeName(VM_Opcode(word)));
    return sp;
}

} // namespace

uint32_t VM_OperatorResultType(uint32_t opcode, uint32_t left, uint32_t right)
{
    // Codes above VM_TYPE_STRING and the float type are refused before the later rules look at the
    // pair.
    bool known = left <= VM_TYPE_STRING && right <= VM_TYPE_STRING && left != VM_TYPE_FLOAT && right != VM_TYPE_FLOAT;
    if (!known)
        return VM_TYPE_NONE;
    // This has to precede the variable rule: comparing a variable with a bool gives a bool, while
    // other operators on that pair give VM_TYPE_NONE.
    if (IsComparison(opcode))
        return VM_TYPE_BOOL;
    if (left == VM_TYPE_VARIABLE || right == VM_TYPE_VARIABLE) {
        // With two variables the partner is the right one, itself a variable, so the result is a
        // variable.
        uint32_t partner = left == VM_TYPE_VARIABLE ? right : left;
        return partner == VM_TYPE_BOOL ? VM_TYPE_NONE : VM_TYPE_VARIABLE;
    }
    if (IsNumber(left) && IsNumber(right)) {
        // The wider operand wins whatever the opcode: int with int stays int, int with long gives
        // long, and a double on either side gives double.
        if (left == VM_TYPE_INT && right == VM_TYPE_INT)
            return VM_TYPE_INT;
        return left == VM_TYPE_DOUBLE || right == VM_TYPE_DOUBLE ? VM_TYPE_DOUBLE : VM_TYPE_LONG;
    }
    if (opcode == VM_OP_ADD && left == VM_TYPE_STRING && right == VM_TYPE_STRING)
        return VM_TYPE_STRING;
    // Order counts: an int on the left and a string on the right gives a string, but the reverse
    // pair, or a long on the left, ends in VM_TYPE_NONE.
    if (opcode == VM_OP_MUL && (left == VM_TYPE_DOUBLE || left == VM_TYPE_INT) && right == VM_TYPE_STRING)
        return VM_TYPE_STRING;
    if ((opcode == VM_OP_AND || opcode == VM_OP_OR || opcode == VM_OP_XOR) && left == VM_TYPE_BOOL &&
        right == VM_TYPE_BOOL)
        return VM_TYPE_BOOL;
    return VM_TYPE_NONE;
}

#define VM_MISSING_OPERATOR(name)                                                                                      \
    uint8_t* name(uint32_t word, uint8_t* sp, const uint8_t*, VmContext* ctx)                                          \
    {                                                                                                                  \
        return Missing(word, sp, ctx);                                                                                 \
    }
VM_MISSING_OPERATOR(DoMul)
VM_MISSING_OPERATOR(DoDiv)
VM_MISSING_OPERATOR(DoRem)
VM_MISSING_OPERATOR(DoMod)
VM_MISSING_OPERATOR(DoAdd)
VM_MISSING_OPERATOR(DoSub)
VM_MISSING_OPERATOR(DoAnd)
VM_MISSING_OPERATOR(DoOr)
VM_MISSING_OPERATOR(DoXor)
VM_MISSING_OPERATOR(DoNeg)
VM_MISSING_OPERATOR(DoNot)
VM_MISSING_OPERATOR(DoShl)
VM_MISSING_OPERATOR(DoShr)
VM_MISSING_OPERATOR(DoSet)
