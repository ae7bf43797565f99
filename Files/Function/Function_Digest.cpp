/*
 * Answers base64 and digest calls from scripts. Each built-in first sets a String without text as
 * its result and overwrites it only on success, so an early return already carries the failure
 * answer. The digest built-ins differ only in a flag that picks MD5 or SHA-1 and in the helper
 * that supplies the bytes: the text as stored, the text as 16-bit units, or a file read in pieces.
 * The helpers feed a Digest object, which must be given its data before Finish is called once.
 */
#include "Files/Function/Function_Digest.h"

#include "Files/Code/Code_Utf8.h"
#include "Files/Code/Code_Util.h"
#include "Files/Storage/Storage_LoadSave.h"
#include "Files/Support/Support_Digest.h"
#include "Platform/MemoryManager.h"

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

namespace {

// Bytes a file digest reads at a time.
constexpr size_t FILE_PIECE = 2048;

// The text of the one String argument, or null for any other call.
const char* OnlyText(int argc, const ScriptValue* args)
{
    // The count is tested before args[0] is read. A String whose own pointer is null gives null
    // too, so callers need a single test.
    return argc == 1 && args[0].kind == VALUE_STRING ? args[0].str : nullptr;
}

// A String value without text: what a failed call answers.
ScriptValue NullString()
{
    return MakeString(nullptr);
}

// One digest, MD5 or SHA-1, fed in pieces and written as hex text.
class Digest
{
public:
    // Only the state of the chosen algorithm is started, and the other stays unset. Add and Finish
    // must therefore branch on the same flag.
    explicit Digest(bool sha1) : m_sha1(sha1)
    {
        if (m_sha1)
            SHA1_Start(&m_sha1State);
        else
            MD5_Start(&m_md5State);
    }

    void Add(const void* data, size_t length)
    {
        if (m_sha1)
            SHA1_Add(&m_sha1State, data, length);
        else
            MD5_Add(&m_md5State, data, length);
    }

    // Closes the running state, so nothing may be added afterwards. A SHA-1 state that reports
    // failure gives a String without text instead of a digest.
    ScriptValue Finish()
    {
        // SHA-1 is the longer case: 20 bytes make 40 hex digits plus the terminator. MD5 needs 33.
        char text[41];
        if (m_sha1) {
            if (!SHA1_Finish(&m_sha1State))
                return NullString();
            SHA1_HexText(&m_sha1State, text);
        } else {
            MD5_Finish(&m_md5State);
            MD5_HexText(&m_md5State, text);
        }
        return MakeString(text);
    }

private:
    // Set once by the constructor, it decides which of the two states below is in use.
    bool m_sha1;
    MD5State m_md5State;
    SHA1State m_sha1State;
};

void DigestUtf8(ScriptValue* result, int argc, const ScriptValue* args, bool sha1)
{
    *result = NullString();
    const char* text = OnlyText(argc, args);
    if (text == nullptr)
        return;
    Digest digest(sha1);
    // An empty text is not a failure: it gives the digest of zero bytes.
    digest.Add(text, std::strlen(text));
    *result = digest.Finish();
}

// The characters, each cut to 16 bits, as little-endian units.
void DigestUnicode(ScriptValue* result, int argc, const ScriptValue* args, bool sha1)
{
    *result = NullString();
    const char* text = OnlyText(argc, args);
    if (text == nullptr)
        return;
    std::vector<uint8_t> units;
    const char* cursor = text;
    while (*cursor != '\0') {
        // The decoder moves the cursor forward, which is what brings the loop to its end.
        uint32_t code = Utf8_Decode(&cursor);
        // The low byte goes first: U+20AC becomes AC 20. No surrogate pairs are made, so U+1F600
        // is cut to F600 and becomes 00 F6.
        units.push_back(static_cast<uint8_t>(code));
        units.push_back(static_cast<uint8_t>(code >> 8));
    }
    Digest digest(sha1);
    digest.Add(units.data(), units.size());
    *result = digest.Finish();
}

// The file from the save area when it is there, else from the game's
// folder. A file that is in neither, or that cannot be read, gives a String
// without text.
void DigestFile(ScriptValue* result, int argc, const ScriptValue* args, bool sha1)
{
    *result = NullString();
    const char* name = OnlyText(argc, args);
    if (name == nullptr)
        return;
    std::string path = FindReadPath(name);
    if (path.empty())
        return;
    std::FILE* file = std::fopen(path.c_str(), "rb");
    if (file == nullptr)
        return;
    Digest digest(sha1);
    uint8_t piece[FILE_PIECE];
    size_t got = 0;
    // The last piece is usually short, so the count read is what gets added: 5000 bytes arrive as
    // 2048, 2048 and 904.
    while ((got = std::fread(piece, 1, sizeof piece, file)) > 0)
        digest.Add(piece, got);
    // fread gives 0 at the end of the file and on an error alike. The error flag tells them apart
    // and must be read before the file is closed, so that a partly read file yields no digest.
    bool failed = std::ferror(file) != 0;
    std::fclose(file);
    if (!failed)
        *result = digest.Finish();
}

} // namespace

void F_Base64Encode(ScriptValue* result, CInstance*, CInstance*, int argc, ScriptValue* args)
{
    *result = NullString();
    const char* text = OnlyText(argc, args);
    if (text == nullptr)
        return;
    size_t length = std::strlen(text);
    // Leaves room for padding and the terminator: one byte gives 4 / 3 + 4 = 5, exactly four
    // characters and the 0.
    auto* area = static_cast<char*>(MEM_ALLOC(4 * length / 3 + 4));
    ::Base64Encode(reinterpret_cast<const uint8_t*>(text), static_cast<int32_t>(length), area);
    *result = MakeString(area);
    FreeMemory(area);
}

void F_Base64Decode(ScriptValue* result, CInstance*, CInstance*, int argc, ScriptValue* args)
{
    *result = NullString();
    const char* text = OnlyText(argc, args);
    if (text == nullptr)
        return;
    // Four characters decode to at most three bytes, so 8 characters need 6 and get 10. The
    // decoder receives this capacity as its limit.
    size_t capacity = 3 * std::strlen(text) / 4 + 4;
    auto* area = static_cast<uint8_t*>(MEM_ALLOC(capacity));
    ::Base64Decode(text, static_cast<int32_t>(capacity), area, true);
    *result = MakeString(reinterpret_cast<const char*>(area));
    FreeMemory(area);
}

// Even plain ASCII text gives a different digest here than in the UTF-8 form, because each
// character contributes two bytes.
void F_Md5StringUnicode(ScriptValue* result, CInstance*, CInstance*, int argc, ScriptValue* args)
{
    DigestUnicode(result, argc, args, false);
}

void F_Md5StringUtf8(ScriptValue* result, CInstance*, CInstance*, int argc, ScriptValue* args)
{
    DigestUtf8(result, argc, args, false);
}

void F_Md5File(ScriptValue* result, CInstance*, CInstance*, int argc, ScriptValue* args)
{
    DigestFile(result, argc, args, false);
}

// From here on the flag is true and selects SHA-1; argument checks and byte preparation are those
// of the MD5 forms.
void F_Sha1StringUnicode(ScriptValue* result, CInstance*, CInstance*, int argc, ScriptValue* args)
{
    DigestUnicode(result, argc, args, true);
}

void F_Sha1StringUtf8(ScriptValue* result, CInstance*, CInstance*, int argc, ScriptValue* args)
{
    DigestUtf8(result, argc, args, true);
}

void F_Sha1File(ScriptValue* result, CInstance*, CInstance*, int argc, ScriptValue* args)
{
    DigestFile(result, argc, args, true);
}
