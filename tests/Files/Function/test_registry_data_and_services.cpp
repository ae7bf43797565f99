// The registration tables of the containers, buffers, maths, files, input,
// system, audio, physics, networking, Steam and maker-service groups: their
// order fixes the ids the compiled game binds, so every row is pinned here
// against the listing beside this file, and the counts, aliases and
// neutral results that matter are checked on their own.
#include "Files/Exec/Exec_Function.h"
#include "Files/Function/Registry/Function_Registry.h"
#include "Files/Function/Registry/Registry_DataAndServices.h"
#include "Platform/RunState.h"

#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

namespace {

using RegisterRoutine = void (*)();

// Ties a family's name in the listing to the routine that appends its rows to the shared built-in
// table, and to the number of rows expected from it.
struct ServiceFamily
{
    const char* name; // as in the listing file
    RegisterRoutine registerRows;
    // Holds while external libraries are allowed; with NoExternalDlls set the Misc group registers
    // fewer rows than stated here.
    int32_t count;
};

// In the order InitKVLFunctions calls them.
const ServiceFamily SERVICE_FAMILIES[] = {
    {"Math", RegisterMathBuiltins, 106},
    {"File", RegisterFileBuiltins, 83},
    {"Interaction", RegisterInteractionBuiltins, 103},
    {"Misc", RegisterMiscBuiltins, 97},
    {"DS", RegisterDSBuiltins, 128},
    {"Sound", RegisterSoundBuiltins, 135},
    {"Physics", RegisterPhysicsBuiltins, 98},
    {"Gamepad", RegisterGamepadBuiltins, 18},
    {"Buffer", RegisterBufferBuiltins, 34},
    {"Networking", RegisterNetworkingBuiltins, 16},
    {"Steam", RegisterSteamBuiltins, 80},
    {"Push", InitPushFunctions, 4},
    {"Quor", RegisterQuorBuiltins, 251},
    {"Win8", RegisterWin8Builtins, 33},
};

// One line of the listing, giving what the registered row at that position must look like.
struct ListedRow
{
    // Counted from 0 within the family, not across the whole table, which is why the families are
    // registered alone when rows are compared.
    int32_t position;
    std::string name;
    int32_t argCount;
};

// The listing: one "family<TAB>position<TAB>name<TAB>argc" line per row;
// lines starting with '#' are comments.
std::map<std::string, std::vector<ListedRow>> ReadServiceListing()
{
    std::map<std::string, std::vector<ListedRow>> listing;
    std::ifstream file(REGISTRY_LISTING_DATA_AND_SERVICES);
    // The function returns a value, so it cannot use a fatal assertion. When the file does not
    // open it returns an empty map, and the row count of the first family then fails too.
    EXPECT_TRUE(file.is_open()) << REGISTRY_LISTING_DATA_AND_SERVICES;
    std::string line;
    while (std::getline(file, line)) {
        if (line.empty() || line[0] == '#')
            continue;
        std::istringstream fields(line);
        std::string family;
        ListedRow row;
        // Extraction splits at any white space, so tabs work, but a name containing a space would
        // push its second half into the argument count and fail the check below.
        fields >> family >> row.position >> row.name >> row.argCount;
        EXPECT_FALSE(fields.fail()) << line;
        // The first row of a family creates its entry. Rows keep the order of the file, which the
        // order test relies on.
        listing[family].push_back(row);
    }
    return listing;
}

// Empties the built-in table around each test, and restores the one run
// setting the tables read.
class ServiceRegistryTest : public testing::Test
{
protected:
    void SetUp() override { FreeBuiltins(); }
    void TearDown() override
    {
        FreeBuiltins();
        // Put back here and not only in the test that sets it, because a failed fatal assertion
        // would leave that test early and later tests would then register too few Misc rows.
        RunSettings.NoExternalDlls = false;
    }

    /// Registers one family alone, so positions are its own ids.
    static void RegisterAlone(RegisterRoutine registerRows)
    {
        // Registration appends, so without this the rows would land behind whatever is in the
        // table and their ids would not start at 0.
        FreeBuiltins();
        registerRows();
    }

    /// The id of the first built-in of that name, or -1.
    static int32_t IdOf(const char* name)
    {
        // Compares every row in id order. Some names are registered twice, and then this finds
        // only the lower id.
        for (int32_t id = 0; id < Builtin_Count(); id++)
            if (std::strcmp(Builtin_Get(id)->name, name) == 0)
                return id;
        return -1;
    }

    static std::string NameAt(int32_t id)
    {
        const BuiltinFunction* entry = Builtin_Get(id);
        // An id outside the table gives a readable text, so a failed comparison prints that
        // instead of crashing on a null entry.
        return entry != nullptr ? entry->name : "<none>";
    }

    /// Calls a registered built-in with no arguments through the compiled
    /// calling form and hands back its result.
    static ScriptValue Call(const char* name)
    {
        int32_t id = IdOf(name);
        EXPECT_GE(id, 0) << name;
        // Starts from a number that no test here expects, so an expected -1, 0 or undefined must
        // have been written during the call.
        ScriptValue result = MakeReal(123.0);
        CallBuiltin(nullptr, nullptr, &result, 0, id, nullptr);
        return result;
    }
};

TEST_F(ServiceRegistryTest, EveryFamilyRegistersTheListedRowsInOrder)
{
    std::map<std::string, std::vector<ListedRow>> listing = ReadServiceListing();
    size_t families = 0;
    for (const ServiceFamily& family : SERVICE_FAMILIES) {
        SCOPED_TRACE(family.name);
        // Indexing the map adds an empty entry for a family the listing lacks. The count check
        // that follows then fails for it, since its routine does register rows.
        const std::vector<ListedRow>& rows = listing[family.name];
        RegisterAlone(family.registerRows);
        // Fatal, because with different counts the comparison row by row would only repeat one
        // missing or extra row as a long run of failures.
        ASSERT_EQ(Builtin_Count(), static_cast<int32_t>(rows.size()));
        for (size_t i = 0; i < rows.size(); i++) {
            const BuiltinFunction* entry = Builtin_Get(rows[i].position);
            // The listing states each position outright. It must agree with the line's place in
            // its family, or the row would be compared with the wrong entry.
            ASSERT_EQ(rows[i].position, static_cast<int32_t>(i)) << "listing out of order";
            ASSERT_NE(entry, nullptr);
            EXPECT_STREQ(entry->name, rows[i].name.c_str()) << "position " << i;
            EXPECT_EQ(entry->argCount, rows[i].argCount) << rows[i].name;
            EXPECT_NE(entry->routine, nullptr) << rows[i].name;
        }
        families++;
    }
    // Every registered family has an entry by now, so a larger map can only mean a family name in
    // the listing that no entry of SERVICE_FAMILIES uses.
    EXPECT_EQ(listing.size(), families) << "the listing names a family no table registers";
}

// Checks against numbers kept in this source, so a row taken out of both a table and the listing
// is still noticed.
TEST_F(ServiceRegistryTest, FamiliesHaveTheirStatedCounts)
{
    for (const ServiceFamily& family : SERVICE_FAMILIES) {
        RegisterAlone(family.registerRows);
        EXPECT_EQ(Builtin_Count(), family.count) << family.name;
    }
}

// Each family is pinned at position 0 and at its last row, such as 0 and 105 for the 106 Math
// rows, with some positions between. A row added in one place and removed in another shows up as a
// shifted name between the two.
TEST_F(ServiceRegistryTest, NamesSitAtTheirPositions)
{
    struct Case
    {
        RegisterRoutine registerRows;
        int32_t position;
        const char* name;
    };
    const Case cases[] = {
        {RegisterMathBuiltins, 0, "random"},
        {RegisterMathBuiltins, 32, "sin"},
        {RegisterMathBuiltins, 62, "string_length"},
        {RegisterMathBuiltins, 85, "is_real"},
        {RegisterMathBuiltins, 98, "array_get"},
        {RegisterMathBuiltins, 105, "array_set_2D_post"},
        {RegisterFileBuiltins, 0, "http_get"},
        {RegisterFileBuiltins, 36, "ini_open"},
        {RegisterFileBuiltins, 47, "json_encode"},
        {RegisterFileBuiltins, 49, "file_exists"},
        {RegisterFileBuiltins, 82, "registry_set_root"},
        {RegisterInteractionBuiltins, 0, "keyboard_check"},
        {RegisterInteractionBuiltins, 22, "joystick_exists"},
        {RegisterInteractionBuiltins, 36, "show_message"},
        {RegisterInteractionBuiltins, 49, "highscore_clear"},
        {RegisterInteractionBuiltins, 102, "browser_input_capture"},
        {RegisterMiscBuiltins, 0, "event_inherited"},
        {RegisterMiscBuiltins, 25, "window_handle"},
        {RegisterMiscBuiltins, 48, "date_current_datetime"},
        {RegisterMiscBuiltins, 96, "date_get_timezone"},
        {RegisterDSBuiltins, 0, "ds_set_precision"},
        {RegisterDSBuiltins, 25, "ds_list_create"},
        {RegisterDSBuiltins, 46, "ds_map_create"},
        {RegisterDSBuiltins, 88, "ds_grid_create"},
        {RegisterDSBuiltins, 127, "ds_grid_read"},
        {RegisterSoundBuiltins, 0, "sound_play"},
        {RegisterSoundBuiltins, 23, "audio_play_sound"},
        {RegisterSoundBuiltins, 116, "cd_init"},
        {RegisterSoundBuiltins, 134, "MCI_command"},
        {RegisterPhysicsBuiltins, 0, "physics_world_create"},
        {RegisterPhysicsBuiltins, 41, "physics_joint_distance_create"},
        // The ten group getters sit between these two.
        {RegisterPhysicsBuiltins, 75, "physics_particle_group_get_data"},
        {RegisterPhysicsBuiltins, 76, "physics_particle_group_get_mass"},
        {RegisterPhysicsBuiltins, 85, "physics_particle_group_get_angle"},
        {RegisterPhysicsBuiltins, 86, "physics_particle_set_group_flags"},
        {RegisterPhysicsBuiltins, 97, "physics_particle_set_gravity_scale"},
        {RegisterGamepadBuiltins, 0, "gamepad_is_supported"},
        {RegisterGamepadBuiltins, 16, "gamepad_set_colour"},
        {RegisterGamepadBuiltins, 17, "gamepad_set_color"},
        {RegisterBufferBuiltins, 0, "buffer_create"},
        {RegisterBufferBuiltins, 26, "buffer_create_from_vertex_buffer"},
        {RegisterBufferBuiltins, 29, "buffer_save_async"},
        {RegisterBufferBuiltins, 33, "buffer_async_group_option"},
        {RegisterNetworkingBuiltins, 0, "network_create_socket"},
        {RegisterNetworkingBuiltins, 11, "network_resolve"},
        {RegisterNetworkingBuiltins, 15, "network_set_config"},
        {RegisterSteamBuiltins, 0, "steam_stats_ready"},
        {RegisterSteamBuiltins, 18, "steam_ugc_create_item"},
        {RegisterSteamBuiltins, 50, "steam_initialised"},
        {RegisterSteamBuiltins, 79, "steam_publish_workshop_file"},
        {InitPushFunctions, 0, "push_local_notification"},
        {InitPushFunctions, 3, "push_cancel_local_notification"},
        {RegisterQuorBuiltins, 0, "Quor_AddVirtualKey"},
        {RegisterQuorBuiltins, 38, "url_open"},
        {RegisterQuorBuiltins, 140, "facebook_init"},
        {RegisterQuorBuiltins, 155, "os_is_paused"},
        {RegisterQuorBuiltins, 157, "base64_encode"},
        {RegisterQuorBuiltins, 194, "kvl_release_mode"},
        {RegisterQuorBuiltins, 206, "xboxone_get_user_count"},
        {RegisterQuorBuiltins, 250, "xboxone_chat_set_muted"},
        {RegisterWin8Builtins, 0, "win8_livetile_tile_notification"},
        {RegisterWin8Builtins, 11, "win8_share_url"},
        {RegisterWin8Builtins, 32, "win8_livetile_notification_end"},
    };
    for (const Case& c : cases) {
        // The table is rebuilt for every case, so the position is the id within that family and
        // the order of the cases does not matter.
        RegisterAlone(c.registerRows);
        EXPECT_EQ(NameAt(c.position), c.name) << "position " << c.position;
    }
}

TEST_F(ServiceRegistryTest, ArgumentCountsOfASample)
{
    struct Case
    {
        const char* name;
        int32_t argCount;
    };
    // The counts have to be written out because they do not follow from the names:
    // external_define4 takes 7 while external_define5 takes 3, and Quor_DisableAds takes 0 while
    // ads_disable takes 1.
    const Case cases[] = {
        {"angle_difference", 2},
        {"choose", -1},
        {"string_format", 3},
        {"array_set_2D_pre", 4},
        {"http_request", 4},
        {"file_attributes", 2},
        {"file_close", 0},
        {"highscore_show_ext", 7},
        {"get_open_filename_ext", 4},
        {"external_define", -1},
        {"external_define4", 7},
        {"external_define5", 3},
        {"external_call8", 9},
        {"date_create_datetime", 6},
        {"ds_map_create", 0},
        {"ds_stack_push", -1},
        {"ds_grid_set_grid_region", 8},
        {"sound_effect_chorus", 8},
        {"audio_play_sound_at", 9},
        {"physics_joint_prismatic_create", 13},
        {"physics_particle_group_circle", 2},
        {"gamepad_set_vibration", 3},
        {"buffer_async_group_end", 0},
        {"network_send_udp", 5},
        {"steam_current_game_language", 1},
        {"steam_ugc_create_query_user_ex", 7},
        {"push_local_notification", 4},
        {"analytics_event_ext", -1},
        {"xboxone_fire_event", -1},
        {"Quor_DisableAds", 0},
        {"ads_disable", 1},
        {"win8_secondarytile_pin", 8},
    };
    // Registers all families one behind the other without emptying the table, so the sample can
    // mix names from any of them. Ids are then no longer positions, which is why the rows are
    // found by name.
    for (const ServiceFamily& family : SERVICE_FAMILIES)
        family.registerRows();
    for (const Case& c : cases) {
        int32_t id = IdOf(c.name);
        ASSERT_GE(id, 0) << c.name;
        EXPECT_EQ(Builtin_Get(id)->argCount, c.argCount) << c.name;
    }
}

TEST_F(ServiceRegistryTest, MakerPrefixedNamesShareTheRoutineOfTheirPlainNames)
{
    // The first name is the alias, the second the plain name. Both have to be registered, and both
    // have to lead to the same routine.
    const char* const pairs[][2] = {
        {"Quor_GetConfig", "os_get_config"},
        {"Quor_GetTimer", "get_timer"},
        {"Quor_GetTiltX", "device_get_tilt_x"},
        {"Quor_GetTiltY", "device_get_tilt_y"},
        {"Quor_GetTiltZ", "device_get_tilt_z"},
        {"Quor_IsKeypadOpen", "device_is_keypad_open"},
        {"Quor_OpenURL", "url_open"},
        {"Quor_OpenURL_ext", "url_open_ext"},
        {"Quor_OpenURL_full", "url_open_full"},
        {"Quor_AchievementsAvailable", "achievement_available"},
        {"Quor_LoginAchievements", "achievement_login"},
        {"Quor_LogoutAchievements", "achievement_logout"},
        {"Quor_PostAchievement", "achievement_post"},
        {"Quor_PostScore", "achievement_post_score"},
        {"Quor_OF_IsOnline", "achievement_login_status"},
        {"Quor_OF_AddAchievement", "achievement_map_achievement"},
        {"Quor_OF_AddLeaderboard", "achievement_map_leaderboard"},
        {"Quor_OSPauseEvent", "os_is_paused"},
        {"Quor_MouseCheckButton", "device_mouse_check_button"},
        {"Quor_MouseCheckButtonPressed", "device_mouse_check_button_pressed"},
        {"Quor_MouseCheckButtonReleased", "device_mouse_check_button_released"},
        {"Quor_MouseX", "device_mouse_x"},
        {"Quor_MouseY", "device_mouse_y"},
        {"Quor_MouseXRaw", "device_mouse_raw_x"},
        {"Quor_MouseYRaw", "device_mouse_raw_y"},
        {"Quor_AddVirtualKey", "virtual_key_add"},
        {"Quor_DeleteVirtualKey", "virtual_key_delete"},
        {"Quor_ShowVirtualKey", "virtual_key_show"},
        {"Quor_HideVirtualKey", "virtual_key_hide"},
        {"Quor_DisableAds", "ads_disable"},
        {"Quor_LeaveRating", "shop_leave_rating"},
        {"Quor_OF_StartDashboard", "openfeint_start"},
        {"Quor_OF_SendChallenge", "openfeint_send_challenge"},
        {"Quor_OF_SendSocial", "openfeint_send_social"},
        {"Quor_OF_SendInvite", "openfeint_send_invite"},
        {"Quor_OF_SetURL", "openfeint_set_url"},
        {"Quor_OF_SendChallengeResult", "openfeint_send_result"},
        {"Quor_OF_AcceptChallenge", "openfeint_accept_challenge"},
        {"Quor_SelectPicture", "device_ios_get_imagename"},
        {"Quor_GetPictureSprite", "device_ios_get_image"},
        // Two spellings of one gamepad built-in.
        {"gamepad_set_colour", "gamepad_set_color"},
    };
    // The last pair belongs to the gamepad group and the others to this one, so both groups are
    // needed before the names are looked up.
    RegisterQuorBuiltins();
    RegisterGamepadBuiltins();
    for (const auto& pair : pairs) {
        int32_t alias = IdOf(pair[0]);
        int32_t plain = IdOf(pair[1]);
        ASSERT_GE(alias, 0) << pair[0];
        ASSERT_GE(plain, 0) << pair[1];
        // Only the routines are compared. The argument counts of a pair may differ, as with
        // Quor_DisableAds and ads_disable.
        EXPECT_EQ(Builtin_Get(alias)->routine, Builtin_Get(plain)->routine) << pair[0];
    }
}

TEST_F(ServiceRegistryTest, GuiConversionsAreRegisteredTwiceOnOneRoutine)
{
    RegisterQuorBuiltins();
    for (const char* name : {"device_mouse_x_to_gui", "device_mouse_y_to_gui"}) {
        // Collects every id with the name, because IdOf would stop at the first of the two rows.
        std::vector<int32_t> ids;
        for (int32_t id = 0; id < Builtin_Count(); id++)
            if (NameAt(id) == name)
                ids.push_back(id);
        // Fatal, since the checks below read two elements.
        ASSERT_EQ(ids.size(), 2u) << name;
        // The row without an argument comes first and the row with one second. A lookup that stops
        // at the first match therefore finds the shorter form.
        EXPECT_EQ(Builtin_Get(ids[0])->argCount, 0);
        EXPECT_EQ(Builtin_Get(ids[1])->argCount, 1);
        EXPECT_EQ(Builtin_Get(ids[0])->routine, Builtin_Get(ids[1])->routine);
    }
}

TEST_F(ServiceRegistryTest, WithoutExternalLibrariesTheMiscGroupDropsItsExternalRows)
{
    RunSettings.NoExternalDlls = true;
    RegisterMiscBuiltins();
    // The full group has 97 rows, so 21 external ones are left out.
    EXPECT_EQ(Builtin_Count(), 76);
    for (int32_t id = 0; id < Builtin_Count(); id++)
        EXPECT_NE(NameAt(id).rfind("external_", 0), 0u) << NameAt(id);
    // The rows before the gap keep their places and those after it move up by 21: window_handle
    // goes from 25 to 4 and date_current_datetime from 48 to 27.
    EXPECT_EQ(NameAt(3), "event_perform_object");
    EXPECT_EQ(NameAt(4), "window_handle");
    EXPECT_EQ(NameAt(27), "date_current_datetime");

    // Registration reads the flag each time: a later run without it gets
    // every row back.
    RunSettings.NoExternalDlls = false;
    // The table has to be emptied first, or the full group would be added behind the 76 rows
    // already there.
    RegisterAlone(RegisterMiscBuiltins);
    EXPECT_EQ(Builtin_Count(), 97);
    EXPECT_EQ(NameAt(4), "external_define");
}

TEST_F(ServiceRegistryTest, GroupsRegisteredInSequenceTakeConsecutiveIds)
{
    // The ids of a later group start where the earlier one ended, so a
    // group that gains or loses a row moves every id after it.
    RegisterMathBuiltins();
    RegisterFileBuiltins();
    // Math fills ids 0 to 105, so the first File row gets 106 and the one at position 82 gets 188.
    EXPECT_EQ(IdOf("http_get"), 106);
    EXPECT_EQ(IdOf("registry_set_root"), 106 + 82);
}

TEST_F(ServiceRegistryTest, PlaceholdersAnswerTheNeutralResultOfTheirRow)
{
    for (const ServiceFamily& family : SERVICE_FAMILIES)
        family.registerRows();

    // The neutral results of rows that cannot do their work here, called as
    // the compiled game calls.
    ScriptValue minusOne = Call("http_get");
    EXPECT_EQ(minusOne.Kind(), VALUE_REAL);
    EXPECT_EQ(minusOne.real, -1.0);
    // This row answers a 64-bit integer, not a real. The kind is checked as well because the
    // number sits in another field of the value.
    ScriptValue int64 = Call("steam_get_user_steam_id");
    EXPECT_EQ(int64.Kind(), VALUE_INT64);
    EXPECT_EQ(int64.i64, -1);
}

TEST_F(ServiceRegistryTest, WrittenRoutinesCalledWithoutArgumentsAnswerNeutrally)
{
    // Rows whose real routine is written: called with none of their
    // arguments (as a game bound to a shorter row would), each reads the
    // missing ones as nothing and answers its neutral result.
    for (const ServiceFamily& family : SERVICE_FAMILIES)
        family.registerRows();
    // Looks at registration first, so a missing row is reported as such and not as a wrong answer
    // from the calls below.
    for (const char* name : {"random", "string_ord_at", "string_copy", "array_set"}) {
        int32_t id = IdOf(name);
        ASSERT_GE(id, 0) << name;
        EXPECT_NE(Builtin_Get(id)->routine, nullptr) << name;
    }

    ScriptValue random = Call("random");
    EXPECT_EQ(random.Kind(), VALUE_REAL);
    EXPECT_EQ(random.real, 0.0) << "random(0)";
    ScriptValue ord = Call("string_ord_at");
    EXPECT_EQ(ord.Kind(), VALUE_REAL);
    EXPECT_EQ(ord.real, -1.0) << "no character at a position of an empty text";
    ScriptValue copy = Call("string_copy");
    // An empty text is a value of kind string with a null pointer, so code that reads str has to
    // allow for null.
    EXPECT_EQ(copy.Kind(), VALUE_STRING);
    EXPECT_EQ(copy.str, nullptr);
    ReleaseValue(&copy);
    ScriptValue set = Call("array_set");
    // Undefined has replaced the helper's 123, so the call did clear the result even though
    // array_set has nothing to answer.
    EXPECT_EQ(set.Kind(), VALUE_UNDEFINED);
}

} // namespace
