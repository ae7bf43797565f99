// Start-up of the physics subsystem: fills the seams through which the
// rest of the engine reaches the rooms' worlds.
#pragma once

#include <cstdint>

/// Installs the assertion reporter and the services below (rooms' worlds,
/// instances' bodies, the phy_ variables).
void Physics_Init();
/// Fills the records through which the rooms make their worlds
/// (RoomPhysicsServices), instances get their bodies
/// (InstancePhysicsServices) and the phy_ variables read and set them
/// (PhysicsVariableServices).
void Physics_InstallServices();
/// The step's world update: the current room's world steps, when it has
/// one (the wiring makes it StepServices.physicsWorldUpdate).
void Physics_UpdateCurrentWorld(int32_t roomSpeed, bool anyPath);
