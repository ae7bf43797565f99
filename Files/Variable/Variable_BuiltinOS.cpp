// The platform's built-in variables: what the scripts learn about the
// system they run on. They are all read-only.
#include "Files/Variable/Variable_Builtin.h"

#include "Files/Variable/Variable_BuiltinInternal.h"

namespace {

// The script constants os_linux, the desktop's device type and
// browser_not_a_browser.
constexpr int OS_TYPE_LINUX = 6;
constexpr int OS_DEVICE_DESKTOP = -1;
constexpr int OS_BROWSER_NONE = -1;

bool GV_OsVersion(CInstance*, int32_t, ScriptValue* out)
{
    int32_t version = BuiltinVariableServices.osVersion();
    SetRealResult(out, version);
    return true;
}

bool GV_BrowserWidth(CInstance*, int32_t, ScriptValue* out)
{
    int32_t width = 0, height = 0;
    BuiltinVariableServices.backBufferSize(&width, &height);
    SetRealResult(out, width);
    return true;
}

bool GV_BrowserHeight(CInstance*, int32_t, ScriptValue* out)
{
    int32_t width = 0, height = 0;
    BuiltinVariableServices.backBufferSize(&width, &height);
    SetRealResult(out, height);
    return true;
}

const BuiltinVariableRow OS_ROWS[] = {
    {"os_type", GV_Constant<OS_TYPE_LINUX>, nullptr},
    {"os_device", GV_Constant<OS_DEVICE_DESKTOP>, nullptr},
    {"os_version", GV_OsVersion, nullptr},
    {"os_browser", GV_Constant<OS_BROWSER_NONE>, nullptr},
    {"browser_width", GV_BrowserWidth, nullptr},
    {"browser_height", GV_BrowserHeight, nullptr},
};

} // namespace

void NullBuiltinVariable_BackBufferSize(int32_t* width, int32_t* height)
{
    *width = 0;
    *height = 0;
}

uint32_t NullBuiltinVariable_MultisampleMask()
{
    return 0;
}

BuiltinVariableFamily OSVariableRows()
{
    return FamilyOf(OS_ROWS);
}
