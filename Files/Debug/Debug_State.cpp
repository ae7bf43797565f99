/*
 * Gives the one Debug record its storage, starting from the header's defaults.
 */
#include "Files/Debug/Debug_State.h"

DebugState Debug;
