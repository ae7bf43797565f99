// The whole game data from the sources: the content makers draw, synthesise
// and render each asset (a plain stand-in where one has no recipe yet), the
// images go onto texture pages and every chunk is written with the
// project's writer.
#pragma once

#include "game/datagen/Datagen_Sources.h"

#include <string>
#include <utility>
#include <vector>

namespace datagen {

struct BuildResult
{
    std::vector<uint8_t> gameData;
    /// The assets drawn as stand-ins (their maker had no recipe), by name.
    std::vector<std::string> placeholders;
    /// Every sprite's frames, for the contact sheet.
    std::vector<std::pair<std::string, std::vector<Image>>> sprites;
    int32_t pageCount = 0;
};

/// Builds the game data of `sources`. False, with `error` set, when the
/// images do not fit the texture pages or the writer cannot finish.
bool BuildGameData(const Sources& sources, BuildResult& result, std::string& error);

/// A C++ header naming every asset's index (namespace game::asset), every
/// script's (game::script) and every code entry's (game::code), with the
/// code entries' trace names in entry order (game::code::TRACE_NAMES).
std::string GeneratedHeader(const Sources& sources);

} // namespace datagen
