/*
 * Writes the room table, each room as a fixed block of fields followed by its sub-tables:
 * backgrounds, views, instances and tiles. The fixed block refers to the sub-tables through labels
 * made up front, and each label is bound when the writing reaches its table. Backgrounds and views
 * have 8 entries, instances as many as the record holds, and the tile table is written empty.
 */
#include "Files/Runner/Writer/Writer_Room.h"

namespace writer {

namespace {

void WriteRoom(Container& container, ChunkBody& body, const RoomRecord& room)
{
    Label backgrounds = container.NewLabel();
    Label views = container.NewLabel();
    // Without instances the unset label becomes a null reference at RefOrNull, and the Valid test
    // below leaves the table out.
    Label instances = room.instances.empty() ? Label{} : container.NewLabel();
    Label tiles = container.NewLabel();

    body.String(room.name);
    body.StringOrNull(room.caption);
    body.I32(room.width);
    body.I32(room.height);
    body.I32(room.speed);
    body.U32(room.persistent ? 1 : 0);
    body.U32(room.colour);
    body.U32(room.showColour ? 1 : 0);
    body.I32(room.creationCode);
    body.U32(room.flags);
    body.Ref(backgrounds);
    body.Ref(views);
    body.RefOrNull(instances);
    body.Ref(tiles);
    body.U32(room.physics ? 1 : 0);
    for (int i = 0; i < 4; i++)
        body.U32(0); // physics bounds, not read
    body.F32(room.gravityX);
    body.F32(room.gravityY);
    body.F32(room.pixelsToMetres);

    std::vector<Label> layerLabels, viewLabels, instanceLabels;
    for (int i = 0; i < 8; i++) {
        layerLabels.push_back(container.NewLabel());
        viewLabels.push_back(container.NewLabel());
    }
    body.Bind(backgrounds);
    body.RefList(layerLabels);
    for (int i = 0; i < 8; i++) {
        const RoomBackgroundRecord& b = room.backgrounds[static_cast<size_t>(i)];
        body.Bind(layerLabels[static_cast<size_t>(i)]);
        // The words go out in file order. The int32_t braces give the flags the type of the other
        // elements, because a braced list in a range loop needs a single element type.
        for (int32_t word : {int32_t{b.visible}, int32_t{b.foreground}, b.background, b.x, b.y, int32_t{b.hTiled},
                             int32_t{b.vTiled}, b.hSpeed, b.vSpeed, int32_t{b.stretch}})
            body.I32(word);
    }
    body.Bind(views);
    body.RefList(viewLabels);
    for (int i = 0; i < 8; i++) {
        const RoomViewRecord& v = room.views[static_cast<size_t>(i)];
        body.Bind(viewLabels[static_cast<size_t>(i)]);
        for (int32_t word : {int32_t{v.visible}, v.xView, v.yView, v.wView, v.hView, v.xPort, v.yPort, v.wPort, v.hPort,
                             v.hBorder, v.vBorder, v.hSpeed, v.vSpeed, v.object})
            body.I32(word);
    }
    if (instances.Valid()) {
        for (size_t i = 0; i < room.instances.size(); i++)
            instanceLabels.push_back(container.NewLabel());
        body.Bind(instances);
        body.RefList(instanceLabels);
        for (size_t i = 0; i < room.instances.size(); i++) {
            const RoomInstanceRecord& r = room.instances[i];
            // Nine four-byte words make the 36-byte entry: five integers, two scales, the colour
            // and the angle.
            body.Bind(instanceLabels[i]);
            body.I32(r.x);
            body.I32(r.y);
            body.I32(r.object);
            body.I32(r.id);
            body.I32(r.creationCode);
            body.F32(r.xScale);
            body.F32(r.yScale);
            body.U32(r.colour);
            body.F32(r.angle);
        }
    }
    // Bound even with no tiles, because the fixed block already refers to it.
    body.Bind(tiles);
    body.U32(0); // no tiles
}

} // namespace

void WriteRooms(Container& container, const std::vector<std::optional<RoomRecord>>& rooms)
{
    ChunkBody& body = container.Chunk("ROOM");
    WriteTable(container, body, rooms, [&](const RoomRecord& room) { WriteRoom(container, body, room); });
}

} // namespace writer
