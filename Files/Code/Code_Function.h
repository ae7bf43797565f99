// The built-in function table and its calling forms.
#pragma once

/// Name of the built-in being called: every call sets it before the routine
/// runs, and the argument readers and value conversions print it in their
/// messages.
extern const char* CurrentBuiltinName;
