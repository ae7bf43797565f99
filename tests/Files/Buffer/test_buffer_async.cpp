// Asynchronous buffer saves and loads on real folders: the request that
// does the file work when the request list is next served, its Save-Load
// event, groups and their misuse, the options (the "temprloc" folder
// included), buffers held while a load is pending, and event code that
// keeps asking for saves.
#include "Files/Buffer/Buffer_Class.h"
#include "Files/Buffer/Buffer_Pool.h"
#include "Files/Function/Function_Buffer.h"
#include "Files/IO/IO_Async.h"
#include "Files/IO/IO_BufferAsync.h"
#include "Files/IO/IO_Program.h"
#include "Files/Storage/Storage_LoadSave.h"

#include "AsyncTestGame.h"
#include "TestSupport.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

// The tests call the script functions directly with built argument lists. Saves and loads only
// queue requests; HandleAsyncRequests does the file work and raises the events, which `game`
// collects in `seen`. What was reported meanwhile is read from `errors`, and the files are checked
// under `roots`.
class BufferAsync : public testing::Test
{
protected:
    // Group state and options live outside the fixture, so they are reset before each test as well
    // as after it.
    void SetUp() override { AsyncSaveLoad_Reset(); }
    void TearDown() override
    {
        // The asynchronous state is dropped before the buffers that a group may still refer to.
        AsyncSaveLoad_Reset();
        Buffer_FreeAll();
    }

    // Takes over the arguments: each is released once the routine returns, so a value passed in
    // must not be used again. The result belongs to the caller, who has to release it.
    static ScriptValue Call(BuiltinRoutine routine, std::vector<ScriptValue> args)
    {
        ScriptError.CurrentBuiltinName = "buffer_async_test";
        ScriptValue result;
        routine(&result, nullptr, nullptr, static_cast<int>(args.size()), args.data());
        for (ScriptValue& arg : args)
            ReleaseValue(&arg);
        return result;
    }
    static double Real(BuiltinRoutine routine, std::vector<ScriptValue> args)
    {
        ScriptValue result = Call(routine, std::move(args));
        double value = result.Kind() == VALUE_REAL ? result.real : -12345;
        ReleaseValue(&result);
        return value;
    }
    // Gives the request id outside a group. Inside one it gives -1, as it does for a negative size
    // or an unknown buffer, so -1 alone does not tell queued from refused.
    static double SaveAsync(int32_t buffer, const char* file, double offset, double size)
    {
        return Real(F_BufferSaveAsync, {MakeReal(buffer), MakeString(file), MakeReal(offset), MakeReal(size)});
    }
    // Returns as SaveAsync does. A size of -1 loads the whole file.
    static double LoadAsync(int32_t buffer, const char* file, double offset, double size)
    {
        return Real(F_BufferLoadAsync, {MakeReal(buffer), MakeString(file), MakeReal(offset), MakeReal(size)});
    }
    // The result is dropped; a refused begin shows only in `errors`.
    static void Begin(const char* name) { ReleaseResult(Call(F_BufferAsyncGroupBegin, {MakeString(name)})); }
    static double End() { return Real(F_BufferAsyncGroupEnd, {}); }
    static double Option(const char* name, ScriptValue value)
    {
        return Real(F_BufferAsyncGroupOption, {MakeString(name), value});
    }
    static void ReleaseResult(ScriptValue value) { ReleaseValue(&value); }

    // The buffer is exactly as long as the text, so clipping and growth can be read from its size.
    static int32_t BufferWith(const std::string& bytes)
    {
        int32_t id = Buffer_Create(static_cast<int32_t>(bytes.size()), BUFFER_FIXED, 1);
        std::memcpy(Buffer_Get(id)->GetData(), bytes.data(), bytes.size());
        return id;
    }
    static std::string Bytes(int32_t buffer)
    {
        IBuffer* b = Buffer_Get(buffer);
        // The length is passed explicitly, so zero bytes in the buffer do not cut the text short.
        return std::string(reinterpret_cast<const char*>(b->GetData()), static_cast<size_t>(b->GetSize()));
    }
    void Write(const std::string& path, const std::string& bytes)
    {
        // A group's folder need not exist yet, and the file could not be written without it.
        fs::create_directories(fs::path(path).parent_path());
        test::WriteBytes(path, std::vector<uint8_t>(bytes.begin(), bytes.end()));
    }

    test::FileRoots roots;
    test::RunErrorCapture errors;
    test::AsyncTestGame game;
};

TEST_F(BufferAsync, ASaveOutsideAGroupIsWrittenIntoDefaultWhenTheListIsServed)
{
    int32_t buffer = BufferWith("hello world");
    double id = SaveAsync(buffer, "out.bin", 0, 5);
    ASSERT_GE(id, 0);
    // The newest request stands at the head of the list, and its id is the one the call returned.
    EXPECT_EQ(AsyncRequests.AsyncRequestList->id, id);
    std::memcpy(Buffer_Get(buffer)->GetData(), "HELLO", 5); // the bytes were taken at the call
    EXPECT_FALSE(fs::exists(roots.save + "default/out.bin")) << "nothing before the list is served";

    HandleAsyncRequests();
    EXPECT_EQ(test::ReadFile(roots.save + "default/out.bin"), "hello");
    ASSERT_EQ(game.seen.size(), 1u);
    EXPECT_EQ(game.seen[0].subtype, ASYNC_EVENT_SAVE_LOAD);
    EXPECT_EQ(game.seen[0].Real("id"), id);
    EXPECT_EQ(game.seen[0].Real("status"), 1);
    EXPECT_EQ(game.seen[0].Real("error"), 0);
    EXPECT_EQ(AsyncRequests.AsyncRequestList, nullptr);
}

TEST_F(BufferAsync, ASaveRangeIsClippedToTheBufferAndANegativeSizeRefused)
{
    int32_t buffer = BufferWith("0123456789");
    struct Case
    {
        const char* file;
        double offset, size;
        const char* written;
    };
    // With ten bytes, offset 7 leaves 10 - 7 = 3 of the 100 asked for. Offset -4 becomes 0 and the
    // size stays 3, giving "012" rather than a shortened range. An offset past the end still
    // writes a file, an empty one.
    const Case cases[] = {
        {"tail.bin", 7, 100, "789"},
        {"before.bin", -4, 3, "012"},
        {"past.bin", 50, 4, ""},
        {"huge.bin", 2, 4e9, "23456789"}, // a size past 32 bits reads as the most negative: refused
    };
    for (const Case& c : cases)
        SaveAsync(buffer, c.file, c.offset, c.size);
    EXPECT_EQ(SaveAsync(buffer, "negative.bin", 0, -1), -1);
    HandleAsyncRequests();
    for (const Case& c : cases) {
        // Only the 4e9 row exceeds this bound. Its `written` text is what plain clipping would
        // give, and it is not compared.
        if (c.size > 1e9)
            EXPECT_FALSE(fs::exists(roots.save + "default/" + c.file)) << c.file;
        else
            EXPECT_EQ(test::ReadFile(roots.save + "default/" + c.file), c.written) << c.file;
    }
    EXPECT_FALSE(fs::exists(roots.save + "default/negative.bin"));
}

TEST_F(BufferAsync, TwoLoadsInAGroupMakeOneRequestAndAMissingFileSetsStatusZero)
{
    Write(roots.save + "slot/a.bin", "from save");
    Write(roots.game + "b.bin", "from game");
    int32_t a = BufferWith("..");
    // One byte long, so a load of four bytes at offset 2 must grow it to exactly six.
    int32_t b = Buffer_Create(1, BUFFER_GROW, 1);
    int32_t c = BufferWith("unchanged");

    Begin("slot");
    EXPECT_EQ(LoadAsync(a, "a.bin", 0, -1), -1) << "inside a group";
    EXPECT_EQ(LoadAsync(c, "nowhere.bin", 0, -1), -1);
    // The grouped calls returned -1, so this is the only place the id of their shared request can
    // be had.
    double first = End();
    ASSERT_GE(first, 0);

    // The second group opens while the first request is still unserved: closing a group is enough
    // to start another.
    Begin("slot");
    EXPECT_EQ(LoadAsync(b, "b.bin", 2, 4), -1);
    double second = End();

    HandleAsyncRequests();
    ASSERT_EQ(game.seen.size(), 2u);
    // Events are looked up by id, so the test does not depend on the order in which the two
    // requests finish.
    test::SeenAsyncEvent one = game.FindSeen(ASYNC_EVENT_SAVE_LOAD, "id", first);
    // One missing file sets the status of the whole group to 0, although a.bin was loaded, as its
    // bytes show below.
    EXPECT_EQ(one.Real("status"), 0);
    test::SeenAsyncEvent two = game.FindSeen(ASYNC_EVENT_SAVE_LOAD, "id", second);
    EXPECT_EQ(two.Real("status"), 1);

    EXPECT_EQ(Bytes(a), "from save") << "grown to hold the file";
    EXPECT_EQ(Bytes(c), "unchanged");
    EXPECT_EQ(Bytes(b).substr(2), "from") << "four bytes at offset 2, from the game folder by the bare name";
}

TEST_F(BufferAsync, GroupedSavesGoIntoTheGroupFolder)
{
    int32_t buffer = BufferWith("abcdef");
    Begin("profile1");
    EXPECT_EQ(SaveAsync(buffer, "x.bin", 0, 3), -1);
    EXPECT_EQ(SaveAsync(buffer, "y.bin", 3, 3), -1);
    double id = End();
    ASSERT_GE(id, 0);
    HandleAsyncRequests();
    EXPECT_EQ(test::ReadFile(roots.save + "profile1/x.bin"), "abc");
    EXPECT_EQ(test::ReadFile(roots.save + "profile1/y.bin"), "def");
    // Two files but a single event, because the event belongs to the request and not to the file.
    ASSERT_EQ(game.seen.size(), 1u);
    EXPECT_EQ(game.seen[0].Real("status"), 1);
}

TEST_F(BufferAsync, MisusedGroupsAreFatalAndAddNothing)
{
    int32_t buffer = BufferWith("data");
    struct Case
    {
        const char* name;
        const char* message;
    };
    // A refused name must leave no group open; otherwise the End after this loop would not report
    // a missing begin.
    for (const Case& c : {Case{"my group", "Group name should not contain whitespace or slash characters."},
                          Case{"a/b", "Group name should not contain whitespace or slash characters."},
                          Case{"a\\b", "Group name should not contain whitespace or slash characters."},
                          Case{"tab\there", "Group name should not contain whitespace or slash characters."}}) {
        errors.Clear();
        Begin(c.name);
        EXPECT_TRUE(errors.Saw(c.message)) << c.name;
        EXPECT_TRUE(errors.Saw("FATAL")) << c.name;
    }

    errors.Clear();
    EXPECT_EQ(End(), -1);
    EXPECT_TRUE(errors.Saw("no matching buffer_group_begin"));

    errors.Clear();
    Begin("ok");
    // The refused second begin leaves "ok" open, which is why the next End complains of an empty
    // group and not of a missing begin.
    Begin("again");
    EXPECT_TRUE(errors.Saw("only one buffer group at a time"));
    errors.Clear();
    EXPECT_EQ(End(), -1);
    EXPECT_TRUE(errors.Saw("no content in group to save"));

    errors.Clear();
    Begin("mixed");
    SaveAsync(buffer, "s.bin", 0, 4);
    EXPECT_EQ(LoadAsync(buffer, "l.bin", 0, 4), -1);
    EXPECT_TRUE(errors.Saw("mixing async save and loads in the same group"));
    // A load counts as a user of its buffer from the moment it is accepted. The save before it
    // adds no user either, since it has already copied its bytes.
    EXPECT_EQ(Buffer_Get(buffer)->GetUserCount(), 0) << "the refused load holds nothing";
    errors.Clear();
    EXPECT_GE(End(), 0) << "the save alone makes the request";
    EXPECT_FALSE(errors.Saw("FATAL"));

    errors.Clear();
    // The "mixed" request is still waiting, so the list is not empty; an unchanged head shows that
    // nothing was added.
    const HTTP_REQ_CONTEXT* newest = AsyncRequests.AsyncRequestList;
    EXPECT_EQ(SaveAsync(999, "none.bin", 0, 1), -1);
    EXPECT_EQ(LoadAsync(999, "none.bin", 0, 1), -1);
    EXPECT_TRUE(errors.Saw("Illegal Buffer Index"));
    EXPECT_FALSE(errors.Saw("FATAL")) << "an id naming no buffer is reported, not fatal";
    EXPECT_EQ(AsyncRequests.AsyncRequestList, newest) << "and makes no request";
}

TEST_F(BufferAsync, ABufferWaitingForItsLoadCannotBeDeleted)
{
    Write(roots.save + "default/in.bin", "xyz");
    int32_t buffer = BufferWith("...");
    Begin("default");
    // The hold starts here, with the group still open, and lasts until the request has been
    // served.
    LoadAsync(buffer, "in.bin", 0, -1);
    Real(F_BufferDelete, {MakeReal(buffer)});
    EXPECT_TRUE(errors.Saw("Cannot delete buffer, it's in use"));
    End();
    errors.Clear();
    Real(F_BufferDelete, {MakeReal(buffer)});
    EXPECT_TRUE(errors.Saw("Cannot delete buffer, it's in use")) << "still pending after the group closed";
    ASSERT_NE(Buffer_Get(buffer), nullptr);

    HandleAsyncRequests();
    EXPECT_EQ(Bytes(buffer), "xyz");
    errors.Clear();
    Real(F_BufferDelete, {MakeReal(buffer)});
    EXPECT_FALSE(errors.Saw("in use"));
    EXPECT_EQ(Buffer_Get(buffer), nullptr);
}

TEST_F(BufferAsync, ABufferFreedByTheEngineBeforeItsLoadIsNotTouched)
{
    Write(roots.save + "default/in.bin", "xyz");
    int32_t buffer = BufferWith("...");
    LoadAsync(buffer, "in.bin", 0, -1);
    // Buffer_Free does not make the in-use check that stops the script's delete, so the pending
    // load has to cope with an id that no longer names a buffer.
    Buffer_Free(buffer); // an engine user may free any buffer
    HandleAsyncRequests();
    // The load fails with status 0, but its event is still raised.
    ASSERT_EQ(game.seen.size(), 1u);
    EXPECT_EQ(game.seen[0].Real("status"), 0);
}

TEST_F(BufferAsync, TempLocationOpensOnlyFoldersInsideTheTemporaryOrSaveFolder)
{
    CreateTempFolder();
    ASSERT_NE(GetTempFolder(), nullptr);
    const std::string temp = GetTempFolder();
    const std::string inside = temp + "/out/file.bin";
    EXPECT_FALSE(SaveWholeFile(inside.c_str(), "a", 1)) << "the temporary folder is not writable before";

    // The option returns 0 whether it opens a folder or ignores it, so the refusals are checked by
    // the size of this list and by the log.
    const size_t entries = PathWhitelist.WritePathList.entries.size();
    {
        test::ConsoleCapture consoles;
        // Two of these begin with the temporary folder's own path and still lie outside it: one
        // climbs out through "..", the other only continues the name with an "x". Comparing bare
        // prefixes would let both in.
        for (std::string outside :
             {std::string("/"), temp + "/../", temp + "x/", std::string("relative/dir"), std::string("")}) {
            EXPECT_EQ(Option("temprloc", MakeString(outside.c_str())), 0);
        }
        EXPECT_NE(consoles.debug.text.find("temprloc ignored"), std::string::npos);
    }
    EXPECT_EQ(PathWhitelist.WritePathList.entries.size(), entries) << "no folder outside was opened";

    // Given without a closing slash, the folder must still match as a whole name: "/out/file.bin"
    // becomes writable and "/outer/file.bin" does not.
    EXPECT_EQ(Option("temprloc", MakeString((temp + "/out").c_str())), 0);
    EXPECT_TRUE(SaveWholeFile(inside.c_str(), "a", 1));
    EXPECT_EQ(test::ReadFile(inside), "a");
    const std::string sibling = temp + "/outer/file.bin";
    EXPECT_FALSE(SaveWholeFile(sibling.c_str(), "a", 1)) << "a folder whose name only begins alike";
    DeleteTempFolder();
}

TEST_F(BufferAsync, OptionsAreKeptAndUnknownOnesLogged)
{
    EXPECT_EQ(Option("subtitle", MakeString("Saving")), 1);
    EXPECT_EQ(Option("slottitle", MakeString("Slot 1")), 1);
    // A half counts as true here, while the pad index below drops its fraction, 3.9 becoming 3.
    EXPECT_EQ(Option("showdialog", MakeReal(0.5)), 1);
    // These two return 0 although they are stored, so success has to be read from the options and
    // not from the result.
    EXPECT_EQ(Option("savepadindex", MakeReal(3.9)), 0);
    EXPECT_EQ(Option("saveslotsize", MakeReal(1024)), 0);
    const AsyncGroupOptions& options = AsyncSaveLoad_Options();
    EXPECT_EQ(options.subtitle, "Saving");
    EXPECT_EQ(options.slotTitle, "Slot 1");
    EXPECT_TRUE(options.showDialog);
    EXPECT_EQ(options.savePadIndex, 3);
    EXPECT_EQ(options.saveSlotSize, 1024);

    test::ConsoleCapture consoles;
    // An unknown name also returns 0; the log line and the unchanged subtitle show that it was
    // ignored.
    EXPECT_EQ(Option("SUBTITLE", MakeString("x")), 0) << "names are exact";
    EXPECT_NE(consoles.debug.text.find("unknown option SUBTITLE passed to F_BUFFER_Async_Group_Option\n"),
              std::string::npos);
    EXPECT_EQ(AsyncSaveLoad_Options().subtitle, "Saving");
}

TEST_F(BufferAsync, EventCodeThatKeepsQueueingSavesDoesNotHoldTheStep)
{
    int32_t buffer = BufferWith("x");
    // Every Save-Load event asks for another save; the step must still end.
    game.during = [&](const test::SeenAsyncEvent& event) {
        if (event.subtype == ASYNC_EVENT_SAVE_LOAD)
            SaveAsync(buffer, "", 0, 1); // a name that is refused: no disk work
    };
    SaveAsync(buffer, "", 0, 1);
    HandleAsyncRequests();
    const size_t afterOne = game.seen.size();
    EXPECT_GE(afterOne, 2u) << "records made during the walk are delivered in it";
    // The first save gives one event, and each event queues one more save. The limit on late
    // deliveries ends that chain, so the walk yields at most the limit plus one.
    EXPECT_LE(afterOne, static_cast<size_t>(ASYNC_WALK_LATE_DELIVERIES) + 1);
    // A refused name still makes a request that ends in an event, with status 0; without that the
    // chain would stop at once.
    EXPECT_EQ(game.seen.back().Real("status"), 0);
    HandleAsyncRequests();
    EXPECT_GT(game.seen.size(), afterOne) << "the rest wait for the next step";
    // The callback refers to the local `buffer`, while `game` outlives the test body, so it is
    // removed before that variable goes away.
    game.during = nullptr;
}

} // namespace
