/*
 * Defines the name of the running built-in, empty at the start.
 */
#include "Files/Code/Code_Function.h"

const char* CurrentBuiltinName = "";
