// What the data-structure built-ins share: reading their arguments and
// answering values.
#pragma once

#include "Files/Code/Code_Value.h"
#include "Files/Exec/Exec_Function.h"
#include "Files/Support/Support_DsIdTable.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <memory>

/// The arguments of a ds_* built-in with a fixed count: the ones the call
/// gave, then Undefined for any that is missing, so reading argument i
/// never goes past what the caller passed. Numbers are read with ArgAsReal,
/// so an argument of the wrong kind (a missing one included) is the reader's
/// fatal error.
class DsArgs
{
public:
    /// The most arguments a fixed-count ds_* built-in reads.
    static constexpr int MAX = 8;

    DsArgs(int argc, const ScriptValue* args) : m_given(std::clamp(argc, 0, MAX))
    {
        for (int i = 0; i < m_given; i++)
            m_args[i] = args[i]; // borrowed 16-byte copies, as the call made them
    }

    /// Number of arguments the call gave (at most MAX).
    int Given() const { return m_given; }
    /// Argument `i` (Undefined when the call gave fewer).
    const ScriptValue& operator[](int i) const { return m_args[i]; }
    /// Argument `i` as a number.
    double Real(int i) const { return ArgAsReal(m_args, i); }
    /// Argument `i` truncated to 32 bits, as ArgAsInt32 reads it.
    int32_t Int32(int i) const { return ArgAsInt32(m_args, i); }
    /// Argument `i` as a text (only a String passes).
    const char* Text(int i) const { return ArgAsString(m_args, i); }
    /// Argument `i` as a container id or position, rounded to nearest with
    /// halves to even (-1, which names nothing, when it does not fit).
    int32_t Id(int i) const { return DS_IdRound(Real(i)); }
    /// The same, truncated toward zero.
    int32_t IdTruncated(int i) const { return DS_IdTruncate(Real(i)); }
    /// Argument `i` as a grid coordinate: rounded to nearest with halves to
    /// even, held to the 32-bit range (NaN gives the most negative value).
    int32_t Coord(int i) const
    {
        double whole = std::nearbyint(Real(i));
        if (std::isnan(whole))
            return INT32_MIN;
        return static_cast<int32_t>(std::clamp(whole, -2147483648.0, 2147483647.0));
    }

private:
    int m_given;
    ScriptValue m_args[MAX];
};

/// Stores a copy of `value` in `result` (released first), marks included.
inline void DS_SetResult(ScriptValue* result, const ScriptValue& value)
{
    ReleaseValue(result);
    ShareValue(result, value);
}

/// The same without the nested marks.
inline void DS_SetResultUnmarked(ScriptValue* result, const ScriptValue& value)
{
    DS_SetResult(result, value);
    result->kind &= VALUE_KIND_MASK;
}

/// Sets `result` (released first) to a Real.
inline void DS_SetReal(ScriptValue* result, double value)
{
    ReleaseValue(result);
    *result = MakeReal(value);
}

/// The read built-ins' arguments: the id (truncated) and the optional legacy
/// flag through ArgAsInt32, the text through ArgAsString. False when the
/// text is not a String (the reader has reported it): then nothing is read.
inline bool DS_ReadArgs(int argc, ScriptValue* args, int32_t* id, const char** text, bool* legacy)
{
    DsArgs given(argc, args);
    *id = given.Int32(0);
    *text = given.Text(1);
    *legacy = given.Given() >= 3 && given.Int32(2) > 0;
    return given[1].Kind() == VALUE_STRING;
}

// ---------------------------------------------------------------------------
// The routines every container kind shares (T is the container class)
// ---------------------------------------------------------------------------

/// A new container of kind T; its id is the result.
template <typename T> void DS_CreateIn(DsIdTable<T>& table, ScriptValue* result)
{
    DS_SetReal(result, table.Add(std::make_unique<T>()));
}

/// Clear of the container named by argument 0.
template <typename T> void DS_ClearIn(DsIdTable<T>& table, int argc, ScriptValue* args)
{
    if (T* container = table.GetChecked(DsArgs(argc, args).Id(0)))
        container->Clear();
}

/// The container named by argument 0 becomes a copy of that named by
/// argument 1 (each id checked in turn).
template <typename T> void DS_CopyIn(DsIdTable<T>& table, int argc, ScriptValue* args)
{
    DsArgs given(argc, args);
    T* destination = table.GetChecked(given.Id(0));
    if (destination == nullptr)
        return;
    if (T* source = table.GetChecked(given.Id(1)))
        destination->Copy(*source);
}

/// The size (or, with `empty`, 1 when empty, else 0) of the container named
/// by argument 0.
template <typename T> void DS_SizeIn(DsIdTable<T>& table, ScriptValue* result, int argc, ScriptValue* args, bool empty)
{
    if (T* container = table.GetChecked(DsArgs(argc, args).Id(0)))
        DS_SetReal(result, empty ? (container->Empty() ? 1.0 : 0.0) : container->Size());
}

/// The text form of the container named by argument 0.
template <typename T> void DS_WriteIn(DsIdTable<T>& table, ScriptValue* result, int argc, ScriptValue* args)
{
    if (T* container = table.GetChecked(DsArgs(argc, args).Id(0)))
        container->WriteText(result);
}

/// Reads a text form into the container named by the read built-ins' id.
template <typename T> void DS_ReadIn(DsIdTable<T>& table, int argc, ScriptValue* args)
{
    int32_t id = -1;
    const char* text = nullptr;
    bool legacy = false;
    if (!DS_ReadArgs(argc, args, &id, &text, &legacy))
        return;
    if (T* container = table.GetChecked(id))
        (void)container->ReadText(text, legacy); // a text that is not this kind's changes nothing
}
