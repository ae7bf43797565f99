// The remote debugger's wire forms: a reader over a received packet that
// never reads past the bytes that arrived, a writer that appends to the
// connection's reply buffer, the encodings of strings, values and element
// windows, and the opaque handles that stand for engine objects on the
// wire.
//
// Every "address" the debugger sees is a handle made here: a tag in the
// top bits and a table position below. What the debugger sends back is
// looked up through Debug_CodeFromHandle (and its kin), which refuses
// anything it did not make. No memory is read or written at a number a
// peer sends.
#pragma once

#include <cstdint>

class IBuffer;
class CCode;
struct ScriptValue;

/// Little-endian reads over [data, data + size). A read past the end fails:
/// it answers false, leaves the output zero and marks the reader failed, so
/// a command can read all it needs and check once.
class DebugReader
{
public:
    DebugReader(const uint8_t* data, int32_t size) : m_data(data), m_size(size < 0 ? 0 : size) {}

    bool U32(uint32_t* out);
    bool S32(int32_t* out);
    bool U64(uint64_t* out);
    bool F64(double* out);
    bool Byte(uint8_t* out);
    /// A string as the debugger sends it: u32 n, then n bytes (the NUL
    /// counted in n). `text` points into the packet; `length` counts the
    /// bytes before the first NUL (or all n when there is none).
    bool String(const char** text, int32_t* length);
    /// `count` bytes at the position; `bytes` points into the packet.
    bool Bytes(int32_t count, const uint8_t** bytes);

    bool Failed() const { return m_failed; }
    int32_t Position() const { return m_position; }
    int32_t Remaining() const { return m_size - m_position; }

private:
    bool Take(int32_t count, const uint8_t** at);

    const uint8_t* m_data;
    int32_t m_size;
    int32_t m_position = 0;
    bool m_failed = false;
};

/// Appends little-endian numbers to a buffer (the reply buffer: a grow
/// buffer of alignment 1) at its position.
class DebugWriter
{
public:
    explicit DebugWriter(IBuffer* buffer) : m_buffer(buffer) {}

    void U32(uint32_t value);
    /// A signed integer as its 32-bit two's complement (-1 is 0xFFFFFFFF).
    void S32(int32_t value) { U32(static_cast<uint32_t>(value)); }
    void U64(uint64_t value);
    void F64(double value);
    void F32(float value);
    void Raw(const void* bytes, int32_t size);
    /// Writes a u32 0 and answers its offset, for PatchU32 once the count is
    /// known.
    int32_t Placeholder();
    /// Replaces the u32 at `offset` (written before) with `value`.
    void PatchU32(int32_t offset, uint32_t value);
    /// Bytes written so far (the buffer's position).
    int32_t Position() const;

    IBuffer* Buffer() const { return m_buffer; }

private:
    IBuffer* m_buffer;
};

/// u32 length + 1, the text and its NUL; a null text is written as
/// "<null>".
void Debug_WriteString(DebugWriter& out, const char* text);
/// u32 n, the n bytes, zero bytes up to the next multiple of four.
void Debug_WriteBytes(DebugWriter& out, const uint8_t* bytes, int32_t count);
/// u32 the whole kind word, then by kind: Real f64; String a written string;
/// Array a handle (0 for none); Int64 u64; Int32 s32; Pointer the script
/// handle it holds; any other kind nothing more.
void Debug_WriteValue(DebugWriter& out, const ScriptValue& value);
/// u32 total, u32 n: with a negative start n = total (0 when total exceeds
/// 50); else total - start, at most 50, and 0 when the start lies at or
/// past the end. Answers n.
int32_t Debug_WriteWindow(DebugWriter& out, int32_t total, int32_t start);
/// The count Debug_WriteWindow writes, without writing.
int32_t Debug_WindowCount(int32_t total, int32_t start);

/// Most elements one window sends, and the most cells of a whole grid.
constexpr int32_t DEBUG_WINDOW_MAX = 50;
constexpr int32_t DEBUG_GRID_CELLS_MAX = 400;

// ---------------------------------------------------------------------------
// Handles in place of addresses.
// ---------------------------------------------------------------------------

/// Tag of a code handle: bits 62..63 are 01, bits 32..61 the code entry
/// index of an indexed code object (one of the engine's code-object chain),
/// bits 0..31 a byte offset into its byte code (0 for the code itself).
constexpr uint64_t DEBUG_HANDLE_CODE_TAG = 0x4000000000000000ull;
constexpr uint64_t DEBUG_HANDLE_TAG_MASK = 0xC000000000000000ull;
/// Most code entry indexes a handle can name.
constexpr int64_t DEBUG_HANDLE_CODE_INDEXES = 1ll << 30;

/// The handle of an indexed code object's byte code at `offset` (0 for the
/// code itself); 0 for code made from text (no index).
uint64_t Debug_HandleOfCode(const CCode* code, uint32_t offset = 0);
/// The live code object with byte code that a handle names, and the byte
/// offset it carries; null for anything else (a number the engine did not
/// hand out, a code object that is gone).
CCode* Debug_CodeFromHandle(uint64_t handle, uint32_t* offset);
/// The live code object whose byte code is `block`, or null.
CCode* Debug_CodeOfBlock(const void* block);
