// Saving a range of a buffer as a file and loading a file into a buffer.
// Names go through the file layer: written into the save folder; read from
// the save area when the file is there, else from the game's folder.
#include "Files/Buffer/Buffer_Class.h"

#include "Files/Storage/Storage_LoadSave.h"
#include "Platform/MemoryManager.h"

namespace {

// The whole file a script names, from the save area when it is there, else
// from the game's folder; null when it is in neither or too large for a
// buffer.
uint8_t* ReadNamedFile(const char* name, int32_t* length)
{
    uint8_t* bytes = LoadWholeFile(FindReadPath(name), length);
    if (bytes != nullptr && *length > BUFFER_MAX_SIZE) {
        FreeMemory(bytes);
        bytes = nullptr;
    }
    return bytes;
}

} // namespace

bool IBuffer::Save(const char* fileName, int32_t offset, int32_t size)
{
    if (fileName == nullptr)
        return false;
    int32_t length = 0;
    uint8_t* bytes = CopyOut(offset, size, &length);
    bool saved = SaveWholeFile(fileName, bytes, length);
    FreeMemory(bytes);
    return saved;
}

bool IBuffer::Load(const char* fileName, int32_t sourceOffset, int32_t sourceSize, int32_t offset)
{
    if (fileName == nullptr || IsWebAddress(fileName))
        return false;
    int32_t length = 0;
    uint8_t* bytes = ReadNamedFile(fileName, &length);
    if (bytes == nullptr)
        return false;
    WriteFrom(bytes, length, sourceOffset, sourceSize, offset);
    FreeMemory(bytes);
    return true;
}
