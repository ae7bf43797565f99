// Writing the room table (ROOM): each room's entry with its 8 background
// layers, 8 views, instance records and tile records.
#pragma once

#include "Files/Runner/Writer/Writer_Container.h"

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace writer {

/// Room flags.
enum : uint32_t
{
    ROOM_VIEWS_ENABLED = 0x1,
    ROOM_VIEWS_CLEAR_SCREEN = 0x2,
    ROOM_DO_NOT_CLEAR_DISPLAY = 0x4,
};

struct RoomBackgroundRecord
{
    bool visible = false, foreground = false;
    int32_t background = -1;
    int32_t x = 0, y = 0;
    bool hTiled = true, vTiled = true;
    int32_t hSpeed = 0, vSpeed = 0;
    bool stretch = false;
};

struct RoomViewRecord
{
    bool visible = false;
    int32_t xView = 0, yView = 0, wView = 1280, hView = 768;
    int32_t xPort = 0, yPort = 0, wPort = 1280, hPort = 768;
    int32_t hBorder = 32, vBorder = 32;
    int32_t hSpeed = -1, vSpeed = -1;
    int32_t object = -1;
};

/// An instance the room starts with (36 bytes in the data).
struct RoomInstanceRecord
{
    int32_t x = 0, y = 0;
    int32_t object = 0;
    int32_t id = 100001;
    int32_t creationCode = -1; // code entry index, -1 for none
    float xScale = 1.0f, yScale = 1.0f;
    uint32_t colour = 0xFFFFFFFF; // blend in bits 0-23, alpha in 24-31
    float angle = 0.0f;
};

struct RoomRecord
{
    std::string name = "room_main";
    std::string caption;
    int32_t width = 1280, height = 768;
    int32_t speed = 30;
    bool persistent = false;
    uint32_t colour = 0;
    bool showColour = true;
    int32_t creationCode = -1; // code entry index, -1 for none
    uint32_t flags = ROOM_VIEWS_ENABLED;
    std::array<RoomBackgroundRecord, 8> backgrounds{};
    std::array<RoomViewRecord, 8> views = {RoomViewRecord{.visible = true}};
    std::vector<RoomInstanceRecord> instances;
    bool physics = false;
    float gravityX = 0.0f, gravityY = 10.0f;
    float pixelsToMetres = 0.1f;
};

/// Writes the room chunk; an empty optional is an empty slot.
void WriteRooms(Container& container, const std::vector<std::optional<RoomRecord>>& rooms);

} // namespace writer
