// Loading a library of native routines at run time for the external
// routines of scripts and extension packages: open it by path, find its
// routines by name, close it. Behind this header stands dlopen/dlsym.
#pragma once

/// An open library; null when none.
struct HostLibrary;

/// Opens the library at `path`, which must hold a '/' (a bare name would go
/// through the system's library search, which is never wanted here). Its
/// symbols are resolved at once and kept local. Null on failure.
HostLibrary* HostLibrary_Open(const char* path);

/// The address of the routine `symbol`, or null.
void* HostLibrary_Find(HostLibrary* library, const char* symbol);

/// Closes the library (null is ignored).
void HostLibrary_Close(HostLibrary* library);
