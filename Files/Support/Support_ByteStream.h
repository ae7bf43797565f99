// CByteStream: a growable in-memory byte stream with one read and write
// position, little-endian numbers, length-prefixed texts, hexadecimal text
// and zlib inflation. Reads never grow the stream and never move past its
// data; writes grow it.
//
// Every length that comes from the data itself (a text's length, the size
// of a compressed block) is checked against the bytes actually there, and
// positions stay within 0 .. MEMORY_MAX_BLOCK.
#pragma once

#include <cstdint>
#include <memory>

class CByteStream
{
public:
    /// A stream owning a zero-filled block of `initialSize` bytes (none for
    /// 0 or less), position 0.
    explicit CByteStream(int64_t initialSize = 0);
    /// Frees an owned block.
    ~CByteStream();
    CByteStream(const CByteStream&) = delete;
    CByteStream& operator=(const CByteStream&) = delete;

    uint8_t* GetData() const { return m_data; }
    int64_t GetPosition() const { return m_position; }
    /// The size of the data block in bytes (its capacity, not what was
    /// written).
    int64_t GetSize() const { return m_size; }
    /// True when the data is a view into another stream's block.
    bool IsView() const { return m_doesNotOwn; }

    /// Moves the position; a negative or oversized position is refused.
    void SetPosition(int64_t position);

    /// Moves the position by `offset` from the start (origin 0), the
    /// position (1) or the end (2) and answers the new position. A result
    /// below 0 (or above the largest block) and any other origin leave the
    /// position as it was.
    int64_t Seek(int64_t offset, int32_t origin);

    /// Copies up to `n` bytes from the position into `destination` and
    /// advances past them; answers the count (0 at the end or for null).
    int64_t ReadBytes(void* destination, int64_t n);
    int64_t ReadChars(char* destination, int64_t n) { return ReadBytes(destination, n); }

    /// Writes `n` bytes at the position, growing the block (to twice its
    /// size, or to position + n when that is more); answers n, or 0 for a
    /// null source, n of 0 or less, or a stream that would outgrow the
    /// largest block.
    int64_t WriteBytes(const void* source, int64_t n);

    /// A little-endian 32-bit integer at the position. At the end: 0 and
    /// the position stays. With fewer than 4 bytes left, those are read and
    /// the missing high bytes count as zero.
    int32_t ReadInteger();
    /// A little-endian double at the position; at the end and with fewer
    /// than 8 bytes left as ReadInteger.
    double ReadReal();
    /// A text written by WriteString: its 32-bit length, then its bytes. A
    /// length of 0 (or below) gives null; a length beyond the bytes left
    /// gives the bytes that are there. Answers a new engine block.
    char* ReadString();

    void WriteInteger(int32_t value);
    /// A 64-bit value given as its low and high 32-bit halves.
    void WriteInt64(uint32_t low, uint32_t high);
    /// The text's length in bytes (0 for null), then its bytes without the
    /// terminator.
    void WriteString(const char* text);

    /// Takes bytes from `source` at its position: with `view` this stream
    /// becomes a view of the next n bytes of the source's block (size and
    /// position n; callers set the position back to 0), else they are
    /// written into this stream. n of 0 takes the source's whole data from
    /// its start. n is limited to the bytes the source has left. The
    /// source advances past what was taken; answers the count. Writes
    /// within a view change the source's bytes; a write that needs more
    /// room first makes the view a copy of its own.
    int64_t CopyFrom(CByteStream& source, int64_t n, bool view);

    /// Replaces the data with the bytes of the file at `path` from offset
    /// `skip` on (an owned old block is freed first; the position is kept).
    /// False when the file cannot be read, leaving the stream empty.
    [[nodiscard]] bool LoadFromPath(const char* path, int64_t skip);

    /// Two upper-case hex digits for every byte before the position, in a
    /// new engine block stored in `text` (null for a position of 0);
    /// answers the position.
    int64_t ToHex(char** text) const;

    /// Replaces the data with the bytes of hex `text` (either case), taken
    /// in pairs from the start: the number of pairs made of two hex digits
    /// gives the new size, and that many leading pairs are decoded (a
    /// character that is not a hex digit counts as 0). The position
    /// becomes 0. An empty or null text changes nothing.
    void FromHex(const char* text);

    /// Inflates the zlib stream read from `source` (from its position)
    /// into `destination`. Answers 0 when the stream ended, a zlib error
    /// code (Z_DATA_ERROR also for a stream that stops short), or -1 when
    /// the destination took fewer bytes than given. A failure leaves the
    /// partial output in the destination.
    static int Inflate(CByteStream& source, CByteStream& destination);

    /// Unscrambles the bytes from `start` for `length` bytes (0 or less: up
    /// to the end of the data) in place with the running key whose seed is
    /// the low byte of `seed` (Support_Scramble.h). A start outside the data
    /// changes nothing; a length past the end stops at the end. A view first
    /// becomes a copy of its own: the viewed bytes never change.
    void Unscramble(uint32_t seed, int64_t start, int64_t length);

private:
    bool Reserve(int64_t n);
    void MakeOwned();
    void FreeData();

    bool m_doesNotOwn = false; // the data is a view into another stream's block
    int64_t m_size = 0;        // size of the data block
    int64_t m_position = 0;    // the read and write position
    uint8_t* m_data = nullptr; // engine block or view
};

/// Inflates a compressed block at the source's position: a little-endian
/// 32-bit length, then that many bytes of a zlib stream (fewer when the
/// source ends first). The source moves past the block. Answers a new
/// stream holding the inflated bytes, positioned at 0, or null when the
/// data does not inflate.
std::unique_ptr<CByteStream> ZDecompressStream(CByteStream& source);
