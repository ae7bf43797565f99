// Game-data files of the shapes hostile data takes, made with the game-data
// writer and patched where the writer cannot make the shape (tables whose
// slots all point at one record). Shared by the loader's tests, the start-up
// process tests and the fuzz target's seeds.
#pragma once

#include "Files/Runner/Writer/Writer_Game.h"
#include "tests/support/ChunkBytes.h"

#include <cstdint>
#include <cstring>
#include <optional>
#include <vector>

namespace hostile {

/// Points every slot of the table at `table` (a count, then offsets) at
/// the record of its first slot; answers that record's offset.
inline uint32_t ShareFirstSlot(std::vector<uint8_t>& file, size_t table)
{
    uint32_t count = test::ReadU32(file, table);
    uint32_t first = test::ReadU32(file, table + 4);
    for (uint32_t i = 1; i < count; i++)
        test::PutU32(file, table + 4 + 4 * static_cast<size_t>(i), first);
    return first;
}

/// `count` slots: the first filled with `record`, the others empty (the
/// patch points them at the first).
template <typename T> std::vector<std::optional<T>> OneRecordIn(uint32_t count, T record)
{
    std::vector<std::optional<T>> slots(count);
    slots[0] = std::move(record);
    return slots;
}

/// An extension chunk whose `slots` package offsets all point at one
/// package, whose `slots` file offsets point at one file, whose `slots`
/// function offsets point at one function: slots cubed functions from a
/// chunk of about 12 x slots bytes.
inline std::vector<uint8_t> SharedExtensionRecords(uint32_t slots)
{
    writer::ExtensionFunctionRecord function;
    function.name = function.externalName = "shared_function";
    function.id = 1;
    writer::ExtensionFileRecord file;
    file.name = "shared.script";
    file.functions = OneRecordIn(slots, function);
    writer::ExtensionPackageRecord package;
    package.folder = package.name = "Shared";
    package.files = OneRecordIn(slots, file);
    writer::GameBuilder game;
    game.extensions = OneRecordIn(slots, package);
    std::vector<uint8_t> bytes = game.Build();

    uint32_t packageAt = ShareFirstSlot(bytes, test::ChunkBodyOffset(bytes, "EXTN"));
    uint32_t fileAt = ShareFirstSlot(bytes, packageAt + 12); // folder, name, class, then the files
    (void)ShareFirstSlot(bytes, fileAt + 16);                // name, finaliser, initialiser, kind, then the functions
    return bytes;
}

/// A room chunk whose `rooms` room offsets all point at one room, whose
/// `instances` instance offsets all point at one instance record.
inline std::vector<uint8_t> SharedRoomRecords(uint32_t rooms, uint32_t instances)
{
    writer::GameBuilder game;
    writer::RoomRecord room;
    room.instances.resize(instances);
    writer::RoomRecord missing;
    missing.present = false;
    game.rooms.assign(rooms, missing);
    game.rooms[0] = room;
    std::vector<uint8_t> bytes = game.Build();

    uint32_t roomAt = ShareFirstSlot(bytes, test::ChunkBodyOffset(bytes, "ROOM"));
    (void)ShareFirstSlot(bytes, test::ReadU32(bytes, roomAt + 0x30)); // the room's instance list
    return bytes;
}

/// A texture chunk whose `slots` page offsets all point at one page with
/// an image of `imageBytes` bytes: each page would decode the image anew.
inline std::vector<uint8_t> SharedTexturePages(uint32_t slots, uint32_t imageBytes)
{
    writer::GameBuilder game;
    game.texturePages.resize(slots);
    game.texturePages[0].image = writer::RawImage(imageBytes / 4, 1, std::vector<uint8_t>(imageBytes / 4 * 4, 7));
    std::vector<uint8_t> bytes = game.Build();
    (void)ShareFirstSlot(bytes, test::ChunkBodyOffset(bytes, "TXTR"));
    return bytes;
}

/// A minimal game whose header asks for a window of `width` x `height`.
inline std::vector<uint8_t> WindowOf(int32_t width, int32_t height)
{
    writer::GameBuilder game;
    game.header.windowWidth = static_cast<uint32_t>(width);
    game.header.windowHeight = static_cast<uint32_t>(height);
    return game.Build();
}

/// A minimal game (one room) with this room order.
inline std::vector<uint8_t> RoomOrderOf(std::vector<int32_t> order)
{
    writer::GameBuilder game;
    game.header.roomOrder = std::move(order);
    return game.Build();
}

} // namespace hostile
