// Writing the options chunk (OPTN), in the new layout or the old one. The
// same record serves both: the old layout spells each flag bit out as a
// word of its own.
#pragma once

#include "Files/Runner/Writer/Writer_Container.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace writer {

/// A user-defined constant; a missing name or value is written as 0.
struct OptionConstant
{
    std::optional<std::string> name;
    std::optional<std::string> value;
};

struct OptionsRecord
{
    bool oldLayout = false;
    int32_t marker = static_cast<int32_t>(0x80000000); // the new layout's negative first word
    int32_t layoutVersion = 2;
    uint32_t flags = 0x00CC7A36; // the game's flag word
    int32_t scale = 100;
    int32_t windowColour = 0;
    int32_t colourDepth = 0, resolution = 0, frequency = 0;
    int32_t kept36 = 0, kept40 = 0;
    std::string keptText; // offset 52 (empty: none)
    int32_t kept56 = 0;
    std::vector<OptionConstant> constants;
};

/// Writes the options chunk.
void WriteOptions(Container& container, const OptionsRecord& options);

} // namespace writer
