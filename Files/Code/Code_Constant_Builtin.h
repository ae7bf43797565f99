// The built-in constants of the script language as one data table, in the
// order they are registered.
#pragma once

#include <span>

/// One built-in constant: every one is a Real.
struct BuiltinConstant
{
    const char* name;
    double value;
    /// Registered only while external DLL calls are allowed
    /// (RunSettings.NoExternalDlls not set when the table is built).
    bool externalDlls = false;
};

/// Every built-in constant in registration order (dll_cdecl and
/// dll_stdcall included; the table decides which of them to register).
std::span<const BuiltinConstant> Code_Constant_Builtins();

/// The platform's constants (os_*, device_*, browser_*, ...), in their
/// registration order, which follows the table above.
std::span<const BuiltinConstant> Code_Constant_PlatformBuiltins();
