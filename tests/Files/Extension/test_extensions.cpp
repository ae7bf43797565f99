// Extension packages: reading, preparing, calling, and the initialisation
// functions, through writer-made game data and the real loader.
#include "Files/Code/Code_Random.h"
#include "Files/Exec/Exec_Compiled.h"
#include "Files/Exec/Exec_Function.h"
#include "Files/Exec/Extension_Main.h"
#include "Files/Extension/Extension_Package.h"
#include "Files/Runner/Writer/Writer_Game.h"
#include "tests/Files/Runner/RunnerTestSupport.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

namespace {

using test::LoadedGame;

// Turns package and script records into the bytes of a whole game file, which a test hands to
// LoadedGame. The records are taken by value, so a test can change its own record afterwards and
// build a second file from it. An entry without a value keeps its place in the list: the package
// in that slot loads as null, and later ones keep their index.
std::vector<uint8_t> GameWith(std::vector<std::optional<writer::ExtensionPackageRecord>> packages,
                              std::vector<std::optional<writer::ScriptRecord>> scripts = {})
{
    writer::GameBuilder builder;
    builder.extensions = std::move(packages);
    builder.scripts = std::move(scripts);
    return builder.Build();
}

// The packages load with LoadAll and become callable after Extension_Prepare, so the lookups come
// after both.
TEST(Extensions, TheGamesAnalyticsFunctionsResolveAndDoNothing)
{
    LoadedGame game(GameWith(writer::GameExtensionPackages()));
    ASSERT_TRUE(game.LoadAll()) << GameData_LoadError();
    ASSERT_TRUE(Extension_Prepare());

    EXPECT_EQ(Extension_FindFunction("GoogleAnalytics_Init"), 56);
    EXPECT_EQ(Extension_FindFunction("GoogleAnalytics_SendEventExt"), 59);
    int32_t id = -1;
    // Two id forms are in use. FindFunctionId, CallExtension and Extension_CallById work with
    // 500000 plus the function's own id, so 56 becomes 500056. Extension_Invoke,
    // Extension_CallByIndex and the Extension_Get routines take the bare 56.
    ASSERT_TRUE(FindFunctionId("GoogleAnalytics_Init", &id));
    EXPECT_EQ(id, 500056);
    EXPECT_EQ(Extension_GetKind(56), EXTENSION_KIND_NONE);
    EXPECT_EQ(Extension_FunctionArgCount(56), 2);
    EXPECT_STREQ(Extension_GetName(57), "GoogleAnalytics_SendScreenView");

    // Every entry leaves the result as it was.
    ScriptValue result = MakeReal(42.0);
    ScriptValue text = MakeReal(1.0);
    ScriptValue* args[] = {&text, &text};
    CallExtension(nullptr, nullptr, &result, 2, 500056, args);
    EXPECT_EQ(result.real, 42.0);
    EXPECT_TRUE(Extension_CallById(500057, 1, &text, &result));
    EXPECT_TRUE(Extension_Invoke(58, nullptr, nullptr, 0, nullptr, &result));
    EXPECT_EQ(result.real, 42.0);

    // Ids outside the table answer false; an id without a function inside
    // it behaves as a DLL function that could not be defined.
    EXPECT_FALSE(Extension_CallByIndex(-1, 0, nullptr, &result));
    // The highest id defined here is 59, so 60 is the first index past the end of the table.
    EXPECT_FALSE(Extension_CallByIndex(60, 0, nullptr, &result));
    EXPECT_FALSE(Extension_Invoke(60, nullptr, nullptr, 0, nullptr, &result));
    // Index 10 lies below the highest id but no function has it. The call still answers true and
    // replaces the 42 left in the result with the real 0.
    EXPECT_TRUE(Extension_CallByIndex(10, 0, nullptr, &result));
    EXPECT_EQ(result.Kind(), VALUE_REAL);
    EXPECT_EQ(result.real, 0.0);
}

// Builds the smallest useful package: one file holding one function, whose name also serves as the
// package name and the external name. The defaults are a real result (2) and no argument types;
// tests that bind to a real library overwrite the file name "lib", the types and the count.
writer::ExtensionPackageRecord Package(const char* folder, const char* function, int32_t id, uint32_t kind = 4)
{
    writer::ExtensionFileRecord file{.name = "lib", .finaliser = "", .initialiser = "", .kind = kind, .functions = {}};
    file.functions.push_back(writer::ExtensionFunctionRecord{.name = function,
                                                             .id = id,
                                                             .callingKind = 11,
                                                             .returnType = 2,
                                                             .externalName = function,
                                                             .argumentTypes = {},
                                                             .argumentCount = -1});
    return {.folder = folder, .name = function, .className = "", .files = {file}};
}

// Dropping happens in Extension_Prepare, not in the load, so the same lookup answers 3 before it
// and -1 after it. The dropped package leaves a null slot behind, and the second package, whose
// folder differs in letter case alone, keeps its function.
TEST(Extensions, ThePackagesOfTheMakersFolderAreDropped)
{
    LoadedGame game(GameWith({Package("QuorGames", "maker_only", 3), Package("quorgames", "kept_lower", 4)}));
    ASSERT_TRUE(game.LoadAll()) << GameData_LoadError();
    EXPECT_EQ(Extension_FindFunction("maker_only"), 3) << "found until the packages are prepared";
    ASSERT_TRUE(Extension_Prepare());
    EXPECT_EQ(Extension_FindFunction("maker_only"), -1);
    EXPECT_EQ(Extension_GetPackage(0), nullptr);
    EXPECT_EQ(Extension_FindFunction("kept_lower"), 4) << "the folder test minds letter case";
}

// No library is copied into the game folder here. Preparing still succeeds, and the failure shows
// when the function is called.
TEST(Extensions, ADllFunctionWhoseLibraryIsMissingAnswersZero)
{
    LoadedGame game(GameWith({Package("Native", "dll_add", 2, 1)}));
    ASSERT_TRUE(game.LoadAll()) << GameData_LoadError();
    ASSERT_TRUE(Extension_Prepare());
    EXPECT_EQ(Extension_GetKind(2), EXTENSION_KIND_DLL);
    // Starting from 5 tells a written zero apart from a result that was left untouched.
    ScriptValue result = MakeReal(5.0);
    CallExtension(nullptr, nullptr, &result, 0, 500002, nullptr);
    EXPECT_EQ(result.real, 0.0) << "the library cannot be found";
}

TEST(Extensions, ADllFunctionBindsToItsLibraryInTheGameFolder)
{
    // Both packages name the same library file but bind different exports from it. The records are
    // copied into the game file by GameWith, so the changes below must be made before that call.
    writer::ExtensionPackageRecord package = Package("Native", "add", 2, 1);
    package.files[0]->name = "tools.dll";
    auto& function = *package.files[0]->functions[0];
    function.argumentCount = 2;
    // In package data 2 stands for a real and 1 for a text. DLL_Define uses another coding, where
    // 0 is the real, so these lists cannot be passed on to it unchanged.
    function.argumentTypes = {2, 2};
    writer::ExtensionPackageRecord texts = Package("Native", "repeat", 3, 1);
    texts.files[0]->name = "tools.dll";
    auto& repeat = *texts.files[0]->functions[0];
    repeat.argumentCount = 2;
    repeat.argumentTypes = {1, 2};
    // The helper's default of 2 declares a real result; repeat answers a text and needs 1.
    repeat.returnType = 1;
    LoadedGame game(GameWith({package, texts}));
    // The game's folder is the program's.
    std::filesystem::copy_file(EXTERNAL_TEST_LIBRARY, game.folder.File("tools.so"));
    ASSERT_TRUE(game.LoadAll()) << GameData_LoadError();
    ASSERT_TRUE(Extension_Prepare());

    ScriptValue args[] = {MakeReal(2), MakeReal(5)};
    ScriptValue result = MakeReal(-1.0);
    EXPECT_TRUE(Extension_CallById(500002, 2, args, &result));
    EXPECT_EQ(result.real, 7.0);
    ScriptValue textArgs[] = {MakeString("ab"), MakeReal(2)};
    // The compiled call takes the bare id 3, where Extension_CallById above needed 500002.
    Extension_CallCompiled(3, 2, textArgs, &result);
    ASSERT_EQ(result.Kind(), VALUE_STRING);
    EXPECT_STREQ(result.str, "abab");
    // The result now holds a text, and so does the first argument. Both belong to the test, which
    // has to release them.
    ReleaseValue(&result);
    ReleaseValue(&textArgs[0]);
}

TEST(Extensions, EachPackageDrawsOneRandomNumberAndStoredCountsAreKept)
{
    writer::ExtensionPackageRecord package = Package("Folder", "many", 1);
    auto& function = *package.files[0]->functions[0];
    function.argumentTypes = std::vector<int32_t>(17, 1);
    function.argumentTypes[16] = 2;
    function.argumentCount = 20; // stored as it is, only 16 types read
    // Cutting the list back to 16 removes the entry just set to 2, so the file stores sixteen
    // types of 1 beside a count of 20. A 2 read for argument 16 therefore cannot come from the
    // data.
    function.argumentTypes.resize(16);
    std::vector<uint8_t> file = GameWith({package, std::nullopt, package});

    // Works out the expected number first: with seed 7, two draws are skipped and the third is
    // kept. Seeding with 7 again before the load replays the sequence, so the load must use up
    // exactly two numbers for the next draw to match. A draw for the empty slot would give the
    // fourth instead.
    Random_SetSeed(7);
    Random_Next();
    Random_Next();
    uint32_t third = Random_Next();
    Random_SetSeed(7);
    LoadedGame game(file);
    ASSERT_TRUE(game.LoadAll()) << GameData_LoadError();
    EXPECT_EQ(Random_Next(), third) << "two packages, two draws; the empty slot draws none";

    ASSERT_EQ(Extension_PackageCount(), 3);
    EXPECT_EQ(Extension_GetPackage(1), nullptr);
    CExtensionPackage* first = Extension_GetPackage(0);
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->folder, "Folder") << "the drawn folder is replaced from the data";
    CExtensionFunction* read = first->FindFunction("many");
    ASSERT_NE(read, nullptr);
    EXPECT_EQ(read->argumentCount, 20);
    EXPECT_EQ(read->GetArgumentType(15), 1);
    EXPECT_EQ(read->GetArgumentType(16), 2) << "beyond 16 every argument reads as real";
}

// The game's initialisation functions are scripts: compiled routines bound
// through the script table.
std::vector<std::string> g_calls;

// Notes whether it was run with an instance, and with the same one as self and other. Any other
// combination records a different text, which makes the comparison of g_calls fail.
ScriptValue* InitCommon(CInstance* self, CInstance* other, ScriptValue* result, int, ScriptValue**)
{
    g_calls.push_back(self != nullptr && self == other ? "common" : "common without instance");
    return result;
}

ScriptValue* Init(CInstance*, CInstance*, ScriptValue* result, int, ScriptValue**)
{
    g_calls.push_back("init");
    return result;
}

// Both the script list and the routine table put kvkb_init first, while the expected calls are
// "common" and then "init". The order can therefore come only from the package files. Scripts must
// be prepared before Extension_Initialise, since the initialisers are found among them.
TEST(Extensions, InitialisationFunctionsRunAsScriptsInFileOrder)
{
    // The position in this table is the script's codeIndex: kvkb_init is 0 and kvkb_init_common is
    // 1. Reordering one without the other would bind the wrong routine.
    CompiledScriptEntry routines[] = {{"kvl_Script_kvkb_init", Init}, {"kvl_Script_kvkb_init_common", InitCommon}};
    LoadedGame game(
        GameWith(writer::GameExtensionPackages(),
                 {writer::ScriptRecord{.name = "kvkb_init", .codeIndex = 0, .source = std::nullopt},
                  writer::ScriptRecord{.name = "kvkb_init_common", .codeIndex = 1, .source = std::nullopt}}));
    // The descriptor is filled in before LoadAll and Script_Prepare, which connect the scripts to
    // these routines.
    test::TestDescriptor.compiledRoutines = routines;
    test::TestDescriptor.compiledEntryCount = 2;
    test::TestDescriptor.instanceSlotCount = 4;
    ASSERT_TRUE(game.LoadAll()) << GameData_LoadError();
    ASSERT_TRUE(Extension_Prepare());
    ASSERT_TRUE(Script_Prepare());
    g_calls.clear();
    EXPECT_TRUE(Extension_Initialise());
    EXPECT_EQ(g_calls, (std::vector<std::string>{"common", "init"}));
    g_calls.clear();
    EXPECT_TRUE(Extension_Finalise()) << "no finalisation functions";
    EXPECT_TRUE(g_calls.empty());
}

// An unknown initialiser gets through loading and preparing; it is Extension_Initialise that
// answers false and writes the name to the console.
TEST(Extensions, AnInitialisationNameThatNamesNothingStopsTheRun)
{
    writer::ExtensionPackageRecord package = Package("Folder", "present", 1);
    package.files[0]->initialiser = "absent";
    LoadedGame game(GameWith({package}));
    ASSERT_TRUE(game.LoadAll()) << GameData_LoadError();
    ASSERT_TRUE(Extension_Prepare());
    EXPECT_FALSE(Extension_Initialise());
    EXPECT_NE(game.consoles.output.text.find("Could not locate initialization function absent"), std::string::npos);

    // A function of the package may be the initialisation function.
    ScriptError.FatalErrorSeen = false;
    package.files[0]->initialiser = "present";
    // The first file was built from a copy of the record, so the new initialiser needs a file of
    // its own. This game has no scripts, so "present" can be found only as the package's function.
    LoadedGame second(GameWith({package}));
    ASSERT_TRUE(second.LoadAll()) << GameData_LoadError();
    ASSERT_TRUE(Extension_Prepare());
    EXPECT_TRUE(Extension_Initialise());
}

// A script function's run error is put under a line that names the
// function, as a script's error is put under the script's (the tree
// executor answers its errors; the byte code reports them itself).
TEST(Extensions, AScriptFunctionsErrorIsPutUnderItsName)
{
    // Selects the tree executor for this test; the setting is global and is put back at the end.
    RunSettings.UseNewExec = false;
    LoadedGame game(GameWith({Package("Folder", "failing", 1, EXTENSION_FILE_SCRIPT)}));
    ASSERT_TRUE(game.LoadAll()) << GameData_LoadError();
    // The code text is replaced between loading and preparing, so that the function is prepared
    // with the failing code.
    Extension_GetPackage(0)->GetFile(0)->GetFunction(0)->codeText = "x = 1;"; // no instance to run for: an error
    ASSERT_TRUE(Extension_Prepare()) << (ScriptError.LastErrorText != nullptr ? ScriptError.LastErrorText : "");
    ScriptValue result{};
    EXPECT_FALSE(Extension_Invoke(1, nullptr, nullptr, 0, nullptr, &result));
    ASSERT_NE(ScriptError.LastErrorText, nullptr);
    const std::string text = ScriptError.LastErrorText;
    // rfind with position 0 matches only at the start, so the function's line must come first and
    // the error's own text after it.
    EXPECT_EQ(text.rfind("In extension function failing: \n", 0), 0u) << text;
    EXPECT_NE(text.find("\nError in code at line 1:"), std::string::npos) << text;
    ReleaseValue(&result);
    ScriptError.ErrorPending = false;
    RunSettings.UseNewExec = true;
}

// Runs the loading steps one by one instead of LoadAll, which shows that the file and its header
// are accepted and that the chunks are what fails. The error names the function with the bad id.
TEST(Extensions, IdsOutsideTheirRangeFailTheLoad)
{
    LoadedGame game(GameWith({Package("Folder", "far", 100000)}));
    ASSERT_TRUE(game.Load());
    ASSERT_TRUE(ScanGameHeader(GameData));
    EXPECT_FALSE(ProcessChunks(GameData));
    EXPECT_NE(GameData_LoadError().find("far"), std::string::npos) << GameData_LoadError();
    EXPECT_EQ(Extension_PackageCount(), 0) << "a damaged chunk leaves no packages";
}

} // namespace
