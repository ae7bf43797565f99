/*
 * Serves file reads and writes from a growable buffer that stands for the whole file.
 * BufferedFile_Open fills it from disk or leaves it empty, the read and write functions work at
 * its position, and BufferedFile_Close saves the image if the file was opened for writing. A
 * writable file that is dropped without Close therefore loses its changes. The position may lie
 * past the end, so the readers check it against the used size before they touch a byte.
 */
#include "Files/IO/IO_BufferedFile.h"

#include "Files/Storage/Storage_LoadSave.h"
#include "Platform/MemoryManager.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

namespace {

constexpr uint8_t BYTE_ORDER_MARK[3] = {0xEF, 0xBB, 0xBF};
// The longest number text ReadReal looks at.
constexpr int32_t MAX_NUMBER_TEXT = 512;

bool IsWhiteSpace(uint8_t c)
{
    // A fixed set, so what splits numbers does not change with the locale as isspace could.
    return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\v' || c == '\f';
}

const uint8_t* Bytes(const BufferedFile& file)
{
    return file.buffer->GetData();
}

} // namespace

std::unique_ptr<BufferedFile> BufferedFile_Open(const std::string& path, const char* mode)
{
    if (path.empty() || mode == nullptr)
        return nullptr;
    // Letters count wherever they stand, so "rt+" is text, read and write. "w+" does not read: it
    // has no 'r' or 'a', and the file starts empty.
    bool text = std::strchr(mode, 't') != nullptr;
    bool append = std::strchr(mode, 'a') != nullptr;
    bool read = append || std::strchr(mode, 'r') != nullptr;
    bool write = append || std::strchr(mode, 'w') != nullptr || std::strchr(mode, '+') != nullptr;
    if (!read && !write)
        return nullptr;

    int32_t length = 0;
    uint8_t* bytes = read ? LoadWholeFile(path, &length) : nullptr;
    // A file above the buffer limit is handled like one that could not be read: null when only
    // reading was asked, an empty image otherwise.
    if (bytes != nullptr && length > BUFFER_MAX_SIZE) {
        FreeMemory(bytes);
        bytes = nullptr;
    }
    if (bytes == nullptr && !write)
        return nullptr;

    auto file = std::make_unique<BufferedFile>();
    file->textMode = text;
    if (bytes != nullptr) {
        // The buffer takes over the loaded block, which is why it is not freed here.
        file->buffer = std::make_unique<Buffer_Standard>(bytes, length, BUFFER_GROW, 1, true);
        // The first read then starts at byte 3, while the size still counts the mark and a
        // write-back keeps it.
        if (text && length >= 3 && std::memcmp(bytes, BYTE_ORDER_MARK, 3) == 0)
            file->buffer->Seek(BUFFER_SEEK_START, 3);
    } else {
        file->buffer = std::make_unique<Buffer_Standard>();
    }
    if (write) {
        // Comes after the byte-order-mark step and overrides it: appending starts at the end in
        // text mode too.
        if (append)
            file->buffer->Seek(BUFFER_SEEK_START, BufferedFile_Size(*file));
        file->writeBackName = path;
        file->writable = true;
    }
    return file;
}

std::unique_ptr<BufferedFile> BufferedFile_FromBytes(const void* bytes, int32_t length)
{
    auto file = std::make_unique<BufferedFile>();
    // A negative length becomes 0 and gives an empty file.
    length = std::clamp(length, 0, BUFFER_MAX_SIZE);
    if (bytes == nullptr || length == 0) {
        file->buffer = std::make_unique<Buffer_Standard>();
        return file;
    }
    // The block need not be zeroed, as the copy fills all of it. The caller may free its own bytes
    // afterwards.
    auto* copy = static_cast<uint8_t*>(MEM_ALLOC_NOZERO(static_cast<size_t>(length)));
    std::memcpy(copy, bytes, static_cast<size_t>(length));
    file->buffer = std::make_unique<Buffer_Standard>(copy, length, BUFFER_GROW, 1, true);
    return file;
}

bool BufferedFile_Close(std::unique_ptr<BufferedFile> file)
{
    // Files from BufferedFile_FromBytes end here, since they are not writable. The file is taken
    // by value, so it is freed on return even when the save fails.
    if (file == nullptr || !file->writable || file->writeBackName.empty())
        return true;
    return SaveWholeFile(file->writeBackName.c_str(), Bytes(*file), BufferedFile_Size(*file));
}

int32_t BufferedFile_Size(const BufferedFile& file)
{
    return file.buffer->GetUsedSize();
}

int32_t BufferedFile_Tell(const BufferedFile& file)
{
    return file.buffer->GetPosition();
}

int32_t BufferedFile_Seek(BufferedFile& file, int32_t offset, int32_t base)
{
    // Held in 64 bits so that a position plus a large relative offset cannot overflow before the
    // clamp.
    int64_t position = BufferedFile_Tell(file);
    int32_t size = BufferedFile_Size(file);
    switch (base) {
    case BUFFER_SEEK_START:
        position = offset;
        break;
    case BUFFER_SEEK_RELATIVE:
        position += offset;
        break;
    case BUFFER_SEEK_END:
        // With a size of 100, an offset of 10 gives 90, 150 gives 0 and -5 gives 100, so this base
        // cannot reach past the end.
        position = size - std::clamp(offset, 0, size);
        break;
    default:
        return static_cast<int32_t>(position);
    }
    position = std::clamp<int64_t>(position, 0, BUFFER_MAX_SIZE);
    return file.buffer->Seek(BUFFER_SEEK_START, static_cast<int32_t>(position));
}

bool BufferedFile_IsEOF(const BufferedFile& file)
{
    return BufferedFile_Tell(file) >= BufferedFile_Size(file);
}

bool BufferedFile_IsEOL(const BufferedFile& file)
{
    // This test guards the index below, where a position at or past the end would read outside the
    // file.
    if (BufferedFile_IsEOF(file))
        return true;
    uint8_t c = Bytes(file)[BufferedFile_Tell(file)];
    return c == '\r' || c == '\n';
}

int32_t BufferedFile_ReadChar(BufferedFile& file)
{
    if (BufferedFile_IsEOF(file))
        return -1;
    int32_t position = BufferedFile_Tell(file);
    file.buffer->Seek(BUFFER_SEEK_START, position + 1);
    // The byte is answered unsigned, 0 to 255, so 0xFF stays distinct from the -1 for the end.
    return Bytes(file)[position];
}

double BufferedFile_ReadReal(BufferedFile& file)
{
    int32_t position = BufferedFile_Tell(file);
    int32_t size = BufferedFile_Size(file);
    const uint8_t* bytes = Bytes(file);
    while (position < size && IsWhiteSpace(bytes[position]))
        position++;
    // A number never holds white space: its text ends at the next one.
    char text[MAX_NUMBER_TEXT + 1];
    // The text is copied because strtod needs a terminator, which the file's bytes do not have. A
    // zero byte or the length limit also ends it.
    int32_t length = 0;
    while (position + length < size && length < MAX_NUMBER_TEXT && !IsWhiteSpace(bytes[position + length]) &&
           bytes[position + length] != 0) {
        text[length] = static_cast<char>(bytes[position + length]);
        length++;
    }
    text[length] = '\0';
    char* end = text;
    double value = std::strtod(text, &end);
    // Only what strtod used is stepped over: in "  12.5abc" the text starts at 2, four characters
    // are used, and the position rests at 6, on the 'a'.
    file.buffer->Seek(BUFFER_SEEK_START, position + static_cast<int32_t>(end - text));
    return end == text ? 0.0 : value;
}

std::string BufferedFile_ReadString(BufferedFile& file)
{
    int32_t position = BufferedFile_Tell(file);
    int32_t size = BufferedFile_Size(file);
    const uint8_t* bytes = Bytes(file);
    // From a position at or past the end the loop does not run, so the text is empty and the
    // position stays.
    int32_t end = position;
    while (end < size && bytes[end] != '\r' && bytes[end] != '\n')
        end++;
    std::string text;
    if (end > position)
        text.assign(reinterpret_cast<const char*>(bytes + position), static_cast<size_t>(end - position));
    if (end > position)
        file.buffer->Seek(BUFFER_SEEK_START, end);
    return text;
}

std::string BufferedFile_ReadLine(BufferedFile& file)
{
    int32_t position = BufferedFile_Tell(file);
    int32_t size = BufferedFile_Size(file);
    const uint8_t* bytes = Bytes(file);
    int32_t end = position;
    // Only LF ends a line: "ab\r\ncd" gives "ab\r\n", then "cd". After BufferedFile_ReadString
    // this call takes the line end that was left standing.
    while (end < size && bytes[end] != '\n')
        end++;
    if (end < size)
        end++; // the LF belongs to the line
    std::string text;
    if (end > position) {
        text.assign(reinterpret_cast<const char*>(bytes + position), static_cast<size_t>(end - position));
        file.buffer->Seek(BUFFER_SEEK_START, end);
    }
    return text;
}

int32_t BufferedFile_Read(void* data, int32_t size, int32_t count, BufferedFile& file)
{
    int64_t bytes = static_cast<int64_t>(size) * count;
    // Negative when the position is past the end, which the test below turns into 0 bytes. The
    // limit is in bytes, not items: size 4 and count 3 with 10 bytes left moves 10.
    int64_t left = static_cast<int64_t>(BufferedFile_Size(file)) - BufferedFile_Tell(file);
    bytes = std::min(bytes, left);
    if (bytes <= 0 || data == nullptr)
        return 0;
    return file.buffer->ReadRaw(data, 1, static_cast<int32_t>(bytes));
}

int32_t BufferedFile_Write(const void* data, int32_t size, int32_t count, BufferedFile& file)
{
    int64_t bytes = static_cast<int64_t>(size) * count;
    if (bytes <= 0 || data == nullptr)
        return 0;
    int64_t end = static_cast<int64_t>(BufferedFile_Tell(file)) + bytes;
    // The storage grows ahead of the writes (WriteRaw alone would grow it
    // to exactly what each write needs).
    if (!file.buffer->GrowToHold(end))
        return 0;
    // An item size of 1 makes the answer a byte count whatever size the caller gave.
    return file.buffer->WriteRaw(data, 1, static_cast<int32_t>(bytes));
}

void BufferedFile_WriteText(BufferedFile& file, const char* text)
{
    if (text == nullptr || text[0] == '\0')
        return;
    std::string out;
    out.reserve(std::strlen(text) + 16);
    for (const char* c = text; *c != '\0'; c++) {
        // "a\nb\r\nc" becomes "a\r\nb\r\nc". The first character is tested apart because nothing
        // precedes it, so a CR ending an earlier call is not seen. The conversion does not depend
        // on textMode.
        if (*c == '\n' && (c == text || c[-1] != '\r'))
            out += '\r';
        out += *c;
    }
    BufferedFile_Write(out.data(), 1, static_cast<int32_t>(std::min<size_t>(out.size(), INT32_MAX)), file);
}

IBuffer* BufferedFile_GetBuffer(BufferedFile& file)
{
    // The file still owns the buffer, so the pointer is good only until the file is closed.
    return file.buffer.get();
}
