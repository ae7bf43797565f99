// Fuzz target: any bytes as script source text through the compiler's
// phases (lexing, name resolution, parsing, checks and folding, byte-code
// generation), as code
// made from text at run time or the game data of a game without byte code
// brings it. Any text must compile or fail with a compile error; it must
// never crash, read outside the text, exhaust the stack or leak, and the
// byte code it writes must pass the machine's verifier.
//
// Input: the first byte's low bit picks an expression (1) or statement
// code (0); the rest is the text (a zero byte ends it, as in the engine).
#include "fuzz_quiet.h"

#include "Files/Code/Code_Constant.h"
#include "Files/Code/Code_Error.h"
#include "Files/Exec/Exec_Object.h"
#include "Files/Exec/Exec_ParseNode.h"
#include "Files/Exec/Exec_VMVerify.h"
#include "Files/Function/Registry/Function_Registry.h"
#include "Files/Variable/Variable_Builtin.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {

fuzz::QuietConsole g_console;

// A few asset names, so that names resolve to constants too.
int FindObject(const char* name)
{
    return std::strcmp(name, "obj_player") == 0 ? 0 : std::strcmp(name, "obj_wall") == 0 ? 3 : -1;
}

bool Prepare()
{
    DebugConsole = &g_console;
    InitKVLFunctions();
    RegisterBuiltinVariables();
    Code_Constant_Init();
    Code_Constant_SetAssetFind(ASSET_OBJECT, FindObject);
    return true;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static bool prepared = Prepare();
    (void)prepared;
    if (size == 0)
        return 0;
    std::string text(reinterpret_cast<const char*>(data + 1), size - 1);
    CCode code(text.c_str(), (data[0] & 1) != 0);
    bool compiled = code.Compile("fuzz");
    if (compiled != (code.parseTree != nullptr))
        std::abort();
    if (!compiled && ScriptError.LastErrorText == nullptr)
        std::abort();
    if (compiled) {
        // The executors walk the tree recursively: it must be bounded.
        if (ParseNode_FindDeeperThan(*code.parseTree, 1001) != nullptr)
            std::abort();
        ParseNode copy;
        ParseNode_Copy(&copy, *code.parseTree);
        ParseNode_Free(&copy, false);
        if (code.byteCode != nullptr && !VM_Verify(code.byteCode->words, code.byteCode->length, nullptr, nullptr))
            std::abort();
    }
    ScriptError.ErrorPending = false;
    return 0;
}
