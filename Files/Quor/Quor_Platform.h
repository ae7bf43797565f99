// The maker-service layer's platform back end on Linux: what the operating
// system, the display and the machine report, the built-ins and constants
// that hand it to the scripts, and the layer's named settings.
//
// The system is asked through providers that tests replace (the locale, the
// machine's identity, the network state); everything runs on the main
// thread and keeps no state of its own besides the settings.
#pragma once

#include "Files/Exec/Exec_Function.h"

#include <cstdint>
#include <string>
#include <vector>

/// How os_is_network_connected answers.
enum class NetworkStateSetting : int32_t
{
    AskSystem,    // an interface other than loopback is up with an address
    Connected,    // always connected
    Disconnected, // never connected
};

/// Named settings of the maker-service layer, one default each; tests and
/// embedding programs change them before the game starts.
struct QuorSettingsRecord
{
    /// The answer of the network-connected test.
    NetworkStateSetting networkState = NetworkStateSetting::AskSystem;
    /// The schemes a web address may have to be handed to the desktop,
    /// compared without regard to letter case (the text before the first
    /// ':').
    std::vector<std::string> urlSchemes = {"http", "https", "mailto"};
};
extern QuorSettingsRecord QuorSettings;

// A system with nothing to say: no locale or machine identity (""), and no
// network connection.
std::string NullPlatform_Unknown();
bool NullPlatform_NetworkConnected();

/// Where the back end asks the system; each entry can be replaced by a
/// test. A record starts with the null routines above.
struct PlatformProvidersRecord
{
    /// The user's locale name ("da_DK.UTF-8"); "" when unknown.
    std::string (*localeName)() = NullPlatform_Unknown;
    /// The machine's identity text; "" when unknown.
    std::string (*machineId)() = NullPlatform_Unknown;
    /// True when a network connection is up.
    bool (*networkConnected)() = NullPlatform_NetworkConnected;
};
extern PlatformProvidersRecord PlatformProviders;
/// The providers that ask the running system.
PlatformProvidersRecord Platform_SystemProviders();

/// The text a machine without an identity answers.
constexpr const char MACHINE_ID_NOT_SUPPORTED[] = "NOT SUPPORTED";

/// Rows of the language table: the system's primary language id and its
/// code. 118 rows, searched first to last.
struct LanguageCode
{
    int32_t id;
    const char* code;
};
extern const LanguageCode LanguageCodeTable[118];

/// os_linux: the operating-system type the back end reports.
constexpr int32_t PLATFORM_OS_TYPE = 6;

/// The operating-system type (os_linux).
int32_t Platform_GetOSType();
/// The kernel's major × 65536 + minor, -1 when it cannot be read.
int32_t Platform_GetOSVersion();
/// The device type: -1 (a desktop).
int32_t Platform_GetDeviceType();
/// The screen orientation: 0.
int32_t Platform_GetOrientation();
/// Allowed orientations: nothing on a desktop.
void Platform_SetOrientations(bool landscape, bool landscapeFlipped, bool portrait, bool portraitFlipped);
/// The code of LanguageCodeTable that names the user's language (the part
/// of the locale name before '_', '.' or '@'), "--" when the table has no
/// such code. The text is the table's own.
const char* Platform_GetLanguage();
/// The user's country as the locale names it (the part after '_', up to
/// '.' or '@'), for example "GB"; "" when the locale names none.
std::string Platform_GetRegion();
/// The screen's dots per inch; 96 when the system does not say.
int32_t Platform_GetDPIX();
int32_t Platform_GetDPIY();
/// The network test as QuorSettings.networkState says.
bool Platform_IsNetworkConnected();
/// A new map (owned by the script) with five entries per display adapter:
/// its name, device name, driver version high and low words (0 here: the
/// system does not tell) and device identifier (a GUID of zeros).
int32_t Platform_GetAdapterInfo();
/// The player's name: "player".
const char* Platform_GetPlayerName();
/// The machine's identity as a new engine block owned by the caller, who
/// passes in the block it holds (or null): without an identity the block
/// holds "NOT SUPPORTED", reusing the caller's block when it is big enough.
void Platform_GetMachineGuid(char** text);

#define QUOR_PLATFORM_BUILTIN(name)                                                                                    \
    void name(ScriptValue* result, CInstance* self, CInstance* other, int argc, ScriptValue* args)

/// os_get_info(): the map of Platform_GetAdapterInfo.
QUOR_PLATFORM_BUILTIN(F_OsGetInfo);
/// os_get_config(), Quor_GetConfig(): the game's configuration name (a
/// String without text when there is none).
QUOR_PLATFORM_BUILTIN(F_OsGetConfig);
/// os_get_language(), os_get_region(): the locale's language and country.
QUOR_PLATFORM_BUILTIN(F_OsGetLanguage);
QUOR_PLATFORM_BUILTIN(F_OsGetRegion);
/// os_is_network_connected(): 1 or 0.
QUOR_PLATFORM_BUILTIN(F_OsIsNetworkConnected);
/// display_get_dpi_x(), display_get_dpi_y().
QUOR_PLATFORM_BUILTIN(F_DisplayGetDpiX);
QUOR_PLATFORM_BUILTIN(F_DisplayGetDpiY);
// The rest check that no argument came ("Illegal argument count", not
// fatal) and answer 0 otherwise.
/// get_timer(), Quor_GetTimer(): the engine clock in microseconds.
QUOR_PLATFORM_BUILTIN(F_GetTimer);
/// code_is_compiled(): 1.
QUOR_PLATFORM_BUILTIN(F_CodeIsCompiled);
/// Quor_GetPlatform(): 0.
QUOR_PLATFORM_BUILTIN(F_QuorGetPlatform);
/// Quor_GetDevice(): the device type (-1).
QUOR_PLATFORM_BUILTIN(F_QuorGetDevice);
/// Quor_GetCPUDetails(): 0.
QUOR_PLATFORM_BUILTIN(F_QuorGetCPUDetails);
/// device_get_tilt_x/y/z(): the layer's tilt values, which nothing sets
/// on a desktop (0).
QUOR_PLATFORM_BUILTIN(F_DeviceGetTiltX);
QUOR_PLATFORM_BUILTIN(F_DeviceGetTiltY);
QUOR_PLATFORM_BUILTIN(F_DeviceGetTiltZ);
/// device_is_keypad_open(): the keypad flag, which nothing sets (0); no
/// count check.
QUOR_PLATFORM_BUILTIN(F_DeviceIsKeypadOpen);
/// window_has_focus(): 1 while the main window has the keyboard focus.
QUOR_PLATFORM_BUILTIN(F_WindowHasFocus);
