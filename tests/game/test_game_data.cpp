// Brimbolt's game data as the program embeds it, read by the real loader:
// the counts, names, parents, depths, sprite shapes, room census and code
// entries the game's code relies on; and the program playing every room
// headless.
#include "Files/Background/Background_Main.h"
#include "Files/Exec/Exec_Game.h"
#include "Files/Font/Font_Main.h"
#include "Files/Image/Image_TexturePage.h"
#include "Files/Object/Event_Class.h"
#include "Files/Object/Object_Class.h"
#include "Files/Object/Object_Hash.h"
#include "Files/Object/Object_Main.h"
#include "Files/Object/Objects_State.h"
#include "Files/Room/Room_Class.h"
#include "Files/Room/Room_Main.h"
#include "Files/Run/Run_Room.h"
#include "Files/Run/Run_Step.h"
#include "Files/Sound/Sound_Audio.h"
#include "Files/Sprite/Sprite_Class.h"
#include "Files/Sprite/Sprite_Main.h"
#include "Files/Sprite/Sprite_Services.h"
#include "Files/Support/Support_DsStack.h"
#include "Linux/Linux_Runner.h"
#include "Platform/RunState.h"
#include "game/Game_Slots.h"
#include "tests/Files/Runner/RunnerTestSupport.h"
#include "tests/game/GameRunSupport.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <map>
#include <optional>
#include <set>

namespace {

/// The game data of the program, loaded through its own descriptor.
class GameData : public testing::Test
{
protected:
    /// The code objects the loaded events make are made and freed through it.
    test::WorldWiring wiring;

    // The filler has to be registered before LoadAll, because the load goes through the descriptor
    // it fills. A failed load is a fatal failure here, so the test body is skipped while TearDown
    // still runs.
    void SetUp() override
    {
        Runner_SetDescriptorFiller(FillGameDescriptor);
        ASSERT_TRUE(game.LoadAll()) << GameData_LoadError();
    }
    // Runs before the members are destroyed, so the objects and rooms, with the code they hold,
    // are freed while the wiring still exists.
    void TearDown() override
    {
        // The object and room tables outlive an unloaded game; free them here.
        Room_Free();
        Object_Free();
    }

    // Turns missing code or a missing name into "", so that a comparison fails with readable text
    // instead of building a std::string from a null pointer.
    static std::string TraceName(const CCode* code)
    {
        return code != nullptr && code->name != nullptr ? code->name : "";
    }

    // Declared after the wiring on purpose of order: members are destroyed in reverse, so the
    // loaded game goes first and the wiring outlives it.
    test::LoadedGame game;
};

// Indexes start at 0, so each count is one more than the last index. The next test names the last
// entry of several tables: object 108 of 109, sprite 112 of 113, font 16 of 17, sound 27 of 28.
TEST_F(GameData, HoldsTheGamesAssetCounts)
{
    EXPECT_EQ(Objects.ObjectCount, 109);
    EXPECT_EQ(Room_Count(), 13);
    EXPECT_EQ(Sprite_Count(), 113);
    EXPECT_EQ(Background_Count(), 3);
    EXPECT_EQ(Font_Count(), 17);
    EXPECT_EQ(Audio_SoundCount(), 28);
}

// Objects, sprites, fonts and sounds are sampled, while the rooms are listed in full. An asset
// inserted or removed in the data shifts the later indexes, and code that uses plain numbers would
// then reach the wrong asset.
TEST_F(GameData, NamesStandAtTheirIndexes)
{
    // The indexes the game's code states.
    const std::map<int32_t, const char*> objects = {{0, "obj_setup"},
                                                    {2, "obj_overlay"},
                                                    {3, "obj_menu"},
                                                    {8, "obj_advert"},
                                                    {26, "obj_touchscreen"},
                                                    {30, "obj_touchscreen_joystick"},
                                                    {50, "obj_about_water_web"},
                                                    {68, "obj_block"},
                                                    {74, "obj_pawn"},
                                                    {75, "obj_player"},
                                                    {77, "obj_player_spawn"},
                                                    {78, "obj_legacy_player_spawn"},
                                                    {99, "obj_enemy"},
                                                    {101, "obj_legacy_demon_spawn"},
                                                    {103, "obj_demon_spawn"},
                                                    {105, "obj_gore_smack"},
                                                    {108, "obj_gore_explosion"}};
    for (const auto& [index, name] : objects)
        EXPECT_STREQ(Object_GetName(index), name) << "object " << index;
    const std::map<int32_t, const char*> sprites = {{0, "spr_player_spawn"},
                                                    {1, "spr_player_body"},
                                                    {8, "spr_player_die"},
                                                    {13, "spr_legacy_player_shotgun"},
                                                    {17, "spr_gun_bullet"},
                                                    {22, "spr_bird_bullet"},
                                                    {27, "spr_slug_bullet"},
                                                    {98, "spr_pause"},
                                                    {99, "spr_joystick_pad"},
                                                    {101, "spr_joystick_stick_shoot"},
                                                    {102, "spr_joystick_stick_move"},
                                                    {104, "spr_hud_gun"},
                                                    {110, "spr_tick"},
                                                    {112, "spr_arrow_up"}};
    for (const auto& [index, name] : sprites)
        EXPECT_STREQ(Sprite_GetName(index), name) << "sprite " << index;
    const std::map<int32_t, const char*> fonts = {{4, "fnt_menu_title"},   {5, "fnt_menu_subtitle"},
                                                  {9, "fnt_menu_txt"},     {13, "fnt_score_highscore"},
                                                  {15, "fnt_score_final"}, {16, "fnt_score_button"}};
    for (const auto& [index, name] : fonts)
        EXPECT_STREQ(Font_GetName(index), name) << "font " << index;
    const std::map<int32_t, const char*> sounds = {
        {0, "snd_waterdrops_1"}, {2, "snd_waterdrops_3"}, {3, "snd_dz_1"},          {6, "snd_dz_4"},
        {17, "snd_bm_ugh"},      {22, "snd_bm_youllpay"}, {25, "snd_bm_explosion"}, {27, "snd_gun_shoot"}};
    for (const auto& [index, name] : sounds)
        EXPECT_STREQ(Audio_GetName(index), name) << "sound " << index;
    EXPECT_STREQ(Background_GetName(2), "vuxa");
    // The position in this array is the room index. Later tests rely on it when they use bare
    // numbers: 0 is rm_setup, 5 rm_score, 10 rm_touchscreen, 11 and 12 the two levels.
    const char* rooms[] = {"rm_setup",       "rm_splash",  "rm_advert", "rm_clear", "rm_highscores",
                           "rm_score",       "rm_help",    "rm_pause",  "rm_about", "rm_options",
                           "rm_touchscreen", "lvl_cement", "lvl_legacy"};
    // The bound is the length of the array above, so a new room needs both changed, along with the
    // count of 13 in the asset count test.
    for (int32_t index = 0; index < 13; index++)
        EXPECT_STREQ(Room_GetName(index), rooms[index]) << "room " << index;
}

// Objects are looked up by name here, so this table keeps its meaning when indexes move. Parents
// and sprites are compared by name for the same reason.
TEST_F(GameData, ObjectsHaveTheirParentsSpritesFlagsAndDepths)
{
    struct Case
    {
        const char* object;
        const char* parent; // "" none
        const char* sprite; // "" none
        bool visible, solid;
        int32_t depth;
    };
    const Case cases[] = {
        {"obj_setup", "obj_overlay", "", true, false, 0},
        {"obj_advert", "obj_menu", "", true, false, 100},
        {"obj_touchscreen_joystick", "", "", true, false, -500},
        {"obj_touchscreen_joystick_move", "obj_touchscreen_joystick", "", true, false, 0},
        {"obj_block", "obj_element", "", false, true, 0},
        {"obj_block_cement", "obj_block", "spr_block", true, true, 0},
        {"obj_ladder_legacy", "obj_ladder", "spr_legacy_ladder", true, false, 0},
        {"obj_player", "obj_pawn", "", true, false, 0},
        {"obj_legacy_player", "obj_player", "", true, false, 0},
        {"obj_player_spawn", "", "spr_player_spawn", false, false, 0},
        {"obj_demon_spawn", "", "spr_demon_spawn", false, false, 0},
        {"obj_enemy", "obj_pawn", "", false, false, 0},
        {"obj_demon", "obj_enemy", "", true, false, 0},
        {"obj_gun_smoke", "", "spr_gun_smoke", true, false, 1},
        {"obj_gun_richochet_smoke", "obj_gun_smoke", "spr_gun_smoke", true, false, -20},
        {"obj_slug_richochet", "obj_gun_richochet", "spr_slug_richochet", true, false, 0},
        {"obj_gore_particle", "", "spr_gore_particle", true, false, -80},
        {"obj_gore_stain_big", "obj_gore_stain", "spr_gore_stain_big", true, false, 100},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.object);
        // The assertion after this lookup ends the test at the first object not found, since the
        // checks below read through the pointer.
        CObject* object = Object_Get(Object_Find(c.object));
        ASSERT_NE(object, nullptr);
        // A negative index means no parent and is mapped to "". An unexpected parent therefore
        // fails just as a missing one does, and the message shows the name rather than a number.
        // The sprite check works the same way.
        EXPECT_STREQ(object->parentIndex >= 0 ? Object_GetName(object->parentIndex) : "", c.parent);
        EXPECT_STREQ(object->sprite >= 0 ? Sprite_GetName(object->sprite) : "", c.sprite);
        // Masking one bit and comparing it with zero gives a plain bool, so other bits set in
        // flags do not disturb the comparison.
        EXPECT_EQ((object->flags & OBJECT_FLAG_VISIBLE) != 0, c.visible);
        EXPECT_EQ((object->flags & OBJECT_FLAG_SOLID) != 0, c.solid);
        // The table has no column for persistence because the expected value is the same in each
        // row: none of these objects is persistent.
        EXPECT_EQ((object->flags & OBJECT_FLAG_PERSISTENT) != 0, false);
        EXPECT_EQ(object->depth, c.depth);
    }
}

TEST_F(GameData, SpritesHaveTheirSizesOriginsFramesAndBoxes)
{
    struct Case
    {
        const char* sprite;
        int32_t width, height, originX, originY, frames;
    };
    const Case cases[] = {
        {"spr_player_spawn", 160, 160, 80, 80, 1},
        {"spr_player_body", 160, 160, 80, 80, 8},
        {"spr_player_punch_arm", 160, 160, 64, 52, 4},
        {"spr_player_shotgun", 320, 160, 58, 52, 14},
        {"spr_player_head", 160, 160, 64, 35, 8},
        {"spr_legacy_player_shotgun", 320, 160, 52, 105, 14},
        {"spr_legacy_player_shoot_arm", 320, 160, 94, 74, 15},
        {"spr_legacy_player_punch_arm", 320, 160, 130, 84, 11},
        {"spr_gun_richochet", 80, 40, 80, 20, 3},
        {"spr_slug_richochet", 40, 40, 40, 20, 4},
        {"spr_gun_smoke", 48, 48, 24, 24, 3},
        {"spr_block", 160, 80, 0, 0, 13},
        {"spr_block_shadow", 160, 80, 0, 0, 4},
        {"spr_ladder", 160, 160, 0, 0, 1},
        {"spr_gore_stain", 160, 80, 80, 40, 4},
        {"spr_gore_explosion", 152, 152, 76, 76, 16},
        {"spr_cursor", 70, 70, 35, 35, 1},
        {"spr_indicator", 48, 32, 24, 32, 1},
        {"spr_pause", 46, 48, 23, 24, 1},
        {"spr_joystick_pad", 172, 172, 86, 86, 1},
        {"spr_hud_gun", 160, 50, 0, 0, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.sprite);
        // The search compares names from index 0 up and does not stop at a match, so with
        // duplicate names the last one would be used. With no match the index stays -1. strcmp
        // needs a non-null name at each index below Sprite_Count.
        int32_t index = -1;
        for (int32_t i = 0; i < Sprite_Count(); i++)
            if (std::strcmp(Sprite_GetName(i), c.sprite) == 0)
                index = i;
        CSprite* sprite = Sprite_Get(index);
        ASSERT_NE(sprite, nullptr);
        EXPECT_EQ(sprite->width, c.width);
        EXPECT_EQ(sprite->height, c.height);
        EXPECT_EQ(sprite->originX, c.originX);
        EXPECT_EQ(sprite->originY, c.originY);
        EXPECT_EQ(sprite->frameCount, c.frames);
        // Every frame has its page entry, of the sprite's full size.
        ASSERT_EQ(static_cast<int32_t>(sprite->pageEntries.size()), c.frames);
        // The length assertion before this loop is needed: with a short list the loop would simply
        // check fewer frames and still pass.
        for (const TPE* entry : sprite->pageEntries) {
            ASSERT_NE(entry, nullptr);
            EXPECT_EQ(entry->Get(TPE::BOUND_WIDTH), c.width);
            EXPECT_EQ(entry->Get(TPE::BOUND_HEIGHT), c.height);
        }
    }
    // The pawns' boxes: x 40..120, y 0..158 of the body and the corpse.
    for (const char* name : {"spr_player_body", "spr_player_die", "spr_demon_walk_left"}) {
        // These values are read only after Sprite_GetMaskInfo has returned true. For
        // spr_player_body, whose origin is 80, 80, the box reaches 40 pixels to either side of the
        // origin (40 - 80 and 120 - 80), 80 above it and 78 below (158 - 80).
        SpriteMaskInfo info;
        int32_t index = -1;
        for (int32_t i = 0; i < Sprite_Count(); i++)
            if (std::strcmp(Sprite_GetName(i), name) == 0)
                index = i;
        ASSERT_TRUE(Sprite_GetMaskInfo(index, &info)) << name;
        // Comparing the four edges as one vector makes a failure print the whole box, not just the
        // edge that differs.
        EXPECT_EQ(std::vector<int32_t>({info.left, info.top, info.right, info.bottom}),
                  std::vector<int32_t>({40, 0, 120, 158}))
            << name;
    }
}

TEST_F(GameData, RoomsHoldTheirInstances)
{
    // Counts a room's placed instances by object name. A null room gives an empty map, which fails
    // against the expected counts instead of crashing. Whole maps are compared, so an extra kind
    // of object fails as well as a wrong number.
    auto census = [](int32_t room) {
        std::map<std::string, int32_t> counts;
        const CRoom* record = Room_Get(room);
        for (int32_t i = 0; record != nullptr && i < record->instanceRecords.count; i++)
            counts[Object_GetName(RoomRecord_ReadInstance(record->instanceRecords.records[i]).object)]++;
        return counts;
    };
    // lvl_cement holds 390 instances in all: 1 + 1 + 11 + 349 + 28.
    EXPECT_EQ(census(11), (std::map<std::string, int32_t>{{"obj_controller", 1},
                                                          {"obj_player_spawn", 1},
                                                          {"obj_demon_spawn", 11},
                                                          {"obj_block_cement", 349},
                                                          {"obj_ladder_cement", 28}}));
    // lvl_legacy has the same make-up with its own block, ladder and spawn objects, but one block
    // fewer: 348, so 389 instances.
    EXPECT_EQ(census(12), (std::map<std::string, int32_t>{{"obj_controller", 1},
                                                          {"obj_legacy_player_spawn", 1},
                                                          {"obj_legacy_demon_spawn", 11},
                                                          {"obj_block_legacy", 348},
                                                          {"obj_ladder_legacy", 28}}));
    // Entry i names the object that room i holds, a single instance in each of the rooms 0 to 10.
    // The order must follow the room indexes.
    const char* screens[] = {"obj_setup", "obj_splash", "obj_advert", "obj_clear",   "obj_highscores", "obj_score",
                             "obj_help",  "obj_pause",  "obj_about",  "obj_options", "obj_touchscreen"};
    for (int32_t room = 0; room <= 10; room++)
        EXPECT_EQ(census(room), (std::map<std::string, int32_t>{{screens[room], 1}})) << Room_GetName(room);
    // Reads the first record of rm_touchscreen directly, which relies on the one instance that the
    // census above expects there. Its place is x 32, y 0.
    RoomInstanceRecord pad = RoomRecord_ReadInstance(Room_Get(10)->instanceRecords.records[0]);
    EXPECT_EQ(std::make_pair(pad.x, pad.y), std::make_pair(32, 0));

    // Every room: 30 steps a second, view 0 on with the window's 1280 x 768
    // port; the levels are 5120 x 3200.
    for (int32_t room = 0; room < 13; room++) {
        SCOPED_TRACE(Room_GetName(room));
        const CRoom* record = Room_Get(room);
        EXPECT_EQ(record->speed, 30);
        EXPECT_FALSE(record->persistent);
        EXPECT_TRUE(record->viewsEnabled);
        EXPECT_TRUE(record->views[0].visible);
        EXPECT_EQ(record->views[0].wPort, 1280);
        EXPECT_EQ(record->views[0].hPort, 768);
        // Rooms 11 and 12 are the levels, four port widths across (4 x 1280 = 5120). The other
        // rooms are exactly one port in size, so their view has nowhere to scroll.
        EXPECT_EQ(std::make_pair(record->width, record->height),
                  room >= 11 ? std::make_pair(5120, 3200) : std::make_pair(1280, 768));
    }
}

// Entry numbers tie the data to the compiled routines by position alone. If one side gains or
// loses an entry, later numbers name the wrong routine, and this test is where that shows.
TEST_F(GameData, CodeEntriesFollowTheGamesOrder)
{
    // Scripts, object events and creation code find their routines by the
    // code entry the data names; the trace name says which one it is.
    EXPECT_EQ(Descriptor.compiledEntryCount, 358);
    // The samples stand at the edges of the blocks: scripts 0 to 16, object events 17 to 316, room
    // creation code 317 to 328, further scripts 329 to 357. The sizes add up to the count above:
    // 17 + 300 + 12 + 29 = 358.
    const std::map<int32_t, std::string> traces = {
        {0, "kvl_Script_is_child"},
        {16, "kvl_Script_fullscreen_detect"},
        {17, "kvl_Object_obj_setup_Create_0"},
        {316, "kvl_Object_obj_gore_explosion_Other_7"},
        {317, "kvl_Room_rm_splash_Create"},
        {328, "kvl_Room_lvl_legacy_Create"},
        {329, "kvl_Script_kvkb_init"},
        {355, "kvl_Script_kvkb_init_common"},
        {357, "kvl_Script_kvkb_string_get_chars"},
    };
    for (const auto& [entry, name] : traces)
        EXPECT_STREQ(Descriptor.compiledRoutines[entry].traceName, name.c_str()) << "entry " << entry;

    // The objects' events cover 17..316 once each, in object order.
    std::set<int32_t> entries;
    // The highest entry of the objects before the current one. It starts at 16, the last script
    // before the events, so the first event must lie above that.
    int32_t last = 16;
    for (int32_t index = 0; index < Objects.ObjectCount; index++) {
        CObject* object = Object_Get(index);
        ASSERT_NE(object, nullptr);
        // Collects the entries of one object before any is compared. Event slots that are null or
        // have no code are passed over, as they take no entry.
        std::vector<int32_t> own;
        for (const ObjectEventList& list : object->eventLists)
            for (int32_t number = 0; number < list.count; number++)
                if (list.events[number] != nullptr && list.events[number]->code != nullptr)
                    own.push_back(list.events[number]->code->index);
        // Each entry is compared with the highest of the earlier objects, not with its neighbour,
        // so the order inside an object does not matter here. That order is checked further down
        // on obj_controller.
        for (int32_t entry : own) {
            EXPECT_GT(entry, last) << Object_GetName(index) << ": entries follow the object order";
            entries.insert(entry);
        }
        // An object without code of its own leaves the mark where it was. The test for empty is
        // also needed because max_element would return the end iterator, which must not be
        // dereferenced.
        if (!own.empty())
            last = *std::max_element(own.begin(), own.end());
    }
    // The set drops duplicates, so a repeated entry would make it smaller than 300. 300 distinct
    // numbers with lowest 17 and highest 316 leave no gap, since 316 - 17 + 1 = 300.
    EXPECT_EQ(entries.size(), 300u);
    EXPECT_EQ(*entries.begin(), 17);
    EXPECT_EQ(*entries.rbegin(), 316);

    // Within an object: by type, then by descending number.
    CObject* controller = Object_Get(Object_Find("obj_controller"));
    ASSERT_NE(controller, nullptr);
    // Pairs of event type and number, in the order their code entries should follow. Type 2 is the
    // alarms: numbers 2, 1, 0 stand in descending order before the type 3 event.
    const std::pair<int32_t, int32_t> order[] = {{0, 0},  {2, 2}, {2, 1},  {2, 0},  {3, 0},   {7, 4},
                                                 {8, 64}, {8, 0}, {9, 77}, {9, 27}, {10, 57}, {10, 48}};
    // The Create event has the object's lowest entry and serves as the base: pair i must have
    // entry first + i. Alarm 1 is pair 2 and so has first + 2, and the last of the twelve pairs
    // has first + 11.
    int32_t first = controller->GetEvent(0, 0)->code->index;
    for (size_t i = 0; i < std::size(order); i++) {
        CEvent* event = controller->GetEvent(order[i].first, order[i].second);
        ASSERT_NE(event, nullptr);
        EXPECT_EQ(event->code->index, first + static_cast<int32_t>(i));
    }
    EXPECT_EQ(TraceName(controller->GetEvent(2, 1)->code), "kvl_Object_obj_controller_Alarm_1");
    // For a collision event (type 4) the number is the index of the other object: object 75 is
    // obj_player and 99 is obj_enemy. Renumbering the objects would therefore change event numbers
    // too.
    EXPECT_EQ(TraceName(Object_Get(75)->GetEvent(4, 99)->code), "kvl_Object_obj_player_Collision_99");

    // rm_setup has no creation code, which is why the room block starts at entry 317 with
    // rm_splash and has 12 entries for 13 rooms.
    EXPECT_EQ(Room_Get(0)->creationCode, nullptr);
    EXPECT_EQ(TraceName(Room_Get(5)->creationCode), "kvl_Room_rm_score_Create");
    EXPECT_EQ(TraceName(Room_Get(11)->creationCode), "kvl_Room_lvl_cement_Create");
    CScript* init = Script_Get(Script_Find("kvkb_init_common"));
    ASSERT_NE(init, nullptr);
    // The same entry as kvkb_init_common has in the trace table above, so the script found by name
    // leads to the routine of that name.
    EXPECT_EQ(init->codeIndex, 355);
}

// The program's run: headless, on a test clock, through every room in turn
// (a few steps each, drawing included) and then to the end of the game,
// which ends the process with 0. Routines not written yet run nothing.
class GameProgram : public test::GameRun
{
};

/// Rooms seen by the step hook, and the steps taken in the current one.
std::vector<int32_t> g_roomsSeen;
// Set to 0 when a new room is seen and raised in the same call, so the first step in a room counts
// as 1.
int32_t g_stepsInRoom = 0;

// Step hook that walks through the rooms by index. In room 0, calls 1 and 2 return early, and call
// 3 requests room 1 and pushes 1 on the menu stack. The count starts again only once
// CurrentRoomIndex has changed, so a further call in the old room would request and push again.
void VisitEveryRoom()
{
    constexpr int32_t STEPS_PER_ROOM = 3;
    // The empty check has to come first, because back() on an empty vector is undefined. It also
    // makes the very first call record its room.
    if (g_roomsSeen.empty() || g_roomsSeen.back() != CurrentRoomIndex) {
        g_roomsSeen.push_back(CurrentRoomIndex);
        g_stepsInRoom = 0;
    }
    if (++g_stepsInRoom < STEPS_PER_ROOM)
        return;
    // Checked before the next room is requested: in room 12, 12 + 1 reaches the count of 13, so
    // the game is ended instead of asking for a room that does not exist.
    if (CurrentRoomIndex + 1 >= Room_Count()) {
        MainLoop.PendingRoom = PENDING_ROOM_END_GAME;
        return;
    }
    // The screens follow the menu stack: the next room goes on top of it,
    // as the game's own buttons would put it.
    MainLoop.PendingRoom = CurrentRoomIndex + 1;
    // The global holds the stack's id as a real number, hence the cast. The game must have created
    // the stack by the third step of the first room, when this is first read.
    int32_t stack = static_cast<int32_t>(game::Context::GlobalReal(game::GLOBAL_stack));
    // The value pushed equals the pending room, so the top of the stack and the current room agree
    // after the change.
    DsStackTable().Get(stack)->Push(MakeReal(CurrentRoomIndex + 1));
}

TEST_F(GameProgram, PlaysEveryRoomHeadlessAndEndsCleanly)
{
    // The list is global and would keep the rooms of an earlier run in the same process, for
    // instance when tests are repeated.
    g_roomsSeen.clear();
    EXPECT_EQ(Play(VisitEveryRoom), 0);
    // An exact list, so it also fails if a room is skipped, entered twice, or moves on to another
    // room by itself during its three steps.
    EXPECT_EQ(g_roomsSeen, (std::vector<int32_t>{0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12}));
    std::string trace = test::ReadFile(dir.File("debug.txt"));
    // A clean exit code alone does not show that start-up was completed, so the trace must also
    // hold its closing line. The whole trace is printed if it does not.
    EXPECT_NE(trace.find("StartGame() - DONE\n"), std::string::npos) << trace;
}

// Needs no fixture, as it reads a text file and does not load the game. An empty list is the
// passing state, and on failure the entries still listed are printed.
TEST(GameDataBuild, NoAssetIsAStandInAnyMore)
{
    std::string list = test::ReadFile(PLACEHOLDER_LIST);
    EXPECT_EQ(list, "") << "assets still drawn as stand-ins (no recipe yet):\n" << list;
}

} // namespace
