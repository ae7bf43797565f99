// Checks of the engine's own invariants. A failed check is a bug in the
// engine (never a script mistake, which takes the runtime's error path):
// it goes to an overridable handler and stays on in every build.
#pragma once

/// Signature of the handler called when an ENGINE_ASSERT fails.
using AssertHandler = void (*)(const char* file, int line, const char* expression);

/// Installs a handler for failed checks; null restores the default, which
/// prints the location to standard error and aborts. Returns the old one.
AssertHandler Engine_SetAssertHandler(AssertHandler handler);

/// Called by ENGINE_ASSERT; not for direct use.
void Engine_AssertFailed(const char* file, int line, const char* expression);

#define ENGINE_ASSERT(cond) ((cond) ? (void)0 : Engine_AssertFailed(__FILE__, __LINE__, #cond))
