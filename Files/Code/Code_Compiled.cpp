/*
 * Gives the program's single compiled-code switch its storage.
 */
#include "Files/Code/Code_Compiled.h"

// Constant-initialised, so even static constructors read false until it is set.
bool CompiledCodeMode = false;
