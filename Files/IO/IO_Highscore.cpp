/*
 * Holds the best scores in memory and carries them to and from a small binary file. The functions
 * share one global record, Highscores, whose changed flag decides whether a save writes anything.
 * Highscore_Add keeps the table descending by shifting lower places down, and it counts on the
 * order being right beforehand. Reading goes from Highscore_Load through Highscore_ReadFile to
 * Highscore_ReadBytes, writing from Highscore_Save through Highscore_Serialize. Reading a file
 * clears the flag, so it belongs before the first added score.
 */
#include "Files/IO/IO_Highscore.h"

#include "Files/Code/Code_Error.h"
#include "Files/Storage/Storage_Folders.h"
#include "Files/Storage/Storage_LoadSave.h"
#include "Platform/MemoryManager.h"

#include <cstring>

HighscoresState Highscores;

namespace {

constexpr uint8_t MAGIC[4] = {'H', 'I', 'S', 'C'};
constexpr uint8_t NAME_PADDING = 0xF0;

// Lowest byte first: 300 (0x12C) is stored as 2C 01 00 00.
void PutU32(std::vector<uint8_t>& out, uint32_t value)
{
    for (int i = 0; i < 4; i++)
        out.push_back(static_cast<uint8_t>(value >> (8 * i)));
}

uint32_t GetU32(const uint8_t* at)
{
    uint32_t value = 0;
    std::memcpy(&value, at, 4);
    return value; // the machine is little-endian, as the file
}

// A reader that never passes `end`.
struct Cursor
{
    const uint8_t* at;
    const uint8_t* end;

    // Every advance of `at` follows a check, so the difference is not negative when it is made
    // unsigned.
    bool Has(size_t count) const { return static_cast<size_t>(end - at) >= count; }
};

} // namespace

void Highscore_Init()
{
    // Later calls clear the table again but must not register the hook a second time.
    static bool hooked = false;
    if (!hooked) {
        hooked = true;
        AddFatalExitHook(Highscore_Save);
    }
    Highscore_Clear();
}

void Highscores_Reset()
{
    // The settings return to their defaults first, since Highscore_Clear takes its text from them.
    Highscores = HighscoresState{};
    Highscore_Clear();
}

void Highscore_Clear()
{
    const std::optional<std::string>& empty = Highscores.HighscoreDisplaySettings.emptyPlace;
    for (int32_t place = 1; place <= HIGHSCORE_PLACES; place++)
        Highscore_SetEntry(place, empty ? empty->c_str() : nullptr, 0);
}

void Highscore_SetEntry(int32_t place, const char* name, int32_t score)
{
    // Places count from 1, the array from 0. Nothing is sorted here, so the caller must keep the
    // scores descending for Highscore_Add.
    if (place < 1 || place > HIGHSCORE_PLACES)
        return;
    HighscoreEntry& entry = Highscores.HighscoreTable[place - 1];
    entry.name = std::string(name != nullptr ? name : "");
    entry.score = score;
}

void Highscore_Add(const char* name, int32_t score)
{
    // With 50, 30, 30, 10 at the top, a new 30 passes three places and gets index 3, below its
    // equals.
    int32_t index = 0;
    while (index < HIGHSCORE_PLACES && Highscores.HighscoreTable[index].score >= score)
        index++;
    if (index == HIGHSCORE_PLACES)
        return;
    Highscores.LastAddedPlace = index;
    // Runs from the bottom up so that each place is moved on before it is overwritten; the old
    // last place drops out.
    for (int32_t i = HIGHSCORE_PLACES - 1; i > index; i--)
        Highscores.HighscoreTable[i] = std::move(Highscores.HighscoreTable[i - 1]);
    Highscores.HighscoreTable[index].name = name != nullptr ? std::optional<std::string>(name) : std::nullopt;
    Highscores.HighscoreTable[index].score = score;
    Highscores.HighscoreChanged = true;
}

int32_t Highscore_GetScore(int32_t place)
{
    if (place < 1 || place > HIGHSCORE_PLACES)
        return 0;
    return Highscores.HighscoreTable[place - 1].score;
}

const char* Highscore_GetName(int32_t place)
{
    if (place < 1 || place > HIGHSCORE_PLACES || !Highscores.HighscoreTable[place - 1].name)
        return nullptr;
    return Highscores.HighscoreTable[place - 1].name->c_str();
}

std::vector<uint8_t> Highscore_Serialize()
{
    std::vector<uint8_t> out(MAGIC, MAGIC + 4);
    PutU32(out, 0); // the size, filled in at the end
    for (const HighscoreEntry& entry : Highscores.HighscoreTable) {
        const std::string name = entry.name.value_or(std::string());
        PutU32(out, static_cast<uint32_t>(name.size()));
        out.insert(out.end(), name.begin(), name.end());
        // A name of 5 bytes gets 3 padding bytes, one of 8 gets none: the outer % 4 turns a 4 into
        // 0.
        out.insert(out.end(), (4 - name.size() % 4) % 4, NAME_PADDING);
        PutU32(out, static_cast<uint32_t>(entry.score));
    }
    const auto total = static_cast<uint32_t>(out.size());
    std::memcpy(out.data() + 4, &total, 4);
    return out;
}

bool Highscore_ReadBytes(const uint8_t* bytes, size_t size)
{
    Highscores.HighscoreChanged = false;
    if (bytes == nullptr || size < 8 || std::memcmp(bytes, MAGIC, 4) != 0)
        return false;
    // A declared size below 8 is accepted too: the cursor then starts at its end, no place is
    // read, and the answer is still true.
    const uint32_t declared = GetU32(bytes + 4);
    if (declared > size)
        return false;

    // The declared size is the file's end: nothing past it is read.
    Cursor cursor{bytes + 8, bytes + (declared < 8 ? 8 : declared)};
    for (HighscoreEntry& entry : Highscores.HighscoreTable) {
        if (!cursor.Has(4))
            break;
        const uint32_t length = GetU32(cursor.at);
        // Tested before the padding is added, so a huge length cannot wrap the sums below.
        if (length > HIGHSCORE_MAX_NAME) {
            entry.name.reset();
            break;
        }
        const size_t padded = length + (4 - length % 4) % 4;
        // The whole record must fit before any of it is taken: a 5-byte name needs 4 + 8 + 4 = 16
        // bytes.
        if (!cursor.Has(4 + padded + 4))
            break;
        cursor.at += 4;
        // Length 0 stands for a place without a name, so an empty text reads back as none too.
        entry.name = length == 0
                         ? std::nullopt
                         : std::optional<std::string>(std::string(reinterpret_cast<const char*>(cursor.at), length));
        cursor.at += padded;
        entry.score = static_cast<int32_t>(GetU32(cursor.at));
        cursor.at += 4;
    }
    return true;
}

bool Highscore_ReadFile(const std::string& path)
{
    int32_t size = 0;
    uint8_t* bytes = LoadWholeFile(path, &size);
    if (bytes == nullptr) {
        Highscores.HighscoreChanged = false;
        return false;
    }
    const bool taken = Highscore_ReadBytes(bytes, static_cast<size_t>(size));
    FreeMemory(bytes);
    return taken;
}

void Highscore_Load()
{
    // Before the game's name is known there is no save folder to look in.
    if (GetSaveDirectory().empty())
        return;
    (void)Highscore_ReadFile(MapSavePath(HIGHSCORE_FILE_NAME));
}

void Highscore_Save()
{
    if (!Highscores.HighscoreChanged)
        return;
    // With the flag down, a fatal exit after a normal save does not write the file again.
    Highscores.HighscoreChanged = false;
    const std::vector<uint8_t> bytes = Highscore_Serialize();
    // A file that cannot be written is not reported.
    (void)SaveWholeFile(HIGHSCORE_FILE_NAME, bytes.data(), static_cast<int32_t>(bytes.size()));
}
