// The input's life cycle: start-up, the step that joins the two copies of
// the input state, and the end of a run.
#include "Files/IO/IO_Input.h"

#include "Files/IO/IO_Services.h"
#include "Files/IO/IO_Window.h"
#include "Host/Window/Window_Host.h"
#include "Platform/RunState.h"

#include <algorithm>
#include <cstring>
#include <iterator>

InputServicesRecord InputServices;

void NullInput_Nothing() {}

namespace {

// Copies what the window procedure feeds from one copy to the other (the
// first step of a run takes the live values into the pending copy).
void CopyMirroredFields(const InputState& from, InputState& to)
{
    std::memcpy(to.typedText, from.typedText, sizeof(to.typedText));
    to.lastKey = from.lastKey;
    to.lastChar = from.lastChar;
    to.currentKey = from.currentKey;
    std::memcpy(to.keyHeld, from.keyHeld, sizeof(to.keyHeld));
    std::memcpy(to.keyPressed, from.keyPressed, sizeof(to.keyPressed));
    std::memcpy(to.keyReleased, from.keyReleased, sizeof(to.keyReleased));
    to.button[0] = from.button[0];
    to.lastButton[0] = from.lastButton[0];
    std::memcpy(to.buttonHeld[0], from.buttonHeld[0], sizeof(to.buttonHeld[0]));
    std::memcpy(to.buttonPressed[0], from.buttonPressed[0], sizeof(to.buttonPressed[0]));
    std::memcpy(to.buttonReleased[0], from.buttonReleased[0], sizeof(to.buttonReleased[0]));
    to.wheelUp[0] = from.wheelUp[0];
    to.wheelDown[0] = from.wheelDown[0];
}

} // namespace

void IO_Init()
{
    std::fill(std::begin(LiveInput.previousTouchSlots), std::end(LiveInput.previousTouchSlots), TouchSlot{});
    IO_Clear();
    IO_ResetKeyMap();
    LiveInput.firstStep = true;

    const bool wanted = RunSettings.RecordInput || RunSettings.PlaybackInput;
    if (wanted && !RunSettings.InputFileName.empty())
        InputServices.openRecordFile();
    InputServices.allocateVirtualKeys();

    IO_InstallRuntimeHooks();
}

void IO_StartStep()
{
    std::memset(LiveInput.keyPressed, 0, sizeof(LiveInput.keyPressed));
    std::memset(LiveInput.keyReleased, 0, sizeof(LiveInput.keyReleased));
    std::memset(LiveInput.wheelUp, 0, sizeof(LiveInput.wheelUp));
    std::memset(LiveInput.wheelDown, 0, sizeof(LiveInput.wheelDown));
    std::memset(LiveInput.buttonPressed, 0, sizeof(LiveInput.buttonPressed));
    std::memset(LiveInput.buttonReleased, 0, sizeof(LiveInput.buttonReleased));

    if (LiveInput.playingBack) {
        // The frame replaces the window's input, the gamepads and the
        // virtual keys for the whole step.
        InputServices.readRecordFrame();
    } else {
        IO_CopyPendingInput();
        InputServices.pollGamepads();
        InputServices.updateVirtualKeys();
    }

    if (LiveInput.recording)
        InputServices.writeRecordFrame();
}

void IO_CopyPendingInput()
{
    InputState& live = LiveInput;
    InputState& pending = PendingInput;

    if (live.firstStep) {
        CopyMirroredFields(live, pending);
        live.firstStep = false;
    }

    HostDisplay_GetCursorPosition(live.screenCursorX, live.screenCursorY);

    live.mouseX[0] = pending.mouseX[0];
    live.mouseY[0] = pending.mouseY[0];
    TouchSlots[0].x = pending.mouseX[0];
    TouchSlots[0].y = pending.mouseY[0];
    TouchSlots[0].spare[1] = 0;

    live.lastChar = pending.lastChar;
    std::memcpy(live.typedText, pending.typedText, sizeof(live.typedText));
    live.currentKey = pending.currentKey;
    std::memcpy(live.keyHeld, pending.keyHeld, sizeof(live.keyHeld));
    live.lastKey = pending.lastKey;

    // OR, not assignment: flags set earlier in the step stay.
    for (int32_t key = 0; key < INPUT_KEY_COUNT; key++) {
        if (pending.keyPressed[key] != 0)
            live.keyPressed[key] = 1;
        if (pending.keyReleased[key] != 0)
            live.keyReleased[key] = 1;
    }

    live.button[0] = pending.button[0];
    live.lastButton[0] = pending.lastButton[0];
    std::memcpy(live.buttonHeld[0], pending.buttonHeld[0], sizeof(live.buttonHeld[0]));
    live.wheelUp[0] = pending.wheelUp[0];
    live.wheelDown[0] = pending.wheelDown[0];
    for (int32_t b = 0; b < MOUSE_BUTTON_COUNT; b++) {
        if (pending.buttonPressed[0][b] != 0)
            live.buttonPressed[0][b] = 1;
        if (pending.buttonReleased[0][b] != 0)
            live.buttonReleased[0][b] = 1;
    }

    // Only the per-step flags go: held keys, buttons, keys and text keep
    // mirroring the device.
    std::memset(pending.keyPressed, 0, sizeof(pending.keyPressed));
    std::memset(pending.keyReleased, 0, sizeof(pending.keyReleased));
    pending.wheelUp[0] = 0;
    pending.wheelDown[0] = 0;
    std::memset(pending.buttonPressed[0], 0, sizeof(pending.buttonPressed[0]));
    std::memset(pending.buttonReleased[0], 0, sizeof(pending.buttonReleased[0]));
}

void IO_Shutdown()
{
    InputServices.shutdownGamepads();
    InputServices.closeRecordFile();
    InputServices.freeVirtualKeys();
}
