/*
 * Holds the compiled game's descriptor and mode flag, resetting both together.
 */
#include "Files/GameData/GameData_Descriptor.h"

bool CompiledCodeMode = false;
GameDescriptor Descriptor;

void Descriptor_Reset()
{
    CompiledCodeMode = false;
    Descriptor = GameDescriptor{};
}
