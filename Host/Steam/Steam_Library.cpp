#include "Host/Steam/Steam_Library.h"

#include <cerrno>
#include <dlfcn.h>
#include <string>

namespace {

std::string g_lastError;

void NoteError()
{
    const char* text = dlerror();
    g_lastError = text != nullptr ? text : "";
}

} // namespace

SteamLibraryHandle* SteamLibrary_Open(const char* name, int* error)
{
    errno = 0;
    dlerror();
    // Local binding: the library's names never stand in for the engine's.
    void* library = dlopen(name, RTLD_NOW | RTLD_LOCAL);
    *error = library != nullptr ? 0 : errno;
    if (library == nullptr)
        NoteError();
    return static_cast<SteamLibraryHandle*>(library);
}

void* SteamLibrary_Find(SteamLibraryHandle* library, const char* symbol, int* error)
{
    errno = 0;
    dlerror();
    void* address = dlsym(library, symbol);
    *error = address != nullptr ? 0 : errno;
    if (address == nullptr)
        NoteError();
    return address;
}

void SteamLibrary_Close(SteamLibraryHandle* library)
{
    if (library != nullptr)
        dlclose(library);
}

const char* SteamLibrary_LastError()
{
    return g_lastError.c_str();
}
