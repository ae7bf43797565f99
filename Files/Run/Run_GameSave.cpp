/*
 * Turns the running game into a byte stream and back. Saving writes the run state, global
 * variables, room working copies, virtual keys and global slots one after another into a buffer. A
 * load request only queues a buffer id, which the step takes up later. The read first goes over
 * the whole save with a checking reader, keeping results in temporary structures, and only then
 * replaces the running game, so a refused save leaves it as it was. Writers and readers list their
 * fields separately, so both must keep the same order.
 */
#include "Files/Run/Run_GameSave.h"

#include "Files/Buffer/Buffer_Class.h"
#include "Files/Buffer/Buffer_Pool.h"
#include "Files/Buffer/Buffer_ValueForm.h"
#include "Files/Code/Code_Console.h"
#include "Files/Code/Code_Error.h"
#include "Files/Exec/Exec_Compiled.h"
#include "Files/GameData/GameData_Header.h"
#include "Files/IO/IO_VirtualKeys.h"
#include "Files/Object/InstanceRegistry_State.h"
#include "Files/Object/Instance_Class.h"
#include "Files/Object/Instance_Main.h"
#include "Files/Object/Object_Class.h"
#include "Files/Object/Object_Hash.h"
#include "Files/Object/Object_Main.h"
#include "Files/Room/Room_Class.h"
#include "Files/Room/Room_Main.h"
#include "Files/Run/Run_Frame.h"
#include "Files/Run/Run_GameSaveVariables.h"
#include "Files/Run/Run_Room.h"
#include "Files/Run/Run_Step.h"
#include "Files/Storage/Storage_LoadSave.h"
#include "Files/Variable/Store/Variable_List.h"
#include "Files/Variable/Variable_Builtin.h"
#include "Files/Variable/Variable_Global.h"
#include "Files/Variable/Variable_Request.h"
#include "Platform/Assert.h"
#include "Platform/Hash.h"
#include "Platform/MemoryManager.h"
#include "Platform/RunState.h"
#include "Platform/RuntimeHooks.h"

#include <algorithm>
#include <climits>
#include <cstring>
#include <memory>
#include <unordered_set>
#include <vector>

namespace {

// The buffer game_save writes into before it becomes the file.
constexpr int32_t SAVE_FILE_BUFFER_SIZE = 131072;
// Arrays nest at most this deep in a value's buffer form (as its reader).
constexpr int32_t VALUE_FORM_MAX_DEPTH = 1000;
// Fewest bytes of the records whose counts a saved game gives: a count is
// believed only as far as the bytes left could hold that many.
constexpr int64_t SLOT_BYTES = 4;
// Fourteen 4-byte elements, as WriteTile puts them out: 56 bytes a tile. A field added there must
// be counted here too.
constexpr int64_t TILE_BYTES = 14 * 4;
// The fixed fields of WriteInstance at 4 bytes each, 252 together. The variables or slots that
// follow are left out, so this stays a lower bound.
constexpr int64_t INSTANCE_BYTES = 63 * 4;
constexpr int64_t VARIABLE_BYTES = 5; // a name's terminator and a kind word
// Two 16-bit and ten 32-bit numbers, 44 bytes, the shape SkipVirtualKeys steps over for each key.
constexpr int64_t VIRTUAL_KEY_BYTES = 2 * 2 + 10 * 4;
// A saved game with more virtual keys than this is refused as a whole.
constexpr int32_t VIRTUAL_KEY_MOST = 128;

constexpr const char* PHYSICS_ROOM_ERROR = "ERROR: game_save unavailable for rooms using physics";

// The queue: the id of the buffer to load (-1: none) and of the buffer a
// file load made (-1: none). Ids, not buffers: a script may delete the
// buffer it queued before the step comes.
int32_t g_queuedBuffer = -1;
// This buffer belongs to the queue, which frees it after the load. A buffer queued by id from a
// script is left to the script. While this is set, further load requests are turned down.
int32_t g_fileBuffer = -1;

// Texts come from the engine's allocator, so they must go back through FreeMemory and not through
// delete.
struct TextFree
{
    void operator()(char* text) const { FreeMemory(text); }
};
using OwnedText = std::unique_ptr<char, TextFree>;

// ---------------------------------------------------------------------------
// Writing
// ---------------------------------------------------------------------------

void Put(IBuffer* buffer, int32_t type, double value)
{
    // Numbers of every width travel as a double, which holds each 32-bit integer exactly, so ids
    // and colours lose nothing on the way.
    buffer->Write(type, MakeReal(value));
}

// A flag takes a whole 32-bit word. The byte counts above rely on that, and SaveReader::Flag reads
// any nonzero word as true.
void PutFlag(IBuffer* buffer, bool flag)
{
    Put(buffer, BUFFER_S32, flag ? 1 : 0);
}

// The order here is the file format: GameStateRead takes the same fields in the same order, and
// nothing in the data names them.
void GameStateSave(IBuffer* buffer)
{
    Put(buffer, BUFFER_S32, GAME_SAVE_MARK);
    // The unsigned id goes out as a signed word and GameStateApply turns it back: 4294967295 is
    // stored as -1 and returns as 4294967295.
    Put(buffer, BUFFER_S32, static_cast<int32_t>(GameHeader.gameId));
    Put(buffer, BUFFER_S32, CurrentRoomIndex);
    Put(buffer, BUFFER_S32, MainLoop.PendingRoom);
    Put(buffer, BUFFER_S32, BuiltinRunState.transitionKind);
    Put(buffer, BUFFER_S32, CaptionSettings.score);
    PutFlag(buffer, CaptionSettings.showScore);
    PutFlag(buffer, CaptionSettings.captionSet);
    buffer->WriteString(CaptionSettings.captionScore);
    Put(buffer, BUFFER_S32, CaptionSettings.lives);
    PutFlag(buffer, CaptionSettings.showLives);
    buffer->WriteString(CaptionSettings.captionLives);
    Put(buffer, BUFFER_F64, CaptionSettings.health);
    PutFlag(buffer, CaptionSettings.showHealth);
    buffer->WriteString(CaptionSettings.captionHealth);
    Put(buffer, BUFFER_S32, BuiltinRunState.cursorSprite);
    Put(buffer, BUFFER_S32, MainLoop.StepCount);
    PutFlag(buffer, MainLoop.DrawEventsEnabled);
}

void WriteBackground(IBuffer* buffer, const RoomBackground& background)
{
    PutFlag(buffer, background.visible);
    PutFlag(buffer, background.foreground);
    Put(buffer, BUFFER_S32, background.backgroundIndex);
    Put(buffer, BUFFER_F32, background.x);
    Put(buffer, BUFFER_F32, background.y);
    PutFlag(buffer, background.hTiled);
    PutFlag(buffer, background.vTiled);
    for (float value : {background.hSpeed, background.vSpeed, background.xScale, background.yScale})
        Put(buffer, BUFFER_F32, value);
    Put(buffer, BUFFER_S32, background.blend);
    Put(buffer, BUFFER_F32, background.alpha);
}

void WriteView(IBuffer* buffer, const RoomView& view)
{
    PutFlag(buffer, view.visible);
    // These four are floats stored as whole numbers, so a fraction of a view's position or size
    // does not survive a save.
    for (float value : {view.xView, view.yView, view.wView, view.hView})
        Put(buffer, BUFFER_S32, value);
    for (int32_t value : {view.xPort, view.yPort, view.wPort, view.hPort})
        Put(buffer, BUFFER_S32, value);
    Put(buffer, BUFFER_F32, view.angle);
    for (int32_t value : {view.hBorder, view.vBorder, view.hSpeed, view.vSpeed, view.object, view.surfaceId})
        Put(buffer, BUFFER_S32, value);
}

void WriteTile(IBuffer* buffer, const RoomTile& tile)
{
    Put(buffer, BUFFER_F32, tile.x);
    Put(buffer, BUFFER_F32, tile.y);
    for (int32_t value : {tile.background, tile.left, tile.top, tile.width, tile.height})
        Put(buffer, BUFFER_S32, value);
    Put(buffer, BUFFER_F32, tile.depth);
    Put(buffer, BUFFER_S32, tile.id);
    Put(buffer, BUFFER_F32, tile.xScale);
    Put(buffer, BUFFER_F32, tile.yScale);
    Put(buffer, BUFFER_S32, tile.blend);
    Put(buffer, BUFFER_F32, tile.alpha);
    PutFlag(buffer, tile.visible);
}

void WriteInstance(IBuffer* buffer, CInstance* instance)
{
    // The box is brought up to date only on demand, so without this the save could hold the edges
    // of an earlier position.
    if (instance->bboxDirty)
        instance->RefreshBoundingBox();
    // The id, the deactivated flag and the object index lead the record because ReadInstance needs
    // them before it can set up the instance for the rest.
    Put(buffer, BUFFER_S32, instance->id);
    PutFlag(buffer, instance->deactivated);
    Put(buffer, BUFFER_S32, instance->objectIndex);
    Put(buffer, BUFFER_S32, instance->spriteIndex);
    for (float value : {instance->imageIndex, instance->imageSpeed, instance->imageXScale, instance->imageYScale,
                        instance->imageAngle, instance->imageAlpha})
        Put(buffer, BUFFER_F32, value);
    Put(buffer, BUFFER_U32, instance->imageBlend);
    Put(buffer, BUFFER_S32, instance->maskIndex);
    Put(buffer, BUFFER_F32, instance->depth);
    PutFlag(buffer, instance->precise);
    // Direction and speed are saved next to hSpeed and vSpeed although they describe the same
    // motion. The reader sets both pairs, the components last.
    for (float value : {instance->x, instance->y, instance->xStart, instance->yStart, instance->xPrevious,
                        instance->yPrevious, instance->GetDirection(), instance->GetSpeed(), instance->friction,
                        instance->gravityDirection, instance->gravity, instance->hSpeed, instance->vSpeed})
        Put(buffer, BUFFER_F32, value);
    for (int32_t value : {instance->bboxLeft, instance->bboxRight, instance->bboxTop, instance->bboxBottom})
        Put(buffer, BUFFER_S32, value);
    PutFlag(buffer, instance->visible);
    PutFlag(buffer, instance->solid);
    PutFlag(buffer, instance->persistent);
    for (int32_t alarm : instance->alarms)
        Put(buffer, BUFFER_S32, alarm);
    PutFlag(buffer, instance->markedForDeletion);
    Put(buffer, BUFFER_S32, instance->pathIndex);
    for (float value : {instance->pathPosition, instance->pathPositionPrevious, instance->pathSpeed,
                        instance->pathScale, instance->pathOrientation})
        Put(buffer, BUFFER_F32, value);
    Put(buffer, BUFFER_S32, instance->pathEndAction);
    Put(buffer, BUFFER_F32, instance->pathStartX);
    Put(buffer, BUFFER_F32, instance->pathStartY);
    Put(buffer, BUFFER_S32, instance->timelineIndex);
    for (float value : {instance->timelinePrevious, instance->timelinePosition, instance->timelineSpeed})
        Put(buffer, BUFFER_F32, value);
    PutFlag(buffer, instance->timelineRunning);
    PutFlag(buffer, instance->timelineLoop);
    PutFlag(buffer, instance->outsideRoom);
    // No marker tells which of the two forms follows. ReadInstance makes the same test on the
    // instance it has just built, so the form depends on how the game keeps its variables. An
    // instance with neither writes nothing here.
    if (instance->variables != nullptr) {
        VariableList_WriteToBuffer(*instance->variables, buffer);
    } else if (instance->slots != nullptr) {
        // The count lets the reader notice a game with a different number of slots and still find
        // the end of the record.
        Put(buffer, BUFFER_S32, instance->slotCount);
        for (int32_t i = 0; i < instance->slotCount; i++)
            SerialiseValue(instance->slots[i], buffer);
    }
}

void WriteChain(IBuffer* buffer, const RoomInstanceList& chain)
{
    // The count must stand before the records, so the chain is walked once to count and once more
    // to write.
    int32_t count = 0;
    for (CInstance* instance = chain.first; instance != nullptr; instance = instance->next)
        count++;
    Put(buffer, BUFFER_S32, count);
    for (CInstance* instance = chain.first; instance != nullptr; instance = instance->next)
        WriteInstance(buffer, instance);
}

void WriteRoom(IBuffer* buffer, const CRoom& room)
{
    // A physics world cannot be saved.
    if (room.world != nullptr)
        ShowError(PHYSICS_ROOM_ERROR, true);
    buffer->WriteString(room.caption);
    Put(buffer, BUFFER_S32, room.width);
    Put(buffer, BUFFER_S32, room.height);
    Put(buffer, BUFFER_S32, room.speed);
    PutFlag(buffer, room.persistent);
    // The colour is stored unsigned, and ReadRoom casts it back to the signed field, so a colour
    // with the top bit set keeps its bits.
    Put(buffer, BUFFER_U32, static_cast<uint32_t>(room.colour));
    PutFlag(buffer, room.showColour);
    buffer->WriteString(room.creationCodeText);
    // Backgrounds, like the views below, carry no count. The reader loops over its own arrays, so
    // changing either array's length changes the format.
    for (const RoomBackground& background : room.backgrounds)
        WriteBackground(buffer, background);
    PutFlag(buffer, room.viewsEnabled);
    for (const RoomView& view : room.views)
        WriteView(buffer, view);
    Put(buffer, BUFFER_S32, room.tileCount);
    for (int32_t t = 0; t < room.tileCount; t++)
        WriteTile(buffer, room.tiles[t]);
    // The active chain comes first and the deactivated one second. Their order is what tells the
    // reader which chain it is filling.
    WriteChain(buffer, room.active);
    WriteChain(buffer, room.deactivated);
}

// A slot is written for each room index, filled or not, so that a room keeps its index after a
// load. With copies of rooms 0 and 2 out of three, the flags read 1, 0, 1.
void GameRoomsSave(IBuffer* buffer)
{
    int32_t count = Run_WorkingCopyCount();
    Put(buffer, BUFFER_S32, count);
    Put(buffer, BUFFER_S32, InstanceRegistry.LastInstanceId);
    Put(buffer, BUFFER_S32, LastTileId);
    for (int32_t i = 0; i < count; i++) {
        CRoom* room = Run_WorkingCopy(i);
        PutFlag(buffer, room != nullptr);
        if (room != nullptr)
            WriteRoom(buffer, *room);
    }
}

// This section closes the save and opens with its own mark, because GlobalSlotsRead accepts a save
// that ends without it.
void GlobalSlotsSave(IBuffer* buffer)
{
    Put(buffer, BUFFER_S32, GAME_SAVE_SLOTS_MARK);
    // A game without global slots still writes the mark and a count of 0, which differs from
    // having no section at all.
    int32_t count = GlobalSlots.values != nullptr ? GlobalSlots.count : 0;
    Put(buffer, BUFFER_S32, count);
    for (int32_t i = 0; i < count; i++)
        SerialiseValue(GlobalSlots.values[i], buffer);
}

// ---------------------------------------------------------------------------
// Reading: every read is checked, and the first that fails stops the rest
// ---------------------------------------------------------------------------

class SaveReader
{
public:
    // Reading starts wherever the buffer's position stands. The buffer is borrowed and must
    // outlive the reader.
    explicit SaveReader(IBuffer* buffer) : m_buffer(buffer) {}

    // A failure sticks, so a caller may read a long run of fields and ask once at the end.
    bool Ok() const { return m_ok; }
    // For callers that read a number correctly but find its value unacceptable, such as a wrong
    // mark or too many keys.
    void Fail() { m_ok = false; }
    IBuffer* Buffer() const { return m_buffer; }
    int32_t Position() const { return m_buffer->GetPosition(); }
    void SeekTo(int32_t position) { m_buffer->Seek(BUFFER_SEEK_START, position); }
    int64_t Left() const { return static_cast<int64_t>(m_buffer->GetSize()) - m_buffer->GetPosition(); }

    // A number element; a read that ends past the data (or wraps round)
    // fails.
    double Number(int32_t type)
    {
        // After a failure the position stays put and zeros come back. Loops over fields therefore
        // run out harmlessly, and counts come out as 0.
        if (!m_ok)
            return 0.0;
        int32_t before = Position();
        ScriptValue value;
        m_buffer->Read(type, &value);
        // Success is judged by the position having moved forward and the result being a number,
        // since the read itself reports nothing here.
        if (Position() <= before || value.Kind() != VALUE_REAL) {
            ReleaseValue(&value);
            m_ok = false;
            return 0.0;
        }
        return value.real;
    }
    int32_t I32() { return static_cast<int32_t>(Number(BUFFER_S32)); }
    uint32_t U32() { return static_cast<uint32_t>(Number(BUFFER_U32)); }
    float F32() { return static_cast<float>(Number(BUFFER_F32)); }
    double F64() { return Number(BUFFER_F64); }
    bool Flag() { return I32() != 0; }

    // A text element as a new engine block (null for the missing-text
    // mark); a text without its terminator before the data ends fails.
    OwnedText Text()
    {
        if (!m_ok)
            return nullptr;
        int32_t before = Position();
        // The data ends at the smaller of the two sizes. A text whose read runs beyond it had no
        // terminator inside the data.
        int32_t limit = std::min(m_buffer->GetUsedSize(), m_buffer->GetSize());
        // The text is owned before the check, so a refused one is freed on return.
        OwnedText text(m_buffer->ReadString());
        // The position decides and not the pointer, because a null text is a valid result for the
        // missing-text mark.
        if (Position() <= before || Position() > limit) {
            m_ok = false;
            return nullptr;
        }
        return text;
    }

    // A count of records of at least `recordBytes` bytes each, refused when
    // negative or more than the bytes left could hold.
    int32_t Count(int64_t recordBytes)
    {
        int32_t count = I32();
        // This keeps a damaged count from driving a huge allocation or loop. With 100 bytes left
        // and 56 a tile, 100 / 56 gives 1, so a count of 2 is refused.
        if (m_ok && (count < 0 || count > Left() / recordBytes))
            m_ok = false;
        return m_ok ? count : 0;
    }

    // Walks one value's buffer form without keeping it.
    void SkipValue(int32_t depth)
    {
        // This walk must take exactly as many bytes for each kind as DeSerialiseValue does, or
        // Value will refuse the data.
        int32_t kind = I32();
        if (!m_ok)
            return;
        switch (kind) { // the whole word, as the value reader reads it
        case VALUE_REAL:
            (void)F64();
            break;
        case VALUE_STRING:
            (void)Text();
            break;
        case VALUE_ARRAY: {
            // The outermost value has depth 0. An array met at depth 1000 is taken as a single
            // word with no rows, which also bounds the recursion.
            if (depth >= VALUE_FORM_MAX_DEPTH) {
                (void)I32();
                break;
            }
            // A row needs at least its own length word and an element at least its kind word, so 4
            // bytes is the least for both counts.
            int32_t rows = Count(SLOT_BYTES);
            for (int32_t r = 0; r < rows && m_ok; r++) {
                int32_t length = Count(SLOT_BYTES);
                for (int32_t c = 0; c < length && m_ok; c++)
                    SkipValue(depth + 1);
            }
            break;
        }
        // Other kinds count as the kind word alone. Should the real reader take more for one of
        // them, the position check in Value catches it.
        default:
            break;
        }
    }

    // One value: its form is checked whole, then read.
    void Value(ScriptValue* value)
    {
        *value = MakeReal(0.0);
        // The target has just been overwritten without a release, so callers must pass a value
        // that owns nothing. The first walk proves that the data is complete before
        // DeSerialiseValue, which reports no failure here, is let loose on it.
        int32_t start = Position();
        SkipValue(0);
        if (!m_ok)
            return;
        int32_t end = Position();
        SeekTo(start);
        DeSerialiseValue(value, m_buffer);
        // Both walks must end at the same byte. If they disagree, the rest of the save would be
        // read out of step, so the value is dropped and the read fails.
        if (Position() != end) {
            ReleaseValue(value);
            *value = MakeReal(0.0);
            m_ok = false;
        }
    }

    // A variable list's saved form, checked without keeping it.
    void SkipVariableList()
    {
        // An entry is a name and a value, at least 5 bytes. With 12 bytes left, at most 2 entries
        // are believed.
        int32_t count = Count(VARIABLE_BYTES);
        for (int32_t i = 0; i < count && m_ok; i++) {
            (void)Text();
            SkipValue(0);
        }
    }

    // A variable list's saved form, checked whole, then read into `list`.
    void VariableList(CVariableList* list)
    {
        int32_t start = Position();
        SkipVariableList();
        if (!m_ok)
            return;
        int32_t end = Position();
        SeekTo(start);
        VariableList_ReadFromBuffer(list, m_buffer);
        // Entries already read stay in the list on a failure. They go when ReadInstance drops the
        // instance.
        if (Position() != end)
            m_ok = false;
    }

private:
    IBuffer* m_buffer;
    // Goes from true to false and stays there. Only assigning a new reader over this one, as
    // GlobalSlotsRead does, brings it back.
    bool m_ok = true;
};

// Holds the saved run state until the rest of the save has proved readable. The texts are owned
// here, so a load given up halfway frees them.
struct RunGlobals
{
    int32_t gameId = 0, room = 0, pendingRoom = 0, transitionKind = 0, score = 0;
    bool showScore = false, captionSet = false;
    OwnedText captionScore;
    int32_t lives = 0;
    bool showLives = false;
    OwnedText captionLives;
    double health = 0.0;
    bool showHealth = false;
    OwnedText captionHealth;
    int32_t cursorSprite = -1, stepCount = 0;
    bool drawEvents = true;
};

bool GameStateRead(SaveReader& reader, RunGlobals* globals)
{
    // The mark tells a saved game from other data before anything else is interpreted.
    if (reader.I32() != GAME_SAVE_MARK || !reader.Ok())
        return false;
    globals->gameId = reader.I32();
    globals->room = reader.I32();
    globals->pendingRoom = reader.I32();
    globals->transitionKind = reader.I32();
    globals->score = reader.I32();
    globals->showScore = reader.Flag();
    globals->captionSet = reader.Flag();
    globals->captionScore = reader.Text();
    globals->lives = reader.I32();
    globals->showLives = reader.Flag();
    globals->captionLives = reader.Text();
    globals->health = reader.F64();
    globals->showHealth = reader.Flag();
    globals->captionHealth = reader.Text();
    globals->cursorSprite = reader.I32();
    globals->stepCount = reader.I32();
    globals->drawEvents = reader.Flag();
    // One test covers all the reads above, since a failure anywhere among them sticks.
    return reader.Ok();
}

// The field takes over the new block, and the old one is freed first. A null text leaves the field
// null.
void ReplaceText(char** field, OwnedText text)
{
    FreeMemory(*field);
    *field = text.release();
}

// Runs only once the whole save has been read, as nothing here can be undone. The captions are
// moved out, leaving `globals` without texts.
void GameStateApply(RunGlobals& globals)
{
    GameHeader.gameId = static_cast<uint32_t>(globals.gameId);
    // Must be set before GameRoomsReplace, which uses this index to pick the current room among
    // the loaded ones.
    CurrentRoomIndex = globals.room;
    // A room change that was pending when the game was saved is pending again, and the frame loop
    // carries it out.
    MainLoop.PendingRoom = globals.pendingRoom;
    BuiltinRunState.transitionKind = globals.transitionKind;
    CaptionSettings.score = globals.score;
    CaptionSettings.showScore = globals.showScore;
    CaptionSettings.captionSet = globals.captionSet;
    ReplaceText(&CaptionSettings.captionScore, std::move(globals.captionScore));
    CaptionSettings.lives = globals.lives;
    CaptionSettings.showLives = globals.showLives;
    ReplaceText(&CaptionSettings.captionLives, std::move(globals.captionLives));
    CaptionSettings.health = globals.health;
    CaptionSettings.showHealth = globals.showHealth;
    ReplaceText(&CaptionSettings.captionHealth, std::move(globals.captionHealth));
    BuiltinRunState.cursorSprite = globals.cursorSprite;
    MainLoop.StepCount = globals.stepCount;
    MainLoop.DrawEventsEnabled = globals.drawEvents;
}

// The globals' section, checked without keeping it (it is read in place
// once the whole saved game has been read).
void SkipGlobalVariables(SaveReader& reader)
{
    reader.SkipVariableList();
    // After the variables comes a counted run of 32-bit words, stepped over here so that the
    // position ends at the rooms.
    int32_t flags = reader.Count(SLOT_BYTES);
    for (int32_t i = 0; i < flags && reader.Ok(); i++)
        (void)reader.I32();
}

// A room read from a saved game that is not in place yet: its instances
// are in no instance hash and no object list, so it is let go without the
// room's own clearing (which takes ids out of the hash).
struct RoomFree
{
    void operator()(CRoom* room) const
    {
        for (RoomInstanceList* chain : {&room->active, &room->deactivated})
            while (chain->first != nullptr)
                delete chain->first; // leaves the chain as it goes
        delete room;
    }
};
using ReadRoomPointer = std::unique_ptr<CRoom, RoomFree>;

void ReadBackground(SaveReader& reader, RoomBackground* background)
{
    background->visible = reader.Flag();
    background->foreground = reader.Flag();
    background->backgroundIndex = reader.I32();
    background->x = reader.F32();
    background->y = reader.F32();
    background->hTiled = reader.Flag();
    background->vTiled = reader.Flag();
    for (float* value : {&background->hSpeed, &background->vSpeed, &background->xScale, &background->yScale})
        *value = reader.F32();
    background->blend = reader.I32();
    background->alpha = reader.F32();
}

void ReadView(SaveReader& reader, RoomView* view)
{
    view->visible = reader.Flag();
    // WriteView stored these floats as integers, so they must be read as integers and converted,
    // not read as floats.
    for (float* value : {&view->xView, &view->yView, &view->wView, &view->hView})
        *value = static_cast<float>(reader.I32());
    for (int32_t* value : {&view->xPort, &view->yPort, &view->wPort, &view->hPort})
        *value = reader.I32();
    view->angle = reader.F32();
    for (int32_t* value :
         {&view->hBorder, &view->vBorder, &view->hSpeed, &view->vSpeed, &view->object, &view->surfaceId})
        *value = reader.I32();
}

void ReadTile(SaveReader& reader, RoomTile* tile)
{
    tile->x = reader.F32();
    tile->y = reader.F32();
    for (int32_t* value : {&tile->background, &tile->left, &tile->top, &tile->width, &tile->height})
        *value = reader.I32();
    tile->depth = reader.F32();
    tile->id = reader.I32();
    tile->xScale = reader.F32();
    tile->yScale = reader.F32();
    tile->blend = reader.I32();
    tile->alpha = reader.F32();
    tile->visible = reader.Flag();
}

// Answers null when any field fails to read; the half-filled instance is then deleted with its
// pointer.
std::unique_ptr<CInstance> ReadInstance(SaveReader& reader)
{
    // The zeros are placeholders, overwritten by the saved fields below.
    auto instance = std::make_unique<CInstance>(0.0f, 0.0f, 0, 0, false);
    int32_t id = reader.I32();
    bool deactivated = reader.Flag();
    int32_t objectIndex = reader.I32();
    // Checked early because a failed read gives 0, which would otherwise be passed on as a real
    // object index.
    if (!reader.Ok())
        return nullptr;
    // The object's lists are joined once the saved game is in place.
    instance->SetObjectIndex(objectIndex, false);
    instance->id = id;
    instance->deactivated = deactivated;
    instance->spriteIndex = reader.I32();
    for (float* value : {&instance->imageIndex, &instance->imageSpeed, &instance->imageXScale, &instance->imageYScale,
                         &instance->imageAngle, &instance->imageAlpha})
        *value = reader.F32();
    instance->imageBlend = reader.U32();
    instance->maskIndex = reader.I32();
    instance->depth = reader.F32();
    instance->precise = reader.Flag();
    for (float* value :
         {&instance->x, &instance->y, &instance->xStart, &instance->yStart, &instance->xPrevious, &instance->yPrevious})
        *value = reader.F32();
    // Direction and speed wait in locals because hSpeed and vSpeed, which must be assigned after
    // them, come later in the data.
    float direction = reader.F32();
    float speed = reader.F32();
    for (float* value : {&instance->friction, &instance->gravityDirection, &instance->gravity})
        *value = reader.F32();
    float hSpeed = reader.F32();
    float vSpeed = reader.F32();
    instance->SetDirection(direction);
    instance->SetSpeed(speed);
    // Assigned after the two setters, so that the components end up exactly as saved, whatever the
    // setters left in them.
    instance->hSpeed = hSpeed;
    instance->vSpeed = vSpeed;
    for (int32_t* value : {&instance->bboxLeft, &instance->bboxRight, &instance->bboxTop, &instance->bboxBottom})
        *value = reader.I32();
    instance->visible = reader.Flag();
    instance->SetSolid(reader.Flag());
    instance->persistent = reader.Flag();
    for (int32_t& alarm : instance->alarms)
        alarm = reader.I32();
    instance->markedForDeletion = reader.Flag();
    instance->pathIndex = reader.I32();
    for (float* value : {&instance->pathPosition, &instance->pathPositionPrevious, &instance->pathSpeed,
                         &instance->pathScale, &instance->pathOrientation})
        *value = reader.F32();
    instance->pathEndAction = reader.I32();
    instance->pathStartX = reader.F32();
    instance->pathStartY = reader.F32();
    instance->timelineIndex = reader.I32();
    for (float* value : {&instance->timelinePrevious, &instance->timelinePosition, &instance->timelineSpeed})
        *value = reader.F32();
    instance->timelineRunning = reader.Flag();
    instance->timelineLoop = reader.Flag();
    instance->outsideRoom = reader.Flag();

    // The new instance's own storage decides the form, matching the choice WriteInstance made.
    if (instance->variables != nullptr) {
        reader.VariableList(instance->variables);
    } else if (instance->slots != nullptr) {
        int32_t count = reader.Count(SLOT_BYTES);
        // A different count is only warned about. With 5 saved and 3 slots, the first 3 are stored
        // and 2 dropped. With 2 saved and 3 slots, the last slot keeps its starting value.
        if (reader.Ok() && count != instance->slotCount)
            DebugConsole->Output("WARNING! game_load variable mismatch - unpredictable results!\n");
        // Values beyond the game's slots are read and dropped.
        for (int32_t i = 0; i < count && reader.Ok(); i++) {
            ScriptValue value;
            reader.Value(&value);
            if (i < instance->slotCount) {
                // The slot's old value is released before being overwritten. The slot then owns
                // the new one, which is why this branch does not release `value`.
                ReleaseValue(&instance->slots[i]);
                instance->slots[i] = value;
            } else {
                ReleaseValue(&value);
            }
        }
    }
    // The saved box is not relied on: it is marked stale and will be worked out again from the
    // restored fields.
    instance->MarkBoxDirty();
    // Failures since the early check surface here, as the reads in between return zeros and go on.
    return reader.Ok() ? std::move(instance) : nullptr;
}

// Instances already linked belong to the room, so a failure partway through frees them along with
// it.
bool ReadChain(SaveReader& reader, CRoom* room, bool active)
{
    int32_t count = reader.Count(INSTANCE_BYTES);
    for (int32_t i = 0; i < count && reader.Ok(); i++) {
        std::unique_ptr<CInstance> instance = ReadInstance(reader);
        if (instance == nullptr)
            return false;
        // Active instances are placed by depth, while deactivated ones simply keep their saved
        // order. In both cases the chain takes over the pointer.
        if (active)
            room->active.InsertByDepth(instance.release());
        else
            room->deactivated.Append(instance.release());
    }
    return reader.Ok();
}

ReadRoomPointer ReadRoom(SaveReader& reader)
{
    // Held with RoomFree from the start, so each early return lets go of the room together with
    // its instances.
    ReadRoomPointer room(new CRoom);
    // The room takes over the text block, so the pointer must give it up or it would be freed
    // twice.
    room->caption = reader.Text().release();
    room->width = reader.I32();
    room->height = reader.I32();
    room->speed = reader.I32();
    room->persistent = reader.Flag();
    room->colour = static_cast<int32_t>(reader.U32());
    room->showColour = reader.Flag();
    room->creationCodeText = reader.Text().release();
    for (RoomBackground& background : room->backgrounds)
        ReadBackground(reader, &background);
    room->viewsEnabled = reader.Flag();
    for (RoomView& view : room->views)
        ReadView(reader, &view);
    int32_t tiles = reader.Count(TILE_BYTES);
    for (int32_t t = 0; t < tiles && reader.Ok(); t++) {
        RoomTile tile;
        ReadTile(reader, &tile);
        // Loading gives out no tile ids: the saved id goes back in (and the
        // counter, whatever it holds, is never stepped).
        int32_t kept = LastTileId;
        LastTileId = 0;
        int32_t index = room->AddTile(tile);
        LastTileId = kept;
        room->tiles[index].id = tile.id;
    }
    // The chains are read left to right within this condition, active first as WriteRoom stored
    // them. Swapping the calls would swap the chains.
    if (!reader.Ok() || !ReadChain(reader, room.get(), true) || !ReadChain(reader, room.get(), false))
        return nullptr;
    return room;
}

// The loaded rooms before they are put in place. A room's position in `slots` is its room index,
// and a null entry is a room saved without a working copy.
struct ReadRooms
{
    std::vector<ReadRoomPointer> slots;
    int32_t lastInstanceId = 0;
    int32_t lastTileId = 0;
};

// Whether the read rooms hold only instances this game could have made: an
// object of the game each, and an id that a room of the game places or that
// the instance counter gave out (after the game data's last id, up to the
// saved counter, which leaves room for the next). Any other id could be
// given out again, or name nothing a script can reach.
bool InstancesBelongToTheGame(const ReadRooms& rooms)
{
    const int64_t first = static_cast<int32_t>(GameHeader.lastInstanceId);
    // A counter below the game data's last id could hand out ids that placed instances use, and
    // one at INT32_MAX could not be stepped without overflowing.
    if (rooms.lastInstanceId < first || rooms.lastInstanceId == INT32_MAX)
        return false;
    // Ids placed in the room templates are gathered first, so that each loaded instance needs only
    // a set lookup and not a search through the rooms.
    std::unordered_set<int32_t> placed;
    for (int32_t r = 0; r < Room_Count(); r++)
        if (const CRoom* room = Room_Get(r))
            for (int32_t i = 0; i < room->instanceRecords.count; i++)
                placed.insert(RoomRecord_ReadInstance(room->instanceRecords.records[i]).id);
    for (const ReadRoomPointer& room : rooms.slots) {
        if (room == nullptr)
            continue;
        for (const RoomInstanceList* chain : {&room->active, &room->deactivated})
            for (const CInstance* instance = chain->first; instance != nullptr; instance = instance->next) {
                // With a last game data id of 100050 and a saved counter of 100060, id 100055
                // passes, 100020 passes only if a room places it, and 100070 is refused.
                bool counted = instance->id > first && instance->id <= rooms.lastInstanceId;
                if ((!counted && placed.count(instance->id) == 0) || instance->object == nullptr)
                    return false;
            }
    }
    return true;
}

bool GameRoomsRead(SaveReader& reader, int32_t currentIndex, ReadRooms* rooms)
{
    // A slot takes at least its flag word, so this count bounds the resize below by the bytes
    // left.
    int32_t count = reader.Count(SLOT_BYTES);
    rooms->lastInstanceId = reader.I32();
    rooms->lastTileId = reader.I32();
    if (!reader.Ok())
        return false;
    rooms->slots.resize(static_cast<size_t>(count));
    for (int32_t i = 0; i < count; i++) {
        // A failed read also answers false, so the loop then skips through the remaining slots and
        // the check after it refuses the save.
        if (!reader.Flag())
            continue;
        rooms->slots[static_cast<size_t>(i)] = ReadRoom(reader);
        if (rooms->slots[static_cast<size_t>(i)] == nullptr)
            return false;
    }
    // Checked before anything is replaced, because GameRoomsReplace has no way to back out.
    if (!reader.Ok() || !InstancesBelongToTheGame(*rooms))
        return false;
    // The game goes on in the saved room: it must be there, and be one of
    // the game's rooms.
    return currentIndex >= 0 && currentIndex < count && rooms->slots[static_cast<size_t>(currentIndex)] != nullptr &&
           Room_Get(currentIndex) != nullptr;
}

// Deletes the running game's instances, each once: those of every working
// copy with their rooms, and any other the instance hash still holds.
void GameRoomsReplace(ReadRooms& rooms)
{
    // These instances will be deleted with their rooms. Knowing them keeps the stray pass from
    // deleting the same ones a second time.
    std::unordered_set<CInstance*> owned;
    for (int32_t i = 0; i < Run_WorkingCopyCount(); i++)
        if (CRoom* room = Run_WorkingCopy(i))
            for (const RoomInstanceList* chain : {&room->active, &room->deactivated})
                for (CInstance* instance = chain->first; instance != nullptr; instance = instance->next)
                    owned.insert(instance);
    // Strays are collected first and deleted later, so the hash does not change while it is being
    // iterated.
    std::vector<CInstance*> strays;
    HashIterator<CInstance> it;
    for (CInstance* instance = InstanceRegistry.InstanceHash.IterSeek(it); instance != nullptr;
         instance = InstanceRegistry.InstanceHash.IterNext(it))
        if (owned.count(instance) == 0)
            strays.push_back(instance);
    // The hash is emptied without deleting what it points to, and before the instances go, so that
    // it holds no pointer to a deleted one.
    InstanceRegistry.InstanceHash.Clear(HASH_KEEP_VALUE);
    for (CInstance* instance : strays)
        delete instance;

    // The old current room is about to be replaced, so the pointer is cleared and cannot be
    // followed in the meantime.
    CurrentRoom = nullptr;
    std::vector<std::unique_ptr<CRoom>> loaded;
    loaded.reserve(rooms.slots.size());
    // Ownership moves to plain pointers, as the rooms are now part of the game and no longer need
    // RoomFree. Null entries are carried over too, which keeps each room at its index.
    for (ReadRoomPointer& room : rooms.slots)
        loaded.emplace_back(room.release());
    Run_ReplaceWorkingCopies(std::move(loaded));
    // Must stand between the replacement and the AddInstance calls below: earlier lists name
    // instances that are gone, and clearing later would lose the new ones.
    Object_ClearAllInstanceLists();
    InstanceRegistry.LastInstanceId = rooms.lastInstanceId;
    LastTileId = rooms.lastTileId;

    // GameStateApply has set the index, and GameRoomsRead has checked that the save holds a room
    // there.
    CurrentRoom = Run_WorkingCopy(CurrentRoomIndex);
    ENGINE_ASSERT(CurrentRoom != nullptr);
    // Only the current room's instances are entered. Those of the other loaded rooms stay in their
    // chains, outside the object lists and the hash.
    for (CInstance* instance = CurrentRoom->active.first; instance != nullptr; instance = instance->next) {
        if (instance->object != nullptr)
            instance->object->AddInstance(instance);
        // Should two instances carry the same id, the first one met keeps the entry.
        if (InstanceRegistry.InstanceHash.Find(instance->id) == nullptr)
            InstanceRegistry.InstanceHash.Insert(instance->id, instance);
    }
    // Deactivated instances can be found by id but join no object list, so walks over an object's
    // instances pass them by.
    for (CInstance* instance = CurrentRoom->deactivated.first; instance != nullptr; instance = instance->next)
        if (InstanceRegistry.InstanceHash.Find(instance->id) == nullptr)
            InstanceRegistry.InstanceHash.Insert(instance->id, instance);
    Hook_SizeWindowToRoom();
}

// The virtual keys' block, checked without keeping it.
void SkipVirtualKeys(SaveReader& reader)
{
    // The block opens with the same mark as the save itself. If it is missing, the reader is
    // failed and the count below comes out as 0.
    if (reader.I32() != GAME_SAVE_MARK)
        reader.Fail();
    int32_t count = reader.Count(VIRTUAL_KEY_BYTES);
    // Count checks only against the bytes left, so the fixed limit needs a test of its own.
    if (count > VIRTUAL_KEY_MOST)
        reader.Fail();
    for (int32_t i = 0; i < count && reader.Ok(); i++) {
        (void)reader.Number(BUFFER_S16);
        (void)reader.Number(BUFFER_S16);
        for (int f = 0; f < 10; f++)
            (void)reader.I32();
    }
}

// The global slots' section, when the saved game has one.
struct ReadSlots
{
    // Separates a save that has a section with no values from one that has no section.
    bool present = false;
    std::vector<ScriptValue> values;
    // Frees whatever was not handed over: everything when the load is refused, and the surplus
    // after GlobalSlotsApply.
    ~ReadSlots()
    {
        for (ScriptValue& value : values)
            ReleaseValue(&value);
    }
};

// The section is optional. Once its mark has been seen, though, a bad count or value fails the
// whole load.
void GlobalSlotsRead(SaveReader& reader, ReadSlots* slots)
{
    // With less than one word left there can be no mark, and trying to read one would wrongly fail
    // the reader.
    if (reader.Left() < 4)
        return;
    int32_t start = reader.Position();
    if (reader.I32() != GAME_SAVE_SLOTS_MARK || !reader.Ok()) {
        // Not a slots section: whatever follows is not the saved game's.
        reader = SaveReader(reader.Buffer());
        // The fresh reader clears a possible failure, and seeking back leaves these bytes outside
        // the saved game, whose end is taken from this position.
        reader.SeekTo(start);
        return;
    }
    slots->present = true;
    int32_t count = reader.Count(SLOT_BYTES);
    slots->values.reserve(static_cast<size_t>(count));
    for (int32_t i = 0; i < count && reader.Ok(); i++) {
        // The entry is in the vector before it is read, so the destructor covers it even if the
        // read fails.
        slots->values.push_back(MakeReal(0.0));
        reader.Value(&slots->values.back());
    }
}

void GlobalSlotsApply(ReadSlots& slots)
{
    if (!slots.present || GlobalSlots.values == nullptr)
        return;
    // With 10 saved values and 8 slots, the first 8 are replaced. With 6 saved, the last 2 slots
    // keep their current values.
    auto count = std::min<size_t>(slots.values.size(), static_cast<size_t>(GlobalSlots.count));
    for (size_t i = 0; i < count; i++) {
        ReleaseValue(&GlobalSlots.values[i]);
        GlobalSlots.values[i] = slots.values[i];
        // The slot owns the value now. Leaving a plain number behind keeps the destructor from
        // releasing it again.
        slots.values[i] = MakeReal(0.0);
    }
}

// Gives the step's service slot a routine without a result; ApplyQueuedGameLoad has already logged
// a failure.
void ApplyQueuedGameLoadStep()
{
    (void)ApplyQueuedGameLoad();
}

} // namespace

// Writes from the buffer's current position without rewinding. GameSave_Read expects the sections
// in this order, and the global slots must stay last because they are optional.
void GameSave_Write(IBuffer* buffer)
{
    GameStateSave(buffer);
    SaveGlobalVariables(buffer);
    GameRoomsSave(buffer);
    IO_SaveVirtualKeys(buffer);
    GlobalSlotsSave(buffer);
}

// Works in two passes, first checking everything and then applying it. A null buffer or a failed
// check answers false.
bool GameSave_Read(IBuffer* buffer)
{
    if (buffer == nullptr)
        return false;
    SaveReader reader(buffer);
    int32_t start = reader.Position();
    RunGlobals globals;
    if (!GameStateRead(reader, &globals)) {
        // A refused buffer gets its position back, as if it had not been read.
        reader.SeekTo(start);
        return false;
    }
    // The loaders for globals and virtual keys write straight into the running game, so the first
    // pass only notes where their sections begin.
    int32_t globalsAt = reader.Position();
    SkipGlobalVariables(reader);
    ReadRooms rooms;
    bool roomsRead = reader.Ok() && GameRoomsRead(reader, globals.room, &rooms);
    int32_t keysAt = reader.Position();
    if (roomsRead)
        SkipVirtualKeys(reader);
    ReadSlots slots;
    if (roomsRead && reader.Ok())
        GlobalSlotsRead(reader, &slots);
    // This is the last point where the load can still be refused without having touched the game.
    if (!roomsRead || !reader.Ok()) {
        reader.SeekTo(start);
        return false;
    }
    int32_t end = reader.Position();

    // Everything was read: the saved game takes the running game's place.
    GameStateApply(globals);
    // The section was only skipped before; now it is read for real from the remembered position.
    reader.SeekTo(globalsAt);
    LoadGlobalVariables(buffer);
    // Comes after GameStateApply, which supplies the room index this call relies on.
    GameRoomsReplace(rooms);
    reader.SeekTo(keysAt);
    bool keysLoaded = IO_LoadVirtualKeys(buffer);
    // SkipVirtualKeys has already accepted this block, so a failure here would mean that the two
    // disagree about its form.
    ENGINE_ASSERT(keysLoaded);
    (void)keysLoaded;
    GlobalSlotsApply(slots);
    // The buffer is left just after the saved game, however far the separate loaders moved it.
    reader.SeekTo(end);
    return true;
}

bool GameSaveBuffer(int32_t bufferId)
{
    IBuffer* buffer = Buffer_Get(bufferId);
    if (buffer == nullptr)
        return false;
    GameSave_Write(buffer);
    return true;
}

bool GameSaveFile(const char* fileName)
{
    // A name that maps to no save path is refused before the game is written out.
    if (fileName == nullptr || MapSavePath(fileName, PATH_ROOM_SMALL).empty())
        return false;
    int32_t id = Buffer_Create(SAVE_FILE_BUFFER_SIZE, BUFFER_GROW, 1);
    IBuffer* buffer = Buffer_Get(id);
    if (buffer == nullptr)
        return false;
    GameSave_Write(buffer);
    // The position is the number of bytes written. Using the buffer's size would add its unused
    // tail to the file.
    bool saved = SaveWholeFile(fileName, buffer->GetData(), buffer->GetPosition());
    Buffer_Free(id);
    return saved;
}

bool GameLoadBuffer(int32_t bufferId)
{
    // A queued file load holds its place until the step. A queued script buffer does not: a second
    // request simply replaces it.
    if (g_fileBuffer != -1) {
        DebugConsole->Output("WARNING: Load game being ignored due to load game already queued\n");
        return false;
    }
    // This check gives an early warning. The buffer is looked up again at the step, as it may be
    // gone by then.
    if (Buffer_Get(bufferId) == nullptr) {
        DebugConsole->Output("WARNING: No buffer available for %d\n", bufferId);
        return false;
    }
    // Reading will begin at whatever position the buffer has when the step comes, so a script that
    // has just saved into it must move it back to the start of the save.
    g_queuedBuffer = bufferId;
    return true;
}

bool GameLoadFile(const char* fileName)
{
    if (fileName == nullptr) {
        DebugConsole->Output("WARNING: Game load failed, null filename passed\n");
        return false;
    }
    std::string path = FindReadPath(fileName);
    int32_t size = 0;
    uint8_t* bytes = path.empty() ? nullptr : LoadWholeFile(path, &size);
    if (bytes == nullptr) {
        DebugConsole->Output("WARNING: Game load failed, %s not found\n", path.empty() ? fileName : path.c_str());
        return false;
    }
    int32_t id = Buffer_Create(size, BUFFER_GROW, 1);
    IBuffer* buffer = Buffer_Get(id);
    // The buffer must hold the whole file before the copy below, which does no checking of its
    // own.
    if (buffer == nullptr || (size > 0 && buffer->GetSize() < size)) {
        FreeMemory(bytes);
        Buffer_Free(id);
        return false;
    }
    if (size > 0)
        std::memcpy(buffer->GetData(), bytes, static_cast<size_t>(size));
    FreeMemory(bytes);
    if (!GameLoadBuffer(id)) {
        Buffer_Free(id); // ignored: the file read for it goes
        return false;
    }
    // Set only after GameLoadBuffer has accepted the id, because that call refuses while this is
    // set.
    g_fileBuffer = id;
    return true;
}

bool ApplyQueuedGameLoad()
{
    if (g_queuedBuffer == -1)
        return false;
    int32_t id = g_queuedBuffer;
    // Cleared before the read, so a saved game that cannot be read is tried once and not again at
    // each step.
    g_queuedBuffer = -1;
    // A buffer deleted since it was queued is meant to come back null, which GameSave_Read answers
    // with false.
    bool loaded = GameSave_Read(Buffer_Get(id));
    if (!loaded)
        DebugConsole->Output("WARNING: Game load failed, the saved game could not be read\n");
    // The file's buffer goes whether or not the load worked, and that opens the queue to new
    // requests.
    if (g_fileBuffer != -1) {
        Buffer_Free(g_fileBuffer);
        g_fileBuffer = -1;
    }
    return loaded;
}

// Drops a load that has not been applied yet, freeing the buffer only if a file load made it.
void GameSave_ClearQueue()
{
    g_queuedBuffer = -1;
    if (g_fileBuffer != -1)
        Buffer_Free(g_fileBuffer);
    g_fileBuffer = -1;
}

// Other code reaches saving and loading through these records, so until this has run their slots
// do not lead here.
void GameSave_Install()
{
    g_queuedBuffer = -1;
    g_fileBuffer = -1;
    GameSaveServices.saveFile = GameSaveFile;
    GameSaveServices.loadFile = GameLoadFile;
    GameSaveServices.saveBuffer = GameSaveBuffer;
    GameSaveServices.loadBuffer = GameLoadBuffer;
    StepServices.applyQueuedGameLoad = ApplyQueuedGameLoadStep;
}
