// Statistics, achievements and leaderboards against the stand-in library.
#include "SteamFixture.h"

#include "Files/Buffer/Buffer_Class.h"
#include "Files/Buffer/Buffer_Pool.h"
#include "Files/IO/IO_Async.h"
#include "Files/Steam/Steam_UserStats.h"

#include <algorithm>
#include <map>

using namespace test;

namespace {

// The search resumes one character past the last hit, so overlapping matches count too: "aa"
// occurs twice in "aaa".
size_t Count(const std::string& text, const std::string& part)
{
    size_t count = 0;
    for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1))
        count++;
    return count;
}

// A buffer whose position stands after `size` bytes 1, 2, 3, ...
int32_t BufferOfBytes(int32_t size)
{
    int32_t id = Buffer_Create(size, BUFFER_GROW, 1);
    IBuffer* buffer = Buffer_Get(id);
    // The byte value wraps: i = 254 writes 255, i = 255 writes 0 and i = 256 writes 1. The caller
    // owns the buffer and has to free it.
    for (int32_t i = 0; i < size; i++)
        buffer->Write(BUFFER_U8, MakeReal((i + 1) & 0xFF));
    return id;
}

class SteamStatsTest : public SteamTest
{
protected:
    void SetUp() override
    {
        SteamTest::SetUp();
        library.intStats = {{"kills", 5}};
        library.floatStats = {{"accuracy", 0.5f}, {"rate", 0.0f}};
        library.achievements = {{"WIN", false}};
        fakesteam::FakeSteam_AddBoard("hiscores");
    }
    // Started, with the statistics arrived.
    void StartReady()
    {
        // Start alone leaves the statistics pending; the Step after it delivers them. The log is
        // emptied at the end so that a test can compare its own lines exactly.
        Start();
        Step();
        ASSERT_EQ(Call("steam_stats_ready"), 1.0);
        TakeLog();
    }
};

} // namespace

// The answer here is 0, not the -1 of a wrong call: the arguments are fine, but there is nothing
// yet to read or change. The setters must not touch the library either, which is checked on its
// own records.
TEST_F(SteamStatsTest, BeforeTheStatisticsArriveEveryQueryAnswersZeroAndNothingIsStored)
{
    Start();
    EXPECT_EQ(Call("steam_stats_ready"), 0.0);
    EXPECT_EQ(Call("steam_get_stat_int", {Text("kills")}), 0.0);
    EXPECT_EQ(Call("steam_set_stat_int", {Text("kills"), MakeReal(9)}), 0.0);
    EXPECT_EQ(Call("steam_set_achievement", {Text("WIN")}), 0.0);
    EXPECT_EQ(Call("steam_reset_all_stats"), 0.0);
    EXPECT_EQ(library.intStats["kills"], 5);
    EXPECT_FALSE(library.achievements["WIN"]);
    TakeLog();

    Step();
    EXPECT_EQ(TakeLog(), "Received stats and achievements from Steam\n");
    // The refused setters must leave no pending store behind; otherwise the first tick after the
    // arrival would send one.
    EXPECT_EQ(library.storeCalls, 0);
    EXPECT_EQ(Call("steam_stats_ready"), 1.0);
    EXPECT_EQ(Call("steam_get_stat_int", {Text("kills")}), 5.0);
}

TEST_F(SteamStatsTest, StatisticsOfAnotherGameOrAFailedRequestLeaveThemNotReady)
{
    library.appId = TEST_APP_ID + 1; // the callback names another game
    Start();
    Step();
    EXPECT_EQ(Call("steam_stats_ready"), 0.0);

    // Runs the fixture's tear-down and set-up by hand to get a second, fresh run inside one test.
    // GoogleTest calls TearDown once more at the end, so the pair has to stand being repeated.
    TearDown();
    SetUp();
    // The code set here is the number the log line prints after "failed:".
    library.statsResult = 2;
    Start();
    TakeLog();
    Step();
    EXPECT_EQ(TakeLog(), "RequestStats - failed: 2\n");
    EXPECT_EQ(Call("steam_stats_ready"), 0.0);
}

// Follows the store cycle over several ticks: a successful setter marks the statistics as changed,
// the next tick asks the library to store them, and the mark goes away once the library accepts
// the request.
TEST_F(SteamStatsTest, SettersChangeTheStatisticsAndTheTickStoresThemUntilAccepted)
{
    StartReady();
    // The Real is rounded, not cut: 7.6 becomes 8, where truncation would leave 7.
    EXPECT_EQ(Call("steam_set_stat_int", {Text("kills"), MakeReal(7.6)}), 1.0);
    EXPECT_EQ(library.intStats["kills"], 8);
    // 0.25 has an exact float form, so it survives the way from double to float and back and can
    // be compared with ==. A value such as 0.1 would not.
    EXPECT_EQ(Call("steam_set_stat_float", {Text("accuracy"), MakeReal(0.25)}), 1.0);
    EXPECT_EQ(Call("steam_get_stat_float", {Text("accuracy")}), 0.25);
    // The rate is count divided by session length: 10 / 4 = 2.5.
    EXPECT_EQ(Call("steam_set_stat_avg_rate", {Text("rate"), MakeReal(10), MakeReal(4)}), 1.0);
    EXPECT_EQ(Call("steam_get_stat_avg_rate", {Text("rate")}), 2.5);
    EXPECT_EQ(Call("steam_set_achievement", {Text("WIN")}), 1.0);
    EXPECT_EQ(Call("steam_get_achievement", {Text("WIN")}), 1.0);
    // A name the library doesn't know answers 0, the library's refusal, and not the -1 of a wrong
    // argument.
    EXPECT_EQ(Call("steam_set_stat_int", {Text("unknown"), MakeReal(1)}), 0.0);
    EXPECT_EQ(Call("steam_get_achievement", {Text("unknown")}), 0.0);

    // Four successful setters since the last tick lead to a single store. Its result comes with
    // the following Step, which must not store again because nothing has changed since.
    Step();
    EXPECT_EQ(TakeLog(), "StoreStats called\n");
    EXPECT_EQ(library.storeCalls, 1);
    Step();
    EXPECT_EQ(TakeLog(), "StoreStats - success\n");
    EXPECT_EQ(library.storeCalls, 1);

    // A refused store is asked again at every tick until accepted.
    library.storeAccepted = false;
    EXPECT_EQ(Call("steam_clear_achievement", {Text("WIN")}), 1.0);
    EXPECT_FALSE(library.achievements["WIN"]);
    // Two refused ticks bring the count from 1 to 3. Of the two ticks after acceptance is switched
    // back on, the first stores and the second has nothing left to do, hence 4 and not 5.
    Step();
    Step();
    EXPECT_EQ(library.storeCalls, 3);
    library.storeAccepted = true;
    Step();
    Step();
    EXPECT_EQ(library.storeCalls, 4);

    EXPECT_EQ(Call("steam_reset_all_stats"), 1.0);
    // The library remembers the flag of the latest reset, so it has to be checked after each call.
    // Both resets together then cost one store, 4 to 5.
    EXPECT_FALSE(library.resetAchievementsToo);
    EXPECT_EQ(Call("steam_reset_all_stats_achievements"), 1.0);
    EXPECT_TRUE(library.resetAchievementsToo);
    Step();
    EXPECT_EQ(library.storeCalls, 5);
}

// A wrong argument count or type answers -1 and is reported to the script's error channel, before
// any library function is reached.
TEST_F(SteamStatsTest, WrongCallsAreReportedAndChangeNothing)
{
    StartReady();
    EXPECT_EQ(Call("steam_set_stat_int", {Text("kills")}), -1.0);
    EXPECT_TRUE(Contains(Reported(), "Illegal argument count")) << Reported();
    EXPECT_EQ(Call("steam_set_stat_int", {MakeReal(1), MakeReal(2)}), -1.0);
    EXPECT_TRUE(Contains(Reported(), "Illegal argument type")) << Reported();
    EXPECT_EQ(Call("steam_upload_score", {Text("hiscores"), Text("10")}), -1.0);
    EXPECT_EQ(library.intStats["kills"], 5);
    // The score given as text is refused before the board is looked up; otherwise a find for
    // "hiscores" would stand here.
    EXPECT_TRUE(library.findsAsked.empty());
}

// Uploads to a board whose handle isn't known yet wait in a queue behind a single find. This test
// fixes the order in which the queue is emptied and the link between a call's answer and its later
// event.
TEST_F(SteamStatsTest, TwoUploadsToAnUnknownBoardAreSentNewestFirstWithTheirOwnPostIds)
{
    StartReady();
    EXPECT_EQ(Call("steam_upload_score", {Text("hiscores"), MakeReal(20)}), 1.0);
    EXPECT_EQ(Call("steam_upload_score", {Text("hiscores"), MakeReal(10)}), 2.0);
    // The second upload joins the find already under way, so the library is asked for the board
    // once.
    EXPECT_EQ(library.findsAsked, std::vector<std::string>{"hiscores"});
    EXPECT_TRUE(library.uploads.empty());

    Step(); // the board is found; the queue goes out
    EXPECT_EQ(TakeLog(), "found leaderboard: hiscores\n"
                         "Sending queued LB post: hiscores, 10 \n"
                         "Sending queued LB post: hiscores, 20 \n");
    // The order matters for the results below: 10 goes first and is the user's first score, then
    // 20 beats it, so both report an update. Sent the other way round, 10 would not have replaced
    // 20.
    ASSERT_EQ(library.uploads.size(), 2u);
    EXPECT_EQ(library.uploads[0].score, 10);
    EXPECT_EQ(library.uploads[1].score, 20);

    Step(); // the two results
    EXPECT_EQ(TakeLog(), "uploaded score 10 to lb hiscores - score was updated\n"
                         "uploaded score 20 to lb hiscores - score was updated\n");
    const auto events = SteamEvents();
    ASSERT_EQ(events.size(), 2u);
    for (const SeenAsyncEvent& event : events) {
        EXPECT_EQ(event.Text("event_type"), "leaderboard_upload");
        EXPECT_EQ(event.Text("lb_name"), "hiscores");
        EXPECT_EQ(event.Real("success"), 1.0);
        EXPECT_EQ(event.Real("updated"), 1.0);
        // Uploads are matched by "post_id"; the "id" key, which download events carry, must be
        // absent here.
        EXPECT_EQ(event.reals.count("id"), 0u);
    }
    // Each result carries the post id its call answered.
    std::map<double, double> scoreByPost;
    // Indexing by post id keeps this check free of the event order: call 1 sent 20 and call 2 sent
    // 10, although 10 went out first.
    for (const SeenAsyncEvent& event : events)
        scoreByPost[event.Real("post_id")] = event.Real("score");
    EXPECT_EQ(scoreByPost, (std::map<double, double>{{1.0, 20.0}, {2.0, 10.0}}));

    // The board is known now: a lower score goes out at once and keeps the
    // better one.
    EXPECT_EQ(Call("steam_upload_score", {Text("hiscores"), MakeReal(5)}), 3.0);
    // Checked before the next Step: with the board known, the call itself hands the score to the
    // library and nothing is queued.
    EXPECT_EQ(library.uploads.size(), 3u);
    Step();
    EXPECT_EQ(TakeLog(), "uploaded score 5 to lb hiscores - score was not updated\n");
    EXPECT_EQ(SteamEvents().back().Real("updated"), 0.0);
}

// The buffer's write position, not its capacity, sets how many bytes go along. They are packed
// into 32-bit words, since the library takes score details as an array of int32.
TEST_F(SteamStatsTest, UploadDetailsComeFromTheBufferUpToItsPositionAndAtMost256Bytes)
{
    StartReady();
    // Makes the board known beforehand, so that each upload in the loop reaches the library during
    // its call and no Step is needed.
    EXPECT_EQ(Call("steam_create_leaderboard", {Text("hiscores"), MakeReal(2), MakeReal(1)}), 1.0);
    Step();
    TakeLog();
    struct Case
    {
        int32_t bytes;
        // The expected count is the byte count, capped at 256, divided by 4 and rounded up: 300
        // gives 64 words and 5 gives 2.
        size_t words;
        const char* log;
    };
    const Case cases[] = {
        {300, 64, "steam_upload_score_buffer: requested upload of 300 bytes was truncated to max of 256 bytes\n"},
        {256, 64, ""},
        {5, 2, ""},
        {0, 0, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.bytes);
        const int32_t buffer = BufferOfBytes(c.bytes);
        // Earlier cases left their upload here; without clearing, the size check and index 0 below
        // would look at an old one.
        library.uploads.clear();
        EXPECT_GE(Call("steam_upload_score_buffer", {Text("hiscores"), MakeReal(1), MakeReal(buffer)}), 1.0);
        EXPECT_EQ(TakeLog(), c.log);
        ASSERT_EQ(library.uploads.size(), 1u);
        const std::vector<int32_t>& details = library.uploads[0].details;
        ASSERT_EQ(details.size(), c.words);
        // Little-endian words of bytes 1, 2, 3, ...; the last padded with 0.
        for (size_t w = 0; w < details.size(); w++) {
            // For 5 bytes, word 0 is 0x04030201 and word 1 is 0x00000005, its three missing bytes
            // staying 0. In the longest cases the byte at index 255 is 0 again, because 256 & 0xFF
            // is 0.
            uint32_t expected = 0;
            for (uint32_t b = 0; b < 4; b++) {
                const uint32_t index = static_cast<uint32_t>(w) * 4 + b;
                if (index < static_cast<uint32_t>(c.bytes))
                    expected |= ((index + 1) & 0xFF) << (8 * b);
            }
            EXPECT_EQ(static_cast<uint32_t>(details[w]), expected) << w;
        }
        Buffer_Free(buffer);
    }
    // A buffer id that doesn't exist costs only the details: the score is still sent and a post id
    // answered.
    EXPECT_GE(Call("steam_upload_score_buffer", {Text("hiscores"), MakeReal(1), MakeReal(77)}), 1.0);
    EXPECT_EQ(TakeLog(), "buffer index 77 does not exist - no data will be uploaded\n");
    EXPECT_TRUE(library.uploads.back().details.empty());
}

// Covers the whole way of a download: the id is answered at once, the request waits for the board,
// and the event delivers the entries as JSON text that must stay parseable whatever a player is
// called.
TEST_F(SteamStatsTest, ADownloadOf150EntriesReports100WithNamesEscapedAndDetailsInBase64)
{
    fakesteam::Board& board = fakesteam::FakeSteam_AddBoard("hiscores");
    // Player 1000 + i scores 500 - i, so rank, score and name can be worked out from one another:
    // the last reported entry, i = 99, is player1099 with 401 at rank 100.
    for (int32_t i = 0; i < 150; i++)
        board.entries.push_back({1000u + static_cast<uint64_t>(i), 500 - i, {}});
    board.entries[0].details = {0x04030201, 0x05};
    // resize keeps the two words set above and fills the other 68 with 7, which gives the third
    // word seen in the base64 text.
    board.entries[0].details.resize(70, 7); // more than the 64 words kept
    // One name with the three kinds of character JSON needs escaped: a quote, a backslash and a
    // control character.
    library.personaNames[1000] = "Ann \"the\\ best\"\x01";
    StartReady();

    const int32_t before = AsyncRequests.AsyncRequestNextId;
    const double id = Call("steam_download_scores", {Text("hiscores"), MakeReal(1), MakeReal(150)});
    // The answer is the counter's value before the call, and the call uses up exactly one id.
    EXPECT_EQ(id, before);
    EXPECT_EQ(AsyncRequests.AsyncRequestNextId, before + 1);
    Step();
    EXPECT_TRUE(Contains(TakeLog(), "Sending queued LB get: hiscores, " + std::to_string(before) + ", 0, 1, 150 \n"));
    Step();
    EXPECT_EQ(TakeLog(), "got scores for lb:hiscores 100 entries\n");

    const auto events = SteamEvents();
    ASSERT_EQ(events.size(), 1u);
    const SeenAsyncEvent& event = events[0];
    EXPECT_EQ(event.Text("event_type"), "leaderboard_download");
    EXPECT_EQ(event.Real("id"), id);
    EXPECT_EQ(event.Real("status"), 0.0);
    EXPECT_EQ(event.Text("lb_name"), "hiscores");
    EXPECT_EQ(event.Real("num_entries"), 100.0);
    const std::string entries = event.Text("entries");
    EXPECT_EQ(Count(entries, "{ \"name\":"), 100u);
    // rfind with start position 0 can match only at the front, so this is a "starts with" test.
    // The data begins with bytes 01 02 03 04, 05 00 00 00, 07 00 00 00, which in base64 read
    // AQIDBAUAAAAHAAAA.
    EXPECT_EQ(entries.rfind("{\n\"entries\": [\n{ \"name\":\"Ann \\\"the\\\\ best\\\"\\u0001\" , \"score\":500 , "
                            "\"rank\":1, \"data\":\"AQIDBAUAAAAHAAAA",
                            0),
              0u)
        << entries.substr(0, 200);
    // An entry without details has no "data" key at all, rather than an empty one.
    EXPECT_TRUE(Contains(entries, ",\n{ \"name\":\"player1001\" , \"score\":499 , \"rank\":2 },\n"));
    EXPECT_TRUE(Contains(entries, "{ \"name\":\"player1099\" , \"score\":401 , \"rank\":100 }\n]}"));
    EXPECT_TRUE(std::none_of(entries.begin(), entries.end(),
                             [](char c) { return static_cast<unsigned char>(c) < 0x20 && c != '\n'; }));
}

// A script waiting for a download must hear about the failure, so it gets an event with status -1.
// The upload queued on the same board is dropped without one, although its call had answered a
// post id.
TEST_F(SteamStatsTest, ABoardThatDoesNotExistFailsItsDownloadsAndDropsItsUploads)
{
    StartReady();
    const double id = Call("steam_download_friends_scores", {Text("nothere")});
    EXPECT_GE(id, 0.0);
    EXPECT_EQ(Call("steam_upload_score", {Text("nothere"), MakeReal(3)}), 1.0);
    Step();
    EXPECT_EQ(TakeLog(), "Failed to find leaderboard \"nothere\"\n");
    const auto events = SteamEvents();
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(events[0].Text("event_type"), "leaderboard_download");
    EXPECT_EQ(events[0].Real("id"), id);
    EXPECT_EQ(events[0].Real("status"), -1.0);
    EXPECT_EQ(events[0].Real("num_entries"), 0.0);
    // On failure "lb_name" and "entries" are the number 0 instead of texts, so a script has to
    // look at the status first.
    EXPECT_EQ(events[0].Real("lb_name"), 0.0);
    EXPECT_EQ(events[0].Real("entries"), 0.0);
    EXPECT_TRUE(library.uploads.empty());
    // Neither the board's row nor its queued requests may outlive the failed find.
    EXPECT_EQ(SteamLeaderboard_RowCount(), 0);
    EXPECT_EQ(SteamLeaderboard_QueuedCount(), 0);
}

TEST_F(SteamStatsTest, ADownloadLostOnTheWayReportsFailureAndTheNextOneGoesStraightOut)
{
    fakesteam::FakeSteam_AddBoard("hiscores").entries.push_back({5, 10, {}});
    library.downloadIoFailures = 1;
    StartReady();
    EXPECT_EQ(Call("steam_create_leaderboard", {Text("hiscores"), MakeReal(1), MakeReal(1)}), 1.0);
    Step();
    TakeLog();
    // The board is known: the download is asked for at once.
    const double lost = Call("steam_download_scores_around_user", {Text("hiscores"), MakeReal(-1), MakeReal(1)});
    ASSERT_EQ(library.downloads.size(), 1u);
    // A download around the user is request type 1 and takes a range relative to the user, so a
    // negative start is legal and must be passed on unchanged.
    EXPECT_EQ(library.downloads[0].requestType, 1);
    EXPECT_EQ(library.downloads[0].start, -1);
    Step();
    EXPECT_EQ(TakeLog(), "Download leaderboard scores: IO Failure\n");
    const double found = Call("steam_download_scores", {Text("hiscores"), MakeReal(1), MakeReal(10)});
    EXPECT_NE(found, lost);
    Step();
    const auto events = SteamEvents();
    ASSERT_EQ(events.size(), 2u);
    for (const SeenAsyncEvent& event : events) {
        // Events are told apart by id and not by position, so the check holds in either order.
        const bool first = event.Real("id") == lost;
        EXPECT_EQ(event.Real("status"), first ? -1.0 : 0.0);
        EXPECT_EQ(event.Real("num_entries"), first ? 0.0 : 1.0);
    }
    // As the two ids differ, this sum holds only if each of them has exactly one event; the same
    // event twice would give 2 * lost or 2 * found.
    EXPECT_EQ(events[0].Real("id") + events[1].Real("id"), lost + found);
}

TEST_F(SteamStatsTest, AFindLostOnTheWayIsAskedAgain)
{
    // Two lost finds need three ticks: the first two each fail and ask again, the third finds the
    // board and sends the upload that stayed queued meanwhile. That makes three finds for one
    // script call.
    library.findIoFailures = 2;
    StartReady();
    EXPECT_EQ(Call("steam_upload_score", {Text("hiscores"), MakeReal(3)}), 1.0);
    Step();
    EXPECT_EQ(TakeLog(), "IO Error finding leaderboard \"hiscores\" - retrying\n");
    Step();
    Step();
    EXPECT_EQ(library.findsAsked.size(), 3u);
    ASSERT_EQ(library.uploads.size(), 1u);
    EXPECT_EQ(library.uploads[0].score, 3);
}

TEST_F(SteamStatsTest, CreatingABoardAsksOnceAndLongNamesAreCutAt127Bytes)
{
    StartReady();
    const std::string longName(300, 'b');
    EXPECT_EQ(Call("steam_create_leaderboard", {Text(longName.c_str()), MakeReal(2), MakeReal(3)}), 1.0);
    // The repeated call still answers 1, but the board's find is already pending, so no second one
    // is sent.
    EXPECT_EQ(Call("steam_create_leaderboard", {Text(longName.c_str()), MakeReal(2), MakeReal(3)}), 1.0);
    ASSERT_EQ(library.findsAsked.size(), 1u);
    EXPECT_EQ(library.findsAsked[0], std::string(127, 'b'));
    Step();
    // Checked with count first, because operator[] on the next lines would create a missing board
    // and hide the failure.
    ASSERT_EQ(library.boards.count(std::string(127, 'b')), 1u);
    EXPECT_EQ(library.boards[std::string(127, 'b')].sortMethod, 2);
    EXPECT_EQ(library.boards[std::string(127, 'b')].displayType, 3);

    // A name that differs only past the cut is the same board.
    EXPECT_EQ(Call("steam_upload_score", {Text(std::string(200, 'b').c_str()), MakeReal(1)}), 1.0);
    // The 200-character name is cut to the same 127 as the 300-character one and so hits the
    // existing row: no new find, and the upload leaves at once.
    EXPECT_EQ(library.findsAsked.size(), 1u);
    EXPECT_EQ(library.uploads.size(), 1u);
    EXPECT_EQ(SteamLeaderboard_RowCount(), 1);
}

TEST_F(SteamStatsTest, BoardCallsNeedALoggedOnUser)
{
    StartReady();
    // Logged off only after the statistics arrived, so the missing log-on is the one reason left
    // for a refusal.
    library.loggedOn = false;
    // Creating a board answers 0 when refused, while uploads and downloads answer -1, since those
    // otherwise answer ids.
    EXPECT_EQ(Call("steam_create_leaderboard", {Text("hiscores"), MakeReal(1), MakeReal(1)}), 0.0);
    EXPECT_EQ(TakeLog(), "Create leaderboard failed: must be logged on\n");
    EXPECT_EQ(Call("steam_upload_score", {Text("hiscores"), MakeReal(1)}), -1.0);
    EXPECT_EQ(TakeLog(), "Upload score failed: must be logged on\n");
    const int32_t before = AsyncRequests.AsyncRequestNextId;
    EXPECT_EQ(Call("steam_download_scores_around_user", {Text("hiscores"), MakeReal(-2), MakeReal(2)}), -1.0);
    EXPECT_EQ(TakeLog(), "Download scores failed: must be logged on\n");
    // A refused download must not use up an asynchronous id, as no event would ever carry it.
    EXPECT_EQ(AsyncRequests.AsyncRequestNextId, before);
    EXPECT_TRUE(library.findsAsked.empty());
}

// Calls the formatter directly, without the fixture, since it depends on its arguments alone.
TEST(SteamLeaderboardJson, EntriesAreObjectsSeparatedByCommaAndLineBreak)
{
    // With a count of 0 the pointer isn't read, so null is accepted and the result is still a
    // complete JSON object.
    EXPECT_EQ(SteamLeaderboard_EntriesJson(nullptr, 0), "{\n\"entries\": [\n]}");
    const int32_t details[] = {0x04030201, 0x05};
    // The two detail words make 8 bytes, which base64 turns into 12 characters ending in one "=".
    // The second entry has null details and a count of 0 and so loses its "data" key; its score
    // shows that the sign is kept.
    const LeaderboardEntryText entries[] = {{"a\tb", 7, 1, details, 2}, {"c", -3, 2, nullptr, 0}};
    EXPECT_EQ(SteamLeaderboard_EntriesJson(entries, 2),
              "{\n\"entries\": [\n"
              "{ \"name\":\"a\\u0009b\" , \"score\":7 , \"rank\":1, \"data\":\"AQIDBAUAAAA=\" },\n"
              "{ \"name\":\"c\" , \"score\":-3 , \"rank\":2 }\n"
              "]}");
}
