// The runner's descriptor: no game data and no compiled routines, so the
// runner plays the game-data file named by "-game" (or "data.win" beside
// it), running its byte code.
#include "Files/Runner/Runner_Load.h"

void FillGameDescriptor(GameDescriptor* /*descriptor*/) {}
