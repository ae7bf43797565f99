// Saved games: what a save and a load bring back, the load queue of the
// four built-ins, and saved games that were cut short or tampered with,
// which must leave the running game as it was.
#include "Files/Buffer/Buffer_Class.h"
#include "Files/Buffer/Buffer_Pool.h"
#include "Files/Command/Command_Instance.h"
#include "Files/Exec/Exec_Compiled.h"
#include "Files/Function/Function_Game.h"
#include "Files/GameData/GameData_Header.h"
#include "Files/Object/InstanceRegistry_State.h"
#include "Files/Object/Instance_Class.h"
#include "Files/Object/Instance_Main.h"
#include "Files/Object/Object_Class.h"
#include "Files/Object/Object_Main.h"
#include "Files/Physics/Physics_World.h"
#include "Files/Room/Room_Class.h"
#include "Files/Run/Run_Frame.h"
#include "Files/Run/Run_GameSave.h"
#include "Files/Run/Run_Room.h"
#include "Files/Run/Run_Step.h"
#include "Files/Variable/Variable_Builtin.h"
#include "Files/Variable/Variable_Global.h"
#include "Platform/Hash.h"
#include "Platform/MemoryManager.h"
#include "Platform/RunState.h"

#include "RoomTestGame.h"
#include "TestSupport.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstring>
#include <string>
#include <vector>

namespace {

using Bytes = std::vector<uint8_t>;

constexpr int32_t BALL = 0;
constexpr int32_t WALL = 1; // depth 5
// Only the rooms a test enters get a working copy; the others show how empty room slots are saved.
constexpr int32_t ROOMS = 13;
// Several tests work out offsets from the end of the save with this number, at 12 bytes for a slot
// that holds a real.
constexpr int32_t GLOBAL_SLOTS = 3;

// Starts each test in room 0 of a game with two objects and thirteen rooms. The slots, run state
// and load queue belong to the process and outlive a test, so they are reset on the way in, on the
// way out, or both.
class SavedGames : public testing::Test
{
protected:
    SavedGames()
    {
        game.objects.resize(2);
        game.objects[BALL].name = "ball";
        game.objects[WALL].name = "wall";
        game.objects[WALL].depth = 5;
        game.rooms.resize(ROOMS);
        for (size_t i = 0; i < game.rooms.size(); i++) {
            game.rooms[i].name = "room" + std::to_string(i);
            game.rooms[i].width = 320;
            game.rooms[i].height = 240;
        }
        // A check that does not return, since the ASSERT macros cannot be used in a constructor.
        EXPECT_TRUE(game.Load());
        if (GlobalSlots.values == nullptr)
            GlobalSlots_Create(GLOBAL_SLOTS);
        for (int32_t i = 0; i < GlobalSlots.count; i++) {
            // A slot may still hold a string from an earlier test, so it is released before being
            // overwritten.
            ReleaseValue(&GlobalSlots.values[i]);
            GlobalSlots.values[i] = MakeReal(0.0);
        }
        StartRoom(0, true);
        GameSave_Install();
        BuiltinRunState_Reset();
        // No global is defined: the saved games stay small. (Making the
        // globals gives them flags.)
        if (GlobalVariables == nullptr)
            CreateGlobalVariables();
        Global_SetDefinedSize(0);
    }

    ~SavedGames() override
    {
        // A test that stops between queueing and applying would otherwise pass its load on to the
        // next test.
        GameSave_ClearQueue();
        for (int32_t i = 0; i < GlobalSlots.count; i++) {
            ReleaseValue(&GlobalSlots.values[i]);
            GlobalSlots.values[i] = MakeReal(0.0);
        }
        BuiltinRunState_Reset();
    }

    // Saves into a growing buffer and copies what lies before the write position, which leaves out
    // spare room at the end of the buffer.
    static Bytes Save()
    {
        int32_t id = Buffer_Create(256, BUFFER_GROW, 1);
        EXPECT_TRUE(GameSaveBuffer(id));
        IBuffer* buffer = Buffer_Get(id);
        Bytes bytes(buffer->GetData(), buffer->GetData() + buffer->GetPosition());
        Buffer_Free(id);
        return bytes;
    }

    // A buffer holding the bytes, its position at the start.
    static int32_t BufferOf(const Bytes& bytes)
    {
        // The bytes are copied straight into the data, which leaves the position at 0 for the load
        // to read from. The caller frees the buffer.
        int32_t id = Buffer_Create(static_cast<int32_t>(bytes.size()), BUFFER_GROW, 1);
        // An empty vector may give a null pointer, which memcpy must not get even for zero bytes.
        if (!bytes.empty())
            std::memcpy(Buffer_Get(id)->GetData(), bytes.data(), bytes.size());
        return id;
    }

    // Queues the bytes and runs the step's load, as game_load_buffer does.
    static bool Load(const Bytes& bytes)
    {
        // Queueing is expected to succeed even for damaged bytes; a refusal shows only in what
        // ApplyQueuedGameLoad returns. The buffer is freed after that, not between the two calls.
        int32_t id = BufferOf(bytes);
        EXPECT_TRUE(GameLoadBuffer(id));
        bool loaded = ApplyQueuedGameLoad();
        Buffer_Free(id);
        return loaded;
    }

    static CInstance* Make(int32_t object, float x, float y)
    {
        CInstance* instance = Command_Create(object, x, y);
        // ASSERT_NE would need a function returning void, so a failed creation is reported here
        // and the null goes back to the caller.
        EXPECT_NE(instance, nullptr);
        return instance;
    }

    static int32_t ChainCount(const RoomInstanceList& chain)
    {
        int32_t count = 0;
        for (CInstance* instance = chain.first; instance != nullptr; instance = instance->next)
            count++;
        return count;
    }

    test::RoomTestGame game;
    test::ConsoleCapture consoles;
};

// Gives many parts of the game a value that is not the default, saves, changes several of them,
// and checks that the load undoes the changes.
TEST_F(SavedGames, ALoadBringsBackRoomsInstancesTilesAndRunGlobals)
{
    CInstance* ball = Make(BALL, 10, 20);
    CInstance* wall = Make(WALL, 30, 40);
    ball->alarms[3] = 7;
    ball->SetSpeed(4.0f);
    ball->SetDirection(90.0f);
    wall->imageBlend = 0x123456;
    // The load replaces the instances, so ball and wall must not be used after it. Their ids are
    // kept to find the new ones.
    int32_t ballId = ball->id, wallId = wall->id;
    RoomTile tile;
    tile.x = 5;
    tile.background = 2;
    CurrentRoom->AddTile(tile);
    CurrentRoom->AddTile(tile);
    int32_t firstTile = CurrentRoom->tiles[0].id, secondTile = CurrentRoom->tiles[1].id;
    int32_t lastTile = LastTileId, lastInstance = InstanceRegistry.LastInstanceId;
    CurrentRoom->SetCaption(nullptr);
    CurrentRoom->views[2].xView = 10.75f;
    // A negative fraction tells truncation from rounding down, which would give -4.
    CurrentRoom->views[2].yView = -3.5f;
    CaptionSettings.score = 42;
    // The settings own their texts, so the old one is freed before its pointer is replaced.
    FreeMemory(CaptionSettings.captionScore);
    CaptionSettings.captionScore = DuplicateString("Points: ");
    FreeMemory(CaptionSettings.captionLives);
    // An empty text here and the null caption above check that the two are kept apart in the save.
    CaptionSettings.captionLives = DuplicateString("");
    MainLoop.StepCount = 99;
    GlobalSlots.values[1] = MakeString("kept");
    Bytes saved = Save();

    // The game moves on...
    Command_Create(BALL, 1, 1);
    ball->x = 300;
    // One tile goes and one comes, so the count stays at 2 and only the ids can show whether the
    // old tiles came back.
    CurrentRoom->DeleteTile(0);
    CurrentRoom->AddTile(tile);
    CaptionSettings.score = 0;
    MainLoop.StepCount = 5;
    ReleaseValue(&GlobalSlots.values[1]);
    GlobalSlots.values[1] = MakeReal(8);

    // ...and the saved game takes its place.
    ASSERT_TRUE(Load(saved));
    ASSERT_NE(CurrentRoom, nullptr);
    EXPECT_EQ(CurrentRoom, Run_WorkingCopy(0));
    EXPECT_EQ(ChainCount(CurrentRoom->active), 2);
    CInstance* loadedBall = Instance_Find(ballId);
    CInstance* loadedWall = Instance_Find(wallId);
    ASSERT_NE(loadedBall, nullptr);
    ASSERT_NE(loadedWall, nullptr);
    EXPECT_EQ(loadedBall->x, 10.0f);
    EXPECT_EQ(loadedBall->alarms[3], 7);
    EXPECT_NEAR(loadedBall->GetDirection(), 90.0f, 1e-4);
    // Direction 90 points up while y grows downward, so speed 4 becomes a vertical speed of -4.
    // The tolerance allows for rounding in the trigonometry.
    EXPECT_NEAR(loadedBall->vSpeed, -4.0f, 1e-4);
    EXPECT_EQ(loadedWall->imageBlend, 0x123456u);
    EXPECT_EQ(loadedWall->depth, 5.0f);
    EXPECT_EQ(CurrentRoom->active.first, loadedBall) << "the chain by depth: the ball (0), then the wall (5)";
    EXPECT_EQ(InstanceRegistry.LastInstanceId, lastInstance);

    ASSERT_EQ(CurrentRoom->tileCount, 2);
    EXPECT_EQ(CurrentRoom->tiles[0].id, firstTile);
    EXPECT_EQ(CurrentRoom->tiles[1].id, secondTile);
    EXPECT_EQ(LastTileId, lastTile) << "loading gives out no tile ids";

    EXPECT_EQ(CurrentRoom->caption, nullptr) << "a null caption comes back null";
    EXPECT_EQ(CurrentRoom->views[2].xView, 10.0f) << "view positions come back whole";
    EXPECT_EQ(CurrentRoom->views[2].yView, -3.0f) << "truncated toward zero";
    EXPECT_EQ(CaptionSettings.score, 42);
    EXPECT_STREQ(CaptionSettings.captionScore, "Points: ");
    ASSERT_NE(CaptionSettings.captionLives, nullptr) << "an empty text comes back empty, not null";
    EXPECT_STREQ(CaptionSettings.captionLives, "");
    EXPECT_EQ(MainLoop.StepCount, 99);
    ASSERT_EQ(GlobalSlots.values[1].Kind(), VALUE_STRING) << "the compiled game's globals are saved too";
    EXPECT_STREQ(GlobalSlots.values[1].str, "kept");

    EXPECT_EQ(Run_WorkingCopyCount(), ROOMS);
    // Rooms 1 to 12 were never entered, so the load must not make working copies for them.
    for (int32_t i = 1; i < ROOMS; i++)
        EXPECT_EQ(Run_WorkingCopy(i), nullptr) << i;
    // Catches saved fields that the load drops or alters, including those no check above names.
    EXPECT_EQ(Save(), saved) << "saving again writes the same bytes";
}

// Save still expects GameSaveBuffer to return true here: the error shows in the captured report
// and in the pending room, not in the return value.
TEST_F(SavedGames, SavingARoomWithAPhysicsWorldIsAFatalError)
{
    test::RunErrorCapture errors;
    CurrentRoom->world = new CPhysicsWorld(0.1f, 30);
    Save();
    // The world was attached by hand, so it is taken off again before the fixture's game goes
    // away.
    delete CurrentRoom->world;
    CurrentRoom->world = nullptr;
    EXPECT_TRUE(errors.Saw("ERROR: game_save unavailable for rooms using physics")) << errors.Reported();
    EXPECT_EQ(MainLoop.PendingRoom, PENDING_ROOM_ABORT);
    // The pending room is shared by the whole process, and an abort left in it would reach later
    // tests.
    MainLoop.PendingRoom = PENDING_ROOM_NONE;
}

TEST_F(SavedGames, TheRoomsSectionHoldsOneFlagPerSlotAndTheOneRoom)
{
    Bytes saved = Save();
    // After the rooms section come the virtual keys (mark, no keys) and the
    // global slots (mark, count, three reals of 12 bytes each).
    size_t slotsAt = saved.size() - (8 + 12 * GLOBAL_SLOTS);
    // Counted back from the end: three reals make the slots section 8 + 36 = 44 bytes, so the keys
    // section, 8 bytes with no keys, starts 52 bytes before the end. Both offsets hold only while
    // every slot is a real and no virtual key exists.
    size_t keysAt = slotsAt - 8;
    // Copies the bytes out because an offset into the save need not be aligned for an int32_t.
    auto s32 = [&](size_t at) {
        int32_t value;
        std::memcpy(&value, &saved[at], 4);
        return value;
    };
    EXPECT_EQ(s32(keysAt), GAME_SAVE_MARK);
    EXPECT_EQ(s32(keysAt + 4), 0);
    EXPECT_EQ(s32(slotsAt), GAME_SAVE_SLOTS_MARK);
    EXPECT_EQ(s32(slotsAt + 4), GLOBAL_SLOTS);
    // The last twelve flags, all 0, stand just before the keys.
    for (int32_t i = 1; i <= ROOMS - 1; i++)
        EXPECT_EQ(s32(keysAt - 4 * static_cast<size_t>(i)), 0) << i;
}

TEST_F(SavedGames, OnlyTheCurrentRoomsInstancesAreFoundByIdAndEachOldInstanceGoesOnce)
{
    CInstance* left = Make(BALL, 1, 1);
    CInstance* parked = Make(BALL, 2, 2);
    int32_t leftId = left->id, parkedId = parked->id;
    // Being persistent makes room 0 stay behind as a working copy when the game goes to room 1, so
    // the save holds two rooms.
    CurrentRoom->persistent = true;
    GotoRoom(1);
    CInstance* here = Make(WALL, 3, 3);
    int32_t hereId = here->id;

    // The kept room 0 holds a deactivated instance that the instance hash
    // still names, as one deactivated before its room was left.
    CRoom* kept = Run_WorkingCopy(0);
    ASSERT_NE(kept, nullptr);
    // The chain holds just the two balls, so the parked one is either its first or its last.
    CInstance* moved = kept->active.first->id == parkedId ? kept->active.first : kept->active.last;
    ASSERT_EQ(moved->id, parkedId);
    // Removed before it is appended, because an instance has a single next link and can hang in
    // only one chain.
    kept->active.Remove(moved);
    moved->deactivated = true;
    kept->deactivated.Append(moved);
    // The instance can now be reached both through the hash and through its room's chain. A load
    // that freed old instances by way of both would delete it twice.
    InstanceRegistry.InstanceHash.Insert(moved->id, moved);

    Bytes saved = Save();
    ASSERT_TRUE(Load(saved)); // the sanitizer build catches a second delete
    EXPECT_EQ(CurrentRoomIndex, 1);
    EXPECT_NE(Instance_Find(hereId), nullptr);
    // The instance is loaded, as the chain counts below show, but lookup by id covers only the
    // room the game is in.
    EXPECT_EQ(Instance_Find(leftId), nullptr) << "another working copy's instance";
    EXPECT_EQ(Instance_Find(parkedId), nullptr);
    CRoom* room0 = Run_WorkingCopy(0);
    ASSERT_NE(room0, nullptr);
    EXPECT_EQ(ChainCount(room0->active), 1);
    EXPECT_EQ(ChainCount(room0->deactivated), 1);
    EXPECT_EQ(room0->active.first->id, leftId);
    EXPECT_EQ(room0->deactivated.first->id, parkedId);
    EXPECT_EQ(Save(), saved);
}

TEST_F(SavedGames, TheQueueAppliesTheFirstFileAndTheLastBuffer)
{
    test::FileRoots roots;
    CaptionSettings.score = 1;
    // The saves are told apart by their score alone, so the score after a load names the save that
    // was applied.
    ASSERT_TRUE(GameSaveFile("first.sav"));
    CaptionSettings.score = 2;
    ASSERT_TRUE(GameSaveFile("second.sav"));
    CaptionSettings.score = 0;

    EXPECT_TRUE(GameLoadFile("first.sav"));
    EXPECT_FALSE(GameLoadFile("second.sav"));
    EXPECT_NE(consoles.debug.text.find("WARNING: Load game being ignored due to load game already queued\n"),
              std::string::npos);
    EXPECT_EQ(CaptionSettings.score, 0) << "nothing changes before the step";
    EXPECT_TRUE(ApplyQueuedGameLoad());
    EXPECT_EQ(CaptionSettings.score, 1);
    EXPECT_FALSE(ApplyQueuedGameLoad()) << "the queue is empty again";

    CaptionSettings.score = 3;
    int32_t third = BufferOf(Save());
    CaptionSettings.score = 4;
    int32_t fourth = BufferOf(Save());
    CaptionSettings.score = 0;
    // Unlike files, a second buffer request is accepted and replaces the first, so score 4 wins
    // over 3.
    EXPECT_TRUE(GameLoadBuffer(third));
    EXPECT_TRUE(GameLoadBuffer(fourth));
    EXPECT_TRUE(ApplyQueuedGameLoad());
    EXPECT_EQ(CaptionSettings.score, 4);
    Buffer_Free(third);
    Buffer_Free(fourth);

    // Through the step and the built-ins, which answer -1 whatever happens.
    ScriptValue name = MakeString("second.sav");
    ScriptValue result;
    F_GameLoad(&result, nullptr, nullptr, 1, &name);
    EXPECT_EQ(result.real, -1.0);
    ReleaseValue(&name);
    // The step reaches the load through this hook, so calling it here checks the path a running
    // game takes.
    ASSERT_NE(StepServices.applyQueuedGameLoad, nullptr);
    StepServices.applyQueuedGameLoad();
    EXPECT_EQ(CaptionSettings.score, 2);
}

TEST_F(SavedGames, RefusedRequestsWarnAndQueueNothing)
{
    test::FileRoots roots;
    struct Case
    {
        // Lambdas without captures convert to plain function pointers, which lets the table hold
        // the requests.
        bool (*request)();
        const char* warning;
    };
    const Case cases[] = {
        {[] { return GameLoadFile(nullptr); }, "WARNING: Game load failed, null filename passed\n"},
        {[] { return GameLoadFile("absent.sav"); }, "absent.sav not found\n"},
        {[] { return GameLoadBuffer(4242); }, "WARNING: No buffer available for 4242\n"},
    };
    for (const Case& c : cases) {
        // Cleared for each case so that a warning from an earlier one cannot satisfy the check.
        consoles.debug.text.clear();
        EXPECT_FALSE(c.request()) << c.warning;
        EXPECT_NE(consoles.debug.text.find(c.warning), std::string::npos) << consoles.debug.text;
        // False here shows that the refused request left nothing in the queue.
        EXPECT_FALSE(ApplyQueuedGameLoad());
    }
    // The path climbs out of the save directory, so nothing may be written.
    EXPECT_FALSE(GameSaveFile("../outside.sav"));
    EXPECT_FALSE(GameSaveBuffer(4242));
}

TEST_F(SavedGames, ASavedGameWithoutTheSlotsSectionLoadsAsBefore)
{
    Make(BALL, 5, 5);
    Bytes saved = Save();
    // Cuts off the 44 bytes of the slots section: mark, count and three reals.
    saved.resize(saved.size() - (8 + 12 * GLOBAL_SLOTS));
    GlobalSlots.values[0] = MakeReal(6);
    // The score was 0 when saved, so its return from 9 to 0 proves that the rest of the save was
    // applied.
    CaptionSettings.score = 9;
    ASSERT_TRUE(Load(saved));
    EXPECT_EQ(CaptionSettings.score, 0);
    EXPECT_EQ(GlobalSlots.values[0].real, 6.0) << "the slots stay as they were";
}

// A saved game cut anywhere, or with any four bytes replaced by an extreme
// count, is either read whole or refused with the running game unchanged.
TEST_F(SavedGames, DamagedSavedGamesAreRefusedWithTheGameUnchanged)
{
    Make(BALL, 1, 2);
    Make(WALL, 3, 4);
    RoomTile tile;
    CurrentRoom->AddTile(tile);
    CurrentRoom->persistent = true;
    GotoRoom(2);
    Make(BALL, 7, 8);
    GlobalSlots.values[2] = MakeString("text");
    const Bytes saved = Save();
    const Bytes running = saved;
    // The loops below load and save again for every byte offset, so the size has to stay small for
    // the test to finish in reasonable time.
    ASSERT_LT(saved.size(), 4096u);

    // The slots section: mark, count, two reals and a text.
    const size_t slotsAt = saved.size() - (8 + 12 * 2 + 4 + 5);
    for (size_t cut = 0; cut < saved.size(); cut++) {
        Bytes shorter(saved.begin(), saved.begin() + static_cast<std::ptrdiff_t>(cut));
        bool loaded = Load(shorter);
        // Only the slots section may be missing (fewer than its mark's four
        // bytes of it left count as none).
        if (loaded) {
            EXPECT_TRUE(cut >= slotsAt && cut < slotsAt + 4) << "a cut at " << cut << " loaded";
            // Puts the full save back so that the next cut starts from the same game.
            ASSERT_TRUE(Load(saved));
        }
        ASSERT_EQ(Save(), running) << "cut at " << cut;
        ASSERT_NE(CurrentRoom, nullptr);
    }

    // Covers negative counts, both ends of the range, and a large count whose product with a small
    // record size still fits: 16777216 times 44 is 738197504, so a check for overflow alone would
    // let it pass.
    const int32_t extremes[] = {-1, INT32_MIN, INT32_MAX, 0x01000000};
    // Steps by single bytes, since texts can put later fields at any offset. Adding 4 on the left
    // avoids an unsigned subtraction that could wrap.
    for (size_t at = 0; at + 4 <= saved.size(); at++) {
        for (int32_t extreme : extremes) {
            Bytes changed = saved;
            std::memcpy(&changed[at], &extreme, 4);
            // Four bytes that hold a plain value, such as the score, can change without making the
            // save invalid. It then loads, and the original is loaded over it.
            if (Load(changed)) {
                ASSERT_TRUE(Load(saved));
            }
            ASSERT_EQ(Save(), running) << "s32 " << extreme << " at " << at;
            ASSERT_NE(CurrentRoom, nullptr);
        }
    }
}

// Instances the game could not have made are refused with the whole saved
// game: an id its counter has not given out and no room places (the
// largest id among them, which the game ran on as if nothing were wrong),
// an object it does not have, and a counter that names no id to come.
TEST_F(SavedGames, InstancesTheGameCouldNotHaveMadeAreRefused)
{
    // The game data's last id, where the test game's counter starts.
    const uint32_t headerLastId = GameHeader.lastInstanceId;
    // Moves the game's last placed id up to the counter, so that the ids given out from here on
    // are exactly those above it. The old value is put back at the end.
    GameHeader.lastInstanceId = static_cast<uint32_t>(InstanceRegistry.LastInstanceId);
    // The wall is made first so that the ball gets the highest id, equal to the counter. That
    // makes id + 1 the first id not given out.
    Make(WALL, 3, 4);
    CInstance* ball = Make(BALL, 1, 2);
    const int32_t id = ball->id;
    const Bytes saved = Save();
    ASSERT_EQ(InstanceRegistry.LastInstanceId, id);
    auto s32At = [&](const Bytes& bytes, size_t at) {
        int32_t value;
        std::memcpy(&value, &bytes[at], 4);
        return value;
    };
    // The rooms section starts with the slot count and the counter; the
    // ball's record with its id, the deactivated flag and its object.
    size_t counterAt = 0, ballAt = 0;
    // Searches byte by byte for known neighbours instead of fixed offsets. The counter keeps its
    // first match and the ball its last.
    for (size_t at = 0; at + 12 <= saved.size(); at += 1) {
        if (counterAt == 0 && s32At(saved, at) == ROOMS && s32At(saved, at + 4) == id)
            counterAt = at + 4;
        if (s32At(saved, at) == id && s32At(saved, at + 4) == 0 && s32At(saved, at + 8) == BALL)
            ballAt = at;
    }
    ASSERT_NE(counterAt, 0u);
    // The counter stands at the head of the rooms section, so a ball record found before it would
    // be a chance match.
    ASSERT_GT(ballAt, counterAt);

    struct Case
    {
        const char* what;
        size_t at;
        int32_t value;
    };
    // Each case changes one field of a good save. Object 2 is the first index past the ball and
    // the wall, and a counter of id - 1 would give out the ball's id again.
    const Case cases[] = {
        {"the largest id", ballAt, INT32_MAX},
        {"an id not given out yet", ballAt, id + 1},
        {"an id before the game's first", ballAt, 5},
        {"a negative id", ballAt, -100001},
        {"an object the game does not have", ballAt + 8, 2},
        {"no object", ballAt + 8, -1},
        {"a counter with no id to come", counterAt, INT32_MAX},
        {"a counter behind the ids it gave out", counterAt, id - 1},
    };
    for (const Case& c : cases) {
        Bytes changed = saved;
        std::memcpy(&changed[c.at], &c.value, 4);
        EXPECT_FALSE(Load(changed)) << c.what;
        ASSERT_EQ(Save(), saved) << c.what << ": the game is unchanged";
    }
    Bytes counterAhead = saved;
    int32_t ahead = id + 10;
    std::memcpy(&counterAhead[counterAt], &ahead, 4);
    EXPECT_TRUE(Load(counterAhead)) << "a counter ahead of every id is what a game that deleted instances saves";
    EXPECT_EQ(InstanceRegistry.LastInstanceId, ahead);
    // Brings the counter back from id + 10 to the saved one.
    EXPECT_TRUE(Load(saved));
    GameHeader.lastInstanceId = headerLastId;
}

TEST_F(SavedGames, CountsBeyondTheirTablesAreRefused)
{
    Bytes saved = Save();
    size_t keysAt = saved.size() - (8 + 12 * GLOBAL_SLOTS) - 8;
    // Writes the key count and inserts 44 zero bytes for each key. For 129 keys that is 5676
    // bytes, so the refusal comes from the table's limit and not from the data running out. A
    // negative count inserts nothing.
    auto withKeyCount = [&](int32_t count) {
        Bytes changed = saved;
        std::memcpy(&changed[keysAt + 4], &count, 4);
        // Room enough for the keys it claims.
        changed.insert(changed.begin() + static_cast<std::ptrdiff_t>(keysAt + 8),
                       static_cast<size_t>(std::max(count, 0)) * 44, 0);
        return changed;
    };
    EXPECT_FALSE(Load(withKeyCount(129))) << "the key table holds 128";
    EXPECT_TRUE(Load(withKeyCount(128)));
    EXPECT_FALSE(Load(withKeyCount(-1)));

    Bytes noMark = saved;
    // Flipping one bit of the first byte is enough to spoil the mark the save opens with.
    noMark[0] ^= 1;
    EXPECT_FALSE(Load(noMark));
}

} // namespace
