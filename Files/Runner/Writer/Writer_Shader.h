// Writing the SHDR chunk: shaders with their four pairs of sources (one
// pair per shading target), attribute names and, in the extended layout,
// precompiled blocks.
#pragma once

#include "Files/Runner/Writer/Writer_Container.h"

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace writer {

/// One shader record.
struct ShaderRecord
{
    std::string name;
    uint32_t type = 0; // 1 transposes square matrices; bit 31 is written when `layoutVersion` is set
    /// (vertex, fragment) per target; an empty optional is offset 0. The
    /// engine compiles the third pair (sources[4] and sources[5]).
    std::array<std::optional<std::string>, 8> sources;
    std::vector<std::string> attributes;
    /// The extended layout and its version; none writes the plain layout.
    std::optional<uint32_t> layoutVersion;
    /// Version 1 and later: a precompiled block per target (empty: offset 0).
    std::array<std::vector<uint8_t>, 4> precompiled;
    /// Version 2 and later: two further blocks.
    std::array<std::vector<uint8_t>, 2> extraData;

    /// A shader whose compiled pair (the third) holds these sources.
    static ShaderRecord Compiled(std::string name, std::string vertex, std::string fragment)
    {
        ShaderRecord record;
        record.name = std::move(name);
        record.sources[4] = std::move(vertex);
        record.sources[5] = std::move(fragment);
        return record;
    }
};

/// Writes the SHDR chunk: the count, an offset per slot (0 for an empty
/// one), the records, then their blocks.
void WriteShaders(Container& container, const std::vector<std::optional<ShaderRecord>>& shaders);

} // namespace writer
