// The start-up splash: "splash.png" from the game's folder, drawn over the
// window with its aspect kept (the margins black).
#pragma once

#include <cstdint>

/// True when "splash.png" exists in the game's folder.
bool SplashExists();
/// pass < 0 frees the image and its texture; otherwise draws the splash
/// once into the open frame (loading it on the first pass). A missing or
/// unreadable file draws nothing.
void DrawSplash(int32_t pass);
