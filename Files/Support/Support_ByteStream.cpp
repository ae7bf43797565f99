/*
 * Keeps a byte block, its size and one position that reads and writes share, and builds numbers,
 * texts, hex and zlib inflation on top. Reads go through ReadBytes, which stops at the end of the
 * block; writes go through WriteBytes, which has Reserve make room first. A stream either owns its
 * block or borrows a stretch of another stream's, and MakeOwned turns the second into the first
 * before the block is resized. ZDecompressStream ties these together: it reads a length, borrows
 * that many bytes as a view and inflates them into a new stream.
 */
#include "Files/Support/Support_ByteStream.h"

#include "Files/Support/Support_Scramble.h"

#include "Files/Code/Code_Console.h"
#include "Platform/Assert.h"
#include "Platform/MemoryManager.h"

#include <zlib.h>

#include <algorithm>
#include <cstdio>
#include <cstring>

namespace {

// Signed, like the sizes and positions, so that "bytes left" can go negative when the position
// lies past the data, and the checks below catch it.
constexpr int64_t STREAM_MAX = static_cast<int64_t>(MEMORY_MAX_BLOCK);
constexpr size_t INFLATE_CHUNK = 16384;
constexpr char HEX_DIGITS[] = "0123456789ABCDEF";

// Gives -1 for a character that is no hex digit; FromHex uses that both to count good pairs and,
// clamped, as the digit 0.
int HexValue(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

// zlib's working memory comes from the engine allocator, zero-filled.
voidpf InflateAlloc(voidpf /*opaque*/, uInt items, uInt size)
{
    // Widened before multiplying, so the product is computed in size_t and not in zlib's narrower
    // uInt.
    return MEM_ALLOC(static_cast<size_t>(items) * size);
}

void InflateFree(voidpf /*opaque*/, voidpf block)
{
    FreeMemory(block);
}

} // namespace

CByteStream::CByteStream(int64_t initialSize)
{
    if (initialSize > 0) {
        ENGINE_ASSERT(initialSize <= STREAM_MAX);
        m_size = std::min(initialSize, STREAM_MAX);
        m_data = static_cast<uint8_t*>(MEM_ALLOC(static_cast<size_t>(m_size)));
    }
}

CByteStream::~CByteStream()
{
    FreeData();
}

// Leaves an empty owning stream behind, so a later write or load starts a block of its own. A
// view's block is only let go of, since the source stream frees it. The position is not touched.
void CByteStream::FreeData()
{
    if (!m_doesNotOwn)
        FreeMemory(m_data);
    m_data = nullptr;
    m_size = 0;
    m_doesNotOwn = false;
}

void CByteStream::MakeOwned()
{
    if (!m_doesNotOwn)
        return;
    // A view never grows or is freed in place: it becomes a copy of its own.
    uint8_t* copy = static_cast<uint8_t*>(MEM_ALLOC(static_cast<size_t>(m_size)));
    if (m_size > 0)
        std::memcpy(copy, m_data, static_cast<size_t>(m_size));
    m_data = copy;
    m_doesNotOwn = false;
}

bool CByteStream::Reserve(int64_t n)
{
    // With size 16 and position 14, two bytes are left: writing 2 fits, while writing 4 grows the
    // block to max(32, 18) = 32 and writing 40 grows it to max(32, 54) = 54.
    if (m_size - m_position >= n)
        return true;
    // Tested before MakeOwned, so a refused write leaves the block, and a view, as they were.
    if (m_position + n > STREAM_MAX)
        return false;
    int64_t newSize = std::max(std::min(m_size * 2, STREAM_MAX), m_position + n);
    // Must come before the reallocation, which may be given only a block this stream owns, not a
    // pointer into another stream's.
    MakeOwned();
    m_data = static_cast<uint8_t*>(MEM_REALLOC(m_data, static_cast<size_t>(newSize)));
    m_size = newSize;
    return true;
}

void CByteStream::SetPosition(int64_t position)
{
    if (position >= 0 && position <= STREAM_MAX)
        m_position = position;
}

int64_t CByteStream::Seek(int64_t offset, int32_t origin)
{
    int64_t base;
    switch (origin) {
    case 0:
        base = 0;
        break;
    case 1:
        base = m_position;
        break;
    case 2:
        base = m_size;
        break;
    default:
        return m_position;
    }
    // Offsets come from scripts and files: a position before the data
    // would make the next read or write touch memory outside it.
    if (offset < -base || offset > STREAM_MAX - base)
        return m_position;
    m_position = base + offset;
    return m_position;
}

int64_t CByteStream::ReadBytes(void* destination, int64_t n)
{
    if (destination == nullptr || n <= 0)
        return 0;
    // Negative when the position lies past the data, as it can after a seek or after a load that
    // kept the old position.
    int64_t count = std::min(n, m_size - m_position);
    if (count <= 0)
        return 0;
    std::memcpy(destination, m_data + m_position, static_cast<size_t>(count));
    m_position += count;
    return count;
}

int64_t CByteStream::WriteBytes(const void* source, int64_t n)
{
    if (source == nullptr || n <= 0)
        return 0;
    if (!Reserve(n))
        return 0;
    // The source may overlap the target, as when a view is written from the stream whose block it
    // shares, so memcpy would not do.
    std::memmove(m_data + m_position, source, static_cast<size_t>(n));
    m_position += n;
    return n;
}

int32_t CByteStream::ReadInteger()
{
    // Zeroed first, because a short read fills only the leading bytes: with just 34 12 left the
    // result is 0x1234.
    uint8_t bytes[4] = {};
    ReadBytes(bytes, sizeof bytes);
    uint32_t value =
        uint32_t{bytes[0]} | (uint32_t{bytes[1]} << 8) | (uint32_t{bytes[2]} << 16) | (uint32_t{bytes[3]} << 24);
    return static_cast<int32_t>(value);
}

double CByteStream::ReadReal()
{
    uint8_t bytes[8] = {};
    ReadBytes(bytes, sizeof bytes);
    uint64_t bits = 0;
    // Goes from the last byte to the first, so the first ends up lowest whatever the machine's
    // byte order: 00 00 00 00 00 00 F0 3F gives 0x3FF0000000000000, which is 1.0.
    for (int i = 7; i >= 0; i--)
        bits = (bits << 8) | bytes[i];
    double value;
    std::memcpy(&value, &bits, sizeof value);
    return value;
}

char* CByteStream::ReadString()
{
    int32_t length = ReadInteger();
    if (length <= 0)
        return nullptr;
    // The length comes from the data: never take (or allocate) more than
    // what is left.
    int64_t available = std::max<int64_t>(0, std::min<int64_t>(length, m_size - m_position));
    // The extra byte stays zero from the allocation and ends the text. A stored length of 10 with
    // 3 bytes left gives a block of 4; with none left it gives an empty text, not null.
    auto* text = static_cast<char*>(MEM_ALLOC(static_cast<size_t>(available) + 1));
    ReadBytes(text, available);
    return text;
}

void CByteStream::WriteInteger(int32_t value)
{
    auto bits = static_cast<uint32_t>(value);
    uint8_t bytes[4] = {static_cast<uint8_t>(bits), static_cast<uint8_t>(bits >> 8), static_cast<uint8_t>(bits >> 16),
                        static_cast<uint8_t>(bits >> 24)};
    WriteBytes(bytes, sizeof bytes);
}

void CByteStream::WriteInt64(uint32_t low, uint32_t high)
{
    uint8_t bytes[8];
    // Low half first, so the eight bytes read as one little-endian value: low 1 and high 2 give 01
    // 00 00 00 02 00 00 00.
    for (int i = 0; i < 4; i++) {
        bytes[i] = static_cast<uint8_t>(low >> (8 * i));
        bytes[4 + i] = static_cast<uint8_t>(high >> (8 * i));
    }
    WriteBytes(bytes, sizeof bytes);
}

void CByteStream::WriteString(const char* text)
{
    size_t length = text != nullptr ? std::strlen(text) : 0;
    ENGINE_ASSERT(length <= static_cast<size_t>(STREAM_MAX));
    WriteInteger(static_cast<int32_t>(length));
    WriteBytes(text, static_cast<int64_t>(length));
}

int64_t CByteStream::CopyFrom(CByteStream& source, int64_t n, bool view)
{
    ENGINE_ASSERT(&source != this);
    if (&source == this)
        return 0;

    if (n == 0) {
        // The whole of the source, always copied (a view of it would have
        // no owner to keep it).
        MakeOwned();
        source.m_position = 0;
        WriteBytes(source.m_data, source.m_size);
        source.m_position = source.m_size;
        return source.m_size;
    }

    // A negative n becomes 0 here. With 100 bytes in the source, position 90 and n of 20, count is
    // 10 and the source ends at 100.
    int64_t count = std::clamp<int64_t>(n, 0, std::max<int64_t>(0, source.m_size - source.m_position));
    if (view) {
        FreeData();
        // The pointer is borrowed without any reference count: the source must outlive the view
        // and must not resize or free its block while the view is in use.
        m_data = source.m_data != nullptr ? source.m_data + source.m_position : nullptr;
        m_size = count;
        m_position = count;
        m_doesNotOwn = true;
    } else {
        MakeOwned();
        if (count > 0)
            WriteBytes(source.m_data + source.m_position, count);
    }
    source.m_position += count;
    return count;
}

bool CByteStream::LoadFromPath(const char* path, int64_t skip)
{
    // Done before the path is even checked, so each failure below leaves the stream empty instead
    // of holding the old data.
    FreeData();
    if (path == nullptr)
        return false;
    FILE* file = std::fopen(path, "rb");
    if (file == nullptr)
        return false;

    bool loaded = false;
    if (std::fseek(file, 0, SEEK_END) == 0) {
        long fileSize = std::ftell(file);
        // For a 10-byte file, a skip of 4 loads the last 6 bytes; a skip of 50 is cut to 10 and
        // counts as a successful load of nothing.
        int64_t start = std::clamp<int64_t>(skip, 0, std::max<long>(fileSize, 0));
        int64_t size = fileSize - start;
        if (fileSize < 0) {
            // ftell failed: not a seekable file.
        } else if (size > STREAM_MAX) {
            DebugConsole->Output("ByteStream: %s is too large to load (%lld bytes)\n", path,
                                 static_cast<long long>(size));
        } else if (std::fseek(file, static_cast<long>(start), SEEK_SET) == 0) {
            auto* data = static_cast<uint8_t*>(MEM_ALLOC(static_cast<size_t>(size)));
            size_t got = size > 0 ? std::fread(data, 1, static_cast<size_t>(size), file) : 0;
            m_data = data;
            m_size = static_cast<int64_t>(got);
            loaded = got == static_cast<size_t>(size);
            if (!loaded)
                FreeData();
        }
    }
    std::fclose(file);
    return loaded;
}

int64_t CByteStream::ToHex(char** text) const
{
    if (text == nullptr)
        return 0;
    *text = nullptr;
    if (m_position <= 0)
        return m_position;
    // A position past the end converts only the bytes that are there.
    int64_t count = std::min(m_position, m_size);
    // Two digits a byte plus the terminator, which the zero-filled block already holds: 3 bytes
    // take 7 characters.
    auto* hex = static_cast<char*>(MEM_ALLOC(static_cast<size_t>(count) * 2 + 1));
    for (int64_t i = 0; i < count; i++) {
        hex[2 * i] = HEX_DIGITS[m_data[i] >> 4];
        hex[2 * i + 1] = HEX_DIGITS[m_data[i] & 15];
    }
    *text = hex;
    return count;
}

void CByteStream::FromHex(const char* text)
{
    if (text == nullptr || text[0] == '\0')
        return;
    // An odd last character belongs to no pair and is ignored. Since count never exceeds pairs,
    // the decoding loop stays inside the text.
    size_t pairs = std::strlen(text) / 2;
    int64_t count = 0;
    for (size_t i = 0; i < pairs; i++) {
        if (HexValue(text[2 * i]) >= 0 && HexValue(text[2 * i + 1]) >= 0)
            count++;
    }
    count = std::min(count, STREAM_MAX);

    MakeOwned();
    m_data = static_cast<uint8_t*>(MEM_REALLOC(m_data, static_cast<size_t>(count)));
    m_size = count;
    m_position = 0;
    for (int64_t i = 0; i < count; i++) {
        int high = std::max(HexValue(text[2 * i]), 0);
        int low = std::max(HexValue(text[2 * i + 1]), 0);
        m_data[i] = static_cast<uint8_t>((high << 4) | low);
    }
}

// The outer loop feeds input in chunks and the inner one drains the output each chunk yields. The
// source is read by whole chunks, so its position can end beyond the zlib stream; a caller that
// needs what follows must bound the source, as ZDecompressStream does with a view.
int CByteStream::Inflate(CByteStream& source, CByteStream& destination)
{
    z_stream stream{};
    stream.zalloc = InflateAlloc;
    stream.zfree = InflateFree;
    stream.opaque = nullptr;
    int result = inflateInit(&stream);
    if (result != Z_OK)
        return result;

    static_assert(INFLATE_CHUNK <= 65536);
    auto* input = static_cast<uint8_t*>(MEM_ALLOC_NOZERO(INFLATE_CHUNK));
    auto* output = static_cast<uint8_t*>(MEM_ALLOC_NOZERO(INFLATE_CHUNK));
    int answer = Z_OK;
    do {
        int64_t taken = source.ReadBytes(input, INFLATE_CHUNK);
        if (taken == 0)
            break;
        stream.next_in = input;
        stream.avail_in = static_cast<uInt>(taken);
        do {
            stream.next_out = output;
            stream.avail_out = static_cast<uInt>(INFLATE_CHUNK);
            result = inflate(&stream, Z_NO_FLUSH);
            // No dictionary can be supplied here, and this code is not among the errors tested
            // next, so it is turned into one of them.
            if (result == Z_NEED_DICT)
                result = Z_DATA_ERROR;
            // Z_BUF_ERROR is left out on purpose: it only means no progress was possible, as when
            // the previous call filled the output exactly and used up the input, and the next
            // chunk can carry on.
            if (result == Z_DATA_ERROR || result == Z_MEM_ERROR || result == Z_STREAM_ERROR) {
                answer = result;
                break;
            }
            int64_t produced = static_cast<int64_t>(INFLATE_CHUNK - stream.avail_out);
            if (destination.WriteBytes(output, produced) != produced && produced > 0) {
                answer = -1;
                break;
            }
        } while (stream.avail_out == 0);
    } while (answer == Z_OK && result != Z_STREAM_END);

    // Reached when the input ran out before the end marker. An empty source lands here too, as
    // result still holds Z_OK from inflateInit.
    if (answer == Z_OK && result != Z_STREAM_END)
        answer = Z_DATA_ERROR;
    inflateEnd(&stream);
    FreeMemory(input);
    FreeMemory(output);
    return answer;
}

std::unique_ptr<CByteStream> ZDecompressStream(CByteStream& source)
{
    // The block's length comes from the data; the view below takes only
    // the bytes that are really there.
    auto count = static_cast<uint32_t>(source.ReadInteger());
    CByteStream compressed;
    // The test for 0 is needed because CopyFrom takes an n of 0 as the whole source.
    if (count > 0)
        compressed.CopyFrom(source, static_cast<int64_t>(std::min<uint32_t>(count, 0x7fffffffu)), true);
    // Making a view leaves its position at its end, where Inflate would find nothing to read.
    compressed.SetPosition(0);

    DebugConsole->Output("ZDecompressStream %d\n", static_cast<int32_t>(count));
    auto destination = std::make_unique<CByteStream>();
    if (CByteStream::Inflate(compressed, *destination) != Z_OK)
        return nullptr;
    DebugConsole->Output("Done ZDecompressStream\n");
    destination->SetPosition(0);
    return destination;
}

void CByteStream::Unscramble(uint32_t seed, int64_t start, int64_t length)
{
    if (m_data == nullptr || start < 0 || start >= m_size)
        return;
    // The length is compared with what is left instead of being added to start, so a huge one
    // cannot overflow: size 8, start 4 and length 10 end at 8.
    const int64_t end = length <= 0 || length > m_size - start ? m_size : start + length;
    if (m_doesNotOwn)
        MakeOwned(); // a view never changes the bytes it views
    uint8_t key = static_cast<uint8_t>(seed & 0xFF);
    for (int64_t i = start; i < end; i++) {
        // The subtraction wraps within a byte: seed 0x105 gives key 5, and a byte of 3 becomes
        // 0xFE. The next key depends on the key alone, not on the data, so decoding must begin at
        // the byte where the seed applies.
        m_data[i] = static_cast<uint8_t>(m_data[i] - key);
        key = Scramble_NextKey(key);
    }
}
