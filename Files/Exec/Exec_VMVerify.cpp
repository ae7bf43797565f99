/*
 * Checks a block of bytecode before it is run by simulating its stack with entry kinds instead of
 * values. A first pass splits the words into instructions and checks ids, operands and branch
 * targets; a second follows the paths from offset 0 and demands one stack shape per instruction,
 * however it is reached. Stack shapes are numbered nodes in a shared table, which makes them cheap
 * to store and compare. On success the caller gets the peak depth, two flags about registers and
 * locals, and the stack entries at each reachable end. The entries before one instruction are not
 * kept, so asking for them repeats the work.
 */
#include "Files/Exec/Exec_VMVerify.h"

#include "Files/Exec/Exec_Function.h"
#include "Files/Exec/Exec_VMInternal.h"
#include "Files/Exec/Extension_Main.h"
#include "Files/Exec/Script_Main.h"
#include "Files/Variable/Store/Variable_Names.h"

#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <unordered_map>

namespace {

// Serves both as "not reached yet" and as the parent of the empty stack. It can't be mistaken for
// a state, since states are indexes from 0 up.
constexpr int32_t NO_STATE = -1;
// Index of the node that the StateTable constructor adds first, so it is valid before any push.
constexpr int32_t EMPTY_STACK = 0;

// Relies on the numbering of the type codes: the plain numbers must stay at or below VM_TYPE_BOOL.
bool IsPlain(uint8_t kind)
{
    return kind <= VM_TYPE_BOOL;
}

// An entry of kind `actual` may be read as `expected`: the same kind, or two
// plain numbers of one size (reading one as the other touches no memory it
// does not own).
bool Compatible(uint8_t actual, uint8_t expected)
{
    return actual == expected ||
           (IsPlain(actual) && IsPlain(expected) && VM_EntrySize(actual) == VM_EntrySize(expected));
}

// The stack states of one walk. A state is a node of a tree of pushes;
// equal stacks are one node (nodes are shared by parent and kind), so
// comparing two states is comparing two numbers.
class StateTable
{
public:
    // The root has no entries and no bytes, and every other node counts up from it. Its kind 0
    // means nothing, so callers test for an empty stack before they trust Kind.
    StateTable() { m_nodes.push_back({NO_STATE, 0, 0, 0}); }

    // Finds or creates the node for `kind` on top of `state`, so the same pushes from the same
    // start give the same number. `state` must be an existing node, not NO_STATE.
    int32_t Push(int32_t state, uint8_t kind)
    {
        // The parent sits above the low eight bits and the kind within them, so no two pairs share
        // a key: parent 3 with kind 5 gives 3 * 256 + 5 = 773.
        uint64_t key = (static_cast<uint64_t>(static_cast<uint32_t>(state)) << 8) | kind;
        auto found = m_index.find(key);
        if (found != m_index.end())
            return found->second;
        const Node& parent = m_nodes[static_cast<size_t>(state)];
        // All that is needed from `parent` is read here, because the push_back below may move the
        // nodes and leave that reference dangling.
        Node node{state, kind, parent.count + 1, parent.bytes + VM_EntrySize(kind)};
        m_nodes.push_back(node);
        int32_t index = static_cast<int32_t>(m_nodes.size() - 1);
        m_index.emplace(key, index);
        return index;
    }
    int32_t Parent(int32_t state) const { return m_nodes[static_cast<size_t>(state)].parent; }
    uint8_t Kind(int32_t state) const { return m_nodes[static_cast<size_t>(state)].kind; }
    int32_t Count(int32_t state) const { return m_nodes[static_cast<size_t>(state)].count; }
    int32_t Bytes(int32_t state) const { return m_nodes[static_cast<size_t>(state)].bytes; }

    // Lists the kinds from the bottom of the stack to the top. The tree can only be followed
    // downwards from the top, so the list is filled from its back.
    VmEntryList Entries(int32_t state) const
    {
        VmEntryList entries(static_cast<size_t>(Count(state)));
        for (size_t i = entries.size(); i > 0; i--, state = Parent(state))
            entries[i - 1] = Kind(state);
        return entries;
    }

private:
    struct Node
    {
        // The stack that remains when the top entry is taken; popping is just a move to this
        // index.
        int32_t parent;
        uint8_t kind;
        // Entries and bytes of the whole stack up to this node, kept so that depth checks need no
        // walk to the root.
        int32_t count;
        int32_t bytes;
    };
    std::vector<Node> m_nodes;
    std::unordered_map<uint64_t, int32_t> m_index;
};

// Good for a single Run: the flags, the peak depth and the state table build up and are not reset.
// The code is borrowed, not copied, and must outlive the object.
class Verifier
{
public:
    Verifier(const uint8_t* code, int32_t length) : m_code(code), m_length(length) {}

    // Verifies the block; with `queryOffset` set, also keeps the state
    // before that instruction.
    bool Run(VmBlockInfo* info, int32_t queryOffset = -1);

    /// The entries before the queried instruction.
    VmEntryList QueryEntries() const { return m_table.Entries(queryState); }

    // Describes the first failure, because each caller passes false straight up once Fail has
    // filled it.
    VmVerifyError error;
    // Stays NO_STATE when no query was made, or when the queried offset is never reached or lies
    // inside an instruction.
    int32_t queryState = NO_STATE;

private:
    uint32_t Word(int32_t offset) const { return VmLoad<uint32_t>(m_code + offset); }
    // The hidden `this` counts as argument 1, so the format is argument 3 and its values begin at
    // 4.
    bool Fail(int32_t offset, const char* format, ...) __attribute__((format(printf, 3, 4)));

    bool Decode();
    bool CheckStatic(int32_t offset, uint32_t word);
    bool MayWriteRegisters(int32_t offset, uint32_t word) const;
    bool MayTouchLocals(int32_t offset, uint32_t word) const;
    bool CheckVariable(int32_t offset, uint32_t reference);
    bool CheckFunction(int32_t offset, uint32_t word, int32_t id);
    bool Walk(VmBlockInfo* info, int32_t queryOffset);
    bool Step(int32_t offset, int32_t state, VmBlockInfo* info);
    bool Reach(int32_t from, int32_t target, int32_t state);

    // Stack effects; each answers false after reporting.
    bool Take(int32_t offset, int32_t* state, uint8_t kind);
    bool TakeType(int32_t offset, int32_t* state, uint32_t type);
    bool Put(int32_t offset, int32_t* state, uint8_t kind);
    bool PutType(int32_t offset, int32_t* state, uint32_t type);

    const uint8_t* m_code;
    int32_t m_length;
    std::vector<int32_t> m_sizes;  // bytes of the instruction at each word, 0 inside one
    std::vector<int32_t> m_states; // state before each instruction, and at the end
    // Instructions whose state is recorded but whose effect has not been followed yet. An offset
    // enters at most once, which is what ends the walk on loops.
    std::vector<int32_t> m_work;
    StateTable m_table;
    // In bytes, not entries.
    int32_t m_maxDepth = 0;
    // Both flags are gathered while decoding, so instructions that no path reaches count too. They
    // can say yes too often, but a block without such instructions keeps them false.
    bool m_writesRegisters = false;
    bool m_touchesLocals = false;
};

bool Verifier::Fail(int32_t offset, const char* format, ...)
{
    // Longer messages are cut to 255 characters by vsnprintf, which still ends them with a zero.
    char reason[256];
    va_list args;
    va_start(args, format);
    std::vsnprintf(reason, sizeof reason, format, args);
    va_end(args);
    error.offset = offset;
    error.reason = reason;
    return false;
}

// The kind an entry of a type code has on the stack (types without a stack
// size have none).
bool HasEntry(uint32_t type)
{
    // Depends on the order of the type codes, with VM_TYPE_STRING as the last that has an entry.
    return type <= VM_TYPE_STRING;
}

// Splits the ids into a built-in range and a user range, each checked against its own count. An id
// from the built-in limit up to the user base belongs to neither and is refused.
bool Verifier::CheckVariable(int32_t offset, uint32_t reference)
{
    int32_t id = static_cast<int32_t>(reference & VM_REF_VARIABLE_MASK);
    bool known = id < VARIABLE_ID_BUILTIN_LIMIT
                     ? id < BuiltinVariable_Count()
                     : id >= VARIABLE_ID_USER_BASE && id - VARIABLE_ID_USER_BASE < Code_Variable_Count();
    if (!known)
        return Fail(offset, "variable id %d names no variable", id);
    return true;
}

// Finds the range an id belongs to and asks that range's table whether it exists. The order of the
// tests matters: script_execute and the extension range come before the open-ended script test,
// which would otherwise claim them.
bool Verifier::CheckFunction(int32_t offset, uint32_t word, int32_t id)
{
    bool known = false;
    if (id >= 0 && id < FUNCTION_ID_SCRIPT_BASE)
        known = id < Builtin_Count();
    else if (id == FUNCTION_ID_SCRIPT_EXECUTE)
        known = true;
    else if (id >= FUNCTION_ID_EXTENSION_BASE)
        known = Extension_GetKind(id - FUNCTION_ID_EXTENSION_BASE) >= 0;
    else if (id >= FUNCTION_ID_SCRIPT_BASE)
        known = id - FUNCTION_ID_SCRIPT_BASE < Script_Count();
    if (!known)
        return Fail(offset, "function id %d names no function", id);
    uint32_t argc = VM_ImmediateUnsigned(word);
    if (argc > static_cast<uint32_t>(VM_MAX_CALL_ARGUMENTS))
        return Fail(offset, "a call passes %u arguments (at most %d)", argc, VM_MAX_CALL_ARGUMENTS);
    // The script to run is itself passed as an argument, so there must be at least one.
    if (id == FUNCTION_ID_SCRIPT_EXECUTE && argc == 0)
        return Fail(offset, "script_execute is called without the script");
    return true;
}

// What can be checked of one instruction alone.
bool Verifier::CheckStatic(int32_t offset, uint32_t word)
{
    uint32_t opcode = VM_Opcode(word);
    uint32_t t1 = VM_Type1(word);
    // May point just past the code for a last instruction without an operand, so it is read only
    // in the cases that have one. Decode has already made sure that the whole instruction fits.
    const uint8_t* operand = m_code + offset + 4;
    switch (opcode) {
    case VM_OP_PUSH:
        if (t1 == VM_TYPE_STRING) {
            int32_t index = VmLoad<int32_t>(operand);
            if (index < 0 || index >= VmStrings_Count())
                return Fail(offset, "string index %d is outside the string table", index);
        } else if (t1 == VM_TYPE_DEBUG_STRING) {
            int32_t index = VmLoad<int32_t>(operand);
            int32_t count = VmDebugHooks.stringCount();
            if (index < 0 || index >= count)
                return Fail(offset, "debugger string index %d is outside its table", index);
        } else if (t1 == VM_TYPE_VARIABLE) {
            return CheckVariable(offset, VmLoad<uint32_t>(operand));
        }
        return true;
    case VM_OP_POP:
        if (t1 == VM_TYPE_INT || t1 == VM_TYPE_VARIABLE)
            return CheckVariable(offset, VmLoad<uint32_t>(operand));
        return true;
    case VM_OP_CALL:
        if (t1 == VM_TYPE_INT)
            return CheckFunction(offset, word, VmLoad<int32_t>(operand));
        return true;
    // Branch targets can't be judged here, because later instruction starts are still unknown; the
    // second loop of Decode does that.
    default:
        return true;
    }
}

// Whether an instruction may change the argument registers: a store into a
// built-in variable (argument0 .. argument15 and argument are), or a call of
// a built-in or extension function (which may store into them). A script
// called by the machine leaves its caller's registers as they were.
bool Verifier::MayWriteRegisters(int32_t offset, uint32_t word) const
{
    uint32_t opcode = VM_Opcode(word);
    uint32_t t1 = VM_Type1(word);
    const uint8_t* operand = m_code + offset + 4;
    if (opcode == VM_OP_POP && (t1 == VM_TYPE_INT || t1 == VM_TYPE_VARIABLE))
        return static_cast<int32_t>(VmLoad<uint32_t>(operand) & VM_REF_VARIABLE_MASK) < VARIABLE_ID_BUILTIN_LIMIT;
    if (opcode == VM_OP_CALL && t1 == VM_TYPE_INT) {
        int32_t id = VmLoad<int32_t>(operand);
        // script_execute is on the "may write" side, unlike a direct script call, because the
        // second test includes its id.
        return id < FUNCTION_ID_SCRIPT_BASE || id >= FUNCTION_ID_SCRIPT_EXECUTE;
    }
    return false;
}

// A variable reference whose instance is on the stack, or the locals.
bool Verifier::MayTouchLocals(int32_t offset, uint32_t word) const
{
    uint32_t opcode = VM_Opcode(word);
    uint32_t t1 = VM_Type1(word);
    if (!(opcode == VM_OP_PUSH && t1 == VM_TYPE_VARIABLE) &&
        !(opcode == VM_OP_POP && (t1 == VM_TYPE_INT || t1 == VM_TYPE_VARIABLE)))
        return false;
    uint32_t reference = VmLoad<uint32_t>(m_code + offset + 4);
    // The instance is taken from the stack at run time, so it could turn out to be the locals; the
    // answer has to be yes.
    if ((reference & VM_REF_IMMEDIATE) == 0)
        return true;
    int32_t instance = VM_ImmediateSigned(word);
    // With VM_REF_INSTANCE_ID set the immediate is not compared with the local codes, so an equal
    // number does not count as the locals.
    return (reference & VM_REF_INSTANCE_ID) == 0 && (instance == CODE_LOCAL || instance == CODE_LOCAL_OR_SELF);
}

bool Verifier::Decode()
{
    if (m_length < 0 || m_length % 4 != 0)
        return Fail(0, "the code is not a whole number of words");
    size_t words = static_cast<size_t>(m_length) / 4;
    // Zero means "no instruction starts here". The branch check depends on it, and the loop below
    // overwrites it at each start.
    m_sizes.assign(words, 0);
    for (int32_t offset = 0; offset < m_length;) {
        uint32_t word = Word(offset);
        uint32_t opcode = VM_Opcode(word);
        if (!VM_IsKnownOpcode(opcode))
            return Fail(offset, "0x%08x is no instruction", word);
        int32_t size = VM_InstructionSize(word);
        // Compares with the bytes that are left instead of adding to the offset, which could
        // overflow. With 12 bytes of code, an 8-byte instruction at offset 8 has 4 left and fails.
        if (size > m_length - offset)
            return Fail(offset, "the operand runs past the end of the code");
        // Must follow the size check, since it reads the operand.
        if (!CheckStatic(offset, word))
            return false;
        m_writesRegisters = m_writesRegisters || MayWriteRegisters(offset, word);
        m_touchesLocals = m_touchesLocals || MayTouchLocals(offset, word);
        m_sizes[static_cast<size_t>(offset) / 4] = size;
        offset += size;
    }
    // Branch targets, now that every instruction start is known.
    for (int32_t offset = 0; offset < m_length; offset += m_sizes[static_cast<size_t>(offset) / 4]) {
        uint32_t word = Word(offset);
        uint32_t opcode = VM_Opcode(word);
        // Break is left out although it may carry the branch bit: Step gives it no target and
        // simply goes on to the next instruction.
        if ((opcode & VM_OPCODE_BRANCH) == 0 || opcode == VM_OP_BREAK)
            continue;
        // This form of popenv drops its record and goes on, so its offset field is not used as a
        // target.
        if (opcode == VM_OP_POPENV && VM_TypeByte(word) == VM_POPENV_BREAK_TYPES)
            continue;
        // Branch offsets count words from the branch itself: at offset 16, -3 leads to 16 - 12 =
        // 4. The sum is made in 64 bits so that it can't wrap before the range test. A target
        // equal to the length is allowed and means leaving at the end.
        int64_t target = static_cast<int64_t>(offset) + static_cast<int64_t>(VM_BranchOffset(word)) * 4;
        if (target < 0 || target > m_length || (target < m_length && m_sizes[static_cast<size_t>(target) / 4] == 0))
            return Fail(offset, "the branch target 0x%llx is no instruction of the code",
                        static_cast<long long>(target));
    }
    return true;
}

// Pops one entry that must be readable as `kind`. The state is moved only on success.
bool Verifier::Take(int32_t offset, int32_t* state, uint8_t kind)
{
    if (*state == EMPTY_STACK)
        return Fail(offset, "the stack is empty where an entry is taken");
    uint8_t top = m_table.Kind(*state);
    if (!Compatible(top, kind))
        return Fail(offset, "an entry of kind %u is read as kind %u", top, kind);
    *state = m_table.Parent(*state);
    return true;
}

// A type without a stack entry takes nothing and succeeds, so callers need no test of their own.
bool Verifier::TakeType(int32_t offset, int32_t* state, uint32_t type)
{
    return !HasEntry(type) || Take(offset, state, static_cast<uint8_t>(type));
}

bool Verifier::Put(int32_t offset, int32_t* state, uint8_t kind)
{
    // Tested before the push, so a stack of exactly VM_VERIFY_MAX_ENTRIES is still accepted.
    if (m_table.Count(*state) >= VM_VERIFY_MAX_ENTRIES)
        return Fail(offset, "the stack grows past %d entries", VM_VERIFY_MAX_ENTRIES);
    *state = m_table.Push(*state, kind);
    // Every push of the walk goes through here, which is why the peak needs no tracking elsewhere.
    m_maxDepth = std::max(m_maxDepth, m_table.Bytes(*state));
    return true;
}

bool Verifier::PutType(int32_t offset, int32_t* state, uint32_t type)
{
    return !HasEntry(type) || Put(offset, state, static_cast<uint8_t>(type));
}

// Joins paths. The first arrival records its state and queues the target; later ones must bring
// the same state. A loop body that leaves one extra entry behind therefore fails on its way back
// to the loop head.
bool Verifier::Reach(int32_t from, int32_t target, int32_t state)
{
    int32_t& known = m_states[static_cast<size_t>(target) / 4];
    if (known == NO_STATE) {
        known = state;
        // The end of the code has a state but no instruction to step through.
        if (target < m_length)
            m_work.push_back(target);
        return true;
    }
    if (known != state)
        return Fail(from, "the stack differs where paths meet at 0x%x", target);
    return true;
}

// One instruction: its stack effect and where it leads.
bool Verifier::Step(int32_t offset, int32_t state, VmBlockInfo* info)
{
    // A path goes on only through Reach. Cases that return true without it end the path, either at
    // a ret or exit or because the instruction raises an error at run time.
    uint32_t word = Word(offset);
    uint32_t opcode = VM_Opcode(word);
    uint32_t t1 = VM_Type1(word);
    uint32_t t2 = VM_Type2(word);
    int32_t next = offset + m_sizes[static_cast<size_t>(offset) / 4];
    int32_t target = offset + VM_BranchOffset(word) * 4;
    const uint8_t* operand = m_code + offset + 4;

    switch (opcode) {
    case VM_OP_PUSH:
        if (t1 == VM_TYPE_VARIABLE) {
            uint32_t reference = VmLoad<uint32_t>(operand);
            // The index lies above the instance, so it is taken first; swapping the two checks
            // would report the wrong entry.
            if ((reference & VM_REF_NO_INDEX) == 0 && !Take(offset, &state, VM_TYPE_INT))
                return false;
            if ((reference & VM_REF_IMMEDIATE) == 0 && !Take(offset, &state, VM_TYPE_INT))
                return false;
            if (!Put(offset, &state, VM_TYPE_VARIABLE))
                return false;
        } else if (t1 == VM_TYPE_NONE) {
            if (!Put(offset, &state, VM_TYPE_INT))
                return false;
        } else if (t1 == VM_TYPE_DEBUG_STRING) {
            if (!Put(offset, &state, VM_TYPE_STRING))
                return false;
        } else if (!PutType(offset, &state, t1)) {
            return false;
        }
        return Reach(offset, next, state);

    case VM_OP_POP: {
        if (t1 == VM_TYPE_NONE) {
            // The stack swap: only the exchange of the top two entries.
            int32_t lift = static_cast<int8_t>(word & 0xFF) * 4;
            // Both fields are signed bytes, and the lift counts words: a low byte of 2 means 8
            // bytes, which must equal the size of each exchanged entry.
            int32_t drop = static_cast<int8_t>((word >> 8) & 0xFF);
            // The count test must stand before the look at the second entry. On an empty stack the
            // parent is NO_STATE, which is no index into the table.
            if (!HasEntry(t2) || drop != 0 || lift != VmStackSize(t2) || m_table.Count(state) < 2 ||
                !Compatible(m_table.Kind(state), static_cast<uint8_t>(t2)) ||
                VM_EntrySize(m_table.Kind(m_table.Parent(state))) != lift)
                return Fail(offset, "a stack-swap pop that does not exchange the top two entries");
            uint8_t top = m_table.Kind(state);
            int32_t below = m_table.Parent(state);
            uint8_t second = m_table.Kind(below);
            // Starts again from below both entries and pushes the old top first, so the former
            // second entry ends up on top.
            state = m_table.Parent(below);
            if (!Put(offset, &state, top) || !Put(offset, &state, second))
                return false;
            return Reach(offset, next, state);
        }
        if (t1 != VM_TYPE_INT && t1 != VM_TYPE_VARIABLE)
            return true; // "Instruction malformed" at run time
        if (t2 == VM_TYPE_FLOAT || !HasEntry(t2))
            return true; // "Pop :: Execution Engine" at run time
        uint32_t reference = VmLoad<uint32_t>(operand);
        // The type code decides where the stored value lies: on top of index and instance for
        // VM_TYPE_INT, beneath them for VM_TYPE_VARIABLE. Hence the two mirrored checks around the
        // shared ones.
        if (t1 == VM_TYPE_INT && !TakeType(offset, &state, t2))
            return false;
        if ((reference & VM_REF_NO_INDEX) == 0 && !Take(offset, &state, VM_TYPE_INT))
            return false;
        if ((reference & VM_REF_IMMEDIATE) == 0 && !Take(offset, &state, VM_TYPE_INT))
            return false;
        if (t1 == VM_TYPE_VARIABLE && !TakeType(offset, &state, t2))
            return false;
        return Reach(offset, next, state);
    }

    case VM_OP_DUP: {
        uint32_t type = VM_TypeByte(word);
        // The field holds one less than the count, so 0 asks for one copy.
        uint32_t count = VM_ImmediateUnsigned(word) + 1;
        if (type == VM_TYPE_VARIABLE || type == VM_TYPE_STRING) {
            if (!Take(offset, &state, static_cast<uint8_t>(type)))
                return false;
            // Runs count + 1 times, because the original was taken above: a field of 1 gives count
            // 2 and leaves three entries where one was.
            for (uint32_t i = 0; i <= count; i++)
                if (!Put(offset, &state, static_cast<uint8_t>(type)))
                    return false;
        } else if (type <= VM_TYPE_BOOL) {
            // A block of plain entries covering exactly count x unit bytes.
            int32_t unit = (type == VM_TYPE_DOUBLE || type == VM_TYPE_LONG) ? 8 : 4;
            // The amount is in bytes, so the entries need not be of the named type. A long with
            // count 1 needs 8 bytes, which one 8-byte entry or two 4-byte entries cover. A 4-byte
            // entry above an 8-byte one reaches 12 and is refused as split.
            int64_t need = static_cast<int64_t>(count) * unit;
            VmEntryList block;
            int64_t covered = 0;
            for (int32_t at = state; covered < need; at = m_table.Parent(at)) {
                if (at == EMPTY_STACK || !IsPlain(m_table.Kind(at)))
                    return Fail(offset, "dup copies entries that are not plain numbers");
                block.push_back(m_table.Kind(at));
                covered += VM_EntrySize(m_table.Kind(at));
            }
            if (covered != need)
                return Fail(offset, "dup splits a stack entry");
            // The block was gathered from the top down, so it is pushed from its back to keep the
            // original order.
            for (size_t i = block.size(); i > 0; i--)
                if (!Put(offset, &state, block[i - 1]))
                    return false;
        }
        return Reach(offset, next, state);
    }

    case VM_OP_CONV:
        if (!HasEntry(t1) || !HasEntry(t2))
            return true; // "DoConv :: Execution Error" at run time
        if (!Take(offset, &state, static_cast<uint8_t>(t1)) || !Put(offset, &state, static_cast<uint8_t>(t2)))
            return false;
        return Reach(offset, next, state);

    case VM_OP_MUL:
    case VM_OP_DIV:
    case VM_OP_REM:
    case VM_OP_MOD:
    case VM_OP_ADD:
    case VM_OP_SUB:
    case VM_OP_AND:
    case VM_OP_OR:
    case VM_OP_XOR:
    case VM_OP_SHL:
    case VM_OP_SHR:
    case VM_OP_SLT:
    case VM_OP_SLE:
    case VM_OP_SEQ:
    case VM_OP_SNE:
    case VM_OP_SGE:
    case VM_OP_SGT: {
        // The operands are read before any error is reported, so they
        // must be there even where the pair always ends in an error.
        if (!TakeType(offset, &state, t1) || !TakeType(offset, &state, t2))
            return false;
        // t1 belongs to the top entry and t2 to the one beneath, which was pushed first; that one
        // is passed as the first operand.
        uint32_t result = VM_OperatorResultType(opcode, t2, t1);
        if (result == VM_TYPE_NONE)
            return true; // an execution error at run time
        if (!Put(offset, &state, static_cast<uint8_t>(result)))
            return false;
        return Reach(offset, next, state);
    }

    case VM_OP_NEG:
    case VM_OP_NOT:
        if (t1 == VM_TYPE_STRING)
            return true; // "Cannot operate on string type" at run time
        if (HasEntry(t1) &&
            (!Take(offset, &state, static_cast<uint8_t>(t1)) || !Put(offset, &state, static_cast<uint8_t>(t1))))
            return false;
        return Reach(offset, next, state);

    case VM_OP_CALL: {
        if (t1 != VM_TYPE_INT)
            return true; // "DoCall :: Execution Engine type error" at run time
        // Arguments are all variable entries and one result replaces them: a call with 3 arguments
        // on a stack of 5 leaves 5 - 3 + 1 = 3. A call without arguments still adds its result.
        uint32_t argc = VM_ImmediateUnsigned(word);
        for (uint32_t i = 0; i < argc; i++)
            if (!Take(offset, &state, VM_TYPE_VARIABLE))
                return false;
        if (!Put(offset, &state, VM_TYPE_VARIABLE))
            return false;
        return Reach(offset, next, state);
    }

    case VM_OP_RET:
    case VM_OP_EXIT: {
        if (opcode == VM_OP_RET && HasEntry(t1) && m_table.Count(state) > 0 &&
            !Compatible(m_table.Kind(state), static_cast<uint8_t>(t1)))
            return Fail(offset, "ret returns an entry of another kind");
        if (opcode == VM_OP_RET && HasEntry(t1) && m_table.Count(state) == 0)
            return Fail(offset, "ret finds the stack empty");
        // The returned value has not been taken, so it is still the last of the recorded entries.
        // A query run passes no info and records nothing.
        if (info != nullptr)
            info->endPoints.push_back({offset, m_table.Entries(state)});
        return true;
    }

    case VM_OP_POPZ:
        if (!TakeType(offset, &state, t1))
            return false;
        return Reach(offset, next, state);

    case VM_OP_BREAK:
        if (VM_ImmediateUnsigned(word) == VM_BREAK_INDEX_CHECK) {
            // The check only looks at the index; the entry stays for the instruction that uses it.
            if (m_table.Count(state) == 0 || !Compatible(m_table.Kind(state), VM_TYPE_INT))
                return Fail(offset, "the index check finds no integer on the stack");
        }
        return Reach(offset, next, state);

    case VM_OP_B:
        return Reach(offset, target, state);

    case VM_OP_BT:
    case VM_OP_BF:
        // Through Compatible, any plain number of the same size as a bool will do as the
        // condition.
        if (!Take(offset, &state, VM_TYPE_BOOL))
            return false;
        return Reach(offset, target, state) && Reach(offset, next, state);

    case VM_OP_PUSHENV:
        // The instance gives way to a with-record, and both paths carry it, so the code at the
        // target also starts with the record on top.
        if (!Take(offset, &state, VM_TYPE_INT) || !Put(offset, &state, VM_ENTRY_WITH))
            return false;
        return Reach(offset, next, state) && Reach(offset, target, state);

    case VM_OP_POPENV: {
        // Compares the kind exactly, since a record can't stand in for a number or the other way
        // round.
        if (m_table.Count(state) == 0 || m_table.Kind(state) != VM_ENTRY_WITH)
            return Fail(offset, "popenv finds no with-record on top of the stack");
        int32_t after = m_table.Parent(state);
        if (VM_TypeByte(word) == VM_POPENV_BREAK_TYPES)
            return Reach(offset, next, after);
        // Jumping back keeps the record for the next round; falling through has removed it.
        return Reach(offset, target, state) && Reach(offset, next, after);
    }

    default:
        return Fail(offset, "0x%08x is no instruction", word);
    }
}

bool Verifier::Walk(VmBlockInfo* info, int32_t queryOffset)
{
    // One slot more than there are words, so that the end of the code can have a state as well.
    m_states.assign(static_cast<size_t>(m_length) / 4 + 1, NO_STATE);
    // A block starts with an empty stack. For empty code this slot is also the end, which then
    // counts as reachable with no entries.
    m_states[0] = EMPTY_STACK;
    if (m_length > 0)
        m_work.push_back(0);
    while (!m_work.empty()) {
        int32_t offset = m_work.back();
        m_work.pop_back();
        if (!Step(offset, m_states[static_cast<size_t>(offset) / 4], info))
            return false;
    }
    if (queryOffset >= 0 && queryOffset <= m_length && queryOffset % 4 == 0)
        queryState = m_states[static_cast<size_t>(queryOffset) / 4];
    if (info != nullptr) {
        info->maxDepth = m_maxDepth;
        info->writesRegisters = m_writesRegisters;
        info->touchesLocals = m_touchesLocals;
        int32_t end = m_states.back();
        info->endReachable = end != NO_STATE;
        if (info->endReachable)
            info->endEntries = m_table.Entries(end);
        // End points were added in the order of the walk, which jumps about; VM_EndEntries
        // searches them by offset and needs them sorted.
        std::sort(info->endPoints.begin(), info->endPoints.end(),
                  [](const VmEndPoint& a, const VmEndPoint& b) { return a.offset < b.offset; });
    }
    return true;
}

// Decode has to succeed first: Walk relies on its instruction sizes and on operands and targets
// already being checked.
bool Verifier::Run(VmBlockInfo* info, int32_t queryOffset)
{
    return Decode() && Walk(info, queryOffset);
}

} // namespace

int32_t VM_EntrySize(uint8_t kind)
{
    // A with-record is an entry kind of its own with a fixed size, so it is kept away from the
    // lookup by type.
    return kind == VM_ENTRY_WITH ? VM_WITH_RECORD_SIZE : VmStackSize(kind);
}

// On success `error` is left untouched; on failure `info` is emptied, so no half-filled result
// remains. Both may be null. End points are appended, so `info` should come in fresh.
bool VM_Verify(const uint8_t* code, int32_t length, VmBlockInfo* info, VmVerifyError* error)
{
    Verifier verifier(code, length);
    VmBlockInfo scratch;
    if (verifier.Run(info != nullptr ? info : &scratch))
        return true;
    if (error != nullptr)
        *error = verifier.error;
    if (info != nullptr)
        *info = VmBlockInfo{};
    return false;
}

bool VM_EntriesAt(const uint8_t* code, int32_t length, int32_t offset, VmEntryList* entries)
{
    // The walk is repeated: the states of every instruction are too many
    // to keep for the rare run that is stopped halfway.
    Verifier verifier(code, length);
    // False covers both a block that fails the check and an offset that no path reaches; `entries`
    // is then unchanged.
    if (!verifier.Run(nullptr, offset) || verifier.queryState == NO_STATE)
        return false;
    *entries = verifier.QueryEntries();
    return true;
}

// Finds the stack left behind where a run ended, or null if the walk recorded no end there. The
// result points into `info` and lasts only as long as it does.
const VmEntryList* VM_EndEntries(const VmBlockInfo* info, int32_t offset, int32_t length)
{
    if (info == nullptr)
        return nullptr;
    // Running off the end is not an instruction, so it has its own entries and is not among the
    // end points.
    if (offset == length)
        return info->endReachable ? &info->endEntries : nullptr;
    auto found = std::lower_bound(info->endPoints.begin(), info->endPoints.end(), offset,
                                  [](const VmEndPoint& point, int32_t at) { return point.offset < at; });
    // The search gives the first point not before the offset: with ends at 8 and 20, asking for 12
    // finds 20, which must not be taken for a match.
    if (found == info->endPoints.end() || found->offset != offset)
        return nullptr;
    return &found->entries;
}

// Takes ownership: the block must have come from `new`, or be null, and pointers handed out by
// VM_EndEntries die with it.
void VM_FreeBlockInfo(VmBlockInfo* info)
{
    delete info;
}
