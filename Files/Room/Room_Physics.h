// A room's physics world: the physics module above the rooms makes, copies
// and destroys it (Physics_InstallServices fills the record).
#pragma once

#include <cstdint>

class CPhysicsWorld;

// Without the physics module a room has no world: none is made or copied,
// and there is none to destroy.
CPhysicsWorld* NullRoomPhysics_Make(float pixelsToMetres, int32_t speed, int32_t gravityX, int32_t gravityY);
CPhysicsWorld* NullRoomPhysics_Copy(const CPhysicsWorld& source);
void NullRoomPhysics_Destroy(CPhysicsWorld* world);

/// What a room asks of the physics module for its world.
struct RoomPhysicsServicesRecord
{
    /// A world of `pixelsToMetres` metres per pixel, stepping at the
    /// room's speed, with the room's gravity.
    CPhysicsWorld* (*make)(float pixelsToMetres, int32_t speed, int32_t gravityX,
                           int32_t gravityY) = NullRoomPhysics_Make;
    /// A copy of a world, for a room's working copy.
    CPhysicsWorld* (*copy)(const CPhysicsWorld& source) = NullRoomPhysics_Copy;
    /// Destroys a world; the bodies of its instances go with it.
    void (*destroy)(CPhysicsWorld* world) = NullRoomPhysics_Destroy;
};
extern RoomPhysicsServicesRecord RoomPhysicsServices;
