// The achievement queue and its cache file in a save folder of the test's
// own, the sender's states, and the achievement and cloud built-ins.
#include "Files/Function/Function_Http.h"
#include "Files/IO/IO_Async.h"
#include "Files/Quor/Quor_Achievements.h"
#include "Files/Quor/Quor_Functions.h"
#include "Files/Support/Support_DsMap.h"
#include "Platform/RunState.h"

#include "../Function/BuiltinTestSupport.h"
#include "TestSupport.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace {

using test::R;
using test::S;

// kind 1 "a" 5, then kind 2 "bb" 0: 10 + 11 bytes.
const std::string TWO_RECORDS("\x01\x00\x00\x00"
                              "a\x00"
                              "\x05\x00\x00\x00"
                              "\x02\x00\x00\x00"
                              "bb\x00"
                              "\x00\x00\x00\x00",
                              21);

// Holds a queue record by value, so a whole queue can be compared with an expected list in one
// EXPECT_EQ. The defaulted comparison covers kind, name and value.
struct Loaded
{
    int32_t kind;
    std::string name;
    int32_t value;
    bool operator==(const Loaded&) const = default;
};

// Takes a std::string with its own length, so the zero bytes inside a record reach the file
// instead of ending the text.
void WriteText(const std::string& path, const std::string& bytes)
{
    test::WriteBytes(path, std::vector<uint8_t>(bytes.begin(), bytes.end()));
}

// Copies the linked list from head to tail. The copy keeps the queue's order and stays valid after
// a later step moves or frees records.
std::vector<Loaded> Queued()
{
    std::vector<Loaded> records;
    for (const AchievementRecord* r = AchievementCache_Head(); r != nullptr; r = r->next)
        records.push_back({r->kind, r->Name(), r->value});
    return records;
}

// Each test writes its cache file first, if it needs one, and then starts the cache itself,
// because the file is read at the start. TearDown shuts the cache down again even where a test has
// already done so, so a second shutdown has to be harmless.
class Achievements : public testing::Test
{
protected:
    void SetUp() override
    {
        saved = RunSettings;
        RunSettings.HeadlessNoDialogs = true;
        RunSettings.HeadlessNoEcho = true;
        // The name is appended directly, so roots.save must already end with a separator.
        cacheFile = roots.save + "playerachievementcache.dat";
    }
    void TearDown() override
    {
        // Runs while the save folder and the headless settings are still in place: the settings
        // come back on the next line, and the roots member is destroyed only after TearDown.
        AchievementCache_Shutdown();
        RunSettings = saved;
    }

    static double Call(BuiltinRoutine routine, std::vector<ScriptValue> args)
    {
        return test::CallRoutine(routine, std::move(args)).Real();
    }

    RunSettingsRecord saved;
    test::FileRoots roots;
    std::string cacheFile;
};

TEST_F(Achievements, TheCacheFileLoadsInFileOrderAndIsWrittenBackTheSame)
{
    EXPECT_EQ(AchievementCache_FileName("player"), "playerachievementcache.dat");
    WriteText(cacheFile, TWO_RECORDS);
    AchievementCache_Start();
    EXPECT_EQ(Queued(), (std::vector<Loaded>{{1, "a", 5}, {2, "bb", 0}}));
    // Loading must not reorder or drop anything, so the file still has all 21 bytes in their first
    // order.
    EXPECT_EQ(test::ReadFile(cacheFile), TWO_RECORDS);
    EXPECT_FALSE(Achievements_Available());
    EXPECT_FALSE(AchievementCache_Dirty());
}

TEST_F(Achievements, NoFileIsWrittenWhenNothingWasQueued)
{
    AchievementCache_Start();
    AchievementCache_Shutdown();
    EXPECT_FALSE(std::filesystem::exists(cacheFile));
}

TEST_F(Achievements, ADamagedTailKeepsTheWholeRecordsAndIsLogged)
{
    struct Case
    {
        const char* what;
        std::string bytes;
        size_t whole; // records that load
    };
    // In TWO_RECORDS the first record fills bytes 0 to 9. The second has its kind in 10 to 13, its
    // name in 14 to 16 and its value in 17 to 20. A cut at 19 leaves two value bytes, at 16 the
    // name without its zero, at 12 two bytes of the kind, and at 9 even the first record lacks its
    // last byte.
    const Case cases[] = {
        {"a value cut short", TWO_RECORDS.substr(0, 19), 1},
        {"a name without its end", TWO_RECORDS.substr(0, 16), 1},
        {"a kind cut short", TWO_RECORDS.substr(0, 12), 1},
        {"nothing whole", TWO_RECORDS.substr(0, 9), 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        WriteText(cacheFile, c.bytes);
        // Made anew in each turn, so the damage message must come from this case and not from an
        // earlier one.
        test::ConsoleCapture consoles;
        AchievementCache_Start();
        EXPECT_EQ(Queued().size(), c.whole);
        EXPECT_NE(consoles.debug.text.find("playerachievementcache.dat is damaged"), std::string::npos)
            << consoles.debug.text;
        // The file's content is checked only where a record survives; for the case with nothing
        // whole the test makes no claim about it.
        if (c.whole > 0) {
            EXPECT_EQ(test::ReadFile(cacheFile), TWO_RECORDS.substr(0, 10)) << "the damaged tail is gone";
        }
        // Empties the queue before the next turn writes its own bytes and starts again, so the
        // counts do not add up over the cases.
        AchievementCache_Shutdown();
    }
}

TEST_F(Achievements, TheQueueHoldsAtMost2049Records)
{
    std::string bytes;
    // Each record is 10 bytes: kind 1, "x" with its zero, and four copies of the low byte of i.
    // Neighbours differ, so the byte comparison below also notices a record lost from the middle.
    for (int i = 0; i < 2100; ++i)
        bytes += std::string("\x01\x00\x00\x00x\x00", 6) + std::string(4, static_cast<char>(i));
    WriteText(cacheFile, bytes);
    AchievementCache_Start();
    EXPECT_EQ(AchievementCache_Count(), 2049);
    // Of the 2100 records the first 2049 stay, which is 20490 bytes; the last 51 are dropped from
    // the file as well.
    EXPECT_EQ(test::ReadFile(cacheFile), bytes.substr(0, 2049u * 10u));
    // A full queue refuses a new record with false and pushes no older one out.
    EXPECT_FALSE(AchievementCache_Enqueue(1, "y", 0));
    EXPECT_EQ(AchievementCache_Count(), 2049);
}

TEST_F(Achievements, TheSenderStaysIdleWithoutAService)
{
    WriteText(cacheFile, TWO_RECORDS);
    AchievementCache_Start();
    for (int i = 0; i < 5; ++i)
        AchievementCache_SendStep();
    EXPECT_EQ(AchievementCache_SendState(), SEND_IDLE);
    EXPECT_EQ(AchievementCache_Count(), 2);
}

TEST_F(Achievements, ARefusedRecordGoesToTheTailAndWaits)
{
    WriteText(cacheFile, TWO_RECORDS);
    AchievementCache_Start();
    Achievements_SetAvailable(true);
    // With a service available, one step moves the sender from idle to waiting for the answer
    // about the head record, "a".
    AchievementCache_SendStep();
    EXPECT_EQ(AchievementCache_SendState(), SEND_WAITING);
    // The test plays the service here: it sets the answer by hand, and the next step acts on it.
    AchievementCache_SetSendState(SEND_FAILED);
    AchievementCache_SendStep();
    EXPECT_EQ(AchievementCache_SendState(), SEND_PAUSING);
    EXPECT_EQ(Queued(), (std::vector<Loaded>{{2, "bb", 0}, {1, "a", 5}}));
    // The new order is saved at once: the 11 bytes of "bb" come first, then the 10 bytes of "a".
    EXPECT_EQ(test::ReadFile(cacheFile), TWO_RECORDS.substr(10) + TWO_RECORDS.substr(0, 10));
    // The loop runs ACHIEVEMENT_RETRY_STEPS + 1 times because of the <=, which is enough to carry
    // the sender through the pause and back to idle.
    for (int i = 0; i <= ACHIEVEMENT_RETRY_STEPS; ++i)
        AchievementCache_SendStep();
    EXPECT_EQ(AchievementCache_SendState(), SEND_IDLE);
    // Sends the new head, "bb". After SEND_SENT the following step removes that record from both
    // queue and file, leaving "a" for another try.
    AchievementCache_SendStep();
    AchievementCache_SetSendState(SEND_SENT);
    AchievementCache_SendStep();
    EXPECT_EQ(Queued(), (std::vector<Loaded>{{1, "a", 5}}));
    EXPECT_EQ(test::ReadFile(cacheFile), TWO_RECORDS.substr(0, 10));
    // Switched back by hand, so tests that count on having no service find none.
    Achievements_SetAvailable(false);
}

TEST_F(Achievements, TheBuiltinsCheckTheirArgumentsAndQueueNothing)
{
    AchievementCache_Start();
    test::RunErrorCapture errors;
    EXPECT_EQ(Call(F_AchievementAvailable, {}), 0.0);
    // A well-formed post is no error without a service, but it is not queued either.
    EXPECT_EQ(Call(F_AchievementPost, {S("first_kill"), R(100)}), 0.0);
    EXPECT_EQ(errors.Reported(), "");
    EXPECT_EQ(AchievementCache_Count(), 0);

    EXPECT_EQ(Call(F_AchievementPost, {R(1), R(100)}), 0.0);
    EXPECT_TRUE(errors.Saw("Illegal argument type")) << errors.Reported();
    errors.Clear();
    EXPECT_EQ(Call(F_AchievementPost, {S("first_kill")}), 0.0);
    EXPECT_TRUE(errors.Saw("Illegal argument count")) << errors.Reported();
    errors.Clear();
    Call(F_AchievementMapLeaderboard, {S("a"), S("b")});
    EXPECT_EQ(errors.Reported(), "") << "the third argument may be left out";
    // No Clear is needed before this call, since the line above has just shown that nothing was
    // reported.
    Call(F_AchievementMapLeaderboard, {S("a")});
    EXPECT_TRUE(errors.Saw("Illegal argument count"));
    EXPECT_FALSE(std::filesystem::exists(cacheFile));
}

TEST_F(Achievements, AchievementEventWritesItsLine)
{
    test::ConsoleCapture consoles;
    EXPECT_EQ(Call(F_AchievementEvent, {S("any"), R(1), R(2)}), 0.0);
    EXPECT_EQ(consoles.output.text, "Calling F_Quor_AchievementEvent\n");
}

TEST_F(Achievements, CloudRequestsTakeTheirIdsSoAnHttpGetGetsAnother)
{
    // The request goes to a closed port of this machine, never to a proxy.
    std::vector<std::unique_ptr<test::ScopedEnvironment>> noProxy;
    // Both spellings of each name are covered, and the vector keeps the changes in force until the
    // test ends.
    for (const char* name : {"http_proxy", "HTTP_PROXY", "https_proxy", "HTTPS_PROXY", "all_proxy", "ALL_PROXY"})
        noProxy.push_back(std::make_unique<test::ScopedEnvironment>(name, nullptr));
    const double cloud = Call(F_CloudStringSave, {S("saved text"), S("slot 1")});
    const double get = Call(F_HttpGet, {S("http://127.0.0.1:1/")});
    EXPECT_GE(cloud, 0.0);
    // Cloud and HTTP requests draw on one counter, so three calls in a row give three consecutive
    // ids.
    EXPECT_EQ(get, cloud + 1) << "no two requests share an id";
    EXPECT_EQ(Call(F_CloudSynchronise, {}), get + 1);
    AsyncRequests_Shutdown();

    test::RunErrorCapture errors;
    EXPECT_EQ(Call(F_CloudStringSave, {S("text"), R(1)}), 0.0);
    EXPECT_TRUE(errors.Saw("Illegal argument type"));
}

TEST_F(Achievements, CloudFileSaveReadsTheSaveFolderThenTheGameFolder)
{
    // The file exists only in the game folder, so the call succeeds only by falling back to the
    // second place.
    WriteText(roots.game + "level.dat", "level");
    const int32_t next = AsyncRequests.AsyncRequestNextId;
    EXPECT_EQ(Call(F_CloudFileSave, {S("level.dat"), S("the level")}), static_cast<double>(next));
    EXPECT_EQ(AsyncRequests.AsyncRequestNextId, next + 1);

    test::ConsoleCapture consoles;
    EXPECT_EQ(Call(F_CloudFileSave, {S("missing.dat"), S("none")}), 0.0);
    EXPECT_EQ(consoles.debug.text, "ERROR!!! :: Failed to open file: missing.dat\n");
    EXPECT_EQ(AsyncRequests.AsyncRequestNextId, next + 1) << "no id for a request not made";
}

TEST_F(Achievements, CloudCompletionBuildsTheEventMap)
{
    // A null pointer in a case means that the event map holds the real 0 under that key instead of
    // a text.
    struct Case
    {
        int32_t status;
        std::string data;
        const char* error;
        const char* description;
        const char* resultText;
    };
    // Status -1 turns the data into the error text. Status 0 splits it at the zero byte: the 12
    // bytes are "slot 1", a zero and "saved". Status 1 takes all of it as the result.
    const Case cases[] = {
        {-1, "no network", "no network", nullptr, nullptr},
        {0, std::string("slot 1\0saved", 12), nullptr, "slot 1", "saved"},
        {1, "from the cloud", nullptr, nullptr, "from the cloud"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.status);
        auto* record =
            new HTTP_REQ_CONTEXT(nullptr, static_cast<int32_t>(c.data.size()), Cloud_Complete, nullptr, nullptr);
        // Only the bytes of the text are copied, without an ending zero, so received has to carry
        // the length.
        std::copy(c.data.begin(), c.data.end(), record->data);
        record->received = static_cast<int32_t>(c.data.size());
        record->status = c.status;
        int32_t map = -1;
        EXPECT_EQ(Cloud_Complete(record, nullptr, &map), ASYNC_EVENT_CLOUD);
        CDS_Map* entries = DS_Map_Get(map);
        ASSERT_NE(entries, nullptr);
        // Turns an entry into text with its type visible: a number reads "real 0", so it cannot
        // pass for the string "0".
        auto text = [&](const char* key) -> std::string {
            ScriptValue keyValue = MakeString(key);
            const DsMapEntry* entry = entries->Find(keyValue);
            ReleaseValue(&keyValue);
            if (entry == nullptr)
                return "<missing>";
            const ScriptValue* v = &entry->value;
            if (v->Kind() == VALUE_REAL)
                return "real " + std::to_string(static_cast<int>(v->real));
            return v->str != nullptr ? v->str : "<no text>";
        };
        EXPECT_EQ(text("id"), "real " + std::to_string(record->id));
        EXPECT_EQ(text("status"), "real " + std::to_string(c.status));
        EXPECT_EQ(text("errorString"), c.error != nullptr ? c.error : "real 0");
        EXPECT_EQ(text("description"), c.description != nullptr ? c.description : "real 0");
        EXPECT_EQ(text("resultString"), c.resultText != nullptr ? c.resultText : "real 0");
        // No event is dispatched here, so the test itself destroys the map and then removes the
        // record, before the next case makes its own.
        DsMapTable().Destroy(map, false);
        RemoveAsyncRequest(record);
    }
}

} // namespace
