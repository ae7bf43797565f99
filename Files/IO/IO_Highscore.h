// The engine's own table of the ten best scores with names, kept in
// "hiscore.dat" in the save folder. It is loaded when the built-ins are
// registered and written back at shutdown (and before a fatal exit) when a
// score was added.
//
// "hiscore.dat", little-endian: "HISC", the file's total size (u32), then
// ten place records, best first: name length n (u32, no terminator), n
// bytes of name, 0xF0 bytes up to a multiple of four, the score (i32).
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

constexpr int32_t HIGHSCORE_PLACES = 10;
/// Name lengths above this stop the reading of a file.
constexpr uint32_t HIGHSCORE_MAX_NAME = 256;
constexpr char HIGHSCORE_FILE_NAME[] = "hiscore.dat";

/// One place of the table.
struct HighscoreEntry
{
    std::optional<std::string> name; // UTF-8; none for a place without one
    int32_t score = 0;
};

/// What the high-score window would show. This platform has no such
/// window: only the empty-place text is used (clearing writes it).
struct HighscoreDisplaySettingsRecord
{
    int32_t background = -1;
    bool border = true;
    int32_t backColour = 0xF0FBFF;
    int32_t newColour = 255;
    int32_t otherColour = 0;
    std::optional<std::string> fontName = std::string("Times New Roman");
    int32_t fontSize = 12;
    std::optional<std::string> caption = std::string("Top Ten Players");
    std::optional<std::string> emptyPlace = std::string("<nobody>");
    std::optional<std::string> closingHint = std::string("press <Escape> to close");
};

/// The high scores: the table, whether it changed since it was loaded or
/// saved, the latest place, and what the window would show.
struct HighscoresState
{
    HighscoreEntry HighscoreTable[HIGHSCORE_PLACES];
    /// Set by Highscore_Add; cleared by saving and loading.
    bool HighscoreChanged = false;
    /// 0-based place of the latest insertion.
    int32_t LastAddedPlace = 0;
    HighscoreDisplaySettingsRecord HighscoreDisplaySettings;
};

extern HighscoresState Highscores;

/// The record at its defaults, every place {the empty-place text, 0}; it
/// neither saves nor loads the file. Start-up runs Highscore_Init, which
/// keeps the display settings a restarted game set.
void Highscores_Reset();

/// Every place becomes {the empty-place text, 0}; the first call also
/// registers the save as a hook of fatal exits.
void Highscore_Init();
/// The same as Highscore_Init; does not mark the table changed.
void Highscore_Clear();
/// Place 1..10 (others ignored) gets a copy of `name` (null: an empty text)
/// and `score`; does not mark the table changed.
void Highscore_SetEntry(int32_t place, const char* name, int32_t score);
/// Inserts below the places whose score is at least `score` (ties go
/// below); nothing when no place has a lower score. Null `name` stays none.
void Highscore_Add(const char* name, int32_t score);
/// Score of place 1..10; 0 outside.
int32_t Highscore_GetScore(int32_t place);
/// Name of place 1..10; null for none or outside.
const char* Highscore_GetName(int32_t place);

/// The table in the file's form.
std::vector<uint8_t> Highscore_Serialize();
/// Reads a file's bytes into the table: a foreign file, or one whose size
/// field exceeds `size`, changes nothing. Every field is checked against
/// the file's end: a place whose record runs past it, or whose name is
/// longer than HIGHSCORE_MAX_NAME (that place losing its name), stops the
/// reading, and the places from there on keep their contents. Clears the
/// changed flag in every case; answers true when the file was taken.
bool Highscore_ReadBytes(const uint8_t* bytes, size_t size);
/// Reads the file at `path` (see Highscore_ReadBytes).
bool Highscore_ReadFile(const std::string& path);
/// Reads "hiscore.dat" from the save folder.
void Highscore_Load();
/// Writes "hiscore.dat" to the save folder when the table changed; the
/// flag is cleared either way.
void Highscore_Save();
