// What the operating system tells about the machine and the user: the
// kernel's version, the machine's identity, the user's locale, whether a
// network connection is up, and the priority of the calling thread.
#pragma once

#include <cstdint>
#include <string>

/// The running kernel's version as major × 65536 + minor (from uname), or
/// -1 when it cannot be read.
int32_t System_KernelVersion();

/// The machine's identity: the text of /etc/machine-id (32 hex digits)
/// without its line end; empty when the file is missing or empty.
std::string System_MachineId();

/// The user's locale name as the environment gives it for messages (the
/// first of LC_ALL, LC_MESSAGES and LANG that is set and not empty), for
/// example "da_DK.UTF-8"; empty when none is set.
std::string System_LocaleName();

/// True when a network interface other than loopback is up and running
/// with an address.
bool System_NetworkConnected();

/// Sets the calling thread's scheduling niceness (-20 most favoured to 19
/// least). False when the system refused (raising it needs privileges).
bool System_SetNiceness(int32_t niceness);
