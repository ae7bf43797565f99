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

#include <SDL.h>

#include <cstdio>

namespace {

constexpr char CODE_ERROR_TITLE[] = "Code Error";

class SdlDialogHost final : public IDialogHost
{
public:
    int ShowCodeErrorDialog(const CodeErrorDialogRecord& record) override;
    void ShowMessageBox(const char* caption, const char* text) override;
};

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

int SdlDialogHost::ShowCodeErrorDialog(const CodeErrorDialogRecord& record)
{
    if (!Dialogs_DisplayPresent())
        return Dialogs_HeadlessHost()->ShowCodeErrorDialog(record);
    PumpBeforeDialog();

    std::string text = Dialogs_UnixLineBreaks(record.text);
    // Enter and Escape take the harmless choice: Ignore when it is offered.
    const SDL_MessageBoxButtonData withIgnore[] = {
        {0, CODE_ERROR_ABORT, "Abort"},
        {SDL_MESSAGEBOX_BUTTON_RETURNKEY_DEFAULT | SDL_MESSAGEBOX_BUTTON_ESCAPEKEY_DEFAULT, CODE_ERROR_IGNORE,
         "Ignore"},
    };
    const SDL_MessageBoxButtonData abortOnly[] = {
        {SDL_MESSAGEBOX_BUTTON_RETURNKEY_DEFAULT | SDL_MESSAGEBOX_BUTTON_ESCAPEKEY_DEFAULT, CODE_ERROR_ABORT, "Abort"},
    };
    SDL_MessageBoxData box{};
    box.flags = SDL_MESSAGEBOX_ERROR | SDL_MESSAGEBOX_BUTTONS_LEFT_TO_RIGHT;
    box.window = nullptr;
    box.title = CODE_ERROR_TITLE;
    box.message = text.c_str();
    box.numbuttons = record.ignoreAllowed ? 2 : 1;
    box.buttons = record.ignoreAllowed ? withIgnore : abortOnly;

    int pressed = -1;
    if (SDL_ShowMessageBox(&box, &pressed) != 0) {
        std::fprintf(stderr, "DIALOG: cannot show the message box: %s\n", SDL_GetError());
        return Dialogs_HeadlessHost()->ShowCodeErrorDialog(record);
    }
    // Closing the box without a button is no choice to abort.
    return pressed == CODE_ERROR_ABORT ? CODE_ERROR_ABORT : CODE_ERROR_IGNORE;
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

} // namespace

IDialogHost* Dialogs_SdlHost()
{
    static SdlDialogHost host;
    return &host;
}
