/*
 * Hands an address to the desktop's opener through a replaceable function pointer; the default
 * starts the program and leaves its reaping to the process layer.
 */
#include "Host/System/System_Launcher.h"

#include "Host/System/System_Process.h"

namespace {

constexpr const char* OPENER_PROGRAM = "xdg-open";

bool StartDetached(const std::vector<std::string>& arguments)
{
    int64_t process = System_StartProgram(arguments, "");
    if (process < 0)
        return false;
    // Unless it is detached, the ended child would stay a zombie.
    System_DetachProgram(process);
    return true;
}

SystemLauncher g_launcher = StartDetached;

} // namespace

bool System_OpenAddress(const std::string& address)
{
    return g_launcher({OPENER_PROGRAM, address});
}

void System_SetLauncher(SystemLauncher launcher)
{
    g_launcher = launcher != nullptr ? launcher : StartDetached;
}
