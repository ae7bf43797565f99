/*
 * Chooses the host that shows the program's dialogs and supplies answers for when nobody can be
 * asked. Callers reach the current host through Dialogs_Host, which falls back to the SDL one
 * until another is set. The headless host and the default IDialogHost methods write the dialog to
 * standard error and return at once, refusing wherever there is something to refuse.
 * Dialogs_RunCodeError stands apart: it drives a box passed in by its caller until a press settles
 * the error.
 */
#include "Host/Dialogs/Dialogs_Internal.h"
#include "Platform/TextEscape.h"

#include <cstdio>
#include <cstdlib>
#include <utility>

namespace {

// Null stands for the SDL host. Nothing here deletes the pointer, so a host must outlive its time
// as the current one.
IDialogHost* g_host = nullptr;

bool NonEmpty(const char* value)
{
    return value != nullptr && value[0] != '\0';
}

// A dialog's text as the terminal gets it: its lines kept, the control
// characters it holds (from the game or a script) escaped.
std::string TerminalText(const char* text)
{
    // Line breaks are converted first, so that a carriage return reaches the escaping as a line
    // break and not as a control character.
    return Text_Escape(Dialogs_UnixLineBreaks(text), TEXT_MULTI_LINE);
}

} // namespace

IDialogHost* Dialogs_Host()
{
    return g_host != nullptr ? g_host : Dialogs_SdlHost();
}

// The first call returns the SDL host rather than null, so the result can be handed back later to
// restore what was there. Passing null also brings the SDL host back.
IDialogHost* Dialogs_SetHost(IDialogHost* host)
{
    IDialogHost* previous = Dialogs_Host();
    g_host = host;
    return previous;
}

bool Dialogs_DisplayPresent()
{
    // A variable that is set but empty counts as absent.
    return NonEmpty(std::getenv("DISPLAY")) || NonEmpty(std::getenv("WAYLAND_DISPLAY"));
}

// Turns "a\r\nb\rc" into "a\nb\nc"; null gives an empty string.
std::string Dialogs_UnixLineBreaks(const char* text)
{
    std::string result;
    if (text == nullptr)
        return result;
    for (const char* p = text; *p != '\0'; p++) {
        if (*p == '\r') {
            result += '\n';
            // At the last character p[1] is the terminating null, so the look ahead stays inside
            // the string.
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
        std::string text = TerminalText(record.text);
        std::fprintf(stderr, "Code Error:\n%s\n", text.c_str());
        std::fflush(stderr);
        return record.ignoreAllowed ? CODE_ERROR_IGNORE : CODE_ERROR_ABORT;
    }

    void ShowMessageBox(const char* caption, const char* text) override
    {
        std::string body = TerminalText(text);
        if (NonEmpty(caption))
            std::fprintf(stderr, "%s: %s\n", Text_Escape(caption).c_str(), body.c_str());
        else
            std::fprintf(stderr, "%s\n", body.c_str());
        std::fflush(stderr);
    }
};

} // namespace

IDialogHost* Dialogs_HeadlessHost()
{
    // Built on the first call and kept until the program ends; callers must not delete it.
    static HeadlessDialogHost host;
    return &host;
}

namespace {

// A std::string may not be built from a null pointer.
const char* OrEmpty(const char* text)
{
    return text != nullptr ? text : "";
}

// A dialog answered before it was shown.
class AnsweredDialog final : public IModelessDialog
{
public:
    explicit AnsweredDialog(DialogAnswer answer) : m_answer(std::move(answer)) {}
    // Hands out a copy, so polling again gives the same answer.
    bool Poll(DialogAnswer* answer) override
    {
        *answer = m_answer;
        return true;
    }

private:
    DialogAnswer m_answer;
};

void LogDialog(const char* what, const std::string& caption, const std::string& text)
{
    std::string body = TerminalText(text.c_str());
    std::fprintf(stderr, "%s (%s): %s\n", what, Text_Escape(caption).c_str(), body.c_str());
    std::fflush(stderr);
}

} // namespace

bool IDialogHost::ShowQuestion(const char* caption, const char* question)
{
    LogDialog("Question, answered No", OrEmpty(caption), OrEmpty(question));
    return false;
}

std::optional<std::string> IDialogHost::ShowInput(const char* caption, const char* prompt, const char* /*defaultText*/)
{
    LogDialog("Input, cancelled", OrEmpty(caption), OrEmpty(prompt));
    // No value means cancelled, which differs from an empty string that was entered; the default
    // text is not used as an answer.
    return std::nullopt;
}

std::optional<std::string> IDialogHost::ChooseFile(const FileDialogRequest& request)
{
    LogDialog(request.save ? "Save file, cancelled" : "Open file, cancelled", request.title, request.defaultName);
    return std::nullopt;
}

std::unique_ptr<IModelessDialog> IDialogHost::OpenModeless(const ModelessDialogRequest& request)
{
    // Only a message changes this; the other kinds return the answer as it was constructed.
    DialogAnswer answer;
    switch (request.kind) {
    case DIALOG_INPUT:
        LogDialog("Input, cancelled", request.caption, request.text);
        break;
    case DIALOG_QUESTION:
        LogDialog("Question, answered No", request.caption, request.text);
        break;
    case DIALOG_MESSAGE:
        // OK is the message's only button.
        LogDialog("Message", request.caption, request.text);
        answer.accepted = true;
        break;
    case DIALOG_LOGIN:
        // Neither the user name nor the password is ever logged.
        std::fputs("Login, cancelled\n", stderr);
        std::fflush(stderr);
        break;
    }
    return std::make_unique<AnsweredDialog>(std::move(answer));
}

// Returns only Abort or Ignore, and Ignore only where the record allows it; other presses show the
// box again.
int Dialogs_RunCodeError(const CodeErrorDialogRecord& record, CodeErrorBoxShower showBox, void* context,
                         ClipboardWriter copy)
{
    // Holds a value until Clear is pressed. After that the box shows a single space and Copy does
    // nothing.
    std::optional<std::string> text = std::string(OrEmpty(record.text));
    for (;;) {
        const int pressed = showBox(text ? text->c_str() : " ", record.ignoreAllowed, context);
        switch (pressed) {
        case CODE_ERROR_ABORT:
            return CODE_ERROR_ABORT;
        case CODE_ERROR_IGNORE:
            if (record.ignoreAllowed)
                return CODE_ERROR_IGNORE;
            break;
        case CODE_ERROR_COPY:
            // Clipboard failures are not reported.
            if (text && copy != nullptr)
                (void)copy(text->c_str());
            break;
        case CODE_ERROR_CLEAR:
            text.reset();
            break;
        // Closes the box, unlike the values that fall to the default case.
        case -2:
            return record.ignoreAllowed ? CODE_ERROR_IGNORE : CODE_ERROR_ABORT;
        default:
            break; // Escape and the close box do not close it
        }
    }
}
