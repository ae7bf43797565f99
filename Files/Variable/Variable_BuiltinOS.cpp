// The platform's built-in variables: what the scripts learn about the
// system they run on. They are all read-only.
#include "Files/Variable/Variable_Builtin.h"

#include "Files/Graphics_API/Graphics_Device.h"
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

const BuiltinVariableRow OS_ROWS[] = {
    {"os_type", GV_Constant<OS_TYPE_LINUX>, nullptr},
    {"os_device", GV_Constant<OS_DEVICE_DESKTOP>, nullptr},
    {"os_version", GV_OsVersion, nullptr},
    {"os_browser", GV_Constant<OS_BROWSER_NONE>, nullptr},
    {"browser_width", GV_Member<&DeviceSettings, &DeviceSettingsRecord::backBufferWidth>, nullptr},
    {"browser_height", GV_Member<&DeviceSettings, &DeviceSettingsRecord::backBufferHeight>, nullptr},
};

} // namespace

BuiltinVariableFamily OSVariableRows()
{
    return FamilyOf(OS_ROWS);
}
