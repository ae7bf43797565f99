/*
 * Saves a script's map to a file that loads again on the same machine, and reads it back. Both
 * sides work the header out anew from the machine's identity: saving puts it before the base64
 * body, loading compares it before decoding the body. DS_SecureHeader also depends on
 * SecureMapSettings, so those must not change between a save and its load. Both built-ins set
 * their result first, so an early return leaves a valid answer.
 */
#include "Files/Function/Function_Data_Structures_Secure.h"

#include "Files/Code/Code_Util.h"
#include "Files/Function/Function_Data_Structures_Internal.h"
#include "Files/Function/Function_Json.h"
#include "Files/IO/IO_BufferedFile.h"
#include "Files/Quor/Quor_Platform.h"
#include "Files/Storage/Storage_LoadSave.h"
#include "Files/Support/Support_Digest.h"
#include "Platform/MemoryManager.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <memory>
#include <vector>

SecureMapSettingsRecord SecureMapSettings;

namespace {

// The machine's identity; never empty (a machine without one answers a
// fixed text).
std::string MachineIdentity()
{
    char* text = nullptr;
    Platform_GetMachineGuid(&text);
    std::string identity = text != nullptr ? text : "";
    if (text != nullptr)
        FreeMemory(text);
    // DS_SecureHeader takes remainders by the length, so an empty identity would divide by zero.
    if (identity.empty())
        identity = MACHINE_ID_NOT_SUPPORTED;
    return identity;
}

void Digest(const std::string& text, SHA1State* state)
{
    SHA1_Start(state);
    SHA1_Add(state, text.c_str(), text.size() + 1); // with the terminating zero
    SHA1_Finish(state);
}

} // namespace

std::string DS_SecureHeader()
{
    const std::string machine = MachineIdentity();
    const size_t length = machine.size();
    const size_t index = static_cast<uint32_t>(SecureMapSettings.fixedIndex) % length;
    // With the default settings and the identity ABCDEFGH, index 5 picks F (70), 70 % 8 gives
    // position 6, G (0x47) xor 0xA6 is 225, and the longer text hashed is ABCDEF225GH.
    const size_t position = static_cast<unsigned char>(machine[index]) % length;
    const uint8_t fixed = (position % 2 == 1) ? SecureMapSettings.oddByte : SecureMapSettings.evenByte;
    char inserted[8];
    std::snprintf(inserted, sizeof inserted, "%03d", static_cast<unsigned char>(machine[position]) ^ fixed);

    std::string withInsert = machine;
    withInsert.insert(position, inserted);
    SHA1State a;
    SHA1State b;
    Digest(withInsert, &a);
    Digest(inserted, &b);

    std::string header;
    char group[20];
    for (int i = 0; i < 5; i++) {
        // 16 digits a round give 80 characters after five; group needs 17 bytes.
        std::snprintf(group, sizeof group, "%08x%08x", a.chain[i], b.chain[i]);
        header += group;
    }
    return header;
}

bool DS_SecureHeaderMatches(const char* text)
{
    if (text == nullptr || std::strlen(text) < static_cast<size_t>(DS_SECURE_HEADER_LENGTH))
        return false;
    return std::memcmp(text, DS_SecureHeader().c_str(), DS_SECURE_HEADER_LENGTH) == 0;
}

void F_DsMapSecureSave(ScriptValue* result, CInstance*, CInstance*, int argc, ScriptValue* args)
{
    *result = MakeReal(0);
    DsArgs given(argc, args);
    int32_t id = given.Id(0);
    const char* name = given.Text(1);
    if (name == nullptr)
        return;

    ScriptValue json = MakeUndefined();
    const char* text = "{ }";
    if (JsonEncodeMap(id, &json) && json.str != nullptr)
        text = json.str;
    const int32_t length = static_cast<int32_t>(std::strlen(text)) + 1; // the zero byte goes too
    // Four characters for each started group of three bytes, plus a terminator: "{ }" is 4 bytes
    // with its zero, so 2 groups, 8 characters and a buffer of 9.
    std::vector<char> encoded(static_cast<size_t>(length + 2) / 3 * 4 + 1);
    Base64Encode(reinterpret_cast<const uint8_t*>(text), length, encoded.data());
    // text may point into json, so the value is released after the encoding.
    ReleaseValue(&json);

    std::string file = DS_SecureHeader() + encoded.data();
    // The result stays 0 whether or not the file was written.
    (void)SaveWholeFile(name, file.data(), static_cast<int32_t>(file.size()));
}

void F_DsMapSecureLoad(ScriptValue* result, CInstance*, CInstance*, int argc, ScriptValue* args)
{
    *result = MakeReal(-1);
    DsArgs given(argc, args);
    const char* name = given.Text(0);
    std::unique_ptr<BufferedFile> file = BufferedFile_Open(MapSavePath(name), "r");
    if (file == nullptr)
        return;
    const int32_t size = BufferedFile_Size(*file);
    if (size >= DS_SECURE_HEADER_LENGTH) {
        std::vector<char> bytes(static_cast<size_t>(size) + 1, '\0');
        int32_t read = BufferedFile_Read(bytes.data(), 1, size, *file);
        // A short read ends the text where the data ends; a negative count is taken as 0 to keep
        // the index in range.
        bytes[static_cast<size_t>(std::max(read, 0))] = '\0';
        if (read >= DS_SECURE_HEADER_LENGTH && DS_SecureHeaderMatches(bytes.data())) {
            const char* body = bytes.data() + DS_SECURE_HEADER_LENGTH;
            // 8 body characters hold at most 6 bytes and get 10; the zero-filled spare bytes end
            // the JSON text even if the body carries no zero byte.
            const int32_t capacity = static_cast<int32_t>(std::strlen(body) / 4 * 3 + 4);
            std::vector<uint8_t> decoded(static_cast<size_t>(capacity), 0);
            Base64Decode(body, capacity, decoded.data(), true);
            result->real = JsonDecodeToMap(reinterpret_cast<const char*>(decoded.data()), -1);
        }
    }
    BufferedFile_Close(std::move(file));
}
