/*
 * Owns the connection to the Steam library: the loaded handle, the table of entry points in
 * SteamApi and the state flags in g_steam. Steam_Init writes the id file, loads and starts the
 * library, then starts the service modules; Steam_Shutdown undoes this with the modules first,
 * because their callbacks unregister through the library. Between the two, Steam_Tick runs the
 * library's callbacks. The second half keeps every live call-result object in a linked list, so
 * that shut-down can delete those whose answer has not come.
 */
#include "Files/Steam/Steam_Main.h"

#include "Files/Code/Code_Console.h"
#include "Files/GameData/GameData_Header.h"
#include "Files/Steam/Steam_Callback.h"
#include "Files/Steam/Steam_Cloud.h"
#include "Files/Steam/Steam_Friends.h"
#include "Files/Steam/Steam_UserStats.h"
#include "Files/Steam/Steam_Workshop.h"
#include "Host/Steam/Steam_Library.h"
#include "Host/System/System.h"

#include <cstdio>
#include <string>

SteamSettingsRecord SteamSettings;
SteamEntryPoints SteamApi;

namespace {

// The module state: one for the process.
struct SteamState
{
    bool initialised = false;
    // Blocks further start attempts until Steam_NewRun resets the state.
    bool startupFailed = false;
    const char* failureText = nullptr;
    SteamLibraryHandle* library = nullptr;
    // Set by any failing Resolve and never cleared by a succeeding one, so one test after the last
    // lookup covers them all.
    bool lookupFailed = false;
    int32_t appId = 0;
};
SteamState g_steam;

// The library's warnings, written as they come, one line each.
void WarningHook(int, const char* text)
{
    DebugConsole->Output("%s\n", text != nullptr ? text : "");
}

// The template parameter gives each address the function type of its table field. A missing name
// stores null and lets the caller go on, so the log lists all missing functions and not just the
// first.
template <class Pointer> void Resolve(Pointer* entry, const char* name)
{
    int error = 0;
    void* address = SteamLibrary_Find(g_steam.library, name, &error);
    if (address == nullptr) {
        DebugConsole->Output("ERROR: Failed to find function %s error %d\n", name, error);
        g_steam.lookupFailed = true;
    }
    *entry = reinterpret_cast<Pointer>(address);
}

void Unload()
{
    // The table is emptied before the library closes, so no pointer into unloaded code remains;
    // the wrappers below test these pointers for null.
    SteamApi = SteamEntryPoints{};
    SteamLibrary_Close(g_steam.library);
    g_steam.library = nullptr;
}

void WriteAppIdFile(int32_t appId)
{
    std::string folder = SteamSettings.appIdFolder.empty() ? System_ProgramFolder() : SteamSettings.appIdFolder;
    // Trailing slashes go so that the join adds exactly one: "/games/demo//" becomes
    // "/games/demo/steam_appid.txt", and "/" becomes "/steam_appid.txt".
    while (!folder.empty() && folder.back() == '/')
        folder.pop_back();
    const std::string path = folder + "/steam_appid.txt";
    DebugConsole->Output("steamfile:%s\n", path.c_str());
    std::FILE* file = std::fopen(path.c_str(), "wb");
    // Not fatal: start-up goes on and SteamAPI_Init decides.
    if (file == nullptr) {
        DebugConsole->Output("Failed to open %s\n", path.c_str());
        return;
    }
    std::fprintf(file, "%d", appId);
    std::fclose(file);
}

} // namespace

// On a failed lookup the library stays open and SteamApi is partly filled, so the caller has to
// call Unload, as Steam_Init does.
bool LoadSteamApi()
{
    int error = 0;
    g_steam.library = SteamLibrary_Open(SteamSettings.libraryName.c_str(), &error);
    if (g_steam.library == nullptr) {
        DebugConsole->Output("ERROR: Failed to load steam_api.dll error %d\n", error);
        g_steam.failureText = "Error loading steam_api.dll";
        return false;
    }
    g_steam.lookupFailed = false;
    Resolve(&SteamApi.init, "SteamAPI_Init");
    Resolve(&SteamApi.runCallbacks, "SteamAPI_RunCallbacks");
    Resolve(&SteamApi.shutdown, "SteamAPI_Shutdown");
    Resolve(&SteamApi.apps, "SteamApps");
    Resolve(&SteamApi.client, "SteamClient");
    Resolve(&SteamApi.friends, "SteamFriends");
    Resolve(&SteamApi.remoteStorage, "SteamRemoteStorage");
    Resolve(&SteamApi.screenshots, "SteamScreenshots");
    Resolve(&SteamApi.user, "SteamUser");
    Resolve(&SteamApi.userStats, "SteamUserStats");
    Resolve(&SteamApi.utils, "SteamUtils");
    Resolve(&SteamApi.ugc, "SteamUGC");
    Resolve(&SteamApi.registerCallback, "SteamAPI_RegisterCallback");
    Resolve(&SteamApi.unregisterCallback, "SteamAPI_UnregisterCallback");
    Resolve(&SteamApi.registerCallResult, "SteamAPI_RegisterCallResult");
    Resolve(&SteamApi.unregisterCallResult, "SteamAPI_UnregisterCallResult");
    if (!g_steam.lookupFailed)
        return true;
    g_steam.failureText = "Failed to find steam api functions";
    return false;
}

void Steam_Init()
{
    if (g_steam.initialised || g_steam.startupFailed) {
        DebugConsole->Output("Steam already initialised\n");
        return;
    }
    // The header field is the signed 32-bit id.
    const auto appId = static_cast<int32_t>(GameHeader.steamAppId);
    // Returns before any state changes, so neither flag is set. A field with all 32 bits set reads
    // as -1 and ends here.
    if (appId <= 0)
        return;
    g_steam.appId = appId;
    g_steam.failureText = nullptr;
    // Must come before SteamAPI_Init, which can take the application id from this file.
    WriteAppIdFile(appId);
    DebugConsole->Output("Steam_Init\n");
    bool started = LoadSteamApi();
    // The order of the test matters: init may be null when loading failed.
    if (started && !SteamApi.init()) {
        DebugConsole->Output("SteamAPI_Init() failed\n");
        g_steam.failureText = "Steam must be running to play this game (SteamAPI_Init() failed)";
        started = false;
    }
    if (!started) {
        g_steam.startupFailed = true;
        if (g_steam.failureText != nullptr)
            DebugConsole->Output("SteamInit failed: %s\n", g_steam.failureText);
        Unload();
        return;
    }
    if (ISteamClient* client = SteamApi.client(); client != nullptr)
        client->SetWarningMessageHook(WarningHook);
    // The service modules, in their order.
    SteamUserStats_Start();
    SteamCloud_Start();
    SteamScreenshots_Start();
    SteamFriends_Start();
    SteamWorkshop_Start();
    // Set last, so Steam_Interface gives null throughout the module start-up above; the Start
    // routines therefore call SteamApi's entry points directly.
    g_steam.initialised = true;
}

bool Steam_IsInitialised()
{
    return g_steam.initialised;
}

int32_t Steam_AppId()
{
    return g_steam.appId;
}

AppId_t Steam_RunningAppId()
{
    // Tests the entry point and not the initialised flag; Unload nulls the table, so this gives 0
    // after shut-down.
    ISteamUtils* utils = SteamApi.utils != nullptr ? SteamApi.utils() : nullptr;
    return utils != nullptr ? utils->GetAppID() : 0;
}

bool Steam_UserLoggedOn()
{
    ISteamUser* user = SteamApi.user != nullptr ? SteamApi.user() : nullptr;
    return user != nullptr && user->BLoggedOn();
}

void Steam_Tick()
{
    if (!g_steam.initialised)
        return;
    SteamApi.runCallbacks();
    // Callbacks may not end the layer, but a handler that did would leave
    // nothing to store into.
    if (g_steam.initialised)
        SteamUserStats_Tick();
}

void Steam_Shutdown()
{
    if (!g_steam.initialised)
        return;
    DebugConsole->Output("Steam_Shutdown\n");
    // The modules stop while the entry points still work, since destroying their callback objects
    // unregisters them from the library.
    SteamUserStats_Stop();
    SteamCloud_Stop();
    SteamScreenshots_Stop();
    SteamFriends_Stop();
    SteamWorkshop_Stop();
    // Results still awaited never come now.
    SteamCallResultBase::DeleteAll();
    SteamApi.shutdown();
    // startupFailed stays false here, so a later Steam_Init may start the layer again. The
    // application id is kept too, and Steam_AppId goes on reporting it.
    g_steam.initialised = false;
    Unload();
}

void Steam_NewRun()
{
    // Resetting a running layer would lose the library handle and leave the modules started, so
    // the call is ignored then.
    if (g_steam.initialised)
        return;
    g_steam = SteamState{};
}

void Steam_RegisterCallback(CCallbackBase* callback, int32_t callbackId)
{
    // Written even when the layer is off; the registered flag is set only after the library has
    // been told.
    callback->callbackId = callbackId;
    if (SteamApi.registerCallback == nullptr)
        return;
    SteamApi.registerCallback(callback, callbackId);
    callback->flags |= CCallbackBase::FLAG_REGISTERED;
}

void Steam_UnregisterCallback(CCallbackBase* callback)
{
    if (SteamApi.unregisterCallback != nullptr)
        SteamApi.unregisterCallback(callback);
    callback->flags &= static_cast<uint8_t>(~CCallbackBase::FLAG_REGISTERED);
}

void Steam_RegisterCallResult(CCallbackBase* callback, SteamAPICall_t call)
{
    if (SteamApi.registerCallResult == nullptr)
        return;
    SteamApi.registerCallResult(callback, call);
    callback->flags |= CCallbackBase::FLAG_REGISTERED;
}

void Steam_UnregisterCallResult(CCallbackBase* callback, SteamAPICall_t call)
{
    if (SteamApi.unregisterCallResult != nullptr)
        SteamApi.unregisterCallResult(callback, call);
    callback->flags &= static_cast<uint8_t>(~CCallbackBase::FLAG_REGISTERED);
}

// ---------------------------------------------------------------------------
// Call results
// ---------------------------------------------------------------------------

namespace {

// Head of a doubly linked list threaded through the objects themselves, newest first. The
// constructor links an object in and the destructor takes it out.
SteamCallResultBase* g_liveResults = nullptr;
int32_t g_liveCount = 0;

} // namespace

SteamCallResultBase::SteamCallResultBase()
{
    m_next = g_liveResults;
    if (m_next != nullptr)
        m_next->m_prev = this;
    g_liveResults = this;
    g_liveCount++;
}

SteamCallResultBase::~SteamCallResultBase()
{
    // A nonzero call means the answer is still awaited. Without unregistering, the library would
    // later call into freed memory.
    if (m_call != 0)
        Steam_UnregisterCallResult(this, m_call);
    if (m_prev != nullptr)
        m_prev->m_next = m_next;
    else
        g_liveResults = m_next;
    if (m_next != nullptr)
        m_next->m_prev = m_prev;
    g_liveCount--;
}

void SteamCallResultBase::Bind(SteamAPICall_t call)
{
    // An object awaits one call at a time, so an earlier one is given up first. Binding 0 leaves
    // the object waiting for nothing.
    if (m_call != 0)
        Steam_UnregisterCallResult(this, m_call);
    m_call = call;
    if (call != 0)
        Steam_RegisterCallResult(this, call);
}

void SteamCallResultBase::Run(void* record, bool ioFailure, SteamAPICall_t call)
{
    // Ignores an answer to a call this object has since replaced, and any answer while it is
    // unbound.
    if (call != m_call || call == 0)
        return;
    // The binding is cleared before delivery because the handler may bind a new call, as a retried
    // board search does, or delete itself. For the same reason nothing may follow Deliver.
    m_call = 0;
    flags &= static_cast<uint8_t>(~FLAG_REGISTERED);
    Deliver(record, ioFailure);
}

void SteamCallResultBase::DeleteAll()
{
    // Each delete moves the head on through the destructor, so the loop ends when the list is
    // empty. It requires every live object to have been made with new.
    while (g_liveResults != nullptr)
        delete g_liveResults;
}

int32_t SteamCallResultBase::LiveCount()
{
    return g_liveCount;
}
