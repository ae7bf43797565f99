// One game step: input, animation, the events of the step in their fixed
// order with the scripts' changes applied between them, movement, and the
// drawing of the room.
#pragma once

#include "Files/Room/Room_Events.h"
#include "Platform/RunState.h"

#include <cstdint>

class CInstance;

/// One step (stops at the first check that finds a room change pending).
void DoAStep();
/// Applies the object, depth and activation changes of the step.
void UpdateActiveLists();
/// Moves every instance (friction, gravity, paths, speeds); answers true
/// when the room has a physics world (which then moves them instead).
bool HandleInstanceMovement(bool anyPath);

// The event handlers of the step.
void HandleStep(int32_t kind);
void HandleAlarm();
void HandleTimeLines();
void HandleKeyboard();
void HandleJoystick();
void HandleMouse();
void HandleOther();
void HandleAsync();
void HandleCollision();
// HandleAsyncEvent, which raises an asynchronous event, and
// DrawRoom_RunDrawEvents, the draw events of a frame, are in
// Files/Room/Room_Events.h.

// The step without the subsystems that come later (no window, no sockets,
// no particles, no physics): what each slot of StepServices starts as.
void NullStep_MouseToRoom(int32_t windowX, int32_t windowY, float* roomX, float* roomY);   // as it is
bool NullStep_Yes();                                                                       // visible, active
void NullStep_Nothing();                                                                   // nothing to do
bool NullStep_ReadJoystick(int32_t joystick, uint32_t* x, uint32_t* y, uint32_t* buttons); // none answers
void NullStep_PhysicsWorldUpdate(int32_t roomSpeed, bool anyPath);                         // the world stands

/// What the step needs of subsystems that come later. Every slot starts as
/// the step's own "nothing there" routine above; the wiring replaces them.
struct StepServicesRecord
{
    /// Turns device 0's window position into room coordinates through the
    /// views; without it the window position is taken as it is.
    void (*mouseToRoom)(int32_t windowX, int32_t windowY, float* roomX, float* roomY) = NullStep_MouseToRoom;
    /// True while the main window is visible (mouse events run only then);
    /// without it the window counts as visible.
    bool (*windowVisible)() = NullStep_Yes;
    /// True while the main window is the active one; without it it is.
    bool (*windowActive)() = NullStep_Yes;
    /// The asynchronous results of the step (the request list); none
    /// without it.
    void (*handleAsync)() = NullStep_Nothing;
    /// Sockets and the Steam callbacks; without them no network event
    /// comes.
    void (*pollNetwork)() = NullStep_Nothing;
    /// Per-step work of the maker services.
    void (*quorTick)() = NullStep_Nothing;
    /// Joystick positions: false for a joystick that does not answer.
    bool (*readJoystick)(int32_t joystick, uint32_t* x, uint32_t* y, uint32_t* buttons) = NullStep_ReadJoystick;
    /// The particle systems' update.
    void (*updateParticles)() = NullStep_Nothing;
    /// A physics world step: answers nothing; called instead of movement.
    void (*physicsWorldUpdate)(int32_t roomSpeed, bool anyPath) = NullStep_PhysicsWorldUpdate;
    /// A saved game queued by game_load.
    void (*applyQueuedGameLoad)() = NullStep_Nothing;
    /// Draws the room (views, draw events, GUI layer, cursor); without the
    /// views and the window, the draw events alone.
    void (*drawRoom)() = DrawRoom_RunDrawEvents;
};
extern StepServicesRecord StepServices;
