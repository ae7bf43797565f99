/*
 * Writes the packages as tables nested three deep, packages over files over functions, and
 * supplies a ready set of two packages. Each level writes its own fixed fields and then calls
 * WriteTable for the level below, so a record's children follow it directly, before its next
 * sibling. All levels share one body, and their offsets are absolute, resolved by the container's
 * Finish.
 */
#include "Files/Runner/Writer/Writer_Extension.h"

namespace writer {

namespace {

void WriteFunction(ChunkBody& body, const ExtensionFunctionRecord& function)
{
    body.StringOrNull(function.name);
    body.I32(function.id);
    body.I32(function.callingKind);
    body.I32(function.returnType);
    body.StringOrNull(function.externalName);
    // A count of zero or more is stored as given, even if it differs from the number of types,
    // which are all written regardless. With -1, the types {1, 1, 1, 2} store 4.
    body.I32(function.argumentCount >= 0 ? function.argumentCount
                                         : static_cast<int32_t>(function.argumentTypes.size()));
    for (int32_t type : function.argumentTypes)
        body.I32(type);
}

void WriteFile(Container& container, ChunkBody& body, const ExtensionFileRecord& file)
{
    body.StringOrNull(file.name);
    body.StringOrNull(file.finaliser);
    body.StringOrNull(file.initialiser);
    body.U32(file.kind);
    // The function table must come last in the file record, as its length varies with the
    // functions.
    WriteTable(container, body, file.functions,
               [&](const ExtensionFunctionRecord& function) { WriteFunction(body, function); });
}

} // namespace

void WriteExtensions(Container& container, const std::vector<std::optional<ExtensionPackageRecord>>& packages)
{
    ChunkBody& body = container.Chunk("EXTN");
    WriteTable(container, body, packages, [&](const ExtensionPackageRecord& package) {
        body.StringOrNull(package.folder);
        body.StringOrNull(package.name);
        body.StringOrNull(package.className);
        WriteTable(container, body, package.files,
                   [&](const ExtensionFileRecord& file) { WriteFile(container, body, file); });
    });
}

std::vector<std::optional<ExtensionPackageRecord>> GameExtensionPackages()
{
    ExtensionPackageRecord keyboard{.folder = "Keyboard", .name = "Keyboard", .className = "KVKeyboard", .files = {}};
    keyboard.files.push_back(ExtensionFileRecord{
        .name = "kvkb_common.script", .finaliser = "", .initialiser = "kvkb_init_common", .kind = 2, .functions = {}});
    keyboard.files.push_back(ExtensionFileRecord{
        .name = "kvkb.script", .finaliser = "", .initialiser = "kvkb_init", .kind = 2, .functions = {}});

    // Uses one text for both the script name and the external name, and leaves the count at -1 so
    // that WriteFunction takes it from the types.
    auto function = [](const char* name, int32_t id, std::vector<int32_t> types) {
        return ExtensionFunctionRecord{.name = name,
                                       .id = id,
                                       .callingKind = 12,
                                       .returnType = 2,
                                       .externalName = name,
                                       .argumentTypes = std::move(types),
                                       .argumentCount = -1};
    };
    ExtensionFileRecord native{
        .name = "GoogleAnalyticsExt.ext", .finaliser = "", .initialiser = "", .kind = 4, .functions = {}};
    native.functions.push_back(function("GoogleAnalytics_Init", 56, {1, 2}));
    native.functions.push_back(function("GoogleAnalytics_SendScreenView", 57, {1}));
    native.functions.push_back(function("GoogleAnalytics_SendEvent", 58, {1, 1, 1, 2}));
    native.functions.push_back(function("GoogleAnalytics_SendEventExt", 59, {1, 1, 1, 2}));
    ExtensionPackageRecord analytics{
        .folder = "GoogleAnalyticsExt", .name = "GoogleAnalyticsExt", .className = "", .files = {native}};
    // The package and file objects are copied into filled optionals, so this set has no empty
    // slots.
    return {keyboard, analytics};
}

} // namespace writer
