/*
 * Adds, reads and clears high-score entries for scripts and draws the table as rows of text. The
 * display settings sit in one shared record, Highscores.HighscoreDisplaySettings; each routine
 * writes only some of its fields, and the others keep their earlier values. F_DrawHighscore does
 * not read that record itself: it takes its layout from its arguments and its rows from the table.
 */
#include "Files/Function/Function_Highscore.h"

#include "Files/Code/Code_Console.h"
#include "Files/Exec/Exec_LooseArgs.h"
#include "Files/Graphics/Graphics_Text.h"
#include "Files/IO/IO_Highscore.h"
#include "Files/IO/IO_Input.h"
#include "Files/Variable/Variable_Builtin.h"

#include <cstdio>
#include <optional>
#include <string>

namespace {

// A text argument as an owned copy; none for a missing text or another kind.
std::optional<std::string> TextCopy(int argc, const ScriptValue* args, int index)
{
    const char* text = LooseText(argc, args, index);
    // An empty text counts as none, so a setting is either absent or has at least one character.
    if (text == nullptr || text[0] == '\0')
        return std::nullopt;
    return std::string(text);
}

} // namespace

HIGHSCORE_BUILTIN(F_HighscoreClear)
{
    Highscore_Clear();
}

HIGHSCORE_BUILTIN(F_HighscoreAdd)
{
    Highscore_Add(LooseText(argc, args, 0), LooseInt(argc, args, 1));
}

HIGHSCORE_BUILTIN(F_HighscoreAddCurrent)
{
    Highscore_Add("DEFAULT", CaptionSettings.score);
    IO_Clear();
}

HIGHSCORE_BUILTIN(F_HighscoreValue)
{
    SetReal(result, Highscore_GetScore(LooseInt(argc, args, 0)));
}

HIGHSCORE_BUILTIN(F_HighscoreName)
{
    // A place without a name answers an empty string, so the script gets a string either way.
    const char* name = Highscore_GetName(LooseInt(argc, args, 0));
    *result = MakeString(name != nullptr ? name : "");
}

HIGHSCORE_BUILTIN(F_HighscoreShow)
{
    IO_Clear();
}

HIGHSCORE_BUILTIN(F_HighscoreShowExt)
{
    // Reading starts at argument 1; argument 0 is not used. backColour is not among the fields
    // written, so it keeps what F_HighscoreSetColors last gave it.
    HighscoreDisplaySettingsRecord& s = Highscores.HighscoreDisplaySettings;
    s.background = LooseInt(argc, args, 1);
    s.border = LooseFlag(argc, args, 2);
    s.newColour = LooseInt(argc, args, 3);
    s.otherColour = LooseInt(argc, args, 4);
    s.fontName = TextCopy(argc, args, 5);
    s.fontSize = LooseInt(argc, args, 6);
    IO_Clear();
}

HIGHSCORE_BUILTIN(F_HighscoreSetBackground)
{
    Highscores.HighscoreDisplaySettings.background = LooseInt(argc, args, 0);
}

HIGHSCORE_BUILTIN(F_HighscoreSetBorder)
{
    Highscores.HighscoreDisplaySettings.border = LooseFlag(argc, args, 0);
}

HIGHSCORE_BUILTIN(F_HighscoreSetColors)
{
    Highscores.HighscoreDisplaySettings.backColour = LooseInt(argc, args, 0);
    Highscores.HighscoreDisplaySettings.newColour = LooseInt(argc, args, 1);
    Highscores.HighscoreDisplaySettings.otherColour = LooseInt(argc, args, 2);
}

HIGHSCORE_BUILTIN(F_HighscoreSetFont)
{
    Highscores.HighscoreDisplaySettings.fontName = TextCopy(argc, args, 0);
    Highscores.HighscoreDisplaySettings.fontSize = LooseInt(argc, args, 1);
    DebugConsole->Output("Function F_HighscoreSetFont has no implementation.\n\n");
}

HIGHSCORE_BUILTIN(F_HighscoreSetStrings)
{
    // An empty or missing text replaces the earlier one with none, so each call sets all three
    // anew.
    Highscores.HighscoreDisplaySettings.caption = TextCopy(argc, args, 0);
    Highscores.HighscoreDisplaySettings.emptyPlace = TextCopy(argc, args, 1);
    Highscores.HighscoreDisplaySettings.closingHint = TextCopy(argc, args, 2);
}

HIGHSCORE_BUILTIN(F_DrawHighscore)
{
    const int32_t x = LooseInt(argc, args, 0);
    int32_t y = LooseInt(argc, args, 1);
    // The arguments are two corners, x1, y1, x2, y2. The differences are taken from the real
    // values and rounded afterwards, so fractions are not lost beforehand.
    const int32_t width = RoundToInt32(LooseReal(argc, args, 2) - LooseReal(argc, args, 0));
    const int32_t height = RoundToInt32((LooseReal(argc, args, 3) - LooseReal(argc, args, 1)) / HIGHSCORE_PLACES);
    // Places count from 1, and a place without a name still takes up its row.
    for (int32_t place = 1; place <= HIGHSCORE_PLACES; place++) {
        const char* name = Highscore_GetName(place);
        GR_Text_Draw(static_cast<float>(x), static_cast<float>(y), name != nullptr ? name : "", -1, -1);
        // The longest 32-bit value, -2147483648, needs 11 characters and the terminator, so 16
        // bytes are enough.
        char score[16];
        std::snprintf(score, sizeof score, "%d", Highscore_GetScore(place));
        const int32_t scoreWidth = GR_Text_Width(score, -1, -1);
        // Aligns the score to the right edge: with x 10, width 200 and a score 30 wide it starts
        // at 180 and ends at 210.
        GR_Text_Draw(static_cast<float>(x + width - scoreWidth), static_cast<float>(y), score, -1, -1);
        y += height;
    }
}
