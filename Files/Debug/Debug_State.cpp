#include "Files/Debug/Debug_State.h"

bool Debug_WatchEvaluating = false;
