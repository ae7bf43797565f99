// The input parts' routines, installed where the step, the frame and the
// room code call them.
#include "Files/IO/IO_Services.h"

#include "Files/IO/IO_Ini.h"
#include "Files/IO/IO_OptionsIni.h"
#include "Files/IO/IO_Record.h"
#include "Files/IO/IO_VirtualKeys.h"
#include "Platform/RuntimeHooks.h"

namespace {

// The table is made at "IO Init", after the loader has read the options
// file beside the game data: its buttons go into the new table.
void MakeVirtualKeys()
{
    IO_AllocateVirtualKeys();
    if (OptionsIni.present && OptionsIni.file != nullptr)
        IO_ReadVirtualKeysIni(*OptionsIni.file);
}

} // namespace

void IO_InstallInputServices()
{
    InputServices.openRecordFile = IO_OpenRecordFile;
    InputServices.closeRecordFile = IO_CloseRecordFile;
    InputServices.readRecordFrame = IO_ReadRecordFrame;
    InputServices.writeRecordFrame = IO_WriteRecordFrame;
    InputServices.allocateVirtualKeys = MakeVirtualKeys;
    InputServices.freeVirtualKeys = IO_FreeVirtualKeys;
    InputServices.updateVirtualKeys = IO_UpdateVirtualKeys;
    RuntimeHooks.clearVirtualKeys = IO_ClearVirtualKeys;
}
