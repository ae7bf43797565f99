// Writing the BGND chunk: backgrounds with their flags and the
// texture-page entry that holds each one's image (its bounding size is the
// background's size).
#pragma once

#include "Files/Runner/Writer/Writer_Container.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace writer {

struct BackgroundRecord
{
    std::string name;
    bool transparent = false;
    bool smooth = false;
    bool preload = false;
    /// The index of its entry in the game's texture-page entries (-1: a
    /// background without one).
    int32_t pageEntry = -1;
};

/// Writes the BGND chunk (an empty slot for each absent background);
/// `pageEntries` are the labels of the texture-page entries
/// (WriteTexturePageEntries). A background naming an entry that does not
/// exist makes the file fail to finish.
void WriteBackgrounds(Container& container, const std::vector<std::optional<BackgroundRecord>>& backgrounds,
                      const std::vector<Label>& pageEntries);

} // namespace writer
