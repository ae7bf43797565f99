/*
 * Creates, compiles and deletes the engine's code objects. Code made from text starts uncompiled
 * and passes through the phases of Compile, while code made from an entry index is bound by its
 * constructor and counts as compiled at once. Code_Create keeps objects in a growing array, and
 * the position it returns is what Code_Get takes. Separately, constructor and destructor maintain
 * a chain of indexed objects, whether or not an object is in the array. Unless compiled-code mode
 * is on, GameCode has to be filled before indexed objects are made.
 */
#include "Files/Exec/Exec_Object.h"

#include "Files/Code/Code_Error.h"
#include "Files/Exec/Exec_Compiled.h"
#include "Files/Exec/Exec_Compiler.h"
#include "Files/Exec/Exec_ParseNode.h"
#include "Files/Exec/Exec_VMCodeGen.h"
#include "Files/GameData/GameData_Container.h"
#include "Platform/MemoryManager.h"
#include "Platform/RunState.h"

#include <cctype>
#include <cstring>

GameCodeTable GameCode;

namespace {

// Every indexed code object, most recent first.
CCode* g_chain = nullptr;
int32_t g_chainCount = 0;

// The code-object array.
CCode** g_codes = nullptr;
int32_t g_codeCount = 0;
int32_t g_codeCapacity = 0;

// Walks the addresses of the links rather than the objects, so the head and a middle object are
// removed the same way. An object that is not in the chain leaves the count unchanged.
void Unlink(CCode* code)
{
    for (CCode** link = &g_chain; *link != nullptr; link = &(*link)->next) {
        if (*link == code) {
            *link = code->next;
            g_chainCount--;
            return;
        }
    }
}

} // namespace

CCode::CCode(const char* source, bool expression)
    : kind(expression ? CODE_KIND_EXPRESSION : CODE_KIND_STATEMENTS), text(DuplicateString(source)), madeFromText(true)
{}

CCode::CCode(int32_t entryIndex, bool expression) : index(entryIndex)
{
    if (CompiledCodeMode) {
        compiledEntry = Compiled_GetEntry(entryIndex);
        // Without a compiled routine for the index the name stays null, yet the object is still
        // marked compiled below.
        if (compiledEntry != nullptr)
            name = DuplicateString(compiledEntry->traceName);
        text = DuplicateString("");
    } else if (entryIndex < 0 || entryIndex >= GameCode.count) {
        // An index outside the table gives an object with empty text, no name and no byte code.
        text = DuplicateString("");
    } else {
        const GameCodeEntry& entry = GameCode.entries[entryIndex];
        name = DuplicateString(entry.name);
        byteCode = new VMBuffer(entry.byteCode, entry.length, false);
        text = DuplicateString(entry.sourceText != nullptr ? entry.sourceText : "");
        // Debug information is counted in words of four bytes: 10 words make a buffer of 40 bytes.
        if (entry.debugInfo != nullptr)
            debugInfo = new VMBuffer(entry.debugInfo, entry.debugWords * 4, false);
    }
    compiled = 1;
    kind = expression ? CODE_KIND_EXPRESSION : CODE_KIND_STATEMENTS;
    // Negative indexes stay out of the chain. The destructor tests the same condition, which keeps
    // g_chainCount in step.
    if (entryIndex >= 0) {
        next = g_chain;
        g_chain = this;
        g_chainCount++;
    }
}

CCode::~CCode()
{
    if (!madeFromText && index >= 0)
        Unlink(this);
    ParseNode_Free(parseTree, true);
    ReleaseValue(&constant);
    delete byteCode;
    delete debugInfo;
    FreeMemory(text);
    FreeMemory(compiledText);
    FreeMemory(name);
}

bool CCode::Compile(const char* codeName)
{
    FreeMemory(name);
    name = DuplicateString(codeName != nullptr ? codeName : "");
    // isspace is only defined for unsigned char values, so the cast keeps characters above 127
    // valid. "step event" becomes "step_event".
    for (char* c = name; c != nullptr && *c != '\0'; c++)
        if (std::isspace(static_cast<unsigned char>(*c)))
            *c = '_';

    // Indexed code is refused here, and so is a second run after a success. A failed run leaves
    // `compiled` at 0, so it may be tried again.
    if (compiled) {
        SetCompileError(GetText(), kind == CODE_KIND_STATEMENTS, 0, "Internal Error: Recompiling compiled code.");
        return false;
    }

    TokenList tokens;
    ResolvedTokenList resolved;
    ParseNode* tree = ParseNode_New();
    bool ok = Code_Phase1_Tokenize(this, &tokens) && Code_Phase2_Resolve(this, tokens, &resolved);
    if (ok) {
        ok = kind == CODE_KIND_STATEMENTS ? Code_Phase3_ParseProgram(this, resolved, tree)
                                          : Code_Phase3_ParseExpression(this, resolved, tree);
    }
    // Both lists are freed whether or not parsing succeeded; the check that follows works on the
    // tree alone.
    Code_Phase1_FreeTokens(&tokens);
    Code_Phase2_FreeTokens(&resolved);
    ok = ok && Code_Phase4_Check(this, tree);
    if (!ok) {
        ParseNode_Free(tree, true);
        return false;
    }

    // The object takes over the new tree only once every phase has passed; until then a failure
    // frees just the local one.
    ParseNode_Free(parseTree, true);
    parseTree = tree;
    // An expression that folded whole is a constant.
    if (kind == CODE_KIND_EXPRESSION && tree->kind == NODE_CONSTANT) {
        kind = CODE_KIND_CONSTANT;
        ReleaseValue(&constant);
        // The tree stays alive with its own constant, so the object takes a separate share; the
        // destructor releases both.
        ShareValue(&constant, tree->constant);
    } else if (RunSettings.UseNewExec) {
        // The byte-code machine runs the code; the tree stays for the
        // listing and for error positions.
        delete byteCode;
        delete debugInfo;
        // Cleared so that no deleted buffer stays reachable if the generator leaves a pointer
        // unset.
        byteCode = nullptr;
        debugInfo = nullptr;
        VMCodeGen_Generate(*tree, kind == CODE_KIND_EXPRESSION, &byteCode, &debugInfo);
    }
    compiled = 1;
    return true;
}

int32_t Code_Create(int32_t entryIndex, bool expression)
{
    if (g_codeCount >= g_codeCapacity) {
        // The first block has room for every code entry; later ones grow by half, rounded up: 10,
        // 15, 23. With no entries the result is 0, and the test below raises it to 1.
        int32_t capacity = g_codeCapacity == 0 ? GameCode.count : (g_codeCapacity * 3 + 1) / 2;
        if (capacity <= g_codeCount)
            capacity = g_codeCount + 1;
        MEM_REALLOC_REF(g_codes, sizeof(CCode*) * static_cast<size_t>(capacity));
        g_codeCapacity = capacity;
    }

    CCode* code = nullptr;
    if (GameCode.hasByteCode || CompiledCodeMode) {
        // Index -1 makes no object but still takes a position, so Code_Get can answer null for a
        // position inside the array.
        if (entryIndex != -1)
            code = new CCode(entryIndex, expression);
    } else {
        // Games without byte code keep their code as text in the data.
        const char* source = entryIndex > 0 ? GameData.String(static_cast<size_t>(entryIndex)) : nullptr;
        // This object is not compiled yet: Compile must run before it has a parse tree.
        code = new CCode(source, expression);
    }
    g_codes[g_codeCount] = code;
    return g_codeCount++;
}

CCode* Code_Get(int32_t position)
{
    if (position < 0 || position >= g_codeCount)
        return nullptr;
    return g_codes[position];
}

int32_t Code_Count()
{
    return g_codeCount;
}

void Code_FreeAll()
{
    // Deleting an indexed object also unlinks it from the chain; objects created outside the array
    // remain there.
    for (int32_t i = 0; i < g_codeCount; i++)
        delete g_codes[i];
    FreeMemory(g_codes);
    g_codes = nullptr;
    g_codeCount = 0;
    g_codeCapacity = 0;
}

int32_t Code_ChainCount()
{
    return g_chainCount;
}

CCode* Code_ChainFirst()
{
    return g_chain;
}
