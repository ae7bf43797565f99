/*
 * Turns the extension table of the game data into callable functions. Extension_Load fills
 * g_packages, Extension_Prepare then drops packages, defines constants and fills g_bindings, and
 * calls go from an extension id through BindingOf to the library layer or to compiled script text.
 * The order load, prepare, initialise matters: until Extension_Prepare has run after a load,
 * g_bindings is empty and BindingOf answers null. Lookups by name and argument count walk
 * g_packages instead and need no bindings. Pointers handed out into the package table end with
 * Extension_Free, which a new load runs first.
 */
#include "Files/Exec/Extension_Main.h"

#include "Files/Code/Code_Constant.h"
#include "Files/Code/Code_Error.h"
#include "Files/Exec/Exec_Compiled.h"
#include "Files/Exec/Exec_Execute.h"
#include "Files/Exec/Exec_Object.h"
#include "Files/Exec/Script_Main.h"
#include "Files/Extension/Extension_DLL.h"
#include "Files/Extension/Extension_Package.h"
#include "Files/GameData/GameData_Container.h"
#include "Files/GameData/GameData_Reader.h"
#include "Files/Object/Instance_Class.h"
#include "Platform/MemoryManager.h"

#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace {

constexpr size_t MESSAGE_MAX = 1023;
constexpr size_t CODE_NAME_MAX = 255;
// The folder of the maker's own packages, which games never get.
constexpr const char* MAKER_FOLDER = "QuorGames";
// Extension ids map to function ids from 500,000 up; the per-id tables
// are sized by the highest id, so ids from the data are bounded.
constexpr int32_t EXTENSION_ID_LIMIT = 100000;

// Null slots are kept, both for empty entries of the data and for dropped packages, so a package's
// index stays its index in the table.
std::vector<std::unique_ptr<CExtensionPackage>> g_packages;

// The bindings by extension id, made by Extension_Prepare.
struct Binding
{
    // A fresh binding is of the DLL kind with no routine, so an id that no function claims is
    // called as a library function that was not found.
    int32_t dllId = -1;
    int32_t kind = EXTENSION_KIND_DLL;
    std::unique_ptr<CCode> code;
};
std::vector<Binding> g_bindings;

// Maps a null text to the empty string, because a std::string must not be built from a null
// pointer.
std::string TextAt(GameDataReader& reader, size_t at)
{
    const char* text = reader.String(at);
    return text != nullptr ? text : "";
}

// A DLL function's call: an id whose library or export was not found
// (-1) calls nothing and leaves the real 0.
void CallDll(int32_t dllId, int argc, ScriptValue* args, ScriptValue* result)
{
    DLL_Call(dllId, argc, args, result);
}

// Reads a fixed head of 24 bytes, then one 32-bit type per argument; the type of argument 2 lies
// at 24 + 4 * 2 = 32.
bool ReadFunction(GameDataReader& record, CExtensionFunction* function)
{
    function->name = TextAt(record, 0);
    function->id = record.I32(4);
    function->callingKind = record.I32(8);
    function->returnType = record.I32(12);
    function->externalName = TextAt(record, 16);
    function->argumentCount = record.I32(20);
    // Only the stored types are capped. argumentCount keeps the value of the data, and a negative
    // one reads no types.
    int32_t stored =
        function->argumentCount < EXTENSION_MAX_ARGUMENTS ? function->argumentCount : EXTENSION_MAX_ARGUMENTS;
    for (int32_t i = 0; i < stored; i++)
        function->SetArgumentType(i, record.I32(24 + 4 * static_cast<size_t>(i)));
    // One check after all reads covers the whole record, and it comes before the id is judged, so
    // an id from a failed read is not used.
    if (record.Failed())
        return GameData_Fail("an extension function lies outside the data");
    // The id later indexes g_bindings and sets its size, so a negative or huge one has to be
    // refused here.
    if (function->id < 0 || function->id >= EXTENSION_ID_LIMIT)
        return GameData_Fail("the extension function %s has the id %d, outside 0 to %d", function->name.c_str(),
                             function->id, EXTENSION_ID_LIMIT - 1);
    return true;
}

bool ReadFile(const GameDataView& data, GameDataReader& record, CExtensionFile* file)
{
    file->name = TextAt(record, 0);
    file->finaliser = TextAt(record, 4);
    file->initialiser = TextAt(record, 8);
    file->kind = record.I32(12);
    uint32_t count = record.List(16);
    // The count sizes the function list below, so it is used only once the reader reports no
    // failure.
    if (record.Failed())
        return GameData_Fail("an extension file lies outside the data");
    file->SetFunctionCount(static_cast<int32_t>(count));
    for (uint32_t i = 0; i < count; i++) {
        uint32_t offset = record.U32(20 + 4 * static_cast<size_t>(i));
        // A zero offset marks an empty entry. Its function slot stays as SetFunctionCount made it,
        // and the later functions keep their positions.
        if (offset == 0)
            continue;
        GameDataReader function = GameDataReader::Record(data, offset);
        if (!ReadFunction(function, file->GetFunction(static_cast<int32_t>(i))))
            return false;
    }
    return true;
}

// Works like ReadFile one level up: the file count is at byte 12 and the offsets follow from 16,
// so file 2 has its offset at 24. The first file that fails ends the package.
bool ReadPackage(const GameDataView& data, GameDataReader& record, CExtensionPackage* package)
{
    package->folder = TextAt(record, 0);
    package->name = TextAt(record, 4);
    package->className = TextAt(record, 8);
    uint32_t count = record.List(12);
    if (record.Failed())
        return GameData_Fail("an extension package lies outside the data");
    package->SetFileCount(static_cast<int32_t>(count));
    for (uint32_t i = 0; i < count; i++) {
        uint32_t offset = record.U32(16 + 4 * static_cast<size_t>(i));
        if (offset == 0)
            continue;
        GameDataReader file = GameDataReader::Record(data, offset);
        if (!ReadFile(data, file, package->GetFile(static_cast<int32_t>(i))))
            return false;
    }
    return true;
}

// Visits every function of every kept package, in table, file and
// function order; stops when `visit` answers false.
template <typename Visit> void ForEachFunction(Visit visit)
{
    // The return inside the innermost loop ends the whole walk, not just the current file. The
    // visitor gets the function by non-const reference, which PrepareFunction needs to clear its
    // text.
    for (const auto& package : g_packages) {
        if (package == nullptr)
            continue;
        for (int32_t f = 0; f < package->FileCount(); f++) {
            CExtensionFile* file = package->GetFile(f);
            for (int32_t i = 0; i < file->FunctionCount(); i++)
                if (!visit(*package, *file, *file->GetFunction(i)))
                    return;
        }
    }
}

// When several functions share an id, the first in table order is found. The pointer goes into
// g_packages and is valid as long as that table.
const CExtensionFunction* FindById(int32_t id)
{
    const CExtensionFunction* found = nullptr;
    ForEachFunction([&](const CExtensionPackage&, const CExtensionFile&, const CExtensionFunction& function) {
        if (function.id != id)
            return true;
        found = &function;
        return false;
    });
    return found;
}

// Needs g_bindings already sized to hold function.id, which Extension_Prepare sees to. A false
// answer means that a script text did not compile.
bool PrepareFunction(const CExtensionPackage& package, const CExtensionFile& file, CExtensionFunction& function)
{
    Binding& binding = g_bindings[static_cast<size_t>(function.id)];
    switch (file.kind) {
    case EXTENSION_FILE_DLL: {
        // A library or export that cannot be found leaves the id at -1.
        int32_t types[EXTENSION_MAX_ARGUMENTS] = {};
        // The library layer is told only whether an argument is a string (1) or not (0); slots
        // past the function's own arguments are filled too.
        for (int32_t i = 0; i < EXTENSION_MAX_ARGUMENTS; i++)
            types[i] = function.GetArgumentType(i) == EXTENSION_TYPE_STRING ? 1 : 0;
        binding.dllId = DLL_Define(file.name.c_str(), function.externalName.c_str(), function.callingKind,
                                   function.argumentCount, types, function.returnType == EXTENSION_TYPE_STRING);
        binding.kind = EXTENSION_KIND_DLL;
        break;
    }
    case EXTENSION_FILE_SCRIPT: {
        binding.code.reset();
        // Without text the kind is not set to script; a fresh binding then stays a library
        // function with no routine.
        if (function.codeText.empty())
            break;
        auto code = std::make_unique<CCode>(function.codeText.c_str(), false);
        // The text is used up here, so preparing the same table again would find nothing to
        // compile.
        function.codeText.clear();
        char name[CODE_NAME_MAX + 1];
        // Gives names such as Extension.Pack.func; snprintf cuts a longer one to fit the buffer.
        std::snprintf(name, sizeof name, "Extension.%s.%s", package.name.c_str(), function.name.c_str());
        if (!code->Compile(name)) {
            char message[MESSAGE_MAX + 1];
            // The error text may be null, and passing null for %s is undefined, hence the empty
            // string.
            std::snprintf(message, sizeof message, "COMPILATION ERROR in extension package %s\n%s",
                          package.name.c_str(), ScriptError.LastErrorText != nullptr ? ScriptError.LastErrorText : "");
            ShowError(message, true);
            return false;
        }
        // The binding takes ownership and becomes script kind only after the compile succeeded.
        binding.code = std::move(code);
        binding.kind = EXTENSION_KIND_SCRIPT;
        break;
    }
    case EXTENSION_FILE_NATIVE:
        binding.code.reset();
        function.codeText.clear();
        binding.kind = EXTENSION_KIND_NONE;
        break;
    // Other file kinds leave the binding as it was.
    default:
        break;
    }
    return true;
}

// A temporary instance at (0, 0) with id 0 and object 0 that joins no
// list, with the compiled game's slots.
class TemporaryInstance
{
public:
    // The pointer is good only while this object lives.
    CInstance* Get() { return &m_instance; }

private:
    CInstance m_instance{0.0f, 0.0f, 0, 0, false};
};

// Both passes share this walk and differ only in which name of the file they read and in the error
// text. A script of that name wins over a function of the package.
bool RunFileFunctions(bool initialise)
{
    for (const auto& package : g_packages) {
        if (package == nullptr)
            continue;
        for (int32_t f = 0; f < package->FileCount(); f++) {
            const std::string& name = initialise ? package->GetFile(f)->initialiser : package->GetFile(f)->finaliser;
            if (name.empty())
                continue;
            // Made anew for each file, so nothing one function stores on its instance reaches the
            // next.
            TemporaryInstance instance;
            ScriptValue result = MakeUndefined();
            int32_t script = Script_Find(name.c_str());
            if (script >= 0) {
                // The instance stands in as both self and other. With a count of 0 the null
                // argument array is not read.
                if (!Script_Run(script, instance.Get(), instance.Get(), 0, &result, nullptr)) {
                    ShowError(ScriptError.LastErrorText != nullptr ? ScriptError.LastErrorText : "", true);
                    ReleaseValue(&result);
                    return false;
                }
            } else if (const CExtensionFunction* function = package->FindFunction(name.c_str())) {
                Extension_CallByIndex(function->id, 0, nullptr, &result);
            } else {
                char message[MESSAGE_MAX + 1];
                std::snprintf(message, sizeof message,
                              initialise ? "Could not locate initialization function %s"
                                         : "Could not locate finalization function %s",
                              name.c_str());
                ShowError(message, true);
                return false;
            }
            ReleaseValue(&result);
        }
    }
    return true;
}

// The size test also covers the time before Extension_Prepare, when the table is empty and no id
// has a binding.
Binding* BindingOf(int32_t id)
{
    if (id < 0 || static_cast<size_t>(id) >= g_bindings.size())
        return nullptr;
    return &g_bindings[static_cast<size_t>(id)];
}

} // namespace

bool Extension_Load(const GameDataView& data, uint32_t offset, uint32_t length)
{
    // The old tables go before anything is read, so a failed load leaves none of the previous
    // game's packages.
    Extension_Free();
    GameDataReader body(data, offset, length);
    uint32_t count = body.List(0);
    if (body.Failed())
        return GameData_Fail("the extension package table does not fit its chunk");

    // Packages are built in a local vector and moved into g_packages only when all were read. An
    // early return destroys the half-built ones and leaves the table empty.
    std::vector<std::unique_ptr<CExtensionPackage>> packages(count);
    for (uint32_t i = 0; i < count; i++) {
        uint32_t packageOffset = body.U32(4 + 4 * static_cast<size_t>(i));
        if (packageOffset == 0)
            continue;
        packages[i] = std::make_unique<CExtensionPackage>();
        GameDataReader record = GameDataReader::Record(data, packageOffset);
        if (!ReadPackage(data, record, packages[i].get()))
            return false;
    }
    g_packages = std::move(packages);
    return true;
}

bool Extension_Prepare()
{
    // Dropping comes first, so that dropped packages define no constants, get no bindings and do
    // not count towards the highest id.
    for (auto& package : g_packages) {
        if (package == nullptr)
            continue;
        if (package->folder == MAKER_FOLDER) {
            package.reset();
            continue;
        }
        // All constants are defined before the first function text is compiled below.
        for (int32_t f = 0; f < package->FileCount(); f++) {
            const CExtensionFile* file = package->GetFile(f);
            for (int32_t c = 0; c < file->ConstantCount(); c++)
                Code_Constant_Define(file->GetConstant(c)->name.c_str(), file->GetConstant(c)->value.c_str());
        }
    }

    int32_t highest = 0;
    ForEachFunction([&](const CExtensionPackage&, const CExtensionFile&, const CExtensionFunction& function) {
        if (function.id > highest)
            highest = function.id;
        return true;
    });
    // The table runs from 0 to the highest id: with ids 3 and 7 it has 8 entries, and the
    // unclaimed ones keep their defaults. With no functions it still has entry 0.
    g_bindings.clear();
    g_bindings.resize(static_cast<size_t>(highest) + 1);

    bool ok = true;
    ForEachFunction([&](const CExtensionPackage& package, const CExtensionFile& file, CExtensionFunction& function) {
        // Answering ok stops the walk at the first function that fails, and ok then still holds
        // that failure.
        ok = PrepareFunction(package, file, function);
        return ok;
    });
    return ok;
}

bool Extension_Initialise()
{
    return RunFileFunctions(true);
}

bool Extension_Finalise()
{
    return RunFileFunctions(false);
}

bool Extension_RunInitCode()
{
    // Nothing in the game data fills the list of library initialisation
    // texts, so the list never exists.
    return false;
}

void Extension_FreeInitCode() {}

int32_t Extension_FindFunction(const char* name)
{
    // Checked up front because comparing a std::string with a null pointer is undefined.
    if (name == nullptr)
        return -1;
    int32_t id = -1;
    ForEachFunction([&](const CExtensionPackage&, const CExtensionFile&, const CExtensionFunction& function) {
        if (function.name != name)
            return true;
        id = function.id;
        return false;
    });
    return id;
}

const char* Extension_GetName(int32_t extensionId)
{
    const CExtensionFunction* function = FindById(extensionId);
    return function != nullptr ? function->name.c_str() : nullptr;
}

int32_t Extension_FunctionArgCount(int32_t extensionId)
{
    const CExtensionFunction* function = FindById(extensionId);
    return function != nullptr ? function->argumentCount : -100;
}

bool Extension_CallByIndex(int32_t extensionId, int argc, ScriptValue* args, ScriptValue* result)
{
    Binding* binding = BindingOf(extensionId);
    if (binding == nullptr)
        return false;
    if (binding->kind == EXTENSION_KIND_DLL) {
        CallDll(binding->dllId, argc, args, result);
        return true;
    }
    // A function without code counts as called, with the result untouched; the script kind answers
    // false because this route has no self and other to run it with.
    return binding->kind == EXTENSION_KIND_NONE;
}

bool Extension_CallById(int32_t functionId, int argc, ScriptValue* args, ScriptValue* result)
{
    // Function id 500,012 becomes extension id 12. An id just below 500,000 turns negative, and
    // BindingOf refuses it.
    return Extension_CallByIndex(functionId - 500000, argc, args, result);
}

bool Extension_Invoke(int32_t extensionId, CInstance* self, CInstance* other, int argc, ScriptValue* args,
                      ScriptValue* result)
{
    Binding* binding = BindingOf(extensionId);
    if (binding == nullptr)
        return false;
    // Past this point only the script kind is left.
    if (binding->kind == EXTENSION_KIND_DLL || binding->kind == EXTENSION_KIND_NONE)
        return Extension_CallByIndex(extensionId, argc, args, result);
    if (binding->code == nullptr)
        return false;

    ScriptValue saved[SCRIPT_ARGUMENT_COUNT];
    // The raw copy moves the caller's values aside without changing any reference count. The
    // registers can then be overwritten without a release, and the copy back at the end returns
    // the same ownership.
    std::memcpy(static_cast<void*>(saved), ScriptArguments.ArgumentRegisters, sizeof saved);
    // Arguments beyond the registers are ignored, and registers without an argument read as the
    // real 0.
    int passed = argc < SCRIPT_ARGUMENT_COUNT ? argc : SCRIPT_ARGUMENT_COUNT;
    for (int i = 0; i < SCRIPT_ARGUMENT_COUNT; i++) {
        ScriptArguments.ArgumentRegisters[i] = MakeReal(0.0);
        if (i < passed)
            ShareValue(&ScriptArguments.ArgumentRegisters[i], args[i]);
    }

    bool ok = Code_ExecuteValue(self, other, binding->code.get(), result);
    if (!ok) {
        // Wrapping only adds to the error text the failed run left; the registers are still
        // restored below.
        const char* name = Extension_GetName(extensionId);
        const std::string line = std::string("In extension function ") + (name != nullptr ? name : "") + ": ";
        WrapLastErrorText(line.c_str());
    }

    // Drops the references shared above before the saved bytes overwrite them; in the other order
    // the restored values would be released instead.
    for (int i = 0; i < passed; i++)
        ReleaseValue(&ScriptArguments.ArgumentRegisters[i]);
    std::memcpy(static_cast<void*>(ScriptArguments.ArgumentRegisters), saved, sizeof saved);
    return ok;
}

void Extension_CallCompiled(int32_t extensionId, int argc, ScriptValue* args, ScriptValue* result)
{
    Binding* binding = BindingOf(extensionId);
    // There is no answer to tell the caller that nothing was called; only the untouched result
    // shows it.
    if (binding != nullptr && binding->kind == EXTENSION_KIND_DLL)
        CallDll(binding->dllId, argc, args, result);
}

int32_t Extension_PackageCount()
{
    return static_cast<int32_t>(g_packages.size());
}

CExtensionPackage* Extension_GetPackage(int32_t index)
{
    if (index < 0 || static_cast<size_t>(index) >= g_packages.size())
        return nullptr;
    // The table keeps ownership, so the caller must not delete the package.
    return g_packages[static_cast<size_t>(index)].get();
}

int32_t Extension_GetKind(int32_t extensionId)
{
    Binding* binding = BindingOf(extensionId);
    return binding != nullptr ? binding->kind : -1;
}

void Extension_Free()
{
    g_bindings.clear();
    g_packages.clear();
}
