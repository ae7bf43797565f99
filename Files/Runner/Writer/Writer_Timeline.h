// Writing the TMLN chunk: timelines with their moments, each moment's code
// in an action list as the objects' events have it.
#pragma once

#include "Files/Runner/Writer/Writer_Container.h"

#include <cstdint>
#include <string>
#include <vector>

namespace writer {

/// One moment: its step and the code it runs (a code-entry index for
/// compiled games, else a code text). Without `hasCode` the moment's
/// action-list offset is 0.
struct TimelineMomentRecord
{
    int32_t step = 0;
    int32_t codeIndex = 0;
    std::string codeText;
    bool hasCode = true;
};

/// One timeline; an absent record leaves its index without a timeline.
/// The moments are written in the order given.
struct TimelineRecord
{
    bool present = true;
    std::string name;
    std::vector<TimelineMomentRecord> moments;
};

/// Writes the TMLN chunk.
void WriteTimelines(Container& container, const std::vector<TimelineRecord>& timelines);

} // namespace writer
