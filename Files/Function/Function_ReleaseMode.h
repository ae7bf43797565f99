// Release mode: the switch between the checked and the unchecked routines
// of the hot built-ins (the ds_grid accessors and the vertex writers).
#pragma once

#include "Files/Exec/Exec_Function.h"

/// True while the checked routines are bound (the default).
extern bool ReleaseModeChecked;

/// Stores the flag and binds, by name, the checked routines of ds_grid_set,
/// ds_grid_get, the vertex writers, vertex_submit and vertex_freeze (true)
/// or their unchecked routines (false).
void SetReleaseMode(bool checked);

/// kvl_release_mode (on): release mode on (unchecked routines) for an
/// argument above 0.5, off (checked routines) otherwise. Any argument count
/// other than 1, or an argument that is not a Real, is shown as "Too few
/// arguments to kvl_release_mode()" (not aborting); without an argument the
/// call then ends. The result is 0.
void F_KvlReleaseMode(ScriptValue* result, CInstance* self, CInstance* other, int argc, ScriptValue* args);
