// The dialog host over SDL2's message boxes. SDL2 can show them before (or
// without) its video subsystem, straight on the display server; when no
// display is there, or SDL cannot reach it, the dialogs fall back to
// standard error and answer at once, so nothing ever blocks.
//
// SDL2 2.26 on Linux draws its own X11 box first; that box needs a
// "medium-r-normal" bitmap font from the X server (xfonts-base on the
// machine of Xvfb or Xwayland). When it cannot draw it (no such font, no
// X11 connection) SDL shows the box through zenity. When both fail, SDL's
// error text names only the last attempt (zenity's), since the X11 box
// runs in a child process whose error text does not come back.
//
// NOTE: SDL2 has no "topmost" flag for message boxes; without an owner
// window the box is a top-level window of its own.
#include "Host/Dialogs/Dialogs_Internal.h"
#include "Host/Dialogs/Dialogs_Zenity.h"
#include "Host/Window/Window_Desktop.h"

#include <SDL.h>

#include <cstdio>

namespace {

constexpr char CODE_ERROR_TITLE[] = "Code Error";

class SdlDialogHost final : public IDialogHost
{
public:
    int ShowCodeErrorDialog(const CodeErrorDialogRecord& record) override;
    void ShowMessageBox(const char* caption, const char* text) override;
    bool ShowQuestion(const char* caption, const char* question) override;
    std::optional<std::string> ShowInput(const char* caption, const char* prompt, const char* defaultText) override;
    std::optional<std::string> ChooseFile(const FileDialogRequest& request) override;
    std::unique_ptr<IModelessDialog> OpenModeless(const ModelessDialogRequest& request) override;
};

const char* OrEmpty(const char* text)
{
    return text != nullptr ? text : "";
}

// Lets the window catch up on its messages before the modal box takes over.
void PumpBeforeDialog()
{
    if (SDL_WasInit(SDL_INIT_VIDEO) == 0)
        return;
    for (int round = 0; round < 2; round++) {
        SDL_PumpEvents();
        SDL_Delay(100);
    }
}

// One showing of the "Code Error" box: Abort and Ignore at the left, Copy
// and Clear at the right. No button takes Escape, so Escape only shows the
// box again.
int ShowCodeErrorBox(const char* text, bool ignoreAllowed, void* /*context*/)
{
    std::string body = Dialogs_UnixLineBreaks(text);
    const SDL_MessageBoxButtonData withIgnore[] = {
        {0, CODE_ERROR_ABORT, "Abort"},
        {SDL_MESSAGEBOX_BUTTON_RETURNKEY_DEFAULT, CODE_ERROR_IGNORE, "Ignore"},
        {0, CODE_ERROR_COPY, "Copy"},
        {0, CODE_ERROR_CLEAR, "Clear"},
    };
    const SDL_MessageBoxButtonData withoutIgnore[] = {
        {SDL_MESSAGEBOX_BUTTON_RETURNKEY_DEFAULT, CODE_ERROR_ABORT, "Abort"},
        {0, CODE_ERROR_COPY, "Copy"},
        {0, CODE_ERROR_CLEAR, "Clear"},
    };
    SDL_MessageBoxData box{};
    box.flags = SDL_MESSAGEBOX_ERROR | SDL_MESSAGEBOX_BUTTONS_LEFT_TO_RIGHT;
    box.window = nullptr;
    box.title = CODE_ERROR_TITLE;
    box.message = body.c_str();
    box.numbuttons = ignoreAllowed ? 4 : 3;
    box.buttons = ignoreAllowed ? withIgnore : withoutIgnore;

    int pressed = -1;
    if (SDL_ShowMessageBox(&box, &pressed) != 0) {
        std::fprintf(stderr, "DIALOG: cannot show the message box: %s\n", SDL_GetError());
        return -2;
    }
    return pressed;
}

int SdlDialogHost::ShowCodeErrorDialog(const CodeErrorDialogRecord& record)
{
    if (!Dialogs_DisplayPresent())
        return Dialogs_HeadlessHost()->ShowCodeErrorDialog(record);
    PumpBeforeDialog();
    const int answer = Dialogs_RunCodeError(record, ShowCodeErrorBox, nullptr, HostClipboard_SetText);
    if (answer != CODE_ERROR_ABORT && answer != CODE_ERROR_IGNORE)
        return Dialogs_HeadlessHost()->ShowCodeErrorDialog(record);
    return answer;
}

void SdlDialogHost::ShowMessageBox(const char* caption, const char* text)
{
    if (!Dialogs_DisplayPresent()) {
        Dialogs_HeadlessHost()->ShowMessageBox(caption, text);
        return;
    }
    std::string body = Dialogs_UnixLineBreaks(text);
    if (SDL_ShowSimpleMessageBox(SDL_MESSAGEBOX_INFORMATION, caption != nullptr ? caption : "", body.c_str(),
                                 nullptr) != 0) {
        std::fprintf(stderr, "DIALOG: cannot show the message box: %s\n", SDL_GetError());
        Dialogs_HeadlessHost()->ShowMessageBox(caption, text);
    }
}

bool SdlDialogHost::ShowQuestion(const char* caption, const char* question)
{
    if (!Dialogs_DisplayPresent())
        return Dialogs_HeadlessHost()->ShowQuestion(caption, question);
    std::string body = Dialogs_UnixLineBreaks(question);
    // Only Yes and No close the question.
    const SDL_MessageBoxButtonData buttons[] = {
        {SDL_MESSAGEBOX_BUTTON_RETURNKEY_DEFAULT, 1, "Yes"},
        {0, 0, "No"},
    };
    SDL_MessageBoxData box{};
    box.flags = SDL_MESSAGEBOX_INFORMATION | SDL_MESSAGEBOX_BUTTONS_LEFT_TO_RIGHT;
    box.title = OrEmpty(caption);
    box.message = body.c_str();
    box.numbuttons = 2;
    box.buttons = buttons;
    for (;;) {
        int pressed = -1;
        if (SDL_ShowMessageBox(&box, &pressed) != 0) {
            std::fprintf(stderr, "DIALOG: cannot show the message box: %s\n", SDL_GetError());
            return Dialogs_HeadlessHost()->ShowQuestion(caption, question);
        }
        if (pressed == 0 || pressed == 1)
            return pressed == 1;
    }
}

std::optional<std::string> SdlDialogHost::ShowInput(const char* caption, const char* prompt, const char* defaultText)
{
    if (Dialogs_DisplayPresent()) {
        std::optional<DialogAnswer> answer = Zenity_RunModal(
            Zenity_InputArguments(OrEmpty(caption), Dialogs_UnixLineBreaks(prompt), OrEmpty(defaultText)));
        if (answer)
            return answer->accepted ? std::optional<std::string>(answer->text) : std::nullopt;
    }
    return Dialogs_HeadlessHost()->ShowInput(caption, prompt, defaultText);
}

std::optional<std::string> SdlDialogHost::ChooseFile(const FileDialogRequest& request)
{
    if (Dialogs_DisplayPresent()) {
        std::optional<DialogAnswer> answer = Zenity_RunModal(
            Zenity_FileArguments(request.save, request.filter, request.defaultName, request.folder, request.title));
        if (answer)
            return answer->accepted && !answer->text.empty() ? std::optional<std::string>(answer->text) : std::nullopt;
    }
    return Dialogs_HeadlessHost()->ChooseFile(request);
}

std::unique_ptr<IModelessDialog> SdlDialogHost::OpenModeless(const ModelessDialogRequest& request)
{
    if (Dialogs_DisplayPresent()) {
        ModelessDialogRequest shown = request;
        shown.text = Dialogs_UnixLineBreaks(request.text.c_str());
        if (std::unique_ptr<IModelessDialog> dialog = Zenity_OpenModeless(shown))
            return dialog;
    }
    return Dialogs_HeadlessHost()->OpenModeless(request);
}

} // namespace

IDialogHost* Dialogs_SdlHost()
{
    static SdlDialogHost host;
    return &host;
}
