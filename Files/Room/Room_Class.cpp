/*
 * Loads, copies and edits a room with its backgrounds, views, physics world, instances and tiles.
 * LoadFromChunk reads the settings and keeps the instances and tiles as raw records; CopyFrom,
 * called on another room, turns those records into live instances and tiles. Records added at run
 * time join the same lists, so a later copy creates them as well. A live instance stands both in a
 * chain of its room and in InstanceRegistry.InstanceHash, and the two must change together.
 * Loading and copying both start with Clear, which releases what the room held.
 */
#include "Files/Room/Room_Class.h"

#include "Files/Background/Background_Services.h"
#include "Files/Code/Code_Value.h"
#include "Files/GameData/GameData_Container.h"
#include "Files/GameData/GameData_Descriptor.h"
#include "Files/Object/InstanceRegistry_State.h"
#include "Files/Object/Instance_Main.h"
#include "Files/Object/Object_Class.h"
#include "Files/Object/Object_CodeServices.h"
#include "Files/Room/Room_Physics.h"
#include "Platform/Hash.h"
#include "Platform/MemoryManager.h"

#include <cstring>

namespace {

// Offsets in a ROOM entry.
constexpr uint32_t ENTRY_CAPTION = 0x04;
// Byte distances from the start of the entry. The name's offset stands at 0 and is read without a
// constant.
constexpr uint32_t ENTRY_WIDTH = 0x08;
constexpr uint32_t ENTRY_HEIGHT = 0x0C;
constexpr uint32_t ENTRY_SPEED = 0x10;
constexpr uint32_t ENTRY_PERSISTENT = 0x14;
constexpr uint32_t ENTRY_COLOUR = 0x18;
constexpr uint32_t ENTRY_SHOW_COLOUR = 0x1C;
constexpr uint32_t ENTRY_CREATION_CODE = 0x20;
constexpr uint32_t ENTRY_FLAGS = 0x24;
constexpr uint32_t ENTRY_BACKGROUNDS = 0x28;
constexpr uint32_t ENTRY_VIEWS = 0x2C;
constexpr uint32_t ENTRY_INSTANCES = 0x30;
constexpr uint32_t ENTRY_TILES = 0x34;
// The fields from here on are read only for format version 6 and later.
constexpr uint32_t ENTRY_PHYSICS = 0x38;
constexpr uint32_t ENTRY_GRAVITY_X = 0x4C;
constexpr uint32_t ENTRY_GRAVITY_Y = 0x50;
constexpr uint32_t ENTRY_PIXELS_TO_METRES = 0x54;

// How many places GrowTiles adds each time the tile array is full.
constexpr int32_t TILE_GROWTH = 10;

int32_t I32At(const uint8_t* p, int at)
{
    // Copied byte by byte because a record's address in the game data need not be aligned for an
    // int32_t.
    int32_t v;
    std::memcpy(&v, p + at, 4);
    return v;
}

float F32At(const uint8_t* p, int at)
{
    float v;
    std::memcpy(&v, p + at, 4);
    return v;
}

// Writes four bytes, so value must point to a four-byte field; integers, floats and colours all go
// through here unchanged.
void Put(uint8_t* p, int at, const void* value)
{
    std::memcpy(p + at, value, 4);
}

// Reads a list of `recordSize`-byte records into pointer form.
bool ReadRecordList(const GameDataView& data, uint32_t listOffset, uint32_t recordSize, RoomRecordList* list)
{
    // An offset of 0 and a count of 0 both mean that there are no records. That is a success and
    // leaves the list as it was.
    uint32_t count = 0;
    if (listOffset == 0)
        return true;
    if (!data.ReadList(listOffset, &count))
        return false;
    if (count == 0)
        return true;
    // The pointers lead straight into the game data and storage is not set, so FreeRecordList
    // later frees the pointer array but not the records.
    list->records = new uint8_t*[count];
    list->count = static_cast<int32_t>(count);
    for (uint32_t i = 0; i < count; i++) {
        uint32_t record = 0;
        // The list starts with its four-byte count, followed by one offset for each record: the
        // offset of record 2 is at listOffset + 12.
        data.ReadU32(listOffset + 4 + 4 * i, &record);
        list->records[i] = data.At(record, recordSize);
        // The count is cut to the records that were found. If record 3 is bad, the list holds
        // records 0 to 2 and no null pointer can be reached through it.
        if (list->records[i] == nullptr) {
            list->count = static_cast<int32_t>(i);
            return false;
        }
    }
    return true;
}

// A list holding its own copies of `source`'s records.
void CopyRecordsOwned(const RoomRecordList& source, int32_t recordSize, RoomRecordList* list)
{
    // The list must be empty on entry, since its old pointers are overwritten and not freed. All
    // records lie in one block: at 36 bytes each, record 2 starts at byte 72.
    list->count = source.count;
    if (source.count == 0)
        return;
    list->storage = new uint8_t[static_cast<size_t>(source.count) * static_cast<size_t>(recordSize)];
    list->records = new uint8_t*[static_cast<size_t>(source.count)];
    for (int32_t i = 0; i < source.count; i++) {
        list->records[i] = list->storage + static_cast<size_t>(i) * static_cast<size_t>(recordSize);
        std::memcpy(list->records[i], source.records[i], static_cast<size_t>(recordSize));
    }
}

// A list pointing at the same records as `source`.
void ShareRecords(const RoomRecordList& source, RoomRecordList* list)
{
    // Only the pointer array is new. The records still belong to the source or to the game data
    // and must live as long as this list is read.
    list->count = source.count;
    if (source.count == 0)
        return;
    list->records = new uint8_t*[static_cast<size_t>(source.count)];
    std::memcpy(list->records, source.records, sizeof(uint8_t*) * static_cast<size_t>(source.count));
}

// Appends one record of its own to a list (the list becomes a new block).
uint8_t* AppendOwnedRecord(RoomRecordList* list, int32_t recordSize)
{
    // Every old record is copied into the new block, even if the list only pointed at it before,
    // so afterwards the list owns all of them. The added record starts as zeros. Pointers into the
    // list's former block are dead after the call.
    RoomRecordList grown;
    grown.count = list->count + 1;
    grown.storage = new uint8_t[static_cast<size_t>(grown.count) * static_cast<size_t>(recordSize)]();
    grown.records = new uint8_t*[static_cast<size_t>(grown.count)];
    for (int32_t i = 0; i < grown.count; i++) {
        grown.records[i] = grown.storage + static_cast<size_t>(i) * static_cast<size_t>(recordSize);
        if (i < list->count)
            std::memcpy(grown.records[i], list->records[i], static_cast<size_t>(recordSize));
    }
    // The old arrays may go only now, as the loop above read through them. For a list that owned
    // no records storage is null, and deleting that does nothing.
    delete[] list->records;
    delete[] list->storage;
    *list = grown;
    return list->records[list->count - 1];
}

void FreeRecordList(RoomRecordList* list)
{
    // Resetting the list makes a second call harmless, which the destructor relies on: it frees
    // the records itself and then again through Clear.
    delete[] list->records;
    delete[] list->storage;
    *list = RoomRecordList{};
}

bool TileContains(const RoomTile& tile, float px, float py)
{
    // The left and top edges belong to the tile, the right and bottom ones do not: x 32, width 16
    // and scale 2 cover 32 up to just below 64. Neighbouring tiles thus never both claim a shared
    // edge. A tile of positive size with a negative scale contains no point.
    return tile.x <= px && px < tile.x + static_cast<float>(tile.width) * tile.xScale && tile.y <= py &&
           py < tile.y + static_cast<float>(tile.height) * tile.yScale;
}

void DeleteChain(RoomInstanceList* chain)
{
    // The next pointer and the id are read before the instance is deleted. Instances are not
    // unlinked one by one; the whole chain is reset after the loop.
    for (CInstance* instance = chain->first; instance != nullptr;) {
        CInstance* next = instance->next;
        InstanceRegistry.InstanceHash.Remove(instance->id, HASH_KEEP_VALUE);
        delete instance;
        instance = next;
    }
    *chain = RoomInstanceList{};
}

} // namespace

RoomInstanceRecord RoomRecord_ReadInstance(const uint8_t* record)
{
    // Nine fields of four bytes each, 36 in all. The offsets must stay the same as in
    // RoomRecord_WriteInstance, because records are read, changed and written back.
    RoomInstanceRecord r;
    r.x = I32At(record, 0);
    r.y = I32At(record, 4);
    r.object = I32At(record, 8);
    r.id = I32At(record, 12);
    r.codeIndex = I32At(record, 16);
    r.xScale = F32At(record, 20);
    r.yScale = F32At(record, 24);
    r.colour = static_cast<uint32_t>(I32At(record, 28));
    r.angle = F32At(record, 32);
    return r;
}

void RoomRecord_WriteInstance(uint8_t* record, const RoomInstanceRecord& r)
{
    // The target needs 36 writable bytes. When the record list only points into the game data,
    // this changes the game data itself.
    Put(record, 0, &r.x);
    Put(record, 4, &r.y);
    Put(record, 8, &r.object);
    Put(record, 12, &r.id);
    Put(record, 16, &r.codeIndex);
    Put(record, 20, &r.xScale);
    Put(record, 24, &r.yScale);
    Put(record, 28, &r.colour);
    Put(record, 32, &r.angle);
}

RoomTileRecord RoomRecord_ReadTile(const uint8_t* record)
{
    // Twelve fields of four bytes, 48 in all, with the same offsets as in RoomRecord_WriteTile.
    // Position and depth are integers here, while a live RoomTile holds them as floats.
    RoomTileRecord r;
    r.x = I32At(record, 0);
    r.y = I32At(record, 4);
    r.background = I32At(record, 8);
    r.left = I32At(record, 12);
    r.top = I32At(record, 16);
    r.width = I32At(record, 20);
    r.height = I32At(record, 24);
    r.depth = I32At(record, 28);
    r.id = I32At(record, 32);
    r.xScale = F32At(record, 36);
    r.yScale = F32At(record, 40);
    r.colour = static_cast<uint32_t>(I32At(record, 44));
    return r;
}

void RoomRecord_WriteTile(uint8_t* record, const RoomTileRecord& r)
{
    Put(record, 0, &r.x);
    Put(record, 4, &r.y);
    Put(record, 8, &r.background);
    Put(record, 12, &r.left);
    Put(record, 16, &r.top);
    Put(record, 20, &r.width);
    Put(record, 24, &r.height);
    Put(record, 28, &r.depth);
    Put(record, 32, &r.id);
    Put(record, 36, &r.xScale);
    Put(record, 40, &r.yScale);
    Put(record, 44, &r.colour);
}

CRoom::~CRoom()
{
    FreeRecords();
    FreeMemory(creationCodeText);
    creationCodeText = nullptr;
    // A room filled by CopyFrom only borrows its source's code object. Freeing it here would leave
    // the source with a dead pointer.
    if (ownsCreationCode)
        CodeServices.free(creationCode);
    creationCode = nullptr;
    Clear();
}

void CRoom::FreeRecords()
{
    FreeRecordList(&instanceRecords);
    FreeRecordList(&tileRecords);
}

void CRoom::Clear()
{
    // The world lets go of the bodies of its instances, wherever they are.
    RoomPhysicsServices.destroy(world);
    world = nullptr;
    // The remembered index belongs to the old tile array, which is deleted further down.
    lastFoundTile = -1;
    SetCaption(nullptr);
    // These values stay in force for whatever a later load or copy does not set.
    speed = 30;
    width = 640;
    height = 480;
    persistent = false;
    colour = 0xC0C0C0;
    showColour = true;
    for (RoomBackground& background : backgrounds)
        background = RoomBackground{};
    viewsEnabled = viewsClearScreen = clearDisplay = false;
    for (RoomView& view : views) {
        // The surface id is carried over the reset; everything else in the view returns to its
        // default.
        int32_t surface = view.surfaceId;
        view = RoomView{};
        view.surfaceId = surface;
    }
    FreeMemory(creationCodeText);
    creationCodeText = nullptr;
    physicsWorld = false;
    gravityX = gravityY = 0;
    pixelsToMetres = 0.0f;
    DeleteChain(&active);
    DeleteChain(&deactivated);
    delete[] newInstanceIds;
    newInstanceIds = nullptr;
    newInstanceCount = 0;
    hasEntry = false;
    delete[] tiles;
    tiles = nullptr;
    tileCount = tileCapacity = 0;
    FreeRecords();
    FreeMemory(name);
    name = nullptr;
}

bool CRoom::LoadFromChunk(const GameDataView& data, uint32_t entry, int32_t formatVersion)
{
    // A failed load returns false with the room partly filled and hasEntry already set. The next
    // Clear releases what was read up to then.
    Clear();
    hasEntry = true;

    uint32_t nameOffset = 0, captionOffset = 0;
    int32_t isPersistent = 0, show = 0, code = 0, flags = 0;
    uint32_t backgroundList = 0, viewList = 0, instanceList = 0, tileList = 0;
    // Width, height, speed and colour go straight into the room. The other values are offsets,
    // flags or codes that need checking or converting first.
    if (!data.ReadU32(entry, &nameOffset) || !data.ReadU32(entry + ENTRY_CAPTION, &captionOffset) ||
        !data.ReadI32(entry + ENTRY_WIDTH, &width) || !data.ReadI32(entry + ENTRY_HEIGHT, &height) ||
        !data.ReadI32(entry + ENTRY_SPEED, &speed) || !data.ReadI32(entry + ENTRY_PERSISTENT, &isPersistent) ||
        !data.ReadI32(entry + ENTRY_COLOUR, &colour) || !data.ReadI32(entry + ENTRY_SHOW_COLOUR, &show) ||
        !data.ReadI32(entry + ENTRY_CREATION_CODE, &code) || !data.ReadI32(entry + ENTRY_FLAGS, &flags) ||
        !data.ReadU32(entry + ENTRY_BACKGROUNDS, &backgroundList) || !data.ReadU32(entry + ENTRY_VIEWS, &viewList) ||
        !data.ReadU32(entry + ENTRY_INSTANCES, &instanceList) || !data.ReadU32(entry + ENTRY_TILES, &tileList))
        return false;
    const char* roomName = nameOffset != 0 ? data.String(nameOffset) : nullptr;
    const char* caption = captionOffset != 0 ? data.String(captionOffset) : nullptr;
    // An offset of 0 means that there is no text, which is allowed. Any other offset that leads to
    // no string makes the load fail.
    if ((nameOffset != 0 && roomName == nullptr) || (captionOffset != 0 && caption == nullptr))
        return false;
    name = DuplicateString(roomName);
    SetCaption(caption);
    persistent = isPersistent != 0;
    showColour = show != 0;

    // The same field has two meanings. In this mode it is an index, where 0 is valid and only -1
    // means no code; otherwise it is the offset of a text, where 0 means none as well.
    if (CompiledCodeMode) {
        creationCodeText = DuplicateString("");
        if (code != -1) {
            creationCode = CodeServices.fromIndex(code);
            ownsCreationCode = true;
        }
    } else if (code != 0 && code != -1) {
        const char* text = data.String(static_cast<uint32_t>(code));
        if (text == nullptr)
            return false;
        creationCodeText = DuplicateString(text);
        creationCode = CodeServices.fromText(text);
        ownsCreationCode = true;
    }

    // The third bit works in reverse: set, it turns clearDisplay off. Flags of 5 give views
    // enabled, no clearing of views and clearDisplay false.
    viewsEnabled = (flags & 1) != 0;
    viewsClearScreen = (flags & 2) != 0;
    clearDisplay = (flags & 4) == 0;

    // For older versions the values from Clear stand: no physics world, no gravity and a scale of
    // 0.
    if (formatVersion >= 6) {
        int32_t physics = 0;
        float gx = 0.0f, gy = 0.0f;
        if (!data.ReadI32(entry + ENTRY_PHYSICS, &physics) || !data.ReadF32(entry + ENTRY_GRAVITY_X, &gx) ||
            !data.ReadF32(entry + ENTRY_GRAVITY_Y, &gy) ||
            !data.ReadF32(entry + ENTRY_PIXELS_TO_METRES, &pixelsToMetres))
            return false;
        physicsWorld = physics != 0;
        // Gravity is kept as integers, truncated; a value from the file that
        // no integer holds (NaN included) truncates as the processor does.
        gravityX = TruncateToInt32(gx);
        gravityY = TruncateToInt32(gy);
        // The world is made last because it takes the scale, the speed and the truncated gravity.
        // A gravity of 9.8 in the file reaches it as 9.
        if (physicsWorld)
            world = RoomPhysicsServices.make(pixelsToMetres, speed, gravityX, gravityY);
    }

    uint32_t count = 0;
    if (backgroundList != 0) {
        if (!data.ReadList(backgroundList, &count))
            return false;
        // Entries beyond the fixed number of slots are ignored, and slots without an entry keep
        // the defaults from Clear.
        for (uint32_t i = 0; i < count && i < ROOM_BACKGROUND_COUNT; i++) {
            uint32_t at = 0;
            data.ReadU32(backgroundList + 4 + 4 * i, &at);
            const uint8_t* b = data.At(at, 40);
            if (b == nullptr)
                return false;
            RoomBackground& background = backgrounds[i];
            background.visible = I32At(b, 0) != 0;
            background.foreground = I32At(b, 4) != 0;
            background.backgroundIndex = I32At(b, 8);
            background.x = static_cast<float>(I32At(b, 12));
            background.y = static_cast<float>(I32At(b, 16));
            background.hTiled = I32At(b, 20) != 0;
            background.vTiled = I32At(b, 24) != 0;
            background.hSpeed = static_cast<float>(I32At(b, 28));
            background.vSpeed = static_cast<float>(I32At(b, 32));
            // A last field other than 0 stretches the image over the room: a room width of 640 and
            // an image width of 320 give an xScale of 2. This needs the room's size, read above,
            // and an existing background. An image size of 0 is skipped, which avoids a division
            // by zero.
            if (I32At(b, 36) != 0 && Background_Exists(background.backgroundIndex)) {
                int32_t w = Background_GetWidth(background.backgroundIndex);
                int32_t h = Background_GetHeight(background.backgroundIndex);
                if (w > 0)
                    background.xScale = static_cast<float>(width) / static_cast<float>(w);
                if (h > 0)
                    background.yScale = static_cast<float>(height) / static_cast<float>(h);
            }
        }
    }
    if (viewList != 0) {
        if (!data.ReadList(viewList, &count))
            return false;
        // Surplus entries are ignored as for the backgrounds. A record is fourteen integers, 56
        // bytes; the area in the room becomes floats, while port, border and speed stay integers.
        for (uint32_t i = 0; i < count && i < ROOM_VIEW_COUNT; i++) {
            uint32_t at = 0;
            data.ReadU32(viewList + 4 + 4 * i, &at);
            const uint8_t* v = data.At(at, 56);
            if (v == nullptr)
                return false;
            RoomView& view = views[i];
            view.visible = I32At(v, 0) != 0;
            view.xView = static_cast<float>(I32At(v, 4));
            view.yView = static_cast<float>(I32At(v, 8));
            view.wView = static_cast<float>(I32At(v, 12));
            view.hView = static_cast<float>(I32At(v, 16));
            view.xPort = I32At(v, 20);
            view.yPort = I32At(v, 24);
            view.wPort = I32At(v, 28);
            view.hPort = I32At(v, 32);
            view.angle = 0.0f;
            view.hBorder = I32At(v, 36);
            view.vBorder = I32At(v, 40);
            view.hSpeed = I32At(v, 44);
            view.vSpeed = I32At(v, 48);
            view.object = I32At(v, 52);
        }
    }

    // Only pointers to the records are gathered here. Instances and tiles come into being when
    // another room copies this one.
    if (!ReadRecordList(data, instanceList, ROOM_INSTANCE_RECORD_SIZE, &instanceRecords) ||
        !ReadRecordList(data, tileList, ROOM_TILE_RECORD_SIZE, &tileRecords))
        return false;
    // Each record's code field becomes the position of its code object.
    for (int32_t i = 0; i < instanceRecords.count; i++) {
        // The records lie in the game data, so writing back replaces the value from the file
        // there. CopyFrom later hands the new value to CodeServices.get.
        RoomInstanceRecord record = RoomRecord_ReadInstance(instanceRecords.records[i]);
        record.codeIndex = CodeServices.create(record.codeIndex, false);
        RoomRecord_WriteInstance(instanceRecords.records[i], record);
    }
    return true;
}

void CRoom::CopyFrom(const CRoom& source, bool createInstances)
{
    // The source must be another room, since everything this one holds is dropped before anything
    // is copied.
    Clear();
    SetCaption(source.caption);
    name = DuplicateString(source.name);
    speed = source.speed;
    width = source.width;
    height = source.height;
    persistent = source.persistent;
    colour = source.colour;
    showColour = source.showColour;
    creationCodeText = DuplicateString(source.creationCodeText);
    creationCode = source.creationCode;
    // The code object stays with the source, which must therefore live for as long as this room
    // uses the code.
    ownsCreationCode = false;
    physicsWorld = source.physicsWorld;
    gravityX = source.gravityX;
    gravityY = source.gravityY;
    pixelsToMetres = source.pixelsToMetres;
    if (source.world != nullptr)
        world = RoomPhysicsServices.copy(*source.world);
    for (int i = 0; i < ROOM_BACKGROUND_COUNT; i++)
        backgrounds[i] = source.backgrounds[i];
    viewsEnabled = source.viewsEnabled;
    viewsClearScreen = source.viewsClearScreen;
    clearDisplay = source.clearDisplay;
    for (int i = 0; i < ROOM_VIEW_COUNT; i++) {
        // Each view keeps this room's own surface id and takes everything else from the source.
        int32_t surface = views[i].surfaceId;
        views[i] = source.views[i];
        views[i].surfaceId = surface;
    }

    hasEntry = source.hasEntry;
    // ownsRecords has to be set before the call. With it the room gets records of its own, so
    // later changes to either room's records do not reach the other; without it both lists point
    // at the same bytes.
    if (ownsRecords) {
        hasEntry = true;
        CopyRecordsOwned(source.instanceRecords, ROOM_INSTANCE_RECORD_SIZE, &instanceRecords);
        CopyRecordsOwned(source.tileRecords, ROOM_TILE_RECORD_SIZE, &tileRecords);
    } else {
        ShareRecords(source.instanceRecords, &instanceRecords);
        ShareRecords(source.tileRecords, &tileRecords);
    }

    // Tiles have two possible origins: the records when instances are created, otherwise the
    // source's live tiles. A room that owns its records and creates no instances gets records but
    // no live tiles.
    if (createInstances && source.hasEntry) {
        // Has room for every record. Records without an object are skipped, so newInstanceCount
        // can end up lower than the number of records.
        newInstanceIds = new int32_t[static_cast<size_t>(source.instanceRecords.count) + 1];
        for (int32_t i = 0; i < source.instanceRecords.count; i++) {
            RoomInstanceRecord record = RoomRecord_ReadInstance(source.instanceRecords.records[i]);
            if (record.object < 0)
                continue;
            auto* instance = new CInstance(static_cast<float>(record.x), static_cast<float>(record.y), record.id,
                                           record.object, true);
            instance->creationCode = CodeServices.get(record.codeIndex);
            instance->SetImageXScale(record.xScale);
            instance->SetImageYScale(record.yScale);
            // The low 24 bits are the blend colour and the top 8 the alpha: 0x80FFFFFF gives a
            // blend of 0xFFFFFF and an alpha of 128 / 255, about 0.5.
            instance->imageBlend = record.colour & 0xFFFFFF;
            instance->imageAlpha = static_cast<float>(record.colour >> 24) / 255.0f;
            instance->SetImageAngle(record.angle);
            // Keep this after the scales, the angle and the copying of the world, so that the body
            // is made from an instance and a room that are ready.
            instance->CreatePhysicsBody(this);
            active.InsertByDepth(instance);
            InstanceRegistry.InstanceHash.Insert(instance->id, instance);
            // The ids are listed in the order of the records, whereas the active chain is ordered
            // by depth.
            newInstanceIds[newInstanceCount++] = instance->id;
        }
        for (int32_t i = 0; i < source.tileRecords.count; i++) {
            RoomTileRecord record = RoomRecord_ReadTile(source.tileRecords.records[i]);
            RoomTile tile;
            tile.x = static_cast<float>(record.x);
            tile.y = static_cast<float>(record.y);
            tile.depth = static_cast<float>(record.depth);
            tile.background = record.background;
            tile.left = record.left;
            tile.top = record.top;
            tile.width = record.width;
            tile.height = record.height;
            tile.id = record.id;
            tile.xScale = record.xScale;
            tile.yScale = record.yScale;
            tile.blend = static_cast<int32_t>(record.colour & 0xFFFFFF);
            tile.alpha = static_cast<float>(record.colour >> 24) / 255.0f;
            tile.visible = true;
            // Must come before the write, as it may replace the array. The tile keeps the id from
            // its record, unlike in AddTile, which gives a new one.
            GrowTiles();
            tiles[tileCount++] = tile;
        }
    } else if (!ownsRecords && source.tileCount > 0) {
        // The capacity is copied together with the count, so that GrowTiles knows the true size of
        // this array.
        tileCapacity = source.tileCapacity;
        tiles = new RoomTile[static_cast<size_t>(tileCapacity)];
        tileCount = source.tileCount;
        for (int32_t t = 0; t < tileCount; t++)
            tiles[t] = source.tiles[t];
    }

    // The source's live instances are copied whatever createInstances says, in addition to any
    // made from records, and they keep their ids.
    for (CInstance* from = source.active.first; from != nullptr; from = from->next) {
        auto* copy = new CInstance(from->x, from->y, from->id, from->objectIndex, false);
        copy->CopyFrom(*from, true);
        active.InsertByDepth(copy);
        InstanceRegistry.InstanceHash.Insert(copy->id, copy);
    }
    for (CInstance* from = source.deactivated.first; from != nullptr; from = from->next) {
        auto* copy = new CInstance(from->x, from->y, from->id, from->objectIndex, false);
        copy->CopyFrom(*from, false);
        // This chain is not ordered by depth, so copies go to its end and the source's order is
        // kept.
        deactivated.Append(copy);
        InstanceRegistry.InstanceHash.Insert(copy->id, copy);
    }
}

void CRoom::InitEmpty()
{
    // Nothing is cleared here. The flag lets a later CopyFrom create instances and tiles from
    // records added to this room.
    hasEntry = true;
    speed = 30;
}

void CRoom::SetCaption(const char* text)
{
    // Null removes the caption altogether, while an empty text is stored as a string of one byte.
    if (text == nullptr) {
        FreeMemory(caption);
        caption = nullptr;
        return;
    }
    // The length includes the closing zero. A buffer that is large enough is used again, so a
    // shorter caption needs no new memory.
    size_t length = std::strlen(text) + 1;
    if (caption == nullptr || MemoryManager::GetSize(caption) < length) {
        FreeMemory(caption);
        caption = static_cast<char*>(MEM_ALLOC(length));
    }
    std::memcpy(caption, text, length);
}

CInstance* CRoom::CreateInstance(float x, float y, int32_t objectIndex)
{
    // The counter is raised before use, so after a last id of 100 this instance gets 101. The room
    // owns the instance; DeleteInstance or clearing the chain frees it.
    auto* instance = new CInstance(x, y, ++InstanceRegistry.LastInstanceId, objectIndex, true);
    active.InsertByDepth(instance);
    InstanceRegistry.InstanceHash.Insert(instance->id, instance);
    return instance;
}

void CRoom::DeleteInstance(CInstance* instance)
{
    // Removed while the id can still be read. The caller's pointer is dead after this call.
    InstanceRegistry.InstanceHash.Remove(instance->id, HASH_KEEP_VALUE);
    // The chain it stands in, which its flag does not tell: an instance
    // deactivated in this step is still in the active chain.
    if (instance->chain != nullptr)
        instance->chain->Remove(instance);
    delete instance;
}

void CRoom::DeleteMarkedInstances()
{
    // Only the active chain is walked, so a marked instance among the deactivated ones stays until
    // it has moved back.
    for (CInstance* instance = active.first; instance != nullptr;) {
        CInstance* next = instance->next;
        if (instance->markedForDeletion) {
            // These lists can still name the instance; left in them, it would be a pointer to
            // freed memory once DeleteInstance is done.
            InstanceRegistry.DepthChangeList.Remove(instance);
            InstanceRegistry.ObjectChangeList.Remove(instance);
            InstanceRegistry.ActivationChangeList.Remove(instance);
            DeleteInstance(instance);
        }
        instance = next;
    }
}

void CRoom::ApplyActivation()
{
    // The next pointer is taken first because moving an instance relinks it. One moved here has
    // its flag off, so the second loop, which walks the chain it has just joined, leaves it there.
    for (CInstance* instance = deactivated.first; instance != nullptr;) {
        CInstance* next = instance->next;
        if (!instance->deactivated) {
            deactivated.Remove(instance);
            active.InsertByDepth(instance);
            // The object's own list follows the move: instances enter it when they become active
            // and leave it when they are deactivated.
            if (instance->object != nullptr)
                instance->object->AddInstance(instance);
        }
        instance = next;
    }
    for (CInstance* instance = active.first; instance != nullptr;) {
        CInstance* next = instance->next;
        if (instance->deactivated) {
            active.Remove(instance);
            deactivated.Append(instance);
            if (instance->object != nullptr)
                instance->object->RemoveInstance(instance);
        }
        instance = next;
    }
}

void CRoom::DeleteAllActive()
{
    DeleteChain(&active);
}

void CRoom::DeleteAllDeactivated()
{
    DeleteChain(&deactivated);
}

int32_t CRoom::AddInstanceRecord(float x, float y, int32_t objectIndex)
{
    RoomInstanceRecord record;
    // Records hold whole numbers, so the fraction is cut towards zero: 10.9 becomes 10 and -3.7
    // becomes -3.
    record.x = static_cast<int32_t>(x);
    record.y = static_cast<int32_t>(y);
    record.object = objectIndex;
    record.id = ++InstanceRegistry.LastInstanceId;
    // Records added at run time have no creation code: the distinct value
    // -1 (no code object) rather than 0, which names the first record's.
    record.codeIndex = -1;
    RoomRecord_WriteInstance(AppendOwnedRecord(&instanceRecords, ROOM_INSTANCE_RECORD_SIZE), record);
    // CopyFrom creates instances only from a source with this flag set. Until such a copy is made,
    // the record has no live instance.
    hasEntry = true;
    return record.id;
}

void CRoom::ScrollBackgrounds()
{
    // Hidden backgrounds move as well, and the position is not wrapped here.
    for (RoomBackground& background : backgrounds) {
        background.x += background.hSpeed;
        background.y += background.vSpeed;
    }
}

void CRoom::GrowTiles()
{
    // Afterwards there is room for one more tile at tiles[tileCount]. The capacity grows 10, 20,
    // 30, and each growth moves the array, so pointers and references to tiles do not outlast the
    // call.
    if (tileCount < tileCapacity)
        return;
    tileCapacity += TILE_GROWTH;
    auto* grown = new RoomTile[static_cast<size_t>(tileCapacity)];
    for (int32_t t = 0; t < tileCount; t++)
        grown[t] = tiles[t];
    delete[] tiles;
    tiles = grown;
}

int32_t CRoom::AddTile(const RoomTile& tile)
{
    // The tile passed in must not be an element of this array, which may be freed here before the
    // tile is read.
    GrowTiles();
    tiles[tileCount] = tile;
    tiles[tileCount].id = ++LastTileId;
    // Remembered so that a FindTile for the new id answers at once. The tile goes to the end
    // whatever its depth; SortTiles brings it into order.
    lastFoundTile = tileCount;
    return tileCount++;
}

void CRoom::DeleteTile(int32_t index)
{
    if (index < 0 || index >= tileCount)
        return;
    // Closing the gap keeps the drawing order of the rest, but every index above the deleted one
    // drops by one.
    for (int32_t t = index; t + 1 < tileCount; t++)
        tiles[t] = tiles[t + 1];
    tileCount--;
    // With the capacity back at 0, the next GrowTiles starts a new array.
    if (tileCount == 0) {
        delete[] tiles;
        tiles = nullptr;
        tileCapacity = 0;
    }
    lastFoundTile = -1;
}

int32_t CRoom::FindTile(int32_t tileId)
{
    // The last hit is tried first, which makes repeated calls for one tile cheap. Range and id are
    // both checked, so an outdated index leads to the search and not to a wrong tile.
    if (lastFoundTile >= 0 && lastFoundTile < tileCount && tiles[lastFoundTile].id == tileId)
        return lastFoundTile;
    for (int32_t t = 0; t < tileCount; t++) {
        if (tiles[t].id == tileId) {
            lastFoundTile = t;
            return t;
        }
    }
    return -1;
}

void CRoom::SortTiles()
{
    // One pass finds out whether depths already run from high to low. If so, nothing moves and the
    // remembered index stays valid.
    bool ordered = true;
    for (int32_t t = 1; t < tileCount && ordered; t++)
        ordered = tiles[t - 1].depth >= tiles[t].depth;
    if (ordered)
        return;
    // An insertion sort that moves a tile only past smaller depths, so tiles of equal depth keep
    // their order. Depths 5, 10, 10 become 10, 5, 10 and then 10, 10, 5, with the two tens as they
    // were.
    for (int32_t t = 1; t < tileCount; t++) {
        RoomTile moving = tiles[t];
        int32_t at = t;
        while (at > 0 && tiles[at - 1].depth < moving.depth) {
            tiles[at] = tiles[at - 1];
            at--;
        }
        tiles[at] = moving;
    }
    lastFoundTile = -1;
}

void CRoom::TileLayerHide(float layerDepth)
{
    // A layer is every tile with exactly this depth: one at 100.5 is not part of layer 100.
    for (int32_t t = 0; t < tileCount; t++)
        if (tiles[t].depth == layerDepth)
            tiles[t].visible = false;
}

void CRoom::TileLayerShow(float layerDepth)
{
    for (int32_t t = 0; t < tileCount; t++)
        if (tiles[t].depth == layerDepth)
            tiles[t].visible = true;
}

void CRoom::TileLayerShift(float layerDepth, float dx, float dy)
{
    for (int32_t t = 0; t < tileCount; t++)
        if (tiles[t].depth == layerDepth) {
            tiles[t].x += dx;
            tiles[t].y += dy;
        }
}

void CRoom::TileLayerDepth(float layerDepth, float newDepth)
{
    // The tiles keep their places in the array, so SortTiles has to run before anything relies on
    // the depth order.
    for (int32_t t = 0; t < tileCount; t++)
        if (tiles[t].depth == layerDepth)
            tiles[t].depth = newDepth;
}

void CRoom::TileLayerDelete(float layerDepth)
{
    // Runs backwards because DeleteTile moves later tiles down by one; going forwards, the tile
    // after a deleted one would be skipped.
    for (int32_t t = tileCount - 1; t >= 0; t--)
        if (tiles[t].depth == layerDepth)
            DeleteTile(t);
}

void CRoom::TileLayerDeleteAt(float layerDepth, float px, float py)
{
    // Takes away every tile of the layer under the point, again from the end, and not just the one
    // TileLayerFind would choose.
    for (int32_t t = tileCount - 1; t >= 0; t--)
        if (tiles[t].depth == layerDepth && TileContains(tiles[t], px, py))
            DeleteTile(t);
}

int32_t CRoom::TileLayerFind(float layerDepth, float px, float py) const
{
    int32_t best = -1;
    float bestDistance = 0.0f;
    for (int32_t t = 0; t < tileCount; t++) {
        const RoomTile& tile = tiles[t];
        if (tile.depth != layerDepth || !TileContains(tile, px, py))
            continue;
        // Distance from the point to the tile's centre: x 0, width 32, scale 1 and px 10 give 16 -
        // 10 = 6. Squares are enough for comparing, so no root is taken.
        float cx = tile.x + static_cast<float>(tile.width) * tile.xScale / 2.0f - px;
        float cy = tile.y + static_cast<float>(tile.height) * tile.yScale / 2.0f - py;
        float distance = cx * cx + cy * cy;
        // On equal distances the tile with the lower index stays chosen.
        if (best < 0 || distance < bestDistance) {
            best = t;
            bestDistance = distance;
        }
    }
    return best;
}

int32_t CRoom::AddTileRecord(int32_t background, int32_t left, int32_t top, int32_t tileWidth, int32_t tileHeight,
                             float x, float y, float tileDepth, float xScale, float yScale, uint32_t tileColour)
{
    RoomTileRecord record;
    // Position and depth lose their fraction here, so a depth of 10.7 is stored as 10; the scales
    // stay floats.
    record.x = static_cast<int32_t>(x);
    record.y = static_cast<int32_t>(y);
    record.background = background;
    record.left = left;
    record.top = top;
    record.width = tileWidth;
    record.height = tileHeight;
    record.depth = static_cast<int32_t>(tileDepth);
    // The counter is shared with AddTile, so new records and new live tiles do not get the same
    // id.
    record.id = ++LastTileId;
    record.xScale = xScale;
    record.yScale = yScale;
    record.colour = tileColour;
    RoomRecord_WriteTile(AppendOwnedRecord(&tileRecords, ROOM_TILE_RECORD_SIZE), record);
    hasEntry = true;
    return record.id;
}

void CRoom::ClearTileRecords()
{
    // Live tiles and hasEntry stay as they are; only later copies of this room are without these
    // tiles.
    FreeRecordList(&tileRecords);
}
