// Code blocks (VMBuffer) and the word buffer the engine's script compiler
// emits byte code into (VMWriteBuffer): a growable array of little-endian
// 32-bit words, each instruction a header word followed by the operand
// words of its operand type.
#pragma once

#include <cstdint>
#include <initializer_list>

struct VmBlockInfo;

/// A block of byte code or of debug information: a length in bytes and the
/// words, either lent (the game data's code entries) or owned (made by the
/// code generator or a write buffer). The byte-code machine keeps its
/// verdict on a code block here: a block is verified once, before it first
/// runs, and any later write through a VMWriteBuffer asks for it again.
class VMBuffer
{
public:
    VMBuffer() = default;
    VMBuffer(uint8_t* words, int32_t length, bool owned) : length(length), words(words), m_owned(owned) {}
    virtual ~VMBuffer();
    VMBuffer(const VMBuffer&) = delete;
    VMBuffer& operator=(const VMBuffer&) = delete;

    /// Forgets the machine's verdict (the words changed).
    void ForgetVerdict();

    int32_t length = 0; // bytes
    uint8_t* words = nullptr;
    /// The machine's verdict: 0 not yet verified, 1 accepted, -1 refused.
    int8_t verdict = 0;
    /// What the verifier learnt of an accepted block (owned).
    VmBlockInfo* info = nullptr;

protected:
    bool m_owned = false;
};

/// The compiler's buffer: words are appended at the end and the length
/// follows them, so the buffer is a code block at every moment.
class VMWriteBuffer final : public VMBuffer
{
public:
    /// A buffer with room for `capacity` bytes (none for 0 or less).
    explicit VMWriteBuffer(int32_t capacity);
    VMWriteBuffer(const VMWriteBuffer&) = delete;
    VMWriteBuffer& operator=(const VMWriteBuffer&) = delete;

    /// Makes room for `bytes` more bytes, doubling the capacity as often as
    /// needed. Words already written keep their offsets, but a buffer that
    /// grew lives in a new block: pointers into the old one are stale.
    void Reserve(int32_t bytes);

    /// Appends the words in order.
    void WriteWords(std::initializer_list<uint32_t> list);
    /// Operand of type 0: the double's 8 bytes as two words, low word first.
    void WriteDouble(double value);
    /// Operand of type 1: the bit pattern of the single-precision value.
    void WriteFloat(float value);
    /// Operands of types 2 (integer), 5 (variable) and 6 (string reference).
    void WriteInt(int32_t value);
    /// Operand of type 3: two words, low word first.
    void WriteInt64(int64_t value);
    /// Operand of type 4: 1 for true, else 0.
    void WriteBool(bool value);

    /// Capacity in bytes.
    int32_t Capacity() const { return m_capacity; }
    /// Start of the block (null while the capacity is 0).
    const uint8_t* Data() const { return words; }
    /// Bytes written so far.
    int32_t Size() const { return length; }

private:
    void WriteWord(uint32_t word);

    int32_t m_capacity = 0;
};
