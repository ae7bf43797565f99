// Blocks of byte code: the block a code object runs (over the game data or
// made by the compiler), and the word buffer the engine's script compiler
// emits byte code into: a growable array of little-endian 32-bit words,
// each instruction a header word followed by the operand words of its
// operand type.
#pragma once

#include <cstdint>
#include <initializer_list>

/// A block of byte code or of a debug map, as a code object holds it:
/// `length` bytes of words. A block over the game data's words does not
/// own them; one the compiler made (a VMWriteBuffer) owns its block.
class VMBuffer
{
public:
    VMBuffer() = default;
    VMBuffer(uint8_t* words, int32_t length, bool owned) : length(length), words(words), m_owned(owned) {}
    virtual ~VMBuffer();
    VMBuffer(const VMBuffer&) = delete;
    VMBuffer& operator=(const VMBuffer&) = delete;

    int32_t length = 0; // bytes
    uint8_t* words = nullptr;

protected:
    bool m_owned = false;
};

/// The buffer the compiler writes into; handed to a code object as its
/// VMBuffer once written (its length always counts the bytes written).
class VMWriteBuffer final : public VMBuffer
{
public:
    /// A buffer with room for `capacity` bytes (none for 0 or less).
    explicit VMWriteBuffer(int32_t capacity);
    ~VMWriteBuffer() override = default;
    VMWriteBuffer(const VMWriteBuffer&) = delete;
    VMWriteBuffer& operator=(const VMWriteBuffer&) = delete;

    /// Makes room for `bytes` more bytes, doubling the capacity as often as
    /// needed. Words already written keep their offsets, but a buffer that
    /// grew lives in a new block: pointers into the old one are stale.
    void Reserve(int32_t bytes);

    /// Appends the words in order.
    void WriteWords(std::initializer_list<uint32_t> words);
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
