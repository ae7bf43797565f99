#include "Files/GameData/GameData_Descriptor.h"

bool CompiledCodeMode = false;
GameDescriptor Descriptor;
