// Rooms: the levels and screens of the game. The room table holds one
// template per room index; the runner plays a working copy of each.
#pragma once

#include "Files/Object/Instance_Class.h"

#include <cstdint>

class CCode;
class CPhysicsWorld;
class GameDataView;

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

/// Bytes of an instance record and of a tile record.
constexpr int32_t ROOM_INSTANCE_RECORD_SIZE = 36;
constexpr int32_t ROOM_TILE_RECORD_SIZE = 48;

/// The instance or tile records a room starts with: pointers to records in
/// the game data, or into `storage` when the room holds its own copies.
struct RoomRecordList
{
    int32_t count = 0;
    uint8_t** records = nullptr; // owned array of `count` pointers
    uint8_t* storage = nullptr;  // owned copies of the records, or null
};

/// An instance record, as read from (or written to) its 36 bytes.
struct RoomInstanceRecord
{
    int32_t x = 0, y = 0;
    int32_t object = -1;
    int32_t id = 0;
    int32_t codeIndex = -1; // code entry in the data; a code-object position once loaded
    float xScale = 1.0f, yScale = 1.0f;
    uint32_t colour = 0xFFFFFFFF; // blend in bits 0-23, alpha in bits 24-31
    float angle = 0.0f;
};

/// A tile record, as read from its 48 bytes.
struct RoomTileRecord
{
    int32_t x = 0, y = 0;
    int32_t background = -1;
    int32_t left = 0, top = 0, width = 0, height = 0;
    int32_t depth = 0;
    int32_t id = 0;
    float xScale = 1.0f, yScale = 1.0f;
    uint32_t colour = 0xFFFFFFFF;
};

RoomInstanceRecord RoomRecord_ReadInstance(const uint8_t* record);
void RoomRecord_WriteInstance(uint8_t* record, const RoomInstanceRecord& value);
RoomTileRecord RoomRecord_ReadTile(const uint8_t* record);
void RoomRecord_WriteTile(uint8_t* record, const RoomTileRecord& value);

/// One room (a plain record; the room table or the runner owns it).
class CRoom
{
public:
    CRoom() = default;
    /// Frees what the room owns: its instances, tiles, records and texts.
    ~CRoom();
    CRoom(const CRoom&) = delete;
    CRoom& operator=(const CRoom&) = delete;

    /// Back to the cleared values; deletes the room's instances (taking them
    /// out of the instance hash) and tiles. The caption, entry and record
    /// lists are let go without freeing (they may be shared).
    void Clear();
    /// Reads the room's ROOM entry at `entry`. False when the entry or
    /// anything it points to lies outside the data.
    bool LoadFromChunk(const GameDataView& data, uint32_t entry, int32_t formatVersion);
    /// Becomes a copy of `source`; with `createInstances` the instances and
    /// live tiles are made from the source's records (their ids listed in
    /// newInstanceIds), and the source's live instances are copied too.
    void CopyFrom(const CRoom& source, bool createInstances);
    /// The new room of room_add: a stand-alone entry, speed 30, no records.
    void InitEmpty();
    void SetCaption(const char* text);
    int32_t GetSpeed() const { return speed; }

    /// A new instance of an object at (x, y) with the next id, joined to its
    /// object's lists, in the active chain and the instance hash. The caller
    /// runs its create event.
    CInstance* CreateInstance(float x, float y, int32_t objectIndex);
    /// Takes the instance out of the instance hash and the chain it stands
    /// in, and deletes it.
    void DeleteInstance(CInstance* instance);
    /// The removal pass: deletes the active instances marked for deletion.
    void DeleteMarkedInstances();
    /// Moves instances whose deactivated flag changed between the chains.
    void ApplyActivation();
    void DeleteAllActive();
    void DeleteAllDeactivated();
    /// room_instance_add: a record made into an instance in the next copy.
    int32_t AddInstanceRecord(float x, float y, int32_t objectIndex);
    /// room_instance_clear: the records stay.
    void ClearInstanceRecords() {}

    /// Moves every background by its speed (once per step).
    void ScrollBackgrounds();

    int32_t AddTile(const RoomTile& tile);
    void DeleteTile(int32_t index);
    int32_t FindTile(int32_t tileId);
    /// Sorts the tiles deepest first (stable), only when out of order.
    void SortTiles();
    void TileLayerHide(float layerDepth);
    void TileLayerShow(float layerDepth);
    void TileLayerShift(float layerDepth, float dx, float dy);
    void TileLayerDepth(float layerDepth, float newDepth);
    void TileLayerDelete(float layerDepth);
    void TileLayerDeleteAt(float layerDepth, float px, float py);
    int32_t TileLayerFind(float layerDepth, float px, float py) const;
    int32_t AddTileRecord(int32_t background, int32_t left, int32_t top, int32_t width, int32_t height, float x,
                          float y, float tileDepth, float xScale, float yScale, uint32_t colour);
    void ClearTileRecords();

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
    bool ownsCreationCode = false;    // the template made it and frees it

    bool physicsWorld = false;
    int32_t gravityX = 0, gravityY = 0; // truncated to integers
    float pixelsToMetres = 0.0f;

    RoomInstanceList active;      // live active instances, ascending depth; owned
    RoomInstanceList deactivated; // live deactivated instances; owned

    int32_t* newInstanceIds = nullptr; // ids made by the last copy, in record order
    int32_t newInstanceCount = 0;

    bool hasEntry = false;          // made from a ROOM entry or a stand-alone one
    CPhysicsWorld* world = nullptr; // owned

    int32_t tileCount = 0, tileCapacity = 0;
    RoomTile* tiles = nullptr; // owned; capacity grows by 10
    RoomRecordList tileRecords;
    RoomRecordList instanceRecords;
    char* name = nullptr;     // owned copy of its name
    bool ownsRecords = false; // the record lists are its own copies

private:
    void FreeRecords();
    /// Makes room for one more live tile (the array grows by 10).
    void GrowTiles();
};

/// The room being played, or null before the first room.
extern CRoom* CurrentRoom;
/// The index of the room being played (the built-in variable room), -1
/// before the first room.
extern int32_t CurrentRoomIndex;

/// The last tile id given out; a new tile takes the pre-incremented counter.
extern int32_t LastTileId;
