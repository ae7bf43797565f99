// What the two name entries of the score screen share: the caret's blink,
// the prompt and the name drawn above the bottom of the view, and the
// hand-over to the score screen's buttons once the name is confirmed.
#pragma once

#include "Files/Code/Code_Game.h"

namespace game::routines {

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
