// A busy game for the determinism check: a director that seeds the random
// generator at game start and spawns movers at random; movers that turn at
// random, bounce off each other and off solid blocks, keep instance and
// global variables, and leave the room. After a fixed number of steps the
// director takes a hash of the game's state and ends the game.
#pragma once

#include "Files/Exec/Exec_Compiled.h"

#include <cstdint>
#include <vector>

namespace busytest {

/// What one run of the busy game ended with.
struct Outcome
{
    uint64_t stateHash = 0; // instances, their variables, globals, the generator
    int32_t steps = 0;
    int32_t alive = 0;      // instances in the room at the end
    int32_t spawned = 0;    // movers made
    int32_t collisions = 0; // collision events between movers
    int32_t left = 0;       // movers that left the room and were destroyed
};

/// The seed the director gives the generator; the steps before the hash.
extern int32_t Seed;
extern int32_t StepsToRun;
/// The outcome of the last run.
extern Outcome LastOutcome;

/// The game, written with the game-data writer.
std::vector<uint8_t> BuildGame();
/// The descriptor: the routines, the slot counts and the game data.
void FillDescriptor(GameDescriptor* descriptor);

} // namespace busytest
