// Steam friends, the overlay and screenshots: persona names (another
// user's name may arrive later, as a Steam event), the overlay's pages and
// whether it is shown, and screenshots the game supplies itself when the
// user presses Steam's screenshot key.
//
// Main thread only; every routine below does nothing while the layer is
// off and then answers the built-in's default.
#pragma once

#include <cstdint>

/// Start-up of the screenshots: the requested flag clear, and the library
/// told that the game takes its screenshots itself.
void SteamScreenshots_Start();
void SteamScreenshots_Stop();
/// steam_is_screenshot_requested: 1 once per request (the flag cleared),
/// else 0 (-1 off).
int32_t SteamScreenshots_TakeRequested();
/// steam_send_screenshot: the file (save area first, then the game's
/// folder) handed to the library; its screenshot handle, or -1 when the
/// file is in neither (logged) or the layer is off.
double SteamScreenshots_Send(const char* file, int32_t width, int32_t height);

/// Start-up of friends and the overlay: the overlay-shown flag clear.
void SteamFriends_Start();
/// Shut-down: the overlay callback and every persona listener removed.
void SteamFriends_Stop();
/// steam_is_overlay_activated: 1 while the overlay is shown, else 0 (-1
/// off).
int32_t SteamFriends_OverlayShown();
/// steam_activate_overlay: pages 0 "Friends" to 5 "Achievements" open the
/// overlay there and answer 1; any other page answers 0 (-1 off).
int32_t SteamFriends_ActivateOverlay(int32_t page);
/// steam_get_user_persona_name: the id of the "user_persona_name" event
/// that brings the name (0 off). A name that must be fetched is posted when
/// the user's persona change arrives.
int32_t SteamFriends_UserPersonaName(uint64_t steamId);
/// Persona requests still waiting for their user's persona change.
int32_t SteamFriends_ListenerCount();
