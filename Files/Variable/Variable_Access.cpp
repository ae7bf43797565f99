/*
 * Reads and writes variables of one instance or of whatever a target names: all instances, one
 * instance id or an object index. Reads take the first instance found by FirstOnTarget, while
 * writes go to each one visited by WriteOnTarget. The id then picks the store: below 10000 the
 * built-in table's getter or setter, otherwise the instance's variable list. The slot functions
 * share the target search but work directly on the instance's slot array.
 */
#include "Files/Variable/Variable_Access.h"

#include "Files/Code/Code_Array.h"
#include "Files/Code/Code_Error.h"
#include "Files/Object/InstanceRegistry_State.h"
#include "Files/Object/Instance_Main.h"
#include "Files/Object/Object_Class.h"
#include "Files/Object/Object_Hash.h"
#include "Files/Room/Room_Class.h"
#include "Files/Variable/Store/Variable_List.h"
#include "Files/Variable/Store/Variable_Names.h"

namespace {

// An instance a target may read or write.
bool Usable(const CInstance* instance)
{
    return !instance->markedForDeletion && !instance->deactivated;
}

// The first usable instance a target names, or null.
CInstance* FirstOnTarget(int32_t target)
{
    if (target == TARGET_ALL) {
        if (CurrentRoom == nullptr)
            return nullptr;
        for (CInstance* instance = CurrentRoom->active.first; instance != nullptr; instance = instance->next)
            if (Usable(instance))
                return instance;
        return nullptr;
    }
    if (target >= TARGET_INSTANCE_BASE) {
        CInstance* instance = Instance_Find(target);
        // An instance named by its id is reached even while deactivated; only the deletion mark
        // rules it out. The other kinds of target use Usable and skip deactivated instances as
        // well.
        return (instance != nullptr && !instance->markedForDeletion) ? instance : nullptr;
    }
    if (target >= 0) {
        if (CObject* object = Object_Get(target))
            for (SLinkedNode* node = object->instancesRecursive.head; node != nullptr; node = node->next)
                if (Usable(node->instance))
                    return node->instance;
        // Instances whose object or activation changed during this step are
        // not in their object's lists yet.
        for (CInstance* instance : InstanceRegistry.ObjectChangeList)
            if (instance->objectIndex == target && Usable(instance))
                return instance;
        for (CInstance* instance : InstanceRegistry.ActivationChangeList)
            if (instance->objectIndex == target && Usable(instance))
                return instance;
    }
    // Other negative targets name nothing here and end up as null too.
    return nullptr;
}

// Calls `write` for every usable instance a target names; answers how many
// were written and the answer of the last write.
template <typename Write> int WriteOnTarget(int32_t target, bool* lastAnswer, Write write)
{
    int written = 0;
    auto visit = [&](CInstance* instance) {
        if (!Usable(instance))
            return;
        *lastAnswer = write(instance);
        written++;
    };

    if (target == TARGET_ALL) {
        if (CurrentRoom != nullptr)
            for (CInstance* instance = CurrentRoom->active.first; instance != nullptr;) {
                // The next link is read before the write, because a setter may change the
                // instance's place in the list.
                CInstance* next = instance->next;
                visit(instance);
                instance = next;
            }
    } else if (target >= TARGET_INSTANCE_BASE) {
        CInstance* instance = Instance_Find(target);
        if (instance != nullptr && !instance->markedForDeletion) {
            *lastAnswer = write(instance);
            written++;
        }
    } else if (target >= 0) {
        if (CObject* object = Object_Get(target))
            for (SLinkedNode* node = object->instancesRecursive.head; node != nullptr; node = node->next)
                visit(node->instance);
        for (CInstance* instance : InstanceRegistry.ObjectChangeList)
            if (instance->objectIndex == target)
                visit(instance);
    }
    return written;
}

} // namespace

bool GetVariable(CInstance* instance, int32_t id, int32_t arrayIndex, ScriptValue* out)
{
    if (id < VARIABLE_ID_BUILTIN_LIMIT) {
        const BuiltinVariableEntry* entry = BuiltinVariable_Get(id);
        // Negative ids and numbers past the last registered variable also end here, with `out`
        // left untouched.
        if (entry == nullptr || entry->getter == nullptr)
            return false;
        return entry->getter(instance, arrayIndex, out);
    }
    // Asking an empty list keeps the rules in one place: the unset-variable option and the error
    // flags act as they do for a list that lacks the id.
    if (instance->variables == nullptr) {
        // As for a variable the list does not hold.
        CVariableList empty;
        return empty.GetValue(id, arrayIndex, out);
    }
    return instance->variables->GetValue(id, arrayIndex, out);
}

bool SetVariable(CInstance* instance, int32_t id, int32_t arrayIndex, ScriptValue* value)
{
    if (id < VARIABLE_ID_BUILTIN_LIMIT) {
        const BuiltinVariableEntry* entry = BuiltinVariable_Get(id);
        // A settable entry has a setter, as RegisterBuiltinVariable derives the flag from it.
        if (entry == nullptr || !entry->settable)
            return false;
        return entry->setter(instance, arrayIndex, value);
    }
    if (instance->variables != nullptr)
        instance->variables->SetValue(id, arrayIndex, value);
    return true;
}

bool GetVariableOnTarget(int32_t target, int32_t id, int32_t arrayIndex, ScriptValue* out)
{
    // Cleared before the search so that a built-in read does not leave an older result standing;
    // false with the flag set means no instance was found.
    VariableNoInstance = false;
    CInstance* instance = FirstOnTarget(target);
    if (instance == nullptr) {
        VariableNoInstance = true;
        return false;
    }
    return GetVariable(instance, id, arrayIndex, out);
}

bool SetVariableOnTarget(int32_t target, int32_t id, int32_t arrayIndex, ScriptValue* value)
{
    // Other negative targets are turned down quietly, without the error raised below for a target
    // that matches no instance.
    if (target < 0 && target != TARGET_ALL)
        return false;
    bool answer = false;
    // With several instances the last write decides: if the first is refused and the second
    // accepted, the answer is true.
    int written = WriteOnTarget(target, &answer,
                                [&](CInstance* instance) { return SetVariable(instance, id, arrayIndex, value); });
    // The count covers instances reached, not values accepted, so a refused write does not raise
    // this error.
    if (written == 0)
        RunError("Unable to find any instance for object index '%d'", target);
    return answer;
}

bool GetSlotOnTarget(int32_t target, int32_t slot, int32_t arrayIndex, ScriptValue* out)
{
    CInstance* instance = FirstOnTarget(target);
    if (instance == nullptr || instance->slots == nullptr)
        return false;
    // The slot number is used as given; the caller must pass one that lies within the instance's
    // slots.
    return ArrayGet(out, &instance->slots[slot], arrayIndex);
}

bool SetSlotOnTarget(int32_t target, int32_t slot, int32_t arrayIndex, ScriptValue* value)
{
    if (target < 0 && target != TARGET_ALL)
        return false;
    bool answer = false;
    WriteOnTarget(target, &answer, [&](CInstance* instance) {
        // An instance without slots is passed over with false, and the walk goes on to the next.
        // If it is the last one visited, the whole call answers false even though earlier
        // instances were written.
        if (instance->slots == nullptr)
            return false;
        ArraySet(&instance->slots[slot], value, arrayIndex);
        return true;
    });
    return answer;
}
