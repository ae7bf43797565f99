// Rooms: the levels and screens of the game. The room table holds one
// template per room index; the runner plays a working copy of each.
#pragma once

#include "Files/Object/Instance_Class.h"

#include <cstdint>

class CCode;
class CPhysicsWorld;

constexpr int ROOM_BACKGROUND_COUNT = 8;
constexpr int ROOM_VIEW_COUNT = 8;

/// One background layer of a room.
struct RoomBackground
{
    bool visible = false;
    bool foreground = false;
    int32_t backgroundIndex = -1;
    float x = 0.0f, y = 0.0f;
    bool hTiled = true, vTiled = true;
    float hSpeed = 0.0f, vSpeed = 0.0f;
    float xScale = 1.0f, yScale = 1.0f;
    int32_t blend = 0xFFFFFF;
    float alpha = 1.0f;
};

/// One view of a room.
struct RoomView
{
    bool visible = false;
    float xView = 0.0f, yView = 0.0f, wView = 640.0f, hView = 480.0f;
    int32_t xPort = 0, yPort = 0, wPort = 640, hPort = 480;
    float angle = 0.0f;
    int32_t hBorder = 32, vBorder = 32;
    int32_t hSpeed = -1, vSpeed = -1; // -1: unlimited
    int32_t object = -1;              // -1: follows nothing
    int32_t surfaceId = -1;           // not reset by clearing, not copied
};

/// A live tile.
struct RoomTile
{
    float x = 0.0f, y = 0.0f;
    int32_t background = -1;
    int32_t left = 0, top = 0, width = 0, height = 0; // source rectangle
    float depth = 0.0f;
    int32_t id = 0;
    float xScale = 1.0f, yScale = 1.0f;
    int32_t blend = 0xFFFFFF;
    float alpha = 1.0f;
    bool visible = true;
};

/// A list of instance or tile records: a count, then that many record
/// pointers (records of a stand-alone copy follow in the same block).
struct RoomRecordList
{
    int32_t count;
    const uint8_t* records[1];
};

/// One room (a plain record; the room table or the runner owns it).
class CRoom
{
public:
    int32_t lastFoundTile = -1; // cache of the tile lookup
    char* caption = nullptr;    // owned
    int32_t speed = 30;         // steps per second
    int32_t width = 640, height = 480;
    bool persistent = false;
    int32_t colour = 0xC0C0C0; // 0xBBGGRR
    bool showColour = true;
    RoomBackground backgrounds[ROOM_BACKGROUND_COUNT];
    bool viewsEnabled = false;
    bool viewsClearScreen = false;
    bool clearDisplay = false;
    RoomView views[ROOM_VIEW_COUNT];
    char* creationCodeText = nullptr; // owned
    CCode* creationCode = nullptr;    // shared by the template and its copies

    bool physicsWorld = false;
    int32_t gravityX = 0, gravityY = 0; // truncated to integers
    float pixelsToMetres = 0.0f;

    RoomInstanceList active;      // live active instances, ascending depth; owned
    RoomInstanceList deactivated; // live deactivated instances; owned

    int32_t* newInstanceIds = nullptr; // ids made by the last copy, in record order
    int32_t newInstanceCount = 0;

    const uint8_t* entry = nullptr;     // the room's entry in the game data, or its own block
    const uint8_t* entryBase = nullptr; // what the entry's offsets are relative to
    CPhysicsWorld* world = nullptr;     // owned

    int32_t tileCount = 0, tileCapacity = 0;
    RoomTile* tiles = nullptr; // owned; capacity grows by 10
    RoomRecordList* tileRecords = nullptr;
    RoomRecordList* instanceRecords = nullptr;
    char* name = nullptr;     // owned copy of its name
    bool ownsRecords = false; // the record lists are its own copies
};

/// The room being played, or null before the first room.
extern CRoom* CurrentRoom;
