/*
 * Wraps dlopen, dlsym and dlclose behind an opaque handle, reporting a null result together with
 * whatever errno holds.
 */
#include "Host/Steam/Steam_Library.h"

#include <cerrno>
#include <dlfcn.h>

SteamLibraryHandle* SteamLibrary_Open(const char* name, int* error)
{
    // A successful or failing dlopen need not set errno, so a code left by earlier work is cleared
    // first.
    errno = 0;
    dlerror();
    // Local binding: the library's names never stand in for the engine's.
    void* library = dlopen(name, RTLD_NOW | RTLD_LOCAL);
    *error = library != nullptr ? 0 : errno;
    return static_cast<SteamLibraryHandle*>(library);
}

void* SteamLibrary_Find(SteamLibraryHandle* library, const char* symbol, int* error)
{
    errno = 0;
    dlerror();
    void* address = dlsym(library, symbol);
    *error = address != nullptr ? 0 : errno;
    return address;
}

void SteamLibrary_Close(SteamLibraryHandle* library)
{
    if (library != nullptr)
        dlclose(library);
}
