// The highscore_* built-ins and draw_highscore over the engine's own table
// (Files/IO/IO_Highscore.h). This platform has no high-score window: the
// show and set routines record their settings only.
#pragma once

#include "Files/Exec/Exec_Function.h"

#define HIGHSCORE_BUILTIN(name)                                                                                        \
    void name([[maybe_unused]] ScriptValue* result, [[maybe_unused]] CInstance* self,                                  \
              [[maybe_unused]] CInstance* other, [[maybe_unused]] int argc, [[maybe_unused]] ScriptValue* args)

HIGHSCORE_BUILTIN(F_HighscoreClear);
HIGHSCORE_BUILTIN(F_HighscoreAdd);
HIGHSCORE_BUILTIN(F_HighscoreAddCurrent);
HIGHSCORE_BUILTIN(F_HighscoreValue);
HIGHSCORE_BUILTIN(F_HighscoreName);
HIGHSCORE_BUILTIN(F_HighscoreShow);
HIGHSCORE_BUILTIN(F_HighscoreShowExt);
HIGHSCORE_BUILTIN(F_HighscoreSetBackground);
HIGHSCORE_BUILTIN(F_HighscoreSetBorder);
HIGHSCORE_BUILTIN(F_HighscoreSetColors);
HIGHSCORE_BUILTIN(F_HighscoreSetFont);
HIGHSCORE_BUILTIN(F_HighscoreSetStrings);
HIGHSCORE_BUILTIN(F_DrawHighscore);
