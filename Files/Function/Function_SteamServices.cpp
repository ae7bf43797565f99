// The Steam built-ins of cloud files and workshop publishing, the overlay,
// friends, screenshots and the user and application queries.
#include "Files/Exec/Exec_LooseArgs.h"
#include "Files/Function/Function_Steam.h"
#include "Files/Function/Function_SteamInternal.h"
#include "Files/Steam/Steam_Cloud.h"
#include "Files/Steam/Steam_Friends.h"

#include <string>

namespace {

// Script calls arrive here and are passed to Steam's own interfaces or to the SteamCloud,
// SteamFriends and SteamScreenshots modules. Apart from the two language queries, a built-in first
// runs SteamBuiltin_Begin, which stores the default answer and then checks the arguments and the
// layer. The default is overwritten only once there is a real answer, so an early return or a null
// interface leaves it standing. Numeric defaults can simply be replaced, while text answers go
// through AnswerText, which releases the stored string first. No state is kept here between calls.
constexpr ValueKind R = VALUE_REAL;
constexpr ValueKind S = VALUE_STRING;
constexpr ValueKind I = VALUE_INT64;

// Replaces a text default that the caller has already stored. The result must therefore hold a
// valid value on entry, and the new text must not point into that value, because it is released
// before the text is read.
void AnswerText(ScriptValue* result, const char* text)
{
    // The default is itself a string value, so overwriting it without this release could lose
    // whatever it owns.
    ReleaseValue(result);
    *result = MakeString(text != nullptr ? text : "");
}

} // namespace

// ---------------------------------------------------------------------------
// User and application
// ---------------------------------------------------------------------------

void F_SteamGetAppId(ScriptValue* result, CInstance*, CInstance*, int argc, ScriptValue* args)
{
    if (!SteamBuiltin_Begin(result, argc, args, {}))
        return;
    // A null interface skips the answer and leaves the -1 from SteamBuiltin_Begin, which a script
    // can tell from a real id.
    if (ISteamUtils* utils = Steam_Interface(SteamApi.utils))
        SetReal(result, utils->GetAppID());
}

// The account id is the low 32 bits of the 64-bit Steam id, which the cast cuts out:
// 0x0110000100000005 gives 5. The cast is unsigned so that an id with its top bit set does not
// turn negative as a Real.
void F_SteamGetUserAccountId(ScriptValue* result, CInstance*, CInstance*, int argc, ScriptValue* args)
{
    if (!SteamBuiltin_Begin(result, argc, args, {}))
        return;
    if (ISteamUser* user = Steam_Interface(SteamApi.user))
        SetReal(result, static_cast<uint32_t>(user->GetSteamID()));
}

// Answers an int64 and not a Real, because a double holds whole numbers exactly only up to 2^53
// and a Steam id is larger than that. The default is an int64 too, so the kind of the answer is
// the same on failure.
void F_SteamGetUserSteamId(ScriptValue* result, CInstance*, CInstance*, int argc, ScriptValue* args)
{
    if (!SteamBuiltin_Begin(result, MakeInt64(-1), argc, args, {}))
        return;
    if (ISteamUser* user = Steam_Interface(SteamApi.user))
        *result = MakeInt64(static_cast<int64_t>(user->GetSteamID()));
}

void F_SteamIsUserLoggedOn(ScriptValue* result, CInstance*, CInstance*, int argc, ScriptValue* args)
{
    if (!SteamBuiltin_Begin(result, argc, args, {}))
        return;
    // Three answers are possible: 1 for logged on, 0 for not logged on, and -1 when the question
    // could not be put.
    if (ISteamUser* user = Steam_Interface(SteamApi.user))
        SetReal(result, user->BLoggedOn() ? 1.0 : 0.0);
}

// Has two different fallbacks: empty text when the check fails or the layer is off, and "Unknown"
// when the layer is up but the friends interface is null. A null name from the library becomes
// empty text in AnswerText.
void F_SteamGetPersonaName(ScriptValue* result, CInstance*, CInstance*, int argc, ScriptValue* args)
{
    if (!SteamBuiltin_Begin(result, MakeString(""), argc, args, {}))
        return;
    ISteamFriends* friends = Steam_Interface(SteamApi.friends);
    AnswerText(result, friends != nullptr ? friends->GetPersonaName() : "Unknown");
}

void F_SteamGetUserPersonaName(ScriptValue* result, CInstance*, CInstance*, int argc, ScriptValue* args)
{
    // The default here is 0 and not the usual -1, so a script tests the event id against 0. The
    // user id must be an int64; a Real fails the kind check.
    if (SteamBuiltin_Begin(result, MakeReal(0.0), argc, args, {I}))
        SetReal(result, SteamFriends_UserPersonaName(SteamArg_U64(args[0])));
}

// The two language queries take one argument and look at neither its
// count nor its kind.
void F_SteamCurrentGameLanguage(ScriptValue* result, CInstance*, CInstance*, int, ScriptValue*)
{
    *result = MakeString("");
    // SteamBuiltin_Begin is not used, so the interface pointer alone decides whether the empty
    // default is replaced.
    if (ISteamApps* apps = Steam_Interface(SteamApi.apps))
        AnswerText(result, apps->GetCurrentGameLanguage());
}

void F_SteamAvailableLanguages(ScriptValue* result, CInstance*, CInstance*, int, ScriptValue*)
{
    *result = MakeString("");
    if (ISteamApps* apps = Steam_Interface(SteamApi.apps))
        AnswerText(result, apps->GetAvailableGameLanguages());
}

// ---------------------------------------------------------------------------
// Overlay
// ---------------------------------------------------------------------------

void F_SteamActivateOverlay(ScriptValue* result, CInstance*, CInstance*, int argc, ScriptValue* args)
{
    // The page goes through TruncateToInt32 and not the rounding SteamArg_Int, so 1.9 selects page
    // 1 where rounding would select 2.
    if (SteamBuiltin_Begin(result, argc, args, {R}))
        SetReal(result, SteamFriends_ActivateOverlay(TruncateToInt32(args[0].real)));
}

void F_SteamIsOverlayEnabled(ScriptValue* result, CInstance*, CInstance*, int argc, ScriptValue* args)
{
    if (!SteamBuiltin_Begin(result, argc, args, {}))
        return;
    if (ISteamUtils* utils = Steam_Interface(SteamApi.utils))
        SetReal(result, utils->IsOverlayEnabled() ? 1.0 : 0.0);
}

void F_SteamIsOverlayActivated(ScriptValue* result, CInstance*, CInstance*, int argc, ScriptValue* args)
{
    if (SteamBuiltin_Begin(result, argc, args, {}))
        SetReal(result, SteamFriends_OverlayShown());
}

void F_SteamActivateOverlayBrowser(ScriptValue* result, CInstance*, CInstance*, int argc, ScriptValue* args)
{
    if (!SteamBuiltin_Begin(result, MakeReal(0.0), argc, args, {S}))
        return;
    if (ISteamFriends* friends = Steam_Interface(SteamApi.friends)) {
        friends->ActivateGameOverlayToWebPage(SteamArg_Text(args[0]));
        // The library call returns nothing, so 1 means that the request was handed over, not that
        // the page opened. The same holds for the user and store variants below.
        SetReal(result, 1.0);
    }
}

void F_SteamActivateOverlayUser(ScriptValue* result, CInstance*, CInstance*, int argc, ScriptValue* args)
{
    if (!SteamBuiltin_Begin(result, MakeReal(0.0), argc, args, {S, I}))
        return;
    if (ISteamFriends* friends = Steam_Interface(SteamApi.friends)) {
        friends->ActivateGameOverlayToUser(SteamArg_Text(args[0]), SteamArg_U64(args[1]));
        SetReal(result, 1.0);
    }
}

void F_SteamActivateOverlayStore(ScriptValue* result, CInstance*, CInstance*, int argc, ScriptValue* args)
{
    if (!SteamBuiltin_Begin(result, MakeReal(0.0), argc, args, {R}))
        return;
    if (ISteamFriends* friends = Steam_Interface(SteamApi.friends)) {
        // The app number is truncated like the overlay page above, then converted to the library's
        // unsigned id type.
        friends->ActivateGameOverlayToStore(static_cast<AppId_t>(TruncateToInt32(args[0].real)), 0);
        SetReal(result, 1.0);
    }
}

// ---------------------------------------------------------------------------
// Screenshots
// ---------------------------------------------------------------------------

void F_SteamIsScreenshotRequested(ScriptValue* result, CInstance*, CInstance*, int argc, ScriptValue* args)
{
    if (SteamBuiltin_Begin(result, argc, args, {}))
        SetReal(result, SteamScreenshots_TakeRequested());
}

void F_SteamSendScreenshot(ScriptValue* result, CInstance*, CInstance*, int argc, ScriptValue* args)
{
    // The two sizes are rounded to integers before the module sees them, so 639.8 is sent as 640.
    if (SteamBuiltin_Begin(result, argc, args, {S, R, R}))
        SetReal(result, SteamScreenshots_Send(SteamArg_Text(args[0]), SteamArg_Int(args[1]), SteamArg_Int(args[2])));
}

// ---------------------------------------------------------------------------
// Cloud files
// ---------------------------------------------------------------------------

void F_SteamIsCloudEnabledForApp(ScriptValue* result, CInstance*, CInstance*, int argc, ScriptValue* args)
{
    if (!SteamBuiltin_Begin(result, argc, args, {}))
        return;
    // Storage comes from the cloud module and not from Steam_Interface. When it is null the -1
    // stays, which keeps "could not ask" apart from the 0 of a disabled cloud.
    if (ISteamRemoteStorage* storage = SteamCloud_Storage())
        SetReal(result, storage->IsCloudEnabledForApp() ? 1.0 : 0.0);
}

void F_SteamIsCloudEnabledForAccount(ScriptValue* result, CInstance*, CInstance*, int argc, ScriptValue* args)
{
    if (!SteamBuiltin_Begin(result, argc, args, {}))
        return;
    if (ISteamRemoteStorage* storage = SteamCloud_Storage())
        SetReal(result, storage->IsCloudEnabledForAccount() ? 1.0 : 0.0);
}

namespace {

// The quota's total (or free) bytes.
void AnswerQuota(ScriptValue* result, bool total)
{
    ISteamRemoteStorage* storage = SteamCloud_Storage();
    // The caller has already stored -1, so returning here leaves a complete answer.
    if (storage == nullptr)
        return;
    // Both counters start at 0 because the outcome of GetQuota is not looked at: if it writes
    // nothing, the answer is 0 and not an indeterminate value.
    uint64_t totalBytes = 0;
    uint64_t freeBytes = 0;
    storage->GetQuota(&totalBytes, &freeBytes);
    // The library reports both figures in one call and the flag picks one. The conversion to
    // double is exact up to 2^53 bytes.
    SetReal(result, static_cast<double>(total ? totalBytes : freeBytes));
}

} // namespace

void F_SteamGetQuotaTotal(ScriptValue* result, CInstance*, CInstance*, int argc, ScriptValue* args)
{
    if (SteamBuiltin_Begin(result, argc, args, {}))
        AnswerQuota(result, true);
}

void F_SteamGetQuotaFree(ScriptValue* result, CInstance*, CInstance*, int argc, ScriptValue* args)
{
    if (SteamBuiltin_Begin(result, argc, args, {}))
        AnswerQuota(result, false);
}

void F_SteamFilePersisted(ScriptValue* result, CInstance*, CInstance*, int argc, ScriptValue* args)
{
    if (!SteamBuiltin_Begin(result, argc, args, {S}))
        return;
    if (ISteamRemoteStorage* storage = SteamCloud_Storage())
        SetReal(result, storage->FilePersisted(SteamArg_Text(args[0])) ? 1.0 : 0.0);
}

void F_SteamFileExists(ScriptValue* result, CInstance*, CInstance*, int argc, ScriptValue* args)
{
    if (!SteamBuiltin_Begin(result, argc, args, {S}))
        return;
    // A missing file answers 0, while -1 means that the storage was not reached or the arguments
    // were wrong.
    if (ISteamRemoteStorage* storage = SteamCloud_Storage())
        SetReal(result, storage->FileExists(SteamArg_Text(args[0])) ? 1.0 : 0.0);
}

void F_SteamFileSize(ScriptValue* result, CInstance*, CInstance*, int argc, ScriptValue* args)
{
    if (!SteamBuiltin_Begin(result, argc, args, {S}))
        return;
    if (ISteamRemoteStorage* storage = SteamCloud_Storage())
        SetReal(result, storage->GetFileSize(SteamArg_Text(args[0])));
}

void F_SteamFileDelete(ScriptValue* result, CInstance*, CInstance*, int argc, ScriptValue* args)
{
    if (!SteamBuiltin_Begin(result, argc, args, {S}))
        return;
    if (ISteamRemoteStorage* storage = SteamCloud_Storage())
        SetReal(result, storage->FileDelete(SteamArg_Text(args[0])) ? 1.0 : 0.0);
}

void F_SteamFileWrite(ScriptValue* result, CInstance*, CInstance*, int argc, ScriptValue* args)
{
    if (SteamBuiltin_Begin(result, argc, args, {S, S, R}))
        SetReal(result, SteamCloud_FileWrite(SteamArg_Text(args[0]), SteamArg_Text(args[1]), SteamArg_Int(args[2])));
}

void F_SteamFileWriteFile(ScriptValue* result, CInstance*, CInstance*, int argc, ScriptValue* args)
{
    if (SteamBuiltin_Begin(result, argc, args, {S, S}))
        SetReal(result, SteamCloud_FileWriteFile(SteamArg_Text(args[0]), SteamArg_Text(args[1])));
}

void F_SteamFileRead(ScriptValue* result, CInstance*, CInstance*, int argc, ScriptValue* args)
{
    // The string returned by SteamCloud_FileRead is a temporary that lives until the end of this
    // statement. Its c_str pointer is valid while AnswerText builds the value, but must not be
    // kept in a variable for a later line.
    if (SteamBuiltin_Begin(result, MakeString(""), argc, args, {S}))
        AnswerText(result, SteamCloud_FileRead(SteamArg_Text(args[0])).c_str());
}

void F_SteamFileShare(ScriptValue* result, CInstance*, CInstance*, int argc, ScriptValue* args)
{
    if (SteamBuiltin_Begin(result, argc, args, {S}))
        SetReal(result, SteamCloud_FileShare(SteamArg_Text(args[0])));
}

void F_SteamPublishWorkshopFile(ScriptValue* result, CInstance*, CInstance*, int argc, ScriptValue* args)
{
    // All four texts are required and are passed on in script order; leaving one out fails the
    // exact count check and the answer stays -1.
    if (SteamBuiltin_Begin(result, argc, args, {S, S, S, S}))
        SetReal(result, SteamCloud_PublishWorkshopFile(SteamArg_Text(args[0]), SteamArg_Text(args[1]),
                                                       SteamArg_Text(args[2]), SteamArg_Text(args[3])));
}
