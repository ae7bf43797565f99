/*
 * Turns exports of native libraries into numbered routines that scripts can call with script
 * values. DLL_Define resolves the library name to a file, shares or opens the library, finds the
 * export and appends a record to g_functions, whose position is the id. DLL_Call checks that
 * record, converts the arguments and picks a typed call from dll_invoke. DLL_Free clears the
 * library handle in the records of one path and closes the library, so their ids stay valid but do
 * nothing. The table has no lock, so all of this relies on one thread.
 */
#include "Files/Extension/Extension_DLL.h"

#include "Files/Async/Async_Requests.h"
#include "Files/Code/Code_Console.h"
#include "Files/Extension/Extension_DLLInvoke.h"
#include "Files/Storage/Storage_Folders.h"
#include "Files/Storage/Storage_LoadSave.h"
#include "Files/Support/Support_DsMap.h"
#include "Host/Library/Library_Loader.h"
#include "Platform/RunState.h"

#include <cstdio>
#include <cstring>
#include <memory>
#include <vector>

namespace {

// Longest library path and decorated export name kept.
constexpr size_t PATH_MOST = 1023;
constexpr size_t DECORATED_MOST = 511;
// Codes of the load failure line: no such library here, or a file that
// does not load as one.
constexpr int LOAD_ERROR_MISSING = 126;
constexpr int LOAD_ERROR_BAD_IMAGE = 193;
constexpr const char* CALLBACK_EXPORT = "RegisterCallbacks";

// One defined routine. Records with the same path share one library handle, and a null handle
// marks a record whose library DLL_Free has unloaded; routine keeps its old address then, so the
// handle must be tested before any call.
struct DllFunction
{
    std::string path;
    HostLibrary* library = nullptr;
    std::string exportName;
    void* routine = nullptr;
    int32_t stdcall = 0; // found under the decorated name
    int32_t argumentCount = 0;
    int32_t argumentTypes[DLL_MAX_ARGUMENTS] = {};
    int32_t resultType = DLL_TYPE_REAL;
};

// Entries are never removed: an id is a position.
std::vector<std::unique_ptr<DllFunction>> g_functions;

bool EndsWithDll(const std::string& name)
{
    if (name.size() < 4)
        return false;
    std::string tail = name.substr(name.size() - 4);
    for (char& c : tail)
        c = static_cast<char>(c >= 'A' && c <= 'Z' ? c + 32 : c);
    return tail == ".dll";
}

bool NameRefused(const char* name)
{
    return name == nullptr || name[0] == '\0' || std::strchr(name, '/') != nullptr ||
           std::strchr(name, '\\') != nullptr || std::strstr(name, "..") != nullptr;
}

// Searches from the newest record back, because a library freed and defined again leaves older
// records of the same path with a null handle. The newest record holds the open handle if there is
// one; null makes DLL_Define open the file.
HostLibrary* LibraryOfPath(const std::string& path)
{
    for (auto it = g_functions.rbegin(); it != g_functions.rend(); ++it)
        if ((*it)->path == path)
            return (*it)->library;
    return nullptr;
}

// The engine routines a library may call back, with plain C types.
void CallbackPostAsyncEvent(int map, int subtype)
{
    PostAsyncEvent(map, subtype);
}

bool CallbackAddReal(int map, const char* key, double value)
{
    return DS_Map_AddRealDirect(map, key, value);
}

bool CallbackAddString(int map, const char* key, const char* text)
{
    return DS_Map_AddStringDirect(map, key, text);
}

void HandOverCallbacks(const DllFunction& function)
{
    using Register = void (*)(void*, void*, void*, void*);
    // The typed pointer fixes which signature of CreateDsMap is meant before it is turned into a
    // bare address. The library receives the four addresses by position, so their order is part of
    // the agreement with it.
    int32_t (*createMap)(int32_t, ...) = &CreateDsMap;
    reinterpret_cast<Register>(function.routine)(
        reinterpret_cast<void*>(&CallbackPostAsyncEvent), reinterpret_cast<void*>(createMap),
        reinterpret_cast<void*>(&CallbackAddReal), reinterpret_cast<void*>(&CallbackAddString));
}

// The argument as the definition declares it; a value of another kind
// passes 0 or the empty text.
dll_invoke::Argument ArgumentOf(const ScriptValue& value, int32_t type)
{
    dll_invoke::Argument argument;
    if (type != DLL_TYPE_REAL) {
        if (value.Kind() == VALUE_STRING && value.str != nullptr)
            argument.text = value.str;
        return argument;
    }
    switch (value.Kind()) {
    case VALUE_REAL:
        argument.number = value.real;
        break;
    case VALUE_INT32:
        argument.number = value.i32;
        break;
    case VALUE_INT64:
        // A double holds whole numbers exactly only up to 2^53, so larger 64-bit values can arrive
        // rounded.
        argument.number = static_cast<double>(value.i64);
        break;
    default:
        break;
    }
    return argument;
}

} // namespace

std::string DLL_DecoratedName(const char* exportName, int32_t argumentCount, const int32_t* argumentTypes)
{
    int32_t bytes = 0;
    // A null type list counts as all reals. One real and one text for "Add" give 8 + 4 = 12 bytes
    // and the name "_Add@12".
    for (int32_t i = 0; i < argumentCount && i < DLL_MAX_ARGUMENTS; i++)
        bytes += argumentTypes != nullptr && argumentTypes[i] != 0 ? 4 : 8;
    char decorated[DECORATED_MOST + 1];
    std::snprintf(decorated, sizeof decorated, "_%s@%d", exportName != nullptr ? exportName : "", bytes);
    return decorated;
}

std::string DLL_LibraryPath(const char* dllName)
{
    if (NameRefused(dllName))
        return "";
    std::string name = dllName;
    std::vector<std::string> candidates;
    if (EndsWithDll(name)) {
        std::string stem = name.substr(0, name.size() - 4);
        // "Sound.dll" becomes "Sound.so", then "libSound.so"; a name without that ending is tried
        // as written.
        candidates = {stem + ".so", "lib" + stem + ".so"};
    } else {
        candidates = {name};
    }
    std::string folder = GetDataFileDirectory();
    if (folder.empty())
        return "";
    if (folder.back() != '/')
        folder += '/';
    for (const std::string& candidate : candidates) {
        std::string path = folder + candidate;
        if (path.size() <= PATH_MOST && CanOpenFile(path))
            return path;
    }
    return "";
}

int32_t DLL_Define(const char* dllName, const char* exportName, int32_t /*callType*/, int32_t argumentCount,
                   const int32_t* argumentTypes, bool resultIsString)
{
    if (argumentCount < 0 || argumentCount > DLL_MAX_ARGUMENTS || exportName == nullptr)
        return -1;
    // CallReals can pass nothing but doubles, so a text among more than four arguments is refused
    // before any library is touched.
    if (argumentCount > DLL_MAX_MIXED_ARGUMENTS)
        for (int32_t i = 0; i < argumentCount; i++)
            if (argumentTypes != nullptr && argumentTypes[i] != 0)
                return -1;

    std::string path = DLL_LibraryPath(dllName);
    if (path.empty()) {
        OutputConsole->Output("LoadLibraryA failed with error code %d\n", LOAD_ERROR_MISSING);
        return -1;
    }
    HostLibrary* library = LibraryOfPath(path);
    bool openedHere = false;
    if (library == nullptr) {
        library = HostLibrary_Open(path.c_str());
        openedHere = true;
        if (library == nullptr) {
            OutputConsole->Output("LoadLibraryA failed with error code %d\n", LOAD_ERROR_BAD_IMAGE);
            return -1;
        }
    }

    auto function = std::make_unique<DllFunction>();
    function->path = path;
    function->library = library;
    function->exportName = exportName;
    function->argumentCount = argumentCount;
    for (int32_t i = 0; i < argumentCount; i++) {
        bool text = argumentTypes != nullptr && argumentTypes[i] != 0;
        function->argumentTypes[i] = text ? DLL_TYPE_STRING : DLL_TYPE_REAL;
    }
    function->resultType = resultIsString ? DLL_TYPE_STRING : DLL_TYPE_REAL;

    function->routine = HostLibrary_Find(library, exportName);
    if (function->routine == nullptr) {
        std::string decorated = DLL_DecoratedName(exportName, argumentCount, argumentTypes);
        function->routine = HostLibrary_Find(library, decorated.c_str());
        function->stdcall = 1;
    }
    if (function->routine == nullptr) {
        // No defined function refers to a library opened just for this look-up, so nothing could free it later.
        if (openedHere)
            HostLibrary_Close(library);
        return -1;
    }

    // The position is taken before the record is appended, and the failures above return without
    // appending, so a failed definition uses up no id.
    auto id = static_cast<int32_t>(g_functions.size());
    g_functions.push_back(std::move(function));
    // The reference is to the record on the heap, not to the vector's slot, so it holds even if
    // the table grows while the library runs its registration.
    const DllFunction& defined = *g_functions.back();
    if (std::strstr(defined.exportName.c_str(), CALLBACK_EXPORT) != nullptr && !RunSettings.ExternalCallsOff)
        HandOverCallbacks(defined);
    return id;
}

void DLL_Call(int32_t id, int argc, const ScriptValue* args, ScriptValue* result)
{
    // The default answer is set before the checks, so each early return below leaves a real 0.
    ReleaseValue(result);
    *result = MakeReal(0.0);
    if (id < 0 || static_cast<size_t>(id) >= g_functions.size())
        return;
    const DllFunction& function = *g_functions[static_cast<size_t>(id)];
    if (argc != function.argumentCount || function.library == nullptr || function.routine == nullptr)
        return;
    if (RunSettings.ExternalCallsOff)
        return;

    dll_invoke::Argument arguments[DLL_MAX_ARGUMENTS + 1];
    double numbers[DLL_MAX_ARGUMENTS + 1] = {};
    for (int i = 0; i < argc; i++) {
        arguments[i] = ArgumentOf(args[i], function.argumentTypes[i]);
        numbers[i] = arguments[i].number;
    }

    bool text = function.resultType == DLL_TYPE_STRING;
    // Up to four arguments may mix doubles and texts, so the kinds choose the prototype. Above
    // that DLL_Define has let through only reals, and the plain number array is enough.
    if (argc <= DLL_MAX_MIXED_ARGUMENTS) {
        if (text) {
            const char* answer =
                dll_invoke::CallMixed<const char*>(function.routine, arguments, function.argumentTypes, argc);
            *result = MakeString(answer);
        } else {
            result->real = dll_invoke::CallMixed<double>(function.routine, arguments, function.argumentTypes, argc);
        }
        return;
    }
    if (text)
        *result = MakeString(dll_invoke::CallReals<const char*>(function.routine, argc, numbers));
    else
        result->real = dll_invoke::CallReals<double>(function.routine, argc, numbers);
}

void DLL_Free(const char* dllName)
{
    std::string path = DLL_LibraryPath(dllName);
    if (path.empty())
        return;
    HostLibrary* loaded = nullptr;
    for (auto& function : g_functions) {
        // Records freed earlier are passed over. Live records of one path hold the same handle, so
        // the first one found is kept for a single close after the loop.
        if (function->path != path || function->library == nullptr)
            continue;
        if (loaded == nullptr)
            loaded = function->library;
        function->library = nullptr;
    }
    HostLibrary_Close(loaded);
}

int32_t DLL_Count()
{
    return static_cast<int32_t>(g_functions.size());
}
