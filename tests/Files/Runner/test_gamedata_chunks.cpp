// The container walk, the header, the chunk dispatch and the code chunks,
// through writer-made files and the real loader.
#include "Files/Background/Background_Main.h"
#include "Files/Exec/Exec_Function.h"
#include "Files/Font/Font_Class.h"
#include "Files/Font/Font_Main.h"
#include "Files/GameData/GameData_Header.h"
#include "Files/Graphics_API/Frame_State.h"
#include "Files/Graphics_API/Graphics_Shader.h"
#include "Files/Graphics_API/Graphics_Window.h"
#include "Files/Graphics_API/Window_Glue.h"
#include "Files/Object/InstanceRegistry_State.h"
#include "Files/Object/Instance_Main.h"
#include "Files/Option/Option_Main.h"
#include "Files/Room/Room_Class.h"
#include "Files/Room/Room_Main.h"
#include "Files/Runner/Runner_Code.h"
#include "Files/Runner/Writer/Writer_Game.h"
#include "Files/Runner/Writer/Writer_Shader.h"
#include "Files/Variable/Store/Variable_Names.h"
#include "RunnerTestSupport.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace {

using test::LoadedGame;

// Turns a builder into the bytes of a game file. A failed build is reported here with the writer's
// own error text, so a broken fixture is not mistaken for a loader fault. The check is EXPECT
// because a gtest ASSERT returns without a value and cannot stand in a function that returns one.
std::vector<uint8_t> Build(const writer::GameBuilder& game)
{
    std::string error;
    std::vector<uint8_t> file = game.Build(&error);
    EXPECT_FALSE(file.empty()) << error;
    return file;
}

TEST(GameDataLoad, AMinimalGameLoadsAndPassesOverChunksWithoutReaders)
{
    LoadedGame game(Build(writer::GameBuilder{}));
    ASSERT_TRUE(game.LoadAll()) << GameData_LoadError();

    EXPECT_TRUE(GameHeader.present);
    EXPECT_EQ(GameHeader.formatVersion, 14);
    EXPECT_EQ(GameHeader.gameName, "Brimbolt");
    EXPECT_EQ(GameHeader.displayName, "Brimbolt");
    EXPECT_EQ(GameHeader.configName, "Default");
    EXPECT_EQ(GameHeader.windowWidth, 1280);
    EXPECT_EQ(GameHeader.windowHeight, 768);
    EXPECT_EQ(GameHeader.roomOrder, std::vector<int32_t>{0});
    EXPECT_EQ(GameHeader.dataGeneration, 800);
    EXPECT_GT(Builtin_Count(), 0) << "the header scan registers the built-ins";

    EXPECT_TRUE(game.Logged("IFF wad found\n"));
    EXPECT_TRUE(game.Logged("Get Header Information\nInitKVLFunctions\n"));
    EXPECT_TRUE(game.Logged("initialise everything!\n"));
    // The logged number is the chunk's body length. In format 14 the room count stands at byte
    // 128, so one room in the order gives 128 + 4 + 4 = 136 bytes.
    EXPECT_TRUE(game.Logged("Process Chunk: GEN8   136\n"));
    // Empty chunks are logged and skipped.
    EXPECT_TRUE(game.Logged("Process Chunk: DAFL   0\n"));
    EXPECT_TRUE(game.Logged("Process Chunk: CODE   0\n"));
    EXPECT_FALSE(game.Logged("not read")) << "every chunk of the minimal game has its reader";
}

TEST(GameDataLoad, WithTheOldAudioEngineADamagedSoundChunkFailsTheLoad)
{
    // The older sound layer reads the chunk then: a count running past the
    // chunk fails the load.
    writer::GameBuilder builder;
    // Clears this one option bit and leaves the builder's other default flags as they are.
    builder.options.flags &= ~uint32_t{OPTION_NEW_AUDIO};
    // The chunk holds nothing but the count, so even the first entry it promises would lie past
    // the chunk's end.
    builder.extraChunks.push_back([](writer::Container& c) { c.Chunk("SOND").U32(0xFFFFFFFF); });
    LoadedGame game(Build(builder));
    EXPECT_FALSE(game.LoadAll());
    EXPECT_NE(GameData_LoadError().find("SOND"), std::string::npos) << GameData_LoadError();
}

TEST(GameDataLoad, TheShaderChunkIsReadAndItsShadersAreNamedAssets)
{
    writer::GameBuilder builder;
    // Extra chunks are given as callbacks that write into the container, which lets a case add
    // either a well-formed chunk or, as further down, a damaged one.
    builder.extraChunks.push_back([](writer::Container& c) {
        writer::WriteShaders(c, {writer::ShaderRecord::Compiled("sh_glow", "v", "f"), std::nullopt,
                                 writer::ShaderRecord::Compiled("sh_blur", "v", "f")});
    });
    {
        // The inner scope matters: the game is destroyed at its end, and the shader count after it
        // shows that the shaders went too.
        LoadedGame game(Build(builder));
        ASSERT_TRUE(game.LoadAll()) << GameData_LoadError();
        // Three slots were written but two shaders exist: the empty slot between them is dropped.
        // That moves sh_blur from slot 2 to index 1, unlike fonts and backgrounds, whose empty
        // slots keep their number.
        ASSERT_EQ(Shader_Count(), 2);
        // The start value of -1 is no valid index, so a lookup that reports success without
        // writing a result is noticed.
        ScriptValue index = MakeReal(-1);
        ASSERT_TRUE(Code_Constant_Resolve("sh_blur", &index));
        EXPECT_EQ(index.real, 1.0);
        // The loader runs before graphics start here: nothing compiles.
        ASSERT_TRUE(Shader_Get(0)->errorText);
        EXPECT_EQ(*Shader_Get(0)->errorText, "D3DXCompile failed - result\n");
    }
    EXPECT_EQ(Shader_Count(), 0) << "the shaders go with the data their texts live in";

    // A record outside the data fails the load.
    writer::GameBuilder damaged;
    damaged.extraChunks.push_back([](writer::Container& c) {
        // A table of one record whose offset, 0x7FFFFFF0, lies far past the end of the file. The
        // count itself is believable, so it is the record that has to be refused, and the message
        // gives its slot number.
        writer::ChunkBody& body = c.Chunk("SHDR");
        body.U32(1);
        body.U32(0x7FFFFFF0);
    });
    LoadedGame game(Build(damaged));
    EXPECT_FALSE(game.LoadAll());
    EXPECT_NE(GameData_LoadError().find("shader record 0"), std::string::npos) << GameData_LoadError();
}

TEST(GameDataLoad, TheBackgroundChunkIsReadBeforeTheRoomsThatStretchThem)
{
    writer::GameBuilder builder;
    // The background takes its size from this page entry's bound width and height, which is why 64
    // is expected as its width below.
    builder.texturePageEntries = {{.boundWidth = 64, .boundHeight = 32}};
    builder.backgrounds = {writer::BackgroundRecord{.name = "bg_hills", .pageEntry = 0}, std::nullopt};
    builder.rooms[0].width = 1280;
    builder.rooms[0].height = 768;
    // A stretched layer gets its scale from the sizes of the room and the background, so the
    // background's size must be known by the time the scale is worked out.
    builder.rooms[0].backgrounds[0] = {.visible = true, .background = 0, .stretch = true};
    {
        LoadedGame game(Build(builder));
        ASSERT_TRUE(game.LoadAll()) << GameData_LoadError();
        EXPECT_FALSE(game.Logged("Chunk BGND not read"));
        // The empty second slot counts here, so the numbers that rooms use for backgrounds stay
        // the slot numbers of the file.
        ASSERT_EQ(Background_Count(), 2);
        EXPECT_EQ(Background_GetWidth(0), 64);
        ScriptValue index = MakeReal(-1);
        ASSERT_TRUE(Code_Constant_Resolve("bg_hills", &index));
        EXPECT_EQ(index.real, 0.0);
        // The room's stretched layer fills the room with the background.
        const CRoom* room = Room_Get(0);
        ASSERT_NE(room, nullptr);
        // The scale is room size over background size: 1280 / 64 = 20 across and 768 / 32 = 24
        // down. The two differ, so a mix-up of the axes would show.
        EXPECT_EQ(room->backgrounds[0].xScale, 20.0f);
        EXPECT_EQ(room->backgrounds[0].yScale, 24.0f);
    }

    // A record outside the data fails the load.
    writer::GameBuilder damaged;
    damaged.extraChunks.push_back([](writer::Container& c) {
        writer::ChunkBody& body = c.Chunk("BGND");
        body.U32(1);
        body.U32(0x7FFFFFF0);
    });
    LoadedGame game(Build(damaged));
    EXPECT_FALSE(game.LoadAll());
    EXPECT_NE(GameData_LoadError().find("background 0"), std::string::npos) << GameData_LoadError();
}

TEST(GameDataLoad, TheFontChunkIsReadWithItsCharacterMap)
{
    writer::GameBuilder builder;
    builder.texturePageEntries = {{.sourceWidth = 32, .sourceHeight = 16, .boundWidth = 32, .boundHeight = 16}};
    // Slot 0 is left empty on purpose: the font behind it must keep index 1, which the lookups by
    // number and by name both check.
    builder.fonts = {std::nullopt,
                     writer::FontRecord{.name = "fnt_menu_txt",
                                        .face = "Arial",
                                        .pageEntry = 0,
                                        .glyphs = {{.character = 'a', .width = 5, .height = 9, .shift = 6}}}};
    // Maps 3 to a character that is not its own code, so an untouched identity map could not pass
    // for the one in the file.
    builder.fontCharMap[3] = 'Q';
    {
        LoadedGame game(Build(builder));
        ASSERT_TRUE(game.LoadAll()) << GameData_LoadError();
        EXPECT_FALSE(game.Logged("Chunk FONT not read"));
        ASSERT_EQ(Font_Count(), 2);
        EXPECT_FALSE(Font_Exists(0));
        ASSERT_TRUE(Font_Exists(1));
        // The font has a single glyph, 9 high, and the line height comes out as that same 9.
        EXPECT_EQ(Font_Get(1)->GetLineHeight(), 9);
        EXPECT_EQ(Font_MapCharacter(3), 'Q');
        ScriptValue index = MakeReal(-1);
        ASSERT_TRUE(Code_Constant_Resolve("fnt_menu_txt", &index));
        EXPECT_EQ(index.real, 1.0);
    }

    // A record outside the data fails the load.
    writer::GameBuilder damaged;
    damaged.extraChunks.push_back([](writer::Container& c) {
        writer::ChunkBody& body = c.Chunk("FONT");
        body.U32(1);
        body.U32(0x7FFFFFF0);
    });
    LoadedGame game(Build(damaged));
    EXPECT_FALSE(game.LoadAll());
    EXPECT_NE(GameData_LoadError().find("font 0"), std::string::npos) << GameData_LoadError();
}

TEST(GameDataLoad, TheRoomOrderStandsWhereTheHeaderVersionKeepsIt)
{
    struct Case
    {
        uint8_t version;
        uint32_t countAt;
    };
    // The room count moves back as later formats put more fields in front of it. Format 10 brings
    // the display name and the count moves from 100 to 104; format 12 brings the 64-bit feature
    // word and it moves from 112 to 120; format 13 brings the app id and it moves from 120 to 124.
    // Reading at a neighbouring format's offset would take some other field for the count.
    for (Case c :
         {Case{8, 100}, Case{9, 100}, Case{10, 104}, Case{11, 112}, Case{12, 120}, Case{13, 124}, Case{14, 128}}) {
        SCOPED_TRACE(c.version);
        writer::GameBuilder builder;
        builder.header.formatVersion = c.version;
        // The order is neither sorted nor counted up from 0, so a loader that rebuilt it from the
        // room slots instead of reading it would be caught.
        builder.header.roomOrder = {3, 1, 2};
        builder.header.steamAppId = 480;
        builder.header.featureBits = 0x4;
        LoadedGame game(Build(builder));
        ASSERT_TRUE(game.LoadAll()) << GameData_LoadError();
        EXPECT_EQ(Header_RoomOrderOffset(c.version), c.countAt);
        // Reads the raw count word, 3 for three rooms, straight from the loaded data. This ties
        // the offset function to the bytes themselves and not just to the parsed result.
        EXPECT_EQ(test::ReadU32(GameData.Base(), GameHeader.offset + c.countAt), 3u);
        // The extra parentheses keep the preprocessor from splitting the macro's arguments at the
        // commas inside the braces.
        EXPECT_EQ(GameHeader.roomOrder, (std::vector<int32_t>{3, 1, 2}));
        // A format that lacks a field must leave a fixed default behind: an empty display name
        // before 10, all feature bits set before 12 and an app id of 0 before 13. The loop loads
        // one format after another, so a value kept from the previous round would fail here.
        EXPECT_EQ(GameHeader.displayName, c.version >= 10 ? "Brimbolt" : "");
        EXPECT_EQ(GameHeader.featureBits, c.version >= 12 ? 0x4u : ~0ull) << "older headers have every feature";
        EXPECT_EQ(GameHeader.steamAppId, c.version >= 13 ? 480u : 0u);
    }
}

TEST(GameDataLoad, HeaderVersionsOutsideTheKnownLayoutsFailTheLoad)
{
    // The direct neighbours of the accepted range, which runs from 8 to 14.
    for (uint8_t version : {7, 15}) {
        writer::GameBuilder builder;
        std::vector<uint8_t> file = Build(builder);
        // The version is the second byte of the header body. It is patched after the build, so the
        // rest of the file stays a well-formed format 14 file and the version is its only fault.
        file[test::ChunkBodyOffset(file, "GEN8") + 1] = version;
        LoadedGame game(file);
        // Load brings the bytes in without judging them; the version is refused by the header scan
        // that follows.
        ASSERT_TRUE(game.Load());
        EXPECT_FALSE(ScanGameHeader(GameData));
        EXPECT_NE(GameData_LoadError().find("format version"), std::string::npos) << GameData_LoadError();
        // The scan has to refuse the version before it registers the built-ins, so a failed scan
        // leaves no table behind.
        EXPECT_EQ(Builtin_Count(), 0);
    }
}

TEST(GameDataLoad, TheHeaderSetsTheRunAndTheWindow)
{
    writer::GameBuilder builder;
    // The word is used in two ways: bit 0x1000 is picked out for the run settings, while the
    // window gets the whole word, 0x1000 | 0x60 = 0x1060.
    builder.header.optionWord = 0x1000 | 0x60;
    builder.header.lastInstanceId = 123456;
    builder.header.windowWidth = 800;
    builder.header.displayName = "Shown";
    LoadedGame game(Build(builder));
    ASSERT_TRUE(game.LoadAll());
    EXPECT_TRUE(RunSettings.NoExternalDlls) << "option bit 0x1000";
    EXPECT_EQ(InstanceRegistry.LastInstanceId, 123456);
    EXPECT_EQ(WindowGameSettings.width, 800);
    EXPECT_EQ(WindowGameSettings.displayName, "Shown");
    EXPECT_EQ(WindowGameSettings.optionWord, 0x1060u);
    EXPECT_EQ(Frame.ApplicationSurface.width, 800) << "the application surface starts at the window size";
}

TEST(GameDataLoad, TheOptionsGiveTheWindowItsColour)
{
    writer::GameBuilder builder;
    // Three different bytes, so a swap of colour channels on the way to the window would change
    // the value.
    builder.options.windowColour = 0x123456;
    LoadedGame game(Build(builder));
    ASSERT_TRUE(game.LoadAll());
    EXPECT_EQ(Window_GetColour(), 0x123456u);
}

// Damaged containers: none is walked, no built-ins are registered, and the
// load fails with a message naming the fault.
TEST(GameDataLoad, DamagedContainersFailTheLoadWithAMessage)
{
    // Each case is a change made to a valid file, and the part of the load error that must name
    // it. The lambdas capture nothing, which is what lets them convert to a plain function
    // pointer.
    struct Case
    {
        const char* name;
        void (*damage)(std::vector<uint8_t>& file);
        const char* message;
    };
    // The word at byte 4 counts what follows the 8-byte FORM header, so it must equal the file
    // size minus 8. The first two cases break just that rule by one in each direction.
    const Case cases[] = {
        {"length one too many", [](std::vector<uint8_t>& f) { test::PutU32(f, 4, test::ReadU32(f, 4) + 1); },
         "length word"},
        {"length one too few", [](std::vector<uint8_t>& f) { test::PutU32(f, 4, test::ReadU32(f, 4) - 1); },
         "length word"},
        {"not FORM", [](std::vector<uint8_t>& f) { f[0] = 'X'; }, "FORM"},
        {"too short", [](std::vector<uint8_t>& f) { f.resize(6); }, "too short"},
        {"truncated chunk",
         [](std::vector<uint8_t>& f) {
             f.resize(f.size() / 2);
             // The outer length is set to match the shortened file. Without this the length check
             // would refuse it first, and the cut chunk would never be reached.
             test::PutU32(f, 4, static_cast<uint32_t>(f.size() - 8));
         },
         "bytes follow it"},
        {"partial chunk header",
         [](std::vector<uint8_t>& f) {
             // A chunk header is 8 bytes, a tag and a length. Three stray bytes after the last
             // chunk cannot hold one, and the outer length is again corrected so that the walk
             // gets that far.
             f.insert(f.end(), {'X', 'T', 'R'});
             test::PutU32(f, 4, static_cast<uint32_t>(f.size() - 8));
         },
         "inside a chunk header"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<uint8_t> file = Build(writer::GameBuilder{});
        c.damage(file);
        LoadedGame game(file);
        ASSERT_TRUE(game.Load());
        EXPECT_FALSE(ScanGameHeader(GameData));
        EXPECT_EQ(Builtin_Count(), 0) << "nothing is registered from a damaged container";
        EXPECT_NE(GameData_LoadError().find(c.message), std::string::npos) << GameData_LoadError();
        // LoadGameData is called although the scan has failed: it must refuse as well, and tell
        // the player in exactly one message box.
        EXPECT_FALSE(LoadGameData());
        ASSERT_EQ(game.dialogs.messageBoxes.size(), 1u);
        EXPECT_NE(game.dialogs.messageBoxes[0].find("Cannot load the game data"), std::string::npos);
    }
}

TEST(GameDataLoad, AGameWithoutAHeaderFails)
{
    // Built by hand as a sound container with a single chunk, so the walk succeeds and the missing
    // header is the only thing left to complain about.
    writer::Container container;
    container.Chunk("OPTN");
    LoadedGame game(container.Finish());
    ASSERT_TRUE(game.Load());
    EXPECT_FALSE(ScanGameHeader(GameData));
    EXPECT_NE(GameData_LoadError().find("no header"), std::string::npos);
}

TEST(GameDataLoad, UnknownTagsAreLoggedAndFailTheLoadButTheWalkGoesOn)
{
    writer::GameBuilder builder;
    // Two unknown chunks, so that the log can show whether the walk stopped at the first. The load
    // error must name the first one.
    builder.extraChunks.push_back([](writer::Container& c) { c.Chunk("XTRA").U32(7); });
    builder.extraChunks.push_back([](writer::Container& c) { c.Chunk("YTRA").U32(8); });
    LoadedGame game(Build(builder));
    ASSERT_TRUE(game.Load());
    ASSERT_TRUE(ScanGameHeader(GameData));
    EXPECT_FALSE(ProcessChunks(GameData));
    int32_t tagValue = 0;
    // The log gives the tag as text and as a number, its four bytes read as one native integer. On
    // a little-endian machine XTRA is 0x41525458, logged as 1095914584.
    std::memcpy(&tagValue, "XTRA", 4);
    EXPECT_TRUE(game.Logged("unknown Chunk XTRA:" + std::to_string(tagValue) + "\n"));
    EXPECT_TRUE(game.Logged("unknown Chunk YTRA:")) << "the walk goes on after an unknown tag";
    EXPECT_NE(GameData_LoadError().find("XTRA"), std::string::npos);
}

// The compiled game's names get their ids; an unknown built-in name fails
// the load by name instead of crashing at its first call.
TEST(GameDataLoad, BoundNamesTakeVariableAndFunctionIds)
{
    // These records are written by the loader through the pointers in the lists below. They are
    // declared before the game, so they outlive it.
    BoundName x{"x", 0}, score{"my_score", 0};
    BoundName abs{"abs", 0}, missing{"no_such_builtin", 0}, script{"scr_hello", 0};
    // The loader gets no length with these lists: the null pointer at the end is what stops it,
    // and a list without one would be read past its end.
    BoundName* variables[] = {&x, &score, nullptr};
    BoundName* builtins[] = {&abs, &script, nullptr};
    writer::GameBuilder builder;
    // The script shares its name with an entry of the built-in list, which shows that this list
    // may name scripts too.
    builder.scripts = {writer::ScriptRecord{.name = "scr_hello", .codeIndex = 0, .source = std::nullopt}};
    LoadedGame game(Build(builder));
    // The lists go in before LoadAll, since the ids are bound during the load.
    test::TestDescriptor.variableNames = variables;
    test::TestDescriptor.builtinNames = builtins;
    ASSERT_TRUE(game.LoadAll()) << GameData_LoadError();
    EXPECT_EQ(x.id, Code_Variable_GetId("x"));
    EXPECT_EQ(score.id, Code_Variable_GetId("my_score"));
    int32_t absId = -1;
    ASSERT_TRUE(FindFunctionId("abs", &absId));
    EXPECT_EQ(abs.id, absId);
    EXPECT_EQ(script.id, FUNCTION_ID_SCRIPT_BASE + 0) << "a script of that name comes first";

    BoundName* withMissing[] = {&abs, &missing, nullptr};
    test::TestDescriptor.builtinNames = withMissing;
    // ProcessChunks is run directly here, without LoadAll before it, so the new list is put into
    // the engine's Descriptor as well as into the test's.
    Descriptor.builtinNames = withMissing;
    EXPECT_FALSE(ProcessChunks(GameData));
    // The id began as 0 and must end as -1, so a name that was not found cannot be taken for
    // function 0.
    EXPECT_EQ(missing.id, -1);
    EXPECT_NE(GameData_LoadError().find("no_such_builtin"), std::string::npos) << GameData_LoadError();
}

// Code with references: entry 0 uses my_var twice (listed backwards, so
// the chain walks back) and calls abs; entry 1 uses my_var and calls a
// script.
writer::GameBuilder CodeGame()
{
    using namespace writer;
    GameBuilder builder;
    builder.scripts = {ScriptRecord{.name = "scr_target", .codeIndex = 1, .source = std::nullopt}};
    CodeEntryRecord first;
    first.name = "object_first";
    // Nine words: a push and its operand, a pop and its operand, a call and its operand, then a
    // push of a double whose two operand words are the low and high half of 1.0. The operands of
    // the first two carry different top bits, which the patching must keep.
    first.words = {Instruction(OPCODE_PUSH, TYPE_VARIABLE, 0, 0xFFFF),
                   0xA0000000,
                   Instruction(OPCODE_POP, TYPE_VARIABLE, TYPE_VARIABLE, 0xFFFF),
                   0x60000000,
                   Instruction(OPCODE_CALL, TYPE_INT, 0, 1),
                   0,
                   Instruction(OPCODE_PUSH, TYPE_DOUBLE),
                   0,
                   0x3FF00000};
    // The number is the word index of the instruction, not of its operand: {2, "my_var"} leads to
    // a patch of word 3, and {4, "abs"} to one of word 5.
    first.variables = {{2, "my_var"}, {0, "my_var"}};
    first.functions = {{4, "abs"}};
    CodeEntryRecord second;
    second.name = "script_target";
    // Uses the same variable with other top bits, so one chain runs across both entries. The call
    // at word 2 names a script, so its operand in word 3 takes a script id.
    second.words = {Instruction(OPCODE_PUSH, TYPE_VARIABLE, 0, 0xFFFF), 0x20000000,
                    Instruction(OPCODE_CALL, TYPE_INT, 0, 0), 0};
    second.variables = {{0, "my_var"}};
    second.functions = {{2, "scr_target"}};
    builder.code = {first, second};
    return builder;
}

// Reads one 32-bit word of an entry's byte code as it stands in memory after patching. The index
// counts words, hence the factor of 4. Neither index is checked, so the caller first makes sure
// that the code was loaded.
uint32_t CodeWord(size_t entry, size_t word)
{
    return test::ReadU32(GameCode.entries[entry].byteCode, 4 * word);
}

TEST(GameDataCode, ReferenceChainsArePatchedWithIds)
{
    LoadedGame game(Build(CodeGame()));
    ASSERT_TRUE(game.LoadAll()) << GameData_LoadError();
    ASSERT_TRUE(GameCode.hasByteCode);
    ASSERT_EQ(GameCode.count, 2);
    EXPECT_STREQ(GameCode.entries[0].name, "object_first");
    // Nine words of 4 bytes make 36; the length counts bytes.
    EXPECT_EQ(GameCode.entries[0].length, 36);

    auto variable = static_cast<uint32_t>(Code_Variable_GetId("my_var"));
    // The id is placed under the bits already in the operand. A patch that stored the bare id
    // would lose the 0xA0000000 of this word and the 0x60000000 and 0x20000000 of the next two.
    EXPECT_EQ(CodeWord(0, 1), 0xA0000000 | variable) << "the top three bits are kept";
    EXPECT_EQ(CodeWord(0, 3), 0x60000000 | variable);
    EXPECT_EQ(CodeWord(1, 1), 0x20000000 | variable);
    int32_t abs = -1;
    ASSERT_TRUE(FindFunctionId("abs", &abs));
    EXPECT_EQ(CodeWord(0, 5), static_cast<uint32_t>(abs));
    // scr_target is script 0, so its id is the script base itself.
    EXPECT_EQ(CodeWord(1, 3), static_cast<uint32_t>(FUNCTION_ID_SCRIPT_BASE));
    EXPECT_EQ(CodeWord(0, 8), 0x3FF00000u) << "other words are left alone";
    EXPECT_TRUE(game.Logged("Code_Load()\n"));
    EXPECT_TRUE(game.Logged("VARI_Load()\n"));
    EXPECT_TRUE(game.Logged("ID_STRG\n"));
    // The field counts 32-bit words, 12 / 4 = 3. All three uses of my_var hang on that one entry.
    EXPECT_EQ(VariableChunk.words, 3u) << "one 12-byte entry";
}

// Every load patches a copy of its own: loading the same embedded block a
// second time (a restart) gives the same bytes, and the block itself is
// never written.
TEST(GameDataCode, ARestartLoadsTheSameEmbeddedBlockToTheSameResult)
{
    LoadedGame game(Build(CodeGame()));
    std::vector<uint8_t> original = game.File();
    ASSERT_TRUE(game.LoadAll()) << GameData_LoadError();
    // Keeps the patched bytes by value, because the unload below releases the load they came from.
    std::vector<uint8_t> first = game.Played();
    EXPECT_NE(first, original) << "the load patched its copy";
    EXPECT_EQ(game.File(), original) << "the embedded block is untouched";

    // Both steps come before the second load: the first drops the loaded data, the second the
    // built-ins that the header scan registers again. Starting from the untouched block, the
    // chains are walked afresh and give the same ids.
    UnloadGameData();
    FreeBuiltins();
    ASSERT_TRUE(game.LoadAll()) << GameData_LoadError();
    EXPECT_EQ(game.Played(), first);
    EXPECT_EQ(game.File(), original);
}

TEST(GameDataCode, AnUnknownFunctionIsAFatalLoadError)
{
    writer::GameBuilder builder = CodeGame();
    // Renames only the second entry's call, to a name that is neither a script nor a built-in. The
    // first entry's call to abs still resolves.
    builder.code[1].functions[0].name = "nope";
    {
        LoadedGame game(Build(builder));
        RunChain.ReturnOnExit = true; // as in a run started by another game
        ASSERT_TRUE(game.Load());
        ASSERT_TRUE(ScanGameHeader(GameData));
        EXPECT_TRUE(ProcessChunks(GameData)) << "the walk goes on";
        EXPECT_NE(game.consoles.output.text.find("Unable to find function nope"), std::string::npos);
        EXPECT_EQ(MainLoop.PendingRoom, PENDING_ROOM_END_GAME);
        // An unresolved call is patched with -1, which reads as 0xFFFFFFFF.
        EXPECT_EQ(CodeWord(1, 3), 0xFFFFFFFFu);
    }
    // The same file without ReturnOnExit must end the process. gtest runs the block in a child
    // process, and the exit codes 0 and 2 mark a LoadAll that came back, so code 1 can only come
    // from inside the load. Dialogs are turned off so that none can hold up the child.
    EXPECT_EXIT(
        {
            LoadedGame game(Build(builder));
            RunSettings.HeadlessNoDialogs = true;
            if (game.LoadAll())
                std::exit(0);
            std::exit(2);
        },
        testing::ExitedWithCode(1), "");
}

TEST(GameDataCode, EmptyCodeInCompiledModeKeepsTheDescriptorsCount)
{
    // The routines are zeroed, since just their number matters here. The array is declared before
    // the game so that it outlives it.
    CompiledScriptEntry routines[3] = {};
    LoadedGame game(Build(writer::GameBuilder{}));
    test::TestDescriptor.compiledRoutines = routines;
    test::TestDescriptor.compiledEntryCount = 3;
    ASSERT_TRUE(game.LoadAll()) << GameData_LoadError();
    EXPECT_TRUE(CompiledCodeMode);
    EXPECT_FALSE(GameCode.hasByteCode) << "an empty CODE chunk is skipped";
    // The count comes from the descriptor. The empty chunk must not reset it to 0.
    EXPECT_EQ(GameCode.count, 3);
}

TEST(GameDataCode, AnOperandRunningPastItsEntryFailsTheScan)
{
    writer::GameBuilder builder;
    writer::CodeEntryRecord entry;
    entry.name = "cut";
    // A double takes two operand words, but only one follows: the entry is 8 bytes long and the
    // instruction needs 12.
    entry.words = {writer::Instruction(writer::OPCODE_PUSH, writer::TYPE_DOUBLE), 0};
    builder.code = {entry};
    LoadedGame game(Build(builder));
    ASSERT_TRUE(game.Load());
    ASSERT_TRUE(ScanGameHeader(GameData));
    EXPECT_FALSE(ProcessChunks(GameData));
    EXPECT_NE(GameData_LoadError().find("runs past its end"), std::string::npos) << GameData_LoadError();
}

// Offsets, counts and texts out of range: each fails the load with a
// message, and nothing is read outside the data (the sanitizer build
// checks the reads).
TEST(GameDataLoad, OffsetsCountsAndTextsOutOfRangeFailTheLoad)
{
    struct Case
    {
        const char* name;
        const char* tag;
        size_t at; // in the chunk body
        uint32_t value;
        const char* names; // what the load error names as damaged
    };
    // Still positive as a signed 32-bit number, so a check for negative values alone would let it
    // through, yet far larger than the files built here.
    const uint32_t huge = 0x7FFFFFF0;
    // In the plain tables, byte 0 of the body is the count and byte 4 the first record's offset. A
    // variable entry is three words: the name at 0, the reference count at 4 and the first
    // reference at 8. The function case uses 0xFFFFFFF0, where a 32-bit sum wraps: adding 16 gives
    // 0, which would look like a good offset.
    const Case cases[] = {
        {"script count", "SCPT", 0, huge, "SCPT"},
        {"script entry", "SCPT", 4, huge, "SCPT"},
        {"extension count", "EXTN", 0, huge, "extension package table"},
        {"extension package", "EXTN", 4, huge, "extension package"},
        {"code count", "CODE", 0, huge, "code table"},
        {"code entry", "CODE", 4, huge, "code entry 0"},
        {"variable name", "VARI", 0, huge, "variable reference entry 0"},
        {"variable reference", "VARI", 8, huge, "variable my_var"},
        {"variable reference count", "VARI", 4, huge, "variable my_var"},
        {"function reference", "FUNC", 8, 0xFFFFFFF0, "function abs"},
        {"string count", "STRG", 0, huge, "string table"},
        {"texture entry count", "TPAG", 0, huge, "texture-page entry table"},
        {"texture entry", "TPAG", 4, huge, "texture-page entry 0"},
        {"texture page count", "TXTR", 0, huge, "texture page table"},
        {"texture page", "TXTR", 4, huge, "texture page 0"},
        {"room order count", "GEN8", 128, huge, "game header"},
        {"game name", "GEN8", 40, huge, "game header"},
        {"options constant count", "OPTN", 60, huge, "options chunk"},
        {"options constant name", "OPTN", 64, huge, "options chunk"},
    };
    // Every table that a case damages must hold a real record, otherwise the patched word would
    // belong to something else. The code game supplies scripts, code, variables and functions, and
    // the lines below add the rest.
    writer::GameBuilder builder = CodeGame();
    builder.options.constants = {{"A", "1"}};
    builder.extensions = writer::GameExtensionPackages();
    builder.texturePageEntries = {writer::TexturePageEntryRecord{}};
    builder.texturePages = {writer::TexturePageRecord{.flags = 0, .image = writer::RawImage(1, 1, {1, 2, 3, 4})}};
    const std::vector<uint8_t> valid = Build(builder);
    {
        // The undamaged file loads: each failure below is its damage's.
        LoadedGame game(valid);
        ASSERT_TRUE(game.LoadAll()) << GameData_LoadError();
    }
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<uint8_t> file = valid;
        size_t body = test::ChunkBodyOffset(file, c.tag);
        // A body cannot start at 0, where the FORM header stands, so 0 means that the tag was not
        // found.
        ASSERT_NE(body, 0u);
        test::PutU32(file, body + c.at, c.value);
        LoadedGame game(file);
        RunChain.ReturnOnExit = true; // a damaged script table leaves calls unresolved: no exit
        ASSERT_TRUE(game.Load());
        // The header cases fail in the scan and the others in the chunk pass. The second step is
        // skipped when the first fails, so the error checked below is the first one met.
        bool scanned = ScanGameHeader(GameData);
        bool processed = scanned && ProcessChunks(GameData);
        EXPECT_FALSE(processed);
        EXPECT_NE(GameData_LoadError().find(c.names), std::string::npos) << GameData_LoadError();
    }
}

TEST(GameDataLoad, ATextWithoutATerminatorFailsTheLoad)
{
    writer::GameBuilder builder;
    // Sixteen pixel bytes of 0xFF end the file, so no zero byte stands near its end by chance.
    builder.texturePages = {
        writer::TexturePageRecord{.flags = 0, .image = writer::RawImage(2, 2, std::vector<uint8_t>(16, 0xFF))}};
    std::vector<uint8_t> file = Build(builder);
    ASSERT_EQ(file.back(), 0xFF) << "the file ends in pixels";
    // Points the game name at the last three bytes. The offset is inside the file, but the text
    // reaches the end without a zero, so a check of the start alone would not be enough.
    test::PutU32(file, test::ChunkBodyOffset(file, "GEN8") + 40, static_cast<uint32_t>(file.size() - 3));
    LoadedGame game(file);
    ASSERT_TRUE(game.Load());
    EXPECT_FALSE(ScanGameHeader(GameData));
    EXPECT_FALSE(GameData_LoadError().empty());
}

// Each page's image is handed over with its own length: up to the next
// image, or to the end of the chunk; entries get their page's texture id.
struct PageCall
{
    // Counted from the start of the loaded data; 0 stands for a page that was handed over without
    // an image.
    size_t offset;
    uint32_t length;
    bool flag;
};
// The page loader is a plain function pointer and can carry no state, so the calls are collected
// in a global that the test clears before loading.
std::vector<PageCall> g_pageCalls;

int32_t RecordPage(const uint8_t* image, uint32_t length, bool flag)
{
    g_pageCalls.push_back({image != nullptr ? static_cast<size_t>(image - GameData.Base()) : 0, length, flag});
    // Gives 100, 101, 102 in call order. The ids are kept apart from the page indexes, so an entry
    // that was not patched cannot look like one that was.
    return 100 + static_cast<int32_t>(g_pageCalls.size()) - 1;
}

TEST(GameDataTextures, PagesGetTheirOwnImageLengthAndEntriesTheirTextureIds)
{
    writer::GameBuilder builder;
    // There are three pages, so 1 and 0 are good indexes, given in crossed order, while 5 and -1
    // lie outside the table.
    builder.texturePageEntries = {{.sourceWidth = 4, .page = 1}, {.page = 0}, {.page = 5}, {.page = -1}};
    std::vector<uint8_t> small = writer::RawImage(1, 1, {1, 2, 3, 4});
    std::vector<uint8_t> large = writer::RawImage(2, 2, std::vector<uint8_t>(16, 9));
    large.push_back(7); // 33 bytes: the chunk pads it to 36
    builder.texturePages = {{.flags = 1, .image = small}, {.flags = 0, .image = large}, {.flags = 0, .image = {}}};
    LoadedGame game(Build(builder));
    g_pageCalls.clear();
    Texture_SetPageLoader(RecordPage);
    ASSERT_TRUE(game.LoadAll()) << GameData_LoadError();

    ASSERT_EQ(g_pageCalls.size(), 3u);
    // The body's offset in the file also holds in the loaded data, which is the same layout. The
    // chunk's length is the word just before its body.
    size_t txtr = test::ChunkBodyOffset(game.File(), "TXTR");
    uint32_t txtrLength = test::ReadU32(game.File(), txtr - 4);
    EXPECT_EQ(g_pageCalls[0].length, small.size()) << "up to the next image";
    EXPECT_TRUE(g_pageCalls[0].flag);
    EXPECT_EQ(g_pageCalls[1].offset + g_pageCalls[1].length, txtr + txtrLength) << "up to the end of the chunk";
    // The length handed over includes the padding, because it is measured to the chunk's end and
    // not taken from the image: 33 bytes become 36.
    EXPECT_EQ(g_pageCalls[1].length, 36u);
    EXPECT_EQ(g_pageCalls[2].offset, 0u) << "a page without an image";
    EXPECT_EQ(Texture_PageIds(), (std::vector<int32_t>{100, 101, 102}));

    int16_t page = 0;
    ASSERT_EQ(Texture_EntryCount(), 4u);
    // Byte 20 of an entry holds the page index, and the load overwrites it in place with the
    // texture id. Entry 0 named page 1 and so reads 101; entry 1 named page 0 and reads 100.
    ASSERT_TRUE(GameData.ReadI16(Texture_EntryOffset(0) + 20, &page));
    EXPECT_EQ(page, 101);
    ASSERT_TRUE(GameData.ReadI16(Texture_EntryOffset(1) + 20, &page));
    EXPECT_EQ(page, 100);
    ASSERT_TRUE(GameData.ReadI16(Texture_EntryOffset(2) + 20, &page));
    EXPECT_EQ(page, 5) << "a bad page index is left alone";
    EXPECT_TRUE(game.Logged("what!!!!\n"));
}

} // namespace
