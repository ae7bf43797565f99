// Hostile game data through the real loader: records shared between slots
// run the load's read budget out, window sizes no window can have and room
// orders no game can play are refused at load, each with its reason.
#include "Files/Exec/Extension_Main.h"
#include "Files/Extension/Extension_Package.h"
#include "Files/GameData/GameData_Reader.h"
#include "Files/Room/Room_Class.h"
#include "Files/Room/Room_Main.h"
#include "HostileGames.h"
#include "RunnerTestSupport.h"

#include <gtest/gtest.h>

#include <climits>
#include <string>
#include <vector>

namespace {

using test::LoadedGame;

// Looks for a part of the load error, so a case fixes the reason and not the whole wording. The
// error is shared by all loads, so this has to be asked before it is cleared.
bool ErrorSays(const std::string& text)
{
    return GameData_LoadError().find(text) != std::string::npos;
}

TEST(LoadBudget, ReadsOfTheLoadedDataAreChargedOnlyWhileTheLoadPassRuns)
{
    std::vector<uint8_t> bytes(1024, 1);
    GameDataView data(bytes.data(), bytes.size());
    std::vector<uint8_t> otherBytes(16, 2);
    GameDataView other(otherBytes.data(), otherBytes.size());
    test::ConsoleCapture consoles;
    // Starts from an empty error, so the message checked below can only come from this pass.
    GameData_ClearLoadError();
    const size_t budget = bytes.size() * LOAD_BUDGET_FACTOR + LOAD_BUDGET_FLOOR;
    uint32_t word = 0;
    {
        // The budget belongs to this one view and lasts as long as the object lives; the end of
        // the scope lifts it.
        GameDataBudget pass(data);
        // Reads the same word again and again: the charge is for reading, not for distinct bytes.
        // The condition admits just the reads that still fit whole, so each must succeed and the
        // next one cannot.
        for (size_t spent = 0; spent + 4 <= budget; spent += 4)
            ASSERT_TRUE(data.ReadU32(0, &word)) << "read " << spent << " of " << budget << " bytes";
        EXPECT_TRUE(other.ReadU32(0, &word)) << "other data is not charged";
        // Using the budget up does not yet count as spent. The flag is raised by the first read
        // that is refused, which comes next.
        EXPECT_FALSE(GameDataBudget::Spent());

        EXPECT_FALSE(data.ReadU32(0, &word)) << "the budget is spent";
        EXPECT_EQ(data.String(8), nullptr);
        // The reader's range is valid, so its failure comes from the budget alone. A refused read
        // yields 0 and marks the reader as failed.
        GameDataReader reader(data, 0, bytes.size());
        EXPECT_EQ(reader.U32(0), 0u);
        EXPECT_TRUE(reader.Failed());
        EXPECT_TRUE(GameDataBudget::Spent());
        EXPECT_TRUE(ErrorSays("records shared between slots")) << GameData_LoadError();
    }
    EXPECT_TRUE(data.ReadU32(0, &word)) << "reads after the load pass are free";
    // The error outlives the scope, so it is cleared for the tests that run after this one.
    GameData_ClearLoadError();
}

TEST(LoadBudget, AListIsChargedWholeWhenItsCountIsRead)
{
    std::vector<uint8_t> bytes(LOAD_BUDGET_FLOOR / 2, 0);
    // The count fills the block exactly: 4 bytes for itself and 4 for each of size / 4 - 1 entries
    // make up the whole size.
    test::PutU32(bytes, 0, static_cast<uint32_t>(bytes.size() / 4 - 1)); // every word after the count
    GameDataView data(bytes.data(), bytes.size());
    test::ConsoleCapture consoles;
    GameDataBudget pass(data);
    uint32_t count = 0;
    // Each reading pays for the whole list: the budget allows a handful.
    int lists = 0;
    // The limit of 100 ends the loop if lists were not charged at all; the comparison below would
    // then fail instead of the test hanging.
    while (data.ReadList(0, &count) && lists < 100)
        lists++;
    // The block is half the floor in size, so the division comes to the budget factor plus 2.
    EXPECT_EQ(lists, static_cast<int>((bytes.size() * LOAD_BUDGET_FACTOR + LOAD_BUDGET_FLOOR) / bytes.size()));
    GameData_ClearLoadError();
}

TEST(HostileData, SharedRecordsRunTheBudgetOutAndFailTheLoad)
{
    struct Case
    {
        const char* name;
        std::vector<uint8_t> file;
    };
    // The records are few but named by many slots, so the work grows with the product: 3000 x 3000
    // is nine million, from a file of under 150000 bytes. A check of offsets alone finds nothing
    // wrong, as each one lies inside the data.
    const Case cases[] = {
        {"extension packages, files and functions", hostile::SharedExtensionRecords(2000)},
        {"rooms and their instances", hostile::SharedRoomRecords(3000, 3000)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_LT(c.file.size(), 150000u) << "a small file, millions of records";
        LoadedGame game(c.file);
        ASSERT_TRUE(game.Load());
        // The header is in order, so the scan must pass; the budget runs out later, while the
        // chunks are read.
        ASSERT_TRUE(ScanGameHeader(GameData)) << GameData_LoadError();
        EXPECT_FALSE(ProcessChunks(GameData));
        EXPECT_TRUE(ErrorSays("records shared between slots")) << GameData_LoadError();
    }
}

// Counts the calls in a global, since the page loader is a plain function pointer. The old count
// doubles as the texture id: 0, 1, 2 and so on.
int32_t g_decodes = 0;
int32_t CountDecode(const uint8_t* /*image*/, uint32_t /*length*/, bool /*flag*/)
{
    return g_decodes++;
}

TEST(HostileData, PagesSharingOneImageDecodeItOnlyWhileTheBudgetLasts)
{
    // 2000 pages that share one image of 64 KiB would mean decoding 131072000 bytes out of a file
    // that stores the image once.
    std::vector<uint8_t> file = hostile::SharedTexturePages(2000, 64 * 1024);
    LoadedGame game(file);
    g_decodes = 0;
    Texture_SetPageLoader(CountDecode);
    ASSERT_TRUE(game.Load());
    ASSERT_TRUE(ScanGameHeader(GameData)) << GameData_LoadError();
    EXPECT_FALSE(ProcessChunks(GameData));
    EXPECT_TRUE(ErrorSays("records shared between slots")) << GameData_LoadError();
    // Each decode has to pay for the image's 64 KiB, so the whole budget divided by that size is
    // the most that can have been decoded.
    EXPECT_LE(g_decodes, static_cast<int32_t>((file.size() * LOAD_BUDGET_FACTOR + LOAD_BUDGET_FLOOR) / (64 * 1024)));
}

TEST(HostileData, LargeTablesOfDistinctRecordsStayInsideTheBudget)
{
    // One of each record per slot: the data holds every record it reads.
    writer::ExtensionFileRecord file;
    file.name = "many.script";
    for (int32_t i = 0; i < 3000; i++) {
        writer::ExtensionFunctionRecord function;
        // Every function gets a name of its own, so the file grows along with the number of
        // records and nothing is shared.
        function.name = function.externalName = "f" + std::to_string(i);
        function.id = i;
        file.functions.push_back(function);
    }
    // The file record is copied into the package, so its functions have to be in place before this
    // point.
    writer::ExtensionPackageRecord package;
    package.folder = package.name = "Many";
    package.files = {file};
    writer::GameBuilder game;
    game.extensions = {package};
    game.rooms[0].instances.resize(3000);
    std::vector<uint8_t> bytes = game.Build();
    // Above twice the floor, the fixed part of the budget no longer covers a single reading of the
    // file, so the load depends on the part that grows with its size.
    ASSERT_GT(bytes.size(), 2 * LOAD_BUDGET_FLOOR) << "well past the floor of the budget";

    LoadedGame loaded(bytes);
    ASSERT_TRUE(loaded.LoadAll()) << GameData_LoadError();
    ASSERT_NE(Extension_GetPackage(0), nullptr);
    EXPECT_EQ(Extension_GetPackage(0)->GetFile(0)->FunctionCount(), 3000);
    ASSERT_NE(Room_Get(0), nullptr);
    EXPECT_EQ(Room_Get(0)->instanceRecords.count, 3000);
}

TEST(HostileData, WindowSizesNoWindowCanHaveAreRefusedByTheHeaderReader)
{
    struct Case
    {
        int32_t width, height;
        bool accepted;
    };
    // The accepted sizes run from 1 to 16384 on each side. Both ends are tried, along with their
    // neighbours 0 and 16385 and the extremes of a signed 32-bit number.
    const Case cases[] = {
        {0, 768, false},        {-1, 768, false},    {INT_MIN, 768, false},  {1280, 0, false}, {1280, -1, false},
        {1280, INT_MIN, false}, {16385, 768, false}, {1280, INT_MAX, false}, {1, 1, true},     {16384, 16384, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.width) + " x " + std::to_string(c.height));
        LoadedGame game(hostile::WindowOf(c.width, c.height));
        ASSERT_TRUE(game.Load());
        EXPECT_EQ(ScanGameHeader(GameData), c.accepted);
        if (!c.accepted) {
            EXPECT_TRUE(ErrorSays("window of " + std::to_string(c.width) + " x " + std::to_string(c.height)))
                << GameData_LoadError();
            EXPECT_EQ(Builtin_Count(), 0) << "refused before the built-ins are registered";
        }
    }
}

TEST(HostileData, RoomOrdersThatNameNoRoomAreRefusedAtLoad)
{
    struct Case
    {
        std::vector<int32_t> order;
        const char* reason; // null: accepted
    };
    // A room may appear twice in the order, so {0, 0} is accepted. The 605 stands second to show
    // that the whole order is checked and not just the room the game starts in.
    const Case cases[] = {
        {{}, "its room order is empty"},
        {{-1}, "entry 0 of its room order names room -1"},
        {{0, 605}, "entry 1 of its room order names room 605, which the game does not have (1 room slots)"},
        {{0x7fffffff}, "names room 2147483647"},
        {{0}, nullptr},
        {{0, 0}, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::PrintToString(c.order));
        LoadedGame game(hostile::RoomOrderOf(c.order));
        ASSERT_TRUE(game.Load());
        // The scan lets each of these orders through, because the rooms have not been read yet.
        // LoadGameData can compare the order with them and refuses there.
        ASSERT_TRUE(ScanGameHeader(GameData)) << GameData_LoadError();
        EXPECT_EQ(LoadGameData(), c.reason == nullptr);
        if (c.reason != nullptr) {
            EXPECT_TRUE(ErrorSays(c.reason)) << GameData_LoadError();
            ASSERT_EQ(game.dialogs.messageBoxes.size(), 1u);
            const std::string& shown = game.dialogs.messageBoxes[0];
            EXPECT_NE(shown.find("Cannot load the game data: "), std::string::npos) << shown;
            EXPECT_NE(shown.find(c.reason), std::string::npos) << shown;
        }
        // Frees the rooms by hand so that the next case is judged against its own rooms and not
        // against those left from this one.
        Room_Free();
    }
}

TEST(HostileData, ARoomOrderEntryOfAnEmptyRoomSlotIsRefused)
{
    writer::GameBuilder builder;
    writer::RoomRecord missing;
    // The slot is written but holds no room. It still counts as a slot, so the message says 2 room
    // slots, and a check of the index against the count alone would accept room 1.
    missing.present = false;
    builder.rooms = {writer::RoomRecord{}, missing};
    builder.header.roomOrder = {0, 1};
    LoadedGame game(builder.Build());
    ASSERT_TRUE(game.Load());
    ASSERT_TRUE(ScanGameHeader(GameData)) << GameData_LoadError();
    EXPECT_FALSE(LoadGameData());
    EXPECT_TRUE(ErrorSays("entry 1 of its room order names room 1, which the game does not have (2 room slots)"))
        << GameData_LoadError();
    Room_Free();
}

// Bytes of a game file quoted in the refusal (a chunk tag) and in the
// message box's caption (the display name) reach neither the terminal nor
// the debug output as control characters.
TEST(HostileData, BytesOfTheGameFileReachTheTerminalEscaped)
{
    writer::GameBuilder builder;
    // The escape is octal because a hex escape takes every hex digit after it: \x1Bc would be read
    // as one number, c included.
    builder.header.displayName = "Game\033c"; // ESC c resets a terminal
    // ESC, [, 2 and J are exactly the four bytes of a tag. The hex escape works here, since [ is
    // no hex digit and ends it.
    builder.extraChunks.push_back([](writer::Container& c) { c.Chunk("\x1B[2J").U32(7); });
    test::TempDir dir;
    test::WriteBytes(dir.File("game.win"), builder.Build());
    // Runs the real program as a process of its own, so what is checked is what arrives on its
    // standard error and in its debug file.
    const int status = test::RunProgram(
        RUNNER_PROGRAM, {"-headless", "-game", dir.File("game.win"), "-debugoutput", dir.File("debug.txt")}, {},
        dir.File("stderr.txt"));
    EXPECT_EQ(status, 1);
    const std::string shown = test::ReadFile(dir.File("stderr.txt"));
    const std::string logged = test::ReadFile(dir.File("debug.txt"));
    EXPECT_EQ(shown.find('\x1B'), std::string::npos) << shown;
    EXPECT_EQ(logged.find('\x1B'), std::string::npos);
    // The escape byte must come out as the four visible characters \x1B, both in the caption and
    // in the quoted tag, so the reader still sees which bytes the file held.
    EXPECT_NE(shown.find("Game\\x1Bc: Cannot load the game data: it holds a chunk the engine does not know: "
                         "\\x1B[2J\n"),
              std::string::npos)
        << shown;
    EXPECT_NE(logged.find("unknown Chunk \\x1B[2J:"), std::string::npos);
}

} // namespace
