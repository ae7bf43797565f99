/*
 * Writes the TMLN chunk: the timeline list, then for each present timeline its name, its table of
 * moments and the action lists that table refers to. Labels tie each moment to its list, which is
 * written only after the whole table.
 */
#include "Files/Runner/Writer/Writer_Timeline.h"

#include "Files/Runner/Writer/Writer_Object.h"

namespace writer {

void WriteTimelines(Container& container, const std::vector<TimelineRecord>& timelines)
{
    ChunkBody& body = container.Chunk("TMLN");
    std::vector<Label> entries;
    for (const TimelineRecord& timeline : timelines)
        entries.push_back(timeline.present ? container.NewLabel() : Label{});
    body.RefList(entries);

    for (size_t i = 0; i < timelines.size(); i++) {
        const TimelineRecord& timeline = timelines[i];
        if (!timeline.present)
            continue;
        body.Bind(entries[i]);
        body.String(timeline.name);
        body.I32(static_cast<int32_t>(timeline.moments.size()));
        // Kept parallel to the moments, with an invalid label where a moment has no code.
        std::vector<Label> lists;
        for (const TimelineMomentRecord& moment : timeline.moments) {
            lists.push_back(moment.hasCode ? container.NewLabel() : Label{});
            body.I32(moment.step);
            body.RefOrNull(lists.back());
        }
        // Each action list holds one action record.
        for (size_t m = 0; m < timeline.moments.size(); m++) {
            // Such a moment already has a null reference in the table, so there is nothing to
            // bind.
            if (!lists[m].Valid())
                continue;
            body.Bind(lists[m]);
            Label action = container.NewLabel();
            body.RefList({action});
            body.Bind(action);
            WriteActionRecord(body, timeline.moments[m].codeIndex, timeline.moments[m].codeText);
        }
    }
}

} // namespace writer
