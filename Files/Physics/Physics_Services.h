// Start-up of the physics subsystem: fills the seams through which the
// rest of the engine reaches the rooms' worlds.
#pragma once

#include <cstdint>

/// Installs the assertion reporter, the binding of instances' bodies and
/// the phy_ variables' services.
void Physics_Init();
/// Installs the instance body binder and the physics built-in variables.
void Physics_InstallServices();
/// The step's world update: the current room's world steps, when it has
/// one (the wiring makes it StepServices.physicsWorldUpdate).
void Physics_UpdateCurrentWorld(int32_t roomSpeed, bool anyPath);
