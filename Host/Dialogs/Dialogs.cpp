#include "Host/Dialogs/Dialogs_Internal.h"

#include <cstdio>
#include <cstdlib>

namespace {

IDialogHost* g_host = nullptr;

bool NonEmpty(const char* value)
{
    return value != nullptr && value[0] != '\0';
}

} // namespace

IDialogHost* Dialogs_Host()
{
    return g_host != nullptr ? g_host : Dialogs_SdlHost();
}

IDialogHost* Dialogs_SetHost(IDialogHost* host)
{
    IDialogHost* previous = Dialogs_Host();
    g_host = host;
    return previous;
}

bool Dialogs_DisplayPresent()
{
    return NonEmpty(std::getenv("DISPLAY")) || NonEmpty(std::getenv("WAYLAND_DISPLAY"));
}

std::string Dialogs_UnixLineBreaks(const char* text)
{
    std::string result;
    if (text == nullptr)
        return result;
    for (const char* p = text; *p != '\0'; p++) {
        if (*p == '\r') {
            result += '\n';
            if (p[1] == '\n')
                p++;
        } else {
            result += *p;
        }
    }
    return result;
}

namespace {

class HeadlessDialogHost final : public IDialogHost
{
public:
    int ShowCodeErrorDialog(const CodeErrorDialogRecord& record) override
    {
        std::string text = Dialogs_UnixLineBreaks(record.text);
        std::fprintf(stderr, "Code Error:\n%s\n", text.c_str());
        std::fflush(stderr);
        return record.ignoreAllowed ? CODE_ERROR_IGNORE : CODE_ERROR_ABORT;
    }

    void ShowMessageBox(const char* caption, const char* text) override
    {
        std::string body = Dialogs_UnixLineBreaks(text);
        if (NonEmpty(caption))
            std::fprintf(stderr, "%s: %s\n", caption, body.c_str());
        else
            std::fprintf(stderr, "%s\n", body.c_str());
        std::fflush(stderr);
    }
};

} // namespace

IDialogHost* Dialogs_HeadlessHost()
{
    static HeadlessDialogHost host;
    return &host;
}
