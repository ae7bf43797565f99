// The byte-code machine's operator instructions: arithmetic, bitwise and
// shift operators over typed pairs, the six comparisons, neg and not.
//
// A two-operand instruction types its operands (a variable by its kind,
// checked before its payload is read), computes by the pair of effective
// types, and replaces both entries by the result. Where the result goes
// and how big it is follows from the declared pair alone
// (VM_OperatorResultType), which the verifier uses too.
#include "Files/Code/Code_Array.h"
#include "Files/Exec/Exec_VMInternal.h"
#include "Platform/MemoryManager.h"

#include <cmath>
#include <cstddef>
#include <cstring>

namespace {

/// The effective type of an Undefined variable in a comparison.
constexpr uint32_t TYPE_UNDEFINED = 9;
/// Below this magnitude a double divisor counts as zero.
constexpr double DIVISOR_EPSILON = 1e-10;

constexpr char ILLEGAL_ARRAY[] = "illegal array use";
constexpr char UNDEFINED_VALUE[] = "undefined value";
constexpr char ILLEGAL_POINTER[] = "illegal pointer use";
constexpr char MALFORMED[] = "Malformed variable";
constexpr char MALFORMED_MUL[] = "Variable is malformed";

/// How a variable's kind is typed: as most operators do, as the
/// comparisons do (a Pointer counts as an integer, Undefined is kept), or
/// as mul does (other kinds give its own text).
enum class KindRule
{
    Default,
    Compare,
    Multiply,
};

// One side of an operator after typing. `type` says which payload field counts: `d` for a double
// or float, `s` for a text, `l` for the integer-like types. The text is borrowed: the stack entry
// keeps owning it until FreeTexts runs.
struct Operand
{
    uint32_t type = VM_TYPE_NONE; // effective type
    double d = 0;
    int64_t l = 0; // .i, .l, .b, a Pointer's handle, an Undefined payload word
    char* s = nullptr;
};

// What Compute hands to WriteResult. A text in `s` belongs to the result until it is written to
// the stack, so an error path after Compute has to free it.
struct Result
{
    uint32_t type = VM_TYPE_NONE;
    double d = 0;
    int64_t l = 0;
    char* s = nullptr;
};

/// The texts of one operator.
struct OperatorTexts
{
    const char* error;     // an execution error
    const char* strings;   // a text operand, or null where the operator has no text of its own
    // Must be set for an operator that can divide by zero, because Compute returns this pointer as
    // its error and a null there would read as success.
    const char* divideBy0; // a zero divisor, or null
};

// Bool and float are left out: a bool pairs arithmetically with nothing but another bool (and, or,
// xor), and a float is refused by Compute.
bool IsNumber(uint32_t type)
{
    return type == VM_TYPE_DOUBLE || type == VM_TYPE_INT || type == VM_TYPE_LONG;
}

// Reads the operand of declared type `declared` at `at`; answers an error
// text for a variable whose kind has no operand here.
const char* ReadOperand(uint32_t declared, const uint8_t* at, KindRule rule, bool left, Operand* out)
{
    // Stands as the effective type for every declared type below except a variable, which takes
    // its type from its kind.
    out->type = declared;
    switch (declared) {
    case VM_TYPE_DOUBLE:
        out->d = VmLoad<double>(at);
        return nullptr;
    case VM_TYPE_FLOAT:
        out->d = VmLoad<float>(at);
        return nullptr;
    case VM_TYPE_INT:
    case VM_TYPE_BOOL:
        // Widened with its sign to 64 bits, so later steps can use `l` without asking how wide the
        // entry was.
        out->l = VmLoad<int32_t>(at);
        return nullptr;
    case VM_TYPE_LONG:
        out->l = VmLoad<int64_t>(at);
        return nullptr;
    case VM_TYPE_STRING:
        out->s = VmLoad<char*>(at);
        return nullptr;
    case VM_TYPE_VARIABLE:
        break;
    default:
        // No error is raised here; the missing type makes Compute or Compare refuse the pair
        // afterwards.
        out->type = VM_TYPE_NONE;
        return nullptr;
    }

    ScriptValue value = VmLoadValue(at);
    switch (value.Kind()) {
    case VALUE_REAL:
        out->type = VM_TYPE_DOUBLE;
        out->d = value.real;
        return nullptr;
    case VALUE_STRING:
        out->type = VM_TYPE_STRING;
        out->s = value.str;
        return nullptr;
    case VALUE_INT64:
        out->type = VM_TYPE_LONG;
        out->l = value.i64;
        return nullptr;
    case VALUE_INT32:
        out->type = VM_TYPE_INT;
        out->l = value.i32;
        return nullptr;
    case VALUE_ARRAY:
        // For mul the side matters: an array on the left gives the mul text, one on the right the
        // common array text.
        return rule == KindRule::Multiply && left ? MALFORMED_MUL : ILLEGAL_ARRAY;
    case VALUE_UNDEFINED:
        if (rule != KindRule::Compare)
            return UNDEFINED_VALUE;
        // Differs from each declared type that ReadOperand passes on, so in Compare it can only
        // mean an Undefined variable.
        out->type = TYPE_UNDEFINED;
        out->l = value.i32;
        return nullptr;
    case VALUE_PTR:
        if (rule != KindRule::Compare)
            return ILLEGAL_POINTER;
        out->type = VM_TYPE_INT;
        // Keeps the low 32 bits of the handle, so a pointer is compared as a 32-bit integer.
        out->l = static_cast<int32_t>(value.handle);
        return nullptr;
    default:
        return rule == KindRule::Multiply ? MALFORMED_MUL : MALFORMED;
    }
}

double AsDouble(const Operand& operand)
{
    // Holds for bools too, which Compare relies on. Integers beyond 2^53 in magnitude may be
    // rounded here.
    return operand.type == VM_TYPE_DOUBLE ? operand.d : static_cast<double>(operand.l);
}

// An operand as a 64-bit integer (a double truncated).
int64_t AsLong(const Operand& operand)
{
    return operand.type == VM_TYPE_DOUBLE ? TruncateToInt64(operand.d) : operand.l;
}

// Wrapping integer arithmetic (two's complement, as the processor does).
int32_t Wrap32(int64_t value)
{
    // Keeps the low 32 bits: 2147483648 becomes -2147483648. Going through unsigned types makes
    // the cut well defined.
    return static_cast<int32_t>(static_cast<uint32_t>(static_cast<uint64_t>(value)));
}

int64_t AddWrap(int64_t a, int64_t b)
{
    // Added as unsigned numbers, since signed overflow is undefined in C++ while unsigned
    // arithmetic wraps.
    return static_cast<int64_t>(static_cast<uint64_t>(a) + static_cast<uint64_t>(b));
}

int64_t SubWrap(int64_t a, int64_t b)
{
    return static_cast<int64_t>(static_cast<uint64_t>(a) - static_cast<uint64_t>(b));
}

int64_t MulWrap(int64_t a, int64_t b)
{
    return static_cast<int64_t>(static_cast<uint64_t>(a) * static_cast<uint64_t>(b));
}

// Quotient and remainder that wrap where the processor would trap (the
// most negative number divided by -1).
int64_t Quotient64(int64_t a, int64_t b)
{
    // The divisor must not be 0; Compute checks that first. For -1 the quotient is taken as 0 - a,
    // which leaves the most negative number as it is instead of overflowing.
    return b == -1 ? SubWrap(0, a) : a / b;
}

int32_t Quotient32(int32_t a, int32_t b)
{
    // Negated in 64 bits, where it fits: -2147483648 gives 2147483648, which Wrap32 brings back to
    // -2147483648.
    return b == -1 ? Wrap32(-static_cast<int64_t>(a)) : a / b;
}

int64_t Remainder64(int64_t a, int64_t b)
{
    // A division by -1 leaves no remainder, so the answer is known without the division that would
    // overflow.
    return b == -1 ? 0 : a % b;
}

int32_t Remainder32(int32_t a, int32_t b)
{
    return b == -1 ? 0 : a % b;
}

// The numeric result of a pair: double when either side is a double,
// 32-bit when both are 32-bit, 64-bit otherwise.
uint32_t NumericType(const Operand& left, const Operand& right)
{
    // Both sides must have passed IsNumber. VM_OperatorResultType applies the same rule to
    // declared types, and the two must agree, because the declared type decides how the result is
    // stored.
    if (left.type == VM_TYPE_DOUBLE || right.type == VM_TYPE_DOUBLE)
        return VM_TYPE_DOUBLE;
    if (left.type == VM_TYPE_INT && right.type == VM_TYPE_INT)
        return VM_TYPE_INT;
    return VM_TYPE_LONG;
}

// Makes a result from an integer in the pair's type. With a double in the pair the integer is
// converted back: 5.0 and 3 gives 5 & 3 = 1, stored as 1.0.
Result Number(uint32_t type, int64_t value)
{
    Result result;
    result.type = type;
    if (type == VM_TYPE_DOUBLE)
        result.d = static_cast<double>(value);
    else
        result.l = type == VM_TYPE_INT ? Wrap32(value) : value;
    return result;
}

Result Double(double value)
{
    Result result;
    result.type = VM_TYPE_DOUBLE;
    result.d = value;
    return result;
}

// Shifts a 64-bit value by the low 8 bits of a count: counts of 64 and
// more give 0 (left) or the sign (right).
int64_t Shift64(int64_t value, int64_t count, bool left)
{
    // The count is cut to 8 bits before the range test: 256 becomes 0 and leaves the value
    // unchanged, while -1 becomes 255 and shifts everything out.
    uint32_t bits = static_cast<uint32_t>(count) & 0xFF;
    if (bits >= 64)
        return left ? 0 : (value < 0 ? -1 : 0);
    // Shifted left as unsigned, so bits may pass through the sign position; the right shift keeps
    // the sign.
    return left ? static_cast<int64_t>(static_cast<uint64_t>(value) << bits) : value >> bits;
}

int32_t Shift32(int32_t value, int64_t count, bool left)
{
    // Takes the low 5 bits, unlike Shift64: a count of 32 shifts by 0 and 33 shifts by 1, so no
    // count is out of range.
    uint32_t bits = static_cast<uint32_t>(count) & 31;
    return left ? static_cast<int32_t>(static_cast<uint32_t>(value) << bits) : value >> bits;
}

// Computes `left op right` by the effective pair; answers an error text.
const char* Compute(uint32_t opcode, const Operand& left, const Operand& right, const OperatorTexts& texts, Result* out)
{
    // A float operand is refused for every operator here, whatever the other side is. It can only
    // come from a declared .f, as no variable kind is typed as a float.
    if (left.type == VM_TYPE_FLOAT || right.type == VM_TYPE_FLOAT)
        return texts.error;
    bool strings = left.type == VM_TYPE_STRING || right.type == VM_TYPE_STRING;
    bool numbers = IsNumber(left.type) && IsNumber(right.type);
    // Means something only when `numbers` is true; the text and bool cases set their own result
    // type.
    uint32_t type = numbers ? NumericType(left, right) : VM_TYPE_NONE;

    switch (opcode) {
    case VM_OP_ADD:
    case VM_OP_SUB:
        if (numbers) {
            bool add = opcode == VM_OP_ADD;
            // The integer case works in 64 bits and lets Number cut the sum to the pair's width:
            // for two .i operands, 2147483647 + 1 ends as -2147483648.
            if (type == VM_TYPE_DOUBLE)
                *out = Double(add ? AsDouble(left) + AsDouble(right) : AsDouble(left) - AsDouble(right));
            else
                *out = Number(type, add ? AddWrap(left.l, right.l) : SubWrap(left.l, right.l));
            return nullptr;
        }
        // Two texts can be added, but a text and a number can't: that pair leaves the switch and
        // gets the operator's error.
        if (opcode == VM_OP_ADD && left.type == VM_TYPE_STRING && right.type == VM_TYPE_STRING) {
            out->type = VM_TYPE_STRING;
            out->s = ConcatStrings(left.s, right.s);
            // A null from ConcatStrings is replaced, so that null isn't stored as the sum of two
            // texts.
            if (out->s == nullptr)
                out->s = DuplicateString("");
            return nullptr;
        }
        break;

    case VM_OP_MUL:
        if (numbers) {
            if (type == VM_TYPE_DOUBLE)
                *out = Double(AsDouble(left) * AsDouble(right));
            else
                *out = Number(type, MulWrap(left.l, right.l));
            return nullptr;
        }
        // Repeats the text on the right as often as the number on the left says; a double count is
        // truncated, so 2.9 asks for 2 copies. The order matters, and a 64-bit count is not
        // accepted: both the swapped pair and a .l count end in the error below.
        if ((left.type == VM_TYPE_DOUBLE || left.type == VM_TYPE_INT) && right.type == VM_TYPE_STRING) {
            out->type = VM_TYPE_STRING;
            out->s = RepeatString(right.s, AsLong(left));
            return nullptr;
        }
        return texts.error;

    case VM_OP_DIV:
    case VM_OP_MOD:
        if (numbers) {
            // The divisor's own type picks the test: a double of magnitude below 1e-10 counts as
            // zero, so 1e-11 is refused, while an integer must be exactly 0. This also keeps zero
            // away from the integer helpers.
            if (right.type == VM_TYPE_DOUBLE ? std::fabs(right.d) < DIVISOR_EPSILON : right.l == 0)
                return texts.divideBy0;
            bool divide = opcode == VM_OP_DIV;
            // One double makes the whole operation floating-point. fmod takes the sign of the
            // dividend, as the integer remainder does: -7 mod 3 is -1 either way.
            if (type == VM_TYPE_DOUBLE) {
                double a = AsDouble(left);
                double b = AsDouble(right);
                *out = Double(divide ? a / b : std::fmod(a, b));
            } else if (type == VM_TYPE_INT) {
                // Loses nothing, since an .i operand was read from 32 bits; it picks the 32-bit
                // helper, whose result wraps at that width.
                auto a = static_cast<int32_t>(left.l);
                auto b = static_cast<int32_t>(right.l);
                *out = Number(type, divide ? Quotient32(a, b) : Remainder32(a, b));
            } else {
                *out = Number(type, divide ? Quotient64(left.l, right.l) : Remainder64(left.l, right.l));
            }
            return nullptr;
        }
        break;

    case VM_OP_REM:
        // Answers the whole quotient, cut toward zero, and not the remainder; MOD gives that.
        if (numbers) {
            // This pair divides in 32 bits and answers a double: 7 by 2.5 truncates the divisor to
            // 2, and 7 / 2 = 3 becomes 3.0.
            if (left.type == VM_TYPE_INT && right.type == VM_TYPE_DOUBLE) {
                int32_t divisor = TruncateToInt32(right.d);
                // Tested after truncation, so a divisor such as 0.5 is reported as a division by
                // zero here, though DIV would accept it.
                if (divisor == 0)
                    return texts.divideBy0;
                *out = Double(Quotient32(static_cast<int32_t>(left.l), divisor));
                return nullptr;
            }
            // Other pairs truncate both sides to 64 bits before dividing: 7.9 by 2 becomes 7 / 2 =
            // 3, stored as 3.0 because the pair has a double.
            int64_t divisor = AsLong(right);
            if (divisor == 0)
                return texts.divideBy0;
            if (type == VM_TYPE_INT)
                *out = Number(type, Quotient32(static_cast<int32_t>(left.l), static_cast<int32_t>(divisor)));
            else
                *out = Number(type, Quotient64(AsLong(left), divisor));
            return nullptr;
        }
        break;

    case VM_OP_AND:
    case VM_OP_OR:
    case VM_OP_XOR:
        // Two bools are combined as truth values, and the answer is 0 or 1. AND and OR take the
        // word 1 as true; XOR takes each nonzero word as true.
        if (left.type == VM_TYPE_BOOL && right.type == VM_TYPE_BOOL) {
            bool value = opcode == VM_OP_AND  ? left.l == 1 && right.l == 1
                         : opcode == VM_OP_OR ? left.l == 1 || right.l == 1
                                              : (left.l == 0) != (right.l == 0);
            out->type = VM_TYPE_BOOL;
            out->l = value ? 1 : 0;
            return nullptr;
        }
        // Doubles are truncated before the bits are combined, and the result goes back to the
        // pair's type. A bool with a number isn't covered by either case and ends in an error.
        if (numbers) {
            int64_t a = AsLong(left);
            int64_t b = AsLong(right);
            *out = Number(type, opcode == VM_OP_AND ? (a & b) : opcode == VM_OP_OR ? (a | b) : (a ^ b));
            return nullptr;
        }
        break;

    case VM_OP_SHL:
    case VM_OP_SHR:
        if (numbers) {
            bool toLeft = opcode == VM_OP_SHL;
            int64_t count = AsLong(right);
            // The width follows both sides. With .i operands, 1 shl 33 uses the count 33 & 31 = 1
            // and gives 2; with a .l count the same shift runs in 64 bits and gives 8589934592.
            if (left.type == VM_TYPE_INT && right.type != VM_TYPE_LONG) {
                int32_t shifted = Shift32(static_cast<int32_t>(left.l), count, toLeft);
                *out = right.type == VM_TYPE_DOUBLE ? Double(shifted) : Number(VM_TYPE_INT, shifted);
            } else {
                *out = Number(type, Shift64(AsLong(left), count, toLeft));
            }
            return nullptr;
        }
        break;

    default:
        return texts.error;
    }
    // Reached by pairs the operator doesn't take. The text about strings is used when a side is a
    // text and the operator has such a message; otherwise the general error is.
    return strings && texts.strings != nullptr ? texts.strings : texts.error;
}

// Writes the result entry ending at `base` (where the left operand ended);
// answers the new stack pointer.
uint8_t* WriteResult(uint8_t* base, uint32_t declared, const Result& result)
{
    // Results are placed to end at `base`, so the stack pointer comes out right for each size.
    // With an .i on top of a .d at S, `base` is S + 12 and the .d result goes to S + 4. The slot
    // can overlap both operands, so they must have been read before this.
    switch (declared) {
    case VM_TYPE_VARIABLE: {
        uint8_t* slot = base - sizeof(ScriptValue);
        // The middle word stays as it was.
        ScriptValue value = VmLoadValue(slot);
        // Clears all eight payload bytes first, so a 32-bit result doesn't keep half of an old
        // payload beside it.
        value.i64 = 0;
        switch (result.type) {
        case VM_TYPE_DOUBLE:
            value.real = result.d;
            value.kind = VALUE_REAL;
            break;
        case VM_TYPE_INT:
            value.i32 = static_cast<int32_t>(result.l);
            value.kind = VALUE_INT32;
            break;
        case VM_TYPE_LONG:
            value.i64 = result.l;
            value.kind = VALUE_INT64;
            break;
        // Only a text gets here: a bool result needs two declared bools, and such a pair isn't
        // stored as a variable.
        default:
            value.str = result.s;
            value.kind = VALUE_STRING;
            break;
        }
        VmStoreValue(slot, value);
        return slot;
    }
    case VM_TYPE_DOUBLE:
        VmStore(base - 8, result.type == VM_TYPE_DOUBLE ? result.d : static_cast<double>(result.l));
        return base - 8;
    case VM_TYPE_LONG:
        VmStore<int64_t>(base - 8, result.l);
        return base - 8;
    case VM_TYPE_STRING:
        VmStore(base - sizeof(char*), result.s);
        return base - sizeof(char*);
    // Covers .i and .b, which both take one 4-byte word.
    default:
        VmStore<int32_t>(base - 4, static_cast<int32_t>(result.l));
        return base - 4;
    }
}

// Frees the texts the two operands held (once when both hold the same).
void FreeTexts(const Operand& left, const Operand& right)
{
    // Runs after a successful operator, when the operand entries are about to be replaced. After
    // an error it must not run, since the entries stay on the stack and still own their texts.
    if (left.type == VM_TYPE_STRING)
        FreeMemory(left.s);
    if (right.type == VM_TYPE_STRING && right.s != left.s)
        FreeMemory(right.s);
}

// Shared path of the arithmetic operators: reads both sides, computes, then frees the operand
// texts and writes the result. An error returns `sp` unchanged with both entries still in place,
// as the handler contract asks.
uint8_t* Binary(uint32_t word, uint8_t* sp, VmContext* ctx, KindRule rule, const OperatorTexts& texts)
{
    uint32_t t1 = VM_Type1(word);
    uint32_t t2 = VM_Type2(word);
    // The right operand (T1) was pushed last and lies at `sp`; the left one (T2) starts where it
    // ends.
    uint8_t* leftAt = sp + VmStackSize(t1);
    Operand right, left;
    // The right side is read first, so when both variables are unfit the right one's error is
    // reported.
    const char* error = ReadOperand(t1, sp, rule, false, &right);
    if (error == nullptr)
        error = ReadOperand(t2, leftAt, rule, true, &left);
    uint32_t opcode = VM_Opcode(word);
    // Taken from the declared types, not the effective ones, so the stack changes by the amount
    // the verifier worked out, whatever kind a variable holds.
    uint32_t declared = VM_OperatorResultType(opcode, t2, t1);
    Result result;
    if (error == nullptr)
        error = Compute(opcode, left, right, texts, &result);
    // Without a declared result there is no size to write, so the pair fails even if Compute gave
    // an answer.
    if (error == nullptr && declared == VM_TYPE_NONE)
        error = texts.error;
    if (error != nullptr) {
        // A text already made by Compute has no stack entry to own it, so it is freed before
        // leaving.
        if (result.type == VM_TYPE_STRING)
            FreeMemory(result.s);
        VmError(ctx, "%s", error);
        return sp;
    }
    FreeTexts(left, right);
    // The base is the end of the left entry, the higher of the two, so both operands are popped at
    // once.
    return WriteResult(leftAt + VmStackSize(t2), declared, result);
}

// Two texts compared byte by byte as unsigned characters; a null text
// equals a null or empty one and is greater than any other.
int CompareTexts(const char* left, const char* right)
{
    if (left == nullptr)
        return right == nullptr || *right == '\0' ? 0 : 1;
    if (right == nullptr)
        return *left == '\0' ? 0 : -1;
    // Only the sign counts for the caller. The order is that of byte values, so "Z" (90) comes
    // before "a" (97).
    return std::strcmp(left, right);
}

// The exact difference of two integers, as a double.
double IntegerDifference(int64_t left, int64_t right)
{
    // 128 bits hold the difference of any two 64-bit numbers. Subtracting first also keeps small
    // gaps: 9007199254740993 and 9007199254740992 differ by 1 here, but would be equal if each
    // became a double beforehand.
    return static_cast<double>(static_cast<__int128>(left) - static_cast<__int128>(right));
}

// The comparison's answer for a pair; false when the pair has none.
bool Compare(uint32_t opcode, const Operand& left, const Operand& right, bool* answer)
{
    uint32_t a = left.type;
    uint32_t b = right.type;
    bool aUndefined = a == TYPE_UNDEFINED;
    bool bUndefined = b == TYPE_UNDEFINED;
    // Two Undefined values are compared by the low payload word, so they are equal when those
    // words are.
    if (aUndefined && bUndefined) {
        *answer = VmJudge(opcode, IntegerDifference(static_cast<int32_t>(left.l), static_cast<int32_t>(right.l)));
        return true;
    }
    // Undefined against anything else is just unequal: sne answers true and the other five
    // comparisons false.
    if (aUndefined || bUndefined) {
        *answer = opcode == VM_OP_SNE;
        return true;
    }
    // A double on either side makes this a floating-point difference; two integers use the exact
    // one. Both are then judged with the epsilon in VmJudge.
    if (IsNumber(a) && IsNumber(b)) {
        double difference = a == VM_TYPE_DOUBLE || b == VM_TYPE_DOUBLE ? AsDouble(left) - AsDouble(right)
                                                                       : IntegerDifference(left.l, right.l);
        *answer = VmJudge(opcode, difference);
        return true;
    }
    bool aSmall = a == VM_TYPE_INT || a == VM_TYPE_BOOL;
    bool bSmall = b == VM_TYPE_INT || b == VM_TYPE_BOOL;
    // At least one side is a bool here, since two .i operands were handled above. The words are
    // compared as they are, so a bool word of 2 isn't equal to 1.
    if (aSmall && bSmall) {
        *answer = VmJudge(opcode, IntegerDifference(left.l, right.l));
        return true;
    }
    // The difference is truncated before it is judged: 1.9 against a bool of 1 leaves 0.9, which
    // becomes 0 and counts as equal.
    if ((a == VM_TYPE_DOUBLE && b == VM_TYPE_BOOL) || (a == VM_TYPE_BOOL && b == VM_TYPE_DOUBLE)) {
        *answer = VmJudge(opcode, TruncateToInt32(AsDouble(left) - AsDouble(right)));
        return true;
    }
    // The text counts as 1 when its pointer isn't null, and its characters aren't looked at. The
    // next case does the same with the sides swapped.
    if (a == VM_TYPE_BOOL && b == VM_TYPE_STRING) {
        *answer = VmJudge(opcode, static_cast<double>(left.l - (right.s != nullptr ? 1 : 0)));
        return true;
    }
    if (a == VM_TYPE_STRING && b == VM_TYPE_BOOL) {
        *answer = VmJudge(opcode, static_cast<double>((left.s != nullptr ? 1 : 0) - right.l));
        return true;
    }
    if (a == VM_TYPE_STRING && b == VM_TYPE_STRING) {
        // Texts are judged by the sign alone, without the epsilon used for numbers.
        int sign = CompareTexts(left.s, right.s);
        switch (opcode) {
        case VM_OP_SLT:
            *answer = sign < 0;
            break;
        case VM_OP_SLE:
            *answer = sign <= 0;
            break;
        case VM_OP_SEQ:
            *answer = sign == 0;
            break;
        case VM_OP_SNE:
            *answer = sign != 0;
            break;
        case VM_OP_SGE:
            *answer = sign >= 0;
            break;
        default:
            *answer = sign > 0;
            break;
        }
        return true;
    }
    // Pairs left over include a text with a number and a bool with a .l; DoSet reports them as an
    // invalid comparison.
    return false;
}

// The texts of the two-operand operators, by opcode.
const OperatorTexts& TextsOf(uint32_t opcode)
{
    // add and mul accept some text operands and have no message of their own for the rest, so
    // Compute falls back to their general error. The last text is set for div, rem and mod, the
    // operators whose cases return it.
    static const OperatorTexts add{"DoAdd :: Execution Error", nullptr, nullptr};
    static const OperatorTexts sub{"DoSub:: Execution Error",
                                   "DoSub :: Execution Engine - Cannot operate on string type", nullptr};
    static const OperatorTexts mul{"DoMul :: Execution Error", nullptr, nullptr};
    static const OperatorTexts div{"DoDiv :: Execution Error",
                                   "DoDiv :: Execution Engine - Cannot operate on string type",
                                   "DoDiv :: Divide by zero"};
    static const OperatorTexts rem{"DoRem :: Execution Error",
                                   "DoRem :: Execution Engine - Cannot operate on string type",
                                   "DoRem :: Divide by zero"};
    static const OperatorTexts mod{"DoMod :: Execution Error",
                                   "DoMod :: Execution Engine - Cannot operate on string type",
                                   "DoMod :: Divide by zero"};
    static const OperatorTexts bitAnd{"DoAnd :: Execution Error",
                                      "DoAnd :: Execution Engine - Cannot operate on string type", nullptr};
    static const OperatorTexts bitOr{"DoOr :: Execution Error",
                                     "DoOr :: Execution Engine - Cannot operate on string type", nullptr};
    static const OperatorTexts bitXor{"DoXor :: Execution Error",
                                      "DoXor :: Execution Engine - Cannot operate on string type", nullptr};
    static const OperatorTexts shl{"DoShl :: Execution Error",
                                   "DoShl :: Execution Engine - Cannot operate on string type", nullptr};
    static const OperatorTexts shr{"DoShr :: Execution Error",
                                   "DoShr :: Execution Engine - Cannot operate on string type", nullptr};
    switch (opcode) {
    case VM_OP_ADD:
        return add;
    case VM_OP_SUB:
        return sub;
    case VM_OP_MUL:
        return mul;
    case VM_OP_DIV:
        return div;
    case VM_OP_REM:
        return rem;
    case VM_OP_MOD:
        return mod;
    case VM_OP_AND:
        return bitAnd;
    case VM_OP_OR:
        return bitOr;
    case VM_OP_XOR:
        return bitXor;
    case VM_OP_SHL:
        return shl;
    default:
        return shr;
    }
}

// Every two-operand operator but the comparisons.
uint8_t* Arithmetic(uint32_t word, uint8_t* sp, VmContext* ctx)
{
    uint32_t opcode = VM_Opcode(word);
    // The opcode is read from the word again, which lets the handlers below forward here
    // unchanged. mul alone has its own wording for variables it can't use.
    return Binary(word, sp, ctx, opcode == VM_OP_MUL ? KindRule::Multiply : KindRule::Default, TextsOf(opcode));
}

} // namespace

// Must accept the same pairs as Compute and give the same types: WriteResult picks the payload
// field and the size by this answer, and the verifier plans the stack with it.
uint32_t VM_OperatorResultType(uint32_t opcode, uint32_t left, uint32_t right)
{
    bool known = left <= VM_TYPE_STRING && right <= VM_TYPE_STRING && left != VM_TYPE_FLOAT && right != VM_TYPE_FLOAT;
    if (!known)
        return VM_TYPE_NONE;
    // Relies on the six comparison opcodes being consecutive, 0x11 to 0x16.
    if (opcode >= VM_OP_SLT && opcode <= VM_OP_SGT)
        return VM_TYPE_BOOL;
    if (left == VM_TYPE_VARIABLE || right == VM_TYPE_VARIABLE) {
        uint32_t partner = left == VM_TYPE_VARIABLE ? right : left;
        // A variable's kind isn't known from the word, so the result is declared a variable and a
        // bad kind is found when the instruction runs. A bool partner has no result, because no
        // variable kind is typed as a bool.
        return partner == VM_TYPE_BOOL ? VM_TYPE_NONE : VM_TYPE_VARIABLE;
    }
    if (IsNumber(left) && IsNumber(right)) {
        if (left == VM_TYPE_INT && right == VM_TYPE_INT)
            return VM_TYPE_INT;
        return left == VM_TYPE_DOUBLE || right == VM_TYPE_DOUBLE ? VM_TYPE_DOUBLE : VM_TYPE_LONG;
    }
    if (opcode == VM_OP_ADD && left == VM_TYPE_STRING && right == VM_TYPE_STRING)
        return VM_TYPE_STRING;
    if (opcode == VM_OP_MUL && (left == VM_TYPE_DOUBLE || left == VM_TYPE_INT) && right == VM_TYPE_STRING)
        return VM_TYPE_STRING;
    if ((opcode == VM_OP_AND || opcode == VM_OP_OR || opcode == VM_OP_XOR) && left == VM_TYPE_BOOL &&
        right == VM_TYPE_BOOL)
        return VM_TYPE_BOOL;
    return VM_TYPE_NONE;
}

uint8_t* DoAdd(uint32_t word, uint8_t* sp, const uint8_t*, VmContext* ctx)
{
    return Arithmetic(word, sp, ctx);
}

uint8_t* DoSub(uint32_t word, uint8_t* sp, const uint8_t*, VmContext* ctx)
{
    return Arithmetic(word, sp, ctx);
}

uint8_t* DoMul(uint32_t word, uint8_t* sp, const uint8_t*, VmContext* ctx)
{
    return Arithmetic(word, sp, ctx);
}

uint8_t* DoDiv(uint32_t word, uint8_t* sp, const uint8_t*, VmContext* ctx)
{
    return Arithmetic(word, sp, ctx);
}

uint8_t* DoRem(uint32_t word, uint8_t* sp, const uint8_t*, VmContext* ctx)
{
    return Arithmetic(word, sp, ctx);
}

uint8_t* DoMod(uint32_t word, uint8_t* sp, const uint8_t*, VmContext* ctx)
{
    return Arithmetic(word, sp, ctx);
}

uint8_t* DoAnd(uint32_t word, uint8_t* sp, const uint8_t*, VmContext* ctx)
{
    return Arithmetic(word, sp, ctx);
}

uint8_t* DoOr(uint32_t word, uint8_t* sp, const uint8_t*, VmContext* ctx)
{
    return Arithmetic(word, sp, ctx);
}

uint8_t* DoXor(uint32_t word, uint8_t* sp, const uint8_t*, VmContext* ctx)
{
    return Arithmetic(word, sp, ctx);
}

uint8_t* DoShl(uint32_t word, uint8_t* sp, const uint8_t*, VmContext* ctx)
{
    return Arithmetic(word, sp, ctx);
}

uint8_t* DoShr(uint32_t word, uint8_t* sp, const uint8_t*, VmContext* ctx)
{
    return Arithmetic(word, sp, ctx);
}

// Follows the same steps as Binary, but with the comparison typing of variables and a result that
// is a 4-byte bool for every pair it accepts.
uint8_t* DoSet(uint32_t word, uint8_t* sp, const uint8_t*, VmContext* ctx)
{
    uint32_t t1 = VM_Type1(word);
    uint32_t t2 = VM_Type2(word);
    uint8_t* leftAt = sp + VmStackSize(t1);
    Operand right, left;
    const char* error = ReadOperand(t1, sp, KindRule::Compare, false, &right);
    if (error == nullptr)
        error = ReadOperand(t2, leftAt, KindRule::Compare, true, &left);
    bool answer = false;
    if (error == nullptr && !Compare(VM_Opcode(word), left, right, &answer))
        error = "DoSet :: Invalid comparison type";
    if (error != nullptr) {
        VmError(ctx, "%s", error);
        return sp;
    }
    // Has to wait until Compare has read the characters.
    FreeTexts(left, right);
    // The answer takes the last four bytes of the left entry. For two variables at S the entries
    // end at S + 32, so the bool lies at S + 28.
    uint8_t* slot = leftAt + VmStackSize(t2) - 4;
    VmStore<int32_t>(slot, answer ? 1 : 0);
    return slot;
}

uint8_t* DoNeg(uint32_t word, uint8_t* sp, const uint8_t*, VmContext* ctx)
{
    // The word still carries the neg opcode, by which DoNot tells the two apart.
    return DoNot(word, sp, nullptr, ctx);
}

// neg and not share one handler: both work in place on the top entry.
uint8_t* DoNot(uint32_t word, uint8_t* sp, const uint8_t*, VmContext* ctx)
{
    uint32_t opcode = VM_Opcode(word);
    bool neg = opcode == VM_OP_NEG;
    const char* stringText = neg ? "DoNeg :: Execution Engine - Cannot operate on string type"
                                 : "DoNot :: Execution Engine - Cannot operate on string type";
    switch (VM_Type1(word)) {
    case VM_TYPE_DOUBLE: {
        double value = VmLoad<double>(sp);
        // Subtracting from -0.0 turns 0.0 into -0.0, where 0.0 - 0.0 would give 0.0. For not, the
        // value is truncated first: 5.7 becomes 5, and ~5 is stored as -6.0.
        VmStore(sp, neg ? -0.0 - value : static_cast<double>(~TruncateToInt64(value)));
        return sp;
    }
    case VM_TYPE_FLOAT: {
        float value = VmLoad<float>(sp);
        VmStore(sp, neg ? -0.0f - value : static_cast<float>(~TruncateToInt32(value)));
        return sp;
    }
    case VM_TYPE_INT:
        // The negation is done in 64 bits and cut back, so -2147483648 stays itself instead of
        // overflowing.
        VmStore<int32_t>(sp, neg ? Wrap32(-static_cast<int64_t>(VmLoad<int32_t>(sp))) : ~VmLoad<int32_t>(sp));
        return sp;
    case VM_TYPE_BOOL:
        // not gives 0 or 1, with each nonzero word counting as true, while neg works on the word
        // as a number and turns 1 into -1.
        VmStore<int32_t>(sp, neg ? Wrap32(-static_cast<int64_t>(VmLoad<int32_t>(sp))) : VmLoad<int32_t>(sp) == 0);
        return sp;
    case VM_TYPE_LONG:
        VmStore<int64_t>(sp, neg ? SubWrap(0, VmLoad<int64_t>(sp)) : ~VmLoad<int64_t>(sp));
        return sp;
    case VM_TYPE_STRING:
        // The entry keeps its text, since the stack is left as it was.
        VmError(ctx, "%s", stringText);
        return sp;
    case VM_TYPE_VARIABLE:
        break;
    default:
        // Type codes without a case leave the stack untouched and report no error.
        return sp;
    }

    // Works on a copy and changes the payload alone, so the kind and the middle word go back as
    // they were read.
    ScriptValue value = VmLoadValue(sp);
    const char* error = nullptr;
    switch (value.Kind()) {
    case VALUE_REAL:
        value.real = neg ? -0.0 - value.real : static_cast<double>(~TruncateToInt64(value.real));
        break;
    case VALUE_INT32:
        value.i32 = neg ? Wrap32(-static_cast<int64_t>(value.i32)) : ~value.i32;
        break;
    case VALUE_INT64:
        value.i64 = neg ? SubWrap(0, value.i64) : ~value.i64;
        break;
    case VALUE_STRING:
        error = stringText;
        break;
    case VALUE_ARRAY:
        error = ILLEGAL_ARRAY;
        break;
    case VALUE_UNDEFINED:
        // The two operators report Undefined with different texts, and pointers likewise: neg
        // names the cause, not calls the variable malformed.
        error = neg ? UNDEFINED_VALUE : MALFORMED;
        break;
    case VALUE_PTR:
        error = neg ? ILLEGAL_POINTER : MALFORMED;
        break;
    default:
        error = MALFORMED;
        break;
    }
    if (error != nullptr) {
        VmError(ctx, "%s", error);
        return sp;
    }
    // Reached only without an error, so a variable that can't be negated or inverted stays on the
    // stack unchanged.
    VmStoreValue(sp, value);
    return sp;
}
