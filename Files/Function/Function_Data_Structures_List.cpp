// The list built-ins (ds_list_*).
#include "Files/Function/Function_Data_Structures.h"

#include "Files/Function/Function_Data_Structures_Internal.h"
#include "Files/Support/Support_DsList.h"
#include "Files/Support/Support_DsValue.h"

namespace {

// Gives scripts their lists: a call's arguments are read through DsArgs or directly, the CDS_List
// is found in the shared id table, and the list does the work. Routines with nothing special about
// them pass straight to the templates shared by the container kinds. A bad id ends the call with
// `result` untouched, as no routine here presets an answer. Most of the care lies in how ids are
// rounded and whether nested marks are kept in the answer.
CDS_List* ListOf(const DsArgs& given)
{
    return DsListTable().GetChecked(given.Id(0));
}

// Marks the entry at argument 1 and answers it without its marks.
void MarkEntry(ScriptValue* result, int argc, ScriptValue* args, uint32_t mark)
{
    DsArgs given(argc, args);
    CDS_List* list = ListOf(given);
    if (list == nullptr)
        return;
    // The stored entry keeps its mark; the copy in `result` loses it, so the script sees a plain
    // value. When MarkAs yields null, `result` is left alone.
    if (const ScriptValue* entry = list->MarkAs(given.Id(1), mark))
        DS_SetResultUnmarked(result, *entry);
}

} // namespace

void F_DsListCreate(ScriptValue* result, CInstance*, CInstance*, int, ScriptValue*)
{
    DS_CreateIn(DsListTable(), result);
}

void F_DsListDestroy(ScriptValue*, CInstance*, CInstance*, int argc, ScriptValue* args)
{
    DsListTable().Destroy(DsArgs(argc, args).Id(0), false);
}

void F_DsListClear(ScriptValue*, CInstance*, CInstance*, int argc, ScriptValue* args)
{
    DS_ClearIn(DsListTable(), argc, args);
}

void F_DsListCopy(ScriptValue*, CInstance*, CInstance*, int argc, ScriptValue* args)
{
    DS_CopyIn(DsListTable(), argc, args);
}

void F_DsListSize(ScriptValue* result, CInstance*, CInstance*, int argc, ScriptValue* args)
{
    DS_SizeIn(DsListTable(), result, argc, args, false);
}

void F_DsListEmpty(ScriptValue* result, CInstance*, CInstance*, int argc, ScriptValue* args)
{
    DS_SizeIn(DsListTable(), result, argc, args, true);
}

// Takes as many values as the call gives, so it reads `args` directly: DsArgs would drop those
// past its eighth argument.
void F_DsListAdd(ScriptValue*, CInstance*, CInstance*, int argc, ScriptValue* args)
{
    // Must come before the id is read, because args[0] need not exist when argc is 0.
    if (argc < 2) {
        DS_ReportMissing();
        return;
    }
    CDS_List* list = DsListTable().GetChecked(DS_IdRound(ArgAsReal(args, 0)));
    if (list == nullptr)
        return;
    // Argument 0 is the id, so values start at 1 and go in one by one in the order given.
    for (int i = 1; i < argc; i++)
        list->Add(args[i]);
}

void F_DsListInsert(ScriptValue*, CInstance*, CInstance*, int argc, ScriptValue* args)
{
    DsArgs given(argc, args);
    if (CDS_List* list = ListOf(given))
        list->Insert(given.Id(1), given[2]);
}

void F_DsListSet(ScriptValue*, CInstance*, CInstance*, int argc, ScriptValue* args)
{
    DsArgs given(argc, args);
    if (CDS_List* list = ListOf(given))
        list->Set(given.Id(1), given[2], nullptr);
}

// Answers the value it was given, not one read back from the list, so the answer is the same
// whatever Set did with the position.
void F_DsListSetPre(ScriptValue* result, CInstance*, CInstance*, int argc, ScriptValue* args)
{
    DsArgs given(argc, args);
    CDS_List* list = ListOf(given);
    if (list == nullptr)
        return;
    list->Set(given.Id(1), given[2], nullptr);
    DS_SetResult(result, given[2]);
}

// Hands `result` to Set as its third argument, where F_DsListSet and F_DsListSetPre pass null.
void F_DsListSetPost(ScriptValue* result, CInstance*, CInstance*, int argc, ScriptValue* args)
{
    DsArgs given(argc, args);
    if (CDS_List* list = ListOf(given))
        list->Set(given.Id(1), given[2], result);
}

void F_DsListReplace(ScriptValue*, CInstance*, CInstance*, int argc, ScriptValue* args)
{
    DsArgs given(argc, args);
    if (CDS_List* list = ListOf(given))
        list->Replace(given.Id(1), given[2]);
}

void F_DsListDelete(ScriptValue*, CInstance*, CInstance*, int argc, ScriptValue* args)
{
    DsArgs given(argc, args);
    if (CDS_List* list = ListOf(given))
        list->Delete(given.Id(1));
}

// Truncates the id where ListOf rounds it: 2.7 searches list 2, though F_DsListFindValue would
// read list 3.
void F_DsListFindIndex(ScriptValue* result, CInstance*, CInstance*, int argc, ScriptValue* args)
{
    DsArgs given(argc, args);
    if (CDS_List* list = DsListTable().GetChecked(given.IdTruncated(0)))
        DS_SetReal(result, list->FindIndex(given[1]));
}

// A position with no entry answers Undefined. An entry is copied with its nested marks, unlike
// F_DsMapFindValue, which strips them.
void F_DsListFindValue(ScriptValue* result, CInstance*, CInstance*, int argc, ScriptValue* args)
{
    DsArgs given(argc, args);
    CDS_List* list = ListOf(given);
    if (list == nullptr)
        return;
    if (const ScriptValue* entry = list->GetItem(given.Id(1)))
        DS_SetResult(result, *entry);
    else
        DS_SetResult(result, MakeUndefined());
}

void F_DsListMarkAsList(ScriptValue* result, CInstance*, CInstance*, int argc, ScriptValue* args)
{
    MarkEntry(result, argc, args, NestedListMark);
}

void F_DsListMarkAsMap(ScriptValue* result, CInstance*, CInstance*, int argc, ScriptValue* args)
{
    MarkEntry(result, argc, args, NestedMapMark);
}

void F_DsListSort(ScriptValue*, CInstance*, CInstance*, int argc, ScriptValue* args)
{
    DsArgs given(argc, args);
    // Exactly 0.5 counts as true here, whereas F_DsGridSort needs more than 0.5.
    if (CDS_List* list = ListOf(given))
        list->Sort(given.Real(1) >= 0.5);
}

void F_DsListShuffle(ScriptValue*, CInstance*, CInstance*, int argc, ScriptValue* args)
{
    if (CDS_List* list = ListOf(DsArgs(argc, args)))
        list->Shuffle();
}

void F_DsListWrite(ScriptValue* result, CInstance*, CInstance*, int argc, ScriptValue* args)
{
    DS_WriteIn(DsListTable(), result, argc, args);
}

// The id is truncated and an optional third argument above 0 sets the legacy flag. A text that is
// not a String ends the call before the list is looked up.
void F_DsListRead(ScriptValue*, CInstance*, CInstance*, int argc, ScriptValue* args)
{
    DS_ReadIn(DsListTable(), argc, args);
}
