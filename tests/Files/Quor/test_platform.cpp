/*
 * Checks what scripts learn about the machine: language, identity, kernel version, network state,
 * display adapters and the named constants. Most answers come through replaceable providers, which
 * the fixture points at global values that a test can change at any time. Two tests compare the
 * real system's answers with the files under /etc and /proc. Strings and maps handed out by the
 * tested functions are released by the tests, and every shared record that is changed is put back.
 */
#include "Files/Code/Code_Constant.h"
#include "Files/Graphics_API/Graphics_Display.h"
#include "Files/Quor/Quor_Functions.h"
#include "Files/Quor/Quor_Platform.h"
#include "Files/Support/Support_DsMap.h"
#include "Files/Variable/Store/Variable_Names.h"
#include "Files/Variable/Variable_Access.h"
#include "Files/Variable/Variable_Builtin.h"
#include "Files/Variable/Variable_Global.h"
#include "Host/System/System_Platform.h"
#include "Host/Window/Window_Host.h"
#include "Platform/MemoryManager.h"

#include "TestSupport.h"
#include "tests/Files/Function/BuiltinTestSupport.h"

#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <string>

namespace {

using test::CallRoutine;
using test::R;

// What the injected providers answer.
std::string g_locale;
std::string g_machineId;
// The three answers are not reset between tests, so a test has to set the one it relies on before
// it asks.
bool g_networkUp = false;

class Platform : public testing::Test
{
protected:
    void SetUp() override
    {
        // The lambdas capture nothing and read the globals at each call, so a value changed after
        // SetUp takes effect at the next question.
        PlatformProviders = {.localeName = [] { return g_locale; },
                             .machineId = [] { return g_machineId; },
                             .networkConnected = [] { return g_networkUp; }};
        QuorSettings = QuorSettingsRecord{};
    }
    void TearDown() override
    {
        PlatformProviders = Platform_SystemProviders();
        QuorSettings = QuorSettingsRecord{};
        // The adapter list is global too, and a failed ASSERT could leave entries in it for the
        // next test.
        DisplayAdapters.clear();
    }
};

// The bracketed texts keep a missing map and a missing entry apart, and both apart from an empty
// string. Numbers come out with six decimals, so 0 reads "0.000000".
std::string MapText(int32_t id, const char* key)
{
    CDS_Map* map = DS_Map_Get(id);
    if (map == nullptr)
        return "<no map>";
    ScriptValue name = MakeString(key);
    DsMapEntry* entry = map->Find(name);
    ReleaseValue(&name);
    if (entry == nullptr)
        return "<no entry>";
    if (entry->value.Kind() == VALUE_STRING)
        return entry->value.str != nullptr ? entry->value.str : "";
    return std::to_string(entry->value.real);
}

struct LocaleCase
{
    const char* locale;
    const char* language;
    const char* region;
};

TEST_F(Platform, LanguageAndRegionComeFromTheLocale)
{
    // The part before the underscore is the language and the part after it the region, cut at a
    // dot or an at sign: "en_GB.UTF-8@euro" gives "en" and "GB". A language that is not recognised
    // becomes "--" but keeps its region, and a name without an underscore has an empty region.
    const LocaleCase cases[] = {
        {"da_DK.UTF-8", "da", "DK"},
        {"cs_CZ", "cs", "CZ"},
        {"en_GB.UTF-8@euro", "en", "GB"},
        {"haw_US", "haw", "US"},
        {"xx_YY.UTF-8", "--", "YY"},
        {"C", "--", ""},
        {"POSIX", "--", ""},
        {"", "--", ""},
        {"de", "de", ""},
        {"sr_RS@latin", "--", "RS"},
    };
    for (const LocaleCase& c : cases) {
        // The locale changes in every turn within one run, so an answer remembered from the first
        // call would fail here.
        g_locale = c.locale;
        EXPECT_STREQ(Platform_GetLanguage(), c.language) << c.locale;
        EXPECT_EQ(Platform_GetRegion(), c.region) << c.locale;
        test::Result language = CallRoutine(F_OsGetLanguage, {});
        EXPECT_EQ(language.Text(), std::string(c.language)) << c.locale;
        test::Result region = CallRoutine(F_OsGetRegion, {});
        // The text can be absent, so value_or turns that into a visible mark instead of reading an
        // empty optional.
        EXPECT_EQ(region.Text().value_or("<null>"), std::string(c.region)) << c.locale;
    }
}

TEST_F(Platform, TheMachineIdentityIsTheProvidersOrNotSupported)
{
    g_machineId = "0123456789abcdef0123456789abcdef";
    // Starting from null makes the function allocate the block. The caller owns it from then on
    // and frees it with FreeMemory.
    char* text = nullptr;
    Platform_GetMachineGuid(&text);
    ASSERT_NE(text, nullptr);
    EXPECT_STREQ(text, "0123456789abcdef0123456789abcdef");

    // Without an identity: the caller's block is reused when big enough...
    g_machineId.clear();
    // The block holds 32 characters and an ending zero, while "NOT SUPPORTED" needs 14 bytes. It
    // fits, so the address must stay the same.
    char* before = text;
    Platform_GetMachineGuid(&text);
    EXPECT_STREQ(text, "NOT SUPPORTED");
    EXPECT_EQ(text, before);
    FreeMemory(text);

    // ...and replaced when too small, or made when there is none.
    text = static_cast<char*>(MEM_ALLOC(4));
    // Four bytes cannot hold the 14 that are needed, so the pointer is passed by address and may
    // come back changed.
    Platform_GetMachineGuid(&text);
    EXPECT_STREQ(text, "NOT SUPPORTED");
    FreeMemory(text);
    text = nullptr;
    Platform_GetMachineGuid(&text);
    EXPECT_STREQ(text, "NOT SUPPORTED");
    FreeMemory(text);
}

TEST_F(Platform, TheSystemsMachineIdIsTheFilesFirstLine)
{
    std::ifstream file("/etc/machine-id");
    std::string line;
    // Not every system has this file, and without a first line there is nothing to compare, so the
    // test is skipped instead of failing.
    if (!file || !std::getline(file, line) || line.empty())
        GTEST_SKIP() << "this machine has no /etc/machine-id";
    EXPECT_EQ(System_MachineId(), line);
}

TEST_F(Platform, OsVersionIsTheKernelsMajorAndMinor)
{
    std::ifstream file("/proc/sys/kernel/osrelease");
    int major = 0, minor = 0;
    char dot = 0;
    ASSERT_TRUE(file >> major >> dot >> minor) << "the kernel's release is readable";
    // Major and minor share one number: a kernel 5.15 gives 5 * 65536 + 15 = 327695.
    EXPECT_EQ(System_KernelVersion(), major * 65536 + minor);

    // The built-in variable reads it once the layer is installed.
    BuiltinVariableServicesRecord saved = BuiltinVariableServices;
    // Installing comes first because it supplies the service behind os_version; the services
    // record was saved just before and is put back below.
    QuorFunctions_Install();
    RegisterBuiltinVariables();
    ScriptValue value = MakeUndefined();
    // No instance is needed for this variable, hence the null self.
    ASSERT_TRUE(GetVariable(nullptr, Code_Variable_GetId("os_version"), ARRAY_NO_INDEX, &value));
    EXPECT_EQ(value.real, major * 65536.0 + minor);
    ReleaseValue(&value);
    BuiltinVariableServices = saved;
    FreeVariables();
}

TEST_F(Platform, TheNetworkTestFollowsTheSetting)
{
    struct Case
    {
        NetworkStateSetting setting;
        bool systemUp;
        double answer;
    };
    // The two fixed settings are paired with the opposite system state, so an answer taken from
    // the system would be wrong in both rows.
    const Case cases[] = {
        {NetworkStateSetting::AskSystem, true, 1.0},
        {NetworkStateSetting::AskSystem, false, 0.0},
        {NetworkStateSetting::Connected, false, 1.0},
        {NetworkStateSetting::Disconnected, true, 0.0},
    };
    for (const Case& c : cases) {
        QuorSettings.networkState = c.setting;
        g_networkUp = c.systemUp;
        EXPECT_EQ(CallRoutine(F_OsIsNetworkConnected, {}).Real(), c.answer);
    }
}

TEST_F(Platform, AdapterInfoIsANewMapOfFiveEntriesPerAdapter)
{
    // Two adapters are enough to show that the index in each key follows the adapter.
    DisplayAdapters.resize(2);
    std::strcpy(DisplayAdapters[0].description, "llvmpipe");
    std::strcpy(DisplayAdapters[0].deviceName, "screen-0");
    std::strcpy(DisplayAdapters[1].description, "second");
    std::strcpy(DisplayAdapters[1].deviceName, "screen-1");

    int32_t first = static_cast<int32_t>(CallRoutine(F_OsGetInfo, {}).Real());
    int32_t second = static_cast<int32_t>(CallRoutine(F_OsGetInfo, {}).Real());
    EXPECT_NE(first, second) << "each call makes a map";
    for (int32_t id : {first, second}) {
        ASSERT_NE(DS_Map_Get(id), nullptr);
        // Two adapters with five entries each make 10.
        EXPECT_EQ(DS_Map_Get(id)->Size(), 10);
        EXPECT_EQ(MapText(id, "video_adapter_0_name"), "llvmpipe");
        EXPECT_EQ(MapText(id, "video_adapter_1_device_name"), "screen-1");
        EXPECT_EQ(MapText(id, "video_adapter_1_driver_version_low"), std::to_string(0.0));
        EXPECT_EQ(MapText(id, "video_adapter_0_device_identifier"), "{00000000-0000-0000-0000-000000000000}");
    }
    // Each call hands over a new map that nothing else here frees, so the test destroys every one
    // by its id.
    DsMapTable().Destroy(first, false);
    DsMapTable().Destroy(second, false);

    DisplayAdapters.clear();
    // Without adapters the answer is still a valid map, only an empty one, so a script need not
    // check the id first.
    int32_t empty = static_cast<int32_t>(CallRoutine(F_OsGetInfo, {}).Real());
    EXPECT_EQ(DS_Map_Get(empty)->Size(), 0);
    DsMapTable().Destroy(empty, false);
}

TEST_F(Platform, QueriesWithoutArgumentsRefuseArgumentsWithoutAborting)
{
    test::RunErrorCapture errors;
    // All of these take no arguments. One argument must give 0 and a reported error, and the test
    // goes on to the next routine.
    const BuiltinRoutine checked[] = {F_GetTimer,          F_CodeIsCompiled, F_QuorGetPlatform, F_QuorGetDevice,
                                      F_QuorGetCPUDetails, F_DeviceGetTiltX, F_DeviceGetTiltY,  F_DeviceGetTiltZ};
    for (BuiltinRoutine routine : checked) {
        errors.Clear();
        EXPECT_EQ(CallRoutine(routine, {R(1)}).Real(), 0.0);
        EXPECT_TRUE(errors.Saw("Illegal argument count"));
    }
    // Cleared once more, so the last check of the test covers only the calls from here on.
    errors.Clear();
    EXPECT_EQ(CallRoutine(F_CodeIsCompiled, {}).Real(), 1.0);
    // Called correctly it answers -1, which differs from the 0 of a refused call.
    EXPECT_EQ(CallRoutine(F_QuorGetDevice, {}).Real(), -1.0);
    EXPECT_GT(CallRoutine(F_GetTimer, {}).Real(), 0.0);
    EXPECT_EQ(CallRoutine(F_DeviceIsKeypadOpen, {R(1)}).Real(), 0.0) << "no count check";
    EXPECT_FALSE(errors.Saw("Illegal argument count"));
}

TEST_F(Platform, HeadlessScreensAnswerNinetySixDotsPerInch)
{
    HostDisplay_UseHeadless({1920, 1080, 32, 60});
    EXPECT_EQ(CallRoutine(F_DisplayGetDpiX, {}).Real(), 96.0);
    EXPECT_EQ(CallRoutine(F_DisplayGetDpiY, {}).Real(), 96.0);
    // The display choice is shared by the whole program, so the system's own is selected again for
    // later tests.
    HostDisplay_UseSystem();
}

TEST_F(Platform, ConstantsFollowTheBuiltInOnes)
{
    // The table must be filled before a name can be found, and the values are read before it is
    // freed at the end.
    Code_Constant_Init();
    struct Case
    {
        const char* name;
        double value;
    };
    const Case cases[] = {{"os_linux", 6},        {"os_win32", 0},           {"os_llvm_winphone", 65543},
                          {"device_tablet", 2},   {"browser_ie_mobile", 10}, {"achievement_pic_loaded", 1006},
                          {"asset_timeline", 8},  {"ds_type_priority", 6},   {"fb_login_forcing_safari", 5},
                          {"of_challenge_tie", 2}};
    for (const Case& c : cases) {
        ScriptValue* value = Code_Constant_Find(c.name);
        // Stops at an unknown name, because the next line reads through the pointer.
        ASSERT_NE(value, nullptr) << c.name;
        EXPECT_EQ(value->real, c.value) << c.name;
    }
    Code_Constant_Free();
}

} // namespace
