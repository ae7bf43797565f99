// Writing the extension packages (EXTN): packages hold files, files hold
// functions. An empty optional is an empty slot (offset 0).
#pragma once

#include "Files/Runner/Writer/Writer_Container.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace writer {

struct ExtensionFunctionRecord
{
    std::string name;
    int32_t id = 0;
    int32_t callingKind = 12;
    int32_t returnType = 2; // 1 string, 2 real
    std::string externalName;
    std::vector<int32_t> argumentTypes; // 1 string, 2 real
    int32_t argumentCount = -1;         // stored count; -1: the number of types
};

struct ExtensionFileRecord
{
    std::string name;
    std::string finaliser;
    std::string initialiser;
    uint32_t kind = 2; // 1 DLL, 2 script file, 4 platform-native
    std::vector<std::optional<ExtensionFunctionRecord>> functions;
};

struct ExtensionPackageRecord
{
    std::string folder;
    std::string name;
    std::string className;
    std::vector<std::optional<ExtensionFileRecord>> files;
};

/// Writes the extension chunk.
void WriteExtensions(Container& container, const std::vector<std::optional<ExtensionPackageRecord>>& packages);

/// The two packages the game declares: the on-screen keyboard (two script
/// files whose initialisation functions are scripts of the game) and the
/// analytics package (a platform-native file with the functions 56 to 59).
std::vector<std::optional<ExtensionPackageRecord>> GameExtensionPackages();

} // namespace writer
