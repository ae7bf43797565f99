// The interface between the engine and the compiled game.
#pragma once

/// Set when the game's code comes as compiled routines: code objects bind
/// compiled entries and script_execute is an ordinary built-in.
extern bool CompiledCodeMode;
