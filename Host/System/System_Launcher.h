// Handing a web address to the desktop: the user's default program for it
// is started through xdg-open with an argument vector (never a shell), and
// nobody waits for it.
#pragma once

#include <string>
#include <vector>

/// What starts a program for an address: answers true once the program was
/// started. Tests install a spy that records the argument vector.
using SystemLauncher = bool (*)(const std::vector<std::string>& arguments);

/// Starts `xdg-open address` and lets it run on its own. False when the
/// program could not be started. The address is one argument whatever it
/// holds; callers check its scheme first.
bool System_OpenAddress(const std::string& address);

/// Replaces the launcher (null: the real one, which starts the program and
/// detaches from it).
void System_SetLauncher(SystemLauncher launcher);
