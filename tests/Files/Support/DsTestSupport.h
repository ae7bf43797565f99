// Helpers shared by the container tests.
#pragma once

#include "Files/Support/Support_DsGrid.h"
#include "Files/Support/Support_DsList.h"
#include "Files/Support/Support_DsMap.h"
#include "Files/Support/Support_DsPriority.h"
#include "Files/Support/Support_DsQueue.h"
#include "Files/Support/Support_DsStack.h"
#include "Files/Support/Support_DsValue.h"

#include "TestSupport.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <string>

namespace dstest {

/// Destroys every container of every table, so the next create of each
/// kind takes id 0 again.
template <typename T> void EmptyTable(DsIdTable<T>& table)
{
    for (int32_t id = 0; id < table.Count(); id++)
        table.Detach(id);
}

inline void DestroyAllContainers()
{
    EmptyTable(DsMapTable());
    EmptyTable(DsListTable());
    EmptyTable(DsStackTable());
    EmptyTable(DsQueueTable());
    EmptyTable(DsPriorityTable());
    EmptyTable(DsGridTable());
}

/// Starts every test with empty tables, the default precision and error
/// reports captured.
class DsTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        DestroyAllContainers();
        DsPrecision = 1e-08;
    }
    void TearDown() override
    {
        DestroyAllContainers();
        DsPrecision = 1e-08;
    }

    /// Number of times `text` was reported since the last Clear.
    int Reports(const std::string& text) const
    {
        int found = 0;
        const std::string& all = errors.Reported();
        for (size_t at = all.find(text); at != std::string::npos; at = all.find(text, at + 1))
            found++;
        return found;
    }

    test::RunErrorCapture errors;
};

inline constexpr const char* MISSING = "Data structure with index does not exist.";

/// A value's text for assertions: reals as numbers, strings quoted.
inline std::string Show(const ScriptValue& value)
{
    switch (value.Kind()) {
    case VALUE_REAL:
        return std::to_string(value.real);
    case VALUE_STRING:
        return value.str != nullptr ? "\"" + std::string(value.str) + "\"" : "null-text";
    case VALUE_UNDEFINED:
        return "undefined";
    case VALUE_INT64:
        return "int64 " + std::to_string(value.i64);
    case VALUE_INT32:
        return "int32 " + std::to_string(value.i32);
    default:
        return "kind " + std::to_string(value.kind);
    }
}

/// Owns a temporary value for the length of a test statement.
class Temp
{
public:
    explicit Temp(ScriptValue value) : m_value(value) {}
    explicit Temp(const char* text) : m_value(MakeString(text)) {}
    explicit Temp(double real) : m_value(MakeReal(real)) {}
    ~Temp() { ReleaseValue(&m_value); }
    Temp(const Temp&) = delete;
    Temp& operator=(const Temp&) = delete;
    operator const ScriptValue&() const { return m_value; }
    ScriptValue* operator&() { return &m_value; }

private:
    ScriptValue m_value;
};

// Builds the hex text of a byte stream, little-endian as the forms are.
class Hex
{
public:
    Hex& Int(int64_t value)
    {
        auto bits = static_cast<uint32_t>(value);
        for (int i = 0; i < 4; i++)
            Byte(static_cast<uint8_t>(bits >> (8 * i)));
        return *this;
    }
    Hex& Real(double value)
    {
        uint64_t bits;
        std::memcpy(&bits, &value, sizeof bits);
        for (int i = 0; i < 8; i++)
            Byte(static_cast<uint8_t>(bits >> (8 * i)));
        return *this;
    }
    Hex& Str(const char* text)
    {
        Int(static_cast<int64_t>(std::strlen(text)));
        for (const char* c = text; *c != '\0'; c++)
            Byte(static_cast<uint8_t>(*c));
        return *this;
    }
    Hex& Byte(uint8_t byte)
    {
        char pair[3];
        std::snprintf(pair, sizeof pair, "%02X", byte);
        m_text += pair;
        return *this;
    }
    const std::string& Text() const { return m_text; }

private:
    std::string m_text;
};

} // namespace dstest
