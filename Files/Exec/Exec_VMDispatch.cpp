// The byte-code machine's dispatch loop.
//
// A block runs from its decoded form: on its first run (it was verified
// before) each instruction becomes one operation record holding what its
// word and operand say (sizes, the variable, the branch target's record),
// and the loop steps from record to record with no check per instruction.
// The instructions met most often are done in place for their common forms
// (small pushes, the locals and argument registers of a script, elements
// of local arrays, whole variables of self and the globals, arithmetic and
// comparisons of numbers, branches, and the script calls and returns that
// need no trace, profile or debugger, no stack growth and no release); they
// behave exactly as their handlers do and never report an error. Every
// other instruction and form goes to its handler with the context brought
// up to date first.
//
// While the remote debugger's hooks are installed the loop reads the code
// words themselves instead, one instruction at a time through the
// handlers, so that its polls and the breakpoints it writes into the code
// take effect.
#include "Files/Code/Code_Array.h"
#include "Files/Exec/Exec_Function.h"
#include "Files/Exec/Exec_Object.h"
#include "Files/Exec/Exec_VMBuffer.h"
#include "Files/Exec/Exec_VMInternal.h"
#include "Files/Exec/Exec_VMVerify.h"
#include "Files/Exec/Script_Main.h"
#include "Files/Variable/Store/Variable_List.h"
#include "Files/Variable/Store/Variable_Names.h"
#include "Platform/Profiler.h"
#include "Platform/RunState.h"

#include <cstddef>
#include <cstdint>
#include <vector>

namespace {

/// The variable-reference bits of a variable whose instance is the
/// immediate (not an instance id), with and without an array index.
constexpr uint32_t REFERENCE_FORM_MASK = VM_REF_NO_INDEX | VM_REF_IMMEDIATE | VM_REF_INSTANCE_ID;
constexpr uint32_t WHOLE_REFERENCE = VM_REF_NO_INDEX | VM_REF_IMMEDIATE;
constexpr uint32_t ELEMENT_REFERENCE = VM_REF_IMMEDIATE;
/// An element of a variable whose instance is the .i entry below the index.
constexpr uint32_t STACK_ELEMENT_REFERENCE = 0;
/// The size of that instance entry.
constexpr int32_t STACK_INSTANCE_SIZE = 4;

/// Kinds whose values own nothing and copy as their 16 bytes: Real, Int64,
/// Int32 and Pointer.
constexpr uint32_t BYTE_COPY_KINDS = (1u << VALUE_REAL) | (1u << VALUE_INT64) | (1u << VALUE_INT32) | (1u << VALUE_PTR);

inline bool CopiesAsBytes(const ScriptValue& value)
{
    uint32_t kind = value.kind & VALUE_KIND_MASK;
    return kind < 32 && ((BYTE_COPY_KINDS >> kind) & 1) != 0;
}

/// The kind word of an entry of type .v at `at`.
inline uint32_t KindWordAt(const uint8_t* at)
{
    return VmLoad<uint32_t>(at + offsetof(ScriptValue, kind));
}

/// What an operation record does.
enum class OpKind : uint8_t
{
    Handler,          // the instruction's handler
    End,              // the end of the block
    PushWord,         // push of 4 bytes (push.e, .i, .b, .f)
    PushDouble,       // push of 8 bytes (push.d, .l)
    PushLocal,        // push.v of a whole local
    PushArgument,     // push.v of an argument register as self's argumentN
    PushElement,      // push.v of an element of a local array
    PushStackElement, // push.v of an element, the instance on the stack: of a local array
    PopLocal,         // pop.v.v, pop.v.d or pop.v.i into a whole local
    PopElement,       // pop.v.v into an element of a local array
    PopStackElement,  // pop.v.v into an element, the instance on the stack: of a local array
    PushSelf,         // push.v of a whole user variable of self
    PushGlobal,       // push.v of a whole global
    PushDefault,      // push.v of a whole user variable of the default target (global when declared, else self)
    PopSelf,          // pop.v.v, pop.v.d or pop.v.i into a whole user variable of self
    PopGlobal,        // the same into a whole global
    PopDefault,       // the same into a whole user variable of the default target
    Arithmetic,       // add, sub, mul over .d, .i and .v
    ArithmeticVV,     // add, sub, mul: .v with .v
    ArithmeticIV,     // add, sub, mul: left .v, right .i
    Compare,          // slt .. sgt over .d, .i and .v
    CompareVV,        // slt .. sgt: .v with .v
    CompareIV,        // slt .. sgt: left .v, right .i
    Branch,           // b
    BranchTrue,       // bt
    BranchFalse,      // bf
    IntToVar,         // conv.i.v
    VarToInt,         // conv.v.i
    Discard,          // popz of a number
    DiscardVar,       // popz.v
    CallScript,       // call of a script by id
    ReturnValue,      // ret.v
    // The first record of a run of records done as one; the records after
    // it stay as they are (a branch may lead to them).
    ArgumentArithmetic,    // push.v self.argumentN, push of an integer, add/sub/mul .i.v
    ArgumentCompareBranch, // push.v self.argumentN, push of an integer, slt .. sgt .i.v, bt or bf
    LocalCompareBranch,    // push.v local.x, push of an integer, slt .. sgt .i.v, bt or bf
    LocalArithmeticStore,  // push.v local.x, push of an integer, add/sub/mul .i.v, pop.v.v local.y
    LocalIndexPush,        // push.v local.i, conv.v.i, push.v local.a[]
    LocalIndexPop,         // push.v local.i, conv.v.i, pop.v.v local.a[]
    StackLocalIndexPush,   // push of the local code, push.v local.i, conv.v.i, push.v of an element on the stack
    StackLocalIndexPop,    // push of the local code, push.v local.i, conv.v.i, pop.v.v of an element on the stack
    ArgumentReturn,        // push.v self.argumentN, ret.v
    // push.v local.x, an element at a local's index (one of the two runs
    // above), add/sub/mul .v.v, pop.v.v local.y
    LocalElementArithmetic,
    // push.v local.x, then a store into an element at a local's index (one
    // of the two runs above)
    LocalElementStore,
    // A loop's step and its jump back: push.v local.x, push of an integer,
    // add/sub/mul .i.v, pop.v.v local.y, b to a LocalCompareBranch on y
    LocalStepLoop,
    // ArgumentArithmetic of add or sub, the integer added (negated for sub)
    // in the record's target: sub of 0 stays ArgumentArithmetic (x - 0 and
    // x + 0 differ for x = -0), and so does sub of the least integer.
    ArgumentAddSub,
};

/// One instruction, decoded.
struct Op
{
    OpKind kind = OpKind::Handler;
    uint8_t opcode = 0;
    uint8_t t1 = 0; // first type (the right operand)
    uint8_t t2 = 0; // second type (the left operand)
    uint32_t word = 0;
    int32_t offset = 0; // byte offset of the instruction
    int32_t target = 0; // record index of a branch target
    union
    {
        int32_t i;    // a pushed word, a variable id, an argument register, a size
        int64_t bits; // a pushed double or 64-bit integer
    } value = {0};
};

/// The locals a run on an element at a local's index works on (`y = x op
/// a[i]`, `a[i] = x`), their ids read from its records at decode, and the
/// nodes they were last found at. The nodes hold while the locals' stamp
/// is the one they were found under; another list, or the list cleared
/// since, finds them again.
struct LocalRun
{
    enum
    {
        X,     // the local read
        INDEX, // the local holding the index
        ARRAY, // the local holding the array
        STORE, // the local stored (y of `y = x op a[i]`)
        COUNT,
    };
    int32_t ids[COUNT] = {};
    int32_t length = 0; // the records the run covers
    uint8_t opcode = 0; // the operation of `y = x op a[i]`
    uint64_t stamp = 0; // the locals' stamp the nodes were found under; 0 none
    VariableNode* nodes[COUNT] = {};
};

} // namespace

/// The decoded form of a block: one record per instruction in code order,
/// then the end; per code word the index of the record of the instruction
/// starting there (-1 inside an instruction); per script call (its
/// record's target) what it remembers of the callee, and per run on an
/// element at a local's index (its record's target) its locals.
struct VmOps
{
    std::vector<Op> ops;
    std::vector<int32_t> indexAt;
    mutable std::vector<VmCallee> callees;
    mutable std::vector<LocalRun> localRuns;
    uint32_t argumentIdsStamp = 0; // Exec.VmArgumentIdsStamp when decoded
};

namespace {

bool IsQuickNumberType(uint32_t type)
{
    return type == VM_TYPE_DOUBLE || type == VM_TYPE_INT || type == VM_TYPE_VARIABLE;
}

// Whether a reference's immediate instance reads variable `id` of self:
// self itself, or the default target (global when declared global, else
// self) on a built-in variable, which is never a declared global.
bool IsSelf(int32_t immediate, int32_t id)
{
    return immediate == CODE_SELF || (immediate == CODE_GLOBAL_OR_SELF && id < VARIABLE_ID_BUILTIN_LIMIT);
}

// The record of one instruction (its branch target still as an offset).
Op Decode(const uint8_t* code, int32_t offset)
{
    Op op;
    op.word = VmLoad<uint32_t>(code + offset);
    op.offset = offset;
    op.opcode = static_cast<uint8_t>(VM_Opcode(op.word));
    op.t1 = static_cast<uint8_t>(VM_Type1(op.word));
    op.t2 = static_cast<uint8_t>(VM_Type2(op.word));
    const uint8_t* operand = code + offset + 4;
    int32_t immediate = VM_ImmediateSigned(op.word);

    switch (op.opcode) {
    case VM_OP_PUSH:
        switch (op.t1) {
        case VM_TYPE_NONE:
            op.kind = OpKind::PushWord;
            op.value.i = immediate;
            break;
        case VM_TYPE_INT:
        case VM_TYPE_BOOL:
        case VM_TYPE_FLOAT:
            op.kind = OpKind::PushWord;
            op.value.i = VmLoad<int32_t>(operand);
            break;
        case VM_TYPE_DOUBLE:
        case VM_TYPE_LONG:
            op.kind = OpKind::PushDouble;
            op.value.bits = VmLoad<int64_t>(operand);
            break;
        case VM_TYPE_VARIABLE: {
            uint32_t reference = VmLoad<uint32_t>(operand);
            auto id = static_cast<int32_t>(reference & VM_REF_VARIABLE_MASK);
            uint32_t form = reference & REFERENCE_FORM_MASK;
            if (form == WHOLE_REFERENCE && immediate == CODE_LOCAL) {
                op.kind = OpKind::PushLocal;
                op.value.i = id;
            } else if (form == ELEMENT_REFERENCE && immediate == CODE_LOCAL) {
                op.kind = OpKind::PushElement;
                op.value.i = id;
            } else if (form == STACK_ELEMENT_REFERENCE) {
                op.kind = OpKind::PushStackElement;
                op.value.i = id;
            } else if (form == WHOLE_REFERENCE && IsSelf(immediate, id) && VmArgumentRegister(id) >= 0) {
                op.kind = OpKind::PushArgument;
                op.value.i = VmArgumentRegister(id);
            } else if (form == WHOLE_REFERENCE && id >= VARIABLE_ID_BUILTIN_LIMIT) {
                op.kind = immediate == CODE_SELF             ? OpKind::PushSelf
                          : immediate == CODE_GLOBAL         ? OpKind::PushGlobal
                          : immediate == CODE_GLOBAL_OR_SELF ? OpKind::PushDefault
                                                             : OpKind::Handler;
                op.value.i = id;
            }
            break;
        }
        default:
            break;
        }
        break;
    case VM_OP_POP: {
        // Only pop.v is done in place (the stack-swap pop has no operand).
        if (op.t1 != VM_TYPE_VARIABLE)
            break;
        uint32_t reference = VmLoad<uint32_t>(operand);
        bool valueType = op.t2 == VM_TYPE_VARIABLE || op.t2 == VM_TYPE_DOUBLE || op.t2 == VM_TYPE_INT;
        uint32_t form = reference & REFERENCE_FORM_MASK;
        if (valueType && form == WHOLE_REFERENCE && immediate == CODE_LOCAL) {
            op.kind = OpKind::PopLocal;
            op.value.i = static_cast<int32_t>(reference & VM_REF_VARIABLE_MASK);
        } else if (op.t2 == VM_TYPE_VARIABLE && form == ELEMENT_REFERENCE && immediate == CODE_LOCAL) {
            op.kind = OpKind::PopElement;
            op.value.i = static_cast<int32_t>(reference & VM_REF_VARIABLE_MASK);
        } else if (op.t2 == VM_TYPE_VARIABLE && form == STACK_ELEMENT_REFERENCE) {
            op.kind = OpKind::PopStackElement;
            op.value.i = static_cast<int32_t>(reference & VM_REF_VARIABLE_MASK);
        } else if (valueType && form == WHOLE_REFERENCE &&
                   static_cast<int32_t>(reference & VM_REF_VARIABLE_MASK) >= VARIABLE_ID_BUILTIN_LIMIT) {
            op.kind = immediate == CODE_SELF             ? OpKind::PopSelf
                      : immediate == CODE_GLOBAL         ? OpKind::PopGlobal
                      : immediate == CODE_GLOBAL_OR_SELF ? OpKind::PopDefault
                                                         : OpKind::Handler;
            op.value.i = static_cast<int32_t>(reference & VM_REF_VARIABLE_MASK);
        }
        break;
    }
    case VM_OP_ADD:
    case VM_OP_SUB:
    case VM_OP_MUL:
        if (op.t1 == VM_TYPE_VARIABLE && op.t2 == VM_TYPE_VARIABLE)
            op.kind = OpKind::ArithmeticVV;
        else if (op.t1 == VM_TYPE_INT && op.t2 == VM_TYPE_VARIABLE)
            op.kind = OpKind::ArithmeticIV;
        else if (IsQuickNumberType(op.t1) && IsQuickNumberType(op.t2))
            op.kind = OpKind::Arithmetic;
        break;
    case VM_OP_SLT:
    case VM_OP_SLE:
    case VM_OP_SEQ:
    case VM_OP_SNE:
    case VM_OP_SGE:
    case VM_OP_SGT:
        if (op.t1 == VM_TYPE_VARIABLE && op.t2 == VM_TYPE_VARIABLE)
            op.kind = OpKind::CompareVV;
        else if (op.t1 == VM_TYPE_INT && op.t2 == VM_TYPE_VARIABLE)
            op.kind = OpKind::CompareIV;
        else if (IsQuickNumberType(op.t1) && IsQuickNumberType(op.t2))
            op.kind = OpKind::Compare;
        break;
    case VM_OP_B:
    case VM_OP_BT:
    case VM_OP_BF:
        op.kind = op.opcode == VM_OP_B    ? OpKind::Branch
                  : op.opcode == VM_OP_BT ? OpKind::BranchTrue
                                          : OpKind::BranchFalse;
        op.target = offset + VM_BranchOffset(op.word) * 4;
        break;
    case VM_OP_CONV:
        if (op.t1 == VM_TYPE_INT && op.t2 == VM_TYPE_VARIABLE)
            op.kind = OpKind::IntToVar;
        else if (op.t1 == VM_TYPE_VARIABLE && op.t2 == VM_TYPE_INT)
            op.kind = OpKind::VarToInt;
        break;
    case VM_OP_CALL: {
        // A call of another type has no operand (it reports).
        int32_t id = op.t1 == VM_TYPE_INT ? VmLoad<int32_t>(operand) : -1;
        if (id >= FUNCTION_ID_SCRIPT_BASE && id < FUNCTION_ID_SCRIPT_EXECUTE) {
            op.kind = OpKind::CallScript;
            op.value.i = id - FUNCTION_ID_SCRIPT_BASE;
        }
        break;
    }
    case VM_OP_RET:
        if (op.t1 == VM_TYPE_VARIABLE)
            op.kind = OpKind::ReturnValue;
        break;
    case VM_OP_POPZ:
        if (op.t1 == VM_TYPE_VARIABLE) {
            op.kind = OpKind::DiscardVar;
        } else if (op.t1 != VM_TYPE_STRING) {
            op.kind = OpKind::Discard;
            op.value.i = VmStackSize(op.t1);
        }
        break;
    default:
        break;
    }
    return op;
}

// The kind of a run of records that reads or writes an element of a local
// array at a local's index (`a[i]`), starting at `first`, or Handler.
OpKind LocalIndexRun(const Op* first)
{
    if (first[0].kind == OpKind::PushLocal && first[1].kind == OpKind::VarToInt)
        return first[2].kind == OpKind::PushElement  ? OpKind::LocalIndexPush
               : first[2].kind == OpKind::PopElement ? OpKind::LocalIndexPop
                                                     : OpKind::Handler;
    if (first[0].kind == OpKind::PushWord && first[0].value.i == CODE_LOCAL && first[1].kind == OpKind::PushLocal &&
        first[2].kind == OpKind::VarToInt)
        return first[3].kind == OpKind::PushStackElement  ? OpKind::StackLocalIndexPush
               : first[3].kind == OpKind::PopStackElement ? OpKind::StackLocalIndexPop
                                                          : OpKind::Handler;
    return OpKind::Handler;
}

// The records of a run reading or writing an element at a local's index.
inline int32_t IndexRunLength(OpKind kind)
{
    return kind == OpKind::LocalIndexPush || kind == OpKind::LocalIndexPop ? 3 : 4;
}

// The first record of push.v self.argumentN, push of `n`, add/sub/mul .i.v.
Op CombineArgumentArithmetic(Op first, uint8_t opcode, int32_t n)
{
    first.kind = OpKind::ArgumentArithmetic;
    if (opcode == VM_OP_ADD) {
        first.kind = OpKind::ArgumentAddSub;
        first.target = n;
    } else if (opcode == VM_OP_SUB && n != 0 && n != INT32_MIN) {
        first.kind = OpKind::ArgumentAddSub;
        first.target = -n;
    }
    return first;
}

// Marks the runs of records that are done as one: a script's argument
// returned, or against a small integer (`if argument0 < 2`, `argument0 - 1`), a local
// against one, an element of a local array at a local's index, and a loop's
// step with its jump back. The End record closes the list, so a run never
// passes it.
void Combine(std::vector<Op>* ops)
{
    for (size_t i = 0; i + 1 < ops->size(); i++) {
        if ((*ops)[i].kind == OpKind::PushArgument && (*ops)[i + 1].kind == OpKind::ReturnValue)
            (*ops)[i].kind = OpKind::ArgumentReturn;
    }
    for (size_t i = 0; i + 3 < ops->size(); i++) {
        Op& first = (*ops)[i];
        const Op& number = (*ops)[i + 1];
        const Op& operation = (*ops)[i + 2];
        const Op& after = (*ops)[i + 3];
        OpKind indexRun = LocalIndexRun(&first);
        if (indexRun != OpKind::Handler) {
            first.kind = indexRun;
            continue;
        }
        bool argument = first.kind == OpKind::PushArgument;
        if ((!argument && first.kind != OpKind::PushLocal) || number.kind != OpKind::PushWord ||
            (number.t1 != VM_TYPE_NONE && number.t1 != VM_TYPE_INT))
            continue;
        bool branch = after.kind == OpKind::BranchTrue || after.kind == OpKind::BranchFalse;
        if (operation.kind == OpKind::CompareIV && branch)
            first.kind = argument ? OpKind::ArgumentCompareBranch : OpKind::LocalCompareBranch;
        else if (operation.kind == OpKind::ArithmeticIV && argument)
            first = CombineArgumentArithmetic(first, operation.opcode, number.value.i);
        else if (operation.kind == OpKind::ArithmeticIV && after.kind == OpKind::PopLocal &&
                 after.t2 == VM_TYPE_VARIABLE)
            first.kind = OpKind::LocalArithmeticStore;
    }
    // `y = x op a[i]` over the element runs marked above.
    for (size_t i = 0; i + 1 < ops->size(); i++) {
        Op& first = (*ops)[i];
        OpKind element = (*ops)[i + 1].kind;
        if (first.kind != OpKind::PushLocal ||
            (element != OpKind::LocalIndexPush && element != OpKind::StackLocalIndexPush))
            continue;
        size_t operation = i + 1 + static_cast<size_t>(IndexRunLength(element));
        if (operation + 1 < ops->size() && (*ops)[operation].kind == OpKind::ArithmeticVV &&
            (*ops)[operation + 1].kind == OpKind::PopLocal && (*ops)[operation + 1].t2 == VM_TYPE_VARIABLE)
            first.kind = OpKind::LocalElementArithmetic;
    }
    // `a[i] = x` over the element stores marked above.
    for (size_t i = 0; i + 1 < ops->size(); i++) {
        Op& first = (*ops)[i];
        OpKind element = (*ops)[i + 1].kind;
        if (first.kind == OpKind::PushLocal &&
            (element == OpKind::LocalIndexPop || element == OpKind::StackLocalIndexPop))
            first.kind = OpKind::LocalElementStore;
    }
    // A loop's step followed by the jump back to the head comparing the
    // local it stored with an integer.
    for (size_t i = 0; i + 4 < ops->size(); i++) {
        Op& first = (*ops)[i];
        const Op& jump = (*ops)[i + 4];
        if (first.kind != OpKind::LocalArithmeticStore || jump.kind != OpKind::Branch)
            continue;
        const Op& head = (*ops)[static_cast<size_t>(jump.target)];
        if (head.kind == OpKind::LocalCompareBranch && head.value.i == (*ops)[i + 3].value.i)
            first.kind = OpKind::LocalStepLoop;
    }
}

// The locals of a run `y = x op a[i]` or `a[i] = x` starting at `first`.
LocalRun DescribeLocalRun(const Op* first)
{
    LocalRun run;
    const Op* part = first + 1;
    bool plainIndex = part->kind == OpKind::LocalIndexPush || part->kind == OpKind::LocalIndexPop;
    int32_t indexLength = IndexRunLength(part->kind);
    run.ids[LocalRun::X] = first->value.i;
    run.ids[LocalRun::INDEX] = plainIndex ? part[0].value.i : part[1].value.i;
    run.ids[LocalRun::ARRAY] = plainIndex ? part[2].value.i : part[3].value.i;
    if (first->kind == OpKind::LocalElementArithmetic) {
        const Op* operation = part + indexLength;
        run.opcode = operation->opcode;
        run.ids[LocalRun::STORE] = operation[1].value.i;
        run.length = 1 + indexLength + 2;
    } else {
        run.ids[LocalRun::STORE] = run.ids[LocalRun::ARRAY];
        run.length = 1 + indexLength;
    }
    return run;
}

// Decodes a verified block.
std::shared_ptr<VmOps> DecodeBlock(const uint8_t* code, int32_t length)
{
    auto decoded = std::make_shared<VmOps>();
    decoded->argumentIdsStamp = Exec.VmArgumentIdsStamp;
    decoded->indexAt.assign(static_cast<size_t>(length) / 4 + 1, -1);
    for (int32_t offset = 0; offset < length; offset += VM_InstructionSize(VmLoad<uint32_t>(code + offset))) {
        decoded->indexAt[static_cast<size_t>(offset) / 4] = static_cast<int32_t>(decoded->ops.size());
        decoded->ops.push_back(Decode(code, offset));
    }
    Op end;
    end.kind = OpKind::End;
    end.offset = length;
    decoded->indexAt[static_cast<size_t>(length) / 4] = static_cast<int32_t>(decoded->ops.size());
    decoded->ops.push_back(end);
    // Branch targets become record indexes (the verifier put them on
    // instruction starts or the end), a script call's target its callee's,
    // which knows where the call's return goes on: the record after it.
    for (size_t i = 0; i < decoded->ops.size(); i++) {
        Op& op = decoded->ops[i];
        if (op.kind == OpKind::Branch || op.kind == OpKind::BranchTrue || op.kind == OpKind::BranchFalse) {
            op.target = decoded->indexAt[static_cast<size_t>(op.target) / 4];
        } else if (op.kind == OpKind::CallScript) {
            op.target = static_cast<int32_t>(decoded->callees.size());
            decoded->callees.emplace_back().returnTo = {op.offset + 8, static_cast<int32_t>(i + 1)};
        }
    }
    Combine(&decoded->ops);
    for (size_t i = 0; i < decoded->ops.size(); i++) {
        Op& first = decoded->ops[i];
        if (first.kind == OpKind::LocalElementArithmetic || first.kind == OpKind::LocalElementStore) {
            first.target = static_cast<int32_t>(decoded->localRuns.size());
            decoded->localRuns.push_back(DescribeLocalRun(&first));
        }
    }
    return decoded;
}

// The decoded form of the context's block, made when missing or stale;
// null for a block the verifier has not accepted.
VmOps* OpsOf(const VmContext* ctx)
{
    VMBuffer* block = ctx->codeBlock;
    if (block == nullptr || block->verdict <= 0 || block->info == nullptr)
        return nullptr;
    std::shared_ptr<VmOps>& ops = block->info->ops;
    if (ops == nullptr || ops->argumentIdsStamp != Exec.VmArgumentIdsStamp)
        ops = DecodeBlock(block->words, block->length);
    return ops.get();
}

// The record at the context's pc, or null when the pc is no instruction
// start of the block.
inline const Op* OpAt(const VmOps* ops, int32_t pc)
{
    auto word = static_cast<size_t>(static_cast<uint32_t>(pc)) / 4;
    if (word >= ops->indexAt.size() || pc % 4 != 0)
        return nullptr;
    int32_t index = ops->indexAt[word];
    return index >= 0 ? ops->ops.data() + index : nullptr;
}

// A number operand of an operator: a double, a 32-bit integer or a Real
// variable.
template <uint32_t Declared> inline bool QuickNumberOf(const uint8_t* at, double* value, bool* isDouble)
{
    if constexpr (Declared == VM_TYPE_DOUBLE) {
        *value = VmLoad<double>(at);
        *isDouble = true;
        return true;
    } else if constexpr (Declared == VM_TYPE_INT) {
        *value = VmLoad<int32_t>(at);
        *isDouble = false;
        return true;
    } else {
        if (KindWordAt(at) != VALUE_REAL)
            return false;
        *value = VmLoad<double>(at);
        *isDouble = true;
        return true;
    }
}

inline bool QuickNumber(uint32_t declared, const uint8_t* at, double* value, bool* isDouble)
{
    switch (declared) {
    case VM_TYPE_DOUBLE:
        return QuickNumberOf<VM_TYPE_DOUBLE>(at, value, isDouble);
    case VM_TYPE_INT:
        return QuickNumberOf<VM_TYPE_INT>(at, value, isDouble);
    default:
        return QuickNumberOf<VM_TYPE_VARIABLE>(at, value, isDouble);
    }
}

inline double Operate(uint32_t opcode, double left, double right)
{
    return opcode == VM_OP_ADD ? left + right : opcode == VM_OP_SUB ? left - right : left * right;
}

// The result of add, sub or mul of two numbers of which one is a double:
// a Real variable when either side is a variable, else a double. `base`
// is where the left operand ended.
inline uint8_t* StoreDoubleResult(uint8_t* base, bool variable, double value)
{
    if (variable) {
        // The middle word stays as it was.
        uint8_t* slot = base - sizeof(ScriptValue);
        VmStore(slot, value);
        VmStore<uint32_t>(slot + offsetof(ScriptValue, kind), VALUE_REAL);
        return slot;
    }
    VmStore(base - 8, value);
    return base - 8;
}

// add, sub and mul of two numbers: a double when either side is one (a Real
// variable when either side is a variable), a wrapping 32-bit integer when
// both are .i.
inline bool QuickArithmetic(const Op& op, uint8_t** sp)
{
    uint8_t* leftAt = *sp + VmStackSize(op.t1);
    uint8_t* base = leftAt + VmStackSize(op.t2);
    if (op.t1 == VM_TYPE_INT && op.t2 == VM_TYPE_INT) {
        uint32_t left = VmLoad<uint32_t>(leftAt);
        uint32_t right = VmLoad<uint32_t>(*sp);
        uint32_t value = op.opcode == VM_OP_ADD ? left + right : op.opcode == VM_OP_SUB ? left - right : left * right;
        *sp = base - 4;
        VmStore(*sp, value);
        return true;
    }
    double left, right;
    bool leftDouble, rightDouble;
    if (!QuickNumber(op.t1, *sp, &right, &rightDouble) || !QuickNumber(op.t2, leftAt, &left, &leftDouble) ||
        !(leftDouble || rightDouble))
        return false;
    *sp = StoreDoubleResult(base, op.t1 == VM_TYPE_VARIABLE || op.t2 == VM_TYPE_VARIABLE,
                            Operate(op.opcode, left, right));
    return true;
}

// QuickArithmetic for a left variable and a right T1 (.v or .i).
template <uint32_t T1> inline bool QuickArithmeticOnVariable(const Op& op, uint8_t** sp)
{
    constexpr int32_t RIGHT_SIZE = T1 == VM_TYPE_INT ? 4 : sizeof(ScriptValue);
    uint8_t* leftAt = *sp + RIGHT_SIZE;
    double left, right;
    bool leftDouble, rightDouble;
    if (!QuickNumberOf<T1>(*sp, &right, &rightDouble) || !QuickNumberOf<VM_TYPE_VARIABLE>(leftAt, &left, &leftDouble))
        return false;
    *sp = StoreDoubleResult(leftAt + sizeof(ScriptValue), true, Operate(op.opcode, left, right));
    return true;
}

// A comparison of two numbers (two 32-bit integers differ exactly as
// doubles too).
inline bool QuickCompare(const Op& op, uint8_t** sp)
{
    uint8_t* leftAt = *sp + VmStackSize(op.t1);
    double left, right;
    bool leftDouble, rightDouble;
    if (!QuickNumber(op.t1, *sp, &right, &rightDouble) || !QuickNumber(op.t2, leftAt, &left, &leftDouble))
        return false;
    bool answer = VmJudge(op.opcode, left - right);
    *sp = leftAt + VmStackSize(op.t2) - 4;
    VmStore<int32_t>(*sp, answer ? 1 : 0);
    return true;
}

// QuickCompare for a left variable and a right T1 (.v or .i).
template <uint32_t T1> inline bool QuickCompareWithVariable(const Op& op, uint8_t** sp)
{
    constexpr int32_t RIGHT_SIZE = T1 == VM_TYPE_INT ? 4 : sizeof(ScriptValue);
    uint8_t* leftAt = *sp + RIGHT_SIZE;
    double left, right;
    bool leftDouble, rightDouble;
    if (!QuickNumberOf<T1>(*sp, &right, &rightDouble) || !QuickNumberOf<VM_TYPE_VARIABLE>(leftAt, &left, &leftDouble))
        return false;
    bool answer = VmJudge(op.opcode, left - right);
    *sp = leftAt + sizeof(ScriptValue) - 4;
    VmStore<int32_t>(*sp, answer ? 1 : 0);
    return true;
}

// push.v of a whole local or argument register that copies as bytes.
inline bool QuickPushValue(const ScriptValue* value, uint8_t** sp)
{
    if (value == nullptr || !CopiesAsBytes(*value))
        return false;
    *sp -= sizeof(ScriptValue);
    VmStoreValue(*sp, *value);
    return true;
}

// push.v of an element of a local array (the index on the stack, and below
// it the local instance code when InstanceSize is 4) that copies as bytes;
// the element is read as the array read does.
//
// PushElementOf does it for an index already read, the entries it takes the
// place of `consumed` bytes.
//
// ReadElementOf reads it as the array read does (the array without owner
// takes the local as its owner) and answers the element, or null where the
// in-place read does not apply.
//
// ElementIn does it for the local's node (null when missing).
[[gnu::always_inline]] inline const ScriptValue* ElementIn(VariableNode* node, int32_t index)
{
    if (index < 0 || node == nullptr || node->value.Kind() != VALUE_ARRAY || node->value.arr == nullptr)
        return nullptr;
    ScriptArray* array = node->value.arr;
    // The index is 0 or more.
    auto row = static_cast<int32_t>(static_cast<uint32_t>(index) / ARRAY_ROW_STRIDE);
    auto column = static_cast<int32_t>(static_cast<uint32_t>(index) % ARRAY_ROW_STRIDE);
    if (row >= array->rowCount || column >= array->rows[row].length)
        return nullptr;
    const ScriptValue* element = &array->rows[row].elements[column];
    if (!CopiesAsBytes(*element))
        return nullptr;
    if (array->owner == nullptr)
        array->owner = &node->value;
    ScriptError.ArrayIndexError.failed = false;
    VariableNoInstance = false;
    return element;
}

[[gnu::always_inline]] inline const ScriptValue* ReadElementOf(int32_t id, int32_t index, const VmContext* ctx)
{
    return ElementIn(ctx->locals->Find(id), index);
}

[[gnu::always_inline]] inline bool PushElementOf(int32_t id, int32_t index, int32_t consumed, uint8_t** sp,
                                                 const VmContext* ctx)
{
    const ScriptValue* element = ReadElementOf(id, index, ctx);
    if (element == nullptr)
        return false;
    // The element's entry takes the place of the index and the instance,
    // and the bytes below them.
    *sp -= static_cast<int32_t>(sizeof(ScriptValue)) - consumed;
    VmStoreValue(*sp, *element);
    return true;
}

template <int32_t InstanceSize> inline bool QuickPushElement(int32_t id, uint8_t** sp, const VmContext* ctx)
{
    if (InstanceSize != 0 && VmLoad<int32_t>(*sp + 4) != CODE_LOCAL)
        return false;
    return PushElementOf(id, VmLoad<int32_t>(*sp), 4 + InstanceSize, sp, ctx);
}

// The node of a local, made when missing.
inline VariableNode* LocalNode(int32_t id, const VmContext* ctx)
{
    VariableNode* node = ctx->locals->Find(id);
    return node != nullptr ? node : ctx->locals->FindOrAdd(id);
}

// Stores a value that is no array into a local's node, as pop.v.v does:
// the local takes the value itself (a text included).
inline void StoreInNode(VariableNode* node, const ScriptValue& value)
{
    ScriptError.ArrayIndexError.failed = false;
    ReleaseValue(&node->value);
    node->value = value;
}

inline void StoreLocal(int32_t id, const ScriptValue& value, const VmContext* ctx)
{
    StoreInNode(LocalNode(id, ctx), value);
}

// The value a pop of .v, .d or .i stores (a variable as it lies, a number
// as a Real) and its entry's size.
inline ScriptValue PoppedValue(const Op& op, const uint8_t* sp, int32_t* size)
{
    switch (op.t2) {
    case VM_TYPE_VARIABLE:
        *size = sizeof(ScriptValue);
        return VmLoadValue(sp);
    case VM_TYPE_DOUBLE:
        *size = 8;
        return MakeReal(VmLoad<double>(sp));
    default:
        *size = 4;
        return MakeReal(VmLoad<int32_t>(sp));
    }
}

// pop of a number or of a variable that is no array into a whole local.
inline bool QuickPopLocal(const Op& op, uint8_t** sp, const VmContext* ctx)
{
    int32_t size;
    ScriptValue value = PoppedValue(op, *sp, &size);
    if (value.Kind() == VALUE_ARRAY)
        return false;
    StoreLocal(op.value.i, value, ctx);
    *sp += size;
    return true;
}

// push.v of a whole user variable of a target that holds a value copying
// as bytes, as the variable read does.
template <int32_t Code> inline bool QuickPushVariable(int32_t id, uint8_t** sp, const VmContext* ctx)
{
    CVariableList* list = VmTargetVariables(Code, id, ctx);
    if (list == nullptr)
        return false;
    const VariableNode* node = list->Find(id);
    if (node == nullptr || !CopiesAsBytes(node->value))
        return false;
    VariableNoInstance = false;
    ScriptError.ArrayIndexError.failed = false;
    *sp -= sizeof(ScriptValue);
    VmStoreValue(*sp, node->value);
    return true;
}

// pop of a number or of a variable that copies as bytes into a whole user
// variable of a target, as the variable store does: the variable, made
// when missing, releases what it held and takes the value.
template <int32_t Code> inline bool QuickPopVariable(const Op& op, uint8_t** sp, const VmContext* ctx)
{
    int32_t size;
    ScriptValue value = PoppedValue(op, *sp, &size);
    if (!CopiesAsBytes(value))
        return false;
    CVariableList* list = VmTargetVariables(Code, op.value.i, ctx);
    if (list == nullptr)
        return false;
    StoreInNode(list->FindOrAdd(op.value.i), value);
    *sp += size;
    return true;
}

// The element `index` (0 or more) of the array `target` holds when the
// array may be written in place and the element lies inside its row's
// block, the row's count grown to cover it (the slots taken in Real 0, as
// the array's own growth makes them); else null.
// An array without owner takes `target` as its owner, as a store does.
inline ScriptValue* WritableElement(ScriptValue* target, int32_t index)
{
    if (target->Kind() != VALUE_ARRAY || target->arr == nullptr)
        return nullptr;
    ScriptArray* array = target->arr;
    if (array->owner != target && array->count != 1)
        return nullptr;
    // The index is 0 or more.
    auto row = static_cast<int32_t>(static_cast<uint32_t>(index) / ARRAY_ROW_STRIDE);
    auto column = static_cast<int32_t>(static_cast<uint32_t>(index) % ARRAY_ROW_STRIDE);
    if (row >= array->rowCount)
        return nullptr;
    ArrayRow& slots = array->rows[row];
    ScriptValue* element = &slots.elements[column];
    if (column >= slots.length) {
        if (column >= slots.capacity)
            return nullptr;
        ArrayRow_Extend(&slots, column);
    }
    if (array->owner == nullptr)
        array->owner = target;
    return element;
}

// pop.v.v of a value that copies as bytes into an element of a local (the
// index on top, below it the local instance code when InstanceSize is 4,
// then the value), stored as the list's store does: in place when the
// array may be written there and the element has room and owns nothing,
// else through the store itself.
//
// StoreElementOf does it for an index already read and the value itself,
// PopElementOf for the value at `at`, StoreInLocal for the local's value,
// the index 0 or more and the value copying as bytes.
inline void StoreInLocal(ScriptValue* target, int32_t index, ScriptValue value)
{
    ScriptError.ArrayIndexError.failed = false;
    ScriptValue* element = WritableElement(target, index);
    if (element != nullptr && CopiesAsBytes(*element))
        *element = value;
    else
        ArraySet(target, &value, index);
}

inline bool StoreElementOf(int32_t id, int32_t index, ScriptValue value, const VmContext* ctx)
{
    // A negative index is reported by the handler.
    if (index < 0 || !CopiesAsBytes(value))
        return false;
    StoreInLocal(&LocalNode(id, ctx)->value, index, value);
    return true;
}

inline bool PopElementOf(int32_t id, int32_t index, const uint8_t* at, const VmContext* ctx)
{
    return StoreElementOf(id, index, VmLoadValue(at), ctx);
}

template <int32_t InstanceSize> inline bool QuickPopElement(int32_t id, uint8_t** sp, const VmContext* ctx)
{
    if (InstanceSize != 0 && VmLoad<int32_t>(*sp + 4) != CODE_LOCAL)
        return false;
    if (!PopElementOf(id, VmLoad<int32_t>(*sp), *sp + 4 + InstanceSize, ctx))
        return false;
    *sp += 4 + InstanceSize + sizeof(ScriptValue);
    return true;
}

// conv.i.v: the kind word and the payload; the middle word stays as it was.
inline void IntToVar(uint8_t** sp)
{
    double value = VmLoad<int32_t>(*sp);
    *sp -= sizeof(ScriptValue) - 4;
    VmStore(*sp, value);
    VmStore<uint32_t>(*sp + offsetof(ScriptValue, kind), VALUE_REAL);
}

// conv.v.i of a Real.
inline bool QuickVarToInt(uint8_t** sp)
{
    if (KindWordAt(*sp) != VALUE_REAL)
        return false;
    int32_t value = TruncateToInt32(VmLoad<double>(*sp));
    *sp += sizeof(ScriptValue) - 4;
    VmStore(*sp, value);
    return true;
}

// The value of a whole local, or null when the locals do not hold it.
inline const ScriptValue* LocalValue(int32_t id, const VmContext* ctx)
{
    const VariableNode* node = ctx->locals->Find(id);
    return node != nullptr ? &node->value : nullptr;
}

// The Real a whole local holds, or null (a missing local, another kind).
inline const ScriptValue* RealLocal(int32_t id, const VmContext* ctx)
{
    const ScriptValue* value = LocalValue(id, ctx);
    return value != nullptr && value->kind == VALUE_REAL ? value : nullptr;
}

// The Real a script's argument register holds as self's argumentN, or
// null.
inline const ScriptValue* RealArgument(int32_t index, const VmContext* ctx)
{
    const ScriptValue& argument = ScriptArguments.ArgumentRegisters[index];
    return ctx->self != nullptr && argument.kind == VALUE_REAL ? &argument : nullptr;
}

// Finds the nodes of a run's locals and keeps them under the locals'
// stamp; false (nothing kept) when one of them is missing.
[[gnu::noinline]] bool FindRunNodes(LocalRun* run, const CVariableList* locals)
{
    for (int k = 0; k < LocalRun::COUNT; k++) {
        run->nodes[k] = locals->Find(run->ids[k]);
        if (run->nodes[k] == nullptr) {
            run->stamp = 0;
            return false;
        }
    }
    run->stamp = locals->Stamp();
    return true;
}

// The run's nodes, when they were found under the locals' stamp or are
// found now; else null (a local is missing).
inline VariableNode* const* RunNodes(LocalRun* run, const VmContext* ctx)
{
    if (run->stamp != ctx->locals->Stamp() && !FindRunNodes(run, ctx->locals))
        return nullptr;
    return run->nodes;
}

// Script calls and returns may be done in the loop itself: no trace of
// calls, no profile and no debugger.
inline bool PlainCalls()
{
#if BRIMBOLT_PROFILER_HOOKS
    if (ProfilerActive)
        return false;
#endif
    return !RunSettings.TraceMode && !VmDebuggerAttached();
}

// VmCountBranch for the loop, which keeps PlainCalls in `*plain`: judged
// again after the messages were pumped, the only code that runs between
// two records besides the handlers.
inline bool CountBranch(const VmContext* ctx, bool* plain)
{
    return VmCountBranch(ctx, [plain] { *plain = PlainCalls(); });
}

// Whether one of the next two branches counted pumps the messages.
inline bool TwoBranchesPump()
{
    return ((Exec.VmBranchCounter + 2) & 0xFFF) < 2;
}

// The record after a combined compare and branch starting at `first`
// whose comparison answered `answer`.
inline const Op* Branched(const Op* first, bool answer, const Op* ops)
{
    const Op* branch = first + 3;
    return answer == (branch->kind == OpKind::BranchTrue) ? ops + branch->target : branch + 1;
}

// A combined compare and branch on a Real and the integer of the record
// after `*op`: steps `*op` to the record that runs next. True when the run
// was stopped at the branch (which then is `*op`, its operand pushed).
inline bool CompareAndBranch(double left, const Op** op, const Op* ops, uint8_t** sp, VmContext* ctx, bool* plain)
{
    const Op* first = *op;
    bool answer = VmJudge(first[2].opcode, left - first[1].value.i);
    if (CountBranch(ctx, plain)) {
        *sp -= 4;
        VmStore<int32_t>(*sp, answer ? 1 : 0);
        *op = first + 3;
        return true;
    }
    *op = Branched(first, answer, ops);
    return false;
}

// The value of a combined add, sub or mul of a Real variable and the
// integer of the record after `op`: the variable's copy with the result
// (its middle word kept).
inline ScriptValue CombinedResult(const Op* op, const ScriptValue& left)
{
    ScriptValue result = left;
    result.real = Operate(op[2].opcode, left.real, op[1].value.i);
    return result;
}

// The code of script `index` when it may be entered straight away (byte
// code, verified and accepted, not empty), looked up when the call site
// does not remember it; else null: the general call reports, verifies or
// gives Real 0.
[[gnu::noinline]] CCode* LookUpCallee(VmCallee* callee, int32_t index, int argc)
{
    CScript* script = Script_Get(index);
    CCode* code = script != nullptr ? script->GetCode() : nullptr;
    const VMBuffer* block = code != nullptr ? code->byteCode : nullptr;
    if (block == nullptr || block->length == 0 || block->verdict <= 0 || block->info == nullptr)
        return nullptr;
    VmRememberCallee(callee, code, argc);
    return code;
}

// Takes the decoded form of the context's block as the one running; false
// for a block that has none.
inline bool Switch(const VmContext* ctx, const VMBuffer** block, const VmOps** decoded, const Op** ops, uint32_t* stamp)
{
    *block = ctx->codeBlock;
    *decoded = OpsOf(ctx);
    if (*decoded == nullptr)
        return false;
    *ops = (*decoded)->ops.data();
    *stamp = (*decoded)->argumentIdsStamp;
    return true;
}

// Runs the decoded form until the end of the code. False (the context's pc
// at the next instruction) when the rest must run from the code words: the
// debugger's hooks were installed, or the pc is no instruction of a
// decoded block.
//
// Threaded: every operation ends by jumping straight to the code of the
// next record's kind (the labels are listed in OpKind's order). An
// operation whose in-place form does not apply goes to `handler`.
bool RunOps(VmContext* ctx, uint8_t** stack)
{
    static const void* const KIND_CODE[] = {
        &&handler,
        &&end,
        &&pushWord,
        &&pushDouble,
        &&pushLocal,
        &&pushArgument,
        &&pushElement,
        &&pushStackElement,
        &&popLocal,
        &&popElement,
        &&popStackElement,
        &&pushSelf,
        &&pushGlobal,
        &&pushDefault,
        &&popSelf,
        &&popGlobal,
        &&popDefault,
        &&arithmetic,
        &&arithmeticVV,
        &&arithmeticIV,
        &&compare,
        &&compareVV,
        &&compareIV,
        &&branch,
        &&branchTrue,
        &&branchFalse,
        &&intToVar,
        &&varToInt,
        &&discard,
        &&discardVar,
        &&callScript,
        &&returnValue,
        &&argumentArithmetic,
        &&argumentCompareBranch,
        &&localCompareBranch,
        &&localArithmeticStore,
        &&localIndexPush,
        &&localIndexPop,
        &&stackLocalIndexPush,
        &&stackLocalIndexPop,
        &&argumentReturn,
        &&localElementArithmetic,
        &&localElementStore,
        &&localStepLoop,
        &&argumentAddSub,
    };
    static_assert(sizeof KIND_CODE / sizeof KIND_CODE[0] == static_cast<size_t>(OpKind::ArgumentAddSub) + 1);

    const VMBuffer* block = ctx->codeBlock;
    const VmOps* decoded = OpsOf(ctx);
    if (decoded == nullptr)
        return false;
    const Op* ops = decoded->ops.data();
    uint32_t stamp = decoded->argumentIdsStamp;
    const Op* op = OpAt(decoded, ctx->pc);
    if (op == nullptr)
        return false;
    uint8_t* sp = *stack;
    const ScriptValue* real = nullptr;    // the Real of a combined run
    int32_t depth = 0;                    // the call depth before a script call
    VariableNode* node = nullptr;         // the local of a combined run
    LocalRun* run = nullptr;              // the locals of a run on an element
    VariableNode* const* nodes = nullptr; // and their nodes
    const Op* part = nullptr;             // a record inside a combined run
    VmCallee* remembered = nullptr;       // what a script call remembers
    CCode* callee = nullptr;              // the code a script call enters
    int32_t resume = -1;                  // the record a return goes on at
    int argc = 0;                         // the arguments of a script call
    // PlainCalls, judged again whenever code other than the records ran.
    bool plain = PlainCalls();
    goto* KIND_CODE[static_cast<size_t>(op->kind)];

pushWord:
    sp -= 4;
    VmStore<int32_t>(sp, op->value.i);
    op++;
    goto* KIND_CODE[static_cast<size_t>(op->kind)];

pushDouble:
    sp -= 8;
    VmStore<int64_t>(sp, op->value.bits);
    op++;
    goto* KIND_CODE[static_cast<size_t>(op->kind)];

pushLocal:
    if (!QuickPushValue(LocalValue(op->value.i, ctx), &sp))
        goto handler;
    op++;
    goto* KIND_CODE[static_cast<size_t>(op->kind)];

pushArgument:
    if (ctx->self == nullptr || !QuickPushValue(&ScriptArguments.ArgumentRegisters[op->value.i], &sp))
        goto handler;
    op++;
    goto* KIND_CODE[static_cast<size_t>(op->kind)];

pushElement:
    if (!QuickPushElement<0>(op->value.i, &sp, ctx))
        goto handler;
    op++;
    goto* KIND_CODE[static_cast<size_t>(op->kind)];

pushStackElement:
    if (!QuickPushElement<STACK_INSTANCE_SIZE>(op->value.i, &sp, ctx))
        goto handler;
    op++;
    goto* KIND_CODE[static_cast<size_t>(op->kind)];

popLocal:
    if (!QuickPopLocal(*op, &sp, ctx))
        goto handler;
    op++;
    goto* KIND_CODE[static_cast<size_t>(op->kind)];

popElement:
    if (!QuickPopElement<0>(op->value.i, &sp, ctx))
        goto handler;
    op++;
    goto* KIND_CODE[static_cast<size_t>(op->kind)];

popStackElement:
    if (!QuickPopElement<STACK_INSTANCE_SIZE>(op->value.i, &sp, ctx))
        goto handler;
    op++;
    goto* KIND_CODE[static_cast<size_t>(op->kind)];

pushSelf:
    if (!QuickPushVariable<CODE_SELF>(op->value.i, &sp, ctx))
        goto handler;
    op++;
    goto* KIND_CODE[static_cast<size_t>(op->kind)];

pushGlobal:
    if (!QuickPushVariable<CODE_GLOBAL>(op->value.i, &sp, ctx))
        goto handler;
    op++;
    goto* KIND_CODE[static_cast<size_t>(op->kind)];

pushDefault:
    if (!QuickPushVariable<CODE_GLOBAL_OR_SELF>(op->value.i, &sp, ctx))
        goto handler;
    op++;
    goto* KIND_CODE[static_cast<size_t>(op->kind)];

popSelf:
    if (!QuickPopVariable<CODE_SELF>(*op, &sp, ctx))
        goto handler;
    op++;
    goto* KIND_CODE[static_cast<size_t>(op->kind)];

popGlobal:
    if (!QuickPopVariable<CODE_GLOBAL>(*op, &sp, ctx))
        goto handler;
    op++;
    goto* KIND_CODE[static_cast<size_t>(op->kind)];

popDefault:
    if (!QuickPopVariable<CODE_GLOBAL_OR_SELF>(*op, &sp, ctx))
        goto handler;
    op++;
    goto* KIND_CODE[static_cast<size_t>(op->kind)];

arithmetic:
    if (!QuickArithmetic(*op, &sp))
        goto handler;
    op++;
    goto* KIND_CODE[static_cast<size_t>(op->kind)];

arithmeticVV:
    if (!QuickArithmeticOnVariable<VM_TYPE_VARIABLE>(*op, &sp))
        goto handler;
    op++;
    goto* KIND_CODE[static_cast<size_t>(op->kind)];

arithmeticIV:
    if (!QuickArithmeticOnVariable<VM_TYPE_INT>(*op, &sp))
        goto handler;
    op++;
    goto* KIND_CODE[static_cast<size_t>(op->kind)];

compare:
    if (!QuickCompare(*op, &sp))
        goto handler;
    op++;
    goto* KIND_CODE[static_cast<size_t>(op->kind)];

compareVV:
    if (!QuickCompareWithVariable<VM_TYPE_VARIABLE>(*op, &sp))
        goto handler;
    op++;
    goto* KIND_CODE[static_cast<size_t>(op->kind)];

compareIV:
    if (!QuickCompareWithVariable<VM_TYPE_INT>(*op, &sp))
        goto handler;
    op++;
    goto* KIND_CODE[static_cast<size_t>(op->kind)];

branch:
    if (CountBranch(ctx, &plain))
        goto stopped;
    op = ops + op->target;
    goto* KIND_CODE[static_cast<size_t>(op->kind)];

branchTrue:
    if (CountBranch(ctx, &plain))
        goto stopped;
    sp += 4;
    op = VmLoad<int32_t>(sp - 4) != 0 ? ops + op->target : op + 1;
    goto* KIND_CODE[static_cast<size_t>(op->kind)];

branchFalse:
    if (CountBranch(ctx, &plain))
        goto stopped;
    sp += 4;
    op = VmLoad<int32_t>(sp - 4) == 0 ? ops + op->target : op + 1;
    goto* KIND_CODE[static_cast<size_t>(op->kind)];

intToVar:
    IntToVar(&sp);
    op++;
    goto* KIND_CODE[static_cast<size_t>(op->kind)];

varToInt:
    if (!QuickVarToInt(&sp))
        goto handler;
    op++;
    goto* KIND_CODE[static_cast<size_t>(op->kind)];

discard:
    sp += op->value.i;
    op++;
    goto* KIND_CODE[static_cast<size_t>(op->kind)];

discardVar:
    if (!CopiesAsBytes(VmLoadValue(sp)))
        goto handler;
    sp += sizeof(ScriptValue);
    op++;
    goto* KIND_CODE[static_cast<size_t>(op->kind)];

argumentArithmetic:
    real = RealArgument(op->value.i, ctx);
    if (real == nullptr)
        goto pushArgument;
    sp -= sizeof(ScriptValue);
    VmStoreValue(sp, CombinedResult(op, *real));
    op += 3;
    goto* KIND_CODE[static_cast<size_t>(op->kind)];

argumentAddSub:
    real = RealArgument(op->value.i, ctx);
    if (real == nullptr)
        goto pushArgument;
    {
        // The variable's copy with the result, as CombinedResult makes it.
        ScriptValue result = *real;
        result.real = real->real + op->target;
        sp -= sizeof(ScriptValue);
        VmStoreValue(sp, result);
    }
    op += 3;
    goto* KIND_CODE[static_cast<size_t>(op->kind)];

argumentCompareBranch:
    real = RealArgument(op->value.i, ctx);
    if (real == nullptr)
        goto pushArgument;
    if (CompareAndBranch(real->real, &op, ops, &sp, ctx, &plain))
        goto stopped;
    goto* KIND_CODE[static_cast<size_t>(op->kind)];

localCompareBranch:
    real = RealLocal(op->value.i, ctx);
    if (real == nullptr)
        goto pushLocal;
    if (CompareAndBranch(real->real, &op, ops, &sp, ctx, &plain))
        goto stopped;
    goto* KIND_CODE[static_cast<size_t>(op->kind)];

localArithmeticStore:
    node = ctx->locals->Find(op->value.i);
    if (node == nullptr || node->value.kind != VALUE_REAL)
        goto pushLocal;
    {
        // `x = x op n` stores into the node it read.
        VariableNode* stored = op[3].value.i == op->value.i ? node : LocalNode(op[3].value.i, ctx);
        StoreInNode(stored, CombinedResult(op, node->value));
        op += 4;
    }
    goto* KIND_CODE[static_cast<size_t>(op->kind)];

// A loop's step, the jump back and the head comparing the local just
// stored (a Real now) with an integer, done here; the head runs as its
// record when the messages were pumped at the jump.
localStepLoop:
    node = ctx->locals->Find(op->value.i);
    if (node == nullptr || node->value.kind != VALUE_REAL)
        goto pushLocal;
    {
        VariableNode* stored = node;
        if (op[3].value.i == op->value.i) {
            // The local holds a Real, which owns nothing to release.
            ScriptError.ArrayIndexError.failed = false;
            node->value = CombinedResult(op, node->value);
        } else {
            stored = LocalNode(op[3].value.i, ctx);
            StoreInNode(stored, CombinedResult(op, node->value));
        }
        op += 4;
        // The jump and the head's branch are counted as one step of two
        // where neither count pumps the messages.
        if (!TwoBranchesPump()) [[likely]] {
            Exec.VmBranchCounter += 2;
            op = ops + op->target;
            op = Branched(op, VmJudge(op[2].opcode, stored->value.real - op[1].value.i), ops);
            goto* KIND_CODE[static_cast<size_t>(op->kind)];
        }
        if (CountBranch(ctx, &plain))
            goto stopped;
        op = ops + op->target;
        if (!VmMessagesJustPumped() && CompareAndBranch(stored->value.real, &op, ops, &sp, ctx, &plain))
            goto stopped;
    }
    goto* KIND_CODE[static_cast<size_t>(op->kind)];

// An element at a local's index: the local a Real, the index its
// conversion; else the records run one by one.
localIndexPush:
    real = RealLocal(op->value.i, ctx);
    if (real == nullptr || !PushElementOf(op[2].value.i, TruncateToInt32(real->real), 0, &sp, ctx))
        goto pushLocal;
    op += 3;
    goto* KIND_CODE[static_cast<size_t>(op->kind)];

localIndexPop:
    real = RealLocal(op->value.i, ctx);
    if (real == nullptr || !PopElementOf(op[2].value.i, TruncateToInt32(real->real), sp, ctx))
        goto pushLocal;
    sp += sizeof(ScriptValue);
    op += 3;
    goto* KIND_CODE[static_cast<size_t>(op->kind)];

stackLocalIndexPush:
    real = RealLocal(op[1].value.i, ctx);
    if (real == nullptr || !PushElementOf(op[3].value.i, TruncateToInt32(real->real), 0, &sp, ctx))
        goto pushWord;
    op += 4;
    goto* KIND_CODE[static_cast<size_t>(op->kind)];

stackLocalIndexPop:
    real = RealLocal(op[1].value.i, ctx);
    if (real == nullptr || !PopElementOf(op[3].value.i, TruncateToInt32(real->real), sp, ctx))
        goto pushWord;
    sp += sizeof(ScriptValue);
    op += 4;
    goto* KIND_CODE[static_cast<size_t>(op->kind)];

// `y = x op a[i]`: with x, the index and the element Reals the operation
// and the store are done here, nothing pushed; else the records run one by
// one (reading the element again is harmless).
localElementArithmetic:
    run = &decoded->localRuns[static_cast<size_t>(op->target)];
    nodes = RunNodes(run, ctx);
    if (nodes == nullptr)
        goto localElementArithmeticByName;
    {
        const ScriptValue& x = nodes[LocalRun::X]->value;
        const ScriptValue& index = nodes[LocalRun::INDEX]->value;
        if (x.kind != VALUE_REAL || index.kind != VALUE_REAL)
            goto pushLocal;
        const ScriptValue* element = ElementIn(nodes[LocalRun::ARRAY], TruncateToInt32(index.real));
        if (element == nullptr || element->kind != VALUE_REAL)
            goto pushLocal;
        ScriptValue result = x;
        result.real = Operate(run->opcode, x.real, element->real);
        StoreInNode(nodes[LocalRun::STORE], result);
    }
    op += run->length;
    goto* KIND_CODE[static_cast<size_t>(op->kind)];

// The same with a local missing: looked up by name.
localElementArithmeticByName:
    node = ctx->locals->Find(op->value.i);
    part = op + 1;
    if (node == nullptr || node->value.kind != VALUE_REAL)
        goto pushLocal;
    {
        bool plainIndex = part->kind == OpKind::LocalIndexPush;
        const ScriptValue* index = RealLocal(plainIndex ? part->value.i : part[1].value.i, ctx);
        const ScriptValue* element = index != nullptr ? ReadElementOf(plainIndex ? part[2].value.i : part[3].value.i,
                                                                      TruncateToInt32(index->real), ctx)
                                                      : nullptr;
        if (element == nullptr || element->kind != VALUE_REAL)
            goto pushLocal;
        part += IndexRunLength(part->kind);
        // The result keeps x's middle word, as the operator does; `x = x op
        // a[i]` stores into the node it read.
        ScriptValue result = node->value;
        result.real = Operate(part->opcode, node->value.real, element->real);
        StoreInNode(part[1].value.i == op->value.i ? node : LocalNode(part[1].value.i, ctx), result);
    }
    op = part + 2;
    goto* KIND_CODE[static_cast<size_t>(op->kind)];

// `a[i] = x`: with x copying as bytes and the index a Real the element is
// stored here, nothing pushed; else the records run one by one.
localElementStore:
    run = &decoded->localRuns[static_cast<size_t>(op->target)];
    nodes = RunNodes(run, ctx);
    if (nodes == nullptr)
        goto localElementStoreByName;
    {
        const ScriptValue& x = nodes[LocalRun::X]->value;
        const ScriptValue& index = nodes[LocalRun::INDEX]->value;
        if (!CopiesAsBytes(x) || index.kind != VALUE_REAL)
            goto pushLocal;
        int32_t at = TruncateToInt32(index.real);
        // A negative index is reported by the handler.
        if (at < 0)
            goto pushLocal;
        StoreInLocal(&nodes[LocalRun::ARRAY]->value, at, x);
    }
    op += run->length;
    goto* KIND_CODE[static_cast<size_t>(op->kind)];

// The same with a local missing: looked up by name.
localElementStoreByName:
    real = LocalValue(op->value.i, ctx);
    part = op + 1;
    if (real == nullptr || !CopiesAsBytes(*real))
        goto pushLocal;
    {
        bool plainIndex = part->kind == OpKind::LocalIndexPop;
        int32_t indexId = plainIndex ? part->value.i : part[1].value.i;
        // `a[i] = i` reads the one local once.
        const ScriptValue* index = indexId != op->value.i     ? RealLocal(indexId, ctx)
                                   : real->kind == VALUE_REAL ? real
                                                              : nullptr;
        if (index == nullptr ||
            !StoreElementOf(plainIndex ? part[2].value.i : part[3].value.i, TruncateToInt32(index->real), *real, ctx))
            goto pushLocal;
    }
    op = part + IndexRunLength(part->kind);
    goto* KIND_CODE[static_cast<size_t>(op->kind)];

callScript:
    remembered = &decoded->callees[static_cast<size_t>(op->target)];
    argc = static_cast<int>(VM_ImmediateUnsigned(op->word));
    // The common call, entered here: a callee the call site knows, levels
    // and stack room left, nothing traced, profiled or debugged.
    if (remembered->stamp == Exec.ScriptTableStamp && plain && ctx->callDepth < ctx->callDepthLimit &&
        sp - ctx->stackBase >= remembered->room) [[likely]] {
        sp = VmPushFrame<false>(ctx, sp, *remembered, argc, 0, remembered->returnTo);
        if (ctx->codeBlock != block && !Switch(ctx, &block, &decoded, &ops, &stamp))
            goto fromWords;
        op = ops;
        goto* KIND_CODE[static_cast<size_t>(op->kind)];
    }
    callee = remembered->stamp == Exec.ScriptTableStamp ? remembered->code : nullptr;
    if (callee == nullptr)
        callee = LookUpCallee(remembered, op->value.i, argc);
    depth = ctx->callDepth;
    ctx->instructionOffset = op->offset;
    ctx->operandSize = 4;
    ctx->pc = op->offset + 8;
    sp = callee != nullptr ? VmEnterScript(ctx, sp, *remembered, argc) : VmCallScript(ctx, sp, op->value.i, argc, 0);
    plain = PlainCalls();
    // Entering a script runs no code of the game: the debugger's hooks and
    // the argument ids are as they were, and the callee starts at its first
    // record.
    if (ctx->callDepth == depth)
        goto handled;
    // The return goes on at the record after the call.
    VmStore<int32_t>(ctx->framePointer + offsetof(VmFrameHead, resumeRecord), remembered->returnTo.record);
    if (ctx->codeBlock != block && !Switch(ctx, &block, &decoded, &ops, &stamp))
        goto fromWords;
    op = ops;
    goto* KIND_CODE[static_cast<size_t>(op->kind)];

argumentReturn:
    // A script answering one of its arguments.
    if (ctx->callDepth == 0 || ctx->self == nullptr || !CopiesAsBytes(ScriptArguments.ArgumentRegisters[op->value.i]))
        goto pushArgument;
    // The common return (as below) takes the value from the register, the
    // callee's stack being empty; else it is pushed and returned.
    if (sp != ctx->framePointer || !plain)
        goto pushArgument;
    resume = VmLoad<int32_t>(ctx->framePointer + offsetof(VmFrameHead, resumeRecord));
    sp = VmLeaveFrame<false>(ctx, ScriptValue(ScriptArguments.ArgumentRegisters[op->value.i]), nullptr);
    goto returned;

returnValue:
    if (ctx->callDepth == 0)
        goto handler;
    resume = VmLoad<int32_t>(ctx->framePointer + offsetof(VmFrameHead, resumeRecord));
    // The common return is done here: the result all the script left on
    // the stack, nothing profiled or debugged.
    if (sp + sizeof(ScriptValue) == ctx->framePointer && plain) [[likely]] {
        sp = VmLeaveFrame<false>(ctx, VmLoadValue(sp), sp);
    } else {
        ctx->instructionOffset = op->offset;
        ctx->pc = op->offset + 4;
        sp = VmReturnValue(ctx, sp);
        plain = PlainCalls();
    }
returned:
    // Returning runs no code of the game either (releasing a value does
    // not); the caller goes on after its call: at the record its call
    // noted, when the call was made from the decoded form. A block decodes
    // to one record per instruction whatever the argument ids, so the
    // index stays good when the caller's block was decoded again.
    if (ctx->codeBlock != block && !Switch(ctx, &block, &decoded, &ops, &stamp))
        goto fromWords;
    if (resume >= 0) [[likely]] {
        op = ops + resume;
        goto* KIND_CODE[static_cast<size_t>(op->kind)];
    }
    op = OpAt(decoded, ctx->pc);
    if (op == nullptr)
        goto fromWords;
    goto* KIND_CODE[static_cast<size_t>(op->kind)];

handler:
    // The handler, with the context up to date.
    ctx->instructionOffset = op->offset;
    ctx->pc = op->offset + 4;
    sp = VmRunHandler(ctx, op->word, sp);
handled:
    plain = PlainCalls();
    if (VmDebuggerAttached()) {
        *stack = sp;
        return false;
    }
    // A call or a return switched blocks, or the block was decoded again
    // (by a run the handler started).
    if ((ctx->codeBlock != block || stamp != Exec.VmArgumentIdsStamp) && !Switch(ctx, &block, &decoded, &ops, &stamp))
        goto fromWords;
    op = OpAt(decoded, ctx->pc);
    if (op == nullptr)
        goto fromWords;
    goto* KIND_CODE[static_cast<size_t>(op->kind)];

fromWords:
    *stack = sp;
    return false;

end:
    ctx->pc = op->offset;
    *stack = sp;
    return true;

stopped:
    // Stopped at a branch (the pc is the code's length): the unwinding
    // reads the stack as it was before that instruction.
    ctx->instructionOffset = op->offset;
    *stack = sp;
    return true;
}

} // namespace

uint8_t* VmDispatch(VmContext* ctx, uint8_t* sp)
{
    if (!VmDebuggerAttached() && RunOps(ctx, &sp))
        return sp;
    // From the code words, every instruction through its handler.
    while (ctx->pc < ctx->codeLength) {
        int32_t offset = ctx->pc;
        uint32_t word = VmLoad<uint32_t>(ctx->code + offset);
        ctx->instructionOffset = offset;
        ctx->pc = offset + 4;
        VmDebugHooks.poll(ctx);
        if (ctx->stopped)
            break;
        sp = VmRunHandler(ctx, word, sp);
    }
    return sp;
}
