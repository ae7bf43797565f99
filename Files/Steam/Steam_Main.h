// The Steam layer: start-up, the per-step tick and shut-down of the
// connection to the Steam client library, which is loaded at run time.
//
// The layer is switched on by the game data: only a positive Steam
// application id in the game-data header starts it. Start-up writes the id
// into "steam_appid.txt" beside the program, loads the library, resolves
// its sixteen entry points, starts it and brings up the service modules.
// Every Steam built-in answers its neutral default while the layer is not
// initialised. A failed start-up is final for the run.
//
// Main thread only; the library's callbacks arrive only inside Steam_Tick.
#pragma once

#include "Host/Steam/Steam_Api.h"

#include <cstdint>
#include <string>

/// Named settings of the Steam layer.
struct SteamSettingsRecord
{
    /// The client library: a bare name goes through the system's library
    /// search, a path is opened as it is.
    std::string libraryName = "libsteam_api.so";
    /// Where "steam_appid.txt" is written; empty: the program's folder.
    std::string appIdFolder;
};
extern SteamSettingsRecord SteamSettings;

/// The entry points of the loaded library (all null while none is loaded).
struct SteamEntryPoints
{
    SteamAPI_Init_t init = nullptr;
    SteamAPI_RunCallbacks_t runCallbacks = nullptr;
    SteamAPI_Shutdown_t shutdown = nullptr;
    SteamApps_t apps = nullptr;
    SteamClient_t client = nullptr;
    SteamFriends_t friends = nullptr;
    SteamRemoteStorage_t remoteStorage = nullptr;
    SteamScreenshots_t screenshots = nullptr;
    SteamUser_t user = nullptr;
    SteamUserStats_t userStats = nullptr;
    SteamUtils_t utils = nullptr;
    SteamUGC_t ugc = nullptr;
    SteamAPI_RegisterCallback_t registerCallback = nullptr;
    SteamAPI_UnregisterCallback_t unregisterCallback = nullptr;
    SteamAPI_RegisterCallResult_t registerCallResult = nullptr;
    SteamAPI_UnregisterCallResult_t unregisterCallResult = nullptr;
};
/// Read by the service modules; valid while the layer is initialised.
extern SteamEntryPoints SteamApi;

/// Starts the layer (see the file comment): a second call, or one after a
/// failed start-up, logs "Steam already initialised" and changes nothing;
/// an application id of 0 or less leaves the layer off without a word.
void Steam_Init();
/// True once start-up completed, until shut-down.
bool Steam_IsInitialised();
/// Loads the library and resolves the entry points; false (logged, the
/// failure text set) when the library or any entry point is missing.
bool LoadSteamApi();
/// Once per game step: the library's callbacks, then a store of changed
/// statistics. Does nothing while the layer is off.
void Steam_Tick();
/// Takes the modules down, shuts the library down and unloads it. Does
/// nothing while the layer is off.
void Steam_Shutdown();
/// A new run: forgets a failed start-up of an earlier run (the layer must
/// be off).
void Steam_NewRun();

/// The running application id that start-up took from the game data.
int32_t Steam_AppId();
/// The running application id as the utilities interface reports it (0
/// when there is none).
AppId_t Steam_RunningAppId();
/// True when the user interface reports the user logged on.
bool Steam_UserLoggedOn();

/// The interface the entry point `accessor` (a member of SteamApi) gives
/// while the layer is initialised; null while it is off.
template <class Accessor> auto Steam_Interface(Accessor accessor) -> decltype(accessor())
{
    return Steam_IsInitialised() && accessor != nullptr ? accessor() : nullptr;
}

/// Engine-side wrappers of the library's registration calls, safe while
/// the layer is off (they then do nothing).
void Steam_RegisterCallback(CCallbackBase* callback, int32_t callbackId);
void Steam_UnregisterCallback(CCallbackBase* callback);
void Steam_RegisterCallResult(CCallbackBase* callback, SteamAPICall_t call);
void Steam_UnregisterCallResult(CCallbackBase* callback, SteamAPICall_t call);
