// Saving a range of a buffer as a file and loading a file into a buffer.
//
// SEAM(file layer): names are meant to go through the file layer (the save
// folder for writing; the save area, then the game's folder, for reading).
// Until it is part of the engine, the two routines at the top use the name
// as an explicit path. They must be replaced by the file layer's whole-file
// routines before scripts can reach Save and Load.
#include "Files/Buffer/Buffer_Class.h"

#include "Platform/MemoryManager.h"

#include <cstdio>
#include <cstring>
#include <filesystem>

namespace {

// Writes `length` bytes as the whole content of the file at `path`.
bool WriteWholeFile(const char* path, const uint8_t* bytes, int32_t length)
{
    std::FILE* file = std::fopen(path, "wb");
    if (file == nullptr)
        return false;
    bool written =
        length <= 0 || std::fwrite(bytes, 1, static_cast<size_t>(length), file) == static_cast<size_t>(length);
    bool closed = std::fclose(file) == 0;
    return written && closed;
}

// The whole content of the file at `path` in a new engine block (null for
// an empty file), or false when it cannot be read or is too large for a
// buffer.
bool ReadWholeFile(const char* path, uint8_t** bytes, int32_t* length)
{
    std::error_code error;
    if (!std::filesystem::is_regular_file(path, error))
        return false;
    std::uintmax_t fileSize = std::filesystem::file_size(path, error);
    if (error || fileSize > static_cast<std::uintmax_t>(BUFFER_MAX_SIZE))
        return false;
    *bytes = nullptr;
    *length = 0;
    if (fileSize == 0)
        return true;
    std::FILE* file = std::fopen(path, "rb");
    if (file == nullptr)
        return false;
    *length = static_cast<int32_t>(fileSize);
    *bytes = static_cast<uint8_t*>(MEM_ALLOC_NOZERO(fileSize));
    bool read = std::fread(*bytes, 1, fileSize, file) == fileSize;
    std::fclose(file);
    if (!read) {
        FreeMemory(*bytes);
        *bytes = nullptr;
    }
    return read;
}

bool IsWebAddress(const char* name)
{
    return std::strncmp(name, "http://", 7) == 0 || std::strncmp(name, "https://", 8) == 0;
}

} // namespace

bool IBuffer::Save(const char* fileName, int32_t offset, int32_t size)
{
    if (fileName == nullptr)
        return false;
    int32_t length = 0;
    uint8_t* bytes = CopyOut(offset, size, &length);
    bool saved = WriteWholeFile(fileName, bytes, length);
    FreeMemory(bytes);
    return saved;
}

bool IBuffer::Load(const char* fileName, int32_t sourceOffset, int32_t sourceSize, int32_t offset)
{
    if (fileName == nullptr || IsWebAddress(fileName))
        return false;
    uint8_t* bytes = nullptr;
    int32_t length = 0;
    if (!ReadWholeFile(fileName, &bytes, &length))
        return false;
    WriteFrom(bytes, length, sourceOffset, sourceSize, offset);
    FreeMemory(bytes);
    return true;
}
