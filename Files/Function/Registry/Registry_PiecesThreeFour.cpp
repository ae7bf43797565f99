#include "Files/Function/Registry/Registry_PiecesThreeFour.h"

// The result is typed as a string, although no text is supplied.
void F_Placeholder_NullString(ScriptValue* result, CInstance*, CInstance*, int, ScriptValue*)
{
    *result = MakeString(nullptr);
}

// The result is typed as a pointer, so it is distinct in kind from the null string above.
void F_Placeholder_NullPointer(ScriptValue* result, CInstance*, CInstance*, int, ScriptValue*)
{
    *result = MakePointer(nullptr);
}

// The -1 is built as a 64-bit integer, not as a real number.
void F_Placeholder_Int64MinusOne(ScriptValue* result, CInstance*, CInstance*, int, ScriptValue*)
{
    *result = MakeInt64(-1);
}
