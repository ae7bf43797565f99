/*
 * Opens, searches and closes shared libraries through the dl functions. A HostLibrary pointer is
 * dlopen's own handle under another type, so it is never dereferenced.
 */
#include "Host/Library/Library_Loader.h"

#include <cstring>
#include <dlfcn.h>

HostLibrary* HostLibrary_Open(const char* path)
{
    if (path == nullptr || std::strchr(path, '/') == nullptr)
        return nullptr;
    return static_cast<HostLibrary*>(dlopen(path, RTLD_NOW | RTLD_LOCAL));
}

void* HostLibrary_Find(HostLibrary* library, const char* symbol)
{
    if (library == nullptr || symbol == nullptr)
        return nullptr;
    return dlsym(library, symbol);
}

void HostLibrary_Close(HostLibrary* library)
{
    if (library != nullptr)
        dlclose(library);
}
