// The game options: game-wide settings from the options chunk of the game
// data. Most are only kept; the ones the engine reads are named.
#pragma once

#include <cstdint>

struct GameOptionsRecord
{
    bool FullScreen = false;          // start in full screen
    bool NewAudio = false;            // the audio engine plays the game's sounds
    bool ShowCursor = true;           // the system cursor shows over the window
    int32_t Scale = 100;
    int32_t WindowColour = 0xFFFFFF;  // 0xBBGGRR
    bool ChangeDisplayMode = false;
    int32_t ColourDepth = 0, Resolution = 0, Frequency = 0;
    bool AltEnterFullScreen = true;   // Alt+Enter toggles full screen
    bool FreezeWhenInactive = false;  // the step stops while the window is inactive
    bool ShowErrors = true;           // errors open the error dialog
    bool AllErrorsFatal = false;      // every error is fatal
    bool UnsetVariablesAreErrors = false;
    int32_t ConstantCount = 0;
    char** ConstantNames = nullptr;   // owned texts
    char** ConstantValues = nullptr;  // owned value texts
    int32_t VersionMajor = 0, VersionMinor = 0;
};

extern GameOptionsRecord GameOptions;
