// The map built-ins (ds_map_*). Every routine holds the map lock for the
// whole call, since an HTTP worker may fill a map of its own meanwhile.
#include "Files/Function/Function_Data_Structures.h"

#include "Files/Function/Function_Data_Structures_Internal.h"
#include "Files/Support/Support_DsMap.h"
#include "Files/Support/Support_DsNested.h"
#include "Files/Support/Support_DsValue.h"

#include <cmath>

namespace {

// Gives scripts their maps: a routine finds the CDS_Map by its rounded id, lets it act on a key,
// and turns the outcome into 1 or 0, a copied key or a copied value. Where a map is looked up,
// DsMapGuard is constructed first, so the lookup, the work and the copying of the answer happen
// under one lock. That order matters because the finds return pointers to entries, which are read
// after the find returns. Nested lists and maps are stored as plain ids carrying a mark, by way of
// AddNested.
CDS_Map* MapOf(const DsArgs& given)
{
    return DsMapTable().GetChecked(given.Id(0));
}

// A copy of the key of `entry` in `result`; nothing when there is none.
void SetKeyIfAny(ScriptValue* result, const DsMapEntry* entry)
{
    if (entry != nullptr)
        DS_SetResult(result, entry->key);
}

// The nested adds and replaces: result 0 first; the value must name a live
// container of the mark's kind, and is stored with the mark.
void AddNested(ScriptValue* result, int argc, ScriptValue* args, uint32_t mark, bool replace)
{
    DsMapGuard guard;
    // Set before the checks, so a bad map id or a value that names no live container answers 0.
    DS_SetReal(result, 0.0);
    DsArgs given(argc, args);
    CDS_Map* map = MapOf(given);
    // The value is checked only once the map is known, so a bad map id skips the nested check.
    if (map == nullptr || !DS_CheckNestedValue(given[2], mark))
        return;
    ScriptValue marked = given[2]; // a Real: nothing to copy
    // The mark goes on the local copy alone, so the caller's argument keeps its plain kind.
    marked.kind |= mark;
    bool done = replace ? map->Replace(given[1], marked) : map->Add(given[1], marked);
    DS_SetReal(result, done ? 1.0 : 0.0);
}

} // namespace

void F_DsMapCreate(ScriptValue* result, CInstance*, CInstance*, int argc, ScriptValue* args)
{
    int32_t buckets = DS_MAP_DEFAULT_BUCKETS;
    if (argc >= 1) {
        // A count that fits no bucket array gives the smallest map.
        double count = std::trunc(ArgAsReal(args, 0));
        // The range is tested before the cast, as converting a double that does not fit an int32_t
        // is undefined. So 2.9 gives 2, while 0.5, -3, NaN and 2147483648 all give 1.
        buckets = count >= 1.0 && count <= 2147483647.0 ? static_cast<int32_t>(count) : 1;
    }
    DS_SetReal(result, DsMapTable().Add(std::make_unique<CDS_Map>(buckets)));
}

void F_DsMapDestroy(ScriptValue*, CInstance*, CInstance*, int argc, ScriptValue* args)
{
    DsMapTable().Destroy(DsArgs(argc, args).Id(0), false);
}

void F_DsMapClear(ScriptValue*, CInstance*, CInstance*, int argc, ScriptValue* args)
{
    DsMapGuard guard;
    DS_ClearIn(DsMapTable(), argc, args);
}

void F_DsMapCopy(ScriptValue*, CInstance*, CInstance*, int argc, ScriptValue* args)
{
    DsMapGuard guard;
    DS_CopyIn(DsMapTable(), argc, args);
}

// A bad id leaves `result` as it was, so it does not read as size 0.
void F_DsMapSize(ScriptValue* result, CInstance*, CInstance*, int argc, ScriptValue* args)
{
    DsMapGuard guard;
    DS_SizeIn(DsMapTable(), result, argc, args, false);
}

void F_DsMapEmpty(ScriptValue* result, CInstance*, CInstance*, int argc, ScriptValue* args)
{
    DsMapGuard guard;
    DS_SizeIn(DsMapTable(), result, argc, args, true);
}

// Answers 1 when the map accepted the pair and 0 otherwise, a bad id included.
void F_DsMapAdd(ScriptValue* result, CInstance*, CInstance*, int argc, ScriptValue* args)
{
    DsMapGuard guard;
    DS_SetReal(result, 0.0);
    DsArgs given(argc, args);
    if (CDS_Map* map = MapOf(given))
        DS_SetReal(result, map->Add(given[1], given[2]) ? 1.0 : 0.0);
}

// Has no answer to give, so Set gets null as its third argument and the outcome is not told to the
// script.
void F_DsMapSet(ScriptValue*, CInstance*, CInstance*, int argc, ScriptValue* args)
{
    DsMapGuard guard;
    DsArgs given(argc, args);
    if (CDS_Map* map = MapOf(given))
        map->Set(given[1], given[2], nullptr);
}

void F_DsMapSetPre(ScriptValue* result, CInstance*, CInstance*, int argc, ScriptValue* args)
{
    DsMapGuard guard;
    DsArgs given(argc, args);
    // Done before the lookup, so the given value is answered even when the id is bad.
    // F_DsListSetPre differs: it answers only once its list is found.
    DS_SetResult(result, given[2]);
    if (CDS_Map* map = MapOf(given))
        map->Set(given[1], given[2], nullptr);
}

// Set receives `result` directly, so with a bad id it stays untouched.
void F_DsMapSetPost(ScriptValue* result, CInstance*, CInstance*, int argc, ScriptValue* args)
{
    DsMapGuard guard;
    DsArgs given(argc, args);
    if (CDS_Map* map = MapOf(given))
        map->Set(given[1], given[2], result);
}

void F_DsMapAddList(ScriptValue* result, CInstance*, CInstance*, int argc, ScriptValue* args)
{
    AddNested(result, argc, args, NestedListMark, false);
}

void F_DsMapAddMap(ScriptValue* result, CInstance*, CInstance*, int argc, ScriptValue* args)
{
    AddNested(result, argc, args, NestedMapMark, false);
}

// Stores the value as given, with no mark added; F_DsMapReplaceList and F_DsMapReplaceMap are the
// forms that mark it.
void F_DsMapReplace(ScriptValue* result, CInstance*, CInstance*, int argc, ScriptValue* args)
{
    DsMapGuard guard;
    DS_SetReal(result, 0.0);
    DsArgs given(argc, args);
    if (CDS_Map* map = MapOf(given))
        DS_SetReal(result, map->Replace(given[1], given[2]) ? 1.0 : 0.0);
}

void F_DsMapReplaceList(ScriptValue* result, CInstance*, CInstance*, int argc, ScriptValue* args)
{
    AddNested(result, argc, args, NestedListMark, true);
}

void F_DsMapReplaceMap(ScriptValue* result, CInstance*, CInstance*, int argc, ScriptValue* args)
{
    AddNested(result, argc, args, NestedMapMark, true);
}

void F_DsMapDelete(ScriptValue*, CInstance*, CInstance*, int argc, ScriptValue* args)
{
    DsMapGuard guard;
    DsArgs given(argc, args);
    if (CDS_Map* map = MapOf(given))
        map->Delete(given[1]);
}

// Presets nothing, so 0 means a live map without the key, while a bad id leaves `result`
// unchanged.
void F_DsMapExists(ScriptValue* result, CInstance*, CInstance*, int argc, ScriptValue* args)
{
    DsMapGuard guard;
    DsArgs given(argc, args);
    if (CDS_Map* map = MapOf(given))
        DS_SetReal(result, map->Exists(given[1]) ? 1.0 : 0.0);
}

void F_DsMapFindValue(ScriptValue* result, CInstance*, CInstance*, int argc, ScriptValue* args)
{
    DsMapGuard guard;
    DsArgs given(argc, args);
    CDS_Map* map = MapOf(given);
    if (map == nullptr)
        return;
    // Marks are stripped from the copy, so a nested list or map comes back as its plain id. A
    // missing key answers Undefined.
    if (const DsMapEntry* entry = map->Find(given[1]))
        DS_SetResultUnmarked(result, entry->value);
    else
        DS_SetResult(result, MakeUndefined());
}

// Answers the neighbouring key, not its value. When there is no such entry `result` is not
// written, which differs from the Undefined of F_DsMapFindValue.
void F_DsMapFindPrevious(ScriptValue* result, CInstance*, CInstance*, int argc, ScriptValue* args)
{
    DsMapGuard guard;
    DsArgs given(argc, args);
    if (CDS_Map* map = MapOf(given))
        SetKeyIfAny(result, map->FindPrevious(given[1]));
}

void F_DsMapFindNext(ScriptValue* result, CInstance*, CInstance*, int argc, ScriptValue* args)
{
    DsMapGuard guard;
    DsArgs given(argc, args);
    if (CDS_Map* map = MapOf(given))
        SetKeyIfAny(result, map->FindNext(given[1]));
}

// Together with F_DsMapFindNext this walks a map: start here, then pass each key back in. The lock
// is released between calls, so a walk is not one locked step.
void F_DsMapFindFirst(ScriptValue* result, CInstance*, CInstance*, int argc, ScriptValue* args)
{
    DsMapGuard guard;
    if (CDS_Map* map = MapOf(DsArgs(argc, args)))
        SetKeyIfAny(result, map->FindFirst());
}

void F_DsMapFindLast(ScriptValue* result, CInstance*, CInstance*, int argc, ScriptValue* args)
{
    DsMapGuard guard;
    if (CDS_Map* map = MapOf(DsArgs(argc, args)))
        SetKeyIfAny(result, map->FindLast());
}

void F_DsMapWrite(ScriptValue* result, CInstance*, CInstance*, int argc, ScriptValue* args)
{
    DsMapGuard guard;
    DS_WriteIn(DsMapTable(), result, argc, args);
}

// Reads its own arguments instead of using DS_ReadIn: there is no legacy flag, and the id is
// rounded, so 2.7 names map 3 here but list 2 in F_DsListRead.
void F_DsMapRead(ScriptValue*, CInstance*, CInstance*, int argc, ScriptValue* args)
{
    DsMapGuard guard;
    DsArgs given(argc, args);
    int32_t id = given.Id(0);
    const char* text = given.Text(1);
    // Text has already reported a value of the wrong kind; leaving here keeps the map's contents
    // as they were.
    if (given[1].Kind() != VALUE_STRING)
        return;
    if (CDS_Map* map = DsMapTable().GetChecked(id))
        map->ReadText(text);
}
