/*
 * Takes a text from a script and passes it to the desktop's opener. F_UrlOpen decides whether the
 * text names a file or is an address; a file is looked up and turned into a file address first.
 * Both ways end in OpenURL, which converts slashes, tests the scheme and starts the opener. Its 0
 * or 1 becomes the script's result.
 */
#include "Files/Quor/Quor_Url.h"

#include "Files/Code/Code_Console.h"
#include "Files/Code/Code_Error.h"
#include "Files/Exec/Exec_CheckArgs.h"
#include "Files/Quor/Quor_Platform.h"
#include "Files/Storage/Storage_LoadSave.h"
#include "Host/System/System_Launcher.h"

#include <algorithm>
#include <cctype>
#include <cstring>

namespace {

bool EqualsIgnoringCase(const std::string& a, const std::string& b)
{
    // The size test comes first because std::equal reads as many characters from b as a has. The
    // casts matter too: tolower is undefined for a negative char.
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
           });
}

double FailToLaunch(const char* reason)
{
    DebugConsole->Output("%s\n", reason);
    ReportError("Could not launch openUrl", false);
    return 1.0;
}

// The file address of a path of the game's own files.
std::string FileAddress(const std::string& path)
{
    return path.front() == '/' ? "file://" + path : "file:///" + path;
}

} // namespace

bool Url_SchemeAllowed(const std::string& address)
{
    size_t colon = address.find(':');
    if (colon == std::string::npos || colon == 0)
        return false;
    const std::string scheme = address.substr(0, colon);
    for (const std::string& allowed : QuorSettings.urlSchemes)
        if (EqualsIgnoringCase(scheme, allowed))
            return true;
    return false;
}

double OpenURL(const std::string& address)
{
    std::string text = address;
    std::replace(text.begin(), text.end(), '\\', '/');
    if (!Url_SchemeAllowed(text))
        return FailToLaunch("OpenURL: the address's scheme is not one that may be opened.");
    if (!System_OpenAddress(text))
        return FailToLaunch("OpenURL: xdg-open could not be started.");
    return 0.0;
}

void F_UrlOpen(ScriptValue* result, CInstance*, CInstance*, int argc, ScriptValue* args)
{
    *result = MakeReal(0.0);
    if (!Function_CheckArgs(argc, args, {VALUE_STRING}))
        return;
    const std::string text = args[0].str != nullptr ? args[0].str : "";

    // No ':' at all, or one right after a drive letter: the name of a file.
    size_t colon = text.find(':');
    if (colon == std::string::npos || colon == 1) {
        std::string path;
        if (ExistsInSaveArea(text.c_str()))
            path = MapSavePath(text.c_str());
        else if (ExistsInBundle(text.c_str()))
            path = MapBundlePath(text.c_str());
        else {
            ReportError("Protocol missing from URL. Should start with http, https, mailto etc or reference a saved "
                        "or included file.",
                        false);
            return;
        }
        // An empty mapped path falls through to the address handling, where a text without a colon
        // fails the scheme test and gives 1.
        if (!path.empty()) {
            *result = MakeReal(OpenURL(FileAddress(path)));
            return;
        }
    }
    if (text.size() >= 6 && EqualsIgnoringCase(text.substr(0, 6), "file:/")) {
        ReportError("file URI protocol not support.", false);
        return;
    }
    *result = MakeReal(OpenURL(text));
}

void F_UrlOpenExt(ScriptValue* result, CInstance* self, CInstance* other, int argc, ScriptValue* args)
{
    // Arguments after the first are hidden from F_UrlOpen, which checks for a single string. A
    // count of 0 is passed on, so that the check sees the missing argument.
    F_UrlOpen(result, self, other, argc > 0 ? 1 : argc, args);
}

void F_UrlGetDomain(ScriptValue* result, CInstance*, CInstance*, int, ScriptValue*)
{
    *result = MakeString("localhost");
}
