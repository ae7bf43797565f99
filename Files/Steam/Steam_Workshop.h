// Steam workshop items and queries: creating an item and uploading new
// versions of it, subscriptions, the state of subscribed and installed
// items, content downloads, item details and item queries page by page.
//
// Calls that the library answers later take a request id, answer it at
// once and post a Steam event with the same "id" when the result arrives.
// The install folder of every subscribed item is added to the file layer's
// read whitelist (PathWhitelist.ReadPathList) as one whole absolute folder, so scripts
// can read the item's files by their full paths; a folder the library
// names relatively or with ".." in it is refused and logged.
//
// Main thread only; every routine below does nothing while the layer is
// off and then answers the built-in's default (-1, or the int64 -1 for
// handles).
#pragma once

#include "Host/Steam/Steam_Api.h"

#include <cstdint>

/// Characters of an install folder read at start-up and on installs, and
/// by steam_ugc_get_item_install_info (terminator included).
constexpr uint32_t STEAM_INSTALL_FOLDER_ROOM = 1024;
constexpr uint32_t STEAM_INSTALL_INFO_FOLDER_ROOM = 512;
/// Characters of a download's destination name the event reports.
constexpr int32_t STEAM_DOWNLOAD_NAME_MAX = 1024;

/// Start-up: the item notices' callbacks, "Found %d subscribed items" and
/// every subscribed item's install folder whitelisted.
void SteamWorkshop_Start();
/// Shut-down: the callbacks unregistered.
void SteamWorkshop_Stop();

/// Adds an item's install folder to the read whitelist (a legacy item's
/// "folder" names its file: its folder is taken). False when the item is
/// not installed or the folder is refused.
bool SteamWorkshop_WhitelistItem(PublishedFileId_t item);
/// Adds `folder` (the file's folder when `legacy`) to the read whitelist as
/// a prefix entry ending in '/', unless a prefix entry covers it already.
/// A relative folder or one with a ".." segment is refused and logged.
bool SteamWorkshop_WhitelistFolder(const char* folder, bool legacy);

/// The workshop interface while the layer is up, else null.
ISteamUGC* SteamWorkshop_Ugc();

/// The asynchronous calls: the request id of their event, -1 while the
/// layer is off (or, for the download, when the destination is refused).
int32_t SteamWorkshop_CreateItem(AppId_t consumerApp, int32_t fileType);
int32_t SteamWorkshop_SubmitItemUpdate(UGCUpdateHandle_t update, const char* changeNote);
int32_t SteamWorkshop_SubscribeItem(PublishedFileId_t item);
int32_t SteamWorkshop_UnsubscribeItem(PublishedFileId_t item);
int32_t SteamWorkshop_RequestItemDetails(PublishedFileId_t item, uint32_t maxAgeSeconds);
int32_t SteamWorkshop_SendQuery(UGCQueryHandle_t query);
int32_t SteamWorkshop_Download(UGCHandle_t content, const char* destination);

/// steam_ugc_set_item_tags: 0 without a call when `count` is 0, else the
/// library's 1 or 0.
int32_t SteamWorkshop_SetItemTags(UGCUpdateHandle_t update, const char* const* tags, int32_t count);
/// steam_ugc_set_item_content: the folder looked up in the save area, then
/// in the game's folder; 0 (logged) when in neither.
int32_t SteamWorkshop_SetItemContent(UGCUpdateHandle_t update, const char* folder);
/// steam_ugc_set_item_preview: the file looked up likewise.
int32_t SteamWorkshop_SetItemPreview(UGCUpdateHandle_t update, const char* file);

/// The text of an update status ("unknown" for any status not listed).
const char* SteamWorkshop_StatusText(int32_t status);
/// steam_ugc_get_item_update_progress: fills map `mapId` when it is 0 or
/// more; answers 1.
int32_t SteamWorkshop_UpdateProgress(UGCUpdateHandle_t update, int32_t mapId);
/// steam_ugc_get_subscribed_items: refills list `listId`; answers the count
/// (0, touching nothing, when the id is below 0).
int32_t SteamWorkshop_SubscribedItems(int32_t listId);
/// steam_ugc_get_item_install_info and steam_ugc_get_item_update_info:
/// fill map `mapId` when it is 0 or more; 1 when the information is
/// available, else 0.
int32_t SteamWorkshop_InstallInfo(PublishedFileId_t item, int32_t mapId);
int32_t SteamWorkshop_UpdateInfo(PublishedFileId_t item, int32_t mapId);

/// The query creators: the query handle, or the int64 -1 while off. The
/// plain forms query for the current user (account: the low 32 bits of the
/// user's id) or over all items, creator application 0 and consumer
/// application the running one.
int64_t SteamWorkshop_CreateUserQuery(uint32_t accountId, int32_t listType, int32_t matchType, int32_t sortOrder,
                                      AppId_t creatorApp, AppId_t consumerApp, uint32_t page);
int64_t SteamWorkshop_CreateUserQuery(int32_t listType, int32_t matchType, int32_t sortOrder, uint32_t page);
int64_t SteamWorkshop_CreateAllQuery(int32_t queryType, int32_t matchType, AppId_t creatorApp, AppId_t consumerApp,
                                     uint32_t page);
int64_t SteamWorkshop_CreateAllQuery(int32_t queryType, int32_t matchType, uint32_t page);

/// Adds the item-details keys of `details` to map `mapId`.
void SteamWorkshop_AddItemDetails(int32_t mapId, const SteamUGCDetails_t& details);
