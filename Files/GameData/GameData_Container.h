// A bounds-checked view of a game-data container. Every offset, count and
// string taken from the file is checked against the data before it is
// used, so a malformed file gives an error, never a read outside the data.
//
// Offsets are counted from the first byte of the "FORM" header. Offset 0
// stands for none (a null string or an empty slot). Integers are
// little-endian and read with memcpy, never by casting onto the bytes.
//
// What a load may spend is bounded by the data's size: while a load pass
// runs (GameDataBudget), every field, list, text and record read from its
// data is charged the bytes it takes, against a budget of
// LOAD_BUDGET_FACTOR times the data's length plus LOAD_BUDGET_FLOOR. Data
// whose records are read once each stays far inside it; records shared
// between slots are read, and charged, once per slot, so a table whose
// slots multiply one record runs the budget out, and every read after
// that fails like a read outside the data.
//
// The container also lists its chunks, and keeps why the current load
// failed: every reader reports a malformed chunk through GameData_Fail.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

/// A load pass may read this many times its data's length ...
constexpr size_t LOAD_BUDGET_FACTOR = 4;
/// ... plus this many bytes (small files share their texts more).
constexpr size_t LOAD_BUDGET_FLOOR = 64 * 1024;

/// Charges `bytes` read from the data at `base` against the budget of the
/// running load pass; false (and the budget spent) when they do not fit.
/// Reads of other data, or outside a load pass, are free.
bool GameData_Charge(const uint8_t* base, size_t bytes);

class GameDataView
{
public:
    GameDataView() = default;
    GameDataView(uint8_t* base, size_t size) : m_base(base), m_size(size) {}

    uint8_t* Base() const { return m_base; }
    size_t Size() const { return m_size; }

    /// True when `length` bytes from `offset` lie inside the data.
    bool Contains(size_t offset, size_t length) const { return offset <= m_size && length <= m_size - offset; }

    /// The bytes at `offset` when `length` of them lie inside, else null
    /// (also when the load's budget cannot pay for them).
    uint8_t* At(size_t offset, size_t length) const
    {
        return Contains(offset, length) && GameData_Charge(m_base, length) ? m_base + offset : nullptr;
    }

    bool ReadU32(size_t offset, uint32_t* out) const { return Read(offset, out); }
    bool ReadI32(size_t offset, int32_t* out) const { return Read(offset, out); }
    bool ReadF32(size_t offset, float* out) const { return Read(offset, out); }
    bool ReadU8(size_t offset, uint8_t* out) const { return Read(offset, out); }
    bool ReadI16(size_t offset, int16_t* out) const { return Read(offset, out); }
    bool ReadU64(size_t offset, uint64_t* out) const { return Read(offset, out); }

    /// Writes a 32-bit word in place (the loader patches ids into the data).
    bool WriteU32(size_t offset, uint32_t value) const
    {
        uint8_t* p = At(offset, sizeof value);
        if (p == nullptr)
            return false;
        std::memcpy(p, &value, sizeof value);
        return true;
    }

    /// The NUL-terminated text at `offset`: null for offset 0, and null when
    /// the offset lies outside the data or the text has no terminator
    /// inside it. Check `offset != 0` first where none is legal.
    const char* String(size_t offset) const
    {
        if (offset == 0 || offset >= m_size)
            return nullptr;
        const void* end = std::memchr(m_base + offset, 0, m_size - offset);
        if (end == nullptr)
            return nullptr;
        auto length = static_cast<size_t>(static_cast<const uint8_t*>(end) - (m_base + offset));
        return GameData_Charge(m_base, length + 1) ? reinterpret_cast<const char*>(m_base + offset) : nullptr;
    }

    /// Reads a list header at `offset`: a count followed by that many
    /// 32-bit entries. False when the count's entries do not fit the data.
    /// The whole list is charged here, before its entries are read: what a
    /// reader makes for each slot is paid for in advance.
    bool ReadList(size_t offset, uint32_t* count) const
    {
        if (!ReadU32(offset, count))
            return false;
        size_t bytes = static_cast<size_t>(*count) * 4;
        return Contains(offset + 4, bytes) && GameData_Charge(m_base, bytes);
    }

private:
    template <typename T> bool Read(size_t offset, T* out) const
    {
        const uint8_t* p = At(offset, sizeof(T)); // charged
        if (p == nullptr)
            return false;
        std::memcpy(out, p, sizeof(T));
        return true;
    }

    uint8_t* m_base = nullptr;
    size_t m_size = 0;
};

/// A chunk of the container: its tag and where its body lies.
struct GameDataChunk
{
    char tag[5] = {};
    uint32_t offset = 0; // of the body, from the start of "FORM"
    uint32_t length = 0;
};

/// The game data being played: the private writable copy the loader works
/// on (empty before a load).
extern GameDataView GameData;

/// A load pass over `data`: while the object lives, reads of that data are
/// charged against its budget. The first read the budget cannot pay for
/// fails the load (GameData_Fail) with the reason.
class GameDataBudget
{
public:
    explicit GameDataBudget(const GameDataView& data);
    ~GameDataBudget();
    GameDataBudget(const GameDataBudget&) = delete;
    GameDataBudget& operator=(const GameDataBudget&) = delete;

    /// True once a read was refused for want of budget.
    static bool Spent();
};

/// True when the data is a container whose length word matches its size
/// ("FORM" in either byte order, length = size - 8).
bool GameData_ContainerValid(const GameDataView& data);

/// Lists the chunks of a valid container. False (with the load error set)
/// when a chunk runs past the end of the data or a partial chunk header
/// ends it.
[[nodiscard]] bool GameData_ListChunks(const GameDataView& data, std::vector<GameDataChunk>* chunks);

/// Records why the load fails (the first reason is kept) and logs it;
/// always answers false. `format` is our own text, never the data's.
bool GameData_Fail(const char* format, ...) __attribute__((format(printf, 1, 2)));

/// Records `reason` like GameData_Fail without logging it (the caller
/// logged its own text already).
void GameData_RecordError(const std::string& reason);

/// How many reasons were recorded since the load error was cleared.
int32_t GameData_FailureCount();

/// The first reason the current load failed ("" when none).
const std::string& GameData_LoadError();

/// Forgets the load error (each load starts without one).
void GameData_ClearLoadError();
