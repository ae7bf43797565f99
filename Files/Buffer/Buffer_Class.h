// Typed byte buffers: a block of bytes with a position, an alignment and one
// of five behaviours at its end. Scripts reach them by id through the buffer
// pool; the engine uses the same class for files held in memory, HTTP
// bodies, audio buffer sounds, saved games, the value serialiser and
// network packets.
//
// Element operations (Write, Read) align the position first; Peek, Poke, the
// raw routines and the range operations do not. No operation reports an
// error itself: failures are the return codes below and the result values.
#pragma once

#include "Platform/HandleTable.h"

#include <cstdint>

struct ScriptValue;

/// What a buffer does at its end.
enum BufferType : int32_t
{
    BUFFER_FIXED = 0,   // refuses what does not fit
    BUFFER_GROW = 1,    // doubles its size until the element fits
    BUFFER_WRAP = 2,    // continues at offset 0
    BUFFER_FAST = 3,    // a Buffer_Fast: bytes only
    BUFFER_VBUFFER = 4, // behaves exactly like fixed
};

/// Element types a caller passes to the element and fill operations.
enum BufferElement : int32_t
{
    BUFFER_U8 = 1,
    BUFFER_S8 = 2,
    BUFFER_U16 = 3,
    BUFFER_S16 = 4,
    BUFFER_U32 = 5,
    BUFFER_S32 = 6,
    BUFFER_F16 = 7, // not supported: reads consume 2 bytes and give 0
    BUFFER_F32 = 8,
    BUFFER_F64 = 9,
    BUFFER_BOOL = 10,
    BUFFER_STRING = 11, // UTF-8 text and its NUL
    BUFFER_U64 = 12,    // the 8 payload bytes of a value, unchanged
    BUFFER_TEXT = 13,   // UTF-8 text without NUL
};

/// Results of Write and Read (and the Real a read past the end gives).
constexpr int32_t BUFFER_OK = 0;
constexpr int32_t BUFFER_BAD_TYPE = -1;
constexpr int32_t BUFFER_NO_ROOM = -2;
constexpr int32_t BUFFER_PAST_END = -3;
constexpr int32_t BUFFER_FAST_BAD_TYPE = -4;

/// Seek bases.
constexpr int32_t BUFFER_SEEK_START = 0;
constexpr int32_t BUFFER_SEEK_RELATIVE = 1;
constexpr int32_t BUFFER_SEEK_END = 2;

/// Largest alignment a buffer takes.
constexpr int32_t BUFFER_MAX_ALIGNMENT = 512;
/// Largest size a buffer takes: its storage (size + alignment) must still
/// fit a 32-bit size and one engine block.
constexpr int32_t BUFFER_MAX_SIZE = 0x7fffffff - BUFFER_MAX_ALIGNMENT;

/// Bytes of one element of `type`; 0 for strings, text and unknown types.
int32_t Buffer_TypeSize(int32_t type);

/// The alignment a request gives: the smallest power of two not below the
/// request's low 9 bits, at least 1 (so 512 and 1024 both give 1).
int32_t Buffer_AlignmentFor(int32_t request);

class IBuffer
{
public:
    IBuffer(const IBuffer&) = delete;
    IBuffer& operator=(const IBuffer&) = delete;
    /// Frees the storage when the buffer owns it.
    virtual ~IBuffer() = 0;

    // -- Element operations ------------------------------------------------

    /// Writes one element at the aligned position and advances past it.
    /// `value`'s payload is read as the type needs it (a double, a text, the
    /// raw 8 bytes); its kind word is not looked at. Answers BUFFER_OK,
    /// BUFFER_BAD_TYPE (type 7 or unknown, or a null text) or BUFFER_NO_ROOM.
    virtual int32_t Write(int32_t type, const ScriptValue& value);

    /// Reads one element at the aligned position into `result` (released
    /// first) and advances past it. Past the end the result is Real -3.
    /// Answers BUFFER_OK or BUFFER_BAD_TYPE.
    virtual int32_t Read(int32_t type, ScriptValue* result);

    /// Moves the position (bases BUFFER_SEEK_*; others change nothing) and
    /// answers it. Start and relative seeks set no upper bound except in a
    /// wrap buffer, which brings the position inside itself.
    virtual int32_t Seek(int32_t base, int32_t offset);

    /// Reads a number element (types 1 to 10) at an offset without moving the
    /// position; `result` (released first) is Real 0 when nothing is read.
    virtual void Peek(int32_t offset, int32_t type, ScriptValue* result);

    /// Writes an element at an offset without moving the position.
    virtual void Poke(int32_t offset, int32_t type, const ScriptValue& value);

    // -- Range operations: an offset below 0 counts as 0 and a size below 0
    // means the rest of the buffer, unless said otherwise. ------------------

    /// Writes the range (no wrapping) as a whole file. True when written.
    virtual bool Save(const char* fileName, int32_t offset, int32_t size);

    /// Reads a file whole and puts the part from `sourceOffset` (`sourceSize`
    /// bytes, negative for all) at `offset` through WriteFrom. Web addresses
    /// fail. True when the file was read.
    virtual bool Load(const char* fileName, int32_t sourceOffset, int32_t sourceSize, int32_t offset);

    /// Makes `result` a String of the base64 text of the range (no wrapping).
    virtual void Base64Encode(ScriptValue* result, int32_t offset, int32_t size);

    /// Decodes `text` into a zero-filled area of 3 × length / 4 + 4 bytes and
    /// writes the whole area (at most `size` bytes when not negative) at
    /// `offset` through WriteFrom. False without text.
    virtual bool Base64Decode(const char* text, int32_t offset, int32_t size);

    /// Makes `result` a String of the MD5 of the range as 32 lower-case hex
    /// digits. A wrap buffer digests the bytes going round it.
    virtual void MD5(ScriptValue* result, int32_t offset, int32_t size);

    /// As MD5, with SHA-1 and 40 hex digits.
    virtual void SHA1(ScriptValue* result, int32_t offset, int32_t size);

    /// New storage of `newSize` bytes keeping the first bytes and zeroing
    /// the rest; the buffer owns it from then on. A position at or past the
    /// new size goes back to 0. A negative size, or one above
    /// BUFFER_MAX_SIZE, is refused (false) and nothing changes.
    virtual bool Resize(int32_t newSize);

    /// Makes the storage hold at least `end` bytes by doubling its size
    /// (from 1 when empty) until it does, near BUFFER_MAX_SIZE taking what
    /// is left: a stream of small writes costs as much as one large one.
    /// False, with nothing changed, when `end` is past BUFFER_MAX_SIZE or
    /// the Resize fails.
    bool GrowToHold(int64_t end);

    /// Copies a range of this buffer into `destination` (CopyToBuffer): the
    /// destination grows when it is a grow buffer or empty and wraps when it
    /// is a wrap buffer; the range wraps when this is a wrap buffer.
    virtual void Copy(int32_t offset, int32_t size, IBuffer* destination, int32_t destinationOffset);

    /// Fills a region with copies of one element, each at the next multiple
    /// of the alignment; the bytes skipped to reach it become 0. A tail too
    /// short for one more element keeps its bytes.
    virtual void Fill(int32_t offset, int32_t size, int32_t type, const ScriptValue& value);

    // -- Companion routines ------------------------------------------------

    /// Writes a type 11 element; a null text is written as the
    /// one-character text of byte 4, so that it reads back as null.
    int32_t WriteString(const char* text);

    /// Reads a type 11 element as a new engine block (the caller frees it).
    /// The one-character text of byte 4, and a read at or past the end,
    /// give null.
    char* ReadString();

    /// Moves elementSize × count bytes from `source` at the position, with
    /// no alignment, and answers the bytes moved. A grow buffer grows to
    /// exactly what it needs, a wrap buffer continues at 0, other types clip
    /// at the end.
    int32_t WriteRaw(const void* source, int32_t elementSize, int32_t count);

    /// Moves elementSize × count bytes at the position into `destination`,
    /// wrapping in a wrap buffer and clipping otherwise; answers the bytes
    /// moved.
    int32_t ReadRaw(void* destination, int32_t elementSize, int32_t count);

    /// A new engine block holding a range (offset clamped to 0 .. size - 1,
    /// clipped at the end) and its length in `length`; null when empty.
    uint8_t* CopyOut(int32_t offset, int32_t size, int32_t* length) const;

    /// CopyToBuffer into this buffer with its own rules: grows when it is a
    /// grow buffer or empty, wraps when it is a wrap buffer. `memory` must
    /// not lie inside this buffer. Answers the offset after the copy or -1.
    int32_t WriteFrom(const void* memory, int32_t length, int32_t sourceOffset, int32_t size, int32_t offset);

    /// The buffer's half of Buffer_GetSurface: places `height` rows of
    /// 4 × `width` bytes from `pixels` at `offset`, `rowGap` bytes apart,
    /// only when every row lies inside the buffer. False when refused
    /// (negative offset or gap included).
    bool PutSurfaceRows(const uint8_t* pixels, int32_t width, int32_t height, int32_t offset, int32_t rowGap);

    /// The buffer's half of Buffer_SetSurface: the 4 × width × height
    /// bytes from `offset`, or null when the buffer holds fewer.
    const uint8_t* SurfaceBytes(int32_t width, int32_t height, int32_t offset) const;

    // -- Accessors ---------------------------------------------------------

    /// First byte of the buffer; valid until the next Resize.
    uint8_t* GetData() const { return m_data; }
    /// What scripts hold in place of the data's address (buffer_get_address):
    /// a handle of kind HANDLE_BUFFER whose target is this buffer, made on
    /// the first request and answered again until the storage is replaced
    /// (Resize, the growing of a grow buffer) or the buffer dies; the handle
    /// is then freed, so the old "address" is refused from that moment on.
    /// HANDLE_NULL for a buffer without storage or when the handle table is
    /// full.
    ScriptHandle AddressHandle();
    int32_t GetSize() const { return m_size; }
    int32_t GetUsedSize() const { return m_usedSize; }
    int32_t GetAlignment() const { return m_alignment; }
    int32_t GetType() const { return m_type; }
    int32_t GetPosition() const { return m_position; }
    int32_t GetWrapPhase() const { return m_wrapPhase; }
    /// Users that forbid deleting the buffer (audio sounds, pending loads).
    int32_t GetUserCount() const { return m_userCount; }
    void AddUser() { m_userCount++; }
    void RemoveUser() { m_userCount--; }

protected:
    /// The empty buffer: no storage, size 0, alignment 1, a grow buffer.
    IBuffer();
    /// `size` zero-filled bytes (a negative size gives 0, one above
    /// BUFFER_MAX_SIZE that maximum) aligned as `alignmentRequest` asks.
    IBuffer(int32_t size, int32_t type, int32_t alignmentRequest);
    /// A buffer over caller memory, used as given; with `owns` it is freed
    /// with FreeMemory, so it must then be an engine block.
    IBuffer(void* data, int32_t size, int32_t type, int32_t alignmentRequest, bool owns);

    bool IsWrap() const { return m_type == BUFFER_WRAP && m_size > 0; }
    /// Raises the used size to cover bytes written up to `end` (exclusive).
    void CoverWritten(int64_t end);
    /// Moves the position up to the next aligned offset and, in a wrap
    /// buffer, back inside the buffer.
    void AlignPosition();
    /// Copies bytes to `offset`, continuing at 0 in a wrap buffer (each
    /// pass over the end advancing the phase when `advancesPhase`); the
    /// caller has checked that they fit otherwise. Answers the offset after
    /// the last byte (the size when the bytes end exactly there).
    int64_t PutBytes(int64_t offset, const uint8_t* bytes, int64_t length, bool advancesPhase)
    {
        return MoveBytes(offset, const_cast<uint8_t*>(bytes), length, true, advancesPhase);
    }
    /// The reverse of PutBytes.
    int64_t GetBytes(int64_t offset, uint8_t* bytes, int64_t length, bool advancesPhase)
    {
        return MoveBytes(offset, bytes, length, false, advancesPhase);
    }

    uint8_t* m_allocation = nullptr;
    int32_t m_allocationSize = 0;
    uint8_t* m_data = nullptr;
    int32_t m_size = 0;
    int32_t m_alignment = 1;
    int32_t m_type = BUFFER_GROW;
    int32_t m_position = 0;
    int32_t m_usedSize = 0;
    int32_t m_wrapPhase = 0;
    int32_t m_userCount = 0;
    bool m_ownsMemory = true;
    ScriptHandle m_addressHandle = HANDLE_NULL;

private:
    /// Frees the address handle: the data it named moves or dies.
    void ForgetAddress();
    int64_t MoveBytes(int64_t offset, uint8_t* outside, int64_t length, bool intoBuffer, bool advancesPhase);

    friend int32_t CopyToBuffer(IBuffer*, const void*, int32_t, int32_t, int32_t, int32_t, bool, bool, bool);
};

/// The buffer of every type but fast: every operation as IBuffer gives it.
class Buffer_Standard final : public IBuffer
{
public:
    Buffer_Standard() = default;
    Buffer_Standard(int32_t size, int32_t type, int32_t alignmentRequest) : IBuffer(size, type, alignmentRequest) {}
    Buffer_Standard(void* data, int32_t size, int32_t type, int32_t alignmentRequest, bool owns)
        : IBuffer(data, size, type, alignmentRequest, owns)
    {}
    ~Buffer_Standard() override;
};

/// The fast buffer: element operations take unsigned bytes only (type 1),
/// with no alignment and no wrap phase; anything else answers
/// BUFFER_FAST_BAD_TYPE. Seek and the range operations are IBuffer's.
class Buffer_Fast final : public IBuffer
{
public:
    Buffer_Fast(int32_t size, int32_t type, int32_t alignmentRequest) : IBuffer(size, type, alignmentRequest) {}
    ~Buffer_Fast() override;

    int32_t Write(int32_t type, const ScriptValue& value) override;
    int32_t Read(int32_t type, ScriptValue* result) override;
    void Peek(int32_t offset, int32_t type, ScriptValue* result) override;
    void Poke(int32_t offset, int32_t type, const ScriptValue& value) override;
};

/// The copy engine behind Copy, Load, Base64Decode, asynchronous loads and
/// HTTP bodies. Copies `size` bytes (negative: the whole source) from
/// `sourceOffset` of `source` into `destination` at `destinationOffset`.
/// With `growAllowed` the destination is resized to hold the copy;
/// otherwise the copy is clipped at its end unless it wraps. Answers the
/// destination offset after the last byte (wrapped), or -1 when nothing
/// could be copied.
int32_t CopyToBuffer(IBuffer* destination, const void* source, int32_t sourceLength, int32_t sourceOffset, int32_t size,
                     int32_t destinationOffset, bool growAllowed, bool destinationWraps, bool sourceWraps);

/// The same copy between two plain memory ranges (no growing).
int32_t CopyWrapped(void* destination, int32_t destinationLength, const void* source, int32_t sourceLength,
                    int32_t sourceOffset, int32_t size, int32_t destinationOffset, bool destinationWraps,
                    bool sourceWraps);
