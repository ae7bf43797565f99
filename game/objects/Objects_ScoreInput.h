// What the two name entries of the score screen share: the caret's blink,
// the prompt and the name drawn above the bottom of the view, and the
// hand-over to the score screen's buttons once the name is confirmed.
#pragma once

#include "Files/Exec/Exec_Game.h"

namespace game::routines {

/// The widest name each entry lets through, in pixels of the final-score
/// font (the font its step finds set): the desktop entry's and the
/// on-screen keyboard's.
constexpr double NAME_WIDTH_DESKTOP = 500;
constexpr double NAME_WIDTH_KEYBOARD = 600;

/// `name` cut to what a name entry could have stored: no more characters
/// than the typed text holds, and no wider in the final-score font than the
/// wider of the two entries' limits. Values that are not texts stay as they
/// are.
Value NameEntry_Clip(Context& c, const Value& name);

/// Alarm 0 of a name entry: the caret shows or hides, a "Name too long"
/// warning ends, and the next flip comes a second later.
void NameEntry_Flip(Context& c);

/// Draw of a name entry: the prompt (or the warning) and the name with
/// its caret, centred on the view.
void NameEntry_Draw(Context& c);

/// Stores the typed name with the final score, brings up the score
/// screen's three buttons and removes the entry.
void NameEntry_Confirm(Context& c);

} // namespace game::routines
