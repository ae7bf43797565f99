// The facade through which the compiled game talks to the engine.
//
// A compiled event or script is a plain routine. It opens a game::Context
// on its self and other instances and then reads like the game's logic:
//
//     ScriptValue* obj_player_Step_0(CInstance* self, CInstance* other, ScriptValue* result, int, ScriptValue**)
//     {
//         game::Context c(self, other);
//         if (c.Truthy(c.Slot(SLOT_dead)))
//             return result;
//         c.SetSlot(SLOT_timer, c.SlotReal(SLOT_timer) + 1);
//         c.With(OBJ_demon, [&] { c.Call(BI_instance_destroy); });
//         return result;
//     }
//
// Values the game holds in C++ locals are game::Value, which releases what
// it owns when it goes out of scope. Built-ins and built-in variables are
// reached through the BoundName the loader gave their engine ids.
#pragma once

#include "Files/Code/Code_Array.h"
#include "Files/Code/Code_Operators.h"
#include "Files/Code/Code_Value.h"
#include "Files/Exec/Exec_Compiled.h"
#include "Files/Exec/Exec_Function.h"

#include <cmath>
#include <cstdint>
#include <utility>

class CInstance;

namespace game {

/// The instance id that names no instance.
inline constexpr int32_t NOONE = -4;

/// An owned script value.
class Value
{
public:
    Value() = default;
    Value(double real) : m_value(MakeReal(real)) {}
    Value(int real) : m_value(MakeReal(real)) {}
    Value(const char* text) : m_value(MakeString(text)) {}
    /// Takes over `raw` (the caller gives up its ownership).
    static Value Adopt(ScriptValue raw)
    {
        Value v;
        v.m_value = raw;
        v.FixOwner(nullptr);
        return v;
    }
    /// A sharing copy of `raw` (texts duplicated, arrays shared).
    static Value CopyOf(const ScriptValue& raw)
    {
        Value v;
        ShareValue(&v.m_value, raw);
        return v;
    }

    Value(const Value& other) { ShareValue(&m_value, other.m_value); }
    Value(Value&& other) noexcept : m_value(other.m_value)
    {
        other.m_value = ScriptValue{};
        FixOwner(&other.m_value);
    }
    Value& operator=(const Value& other)
    {
        if (this != &other) {
            ScriptValue copy;
            ShareValue(&copy, other.m_value);
            ReleaseValue(&m_value);
            m_value = copy;
            FixOwner(&copy);
        }
        return *this;
    }
    Value& operator=(Value&& other) noexcept
    {
        if (this != &other) {
            ReleaseValue(&m_value);
            m_value = other.m_value;
            other.m_value = ScriptValue{};
            FixOwner(&other.m_value);
        }
        return *this;
    }
    ~Value() { ReleaseValue(&m_value); }

    ValueKind Kind() const { return m_value.Kind(); }
    bool IsReal() const { return m_value.Kind() == VALUE_REAL; }
    bool IsString() const { return m_value.Kind() == VALUE_STRING; }
    bool IsUndefined() const { return m_value.Kind() == VALUE_UNDEFINED; }

    /// The number a Real holds (0 for other kinds, as the game reads them).
    double Real() const { return IsReal() ? m_value.real : 0.0; }
    /// The text a String holds ("" for a null text and other kinds).
    const char* Text() const { return IsString() && m_value.str != nullptr ? m_value.str : ""; }

    /// The raw value, for the engine's routines.
    ScriptValue* Raw() { return &m_value; }
    const ScriptValue& Raw() const { return m_value; }

private:
    // An array records its owner's address; when the value moves, the
    // ownership moves with it.
    void FixOwner(const ScriptValue* oldAddress)
    {
        if (m_value.Kind() == VALUE_ARRAY && m_value.arr != nullptr && oldAddress != nullptr &&
            m_value.arr->owner == oldAddress)
            m_value.arr->owner = &m_value;
    }

    ScriptValue m_value;
};

inline Value operator+(const Value& a, const Value& b)
{
    return Value::Adopt(Value_Add(a.Raw(), b.Raw()));
}
inline Value operator-(const Value& a, const Value& b)
{
    return Value::Adopt(Value_Sub(a.Raw(), b.Raw()));
}
inline Value operator*(const Value& a, double b)
{
    return Value::Adopt(Value_Mul(a.Raw(), b));
}
inline Value operator/(const Value& a, double b)
{
    return Value::Adopt(Value_Div(a.Raw(), b));
}

// ---------------------------------------------------------------------------
// Comparisons and truth, as the script language has them
// ---------------------------------------------------------------------------

/// Reals compare within the math epsilon: equal when |a - b| <= epsilon.
inline bool Eq(double a, double b)
{
    return std::fabs(a - b) <= MathEpsilon;
}
inline bool Ne(double a, double b)
{
    return !Eq(a, b);
}
inline bool Lt(double a, double b)
{
    return a - b < -MathEpsilon;
}
inline bool Le(double a, double b)
{
    return a - b <= MathEpsilon;
}
inline bool Gt(double a, double b)
{
    return a - b > MathEpsilon;
}
inline bool Ge(double a, double b)
{
    return a - b >= -MathEpsilon;
}

/// Equality of two values: reals within the epsilon, texts byte for byte.
bool Eq(const Value& a, const Value& b);

/// A condition is true when its value is greater than 0.5.
inline bool Truthy(double value)
{
    return value > 0.5;
}
inline bool Truthy(const Value& value)
{
    return value.IsReal() && value.Real() > 0.5;
}

/// A flag read truncated: its integer part is greater than 0.
inline bool TruthyTruncated(double value)
{
    return std::trunc(value) > 0.0;
}

// ---------------------------------------------------------------------------
// The context of one compiled routine
// ---------------------------------------------------------------------------

class Context
{
public:
    Context(CInstance* self, CInstance* other) : self(self), other(other) {}

    CInstance* self;
    CInstance* other;

    /// Calls a built-in by its bound name with any number of arguments.
    template <typename... Args> Value Call(const BoundName& function, const Args&... args)
    {
        Value values[] = {Value(), Value(args)...};
        ScriptValue* pointers[sizeof...(Args) + 1];
        for (size_t i = 0; i < sizeof...(Args); i++)
            pointers[i] = values[i + 1].Raw();
        Value result;
        CallBuiltin(self, other, result.Raw(), static_cast<int>(sizeof...(Args)), function.id, pointers);
        return result;
    }

    /// Reads a variable (a built-in variable of `instance`) by bound name.
    Value Get(CInstance* instance, const BoundName& variable, int32_t index = ARRAY_NO_INDEX) const;
    Value Get(const BoundName& variable, int32_t index = ARRAY_NO_INDEX) const { return Get(self, variable, index); }
    double GetReal(const BoundName& variable, int32_t index = ARRAY_NO_INDEX) const
    {
        return Get(self, variable, index).Real();
    }
    /// Writes a variable (a built-in variable of `instance`) by bound name.
    void Set(CInstance* instance, const BoundName& variable, const Value& value, int32_t index = ARRAY_NO_INDEX) const;
    void Set(const BoundName& variable, const Value& value, int32_t index = ARRAY_NO_INDEX) const
    {
        Set(self, variable, value, index);
    }

    /// Variable slot `slot` of self (of `instance`).
    ScriptValue& Slot(int32_t slot) const { return Slot(self, slot); }
    static ScriptValue& Slot(CInstance* instance, int32_t slot);
    double SlotReal(int32_t slot) const { return RealOf(Slot(slot)); }
    /// Replaces slot `slot` of self (of `instance`) with a copy of `value`.
    void SetSlot(int32_t slot, const Value& value) const { SetSlot(self, slot, value); }
    static void SetSlot(CInstance* instance, int32_t slot, const Value& value);

    /// Global variable slot `slot`.
    static ScriptValue& Global(int32_t slot);
    static double GlobalReal(int32_t slot) { return RealOf(Global(slot)); }
    /// Whether global variable slot `slot` holds a true value.
    static bool GlobalFlag(int32_t slot) { return Truthy(GlobalReal(slot)); }
    /// A copy of global variable slot `slot`.
    static Value GlobalValue(int32_t slot) { return Value::CopyOf(Global(slot)); }
    static void SetGlobal(int32_t slot, const Value& value);

    /// Runs `body` once for each instance the target names, with self
    /// pointing at the instance and other at the caller (a with block).
    template <typename Body> void With(int32_t target, Body&& body)
    {
        WithIterator iterator;
        if (WithBegin(&iterator, &self, &other, target) > 0) {
            do {
                body();
            } while (WithNext(&iterator, &self));
        }
        WithEnd(&iterator, &self, &other);
    }

    /// The number a raw value holds (0 for other kinds).
    static double RealOf(const ScriptValue& value) { return value.Kind() == VALUE_REAL ? value.real : 0.0; }
};

} // namespace game
