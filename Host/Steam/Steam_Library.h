// Loading the Steam client library at run time: open it, find its entry
// points by name, close it. Behind this header stands dlopen/dlsym.
#pragma once

/// An open library; null when none.
struct SteamLibraryHandle;

/// Opens the library `name`: a bare file name goes through the system's
/// library search, a name with a '/' is opened as that path. Null on
/// failure, with the system's error code in `*error` (0 when it gave none).
SteamLibraryHandle* SteamLibrary_Open(const char* name, int* error);

/// The address of the entry point `symbol`, or null with the system's error
/// code in `*error` (0 when it gave none).
void* SteamLibrary_Find(SteamLibraryHandle* library, const char* symbol, int* error);

/// Closes the library (null is ignored).
void SteamLibrary_Close(SteamLibraryHandle* library);
