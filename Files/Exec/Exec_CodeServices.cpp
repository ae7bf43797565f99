/*
 * Fills a table of functions through which its holder can make, compile, run and free CCode
 * objects without calling the class itself.
 */
#include "Files/Exec/Exec_CodeServices.h"

#include "Files/Exec/Exec_Execute.h"
#include "Files/Exec/Exec_Object.h"

namespace {

CCode* CodeFromText(const char* text)
{
    return new CCode(text, false);
}

CCode* CodeFromIndex(int32_t index)
{
    return new CCode(index, false);
}

// Counterpart of CodeFromText and CodeFromIndex, whose objects come from new and belong to the
// caller until passed here.
void CodeFree(CCode* code)
{
    delete code;
}

bool CodeCompile(CCode* code, const char* name)
{
    return code->Compile(name);
}

bool CodeCompiled(const CCode* code)
{
    return code->compiled != 0;
}

} // namespace

CodeServicesRecord Exec_CodeServices()
{
    CodeServicesRecord record;
    record.fromText = CodeFromText;
    record.fromIndex = CodeFromIndex;
    record.free = CodeFree;
    record.compile = CodeCompile;
    record.compiled = CodeCompiled;
    record.executeAndReport = Code_ExecuteAndReport;
    record.create = Code_Create;
    record.get = Code_Get;
    return record;
}
