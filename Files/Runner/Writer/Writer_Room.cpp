#include "Files/Runner/Writer/Writer_Room.h"

namespace writer {

void WriteRooms(Container& container, const std::vector<RoomRecord>& rooms, bool compiled, int32_t formatVersion)
{
    ChunkBody& body = container.Chunk("ROOM");
    std::vector<Label> entries;
    for (const RoomRecord& room : rooms)
        entries.push_back(room.present ? container.NewLabel() : Label{});
    body.RefList(entries);

    for (size_t r = 0; r < rooms.size(); r++) {
        const RoomRecord& room = rooms[r];
        if (!room.present)
            continue;
        Label backgrounds = container.NewLabel(), views = container.NewLabel();
        Label instances = container.NewLabel(), tiles = container.NewLabel();

        body.Bind(entries[r]);
        body.String(room.name);
        body.String(room.caption);
        body.I32(room.width);
        body.I32(room.height);
        body.I32(room.speed);
        body.I32(room.persistent ? 1 : 0);
        body.I32(room.colour);
        body.I32(room.showColour ? 1 : 0);
        if (compiled)
            body.I32(room.creationCodeIndex);
        else if (room.creationCodeText.empty())
            body.Null();
        else
            body.String(room.creationCodeText);
        body.I32((room.viewsEnabled ? 1 : 0) | (room.viewsClearScreen ? 2 : 0) | (room.clearDisplay ? 0 : 4));
        body.Ref(backgrounds);
        body.Ref(views);
        body.Ref(instances);
        body.Ref(tiles);
        if (formatVersion >= 6) {
            body.I32(room.physicsWorld ? 1 : 0);
            for (int i = 0; i < 4; i++)
                body.I32(0); // the world's bounds, not read
            body.F32(room.gravityX);
            body.F32(room.gravityY);
            body.F32(room.pixelsToMetres);
        }

        std::vector<Label> items;
        for (size_t i = 0; i < room.backgrounds.size(); i++)
            items.push_back(container.NewLabel());
        body.Bind(backgrounds);
        body.RefList(items);
        for (size_t i = 0; i < room.backgrounds.size(); i++) {
            const RoomBackgroundRecord& b = room.backgrounds[i];
            body.Bind(items[i]);
            for (int32_t word : {int32_t(b.visible), int32_t(b.foreground), b.background, b.x, b.y, int32_t(b.hTiled),
                                 int32_t(b.vTiled), b.hSpeed, b.vSpeed, int32_t(b.stretch)})
                body.I32(word);
        }

        items.clear();
        for (size_t i = 0; i < room.views.size(); i++)
            items.push_back(container.NewLabel());
        body.Bind(views);
        body.RefList(items);
        for (size_t i = 0; i < room.views.size(); i++) {
            const RoomViewRecord& v = room.views[i];
            body.Bind(items[i]);
            for (int32_t word : {int32_t(v.visible), v.xView, v.yView, v.wView, v.hView, v.xPort, v.yPort, v.wPort,
                                 v.hPort, v.hBorder, v.vBorder, v.hSpeed, v.vSpeed, v.object})
                body.I32(word);
        }

        items.clear();
        for (size_t i = 0; i < room.instances.size(); i++)
            items.push_back(container.NewLabel());
        body.Bind(instances);
        body.RefList(items);
        for (size_t i = 0; i < room.instances.size(); i++) {
            const RoomInstanceEntry& e = room.instances[i];
            body.Bind(items[i]);
            body.I32(e.x);
            body.I32(e.y);
            body.I32(e.object);
            body.I32(e.id);
            body.I32(e.codeIndex);
            body.F32(e.xScale);
            body.F32(e.yScale);
            body.U32(e.colour);
            body.F32(e.angle);
        }

        items.clear();
        for (size_t i = 0; i < room.tiles.size(); i++)
            items.push_back(container.NewLabel());
        body.Bind(tiles);
        body.RefList(items);
        for (size_t i = 0; i < room.tiles.size(); i++) {
            const RoomTileEntry& t = room.tiles[i];
            body.Bind(items[i]);
            for (int32_t word : {t.x, t.y, t.background, t.left, t.top, t.width, t.height, t.depth, t.id})
                body.I32(word);
            body.F32(t.xScale);
            body.F32(t.yScale);
            body.U32(t.colour);
        }
    }
}

} // namespace writer
