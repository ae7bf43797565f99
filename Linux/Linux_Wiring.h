// The one place that wires the engine for the program: each service record
// that a lower module owns is filled here with the routines of the modules
// above it (the step calling drawing, the window calling input, the file
// built-ins reaching the save system). The modules keep their install
// routines; only this file decides that they all run, and in which order.
// No slot is ever empty: a record starts with its module's null back ends
// (no sound card, headless, no network), so callers never test a slot.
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

/// Puts every record in ServiceTables() back to its null back ends (what a
/// default-made record holds: each slot does its module's "nothing there"),
/// the wiring of a run without the modules above.
void UnwireEngine();
