/*
 * Keeps three pieces of state for the game: a screenshot-request flag, an overlay-shown flag and a
 * list of pending persona-name listeners. The library's callbacks set them while Steam_Tick runs,
 * and the game reads them by polling between ticks. The callback objects exist from the Start
 * routines to the Stop routines, so a null pointer there also means "off". A persona name travels
 * as a Steam event: posted at once if the library has it, otherwise by a listener that removes
 * itself.
 */
#include "Files/Steam/Steam_Friends.h"

#include "Files/Code/Code_Console.h"
#include "Files/Steam/Steam_Callback.h"
#include "Files/Steam/Steam_Event.h"
#include "Files/Steam/Steam_Main.h"
#include "Files/Storage/Storage_LoadSave.h"

#include <iterator>
#include <list>
#include <memory>
#include <string>

namespace {

ISteamFriends* Friends()
{
    return Steam_Interface(SteamApi.friends);
}

// ---------------------------------------------------------------------------
// Screenshots
// ---------------------------------------------------------------------------

class ScreenshotCallbacks
{
public:
    ScreenshotCallbacks() : m_requested(this, &ScreenshotCallbacks::OnRequested, STEAM_CALLBACK_SCREENSHOT_REQUESTED) {}

    // Stays set until SteamScreenshots_TakeRequested clears it, so two requests between two polls
    // count as one.
    bool requested = false;

private:
    void OnRequested(ScreenshotRequested_t*) { requested = true; }

    SteamCallback<ScreenshotCallbacks, ScreenshotRequested_t> m_requested;
};

std::unique_ptr<ScreenshotCallbacks> g_screenshots;

// ---------------------------------------------------------------------------
// Friends and the overlay
// ---------------------------------------------------------------------------

class CSteamFriendsCallbacks
{
public:
    CSteamFriendsCallbacks()
        : m_overlay(this, &CSteamFriendsCallbacks::OnOverlay, STEAM_CALLBACK_GAME_OVERLAY_ACTIVATED)
    {}

    bool overlayShown = false;

private:
    void OnOverlay(GameOverlayActivated_t* record)
    {
        overlayShown = record->active != 0;
        DebugConsole->Output(overlayShown ? "Steam overlay now active\n" : "Steam overlay now inactive\n");
    }

    SteamCallback<CSteamFriendsCallbacks, GameOverlayActivated_t> m_overlay;
};

std::unique_ptr<CSteamFriendsCallbacks> g_friends;

class CPersonaStateChangeListener;
// Owns the pending listeners. It is declared ahead of the class because OnChange looks up and
// erases its own entry here.
std::list<std::unique_ptr<CPersonaStateChangeListener>> g_listeners;

// One outstanding persona-name request: waits for its user's persona
// change, posts the name with the request's id and goes.
class CPersonaStateChangeListener
{
public:
    CPersonaStateChangeListener(int32_t id, uint64_t steamId)
        : m_id(id), m_steamId(steamId),
          m_change(this, &CPersonaStateChangeListener::OnChange, STEAM_CALLBACK_PERSONA_STATE_CHANGE)
    {}

private:
    void OnChange(PersonaStateChange_t* record)
    {
        // The callback reports persona changes of other users too, so each listener lets through
        // just its own. Two requests for the same user have two listeners, and each posts under
        // its own id.
        if (record->steamId != m_steamId)
            return;
        ISteamFriends* friends = SteamApi.friends();
        // The event is posted before the listener is erased, because the erase frees m_id and
        // m_steamId. Nothing may touch this object after it.
        SteamEvent_PostPersonaName(m_id, friends != nullptr ? friends->GetFriendPersonaName(m_steamId) : nullptr,
                                   m_steamId);
        // Unregisters and deletes this listener.
        std::erase_if(g_listeners, [this](const auto& listener) { return listener.get() == this; });
    }

    int32_t m_id;
    uint64_t m_steamId;
    SteamCallback<CPersonaStateChangeListener, PersonaStateChange_t> m_change;
};

// Indexed by the script's page number, so the order is part of the built-in's contract.
constexpr const char* OVERLAY_PAGES[] = {"Friends",  "Community",         "Players",
                                         "Settings", "OfficialGameGroup", "Achievements"};

} // namespace

void SteamScreenshots_Start()
{
    g_screenshots = std::make_unique<ScreenshotCallbacks>();
    // Asks the entry point directly: Steam_Init sets the initialised flag after the modules have
    // started, so Steam_Interface would still give null here.
    if (ISteamScreenshots* screenshots = SteamApi.screenshots())
        screenshots->HookScreenshots(true);
}

void SteamScreenshots_Stop()
{
    g_screenshots.reset();
}

int32_t SteamScreenshots_TakeRequested()
{
    if (!Steam_IsInitialised() || g_screenshots == nullptr)
        return -1;
    // Read and clear together: after one request the first poll answers 1 and the next answers 0.
    const bool requested = g_screenshots->requested;
    g_screenshots->requested = false;
    return requested ? 1 : 0;
}

double SteamScreenshots_Send(const char* file, int32_t width, int32_t height)
{
    ISteamScreenshots* screenshots = Steam_Interface(SteamApi.screenshots);
    if (screenshots == nullptr)
        return -1.0;
    const std::string path = FindReadPath(file);
    if (path.empty()) {
        DebugConsole->Output("steam_send_screenshot: failed to find file %s\n", file != nullptr ? file : "");
        return -1.0;
    }
    // The null argument means no thumbnail file is supplied. The handle is a 32-bit number, which
    // a double holds exactly.
    return screenshots->AddScreenshotToLibrary(path.c_str(), nullptr, width, height);
}

void SteamFriends_Start()
{
    g_friends = std::make_unique<CSteamFriendsCallbacks>();
}

void SteamFriends_Stop()
{
    // Drops requests that are still waiting, without posting their events. This must happen while
    // the library is loaded, since the listeners unregister through it.
    g_listeners.clear();
    g_friends.reset();
}

int32_t SteamFriends_OverlayShown()
{
    if (!Steam_IsInitialised() || g_friends == nullptr)
        return -1;
    return g_friends->overlayShown ? 1 : 0;
}

int32_t SteamFriends_ActivateOverlay(int32_t page)
{
    if (!Steam_IsInitialised())
        return -1;
    ISteamFriends* friends = Friends();
    // With six pages, 5 passes while 6 and -1 are turned away. The cast keeps the comparison
    // signed.
    if (friends == nullptr || page < 0 || page >= static_cast<int32_t>(std::size(OVERLAY_PAGES)))
        return 0;
    friends->ActivateGameOverlay(OVERLAY_PAGES[page]);
    return 1;
}

int32_t SteamFriends_UserPersonaName(uint64_t steamId)
{
    ISteamFriends* friends = Friends();
    if (friends == nullptr)
        return 0;
    // True means the name is still being fetched; the second argument asks for the name without
    // the avatar. Registering the listener after the request loses nothing, because callbacks
    // arrive only inside Steam_Tick.
    if (friends->RequestUserInformation(steamId, true)) {
        const int32_t id = SteamEvent_TakeRequestId();
        g_listeners.push_back(std::make_unique<CPersonaStateChangeListener>(id, steamId));
        return id;
    }
    return SteamEvent_PostKnownPersonaName(friends->GetFriendPersonaName(steamId), steamId);
}

int32_t SteamFriends_ListenerCount()
{
    return static_cast<int32_t>(g_listeners.size());
}
