// The executors' side of the world's code objects: the routines that make,
// compile, run and free them, as the wiring hands them to the world.
#pragma once

#include "Files/Object/Object_CodeServices.h"

/// A CodeServicesRecord filled with the executors' routines (CCode, the
/// code-object array and Code_ExecuteAndReport).
CodeServicesRecord Exec_CodeServices();
