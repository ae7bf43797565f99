// Fuzz target: any bytes as a secure map file, loaded through
// ds_map_secure_load from a save folder of its own with a fixed machine
// identity. A file must load into a map or give -1, never crash or read
// outside the file.
//
// Input: the first byte's bit 0 puts this machine's header in front of the
// rest, bit 1 base64-encodes the rest (with a zero byte after it) first, so
// the fuzzer reaches the JSON reader through a valid file as well.
#include "Files/Code/Code_Util.h"
#include "Files/Function/Function_Data_Structures_Secure.h"
#include "Files/Quor/Quor_Platform.h"
#include "Files/Storage/Storage_Folders.h"
#include "Files/Support/Support_DsList.h"
#include "Files/Support/Support_DsMap.h"

#include "fuzz_quiet.h"

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

namespace {

std::string FixedMachine()
{
    return "7d3f0c2a9b8e4f6a1c5d2e3f4a5b6c7d";
}

template <typename T> void EmptyTable(DsIdTable<T>& table)
{
    for (int32_t id = 0; id < table.Count(); id++)
        table.Detach(id);
}

std::string g_folder;

void RemoveFolder()
{
    std::error_code error;
    std::filesystem::remove_all(g_folder, error);
}

std::string SetUpFolder()
{
    fuzz::Silence();
    PlatformProviders.machineId = FixedMachine;
    char pattern[] = "/tmp/fuzz_secure_map_XXXXXX";
    if (mkdtemp(pattern) == nullptr)
        std::abort();
    std::string folder = std::string(pattern) + "/";
    g_folder = folder;
    std::atexit(RemoveFolder);
    SetSaveDirectory(folder);
    std::filesystem::current_path(folder);
    return folder;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const std::string folder = SetUpFolder();
    if (size == 0)
        return 0;
    const uint8_t mode = data[0];
    std::string body(reinterpret_cast<const char*>(data + 1), size - 1);
    if (mode & 2) {
        std::vector<uint8_t> bytes(body.begin(), body.end());
        bytes.push_back(0);
        std::vector<char> encoded(bytes.size() / 3 * 4 + 8);
        Base64Encode(bytes.data(), static_cast<int32_t>(bytes.size()), encoded.data());
        body = encoded.data();
    }
    if (mode & 1)
        body = DS_SecureHeader() + body;
    std::FILE* file = std::fopen((folder + "in.sav").c_str(), "wb");
    if (file == nullptr)
        std::abort();
    std::fwrite(body.data(), 1, body.size(), file);
    std::fclose(file);

    ScriptValue name = MakeString("in.sav");
    ScriptValue result;
    F_DsMapSecureLoad(&result, nullptr, nullptr, 1, &name);
    ReleaseValue(&name);
    if (result.Kind() != VALUE_REAL || (result.real != -1 && DS_Map_Get(static_cast<int32_t>(result.real)) == nullptr))
        std::abort();
    EmptyTable(DsMapTable());
    EmptyTable(DsListTable());
    return 0;
}
