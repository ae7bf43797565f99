// Writing the PATH chunk: paths with their kind, closed flag, precision and
// control points.
#pragma once

#include "Files/Runner/Writer/Writer_Container.h"

#include <cstdint>
#include <string>
#include <vector>

namespace writer {

struct PathPointRecord
{
    float x = 0.0f;
    float y = 0.0f;
    float speed = 100.0f;
};

/// One path; an absent record leaves its index without a path. Kind,
/// closed and precision are written as given (words of the file).
struct PathRecord
{
    bool present = true;
    std::string name;
    int32_t kind = 0;   // 0 straight, 1 smooth
    int32_t closed = 0; // non-zero: closed
    int32_t precision = 4;
    std::vector<PathPointRecord> points;
};

/// Writes the PATH chunk.
void WritePaths(Container& container, const std::vector<PathRecord>& paths);

} // namespace writer
