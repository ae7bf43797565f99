// Writing the script table (SCPT): each script's name and its code entry
// index (games with compiled code or byte code) or its source text.
#pragma once

#include "Files/Runner/Writer/Writer_Container.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace writer {

struct ScriptRecord
{
    std::string name;
    int32_t codeIndex = 0;
    std::optional<std::string> source; // written in place of the index when set
};

/// Writes the script chunk; an empty optional is an empty slot.
void WriteScripts(Container& container, const std::vector<std::optional<ScriptRecord>>& scripts);

} // namespace writer
