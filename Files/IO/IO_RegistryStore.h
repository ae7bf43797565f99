// The registry store: named texts kept in memory for the run. Nothing is
// read from or written to the system or the disk; the values are gone when
// the program ends. Names compare ignoring letter case (ASCII), the first
// entry of a name is the one that counts, and no name is added twice.
// Main thread only.
#pragma once

/// The value stored under `name`: its text, or null when the name has no
/// entry or its entry has no value yet (a null name: null).
const char* RegistryStore_Read(const char* name);

/// Whether an entry of that name exists.
bool RegistryStore_Contains(const char* name);

/// Stores a copy of `value` (null: no value) under `name`, adding the entry
/// after the others when the name is new. A null name does nothing.
void RegistryStore_Write(const char* name, const char* value);

/// Forgets every entry (the end of the program; tests).
void RegistryStore_Clear();
