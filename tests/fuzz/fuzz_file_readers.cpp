// Fuzz target: any bytes as a file, read through the text and binary
// readers of the file handles and through the legacy file's stream. No read
// may go outside the file, loop without end or answer a line that holds a
// line end it should have stopped at.
//
// Input: the first byte n, then n operation bytes, then the file. Each
// operation's low 3 bits pick a reader (0 string, 1 line, 2 number,
// 3 character, 4 end tests, 5 relative seek by the high bits as a signed
// step, 6 raw read of up to 31 bytes, 7 write of one byte); bit 7 of the
// first byte also runs the legacy readers over the same bytes.
#include "Files/IO/IO_BufferedFile.h"
#include "Files/IO/IO_FileHandles.h"
#include "Files/IO/OpenFiles_State.h"

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

namespace {

void Check(bool condition)
{
    if (!condition)
        std::abort();
}

void RunBuffered(const uint8_t* operations, size_t count, const uint8_t* bytes, size_t length)
{
    std::unique_ptr<BufferedFile> file = BufferedFile_FromBytes(bytes, static_cast<int32_t>(length));
    for (size_t i = 0; i < count; i++) {
        uint8_t operation = operations[i];
        int32_t before = BufferedFile_Tell(*file);
        switch (operation & 7) {
        case 0: {
            std::string text = BufferedFile_ReadString(*file);
            Check(text.find_first_of("\r\n") == std::string::npos);
            break;
        }
        case 1: {
            std::string text = BufferedFile_ReadLine(*file);
            size_t lineEnd = text.find('\n');
            Check(lineEnd == std::string::npos || lineEnd + 1 == text.size());
            break;
        }
        case 2:
            BufferedFile_ReadReal(*file);
            break;
        case 3: {
            int32_t c = BufferedFile_ReadChar(*file);
            Check(c >= -1 && c <= 255);
            Check((c == -1) == (before >= BufferedFile_Size(*file)));
            break;
        }
        case 4:
            Check(!BufferedFile_IsEOF(*file) || BufferedFile_IsEOL(*file));
            break;
        case 5:
            BufferedFile_Seek(*file, static_cast<int8_t>(operation) >> 3, BUFFER_SEEK_RELATIVE);
            Check(BufferedFile_Tell(*file) >= 0);
            break;
        case 6: {
            uint8_t out[32];
            int32_t got = BufferedFile_Read(out, 1, operation >> 3, *file);
            Check(got >= 0 && got <= (operation >> 3));
            break;
        }
        default:
            BufferedFile_Write(&operation, 1, 1, *file);
            break;
        }
        // Reads never carry the position past the end; only seeks do.
        if ((operation & 7) != 5 && before <= BufferedFile_Size(*file))
            Check(BufferedFile_Tell(*file) <= BufferedFile_Size(*file));
    }
}

void RunLegacy(const uint8_t* operations, size_t count, const uint8_t* bytes, size_t length)
{
    if (length == 0)
        return;
    std::FILE* stream = fmemopen(const_cast<uint8_t*>(bytes), length, "rb");
    if (stream == nullptr)
        return;
    OpenFiles.LegacyTextFile.stream = stream;
    OpenFiles.LegacyTextFile.state = TEXT_FILE_READING;
    for (size_t i = 0; i < count && !LegacyFile_AtEnd(); i++) {
        switch (operations[i] % 3) {
        case 0: {
            std::string text = LegacyFile_Read(false);
            Check(text.size() <= 1024 && text.find_first_of("\r\n") == std::string::npos);
            break;
        }
        case 1:
            Check(LegacyFile_Read(true).size() <= 1024);
            break;
        default:
            LegacyFile_ReadReal();
            break;
        }
    }
    LegacyFile_Close();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size == 0)
        return 0;
    size_t count = data[0] & 0x7F;
    if (count + 1 > size)
        return 0;
    const uint8_t* operations = data + 1;
    const uint8_t* bytes = data + 1 + count;
    size_t length = size - 1 - count;
    RunBuffered(operations, count, bytes, length);
    if ((data[0] & 0x80) != 0)
        RunLegacy(operations, count, bytes, length);
    return 0;
}
