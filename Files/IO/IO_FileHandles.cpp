/*
 * Keeps the tables of files that scripts hold by number, and the single legacy text file. The
 * tables hand out ids, check them and release them, while the reading and writing of numbered
 * files is left to BufferedFile. The legacy file works directly on a C stream opened in binary
 * mode, with the line ends converted here. All of it lives in the one OpenFiles object, which also
 * carries the name search, so a reset must close the files before the records are dropped.
 */
#include "Files/IO/IO_FileHandles.h"

#include "Files/IO/IO_Ini.h"
#include "Files/IO/OpenFiles_State.h"
#include "Files/Storage/Storage_LoadSave.h"
#include "Platform/MemoryManager.h"

OpenFilesState OpenFiles;

void OpenFiles_Reset()
{
    CloseAllTextFiles();
    CloseAllBinaryFiles();
    // Ini_Close hands back a memory block that the caller has to free; its content is of no use
    // here.
    FreeMemory(Ini_Close());
    OpenFiles.FileFindResults = FileFindList{};
}

namespace {

// Longest text one legacy read answers.
constexpr size_t LEGACY_READ_LIMIT = 1024;

bool ValidId(int32_t id)
{
    return id >= 1 && id < FILE_TABLE_SIZE;
}

// The next character of the legacy stream as its text form gives it: CR LF
// reads as LF. EOF at the end.
int ReadLegacyChar(std::FILE* stream)
{
    // A CR is looked at together with the character after it. If that is not LF it is pushed back,
    // and the lone CR is answered as itself.
    int c = std::getc(stream);
    if (c != '\r')
        return c;
    int next = std::getc(stream);
    if (next == '\n')
        return '\n';
    if (next != EOF)
        std::ungetc(next, stream);
    return c;
}

} // namespace

// ---------------------------------------------------------------------------
// Text and binary tables
// ---------------------------------------------------------------------------

int32_t TextFile_FreeId()
{
    // The id is not reserved: until the caller sets the entry's state, the next call answers the
    // same one.
    for (int32_t id = 1; id < FILE_TABLE_SIZE; id++) {
        if (OpenFiles.TextFileTable[id].state == TEXT_FILE_FREE) {
            OpenFiles.TextFileTable[id].name.clear();
            return id;
        }
    }
    return -1;
}

int32_t BinaryFile_FreeId()
{
    for (int32_t id = 1; id < FILE_TABLE_SIZE; id++) {
        if (!OpenFiles.BinaryFileTable[id].inUse) {
            OpenFiles.BinaryFileTable[id].name.clear();
            return id;
        }
    }
    return -1;
}

TextFileEntry* TextFile_Get(int32_t id, int32_t state)
{
    // Asking for TEXT_FILE_FREE would otherwise match an unused entry and hand out a pointer to
    // it.
    if (!ValidId(id) || OpenFiles.TextFileTable[id].state != state || state == TEXT_FILE_FREE)
        return nullptr;
    return &OpenFiles.TextFileTable[id];
}

BinaryFileEntry* BinaryFile_Get(int32_t id)
{
    if (!ValidId(id) || !OpenFiles.BinaryFileTable[id].inUse)
        return nullptr;
    return &OpenFiles.BinaryFileTable[id];
}

void TextFile_Close(int32_t id)
{
    if (!ValidId(id) || OpenFiles.TextFileTable[id].state == TEXT_FILE_FREE)
        return;
    TextFileEntry& entry = OpenFiles.TextFileTable[id];
    // The id is already free when BufferedFile_Close runs; the file itself is handed over with its
    // ownership.
    entry.name.clear();
    entry.state = TEXT_FILE_FREE;
    BufferedFile_Close(std::move(entry.file));
}

void BinaryFile_Close(int32_t id)
{
    if (!ValidId(id) || !OpenFiles.BinaryFileTable[id].inUse)
        return;
    BinaryFileEntry& entry = OpenFiles.BinaryFileTable[id];
    entry.name.clear();
    entry.inUse = false;
    BufferedFile_Close(std::move(entry.file));
}

void CloseAllBinaryFiles()
{
    for (int32_t id = 1; id < FILE_TABLE_SIZE; id++) {
        BinaryFile_Close(id);
        // Closing leaves the mode in place, so the entry is replaced to bring back its defaults.
        OpenFiles.BinaryFileTable[id] = BinaryFileEntry{};
    }
}

void CloseAllTextFiles()
{
    for (int32_t id = 1; id < FILE_TABLE_SIZE; id++) {
        TextFile_Close(id);
        OpenFiles.TextFileTable[id] = TextFileEntry{};
    }
    LegacyFile_Close();
}

// ---------------------------------------------------------------------------
// The legacy text file
// ---------------------------------------------------------------------------

void LegacyFile_OpenRead(const std::string& path)
{
    LegacyFile_Close();
    // The previous file is closed by now, so a path that is no file leaves none open.
    if (path.empty() || !FileExists(path.c_str()))
        return;
    OpenFiles.LegacyTextFile.stream = std::fopen(path.c_str(), "rb");
    OpenFiles.LegacyTextFile.name = path;
    OpenFiles.LegacyTextFile.state = TEXT_FILE_READING;
}

void LegacyFile_OpenWrite(const std::string& path, bool append)
{
    LegacyFile_Close();
    // Binary mode keeps the C library from converting line ends a second time, since
    // LegacyFile_Write puts out the CR itself.
    OpenFiles.LegacyTextFile.stream = path.empty() ? nullptr : std::fopen(path.c_str(), append ? "a+b" : "w+b");
    OpenFiles.LegacyTextFile.name = path;
    OpenFiles.LegacyTextFile.state = TEXT_FILE_WRITING;
}

void LegacyFile_Close()
{
    if (OpenFiles.LegacyTextFile.stream != nullptr)
        std::fclose(OpenFiles.LegacyTextFile.stream);
    // The record is replaced even without a stream, because a failed open still left a name and a
    // state in it.
    OpenFiles.LegacyTextFile = LegacyTextFileRecord{};
}

std::string LegacyFile_Read(bool keepLineEnd)
{
    std::string text;
    std::FILE* stream = OpenFiles.LegacyTextFile.stream;
    if (stream == nullptr)
        return text;
    // A line of 1500 characters comes as 1024 and then 476. A CR LF counts as one character, as it
    // is already folded.
    while (text.size() < LEGACY_READ_LIMIT) {
        int c = ReadLegacyChar(stream);
        if (c == EOF)
            break;
        // With the line end kept, a lone CR is ordinary text; otherwise it ends the line just as
        // LF does.
        if (keepLineEnd) {
            text += static_cast<char>(c);
            if (c == '\n')
                break;
        } else if (c == '\r' || c == '\n') {
            break;
        } else {
            text += static_cast<char>(c);
        }
    }
    return text;
}

double LegacyFile_ReadReal()
{
    double value = 0.0;
    // "%lf" skips blanks and line ends before the number and stops right behind it, so the rest of
    // that line is still there for LegacyFile_Read.
    if (OpenFiles.LegacyTextFile.stream == nullptr || std::fscanf(OpenFiles.LegacyTextFile.stream, "%lf", &value) != 1)
        return 0.0;
    return value;
}

bool LegacyFile_AtEnd()
{
    std::FILE* stream = OpenFiles.LegacyTextFile.stream;
    if (stream == nullptr)
        return true;
    // The end shows only when a read fails, so one character is taken and put back.
    int c = std::getc(stream);
    if (c == EOF)
        return true;
    std::ungetc(c, stream);
    return false;
}

void LegacyFile_Write(const char* text)
{
    std::FILE* stream = OpenFiles.LegacyTextFile.stream;
    if (stream == nullptr || text == nullptr)
        return;
    // "a\nb" goes to disk as a, CR, LF, b.
    for (const char* c = text; *c != '\0'; c++) {
        if (*c == '\n')
            std::fputc('\r', stream);
        std::fputc(*c, stream);
    }
}
