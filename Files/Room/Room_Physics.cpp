/*
 * Defines the do-nothing physics routines and the shared record, whose slots point at them until
 * something else fills it.
 */
#include "Files/Room/Room_Physics.h"

CPhysicsWorld* NullRoomPhysics_Make(float /*pixelsToMetres*/, int32_t /*speed*/, int32_t /*gravityX*/,
                                    int32_t /*gravityY*/)
{
    return nullptr;
}

CPhysicsWorld* NullRoomPhysics_Copy(const CPhysicsWorld& /*source*/)
{
    return nullptr;
}

void NullRoomPhysics_Destroy(CPhysicsWorld* /*world*/) {}

RoomPhysicsServicesRecord RoomPhysicsServices;
