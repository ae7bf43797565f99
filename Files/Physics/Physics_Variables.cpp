/*
 * Stands in for the physics module until its routines are installed: the reads report failure or a
 * neutral value without writing to their outputs, and the setters discard what they are given.
 */
#include "Files/Physics/Physics_Variables.h"

PhysicsVariableServicesRecord PhysicsVariableServices;

bool NullPhysicsVariable_ReadBody(CPhysicsObject*, PhysicsBodyReading*)
{
    return false;
}

float NullPhysicsVariable_WorldScale(CPhysicsWorld*)
{
    return 1.0f;
}

void NullPhysicsVariable_SetFloat(CPhysicsObject*, float) {}

void NullPhysicsVariable_SetPair(CPhysicsObject*, float, float) {}

void NullPhysicsVariable_SetFlag(CPhysicsObject*, bool) {}

int32_t NullPhysicsVariable_CollisionPointCount(CPhysicsWorld*, CInstance*)
{
    return 0;
}

bool NullPhysicsVariable_CollisionVector(CPhysicsWorld*, CInstance*, int32_t, float*, float*)
{
    return false;
}
