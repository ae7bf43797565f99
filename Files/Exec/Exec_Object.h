// Code objects: every piece of code the engine can run (an object event, a
// creation code, a timeline moment, a script, an extension's code, text
// compiled at run time). A CCode is made from source text or from an
// index into the game data's code entries, where it binds a compiled
// routine or a block of byte code.
#pragma once

#include "Files/Code/Code_Value.h"
#include "Files/Exec/Exec_VMBuffer.h"

#include <cstdint>

struct CompiledScriptEntry;
struct ParseNode;

/// Kinds of code.
constexpr int32_t CODE_KIND_STATEMENTS = 1;
constexpr int32_t CODE_KIND_EXPRESSION = 2;
constexpr int32_t CODE_KIND_CONSTANT = 3;

/// One entry of the game data's code table (filled when the CODE chunk is
/// read): its name and byte code, which live in the game data.
struct GameCodeEntry
{
    const char* name = nullptr;
    uint8_t* byteCode = nullptr;
    int32_t length = 0;
    const char* sourceText = nullptr; // when the game data carries sources
    uint8_t* debugInfo = nullptr;     // when it carries debug information
    int32_t debugWords = 0;
};

/// The game data's code table.
struct GameCodeTable
{
    GameCodeEntry* entries = nullptr; // owned by the loader
    int32_t count = 0;
    bool hasByteCode = false; // a CODE chunk was present
};
extern GameCodeTable GameCode;

class CCode
{
public:
    /// Code from source text: statements, or an expression with the flag;
    /// not compiled.
    CCode(const char* text, bool expression);
    /// Code bound to code entry `index`: a compiled routine in compiled-code
    /// mode, else the entry's byte code; compiled. Indexed code is linked
    /// into the code-object chain.
    CCode(int32_t index, bool expression);
    ~CCode();
    CCode(const CCode&) = delete;
    CCode& operator=(const CCode&) = delete;

    /// Compiles code made from text under `name` (white space in it becomes
    /// '_'). False with the error left as the last error text.
    bool Compile(const char* name);
    /// The source text ("" when none).
    const char* GetText() const { return text != nullptr ? text : ""; }

    CCode* next = nullptr; // link in the chain of indexed code objects
    int32_t kind = CODE_KIND_STATEMENTS;
    int32_t compiled = 0;
    char* text = nullptr; // owned copy
    ParseNode* parseTree = nullptr;
    ScriptValue constant; // value of a constant code
    VMBuffer* byteCode = nullptr;
    VMBuffer* debugInfo = nullptr;
    char* compiledText = nullptr;
    char* name = nullptr; // owned copy
    int32_t index = -1;   // code entry index, -1 for code made from text
    const CompiledScriptEntry* compiledEntry = nullptr;
    bool madeFromText = false;
};

/// Adds a code object for code entry `index` (or, for games without byte
/// code and not compiled, for the text at that offset of the game data) to
/// the code-object array; answers its position.
int32_t Code_Create(int32_t index, bool expression);
/// The code object at a position of the array, or null.
CCode* Code_Get(int32_t position);
/// Number of code objects in the array.
int32_t Code_Count();
/// Deletes every code object of the array and empties it.
void Code_FreeAll();
/// Number of indexed code objects alive (the chain's count).
int32_t Code_ChainCount();
/// The newest indexed code object alive (null when none); the others follow
/// through `next`.
CCode* Code_ChainFirst();
