/*
 * Gives scripts three separate ways to work with files, all kept in OpenFiles: a table of binary
 * files, a table of text files and one legacy text file that has no id. A binary or text open
 * finds a free id first, then opens a BufferedFile, and fills the table entry only once that has
 * worked, so a failed open leaves the id free. Later calls turn the id back into its file through
 * OpenBinary or OpenText, which report misuse and return null, and the built-in then leaves its
 * neutral result in place. The legacy calls test the state of the single file instead.
 */
#include "Files/Function/Function_FileHandles.h"

#include "Files/Code/Code_Console.h"
#include "Files/Code/Code_Error.h"
#include "Files/Exec/Exec_LooseArgs.h"
#include "Files/IO/IO_FileHandles.h"
#include "Files/IO/OpenFiles_State.h"
#include "Files/Storage/Storage_LoadSave.h"
#include "Platform/Maths.h"
#include "Platform/MemoryManager.h"

#include <cstdio>
#include <cstring>

namespace {

// Shared by the binary and the text table when no id is free.
constexpr char TOO_MANY_FILES[] = "Cannot open another file (maximum exceeded).";
constexpr char BINARY_NOT_OPEN[] = "File is not opened.";
constexpr char TEXT_NOT_READING[] = "File is not opened for reading.";
// Serves both the text ids and the legacy file, while a refused read has its own wording for each
// of the two.
constexpr char NOT_WRITING[] = "File not opened for writing.";
constexpr char LEGACY_NOT_READING[] = "File not opened for reading.";
constexpr char WRONG_NAME_TYPE[] = "ERROR!!! :: wrong type for filename\n";
constexpr char FAILED_TO_OPEN[] = "ERROR!!! :: Failed to open file: %s\n";
// Stored as the entry's name when the text comes from a script string, since no path lies behind
// it.
constexpr char FROM_STRING_NAME[] = "FileFromString";

// The binary entry of the id argument, or null after reporting.
BinaryFileEntry* OpenBinary(int argc, const ScriptValue* args, const char* report = BINARY_NOT_OPEN)
{
    BinaryFileEntry* entry = BinaryFile_Get(LooseInt(argc, args, 0));
    if (entry == nullptr)
        ReportError(report, false);
    return entry;
}

// The text file of the id argument open as `state`, or null after
// reporting.
BufferedFile* OpenText(int argc, const ScriptValue* args, int32_t state)
{
    // The lookup takes the wanted state as well as the id, so a file open for writing is refused
    // to a reader and the other way round.
    TextFileEntry* entry = TextFile_Get(LooseInt(argc, args, 0), state);
    if (entry == nullptr) {
        ReportError(state == TEXT_FILE_READING ? TEXT_NOT_READING : NOT_WRITING, false);
        return nullptr;
    }
    // The pointer is only borrowed: the table entry keeps ownership, so it must not be deleted or
    // kept past the close of that id.
    return entry->file.get();
}

// A free text id, or -1 after reporting.
int32_t FreeTextId()
{
    int32_t id = TextFile_FreeId();
    if (id < 0)
        ReportError(TOO_MANY_FILES, false);
    return id;
}

// The free text-file id for an open whose first argument names the file;
// -1 when no id is free or the name is not a text (said on the console).
int32_t TextIdForName(int argc, const ScriptValue* args)
{
    // The id comes before the name check, so with a full table only the "maximum exceeded" error
    // is given, whatever the argument is.
    int32_t id = FreeTextId();
    if (id < 0)
        return -1;
    // Callers read args[0].str directly on the strength of this check. It settles the kind only;
    // they still handle a null str themselves.
    if (!ArgIsKind(argc, args, 0, VALUE_STRING)) {
        DebugConsole->Output(WRONG_NAME_TYPE);
        return -1;
    }
    return id;
}

// Fills the entry of an id the caller has just got from TextIdForName; the id is not checked
// again. The entry takes over the file, so the caller's pointer is empty afterwards.
void StoreText(int32_t id, std::string name, std::unique_ptr<BufferedFile> file, int32_t state)
{
    TextFileEntry& entry = OpenFiles.TextFileTable[id];
    entry.name = std::move(name);
    entry.file = std::move(file);
    entry.state = state;
}

// Before a file is written on at its end: a file that only the game's
// folder holds is first copied whole into the save area, so the appended
// text follows what the file held and the game's folder stays as it is.
void CopyBundleFileToSaveArea(const char* name)
{
    // A copy already in the save area wins and is never overwritten here, so earlier appended text
    // survives. A name found in neither place needs no copy, and the append then starts a new
    // file.
    if (ExistsInSaveArea(name) || !ExistsInBundle(name))
        return;
    int32_t length = 0;
    uint8_t* bytes = LoadFromBundle(name, &length);
    if (bytes == nullptr)
        return;
    SaveWholeFile(name, bytes, length);
    // The loaded bytes belong to this function and are freed once they have been saved.
    FreeMemory(bytes);
}

// Guard for the legacy reads: reports once and answers false unless the file is open for reading.
// F_FileEof makes the same test itself because it reports a different text.
bool LegacyReading()
{
    if (OpenFiles.LegacyTextFile.state == TEXT_FILE_READING)
        return true;
    ReportError(LEGACY_NOT_READING, false);
    return false;
}

// Guard for the legacy writes; on false the caller writes nothing.
bool LegacyWriting()
{
    if (OpenFiles.LegacyTextFile.state == TEXT_FILE_WRITING)
        return true;
    ReportError(NOT_WRITING, false);
    return false;
}

} // namespace

// ---------------------------------------------------------------------------
// Binary files
// ---------------------------------------------------------------------------

void F_FileBinOpen(ScriptValue* result, CInstance*, CInstance*, int argc, ScriptValue* args)
{
    *result = MakeReal(-1);
    // Checked before anything touches the disk, so a full table creates no folder and opens no
    // file.
    int32_t id = BinaryFile_FreeId();
    if (id < 0) {
        ReportError(TOO_MANY_FILES, false);
        return;
    }
    const char* name = LooseText(argc, args, 0);
    int32_t mode = LooseInt(argc, args, 1);
    std::string path = FindReadOrSavePath(name);
    // Mode picks the letters: 0 gives "rb", 1 gives "wb", and any other number, such as 2 or -1,
    // gives "rw".
    const char* letters = mode == BINARY_FILE_READ ? "rb" : mode == BINARY_FILE_WRITE ? "wb" : "rw";
    // Reading needs no folder, so only the other modes create the missing ones, and only when the
    // name gave a path.
    if (mode != BINARY_FILE_READ && !path.empty())
        CreateDirectoryForFile(path.c_str());
    std::unique_ptr<BufferedFile> file = BufferedFile_Open(path, letters);
    if (file == nullptr) {
        DebugConsole->Output("Error opening binary file %s\n", name != nullptr ? name : "");
        return;
    }
    // The resolved path is stored, not the script's name, because F_FileBinRewrite opens the file
    // again from entry.name.
    BinaryFileEntry& entry = OpenFiles.BinaryFileTable[id];
    entry.name = path;
    entry.mode = mode;
    entry.file = std::move(file);
    entry.inUse = true;
    *result = MakeReal(id);
}

void F_FileBinRewrite(ScriptValue*, CInstance*, CInstance*, int argc, ScriptValue* args)
{
    BinaryFileEntry* entry = OpenBinary(argc, args, "Trying to rewrite unopened file.");
    if (entry == nullptr)
        return;
    // The old file is closed before the same path is opened again, so its write-back cannot land
    // on top of the emptied file. The move leaves entry->file null until the next line sets it.
    BufferedFile_Close(std::move(entry->file));
    entry->file = BufferedFile_Open(entry->name, "wb+");
    // The empty in-memory file keeps entry->file non-null, which seek, size, position, read and
    // write rely on when they dereference it unchecked.
    if (entry->file == nullptr) // only an empty path fails, and an open entry has none
        entry->file = BufferedFile_FromBytes(nullptr, 0);
    // From here on the entry counts as write-only, whatever mode it was opened in: byte reads
    // report an error and byte writes go through, even for a file first opened for reading.
    entry->mode = BINARY_FILE_WRITE;
}

void F_FileBinClose(ScriptValue*, CInstance*, CInstance*, int argc, ScriptValue* args)
{
    int32_t id = LooseInt(argc, args, 0);
    // Checked here rather than through OpenBinary because only the id is needed afterwards.
    if (BinaryFile_Get(id) == nullptr) {
        ReportError("Trying to close unopened file.", false);
        return;
    }
    BinaryFile_Close(id);
}

void F_FileBinSeek(ScriptValue*, CInstance*, CInstance*, int argc, ScriptValue* args)
{
    if (BinaryFileEntry* entry = OpenBinary(argc, args))
        BufferedFile_Seek(*entry->file, LooseInt(argc, args, 1), BUFFER_SEEK_START);
}

void F_FileBinSize(ScriptValue* result, CInstance*, CInstance*, int argc, ScriptValue* args)
{
    *result = MakeReal(0);
    if (BinaryFileEntry* entry = OpenBinary(argc, args))
        *result = MakeReal(BufferedFile_Size(*entry->file));
}

void F_FileBinPosition(ScriptValue* result, CInstance*, CInstance*, int argc, ScriptValue* args)
{
    *result = MakeReal(0);
    if (BinaryFileEntry* entry = OpenBinary(argc, args))
        *result = MakeReal(BufferedFile_Tell(*entry->file));
}

void F_FileBinReadByte(ScriptValue* result, CInstance*, CInstance*, int argc, ScriptValue* args)
{
    *result = MakeReal(0);
    BinaryFileEntry* entry = OpenBinary(argc, args);
    if (entry == nullptr)
        return;
    uint8_t byte = 0;
    // In write mode the test stops before the read, so the position does not move. At the end of
    // the file the read gives 0 items instead of 1, and both cases report the same error and
    // answer 0.
    if (entry->mode == BINARY_FILE_WRITE || BufferedFile_Read(&byte, 1, 1, *entry->file) != 1) {
        ReportError("Error reading byte.", false);
        return;
    }
    *result = MakeReal(byte);
}

void F_FileBinWriteByte(ScriptValue*, CInstance*, CInstance*, int argc, ScriptValue* args)
{
    BinaryFileEntry* entry = OpenBinary(argc, args);
    // An unopened id has been reported by OpenBinary, but a file open for reading ignores the
    // write without a report.
    if (entry == nullptr || entry->mode == BINARY_FILE_READ)
        return;
    // Keeps the low 8 bits: 300 is written as 44 and -1 as 255.
    auto byte = static_cast<uint8_t>(LooseInt(argc, args, 1) & 0xFF);
    BufferedFile_Write(&byte, 1, 1, *entry->file);
}

// ---------------------------------------------------------------------------
// Text files
// ---------------------------------------------------------------------------

void F_FileTextOpenFromString(ScriptValue* result, CInstance*, CInstance*, int argc, ScriptValue* args)
{
    *result = MakeReal(-1);
    int32_t id = TextIdForName(argc, args);
    if (id < 0)
        return;
    // A null string counts as an empty text, so strlen has something to measure and the open still
    // succeeds with nothing to read.
    const char* text = args[0].str != nullptr ? args[0].str : "";
    size_t length = std::strlen(text);
    // The buffer takes a 32-bit length, so the size is capped at INT32_MAX before the cast; a
    // longer text is cut there instead of turning into a negative length.
    StoreText(id, FROM_STRING_NAME,
              BufferedFile_FromBytes(text, static_cast<int32_t>(std::min<size_t>(length, INT32_MAX))),
              TEXT_FILE_READING);
    *result = MakeReal(id);
}

void F_FileTextOpenRead(ScriptValue* result, CInstance*, CInstance*, int argc, ScriptValue* args)
{
    *result = MakeReal(-1);
    int32_t id = TextIdForName(argc, args);
    if (id < 0)
        return;
    const char* name = args[0].str;
    std::string path = FindReadPath(name);
    // An empty path means the name was not found, so the message shows the script's own name; the
    // later failure shows the path that was found.
    if (path.empty()) {
        DebugConsole->Output(FAILED_TO_OPEN, name != nullptr ? name : "");
        return;
    }
    std::unique_ptr<BufferedFile> file = BufferedFile_Open(path, "rt");
    if (file == nullptr) {
        DebugConsole->Output(FAILED_TO_OPEN, path.c_str());
        return;
    }
    StoreText(id, path, std::move(file), TEXT_FILE_READING);
    *result = MakeReal(id);
}

namespace {

// file_text_open_write and file_text_open_append: a name the save folder
// refuses opens nothing (the mapping has said why), rather than a file
// whose writes would go nowhere.
void OpenTextForWriting(ScriptValue* result, int argc, const ScriptValue* args, bool append)
{
    *result = MakeReal(-1);
    int32_t id = TextIdForName(argc, args);
    if (id < 0)
        return;
    const char* name = args[0].str;
    std::string path = MapSavePath(name);
    if (path.empty())
        return;
    // Must come before the open below: "a+" would otherwise create a new empty file in the save
    // area, and the text held in the game's folder would be missing in front of the appended text.
    if (append)
        CopyBundleFileToSaveArea(name);
    CreateDirectoryForFile(path.c_str());
    std::unique_ptr<BufferedFile> file = BufferedFile_Open(path, append ? "a+" : "w");
    if (file == nullptr)
        return;
    StoreText(id, path, std::move(file), TEXT_FILE_WRITING);
    *result = MakeReal(id);
}

} // namespace

void F_FileTextOpenWrite(ScriptValue* result, CInstance*, CInstance*, int argc, ScriptValue* args)
{
    OpenTextForWriting(result, argc, args, false);
}

void F_FileTextOpenAppend(ScriptValue* result, CInstance*, CInstance*, int argc, ScriptValue* args)
{
    OpenTextForWriting(result, argc, args, true);
}

void F_FileTextClose(ScriptValue*, CInstance*, CInstance*, int argc, ScriptValue* args)
{
    int32_t id = LooseInt(argc, args, 0);
    // Only the range is tested here, and id 0 lies outside it. An id in range that is not open
    // goes on to TextFile_Close without a report from this function.
    if (id < 1 || id >= FILE_TABLE_SIZE) {
        ReportError("Trying to close text file that has not been opened.", false);
        return;
    }
    TextFile_Close(id);
}

void F_FileTextReadString(ScriptValue* result, CInstance*, CInstance*, int argc, ScriptValue* args)
{
    *result = MakeString("");
    // The result already holds "", so a refused id still answers a valid string. That first value
    // is released before it is replaced, since a string value may own storage.
    if (BufferedFile* file = OpenText(argc, args, TEXT_FILE_READING)) {
        ReleaseValue(result);
        *result = MakeString(BufferedFile_ReadString(*file).c_str());
    }
}

void F_FileTextReadReal(ScriptValue* result, CInstance*, CInstance*, int argc, ScriptValue* args)
{
    *result = MakeReal(0);
    if (BufferedFile* file = OpenText(argc, args, TEXT_FILE_READING))
        *result = MakeReal(BufferedFile_ReadReal(*file));
}

void F_FileTextReadln(ScriptValue* result, CInstance*, CInstance*, int argc, ScriptValue* args)
{
    *result = MakeString("");
    if (BufferedFile* file = OpenText(argc, args, TEXT_FILE_READING)) {
        ReleaseValue(result);
        *result = MakeString(BufferedFile_ReadLine(*file).c_str());
    }
}

void F_FileTextEof(ScriptValue* result, CInstance*, CInstance*, int argc, ScriptValue* args)
{
    *result = MakeReal(0);
    // A refused id answers 0, the same as a file with text left; only the reported error tells
    // them apart.
    if (BufferedFile* file = OpenText(argc, args, TEXT_FILE_READING))
        *result = MakeReal(BufferedFile_IsEOF(*file) ? 1 : 0);
}

void F_FileTextEoln(ScriptValue* result, CInstance*, CInstance*, int argc, ScriptValue* args)
{
    *result = MakeReal(0);
    if (BufferedFile* file = OpenText(argc, args, TEXT_FILE_READING))
        *result = MakeReal(BufferedFile_IsEOL(*file) ? 1 : 0);
}

void F_FileTextWriteString(ScriptValue*, CInstance*, CInstance*, int argc, ScriptValue* args)
{
    if (BufferedFile* file = OpenText(argc, args, TEXT_FILE_WRITING))
        BufferedFile_WriteText(*file, LooseText(argc, args, 1));
}

void F_FileTextWriteReal(ScriptValue*, CInstance*, CInstance*, int argc, ScriptValue* args)
{
    BufferedFile* file = OpenText(argc, args, TEXT_FILE_WRITING);
    if (file == nullptr)
        return;
    char text[64];
    // "%g" keeps six significant digits, so 3.14159265 becomes "3.14159 " and 1234567 becomes
    // "1.23457e+06 ". The trailing space separates numbers written one after another.
    std::snprintf(text, sizeof text, "%g ", LooseReal(argc, args, 1));
    BufferedFile_WriteText(*file, text);
}

void F_FileTextWriteln(ScriptValue*, CInstance*, CInstance*, int argc, ScriptValue* args)
{
    if (BufferedFile* file = OpenText(argc, args, TEXT_FILE_WRITING))
        BufferedFile_WriteText(*file, "\n");
}

// ---------------------------------------------------------------------------
// The legacy file
// ---------------------------------------------------------------------------

void F_FileOpenRead(ScriptValue*, CInstance*, CInstance*, int argc, ScriptValue* args)
{
    // The legacy opens have no id to hand out, so they leave the result untouched.
    LegacyFile_OpenRead(FindReadPath(LooseText(argc, args, 0)));
}

void F_FileOpenWrite(ScriptValue*, CInstance*, CInstance*, int argc, ScriptValue* args)
{
    const char* name = LooseText(argc, args, 0);
    if (name == nullptr) {
        ReportError("Error opening file for writing.", false);
        return;
    }
    LegacyFile_OpenWrite(MapSavePath(name), false);
}

void F_FileOpenAppend(ScriptValue*, CInstance*, CInstance*, int argc, ScriptValue* args)
{
    const char* name = LooseText(argc, args, 0);
    if (name == nullptr) {
        ReportError("Error opening file for appending.", false);
        return;
    }
    std::string path = MapSavePath(name);
    // A refused name gives an empty path and skips the copy. Otherwise the copy has to be in place
    // before the file is opened for appending.
    if (!path.empty())
        CopyBundleFileToSaveArea(name);
    LegacyFile_OpenWrite(path, true);
}

void F_FileClose(ScriptValue*, CInstance*, CInstance*, int, ScriptValue*)
{
    LegacyFile_Close();
}

// The temporary string behind c_str() lives until the end of the whole statement, so MakeString
// still reads valid text; keeping the pointer in a variable first would leave it dangling.
void F_FileReadString(ScriptValue* result, CInstance*, CInstance*, int, ScriptValue*)
{
    *result = MakeString(LegacyReading() ? LegacyFile_Read(false).c_str() : "");
}

void F_FileReadReal(ScriptValue* result, CInstance*, CInstance*, int, ScriptValue*)
{
    *result = MakeReal(LegacyReading() ? LegacyFile_ReadReal() : 0.0);
}

void F_FileReadln(ScriptValue* result, CInstance*, CInstance*, int, ScriptValue*)
{
    *result = MakeString(LegacyReading() ? LegacyFile_Read(true).c_str() : "");
}

void F_FileEof(ScriptValue* result, CInstance*, CInstance*, int, ScriptValue*)
{
    *result = MakeReal(0);
    // Tested before LegacyFile_AtEnd, so a file that is closed or open for writing answers 0 with
    // an error.
    if (OpenFiles.LegacyTextFile.state != TEXT_FILE_READING) {
        ReportError(TEXT_NOT_READING, false);
        return;
    }
    *result = MakeReal(LegacyFile_AtEnd() ? 1 : 0);
}

void F_FileWriteString(ScriptValue*, CInstance*, CInstance*, int argc, ScriptValue* args)
{
    if (LegacyWriting())
        LegacyFile_Write(LooseText(argc, args, 0));
}

void F_FileWriteReal(ScriptValue*, CInstance*, CInstance*, int argc, ScriptValue* args)
{
    if (!LegacyWriting())
        return;
    // Sized for the widest double: about 309 digits before the point, plus a sign, the point, four
    // decimals and the final zero, which makes some 316 characters.
    char text[400];
    // Pads on the left to ten characters with four decimals: 2.5 becomes "    2.5000". Longer
    // numbers widen the field instead of being cut.
    std::snprintf(text, sizeof text, "%10.4f", LooseReal(argc, args, 0));
    LegacyFile_Write(text);
}

void F_FileWriteln(ScriptValue*, CInstance*, CInstance*, int, ScriptValue*)
{
    if (LegacyWriting())
        LegacyFile_Write("\n");
}
