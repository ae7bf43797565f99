/*
 * Carries values between compiled game code and the engine's variables, instance slots and global
 * slots. Each writer makes a sharing copy first and hands that to the engine, so the caller's
 * value stays untouched and still owned by the caller.
 */
#include "Files/Exec/Exec_Game.h"

#include "Files/Object/Instance_Class.h"
#include "Files/Variable/Variable_Access.h"
#include "Platform/Assert.h"

#include <cstring>

namespace game {

bool Eq(const Value& a, const Value& b)
{
    if (a.IsReal() && b.IsReal())
        return Eq(a.Real(), b.Real());
    if (a.IsString() && b.IsString())
        return std::strcmp(a.Text(), b.Text()) == 0;
    // Mixed kinds, such as the Real 1 and the text "1", end up here, as do pairs that are neither
    // Reals nor Strings.
    return ValueEquals(a.Raw(), b.Raw());
}

Value Context::Get(CInstance* instance, const BoundName& variable, int32_t index) const
{
    Value value;
    GetVariable(instance, variable.id, index, value.Raw());
    return value;
}

void Context::Set(CInstance* instance, const BoundName& variable, const Value& value, int32_t index) const
{
    Value copy(value);
    SetVariable(instance, variable.id, index, copy.Raw());
}

ScriptValue& Context::Slot(CInstance* instance, int32_t slot)
{
    ENGINE_ASSERT(instance != nullptr && instance->slots != nullptr);
    ENGINE_ASSERT(slot >= 0 && slot < Descriptor.instanceSlotCount);
    return instance->slots[slot];
}

void Context::SetSlot(CInstance* instance, int32_t slot, const Value& value)
{
    ScriptValue* target = &Slot(instance, slot);
    ScriptValue copy;
    ShareValue(&copy, value.Raw());
    ArraySet(target, &copy, ARRAY_NO_INDEX);
    // ScriptValue has no destructor of its own, so the share taken above must be given back by
    // hand.
    ReleaseValue(&copy);
}

ScriptValue& Context::Global(int32_t slot)
{
    ENGINE_ASSERT(slot >= 0 && slot < GlobalSlots.count);
    return GlobalSlots.values[slot];
}

void Context::SetGlobal(int32_t slot, const Value& value)
{
    ScriptValue copy;
    ShareValue(&copy, value.Raw());
    ArraySet(&Global(slot), &copy, ARRAY_NO_INDEX);
    ReleaseValue(&copy);
}

} // namespace game
