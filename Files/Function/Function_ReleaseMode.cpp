// Release mode and its built-in.
#include "Files/Function/Function_ReleaseMode.h"

#include "Files/Code/Code_Error.h"
#include "Files/Exec/Exec_LooseArgs.h"
#include "Files/Function/Function_Data_Structures.h"
#include "Files/Function/Function_Vertex.h"

bool ReleaseModeChecked = true;

// The flag and both bindings change together, so change the mode through here rather than by
// writing ReleaseModeChecked.
void SetReleaseMode(bool checked)
{
    ReleaseModeChecked = checked;
    SelectGridAccessors(checked);
    SelectVertexWriters(checked);
}

void F_KvlReleaseMode(ScriptValue* result, CInstance*, CInstance*, int argc, ScriptValue* args)
{
    *result = MakeReal(0.0);
    if (argc != 1 || !ArgIsKind(argc, args, 0, VALUE_REAL)) {
        ShowError("Too few arguments to kvl_release_mode()", false);
        // A call with two arguments shows the error and still goes on with the first.
        if (argc < 1)
            return;
    }
    // 1 passes false (unchecked); 0.5 passes true.
    SetReleaseMode(!(LooseReal(argc, args, 0) > 0.5));
}
