// The workshop built-ins (steam_ugc_*): the argument check, then the
// workshop module or the workshop interface itself.
#include "Files/Code/Code_Array.h"
#include "Files/Exec/Exec_LooseArgs.h"
#include "Files/Function/Function_Steam.h"
#include "Files/Function/Function_SteamInternal.h"
#include "Files/Steam/Steam_Workshop.h"

#include <vector>

namespace {

// Turns script calls into Steam workshop work, either through ISteamUGC directly or through the
// SteamWorkshop module. An item edit runs in order: start an update, pass its handle to the
// setters, then submit it. Queries follow the same pattern: create a handle, set options on it,
// then send it. Handles and item ids cross the script as int64 values with their 64 bits
// unchanged, and the calls that start work in Steam answer an event id for a result that comes
// later. Nothing is stored here, so the script must keep the handles itself.
constexpr ValueKind R = VALUE_REAL;
constexpr ValueKind S = VALUE_STRING;
constexpr ValueKind I = VALUE_INT64;
constexpr ValueKind A = VALUE_ARRAY;

// The handle creators answer the int64 -1 by default.
bool BeginHandle(ScriptValue* result, int argc, const ScriptValue* args, std::initializer_list<ValueKind> kinds)
{
    // As an unsigned 64-bit number, -1 has all bits set, which is the value Steam uses for an
    // invalid update or query handle. A script can thus compare one failure value, whichever side
    // produced it.
    return SteamBuiltin_Begin(result, MakeInt64(-1), argc, args, kinds);
}

// The library's yes or no as 1 or 0; nothing when the interface is gone.
template <class Call> void AskUgc(ScriptValue* result, Call call)
{
    // The call runs at once and is not stored, which is why the callers' lambdas may capture args
    // by reference. A 0 is the library's refusal; the -1 default remains when there is no
    // interface.
    if (ISteamUGC* ugc = SteamWorkshop_Ugc())
        SetReal(result, call(ugc) ? 1.0 : 0.0);
}

} // namespace

void F_SteamUgcCreateItem(ScriptValue* result, CInstance*, CInstance*, int argc, ScriptValue* args)
{
    // The app goes through SteamArg_Id so that ids above the signed range survive, for example
    // 3000000000. The file type is an ordinary signed integer.
    if (SteamBuiltin_Begin(result, argc, args, {R, R}))
        SetReal(result, SteamWorkshop_CreateItem(SteamArg_Id(args[0]), SteamArg_Int(args[1])));
}

void F_SteamUgcStartItemUpdate(ScriptValue* result, CInstance*, CInstance*, int argc, ScriptValue* args)
{
    if (!BeginHandle(result, argc, args, {R, I}))
        return;
    // The cast to int64 keeps the bit pattern, and SteamArg_U64 turns it back in the setters, so a
    // handle with its top bit set looks negative to the script but still works.
    if (ISteamUGC* ugc = SteamWorkshop_Ugc())
        *result = MakeInt64(static_cast<int64_t>(ugc->StartItemUpdate(SteamArg_Id(args[0]), SteamArg_U64(args[1]))));
}

void F_SteamUgcSetItemTitle(ScriptValue* result, CInstance*, CInstance*, int argc, ScriptValue* args)
{
    // The first argument is the update handle from F_SteamUgcStartItemUpdate, not the item id.
    // Both are int64 values, so the kind check cannot tell them apart.
    if (SteamBuiltin_Begin(result, argc, args, {I, S}))
        AskUgc(result,
               [&](ISteamUGC* ugc) { return ugc->SetItemTitle(SteamArg_U64(args[0]), SteamArg_Text(args[1])); });
}

void F_SteamUgcSetItemDescription(ScriptValue* result, CInstance*, CInstance*, int argc, ScriptValue* args)
{
    if (SteamBuiltin_Begin(result, argc, args, {I, S}))
        AskUgc(result,
               [&](ISteamUGC* ugc) { return ugc->SetItemDescription(SteamArg_U64(args[0]), SteamArg_Text(args[1])); });
}

void F_SteamUgcSetItemVisibility(ScriptValue* result, CInstance*, CInstance*, int argc, ScriptValue* args)
{
    if (SteamBuiltin_Begin(result, argc, args, {I, R}))
        AskUgc(result,
               [&](ISteamUGC* ugc) { return ugc->SetItemVisibility(SteamArg_U64(args[0]), SteamArg_Int(args[1])); });
}

void F_SteamUgcSetItemTags(ScriptValue* result, CInstance*, CInstance*, int argc, ScriptValue* args)
{
    if (!SteamBuiltin_Begin(result, argc, args, {I, A}))
        return;
    // The texts of the array's first row, in order; other kinds are passed
    // over.
    std::vector<const char*> tags;
    // A null array, one without rows or one with a null row table leaves the list empty, and the
    // module is still called with a count of 0.
    const ScriptArray* array = args[1].arr;
    if (array != nullptr && array->rowCount > 0 && array->rows != nullptr) {
        const ArrayRow& row = array->rows[0];
        for (int32_t i = 0; i < row.length; i++) {
            const ScriptValue& element = row.elements[i];
            // Only the pointer is stored, not a copy, so the script array must stay unchanged
            // until the module call below returns. A first row of "Map", 5, "Coop" gives two tags,
            // "Map" and "Coop".
            if (element.Kind() == VALUE_STRING && element.str != nullptr)
                tags.push_back(element.str);
        }
    }
    // With no tags, data() may be null, so the count has to travel with it.
    SetReal(result, SteamWorkshop_SetItemTags(SteamArg_U64(args[0]), tags.data(), static_cast<int32_t>(tags.size())));
}

void F_SteamUgcSetItemContent(ScriptValue* result, CInstance*, CInstance*, int argc, ScriptValue* args)
{
    // Content and preview go through the workshop module and not through AskUgc, so the number
    // answered is the module's own.
    if (SteamBuiltin_Begin(result, argc, args, {I, S}))
        SetReal(result, SteamWorkshop_SetItemContent(SteamArg_U64(args[0]), SteamArg_Text(args[1])));
}

void F_SteamUgcSetItemPreview(ScriptValue* result, CInstance*, CInstance*, int argc, ScriptValue* args)
{
    if (SteamBuiltin_Begin(result, argc, args, {I, S}))
        SetReal(result, SteamWorkshop_SetItemPreview(SteamArg_U64(args[0]), SteamArg_Text(args[1])));
}

void F_SteamUgcSubmitItemUpdate(ScriptValue* result, CInstance*, CInstance*, int argc, ScriptValue* args)
{
    // Ends the edit begun by F_SteamUgcStartItemUpdate, so title, tags, content and the rest must
    // be set on the handle before this call.
    if (SteamBuiltin_Begin(result, argc, args, {I, S}))
        SetReal(result, SteamWorkshop_SubmitItemUpdate(SteamArg_U64(args[0]), SteamArg_Text(args[1])));
}

void F_SteamUgcGetItemUpdateProgress(ScriptValue* result, CInstance*, CInstance*, int argc, ScriptValue* args)
{
    // The handle is an int64 but the map is named by a Real, rounded to its integer id. The
    // install and update info built-ins below take their maps the same way.
    if (SteamBuiltin_Begin(result, argc, args, {I, R}))
        SetReal(result, SteamWorkshop_UpdateProgress(SteamArg_U64(args[0]), SteamArg_Int(args[1])));
}

void F_SteamUgcSubscribeItem(ScriptValue* result, CInstance*, CInstance*, int argc, ScriptValue* args)
{
    if (SteamBuiltin_Begin(result, argc, args, {I}))
        SetReal(result, SteamWorkshop_SubscribeItem(SteamArg_U64(args[0])));
}

void F_SteamUgcUnsubscribeItem(ScriptValue* result, CInstance*, CInstance*, int argc, ScriptValue* args)
{
    if (SteamBuiltin_Begin(result, argc, args, {I}))
        SetReal(result, SteamWorkshop_UnsubscribeItem(SteamArg_U64(args[0])));
}

void F_SteamUgcNumSubscribedItems(ScriptValue* result, CInstance*, CInstance*, int argc, ScriptValue* args)
{
    if (!SteamBuiltin_Begin(result, argc, args, {}))
        return;
    // Zero subscriptions answer 0, which differs from the -1 left when the interface is null.
    if (ISteamUGC* ugc = SteamWorkshop_Ugc())
        SetReal(result, ugc->GetNumSubscribedItems());
}

void F_SteamUgcGetSubscribedItems(ScriptValue* result, CInstance*, CInstance*, int argc, ScriptValue* args)
{
    if (SteamBuiltin_Begin(result, argc, args, {R}))
        SetReal(result, SteamWorkshop_SubscribedItems(SteamArg_Int(args[0])));
}

void F_SteamUgcGetItemInstallInfo(ScriptValue* result, CInstance*, CInstance*, int argc, ScriptValue* args)
{
    if (SteamBuiltin_Begin(result, argc, args, {I, R}))
        SetReal(result, SteamWorkshop_InstallInfo(SteamArg_U64(args[0]), SteamArg_Int(args[1])));
}

void F_SteamUgcGetItemUpdateInfo(ScriptValue* result, CInstance*, CInstance*, int argc, ScriptValue* args)
{
    if (SteamBuiltin_Begin(result, argc, args, {I, R}))
        SetReal(result, SteamWorkshop_UpdateInfo(SteamArg_U64(args[0]), SteamArg_Int(args[1])));
}

void F_SteamUgcRequestItemDetails(ScriptValue* result, CInstance*, CInstance*, int argc, ScriptValue* args)
{
    // The maximum age is unsigned: -1 falls outside the range SteamArg_Id accepts directly and
    // wraps to 4294967295, the largest age.
    if (SteamBuiltin_Begin(result, argc, args, {I, R}))
        SetReal(result, SteamWorkshop_RequestItemDetails(SteamArg_U64(args[0]), SteamArg_Id(args[1])));
}

void F_SteamUgcDownload(ScriptValue* result, CInstance*, CInstance*, int argc, ScriptValue* args)
{
    // Takes a content handle, not an item id, followed by the destination text.
    if (SteamBuiltin_Begin(result, argc, args, {I, S}))
        SetReal(result, SteamWorkshop_Download(SteamArg_U64(args[0]), SteamArg_Text(args[1])));
}

void F_SteamUgcCreateQueryUser(ScriptValue* result, CInstance*, CInstance*, int argc, ScriptValue* args)
{
    if (BeginHandle(result, argc, args, {R, R, R, R}))
        *result = MakeInt64(SteamWorkshop_CreateUserQuery(SteamArg_Int(args[0]), SteamArg_Int(args[1]),
                                                          SteamArg_Int(args[2]), SteamArg_Id(args[3])));
}

// The extended form keeps the short form's first four arguments in place and adds three after
// them, so they must be reordered for the module, which uses the order of Steam's own user query
// call. Script arguments 1, 2, 3, 4, 5, 6, 7 arrive there as 5, 1, 2, 3, 6, 7, 4. All seven are
// Reals, so a swapped pair would pass the check unnoticed.
void F_SteamUgcCreateQueryUserEx(ScriptValue* result, CInstance*, CInstance*, int argc, ScriptValue* args)
{
    if (BeginHandle(result, argc, args, {R, R, R, R, R, R, R}))
        *result = MakeInt64(SteamWorkshop_CreateUserQuery(
            SteamArg_Id(args[4]), SteamArg_Int(args[0]), SteamArg_Int(args[1]), SteamArg_Int(args[2]),
            SteamArg_Id(args[5]), SteamArg_Id(args[6]), SteamArg_Id(args[3])));
}

void F_SteamUgcCreateQueryAll(ScriptValue* result, CInstance*, CInstance*, int argc, ScriptValue* args)
{
    if (BeginHandle(result, argc, args, {R, R, R}))
        *result =
            MakeInt64(SteamWorkshop_CreateAllQuery(SteamArg_Int(args[0]), SteamArg_Int(args[1]), SteamArg_Id(args[2])));
}

// Reorders like the extended user query: the third script argument is the page and goes last.
// Arguments 1, 2, 3, 4, 5 reach the module as 1, 2, 4, 5, 3.
void F_SteamUgcCreateQueryAllEx(ScriptValue* result, CInstance*, CInstance*, int argc, ScriptValue* args)
{
    if (BeginHandle(result, argc, args, {R, R, R, R, R}))
        *result =
            MakeInt64(SteamWorkshop_CreateAllQuery(SteamArg_Int(args[0]), SteamArg_Int(args[1]), SteamArg_Id(args[3]),
                                                   SteamArg_Id(args[4]), SteamArg_Id(args[2])));
}

void F_SteamUgcQuerySetCloudFilenameFilter(ScriptValue* result, CInstance*, CInstance*, int argc, ScriptValue* args)
{
    // This and the option built-ins below work on a query handle from one of the creators, and
    // must run before F_SteamUgcSendQuery for the option to affect that query.
    if (SteamBuiltin_Begin(result, argc, args, {I, S}))
        AskUgc(result, [&](ISteamUGC* ugc) {
            return ugc->SetCloudFileNameFilter(SteamArg_U64(args[0]), SteamArg_Text(args[1]));
        });
}

void F_SteamUgcQuerySetMatchAnyTag(ScriptValue* result, CInstance*, CInstance*, int argc, ScriptValue* args)
{
    // The flag is rounded before it is tested, so 0.4 counts as false and 0.6 as true.
    if (SteamBuiltin_Begin(result, argc, args, {I, R}))
        AskUgc(result,
               [&](ISteamUGC* ugc) { return ugc->SetMatchAnyTag(SteamArg_U64(args[0]), SteamArg_Flag(args[1])); });
}

void F_SteamUgcQuerySetSearchText(ScriptValue* result, CInstance*, CInstance*, int argc, ScriptValue* args)
{
    if (SteamBuiltin_Begin(result, argc, args, {I, S}))
        AskUgc(result,
               [&](ISteamUGC* ugc) { return ugc->SetSearchText(SteamArg_U64(args[0]), SteamArg_Text(args[1])); });
}

void F_SteamUgcQuerySetRankedByTrendDays(ScriptValue* result, CInstance*, CInstance*, int argc, ScriptValue* args)
{
    // The number of days is read as an unsigned value, so a negative count would wrap to a very
    // large one.
    if (SteamBuiltin_Begin(result, argc, args, {I, R}))
        AskUgc(result,
               [&](ISteamUGC* ugc) { return ugc->SetRankedByTrendDays(SteamArg_U64(args[0]), SteamArg_Id(args[1])); });
}

void F_SteamUgcQueryAddRequiredTag(ScriptValue* result, CInstance*, CInstance*, int argc, ScriptValue* args)
{
    // Adds one tag per call, so a script with several tags calls this once for each.
    if (SteamBuiltin_Begin(result, argc, args, {I, S}))
        AskUgc(result,
               [&](ISteamUGC* ugc) { return ugc->AddRequiredTag(SteamArg_U64(args[0]), SteamArg_Text(args[1])); });
}

void F_SteamUgcQueryAddExcludedTag(ScriptValue* result, CInstance*, CInstance*, int argc, ScriptValue* args)
{
    if (SteamBuiltin_Begin(result, argc, args, {I, S}))
        AskUgc(result,
               [&](ISteamUGC* ugc) { return ugc->AddExcludedTag(SteamArg_U64(args[0]), SteamArg_Text(args[1])); });
}

void F_SteamUgcQuerySetReturnLongDescription(ScriptValue* result, CInstance*, CInstance*, int argc, ScriptValue* args)
{
    if (SteamBuiltin_Begin(result, argc, args, {I, R}))
        AskUgc(result, [&](ISteamUGC* ugc) {
            return ugc->SetReturnLongDescription(SteamArg_U64(args[0]), SteamArg_Flag(args[1]));
        });
}

void F_SteamUgcQuerySetReturnTotalOnly(ScriptValue* result, CInstance*, CInstance*, int argc, ScriptValue* args)
{
    if (SteamBuiltin_Begin(result, argc, args, {I, R}))
        AskUgc(result,
               [&](ISteamUGC* ugc) { return ugc->SetReturnTotalOnly(SteamArg_U64(args[0]), SteamArg_Flag(args[1])); });
}

void F_SteamUgcQuerySetAllowCachedResponse(ScriptValue* result, CInstance*, CInstance*, int argc, ScriptValue* args)
{
    if (SteamBuiltin_Begin(result, argc, args, {I, R}))
        AskUgc(result, [&](ISteamUGC* ugc) {
            // The value is a maximum age in seconds and not a flag, hence SteamArg_Id here:
            // passing 1 allows a cached answer up to one second old.
            return ugc->SetAllowCachedResponse(SteamArg_U64(args[0]), SteamArg_Id(args[1]));
        });
}

void F_SteamUgcSendQuery(ScriptValue* result, CInstance*, CInstance*, int argc, ScriptValue* args)
{
    // Sends the query with the options set so far. The answer is only the event id; the results
    // come with that event.
    if (SteamBuiltin_Begin(result, argc, args, {I}))
        SetReal(result, SteamWorkshop_SendQuery(SteamArg_U64(args[0])));
}
