/*
 * Turns script arguments into operations on the tile array of CurrentRoom. Calls on a single tile
 * look its id up afresh through FoundTile, then read a field through GetField or work through the
 * pointer from SetterTile. Calls on the whole list or on a layer go to CurrentRoom directly, after
 * a null test or behind the zero that TileCount gives without a room. No pointer or index is kept
 * from one call to the next, and scripts get back ids, not indexes.
 */
#include "Files/Function/Function_GraphicsTile.h"

#include "Files/Background/Background_Services.h"
#include "Files/Code/Code_Error.h"
#include "Files/Exec/Exec_LooseArgs.h"
#include "Files/Room/Room_Class.h"

#include <vector>

namespace {

// The tile of an id in the current room; null (after the report) when the
// room has none of that id.
RoomTile* FoundTile(int32_t id)
{
    // A missing room and an unknown id both give -1 here, so both end in the same report and
    // CurrentRoom is dereferenced below only when it is not null.
    const int32_t index = CurrentRoom != nullptr ? CurrentRoom->FindTile(id) : -1;
    if (index < 0) {
        ReportError("Tile does not exist.", false);
        return nullptr;
    }
    // This points into the room's own array, so a write through it changes the listed tile itself.
    // Use it at once and do not store it across an add or a delete.
    return &CurrentRoom->tiles[index];
}

// A getter: the field `read` takes from the tile of the id argument (read
// with `idOf`); 0 for an unknown id.
using TileReader = double (*)(const RoomTile&);
using IdReader = int32_t (*)(int, const ScriptValue*, int);
// `read` is a plain function pointer, so only lambdas without captures can be passed for it.
void GetField(ScriptValue* result, int argc, const ScriptValue* args, TileReader read, IdReader idOf = LooseInt)
{
    // The 0 is written before the lookup, so the path for an unknown id needs no branch of its
    // own; a tile that is found overwrites it.
    SetReal(result, 0.0);
    if (const RoomTile* tile = FoundTile(idOf(argc, args, 0)))
        SetReal(result, read(*tile));
}

// The tile a setter writes (its id is the first argument, `round`).
RoomTile* SetterTile(int argc, const ScriptValue* args)
{
    // Setters only test this for null and then do nothing more, because FoundTile has already made
    // the report. Their value arguments are read after the tile is known to exist.
    return FoundTile(LooseInt(argc, args, 0));
}

// Counts a missing room as an empty list, so a loop or bounds check against this count does not
// touch CurrentRoom when it is null.
int32_t TileCount()
{
    return CurrentRoom != nullptr ? CurrentRoom->tileCount : 0;
}

// The result as an array of the ids of the tiles `pick` accepts, in list
// order; one element 0 when it accepts none.
template <typename Pick> void AnswerIds(ScriptValue* result, Pick pick)
{
    // The ids are gathered as doubles because ArrayFromReals takes reals; a double holds any
    // 32-bit integer exactly.
    std::vector<double> ids;
    for (int32_t t = 0; t < TileCount(); ++t)
        if (pick(CurrentRoom->tiles[t]))
            ids.push_back(CurrentRoom->tiles[t].id);
    // The filler keeps the array from being empty: tiles 7 and 9 accepted give [7, 9], none
    // accepted gives [0]. A script has to look at the value, since the length is 1 for one match
    // and for none.
    if (ids.empty())
        ids.push_back(0.0);
    ArrayFromReals(result, ids.data(), static_cast<int32_t>(ids.size()));
}

} // namespace

//----------------------------------------------------------------------------
// Single tiles

void F_TileGetX(ScriptValue* result, CInstance*, CInstance*, int argc, ScriptValue* args)
{
    // The id is read with LooseRound32 here and in F_TileGetY; the getters after them use
    // GetField's default, LooseInt.
    GetField(
        result, argc, args, [](const RoomTile& t) -> double { return t.x; }, LooseRound32);
}

void F_TileGetY(ScriptValue* result, CInstance*, CInstance*, int argc, ScriptValue* args)
{
    GetField(
        result, argc, args, [](const RoomTile& t) -> double { return t.y; }, LooseRound32);
}

void F_TileGetLeft(ScriptValue* result, CInstance*, CInstance*, int argc, ScriptValue* args)
{
    GetField(result, argc, args, [](const RoomTile& t) -> double { return t.left; });
}

void F_TileGetTop(ScriptValue* result, CInstance*, CInstance*, int argc, ScriptValue* args)
{
    GetField(result, argc, args, [](const RoomTile& t) -> double { return t.top; });
}

void F_TileGetWidth(ScriptValue* result, CInstance*, CInstance*, int argc, ScriptValue* args)
{
    GetField(result, argc, args, [](const RoomTile& t) -> double { return t.width; });
}

void F_TileGetHeight(ScriptValue* result, CInstance*, CInstance*, int argc, ScriptValue* args)
{
    GetField(result, argc, args, [](const RoomTile& t) -> double { return t.height; });
}

void F_TileGetDepth(ScriptValue* result, CInstance*, CInstance*, int argc, ScriptValue* args)
{
    GetField(result, argc, args, [](const RoomTile& t) -> double { return t.depth; });
}

void F_TileGetVisible(ScriptValue* result, CInstance*, CInstance*, int argc, ScriptValue* args)
{
    // Answers exactly 1 or 0, whatever nonzero value might stand for true.
    GetField(result, argc, args, [](const RoomTile& t) -> double { return t.visible ? 1.0 : 0.0; });
}

void F_TileGetXScale(ScriptValue* result, CInstance*, CInstance*, int argc, ScriptValue* args)
{
    GetField(result, argc, args, [](const RoomTile& t) -> double { return t.xScale; });
}

void F_TileGetYScale(ScriptValue* result, CInstance*, CInstance*, int argc, ScriptValue* args)
{
    GetField(result, argc, args, [](const RoomTile& t) -> double { return t.yScale; });
}

void F_TileGetBlend(ScriptValue* result, CInstance*, CInstance*, int argc, ScriptValue* args)
{
    GetField(result, argc, args, [](const RoomTile& t) -> double { return t.blend; });
}

void F_TileGetAlpha(ScriptValue* result, CInstance*, CInstance*, int argc, ScriptValue* args)
{
    GetField(result, argc, args, [](const RoomTile& t) -> double { return t.alpha; });
}

void F_TileGetBackground(ScriptValue* result, CInstance*, CInstance*, int argc, ScriptValue* args)
{
    GetField(result, argc, args, [](const RoomTile& t) -> double { return t.background; });
}

void F_TileSetVisible(ScriptValue*, CInstance*, CInstance*, int argc, ScriptValue* args)
{
    if (RoomTile* tile = SetterTile(argc, args))
        tile->visible = LooseFlag32(argc, args, 1);
}

void F_TileSetBackground(ScriptValue*, CInstance*, CInstance*, int argc, ScriptValue* args)
{
    if (RoomTile* tile = SetterTile(argc, args))
        tile->background = LooseRound32(argc, args, 1);
}

void F_TileSetRegion(ScriptValue*, CInstance*, CInstance*, int argc, ScriptValue* args)
{
    // The values follow the id in the order left, top, width, height: (id, 16, 32, 8, 8) selects
    // an 8 by 8 region starting at 16, 32. All four are replaced together.
    if (RoomTile* tile = SetterTile(argc, args)) {
        tile->left = LooseRound32(argc, args, 1);
        tile->top = LooseRound32(argc, args, 2);
        tile->width = LooseRound32(argc, args, 3);
        tile->height = LooseRound32(argc, args, 4);
    }
}

void F_TileSetPosition(ScriptValue*, CInstance*, CInstance*, int argc, ScriptValue* args)
{
    if (RoomTile* tile = SetterTile(argc, args)) {
        tile->x = LooseFloat(argc, args, 1);
        tile->y = LooseFloat(argc, args, 2);
    }
}

void F_TileSetDepth(ScriptValue*, CInstance*, CInstance*, int argc, ScriptValue* args)
{
    // The list is not re-sorted here: the room drawing sorts it.
    if (RoomTile* tile = SetterTile(argc, args))
        tile->depth = LooseFloat(argc, args, 1);
}

void F_TileSetScale(ScriptValue*, CInstance*, CInstance*, int argc, ScriptValue* args)
{
    if (RoomTile* tile = SetterTile(argc, args)) {
        tile->xScale = LooseFloat(argc, args, 1);
        tile->yScale = LooseFloat(argc, args, 2);
    }
}

void F_TileSetBlend(ScriptValue*, CInstance*, CInstance*, int argc, ScriptValue* args)
{
    if (RoomTile* tile = SetterTile(argc, args))
        tile->blend = LooseInt(argc, args, 1);
}

void F_TileSetAlpha(ScriptValue*, CInstance*, CInstance*, int argc, ScriptValue* args)
{
    if (RoomTile* tile = SetterTile(argc, args))
        tile->alpha = LooseFloat(argc, args, 1);
}

void F_TileDelete(ScriptValue*, CInstance*, CInstance*, int argc, ScriptValue* args)
{
    // DeleteTile takes a list index, so the pointer is turned back into one by subtracting the
    // start of the array: a tile at tiles + 3 gives 3. This holds only because the pointer came
    // from this same array and the list has not changed since.
    if (RoomTile* tile = SetterTile(argc, args))
        CurrentRoom->DeleteTile(static_cast<int32_t>(tile - CurrentRoom->tiles));
}

void F_TileExists(ScriptValue* result, CInstance*, CInstance*, int argc, ScriptValue* args)
{
    // Asks FindTile directly instead of FoundTile, so an unknown id is a plain false answer and
    // not a reported error.
    SetFlagResult(result, CurrentRoom != nullptr && CurrentRoom->FindTile(LooseInt(argc, args, 0)) >= 0);
}

//----------------------------------------------------------------------------
// The whole list

void F_TileGetCount(ScriptValue* result, CInstance*, CInstance*, int, ScriptValue*)
{
    SetReal(result, TileCount());
}

void F_TileGetId(ScriptValue* result, CInstance*, CInstance*, int argc, ScriptValue* args)
{
    // Stricter than the getters by id: exactly one argument is taken, and its kind must be
    // VALUE_REAL, so a number of an integer kind is refused too. A refusal returns before the
    // result is written.
    if (argc != 1 || args[0].kind != VALUE_REAL) {
        ReportError("Incorrect argument type", false);
        return;
    }
    const int32_t index = TruncateToInt32(args[0].real);
    // The index counts from 0 in list order. With 4 tiles, 3 gives the last id, while 4 or -1
    // gives -1 without a report. Without a room the count is 0, so each index fails the test
    // before the array is read.
    SetReal(result, index >= 0 && index < TileCount() ? CurrentRoom->tiles[index].id : -1);
}

void F_TileGetIds(ScriptValue* result, CInstance*, CInstance*, int argc, ScriptValue*)
{
    // This test comes before the argument check, so a wrong count is reported only when the room
    // has tiles. With none, the result is left as it was passed in.
    if (TileCount() == 0)
        return;
    if (argc != 0) {
        ReportError("Incorrect argument count", false);
        return;
    }
    // The list has at least one tile here and the lambda accepts each of them, so the single 0 of
    // AnswerIds does not arise from this call.
    AnswerIds(result, [](const RoomTile&) { return true; });
}

void F_TileGetIdsAtDepth(ScriptValue* result, CInstance*, CInstance*, int argc, ScriptValue* args)
{
    // As in F_TileGetIds, an empty list returns first, with no report and no result written. The
    // [0] answer therefore means that the room has tiles but none at this depth.
    if (TileCount() == 0)
        return;
    if (argc != 1 || args[0].kind != VALUE_REAL) {
        ReportError("Incorrect arguments", false);
        return;
    }
    // The depth is narrowed to float to match tile depths, which are set through LooseFloat. The
    // match is exact: 0.1 as a double differs from 0.1 as a float, so without the cast a tile set
    // to depth 0.1 would be missed.
    const float depth = static_cast<float>(args[0].real);
    AnswerIds(result, [depth](const RoomTile& tile) { return tile.depth == depth; });
}

void F_TileAdd(ScriptValue* result, CInstance*, CInstance*, int argc, ScriptValue* args)
{
    // Set first, so each early return below answers -1.
    SetReal(result, -1.0);
    RoomTile tile;
    tile.background = LooseInt(argc, args, 0);
    // The background is checked before the room, so an unknown one is reported even when no room
    // is running. A missing room alone gives -1 silently.
    if (!Background_Exists(tile.background)) {
        ReportError("Background does not exist.", false);
        return;
    }
    if (CurrentRoom == nullptr)
        return;
    tile.left = LooseInt(argc, args, 1);
    tile.top = LooseInt(argc, args, 2);
    tile.width = LooseInt(argc, args, 3);
    tile.height = LooseInt(argc, args, 4);
    tile.x = LooseFloat(argc, args, 5);
    tile.y = LooseFloat(argc, args, 6);
    tile.depth = LooseFloat(argc, args, 7);
    // The script passes no values for these fields, so they get neutral ones: unscaled, white
    // blend, fully opaque and shown.
    tile.xScale = tile.yScale = 1.0f;
    tile.blend = 0xFFFFFF;
    tile.alpha = 1.0f;
    tile.visible = true;
    // AddTile answers a list index, negative when nothing was added. The id is read back from the
    // stored record, because the local `tile` is given none here.
    const int32_t index = CurrentRoom->AddTile(tile);
    if (index >= 0)
        SetReal(result, CurrentRoom->tiles[index].id);
}

//----------------------------------------------------------------------------
// Layers by depth

void F_TileLayerHide(ScriptValue*, CInstance*, CInstance*, int argc, ScriptValue* args)
{
    // The layer calls do nothing and report nothing without a room, unlike the calls on single
    // tiles.
    if (CurrentRoom != nullptr)
        CurrentRoom->TileLayerHide(LooseFloat(argc, args, 0));
}

void F_TileLayerShow(ScriptValue*, CInstance*, CInstance*, int argc, ScriptValue* args)
{
    if (CurrentRoom != nullptr)
        CurrentRoom->TileLayerShow(LooseFloat(argc, args, 0));
}

void F_TileLayerDelete(ScriptValue*, CInstance*, CInstance*, int argc, ScriptValue* args)
{
    if (CurrentRoom != nullptr)
        CurrentRoom->TileLayerDelete(LooseFloat(argc, args, 0));
}

void F_TileLayerShift(ScriptValue*, CInstance*, CInstance*, int argc, ScriptValue* args)
{
    if (CurrentRoom != nullptr)
        CurrentRoom->TileLayerShift(LooseFloat(argc, args, 0), LooseFloat(argc, args, 1), LooseFloat(argc, args, 2));
}

void F_TileLayerDeleteAt(ScriptValue*, CInstance*, CInstance*, int argc, ScriptValue* args)
{
    if (CurrentRoom != nullptr)
        CurrentRoom->TileLayerDeleteAt(LooseFloat(argc, args, 0), LooseFloat(argc, args, 1), LooseFloat(argc, args, 2));
}

void F_TileLayerDepth(ScriptValue*, CInstance*, CInstance*, int argc, ScriptValue* args)
{
    if (CurrentRoom != nullptr)
        CurrentRoom->TileLayerDepth(LooseFloat(argc, args, 0), LooseFloat(argc, args, 1));
}

void F_TileLayerFind(ScriptValue* result, CInstance*, CInstance*, int argc, ScriptValue* args)
{
    SetReal(result, -1.0);
    if (CurrentRoom == nullptr)
        return;
    // TileLayerFind answers a list index; it is turned into the tile's id below, and a negative
    // index leaves the -1 in place.
    const int32_t index =
        CurrentRoom->TileLayerFind(LooseFloat(argc, args, 0), LooseFloat(argc, args, 1), LooseFloat(argc, args, 2));
    if (index >= 0)
        SetReal(result, CurrentRoom->tiles[index].id);
}
