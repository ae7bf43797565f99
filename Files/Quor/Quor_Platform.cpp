/*
 * Answers questions about the system, display and machine, first as plain functions and then as
 * script built-ins that wrap the answers in script values. Locale, machine identity and network
 * state come through the replaceable function pointers in PlatformProviders, read at the time of
 * each query, so a replacement takes effect at once. Language and region are both cut from the
 * same locale name. Built-ins that refuse arguments share one check, which stores the 0 answer
 * before testing the count.
 */
#include "Files/Quor/Quor_Platform.h"

#include "Files/Code/Code_Error.h"
#include "Files/Exec/Exec_LooseArgs.h"
#include "Files/GameData/GameData_Header.h"
#include "Files/Graphics_API/Graphics_Display.h"
#include "Files/Graphics_API/Graphics_Window.h"
#include "Files/Support/Support_DsMap.h"
#include "Host/System/System_Platform.h"
#include "Host/Window/Window_Desktop.h"
#include "Platform/FrameClock.h"
#include "Platform/MemoryManager.h"

#include <cmath>
#include <cstdio>
#include <cstring>
#include <iterator>

QuorSettingsRecord QuorSettings;
// Starts with the real system routines, whereas a default-constructed PlatformProvidersRecord
// holds the null ones. A test that assigns a fresh record therefore cuts off all three system
// sources at once.
PlatformProvidersRecord PlatformProviders = Platform_SystemProviders();

// Platform_GetLanguage matches on the code alone, exactly and with regard to letter case, so the
// ids need no order. The bound must equal the number of rows: with fewer rows the rest would hold
// a null code, which the std::string comparison cannot take.
const LanguageCode LanguageCodeTable[118] = {
    {54, "af"},   {28, "sq"},  {132, "gsw"}, {94, "am"},   {1, "ar"},    {43, "hy"},  {77, "as"},   {44, "az"},
    {109, "ba"},  {45, "eu"},  {35, "be"},   {69, "bn"},   {126, "br"},  {2, "bg"},   {146, "ku"},  {92, "chr"},
    {3, "ca"},    {4, "zh"},   {131, "co"},  {26, "hr"},   {5, "cs"},    {6, "da"},   {140, "prs"}, {101, "dv"},
    {19, "nl"},   {9, "en"},   {37, "et"},   {56, "fo"},   {100, "fil"}, {11, "fi"},  {12, "fr"},   {98, "fy"},
    {86, "gl"},   {55, "ka"},  {7, "de"},    {8, "el"},    {111, "kl"},  {71, "gu"},  {104, "ha"},  {117, "haw"},
    {13, "he"},   {57, "hi"},  {14, "hu"},   {15, "is"},   {112, "ig"},  {33, "id"},  {93, "iu"},   {60, "ga"},
    {52, "xh"},   {53, "zu"},  {16, "it"},   {17, "ja"},   {75, "kn"},   {63, "kk"},  {83, "kh"},   {134, "qut"},
    {135, "rw"},  {87, "kok"}, {18, "ko"},   {64, "ky"},   {84, "lo"},   {38, "lv"},  {39, "lt"},   {46, "dsb"},
    {110, "lb"},  {47, "mk"},  {62, "ms"},   {76, "ml"},   {58, "mt"},   {129, "mi"}, {122, "arn"}, {78, "mr"},
    {124, "moh"}, {80, "mn"},  {97, "ne"},   {20, "no"},   {130, "oc"},  {72, "or"},  {99, "ps"},   {21, "pl"},
    {22, "pt"},   {103, "ff"}, {70, "pa"},   {107, "quz"}, {24, "ro"},   {23, "rm"},  {25, "ru"},   {133, "sah"},
    {59, "smn"},  {79, "sa"},  {108, "nso"}, {50, "tn"},   {91, "si"},   {27, "sk"},  {36, "sl"},   {10, "es"},
    {65, "sw"},   {29, "sv"},  {90, "syr"},  {40, "tg"},   {95, "tzm"},  {73, "ta"},  {68, "tt"},   {74, "te"},
    {30, "th"},   {81, "bo"},  {115, "ti"},  {31, "tr"},   {66, "tk"},   {34, "uk"},  {32, "ur"},   {128, "ug"},
    {67, "uz"},   {42, "vi"},  {82, "cy"},   {136, "wo"},  {120, "ii"},  {106, "yo"},
};

namespace {

// The tilt values and the keypad flag of the layer: other platforms' sensors
// and keyboards set them; nothing does here.
float g_tilt[3] = {0.0f, 0.0f, 0.0f};
bool g_keypadOpen = false;

// Size of the key buffer of the adapter map, as its keys are formatted.
constexpr size_t ADAPTER_KEY_SIZE = 255;

std::string LocaleName()
{
    return PlatformProviders.localeName();
}

// A locale name "ll_CC.codeset@modifier" cut into its language and country.
void SplitLocale(const std::string& locale, std::string* language, std::string* country)
{
    // The codeset and modifier are cut off before the underscore is sought, so an underscore
    // inside a modifier is not taken for the start of a country. "da_DK.UTF-8" is cut at position
    // 5 to "da_DK" and then splits into "da" and "DK".
    size_t end = locale.find_first_of(".@");
    // Without '.' or '@' the end is npos and substr keeps the whole name. "C" thus gives language
    // "C" with no country, and an empty locale gives two empty parts.
    std::string head = locale.substr(0, end);
    size_t underscore = head.find('_');
    *language = head.substr(0, underscore);
    *country = underscore == std::string::npos ? std::string() : head.substr(underscore + 1);
}

// The built-ins that take no argument: a call with any reports
// "Illegal argument count" and answers 0.
bool NoArguments(ScriptValue* result, int argc)
{
    *result = MakeReal(0.0);
    // On true the result already holds 0, so a caller whose answer is 0 can ignore the return
    // value; the others overwrite the result only when this returns true.
    if (argc == 0)
        return true;
    ReportError("Illegal argument count", false);
    return false;
}

// The format must contain exactly one %d, which takes the adapter's index: adapter 1 with
// "video_adapter_%d_name" gives the key "video_adapter_1_name". Text entries pass 0.0 as the
// number, and numeric entries pass a null text.
void AddAdapterEntry(CDS_Map* map, const char* format, int32_t adapter, double real, const char* text)
{
    char key[ADAPTER_KEY_SIZE];
    std::snprintf(key, sizeof key, format, adapter);
    map->AddKeyValue(key, real, text);
}

} // namespace

// Returns an empty string, so a record left at its defaults can be called without testing its
// pointers for null.
std::string NullPlatform_Unknown()
{
    return {};
}

bool NullPlatform_NetworkConnected()
{
    return false;
}

PlatformProvidersRecord Platform_SystemProviders()
{
    return {
        .localeName = System_LocaleName, .machineId = System_MachineId, .networkConnected = System_NetworkConnected};
}

int32_t Platform_GetOSType()
{
    return PLATFORM_OS_TYPE;
}

int32_t Platform_GetOSVersion()
{
    return System_KernelVersion();
}

int32_t Platform_GetDeviceType()
{
    return -1;
}

int32_t Platform_GetOrientation()
{
    return 0;
}

void Platform_SetOrientations(bool, bool, bool, bool) {}

const char* Platform_GetLanguage()
{
    std::string language, country;
    SplitLocale(LocaleName(), &language, &country);
    // The row's own text is returned because the local string dies with this call. A language with
    // no row of its own falls through to "--", for example "nb_NO.UTF-8", since the table has "no"
    // but not "nb".
    for (const LanguageCode& row : LanguageCodeTable)
        if (language == row.code)
            return row.code;
    return "--";
}

std::string Platform_GetRegion()
{
    std::string language, country;
    SplitLocale(LocaleName(), &language, &country);
    return country;
}

int32_t Platform_GetDPIX()
{
    // Both values start at the default, so an axis the display query leaves alone still has a
    // usable figure. The query fills both axes, though only one is returned here.
    float x = HOST_DEFAULT_DPI, y = HOST_DEFAULT_DPI;
    HostDisplay_GetDpi(&x, &y);
    // Rounds to the nearest whole number, where a plain cast would cut the fraction off: 95.6
    // becomes 96 and not 95.
    return static_cast<int32_t>(std::lround(x));
}

int32_t Platform_GetDPIY()
{
    float x = HOST_DEFAULT_DPI, y = HOST_DEFAULT_DPI;
    HostDisplay_GetDpi(&x, &y);
    return static_cast<int32_t>(std::lround(y));
}

bool Platform_IsNetworkConnected()
{
    // A forced setting answers without calling the provider. AskSystem leaves the switch and
    // reaches the call below.
    switch (QuorSettings.networkState) {
    case NetworkStateSetting::Connected:
        return true;
    case NetworkStateSetting::Disconnected:
        return false;
    case NetworkStateSetting::AskSystem:
        break;
    }
    return PlatformProviders.networkConnected();
}

int32_t Platform_GetAdapterInfo()
{
    // Each call creates another map, so a script that asks repeatedly has one to destroy per call.
    // With no display adapters the map stays empty, and its id is still returned.
    int32_t id = CreateDsMap({});
    CDS_Map* map = DS_Map_Get(id);
    if (map == nullptr)
        return id;
    // The system tells no driver version or device identifier: both read as
    // zeros, in the forms scripts expect.
    constexpr const char* NO_IDENTIFIER = "{00000000-0000-0000-0000-000000000000}";
    for (size_t n = 0; n < DisplayAdapters.size(); ++n) {
        const DisplayAdapter& adapter = DisplayAdapters[n];
        const int32_t index = static_cast<int32_t>(n);
        AddAdapterEntry(map, "video_adapter_%d_name", index, 0.0, adapter.description);
        AddAdapterEntry(map, "video_adapter_%d_device_name", index, 0.0, adapter.deviceName);
        AddAdapterEntry(map, "video_adapter_%d_driver_version_high", index, 0.0, nullptr);
        AddAdapterEntry(map, "video_adapter_%d_driver_version_low", index, 0.0, nullptr);
        AddAdapterEntry(map, "video_adapter_%d_device_identifier", index, 0.0, NO_IDENTIFIER);
    }
    return id;
}

const char* Platform_GetPlayerName()
{
    return "player";
}

// The address passed in must not be null, and the pointer it holds must be null or an engine
// block, since this may free it. The pointer can change on either path, so other copies of the old
// one must not be used afterwards.
void Platform_GetMachineGuid(char** text)
{
    std::string id = PlatformProviders.machineId();
    if (!id.empty()) {
        if (*text != nullptr)
            FreeMemory(*text);
        *text = DuplicateString(id.c_str());
        return;
    }
    // Counts the 13 characters and the terminator, 14 bytes in all. This works because the
    // constant is declared as an array; sizeof a pointer would give the pointer's size.
    constexpr size_t NEEDED = sizeof MACHINE_ID_NOT_SUPPORTED;
    // A block of 8 bytes is replaced, while one of 64 is kept and overwritten. The size comes from
    // the memory manager, which is why the block has to be one of its own.
    if (*text == nullptr || MemoryManager::GetSize(*text) < NEEDED) {
        if (*text != nullptr)
            FreeMemory(*text);
        *text = static_cast<char*>(MEM_ALLOC(NEEDED));
    }
    // The length includes the terminator, so the text ends properly even in a larger block with
    // old contents.
    std::memcpy(*text, MACHINE_ID_NOT_SUPPORTED, NEEDED);
}

void F_OsGetInfo(ScriptValue* result, CInstance*, CInstance*, int, ScriptValue*)
{
    *result = MakeReal(Platform_GetAdapterInfo());
}

void F_OsGetConfig(ScriptValue* result, CInstance*, CInstance*, int, ScriptValue*)
{
    // An empty name is turned into a null pointer, so the script receives a String without text
    // and not a String of length 0.
    const std::string& name = GameHeader.configName;
    *result = MakeString(name.empty() ? nullptr : name.c_str());
}

void F_OsGetLanguage(ScriptValue* result, CInstance*, CInstance*, int, ScriptValue*)
{
    *result = MakeString(Platform_GetLanguage());
}

void F_OsGetRegion(ScriptValue* result, CInstance*, CInstance*, int, ScriptValue*)
{
    *result = MakeString(Platform_GetRegion().c_str());
}

void F_OsIsNetworkConnected(ScriptValue* result, CInstance*, CInstance*, int, ScriptValue*)
{
    SetFlagResult(result, Platform_IsNetworkConnected());
}

void F_DisplayGetDpiX(ScriptValue* result, CInstance*, CInstance*, int, ScriptValue*)
{
    *result = MakeReal(Platform_GetDPIX());
}

void F_DisplayGetDpiY(ScriptValue* result, CInstance*, CInstance*, int, ScriptValue*)
{
    *result = MakeReal(Platform_GetDPIY());
}

void F_GetTimer(ScriptValue* result, CInstance*, CInstance*, int argc, ScriptValue*)
{
    // A double holds whole numbers exactly up to 2^53, which in microseconds is about 285 years,
    // so the conversion loses nothing in practice.
    if (NoArguments(result, argc))
        *result = MakeReal(static_cast<double>(TimerMicroseconds()));
}

void F_CodeIsCompiled(ScriptValue* result, CInstance*, CInstance*, int argc, ScriptValue*)
{
    if (NoArguments(result, argc))
        *result = MakeReal(1.0);
}

void F_QuorGetPlatform(ScriptValue* result, CInstance*, CInstance*, int argc, ScriptValue*)
{
    // The return value is ignored on purpose: the 0 already stored is the answer for a correct
    // call as well as a refused one.
    NoArguments(result, argc);
}

void F_QuorGetDevice(ScriptValue* result, CInstance*, CInstance*, int argc, ScriptValue*)
{
    // A correct call answers -1, so here the 0 of a refused call can be told apart from a real
    // answer.
    if (NoArguments(result, argc))
        *result = MakeReal(Platform_GetDeviceType());
}

void F_QuorGetCPUDetails(ScriptValue* result, CInstance*, CInstance*, int argc, ScriptValue*)
{
    NoArguments(result, argc);
}

void F_DeviceGetTiltX(ScriptValue* result, CInstance*, CInstance*, int argc, ScriptValue*)
{
    // The value is read from the shared tilt array at index 0; the Y and Z forms use indexes 1 and
    // 2. A refused call reports and answers 0.
    if (NoArguments(result, argc))
        *result = MakeReal(g_tilt[0]);
}

void F_DeviceGetTiltY(ScriptValue* result, CInstance*, CInstance*, int argc, ScriptValue*)
{
    if (NoArguments(result, argc))
        *result = MakeReal(g_tilt[1]);
}

void F_DeviceGetTiltZ(ScriptValue* result, CInstance*, CInstance*, int argc, ScriptValue*)
{
    if (NoArguments(result, argc))
        *result = MakeReal(g_tilt[2]);
}

void F_DeviceIsKeypadOpen(ScriptValue* result, CInstance*, CInstance*, int, ScriptValue*)
{
    // Extra arguments are ignored here, unlike in the tilt built-ins above.
    SetFlagResult(result, g_keypadOpen);
}

void F_WindowHasFocus(ScriptValue* result, CInstance*, CInstance*, int, ScriptValue*)
{
    // The window layer keeps the focus flag from the window's focus
    // messages; a headless window counts as focused.
    SetFlagResult(result, SharedWindowState.focus != 0);
}
