// The one place that wires the engine for the program: each service record
// that a lower module owns is filled here with the routines of the modules
// above it (the step calling drawing, the window calling input, the file
// built-ins reaching the save system). The modules keep their install
// routines; only this file decides that they all run, and in which order.
#pragma once

#include <cstddef>
#include <vector>

/// Fills every service record for a run of the program. Run once at
/// start-up, before any module is initialised; running it again changes
/// nothing.
void WireEngine();

/// One service record as the wiring check sees it: its routine slots in
/// declaration order.
struct ServiceTable
{
    const char* name;
    const void* slots;
    size_t count;
};

/// Every record WireEngine fills. Hooks that a debugger or a recording
/// attaches while it lasts are not wiring and are not listed.
std::vector<ServiceTable> ServiceTables();

/// Empties every record in ServiceTables(): the state before WireEngine.
void UnwireEngine();
