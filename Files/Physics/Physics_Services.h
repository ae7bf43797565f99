// Start-up of the physics subsystem: fills the seams through which the
// rest of the engine reaches the rooms' worlds.
#pragma once

/// Installs the assertion reporter, the binding of instances' bodies, the
/// world step of the game step and the phy_ variables' services.
void Physics_Init();
/// Installs the instance body binder, the step's world update and the
/// physics built-in variables (Physics_Init does it too).
void Physics_InstallServices();
