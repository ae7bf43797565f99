/*
 * Checks a built-in's arguments against the exact list of kinds it expects, count first, and
 * reports only the first mismatch before answering false.
 */
#include "Files/Function/Function_Args.h"

#include "Files/Code/Code_Error.h"

bool Function_CheckArgs(int argc, const ScriptValue* args, std::initializer_list<ValueKind> kinds)
{
    // A negative count is caught before the cast, which would turn it into a huge unsigned number.
    if (argc < 0 || static_cast<size_t>(argc) != kinds.size()) {
        ReportError("Illegal argument count", false);
        return false;
    }
    const ScriptValue* arg = args;
    for (ValueKind kind : kinds) {
        if (arg->kind != kind) {
            ReportError("Illegal argument type", false);
            return false;
        }
        arg++;
    }
    return true;
}
