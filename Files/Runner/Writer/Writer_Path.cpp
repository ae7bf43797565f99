/*
 * Writes the path table: a list with one reference per path, then each present path's name,
 * settings, point count and points as three floats each.
 */
#include "Files/Runner/Writer/Writer_Path.h"

namespace writer {

void WritePaths(Container& container, const std::vector<PathRecord>& paths)
{
    ChunkBody& body = container.Chunk("PATH");
    std::vector<Label> entries;
    // An absent path takes an unset label and is skipped below, which keeps the indices of the
    // others.
    for (const PathRecord& path : paths)
        entries.push_back(path.present ? container.NewLabel() : Label{});
    body.RefList(entries);

    for (size_t i = 0; i < paths.size(); i++) {
        const PathRecord& path = paths[i];
        if (!path.present)
            continue;
        body.Bind(entries[i]);
        body.String(path.name);
        body.I32(path.kind);
        body.I32(path.closed);
        body.I32(path.precision);
        body.I32(static_cast<int32_t>(path.points.size()));
        for (const PathPointRecord& point : path.points) {
            body.F32(point.x);
            body.F32(point.y);
            body.F32(point.speed);
        }
    }
}

} // namespace writer
