// Steam Cloud files and the older workshop publishing.
//
// Cloud files are written, read, deleted and shared by name in the user's
// cloud space. Publishing shares a cloud file (and its preview, when one is
// named), and once every share has succeeded publishes them as one
// workshop item: idle -> sharing -> publishing -> idle, a failed share
// going back to idle. Shares and publishing report their outcome in the
// log only.
//
// Main thread only; every routine below does nothing while the layer is
// off and then answers the built-in's default.
#pragma once

#include "Host/Steam/Steam_Api.h"

#include <cstdint>
#include <string>

/// Start-up: publishing idle.
void SteamCloud_Start();
/// Shut-down: a pending publish result unbound, the kept texts freed.
void SteamCloud_Stop();

/// The remote-storage interface while the layer is up, else null.
ISteamRemoteStorage* SteamCloud_Storage();

/// steam_file_write: forgets the file, writes the first `size` bytes of
/// `text` (never more than the text holds) and marks it for every
/// platform; 1 when written, else 0 (-1 off).
int32_t SteamCloud_FileWrite(const char* name, const char* text, int32_t size);
/// steam_file_write_file: the local file (save area first, then the game's
/// folder) written whole under `name`; 1 when written, else 0 (-1 off).
int32_t SteamCloud_FileWriteFile(const char* name, const char* localFile);
/// steam_file_read: the file's contents as text, up to the first zero
/// byte; empty when it is missing, empty or not read whole.
std::string SteamCloud_FileRead(const char* name);
/// steam_file_share: 1 when the share was started, else 0 (-1 off).
int32_t SteamCloud_FileShare(const char* name);
/// steam_publish_workshop_file: 1 when publishing was started, else 0
/// (-1 off). An empty preview name publishes the file alone.
int32_t SteamCloud_PublishWorkshopFile(const char* file, const char* preview, const char* title,
                                       const char* description);
/// True from a publish's start until its result (or a failed share).
bool SteamCloud_PublishInProgress();
