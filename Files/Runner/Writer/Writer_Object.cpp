/*
 * Writes the object table: a list of references, one slot per object, then the entries of the
 * present ones. An entry holds the object's settings and ends in a nested event table that leads
 * from type to event to a single action record. References go out before their targets exist, so
 * each label is created, listed, and bound just before its target is written.
 */
#include "Files/Runner/Writer/Writer_Object.h"

#include <map>

namespace writer {

namespace {

constexpr size_t ACTION_RECORD_SIZE = 0x40;

} // namespace

// An action record holding only what the engine reads: the code index at
// 0x20 and the code text at 0x3C.
void WriteActionRecord(ChunkBody& body, int32_t codeIndex, const std::string& codeText)
{
    // Offsets count from here, since the body already holds earlier data. Eight zero words reach
    // 0x20, the index takes one, and six more reach 0x3C.
    size_t start = body.Size();
    while (body.Size() < start + 0x20)
        body.U32(0);
    body.I32(codeIndex);
    while (body.Size() < start + 0x3C)
        body.U32(0);
    if (codeText.empty())
        body.Null();
    else
        body.String(codeText);
    while (body.Size() < start + ACTION_RECORD_SIZE)
        body.U32(0);
}

void WriteObjects(Container& container, const std::vector<ObjectRecord>& objects, int32_t formatVersion)
{
    ChunkBody& body = container.Chunk("OBJT");
    std::vector<Label> entries;
    // An absent object keeps its slot with an unset label, so later objects keep their index.
    for (const ObjectRecord& object : objects)
        entries.push_back(object.present ? container.NewLabel() : Label{});
    body.RefList(entries);

    for (size_t i = 0; i < objects.size(); i++) {
        const ObjectRecord& object = objects[i];
        if (!object.present)
            continue;
        body.Bind(entries[i]);
        body.String(object.name);
        body.I32(object.sprite);
        body.I32(object.visible ? 1 : 0);
        body.I32(object.solid ? 1 : 0);
        body.I32(object.depth);
        body.I32(object.persistent ? 1 : 0);
        body.I32(object.parent);
        body.I32(object.mask);
        if (formatVersion >= 6) {
            body.I32(object.usesPhysics ? 1 : 0);
            body.I32(object.sensor ? 1 : 0);
            body.I32(object.shape);
            body.F32(object.density);
            body.F32(object.restitution);
            body.I32(object.collisionGroup);
            body.F32(object.linearDamping);
            body.F32(object.angularDamping);
            // The count comes before the version 9 fields, but the points come after them.
            body.I32(static_cast<int32_t>(object.shapePoints.size()));
            if (formatVersion >= 9) {
                body.F32(object.friction);
                body.I32(object.awake ? 1 : 0);
                body.I32(object.kinematic ? 1 : 0);
            }
            for (const ShapePointRecord& point : object.shapePoints) {
                body.F32(point.x);
                body.F32(point.y);
            }
        }

        // The event table: one list per type, the lists written after it.
        std::map<int32_t, std::vector<const ObjectEventRecord*>> byType;
        // Groups by type and keeps the given order: events of types 3, 0, 3 give list 3 two events
        // and list 0 one. The loops below stop at eventTypeCount, so an event of that type or
        // higher is not written.
        for (const ObjectEventRecord& event : object.events)
            byType[event.type].push_back(&event);
        std::vector<Label> lists;
        for (int32_t type = 0; type < object.eventTypeCount; type++)
            lists.push_back(container.NewLabel());
        body.RefList(lists);
        for (int32_t type = 0; type < object.eventTypeCount; type++) {
            body.Bind(lists[static_cast<size_t>(type)]);
            // A type without events yields an empty vector here, so its list is still bound and
            // written with no entries.
            const auto& events = byType[type];
            std::vector<Label> eventEntries;
            for (size_t e = 0; e < events.size(); e++)
                eventEntries.push_back(container.NewLabel());
            body.RefList(eventEntries);
            for (size_t e = 0; e < events.size(); e++) {
                body.Bind(eventEntries[e]);
                body.I32(events[e]->number);
                Label action = container.NewLabel();
                body.RefList({action});
                body.Bind(action);
                WriteActionRecord(body, events[e]->codeIndex, events[e]->codeText);
            }
        }
    }
}

} // namespace writer
