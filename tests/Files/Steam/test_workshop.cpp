// Workshop items and queries against the stand-in library.
#include "SteamFixture.h"

#include "Files/Code/Code_Array.h"
#include "Files/IO/IO_Async.h"
#include "Files/Steam/Steam_Callback.h"
#include "Files/Steam/Steam_Workshop.h"
#include "Files/Storage/Storage_LoadSave.h"
#include "Files/Support/Support_DsList.h"
#include "Files/Support/Support_DsMap.h"

#include <filesystem>
#include <fstream>

using namespace test;

namespace {

// Script integers are signed, so an id with its top bit set becomes negative; the 64 bits
// themselves stay the same and convert back without loss.
ScriptValue Id64(uint64_t value)
{
    return MakeInt64(static_cast<int64_t>(value));
}

// An array value whose first row holds `elements` (taken over).
ScriptValue ArrayOf(std::vector<ScriptValue> elements)
{
    ScriptValue value;
    value.kind = VALUE_ARRAY;
    value.arr = ScriptArray_New(&value);
    for (size_t i = 0; i < elements.size(); i++) {
        ArraySetElement(&value, elements[i], static_cast<int32_t>(i));
        // The array keeps its own hold on what was stored, so the helper gives up the one it was
        // passed. This is what makes `elements` "taken over": the caller must not release them
        // again.
        ReleaseValue(&elements[i]);
    }
    // The array was created with the address of this local as its owner. That address means
    // nothing after the return, so the owner is cleared.
    value.arr->owner = nullptr;
    return value;
}

// The value stored under `key` in a map (Undefined when absent).
ScriptValue MapValue(int32_t map, const char* key)
{
    CDS_Map* m = DS_Map_Get(map);
    if (m == nullptr)
        return MakeUndefined();
    ScriptValue name = MakeString(key);
    DsMapEntry* entry = m->Find(name);
    // The key is a temporary string made for the lookup and has to be released whether or not the
    // entry was found. The value returned still belongs to the map: the callers here just read it,
    // while the map is alive, and don't release it.
    ReleaseValue(&name);
    return entry != nullptr ? entry->value : MakeUndefined();
}

// Ids must be stored as int64: a Steam id such as 0x0110000100001234 lies above 2^53, where a Real
// can no longer hold every integer. A wrong kind is recorded as a test failure, and 0 is returned
// so that recording can go on.
int64_t MapInt64(int32_t map, const char* key)
{
    ScriptValue value = MapValue(map, key);
    EXPECT_EQ(value.Kind(), VALUE_INT64) << key;
    return value.Kind() == VALUE_INT64 ? value.i64 : 0;
}

// What one query or details event carried beyond reals and texts.
struct ItemSeen
{
    // The ids are int64 values or sit in maps nested in the results list, so they have to be
    // copied out while the event runs.
    int64_t id = 0;
    std::string title;
    double accountOwner = 0;
    int64_t steamOwner = 0;
    int64_t handleFile = 0;
};

// Adds to the file fixture a folder for installed items and a recorder that looks into events
// while they are being delivered.
class SteamWorkshopTest : public SteamFilesTest
{
protected:
    // An installed item with its folder made on disk.
    std::string InstallItem(PublishedFileId_t id, const std::string& name, uint32_t state = 0)
    {
        const std::string folder = items.File(name);
        std::filesystem::create_directories(folder);
        // operator[] creates the item on first use, so this both installs new items and overwrites
        // known ones. It doesn't touch the whitelist: adding the folder is the work of the code
        // under test.
        fakesteam::Item& item = library.items[id];
        item.installed = true;
        item.folder = folder;
        item.state = state;
        item.sizeOnDisk = 4096;
        return folder;
    }
    // Every prefix entry of the read whitelist.
    std::vector<std::string> ReadPrefixes() const
    {
        // Whole-file entries are left out, so tests can compare the list exactly with the item
        // folders they expect.
        std::vector<std::string> prefixes;
        for (const PathList::Entry& entry : PathWhitelist.ReadPathList.entries)
            if (entry.prefix)
                prefixes.push_back(entry.path);
        return prefixes;
    }
    // Records, during each event, the int64 keys and the results list.
    void RecordDuring()
    {
        // The hook captures this fixture and adds one element to each of the four vectors per
        // event, so index n in any of them speaks of the n-th event after the call.
        Game().during = [this](const SeenAsyncEvent& event) {
            ScriptValue list = MapValue(event.map, "results_list");
            // Kind() gives the plain type while the raw `kind` field also holds mark bits. A list
            // is thus a Real, its id, that carries the list mark; a missing key is Undefined and
            // counts as no list.
            hadList.push_back(list.Kind() == VALUE_REAL && (list.kind & VALUE_MARK_LIST) != 0);
            std::vector<ItemSeen> seen;
            if (hadList.back()) {
                // Inside this block the name hides the fixture's `results`; the push_back after
                // the block means the member again.
                CDS_List* results = DsListTable().Get(static_cast<int32_t>(list.real));
                for (int32_t i = 0; results != nullptr && i < results->Size(); i++) {
                    const ScriptValue* element = results->GetItem(i);
                    EXPECT_NE(element->kind & VALUE_MARK_MAP, 0u);
                    const auto item = static_cast<int32_t>(element->real);
                    std::map<std::string, double> reals;
                    std::map<std::string, std::string> texts;
                    SnapshotMap(item, &reals, &texts);
                    // A missing title or owner turns into an empty text or 0 through operator[],
                    // and so shows up in the test's comparison instead of stopping the recording.
                    seen.push_back({MapInt64(item, "published_file_id"), texts["title"], reals["account_id_owner"],
                                    MapInt64(item, "steam_id_owner"), MapInt64(item, "handle_file")});
                }
            }
            results.push_back(seen);
            ScriptValue published = MapValue(event.map, "published_file_id");
            // -1 stands for an event without an int64 "published_file_id", which keeps the vector
            // in step with the events.
            publishedIds.push_back(published.Kind() == VALUE_INT64 ? published.i64 : -1);
            // Asks whether the probe path is readable at this very moment, which shows if the
            // whitelist was extended before the event ran rather than after it.
            whitelistedDuring.push_back(!MapBundlePath(probe.c_str()).empty());
        };
    }

    TempDir items; // where installed items live
    // Path looked up during each event; a test sets it before the events arrive.
    std::string probe;
    std::vector<bool> hadList;
    std::vector<std::vector<ItemSeen>> results;
    std::vector<int64_t> publishedIds;
    std::vector<bool> whitelistedDuring;
};

} // namespace

// Builtins that answer handles fail with an int64 -1 and the others with a Real -1. A script
// compares or stores the value by type, so the kind is checked along with the number.
TEST_F(SteamWorkshopTest, EveryWorkshopBuiltinAnswersItsDefaultWhileTheLayerIsOffOrTheCallIsWrong)
{
    struct Case
    {
        const char* name;
        std::vector<ScriptValue> args;
        bool int64Default;
    };
    // A function rather than a list, because each run of the check moves the arguments away;
    // calling it builds new ones, arrays and strings included.
    const auto cases = [] {
        return std::vector<Case>{
            {"steam_ugc_create_item", {MakeReal(480), MakeReal(0)}, false},
            {"steam_ugc_start_item_update", {MakeReal(480), Id64(5)}, true},
            {"steam_ugc_set_item_title", {Id64(1), Text("t")}, false},
            {"steam_ugc_set_item_tags", {Id64(1), ArrayOf({Text("a")})}, false},
            {"steam_ugc_submit_item_update", {Id64(1), Text("note")}, false},
            {"steam_ugc_get_item_update_progress", {Id64(1), MakeReal(-1)}, false},
            {"steam_ugc_subscribe_item", {Id64(1)}, false},
            {"steam_ugc_num_subscribed_items", {}, false},
            {"steam_ugc_get_subscribed_items", {MakeReal(-1)}, false},
            {"steam_ugc_get_item_install_info", {Id64(1), MakeReal(-1)}, false},
            {"steam_ugc_request_item_details", {Id64(1), MakeReal(0)}, false},
            {"steam_ugc_download", {Id64(1), Text("x")}, false},
            {"steam_ugc_create_query_user", {MakeReal(0), MakeReal(0), MakeReal(0), MakeReal(1)}, true},
            {"steam_ugc_create_query_all_ex", {MakeReal(0), MakeReal(0), MakeReal(1), MakeReal(0), MakeReal(1)}, true},
            {"steam_ugc_query_set_search_text", {Id64(1), Text("x")}, false},
            {"steam_ugc_send_query", {Id64(1)}, false},
        };
    };
    auto check = [&](const char* what) {
        SCOPED_TRACE(what);
        for (Case& c : cases()) {
            ScriptValue result = CallBuiltinNamed(c.name, std::move(c.args));
            if (c.int64Default) {
                EXPECT_EQ(result.Kind(), VALUE_INT64) << c.name;
                EXPECT_EQ(result.i64, -1) << c.name;
            } else {
                EXPECT_EQ(result.Kind(), VALUE_REAL) << c.name;
                EXPECT_EQ(result.real, -1.0) << c.name;
            }
            ReleaseValue(&result);
        }
    };
    // With an application id of 0 the layer stays off. The calls must then answer their defaults
    // without reporting an error, so that a game runs unchanged without Steam.
    library.appId = 0;
    Start(0);
    check("layer off");
    EXPECT_EQ(Reported(), "");

    // Ends the first run's state so that the layer can be started again, this time switched on.
    Steam_NewRun();
    library.appId = TEST_APP_ID;
    StartQuiet();
    // A Real where an int64 is asked for, and a missing argument.
    EXPECT_EQ(Call("steam_ugc_subscribe_item", {MakeReal(5)}), -1.0);
    EXPECT_TRUE(Contains(Reported(), "Illegal argument type")) << Reported();
    // Three arguments instead of four: even a call refused for its count keeps the int64 kind of
    // its default.
    ScriptValue handle = CallBuiltinNamed("steam_ugc_create_query_user", {MakeReal(0), MakeReal(0), MakeReal(0)});
    EXPECT_EQ(handle.Kind(), VALUE_INT64);
    EXPECT_EQ(handle.i64, -1);
    EXPECT_TRUE(Contains(Reported(), "Illegal argument count")) << Reported();
    // The refusals come before the library: no subscription and no query was made.
    EXPECT_TRUE(library.subscribeCalls.empty());
    EXPECT_TRUE(library.queries.empty());
}

TEST_F(SteamWorkshopTest, ItemTagsAreTheTextsOfTheFirstRowAndAnArrayWithoutTextsMakesNoCall)
{
    StartQuiet();
    ScriptValue update = CallBuiltinNamed("steam_ugc_start_item_update", {MakeReal(480), Id64(9)});
    ASSERT_EQ(update.Kind(), VALUE_INT64);
    const auto handle = static_cast<UGCUpdateHandle_t>(update.i64);
    // Checked before operator[] is used on the handle, which would otherwise create an empty
    // update and hide a wrong one.
    ASSERT_EQ(library.updates.count(handle), 1u);
    EXPECT_EQ(library.updates[handle].item, 9u);

    // Numbers aren't converted to tags. With no text left, in an array of numbers as in an empty
    // one, the call answers 0 and the library isn't asked, so the item's present tags can't be
    // wiped by accident.
    EXPECT_EQ(Call("steam_ugc_set_item_tags", {update, ArrayOf({MakeReal(1), MakeReal(2)})}), 0.0);
    EXPECT_EQ(Call("steam_ugc_set_item_tags", {update, ArrayOf({})}), 0.0);
    EXPECT_EQ(library.setItemTagsCalls, 0);

    EXPECT_EQ(Call("steam_ugc_set_item_tags", {update, ArrayOf({Text("maps"), MakeReal(3), Text("hard")})}), 1.0);
    EXPECT_EQ(library.setItemTagsCalls, 1);
    // The number between the two texts is skipped and the order of the rest is kept.
    EXPECT_EQ(library.updates[handle].tags, (std::vector<std::string>{"maps", "hard"}));

    EXPECT_EQ(Call("steam_ugc_set_item_title", {update, Text("Cave")}), 1.0);
    EXPECT_EQ(Call("steam_ugc_set_item_description", {update, Text("Dark")}), 1.0);
    EXPECT_EQ(Call("steam_ugc_set_item_visibility", {update, MakeReal(2)}), 1.0);
    EXPECT_EQ(library.updates[handle].title, "Cave");
    EXPECT_EQ(library.updates[handle].description, "Dark");
    EXPECT_EQ(library.updates[handle].visibility, 2);
    // A refusal by the library itself comes back as 0, unlike the -1 for wrong arguments.
    library.updateFieldsAccepted = false;
    EXPECT_EQ(Call("steam_ugc_set_item_title", {update, Text("Other")}), 0.0);
}

TEST_F(SteamWorkshopTest, UpdateProgressNamesEveryStatusAndAnyOtherIsUnknown)
{
    StartQuiet();
    ScriptValue update = CallBuiltinNamed("steam_ugc_start_item_update", {MakeReal(480), Id64(3)});
    // A reference into the library's own record, so changing it in the loop changes what the next
    // progress call reports.
    fakesteam::Update& record = library.updates[static_cast<UGCUpdateHandle_t>(update.i64)];
    record.processed = 300;
    record.total = 1000;
    const int32_t map = DS_Map_New();
    // This key must be gone after the first call: the map is emptied before it is filled, and the
    // comparison of the complete map below would fail on a leftover.
    DS_Map_AddReal(map, "stale", 1);
    // 0 to 5 are the named states; 9 and -1 lie beyond either end and make sure that an unexpected
    // status becomes a word and not a read outside a table.
    const std::vector<std::pair<int32_t, std::string>> cases = {
        {0, "Invalid"},
        {1, "PreparingConfig"},
        {2, "PreparingContent"},
        {3, "UploadingContent"},
        {4, "UploadingPreviewFile"},
        {5, "CommittingChanges"},
        {9, "unknown"},
        {-1, "unknown"},
    };
    for (const auto& [status, text] : cases) {
        record.status = status;
        EXPECT_EQ(Call("steam_ugc_get_item_update_progress", {update, MakeReal(map)}), 1.0);
        std::map<std::string, double> reals;
        std::map<std::string, std::string> texts;
        SnapshotMap(map, &reals, &texts);
        EXPECT_EQ(texts["status_string"], text) << status;
        EXPECT_EQ(reals, (std::map<std::string, double>{
                             {"status_code", status}, {"bytes_processed", 300}, {"bytes_total", 1000}}));
    }
    // No map: answered all the same.
    EXPECT_EQ(Call("steam_ugc_get_item_update_progress", {update, MakeReal(-1)}), 1.0);
    DS_Map_DestroyId(map);
}

TEST_F(SteamWorkshopTest, SubscribedItemsRefillAListAndANegativeListIdTouchesNothing)
{
    // The middle id is far above 2^53, so it would come back changed if the list held Reals
    // instead of int64 values.
    library.subscribed = {11, 0x7000000000000001ull, 13};
    StartQuiet();
    const int32_t list = DS_List_New();
    DS_List_AddInt64(list, 99);
    // A bystander: a call with a bad list id, or with the other list's id, must leave its single
    // element alone.
    const int32_t other = DS_List_New();
    DS_List_AddInt64(other, 98);

    // -1 answers 0 although three items are subscribed, because the answer is the number of ids
    // written to the list.
    EXPECT_EQ(Call("steam_ugc_get_subscribed_items", {MakeReal(-1)}), 0.0);
    EXPECT_EQ(DsListTable().Get(list)->Size(), 1);
    EXPECT_EQ(DsListTable().Get(other)->Size(), 1);

    EXPECT_EQ(Call("steam_ugc_num_subscribed_items"), 3.0);
    EXPECT_EQ(Call("steam_ugc_get_subscribed_items", {MakeReal(list)}), 3.0);
    CDS_List* items = DsListTable().Get(list);
    // 3 and not 4: the old 99 is removed before the ids are added.
    ASSERT_EQ(items->Size(), 3);
    for (int32_t i = 0; i < 3; i++) {
        EXPECT_EQ(items->GetItem(i)->Kind(), VALUE_INT64);
        EXPECT_EQ(static_cast<uint64_t>(items->GetItem(i)->i64), library.subscribed[static_cast<size_t>(i)]);
    }
    library.subscribed.clear();
    EXPECT_EQ(Call("steam_ugc_get_subscribed_items", {MakeReal(list)}), 0.0);
    // No subscriptions still means a refill, so the list ends up empty instead of keeping the
    // previous ids.
    EXPECT_EQ(items->Size(), 0);
    EXPECT_EQ(DsListTable().Get(other)->Size(), 1);
    DS_List_Destroy(list);
    DS_List_Destroy(other);
}

// At start-up the layer goes through the subscribed items and opens the installed ones' folders to
// the game's file functions, which otherwise can't reach paths outside the game's own areas.
TEST_F(SteamWorkshopTest, StartUpWhitelistsEverySubscribedItemsFolderForReadingOnly)
{
    const std::string plain = InstallItem(1, "item1");
    const std::string legacy = InstallItem(2, "legacy", STEAM_ITEM_STATE_LEGACY);
    // A legacy item names a single file instead of a folder, so the entry expected below is the
    // folder that holds this file.
    library.items[2].folder = legacy + "/old.bin";
    // Counted in "Found 3 subscribed items", but without a folder it adds no entry.
    library.items[3] = {}; // subscribed, not installed
    library.subscribed = {1, 2, 3};
    std::ofstream(plain + "/level.txt") << "L";
    // "item10" begins with "item1". The slash that ends each entry is what keeps this neighbour
    // out: "item1/" is no prefix of "item10/level.txt".
    std::filesystem::create_directories(items.File("item10"));
    std::ofstream(items.File("item10/level.txt")) << "X";

    StartQuiet();
    EXPECT_TRUE(Contains(startLog, "Found 3 subscribed items\n")) << startLog;
    EXPECT_TRUE(Contains(startLog, "Adding Workshop Item to whitelist: " + plain + "\n")) << startLog;
    EXPECT_TRUE(Contains(startLog, "Adding Workshop Item to whitelist: " + legacy + "/\n")) << startLog;
    // Item 2 stands ahead of item 1: the entry added last comes first in the list.
    EXPECT_EQ(ReadPrefixes(), (std::vector<std::string>{legacy + "/", plain + "/"}));

    // Inside the folder a file reads by its full path; a folder whose name
    // merely begins the same does not, and nothing becomes writable.
    EXPECT_EQ(MapBundlePath((plain + "/level.txt").c_str()), plain + "/level.txt");
    EXPECT_EQ(MapBundlePath(items.File("item10/level.txt").c_str()), "");
    // An empty result means that the path may not be written: the entry exists in the read list
    // alone.
    EXPECT_EQ(MapSavePath((plain + "/level.txt").c_str()), "");
    // The same question asked through a script builtin, to show that the file functions really use
    // the whitelist.
    ScriptValue exists = CallBuiltinNamed("file_exists", {Text((plain + "/level.txt").c_str())});
    EXPECT_EQ(exists.real, 1.0);
}

// A whitelist entry opens a whole directory tree, so a folder has to be absolute and must not
// contain steps upward; the check is made on the text before the entry is added.
TEST_F(SteamWorkshopTest, InstallFoldersThatAreRelativeOrClimbAreRefusedAndLogged)
{
    struct Case
    {
        std::string folder;
        bool legacy;
        std::string entry; // empty: refused
    };
    const std::string base = items.Path().string();
    // Accepted folders come out in one form: a missing end slash is added (a), a present one isn't
    // doubled (b), "." steps vanish (c), and a legacy path loses its file name (e). The legacy
    // "file.bin" has no directory left after that cut and is refused. ".." is refused at the front
    // as well as after another folder.
    const std::vector<Case> cases = {
        {base + "/a", false, base + "/a/"},
        {base + "/b/", false, base + "/b/"},
        {base + "/c/./d", false, base + "/c/d/"},
        {base + "/e/file.bin", true, base + "/e/"},
        {"relative/item", false, ""},
        {"", false, ""},
        {"file.bin", true, ""},
        {base + "/../escape", false, ""},
        {base + "/f/../../g", false, ""},
    };
    StartQuiet();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.folder);
        // Without the reset an entry from the previous case would still be there and spoil the
        // exact comparison of the list.
        PathWhitelist_Reset();
        TakeLog();
        EXPECT_EQ(SteamWorkshop_WhitelistFolder(c.folder.c_str(), c.legacy), !c.entry.empty());
        if (c.entry.empty()) {
            EXPECT_TRUE(ReadPrefixes().empty());
            // The folder is logged as the library gave it, not in its tidied form, so the line can
            // be matched to the item.
            EXPECT_EQ(TakeLog(), "Workshop item folder refused: " + c.folder + "\n");
        } else {
            EXPECT_EQ(ReadPrefixes(), std::vector<std::string>{c.entry});
        }
    }
    // A folder already covered is not added again.
    PathWhitelist_Reset();
    EXPECT_TRUE(SteamWorkshop_WhitelistFolder((base + "/a").c_str(), false));
    TakeLog();
    // The "/a/" entry already covers this folder. The answer is true, as the folder is readable,
    // but neither a log line nor a second entry is made.
    EXPECT_TRUE(SteamWorkshop_WhitelistFolder((base + "/a/inner").c_str(), false));
    EXPECT_EQ(TakeLog(), "");
    EXPECT_EQ(ReadPrefixes().size(), 1u);
}

TEST_F(SteamWorkshopTest, AnItemInstalledWhileTheGameRunsIsReadableBeforeItsEventRuns)
{
    StartQuiet();
    // Installed after the start, so the start-up scan can't have seen it; only the installed
    // notice can open the folder. The id needs more than 32 bits on purpose.
    const std::string folder = InstallItem(0x100000021ull, "fresh");
    probe = folder + "/map.txt";
    std::ofstream(probe) << "M";
    RecordDuring();
    EXPECT_EQ(MapBundlePath(probe.c_str()), "");

    // A notice for another application comes first and must do nothing at all: no event and no
    // whitelist entry, even though the item it names exists and is installed.
    ItemInstalled_t other;
    other.appId = TEST_APP_ID + 1;
    other.publishedFileId = 0x100000021ull;
    fakesteam::FakeSteam_QueueCallback(STEAM_CALLBACK_ITEM_INSTALLED, &other, sizeof(other));
    Step();
    EXPECT_TRUE(SteamEvents().empty());
    EXPECT_EQ(MapBundlePath(probe.c_str()), "");

    ItemInstalled_t record;
    record.appId = TEST_APP_ID;
    record.publishedFileId = 0x100000021ull;
    fakesteam::FakeSteam_QueueCallback(STEAM_CALLBACK_ITEM_INSTALLED, &record, sizeof(record));
    TakeLog();
    Step();
    // The log shows just the low 32 bits in hexadecimal: 0x100000021 is printed as 21. The event
    // has to carry the full id, which is checked at the end.
    EXPECT_EQ(TakeLog(), "SteamUGC - an item was installed (21)\nAdding Workshop Item to whitelist: " + folder + "\n");
    const auto events = SteamEvents();
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(events[0].Text("event_type"), "ugc_item_installed");
    // Readable during the event itself: a script will open the new files right in its handler, so
    // the folder has to be added before the event is run.
    EXPECT_EQ(whitelistedDuring, std::vector<bool>{true});
    EXPECT_EQ(publishedIds, std::vector<int64_t>{0x100000021ll});
}

TEST_F(SteamWorkshopTest, SubscriptionNoticesAreLoggedAndPostedForThisApplicationOnly)
{
    StartQuiet();
    RecordDuring();
    RemoteStoragePublishedFileSubscribed_t subscribed;
    subscribed.publishedFileId = 31;
    subscribed.appId = TEST_APP_ID;
    RemoteStoragePublishedFileUnsubscribed_t unsubscribed;
    unsubscribed.publishedFileId = 32;
    unsubscribed.appId = TEST_APP_ID;
    RemoteStoragePublishedFileSubscribed_t foreign;
    foreign.publishedFileId = 33;
    // The third notice belongs to a different application; it must leave neither a log line nor an
    // event.
    foreign.appId = 7;
    fakesteam::FakeSteam_QueueCallback(STEAM_CALLBACK_PUBLISHED_FILE_SUBSCRIBED, &subscribed, sizeof(subscribed));
    fakesteam::FakeSteam_QueueCallback(STEAM_CALLBACK_PUBLISHED_FILE_UNSUBSCRIBED, &unsubscribed, sizeof(unsubscribed));
    fakesteam::FakeSteam_QueueCallback(STEAM_CALLBACK_PUBLISHED_FILE_SUBSCRIBED, &foreign, sizeof(foreign));
    TakeLog();
    Step();
    // The log follows the order of arrival, 31 then 32, while the events below come in the
    // opposite order.
    EXPECT_EQ(TakeLog(), "Steam UGC - an item was subscribed (31)\nSteam UGC - an item was unsubscribed (32)\n");
    // Events of one step come newest first.
    const auto events = SteamEvents();
    ASSERT_EQ(events.size(), 2u);
    EXPECT_EQ(events[0].Text("event_type"), "ugc_item_unsubscribed");
    EXPECT_EQ(events[1].Text("event_type"), "ugc_item_subscribed");
    EXPECT_EQ(publishedIds, (std::vector<int64_t>{32, 31}));
}

// These calls answer at once with an id, and the outcome follows as an event with the same id.
// Scripts tell their requests apart by it, so four requests in a single step must not get mixed
// up.
TEST_F(SteamWorkshopTest, AsynchronousCallsAnswerDistinctIdsThatTheirEventsCarry)
{
    StartQuiet();
    RecordDuring();
    library.legalAgreementRequired = true;
    const double create = Call("steam_ugc_create_item", {MakeReal(TEST_APP_ID), MakeReal(0)});
    // An item id above 32 bits, so that a cut on the way into the event would show.
    const double subscribe = Call("steam_ugc_subscribe_item", {Id64(0x500000001ull)});
    const double unsubscribe = Call("steam_ugc_unsubscribe_item", {Id64(8)});
    // Starting an update is synchronous: it answers the library's handle, not an asynchronous id.
    // The handle then has to be given to the submit call.
    ScriptValue update = CallBuiltinNamed("steam_ugc_start_item_update", {MakeReal(TEST_APP_ID), Id64(8)});
    const double submit = Call("steam_ugc_submit_item_update", {update, Text("first")});
    EXPECT_EQ(library.updates[static_cast<UGCUpdateHandle_t>(update.i64)].changeNote, "first");
    EXPECT_NE(create, subscribe);
    EXPECT_NE(subscribe, unsubscribe);
    EXPECT_NE(unsubscribe, submit);
    Step();

    ASSERT_EQ(SteamEvents().size(), 4u);
    const std::vector<std::pair<std::string, double>> expected = {
        {"ugc_create_item", create},
        {"ugc_subscribe_item", subscribe},
        {"ugc_unsubscribe_item", unsubscribe},
        {"ugc_update_item", submit},
    };
    for (const auto& [type, id] : expected) {
        SCOPED_TRACE(type);
        // Looked up by id instead of by position, since events of one step don't arrive in the
        // order of the calls.
        const SeenAsyncEvent event = Game().FindSeen(69, "id", id);
        EXPECT_EQ(event.Text("event_type"), type);
        EXPECT_EQ(event.Real("result"), 1.0);
    }
    // Creating and updating report the pending legal agreement; a script can then send the user to
    // accept it.
    EXPECT_EQ(Game().FindSeen(69, "id", create).Real("legal_agreement_required"), 1.0);
    EXPECT_EQ(Game().FindSeen(69, "id", submit).Real("legal_agreement_required"), 1.0);
    // Newest first: the update has no item id.
    EXPECT_EQ(publishedIds, (std::vector<int64_t>{-1, 8, 0x500000001ll, 5000}));

    // A result lost on the way reports 0; the rest of its record stays.
    library.ugcIoFailures = 1;
    Call("steam_ugc_subscribe_item", {Id64(44)});
    Step();
    // One event more than the four before: a lost result is still announced, with a result of 0,
    // so the script isn't left waiting.
    ASSERT_EQ(SteamEvents().size(), 5u);
    EXPECT_EQ(SteamEvents()[4].Real("result"), 0.0);
    EXPECT_EQ(publishedIds.back(), 44);

    // A zero call handle: the id is answered, no event ever comes, and no
    // handler is left waiting.
    library.zeroCallHandles = true;
    // Counts the handlers waiting for a result. With a zero handle nothing would ever complete
    // such a handler, so the count must be the same after the call.
    const int32_t live = SteamCallResultBase::LiveCount();
    EXPECT_GE(Call("steam_ugc_subscribe_item", {Id64(45)}), 0.0);
    EXPECT_EQ(SteamCallResultBase::LiveCount(), live);
    Step();
    EXPECT_EQ(SteamEvents().size(), 5u);
}

// Goes through a query's life: create it, set options, send it, read the results during the event,
// release the handle. The values differ from argument to argument so that two swapped ones are
// noticed.
TEST_F(SteamWorkshopTest, QueriesCarryTheirValuesAndReturnOneMapPerReadableResult)
{
    library.appId = TEST_APP_ID;
    // The account id is the low 32 bits of a Steam id, here 0x1234; the user query takes it from
    // the logged-on user.
    library.userSteamId = 0x0110000100001234ull;
    StartQuiet();
    ScriptValue query =
        CallBuiltinNamed("steam_ugc_create_query_user", {MakeReal(6), MakeReal(2), MakeReal(3), MakeReal(1)});
    ASSERT_EQ(query.Kind(), VALUE_INT64);
    const fakesteam::Query& user = library.queries[static_cast<UGCQueryHandle_t>(query.i64)];
    EXPECT_TRUE(user.user);
    EXPECT_EQ(user.accountId, 0x1234u);
    EXPECT_EQ(user.listOrQueryType, 6);
    EXPECT_EQ(user.matchType, 2);
    EXPECT_EQ(user.sortOrder, 3);
    EXPECT_EQ(user.page, 1u);
    // The short form has no application arguments: the creator is left at 0 and the consumer is
    // the running application.
    EXPECT_EQ(user.creatorApp, 0u);
    EXPECT_EQ(user.consumerApp, static_cast<AppId_t>(TEST_APP_ID));

    ScriptValue ex =
        CallBuiltinNamed("steam_ugc_create_query_user_ex", {MakeReal(1), MakeReal(4), MakeReal(5), MakeReal(2),
                                                            MakeReal(3000000000.0), MakeReal(10), MakeReal(20)});
    const fakesteam::Query& given = library.queries[static_cast<UGCQueryHandle_t>(ex.i64)];
    // 3000000000 is above the int32 maximum of 2147483647 but fits in 32 unsigned bits, so the
    // Real must not pass through a signed int on its way.
    EXPECT_EQ(given.accountId, 3000000000u);
    EXPECT_EQ(given.page, 2u);
    EXPECT_EQ(given.creatorApp, 10u);
    EXPECT_EQ(given.consumerApp, 20u);

    ScriptValue all = CallBuiltinNamed("steam_ugc_create_query_all_ex",
                                       {MakeReal(11), MakeReal(0), MakeReal(3), MakeReal(30), MakeReal(40)});
    const fakesteam::Query& everything = library.queries[static_cast<UGCQueryHandle_t>(all.i64)];
    EXPECT_FALSE(everything.user);
    EXPECT_EQ(everything.listOrQueryType, 11);
    EXPECT_EQ(everything.page, 3u);
    EXPECT_EQ(everything.creatorApp, 30u);
    EXPECT_EQ(everything.consumerApp, 40u);

    // The options reach the query they name.
    EXPECT_EQ(Call("steam_ugc_query_set_cloud_filename_filter", {query, Text("a.lvl")}), 1.0);
    // 0.6 counts as true; a plain conversion to an integer would turn it into 0.
    EXPECT_EQ(Call("steam_ugc_query_set_match_any_tag", {query, MakeReal(0.6)}), 1.0);
    EXPECT_EQ(Call("steam_ugc_query_set_search_text", {query, Text("cave")}), 1.0);
    EXPECT_EQ(Call("steam_ugc_query_set_ranked_by_trend_days", {query, MakeReal(7)}), 1.0);
    EXPECT_EQ(Call("steam_ugc_query_add_required_tag", {query, Text("maps")}), 1.0);
    EXPECT_EQ(Call("steam_ugc_query_add_excluded_tag", {query, Text("old")}), 1.0);
    EXPECT_EQ(Call("steam_ugc_query_set_return_long_description", {query, MakeReal(1)}), 1.0);
    EXPECT_EQ(Call("steam_ugc_query_set_return_total_only", {query, MakeReal(0)}), 1.0);
    EXPECT_EQ(Call("steam_ugc_query_set_allow_cached_response", {query, MakeReal(60)}), 1.0);
    EXPECT_EQ(user.cloudFileName, "a.lvl");
    EXPECT_TRUE(user.matchAnyTag);
    EXPECT_EQ(user.searchText, "cave");
    EXPECT_EQ(user.trendDays, 7u);
    EXPECT_EQ(user.requiredTags, std::vector<std::string>{"maps"});
    EXPECT_EQ(user.excludedTags, std::vector<std::string>{"old"});
    EXPECT_TRUE(user.longDescription);
    EXPECT_FALSE(user.totalOnly);
    EXPECT_EQ(user.cacheAge, 60u);

    // Three results, the second unreadable.
    for (PublishedFileId_t id : {101, 102, 103}) {
        SteamUGCDetails_t& details = library.items[id].details;
        fakesteam::FakeSteam_SetText(details.title, sizeof(details.title), "Item " + std::to_string(id));
        // The low half is the item's id, so the owner's account id should read 101 for item 101.
        details.steamIdOwner = 0x0110000100000000ull + id;
        details.file = 0x900000000ull + id;
    }
    library.queryResults = {101, 102, 103};
    library.queryTotal = 40;
    // These are positions in the result, counted from 0, so 1 makes item 102 unreadable.
    library.unreadableResults = {1};
    RecordDuring();
    const double id = Call("steam_ugc_send_query", {query});
    Step();
    auto events = SteamEvents();
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(events[0].Real("id"), id);
    EXPECT_EQ(events[0].Text("event_type"), "ugc_query");
    // The event reports the library's count of 3, while the list holds only the 2 results that
    // could be read. A script has to loop over the list's size, not over num_results.
    EXPECT_EQ(events[0].Real("num_results"), 3.0);
    EXPECT_EQ(events[0].Real("total_matching"), 40.0);
    EXPECT_EQ(events[0].Real("cached_data"), 0.0);
    ASSERT_EQ(results.size(), 1u);
    ASSERT_EQ(results[0].size(), 2u);
    EXPECT_EQ(results[0][0].id, 101);
    EXPECT_EQ(results[0][0].title, "Item 101");
    // 0x65 is 101: the full owner id goes into an int64, and its low 32 bits into the account id
    // as a Real.
    EXPECT_EQ(results[0][0].steamOwner, static_cast<int64_t>(0x0110000100000065ull));
    EXPECT_EQ(results[0][0].accountOwner, 101.0);
    EXPECT_EQ(results[0][0].handleFile, static_cast<int64_t>(0x900000065ull));
    EXPECT_EQ(results[0][1].id, 103);
    // The handle is released once the results have been copied into the maps; a query left
    // unreleased would keep its memory in the library.
    EXPECT_TRUE(user.released);
    // A spent handle is not sent again.
    EXPECT_EQ(Call("steam_ugc_query_set_search_text", {query, Text("again")}), 0.0);

    // Result 1 with nothing found, and a failed query: no list either way.
    library.queryResults.clear();
    // Each query gets its own Step, so that the I/O failure set next hits the second one alone.
    Call("steam_ugc_send_query", {all});
    Step();
    library.ugcIoFailures = 1;
    library.queryResults = {101};
    Call("steam_ugc_send_query", {ex});
    Step();
    events = SteamEvents();
    ASSERT_EQ(events.size(), 3u);
    // An empty success and a failure look alike without a list; "result" tells them apart, 1
    // against 0.
    EXPECT_EQ(events[1].Real("result"), 1.0);
    EXPECT_EQ(events[1].Real("num_results"), 0.0);
    EXPECT_EQ(events[2].Real("result"), 0.0);
    EXPECT_EQ(hadList, (std::vector<bool>{true, false, false}));
    // The release has to happen on these two paths as well, not only after results were read.
    EXPECT_TRUE(library.queries[static_cast<UGCQueryHandle_t>(all.i64)].released);
    EXPECT_TRUE(library.queries[static_cast<UGCQueryHandle_t>(ex.i64)].released);
}

TEST_F(SteamWorkshopTest, ItemDetailsCarryTheItemsKeysOnlyWhenTheirResultIsOne)
{
    StartQuiet();
    SteamUGCDetails_t& details = library.items[61].details;
    // Longer than the title field: the text must end at STEAM_UGC_TITLE_MAX - 1 characters,
    // leaving room for the closing zero.
    fakesteam::FakeSteam_SetText(details.title, sizeof(details.title), std::string(200, 'T'));
    fakesteam::FakeSteam_SetText(details.tags, sizeof(details.tags), "maps,hard");
    // Above the signed 32-bit range, so a vote count treated as int would come out negative.
    details.votesUp = 4000000000u;
    details.score = 0.75f;
    details.visibility = 1;
    details.banned = true;
    RecordDuring();
    const double known = Call("steam_ugc_request_item_details", {Id64(61), MakeReal(30)});
    const double unknown = Call("steam_ugc_request_item_details", {Id64(62), MakeReal(30)});
    Step();
    ASSERT_EQ(SteamEvents().size(), 2u);
    const SeenAsyncEvent found = Game().FindSeen(69, "id", known);
    EXPECT_EQ(found.Text("event_type"), "ugc_item_details");
    EXPECT_EQ(found.Real("result"), 1.0);
    EXPECT_EQ(found.Text("title"), std::string(STEAM_UGC_TITLE_MAX - 1, 'T'));
    EXPECT_EQ(found.Text("tags"), "maps,hard");
    EXPECT_EQ(found.Real("votes_up"), 4000000000.0);
    EXPECT_EQ(found.Real("score"), 0.75);
    EXPECT_EQ(found.Real("visibility"), 1.0);
    EXPECT_EQ(found.Real("banned"), 1.0);
    // Counting the keys catches one that was lost or added without naming them all. The int64 ids
    // are not part of this sum, since the snapshot's two maps hold just numbers and texts.
    EXPECT_EQ(found.reals.size() + found.texts.size(), 26u); // with "id", "event_type", "cached_data"
    const SeenAsyncEvent missing = Game().FindSeen(69, "id", unknown);
    EXPECT_EQ(missing.Real("result"), 9.0);
    // What remains are "id", "event_type", "cached_data" and "result". The item's own keys are
    // left out rather than filled with zeros, which a script could take for real values.
    EXPECT_EQ(missing.reals.size() + missing.texts.size(), 4u);
    EXPECT_EQ(publishedIds, (std::vector<int64_t>{-1, 61})); // newest first
}

// The script's file name is placed under the save folder, and a name that would lead out of it is
// refused before the library is asked to write anything.
TEST_F(SteamWorkshopTest, DownloadsLandInTheSaveFolderAndNamesLeadingOutAreRefused)
{
    StartQuiet();
    library.contentNames[0x700000001ull] = "stored.bin";
    const double id = Call("steam_ugc_download", {Id64(0x700000001ull), Text("mods/a.bin")});
    ASSERT_EQ(library.downloadsTo.size(), 1u);
    EXPECT_EQ(library.downloadsTo[0].second, roots->save + "mods/a.bin");
    Step();
    const auto events = SteamEvents();
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(events[0].Real("id"), id);
    EXPECT_EQ(events[0].Text("event_type"), "ugc_download");
    EXPECT_EQ(events[0].Text("original_filename"), "stored.bin");
    // The script gets back the name it passed in, not the full path on disk, so it can use it
    // directly with the file functions.
    EXPECT_EQ(events[0].Text("dest_filename"), "mods/a.bin");

    for (const char* name : {"../outside.bin", "/tmp/elsewhere.bin"}) {
        EXPECT_EQ(Call("steam_ugc_download", {Id64(1), Text(name)}), -1.0) << name;
    }
    // Still the one download from above: both refused names stopped short of the library.
    EXPECT_EQ(library.downloadsTo.size(), 1u);
}

TEST_F(SteamWorkshopTest, ContentAndPreviewAreFoundInTheSaveAreaThenTheGameFolder)
{
    StartQuiet();
    ScriptValue update = CallBuiltinNamed("steam_ugc_start_item_update", {MakeReal(480), Id64(1)});
    fakesteam::Update& record = library.updates[static_cast<UGCUpdateHandle_t>(update.i64)];
    // "both" and shot.png exist in the two places, so the expected path shows which is searched
    // first; "gameonly" and only.png can be found only by going on to the game folder.
    std::filesystem::create_directories(roots->save + "both");
    std::filesystem::create_directories(roots->game + "both");
    std::filesystem::create_directories(roots->game + "gameonly");
    std::ofstream(roots->save + "shot.png") << "S";
    std::ofstream(roots->game + "shot.png") << "G";
    std::ofstream(roots->game + "only.png") << "G";

    struct Case
    {
        const char* builtin;
        const char* name;
        double answer;
        // The absolute path the library should receive; empty where nothing was found and the
        // setter must not be called.
        std::string passed;
        std::string log;
    };
    const std::vector<Case> cases = {
        {"steam_ugc_set_item_content", "both", 1, roots->save + "both",
         "Found content directory: " + roots->save + "both\nSetItemContent result=1\n"},
        {"steam_ugc_set_item_content", "gameonly", 1, roots->game + "gameonly",
         "Found content directory: " + roots->game + "gameonly\nSetItemContent result=1\n"},
        {"steam_ugc_set_item_content", "missing", 0, "", "ERROR:failed to find content directory missing\n"},
        {"steam_ugc_set_item_preview", "shot.png", 1, roots->save + "shot.png",
         "found preview file: " + roots->save + "shot.png\nSetItemPreview result=1\n"},
        {"steam_ugc_set_item_preview", "only.png", 1, roots->game + "only.png",
         "found preview file: " + roots->game + "only.png\nSetItemPreview result=1\n"},
        {"steam_ugc_set_item_preview", "none.png", 0, "", "ERROR:failed to find preview file none.png\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The same update serves each case, so an old path would otherwise pass for the result of
        // a call that set nothing.
        record.content.clear();
        record.preview.clear();
        TakeLog();
        EXPECT_EQ(Call(c.builtin, {update, Text(c.name)}), c.answer);
        const bool content = std::string(c.builtin) == "steam_ugc_set_item_content";
        EXPECT_EQ(content ? record.content : record.preview, c.passed);
        const std::string log = TakeLog();
        EXPECT_TRUE(Contains(log, c.log)) << log;
    }
}

TEST_F(SteamWorkshopTest, InstallAndUpdateInfoFillTheirMapsWhenAvailable)
{
    StartQuiet();
    // Installed after the start, so its folder isn't whitelisted yet; asking for the install info
    // does that, as the prefix check below shows.
    const std::string folder = InstallItem(71, "seventyone", STEAM_ITEM_STATE_NEEDS_UPDATE);
    library.items[71].downloadInfo = true;
    library.items[71].bytesDownloaded = 10;
    library.items[71].bytesTotal = 20;
    const int32_t map = DS_Map_New();
    std::map<std::string, double> reals;
    std::map<std::string, std::string> texts;

    EXPECT_EQ(Call("steam_ugc_get_item_install_info", {Id64(71), MakeReal(map)}), 1.0);
    SnapshotMap(map, &reals, &texts);
    EXPECT_EQ(reals, (std::map<std::string, double>{{"size_on_disk", 4096}, {"legacy_item", 0}}));
    EXPECT_EQ(texts, (std::map<std::string, std::string>{{"folder", folder}}));
    EXPECT_EQ(ReadPrefixes(), std::vector<std::string>{folder + "/"});

    EXPECT_EQ(Call("steam_ugc_get_item_update_info", {Id64(71), MakeReal(map)}), 1.0);
    // Both snapshots are emptied so that the comparison sees the keys of this call and none from
    // the last one.
    reals.clear();
    texts.clear();
    SnapshotMap(map, &reals, &texts);
    EXPECT_EQ(reals, (std::map<std::string, double>{
                         {"needs_update", 1}, {"is_downloading", 0}, {"bytes_downloaded", 10}, {"bytes_total", 20}}));
    // The "folder" text of the previous call is gone: the map is emptied before each fill, so one
    // map can serve for different queries.
    EXPECT_TRUE(texts.empty());

    // Unknown item: 0 and the map emptied.
    EXPECT_EQ(Call("steam_ugc_get_item_install_info", {Id64(72), MakeReal(map)}), 0.0);
    reals.clear();
    texts.clear();
    SnapshotMap(map, &reals, &texts);
    // An unknown item must not leave the data of the last known one behind, where a script could
    // mistake it for an answer.
    EXPECT_TRUE(reals.empty());
    // Neither the item nor the map exists here; the call must simply answer 0.
    EXPECT_EQ(Call("steam_ugc_get_item_update_info", {Id64(72), MakeReal(-1)}), 0.0);
    DS_Map_DestroyId(map);
}
