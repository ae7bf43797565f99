// What 3D drawing keeps, in one record (Graphics3D): the open primitive's
// staged vertices, the model batch being recorded, and the frustum that
// scripts test spheres against.
#pragma once

#include "Files/Graphics/Graphics_3D.h"
#include "Files/Graphics/Graphics_Frustum.h"

/// 3D drawing's state, under the engine's names.
struct Graphics3DState
{
    Primitive3DStagingRecord Primitive3DStaging;
    /// The batch being recorded, null at all other times. While it is set,
    /// a finished primitive goes to RecorderAddPrimitive and nothing
    /// reaches the device.
    RecorderBatch* RecorderTarget = nullptr;
    /// Rebuilt only by Frustum_BuildPlanes; all zero until then, so that
    /// every sphere passes.
    FrustumPlanesRecord FrustumPlanes;
};
extern Graphics3DState Graphics3D;

/// Puts 3D drawing back as the program starts: nothing staged, nothing
/// recorded, the frustum zero. Used by start-up (InitRunner, once per run)
/// and by tests.
void Graphics3D_Reset();
