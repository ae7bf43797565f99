// Ini files: what the reader makes of a text, the exact bytes the writer
// puts back, the flush key, the open ini of the scripts, and a write that
// is killed halfway leaving the old file whole.
#include "Files/IO/IO_Ini.h"
#include "Files/IO/OpenFiles_State.h"

#include "Files/Storage/Storage_LoadSave.h"
#include "Platform/MemoryManager.h"
#include "TestSupport.h"

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <optional>
#include <random>
#include <string>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace {

namespace fs = std::filesystem;

using test::WriteFile;

// The text ToText gives, taken out of its engine block.
std::string TextOf(IniFile* ini)
{
    char* text = ini->ToText();
    std::string result = text;
    FreeMemory(text);
    return result;
}

std::optional<std::string> Lookup(const IniFile& ini, const char* section, const char* key)
{
    const char* value = ini.ReadString(section, key, nullptr);
    return value != nullptr ? std::optional<std::string>(value) : std::nullopt;
}

TEST(IniRead, TextsAndWhatTheyHold)
{
    struct Case
    {
        const char* name;
        const char* text;
        const char* section;
        const char* key;
        std::optional<std::string> value; // nothing: no such key
    };
    const Case cases[] = {
        {"the last of two sections counts", "[a]\r\nx=1\r\n[a]\r\nx=2\r\n", "a", "x", "2"},
        {"the last of two keys counts", "[a]\nx=1\nx=2\n", "a", "x", "2"},
        {"nothing after '=' drops the key", "[a]\nx=\ny=2\n", "a", "x", std::nullopt},
        {"the next key survives it", "[a]\nx=\ny=2\n", "a", "y", "2"},
        {"blanks after the '=' are passed over", "[a]\nx = \t5\n", "a", "x", "5"},
        {"quoted, with blanks inside and a comment after", "[a]\nv=\"a b  \" ; c\n", "a", "v", "a b"},
        {"unquoted, cut at the comment", "[a]\nv=a b  ;c\n", "a", "v", "a b"},
        {"a quoted '#' stays", "[a]\nv=\"x#y\"\n", "a", "v", "x#y"},
        {"words after the closing quote are passed over", "[a]\nv=\"q\" words\nw=2\n", "a", "v", "q"},
        {"and the next line is read", "[a]\nv=\"q\" words\nw=2\n", "a", "w", "2"},
        {"apostrophes quote too", "[a]\nv='say \"hi\"'\n", "a", "v", "say \"hi\""},
        {"leading blanks inside quotes stay", "[a]\nv=\"  lead\"\n", "a", "v", "  lead"},
        {"an unclosed quote ends at the line", "[a]\nv=\"abc\r\nw=1", "a", "v", "abc"},
        {"a value that is a comment drops the key", "[a]\nx=;c\n", "a", "x", std::nullopt},
        {"blanks and comment marks before '=' are not the name", "[a]\nkey \t;=v\n", "a", "key", "v"},
        {"keys before the first section are passed over", "x=0\n[a]\nx=1\n", "a", "x", "1"},
        {"comments and blank lines", "; one\n# two\n\n[a]\n# three\n x=5 # four\n", "a", "x", "5"},
        {"a byte-order mark is skipped", "\xEF\xBB\xBF[a]\nx=1", "a", "x", "1"},
        {"names keep their letter case", "[A]\nX=1", "a", "x", std::nullopt},
        {"a section name may be empty", "[]\nx=1", "", "x", "1"},
        {"'=' at the very end gives an empty value", "[a]\nx=", "a", "x", ""},
        {"a '[' without ']' ends the text", "[a]\nx=1\n[b\ny=2\n", "b", "y", std::nullopt},
        {"what came before it stays", "[a]\nx=1\n[b\ny=2\n", "a", "x", "1"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        IniFile* ini = IniFile::OpenFromString(c.text);
        EXPECT_EQ(Lookup(*ini, c.section, c.key), c.value);
        delete ini;
    }
}

TEST(IniRead, NumbersAndMissingKeys)
{
    IniFile* ini = IniFile::OpenFromString("[s]\nn=42abc\nf=2.5\n");
    EXPECT_EQ(ini->ReadInt("s", "n", -1), 42);
    EXPECT_EQ(ini->ReadInt("s", "missing", -1), -1);
    EXPECT_STREQ(ini->ReadString("nope", "f", "fallback"), "fallback");
    EXPECT_TRUE(ini->HasSection("s"));
    EXPECT_FALSE(ini->HasKey("s", nullptr));
    EXPECT_FALSE(ini->IsDirty());
    delete ini;
}

// The writer's bytes: "[name]" CR LF, key="value" CR LF, nothing else;
// sections and keys come back in the order of the file, and what a write
// makes goes after them. Of two sections (or keys) of one name the last is
// the one changed and deleted.
TEST(IniWrite, ExactBytesInFileOrder)
{
    IniFile* ini = IniFile::OpenFromString("[first]\nk1=1\nk2 = two ; note\n\n[second]\nk3='3'\n");
    EXPECT_EQ(TextOf(ini), "[first]\r\nk1=\"1\"\r\nk2=\"two\"\r\n[second]\r\nk3=\"3\"\r\n");

    ini->Set("first", "k3", "new");
    ini->Set("first", "k1", "changed");
    ini->Set("third", "z", nullptr);
    const char expected[] = "[first]\r\nk1=\"changed\"\r\nk2=\"two\"\r\nk3=\"new\"\r\n"
                            "[second]\r\nk3=\"3\"\r\n"
                            "[third]\r\nz=\"\"\r\n";
    EXPECT_EQ(TextOf(ini), expected);
    EXPECT_EQ(ini->TextLength(), static_cast<int32_t>(sizeof expected - 1));

    EXPECT_TRUE(ini->DeleteKey("first", "k2"));
    EXPECT_FALSE(ini->DeleteKey("first", "k2"));
    EXPECT_TRUE(ini->DeleteSection("second"));
    EXPECT_FALSE(ini->DeleteSection("second"));
    EXPECT_FALSE(ini->Set(nullptr, "k", "v"));
    EXPECT_EQ(TextOf(ini), "[first]\r\nk1=\"changed\"\r\nk3=\"new\"\r\n[third]\r\nz=\"\"\r\n");
    delete ini;

    IniFile* twice = IniFile::OpenFromString("[a]\nx=1\nx=2\n[b]\n[a]\nx=3\n");
    twice->Set("a", "x", "4");
    EXPECT_TRUE(twice->DeleteKey("a", "x"));
    EXPECT_FALSE(twice->HasKey("a", "x")) << "the second section [a] is the one found, and it is empty now";
    EXPECT_TRUE(twice->DeleteSection("a"));
    EXPECT_EQ(Lookup(*twice, "a", "x"), "2");
    EXPECT_EQ(TextOf(twice), "[a]\r\nx=\"1\"\r\nx=\"2\"\r\n[b]\r\n");
    delete twice;
}

// A value holding a quote or a line break is written so that it can neither
// cut itself short nor add keys of its own when the file is read again.
TEST(IniWrite, ValuesNeverBreakTheFile)
{
    IniFile* ini = IniFile::OpenFromString("");
    ini->Set("s", "quoted", "say \"hi\"");
    ini->Set("s", "both", "it's \"x\"");
    ini->Set("s", "both, quote first", "\"it's\"");
    ini->Set("s", "both, comment mark", "it's \"x\";y");
    ini->Set("s", "lines", "a\r\n[evil]\r\nk=1");
    std::string text = TextOf(ini);
    delete ini;

    IniFile* again = IniFile::OpenFromString(text.c_str());
    EXPECT_EQ(Lookup(*again, "s", "quoted"), "say \"hi\"");
    // Both kinds of quote: kept where the value can stand without quotes,
    // else the double quotes become apostrophes.
    EXPECT_EQ(Lookup(*again, "s", "both"), "it's \"x\"");
    EXPECT_EQ(Lookup(*again, "s", "both, quote first"), "'it's'");
    EXPECT_EQ(Lookup(*again, "s", "both, comment mark"), "it's 'x';y");
    EXPECT_EQ(Lookup(*again, "s", "lines"), "a  [evil]  k=1");
    EXPECT_FALSE(again->HasSection("evil"));
    delete again;
}

// Whatever a text holds, the ini read from it and written out reads back
// as the same ini: the text written after one more reading is the first
// one again, byte for byte.
TEST(IniWrite, AnyTextWrittenOutReadsBackTheSame)
{
    const char alphabet[] = "[]=;#\"' \t\r\nab\xEF\xBB\xBF";
    std::mt19937 random(20261214);
    auto readAndWrite = [](const std::string& text) {
        IniFile* ini = IniFile::OpenFromBytes(text.data(), text.size());
        std::string written = TextOf(ini);
        delete ini;
        return written;
    };
    for (int round = 0; round < 3000; round++) {
        std::string text;
        for (size_t length = random() % 60; length > 0; length--)
            text += alphabet[random() % (sizeof alphabet - 1)];
        SCOPED_TRACE(testing::PrintToString(text));
        std::string written = readAndWrite(text);
        EXPECT_EQ(readAndWrite(written), written);
    }
}

class IniFiles : public testing::Test
{
protected:
    void TearDown() override { OpenFiles_Reset(); }

    test::FileRoots roots;
    test::ConsoleCapture consoles;
};

TEST_F(IniFiles, TheFlushKeyWritesAtOnceAndIsNeverStored)
{
    Ini_Open("settings.ini");
    ASSERT_NE(OpenFiles.CurrentIniFile, nullptr);
    OpenFiles.CurrentIniFile->Set("audio", "ambient", "1");
    EXPECT_FALSE(fs::exists(roots.save + "settings.ini")) << "nothing reaches the disk before a write";

    EXPECT_TRUE(OpenFiles.CurrentIniFile->Set("SYSTEM_COMMAND", "INI_FILE_FLUSH", "NOW"));
    EXPECT_EQ(test::ReadFile(roots.save + "settings.ini"), "[audio]\r\nambient=\"1\"\r\n");
    EXPECT_FALSE(OpenFiles.CurrentIniFile->IsDirty());
    EXPECT_FALSE(OpenFiles.CurrentIniFile->HasSection("SYSTEM_COMMAND"));

    EXPECT_TRUE(OpenFiles.CurrentIniFile->Set("SYSTEM_COMMAND", "other", "NOW"));
    EXPECT_FALSE(OpenFiles.CurrentIniFile->HasSection("SYSTEM_COMMAND"));
    EXPECT_TRUE(OpenFiles.CurrentIniFile->IsDirty()) << "any set marks the ini changed";
}

TEST_F(IniFiles, CloseAnswersTheTextAndWritesOnlyWhatChanged)
{
    WriteFile(roots.game + "data.ini", "[g]\nk=game\n");
    Ini_Open("data.ini");
    char* text = Ini_Close();
    EXPECT_STREQ(text, "[g]\r\nk=\"game\"\r\n");
    FreeMemory(text);
    EXPECT_FALSE(fs::exists(roots.save + "data.ini")) << "unchanged: not written";

    Ini_Open("data.ini");
    Ini_WriteReal("g", "n", 1.5);
    FreeMemory(Ini_Close());
    EXPECT_EQ(test::ReadFile(roots.save + "data.ini"), "[g]\r\nk=\"game\"\r\nn=\"1.500000\"\r\n");

    // From now on the save folder's copy is the one read.
    Ini_Open("data.ini");
    EXPECT_DOUBLE_EQ(Ini_ReadReal("g", "n", 0), 1.5);
    EXPECT_EQ(Ini_ReadReal("g", "none", -7), -7);

    // Opening another file closes (and writes) the first.
    Ini_WriteReal("g", "n", 2);
    Ini_Open("other.ini");
    EXPECT_NE(test::ReadFile(roots.save + "data.ini").find("n=\"2.000000\""), std::string::npos);

    // A nameless ini is never written.
    Ini_OpenFromString("[x]\ny=1\n");
    OpenFiles.CurrentIniFile->Set("x", "y", "2");
    FreeMemory(Ini_Close());
    EXPECT_EQ(Ini_Close(), nullptr);
}

TEST_F(IniFiles, ANameThatLeavesTheSaveFolderMakesNoFolderAnywhere)
{
    Ini_Open("../escape/deeper/x.ini");
    OpenFiles.CurrentIniFile->Set("a", "b", "c");
    FreeMemory(Ini_Close());
    fs::path work = fs::path(roots.work).parent_path();
    EXPECT_FALSE(fs::exists(work.parent_path() / "escape"));
    EXPECT_FALSE(fs::exists(work / "escape"));
}

// The keys the game's settings file holds, written as start-up writes them
// and read back after the file has been closed and opened again.
TEST_F(IniFiles, ASettingsFileRoundTrips)
{
    Ini_Open("settings.ini");
    const char* singles[][2] = {{"audio", "ambient"},
                                {"audio", "effects"},
                                {"gore", "show"},
                                {"team", "identifier"},
                                {"team", "show"},
                                {"screen", "full"},
                                {"interface", "pad_left_x"},
                                {"interface", "pad_left_y"},
                                {"interface", "pad_right_x"},
                                {"interface", "pad_right_y"}};
    double value = 1;
    for (const auto& key : singles)
        Ini_WriteReal(key[0], key[1], value++);
    OpenFiles.CurrentIniFile->Set("team", "message", "TG9hZGluZy4uLg==");
    for (int i = 0; i < 10; i++) {
        std::string score = "score_" + std::to_string(i), name = "name_" + std::to_string(i);
        Ini_WriteReal("highscores", score.c_str(), 1000 - 100 * i);
        OpenFiles.CurrentIniFile->Set("highscores", name.c_str(),
                                      i == 3 ? "" : ("player " + std::to_string(i)).c_str());
    }
    FreeMemory(Ini_Close());

    std::string file = test::ReadFile(roots.save + "settings.ini");
    EXPECT_EQ(file.rfind("[audio]\r\nambient=\"1.000000\"\r\neffects=\"2.000000\"\r\n", 0), 0u)
        << "sections and keys in the order they were made";

    Ini_Open("settings.ini");
    value = 1;
    for (const auto& key : singles)
        EXPECT_EQ(Ini_ReadReal(key[0], key[1], -1), value++) << key[0] << " " << key[1];
    EXPECT_STREQ(OpenFiles.CurrentIniFile->ReadString("team", "message", nullptr), "TG9hZGluZy4uLg==");
    for (int i = 0; i < 10; i++) {
        std::string score = "score_" + std::to_string(i), name = "name_" + std::to_string(i);
        EXPECT_EQ(Ini_ReadReal("highscores", score.c_str(), -1), 1000 - 100 * i);
        EXPECT_EQ(Lookup(*OpenFiles.CurrentIniFile, "highscores", name.c_str()),
                  i == 3 ? std::string() : "player " + std::to_string(i));
    }

    // Written back with one value changed, the file keeps its order.
    OpenFiles.CurrentIniFile->Set("gore", "show", "3.000000");
    char* rewritten = Ini_Close();
    EXPECT_EQ(std::string(rewritten), file);
    FreeMemory(rewritten);
}

// A process killed while it writes the settings leaves the old file whole:
// the new text goes to a file of its own, which replaces the old one only
// once it is complete.
TEST_F(IniFiles, AWriteKilledHalfwayLeavesTheOldFileWhole)
{
    const std::string old = "[audio]\r\nambient=\"1\"\r\n";
    const std::string big(24 << 20, 'x'); // long enough that a kill lands mid-write

    std::string written;
    for (int attempt = 0; attempt < 5; attempt++) {
        WriteFile(roots.save + "settings.ini", old);
        pid_t child = fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            Ini_Open("settings.ini");
            OpenFiles.CurrentIniFile->Set("team", "message", big.c_str());
            for (;;)
                OpenFiles.CurrentIniFile->Set("SYSTEM_COMMAND", "INI_FILE_FLUSH", "NOW");
        }
        // Kill it as soon as its temporary file has some bytes in it.
        bool seen = false;
        for (int poll = 0; poll < 200000 && !seen; poll++) {
            std::error_code error;
            for (const auto& entry : fs::directory_iterator(roots.save, error))
                if (entry.path().filename().string().rfind("settings.ini.~", 0) == 0 && entry.file_size(error) > 0)
                    seen = true;
            if (!seen)
                std::this_thread::sleep_for(std::chrono::microseconds(50));
        }
        kill(child, SIGKILL);
        EXPECT_TRUE(seen) << "the write never began";
        int status = 0;
        waitpid(child, &status, 0);
        ASSERT_TRUE(WIFSIGNALED(status));
        written = test::ReadFile(roots.save + "settings.ini");
        if (written == old)
            break; // killed before the first write finished: the case we want
        // A write finished first: the file must then be the whole new text.
        ASSERT_EQ(written.size(), big.size() + old.size() + std::string("[team]\r\nmessage=\"\"\r\n").size());
    }
    EXPECT_EQ(written, old);
}

} // namespace
