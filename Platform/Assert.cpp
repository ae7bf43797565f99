/*
 * Sends failed checks to one replaceable handler, whose pointer is never null and so is called
 * untested.
 */
#include "Platform/Assert.h"

#include <cstdio>
#include <cstdlib>

namespace {

void DefaultAssertHandler(const char* file, int line, const char* expression)
{
    std::fprintf(stderr, "ENGINE_ASSERT failed: %s (%s:%d)\n", expression, file, line);
    std::fflush(stderr);
    std::abort();
}

AssertHandler g_assertHandler = DefaultAssertHandler;

} // namespace

AssertHandler Engine_SetAssertHandler(AssertHandler handler)
{
    AssertHandler old = g_assertHandler;
    g_assertHandler = handler ? handler : DefaultAssertHandler;
    return old;
}

void Engine_AssertFailed(const char* file, int line, const char* expression)
{
    // If an installed handler returns, execution carries on after the failed check; the default
    // one aborts.
    g_assertHandler(file, line, expression);
}
