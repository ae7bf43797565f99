// Writing the ROOM chunk: rooms with their backgrounds, views, instance and
// tile records and physics settings.
#pragma once

#include "Files/Runner/Writer/Writer_Container.h"

#include <cstdint>
#include <string>
#include <vector>

namespace writer {

struct RoomBackgroundRecord
{
    bool visible = false;
    bool foreground = false;
    int32_t background = -1;
    int32_t x = 0, y = 0;
    bool hTiled = true, vTiled = true;
    int32_t hSpeed = 0, vSpeed = 0;
    bool stretch = false;
};

struct RoomViewRecord
{
    bool visible = false;
    int32_t xView = 0, yView = 0, wView = 640, hView = 480;
    int32_t xPort = 0, yPort = 0, wPort = 640, hPort = 480;
    int32_t hBorder = 32, vBorder = 32;
    int32_t hSpeed = -1, vSpeed = -1;
    int32_t object = -1;
};

struct RoomInstanceEntry
{
    int32_t x = 0, y = 0;
    int32_t object = 0;
    int32_t id = 100001;
    int32_t codeIndex = -1; // creation code entry (compiled games), -1 none
    float xScale = 1.0f, yScale = 1.0f;
    uint32_t colour = 0xFFFFFFFF;
    float angle = 0.0f;
};

struct RoomTileEntry
{
    int32_t x = 0, y = 0;
    int32_t background = 0;
    int32_t left = 0, top = 0, width = 16, height = 16;
    int32_t depth = 0;
    int32_t id = 10000001;
    float xScale = 1.0f, yScale = 1.0f;
    uint32_t colour = 0xFFFFFFFF;
};

/// One room; an absent record leaves its index without a room.
struct RoomRecord
{
    bool present = true;
    std::string name = "room0";
    std::string caption;
    int32_t width = 640, height = 480;
    int32_t speed = 30;
    bool persistent = false;
    int32_t colour = 0;
    bool showColour = true;
    /// Creation code: a code entry index for compiled games (-1 none); for
    /// other games a text (empty: none).
    int32_t creationCodeIndex = -1;
    std::string creationCodeText;
    bool viewsEnabled = false;
    bool viewsClearScreen = false;
    bool clearDisplay = true;
    std::vector<RoomBackgroundRecord> backgrounds = std::vector<RoomBackgroundRecord>(8);
    std::vector<RoomViewRecord> views = std::vector<RoomViewRecord>(8);
    std::vector<RoomInstanceEntry> instances;
    std::vector<RoomTileEntry> tiles;
    bool physicsWorld = false;
    float gravityX = 0.0f, gravityY = 10.0f;
    float pixelsToMetres = 0.1f;
};

/// Writes the ROOM chunk in the layout of game-data format `formatVersion`;
/// `compiled` says whether creation code is written as indexes or texts.
void WriteRooms(Container& container, const std::vector<RoomRecord>& rooms, bool compiled = true,
                int32_t formatVersion = 14);

} // namespace writer
