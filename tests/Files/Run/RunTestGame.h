// The game of the run tests: two rooms, objects with create, step, alarm,
// collision and draw events bound to routines that log what ran.
#pragma once

#include "Files/Exec/Exec_Compiled.h"
#include "Files/Sprite/Sprite_Services.h"

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace runtest {

/// What the routines logged, in order.
extern std::vector<std::string> Log;
/// The game data the descriptor hands over (empty: none, "-game" is used).
extern std::vector<uint8_t> EmbeddedData;

/// Called after each routine logged its name (null: nothing).
extern std::function<void(const std::string& name)> AfterRoutine;

/// The game, written with the game-data writer.
std::vector<uint8_t> BuildGame();
/// The same game under a name of its own.
std::vector<uint8_t> BuildGameNamed(const std::string& gameName);
/// The descriptor: the routines, and EmbeddedData when it is not empty.
void FillDescriptor(GameDescriptor* descriptor);
/// Marks the start of a step in the log.
void StepStartLogged();

/// Sprite 0: a 16x16 box with one frame.
class BoxSprites final : public ISpriteTable
{
public:
    bool GetMaskInfo(int32_t sprite, SpriteMaskInfo* info) override;
};

/// The log of a whole run of the game.
std::vector<std::string> ExpectedLog();

} // namespace runtest
