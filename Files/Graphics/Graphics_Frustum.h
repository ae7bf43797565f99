// The matrices scripts build (matrix_build) and the view frustum they test
// spheres against (frustum_build, frustum_test_sphere). Matrices are the
// row-major ones of Graphics_Transform.h, used with row vectors.
#pragma once

#include "Files/Graphics_API/Graphics_Transform.h"

/// Six planes a x + b y + c z + d, each normalised by the length of
/// (a, b, c): left, right, top, bottom, near, far.
struct FrustumPlanesRecord
{
    float planes[6][4] = {};
};

/// The transform of a position, a rotation by the three angles (degrees)
/// and a scaling: row 4 holds the position, and the rotation turns by the
/// negated angles, x then y then z folded into one matrix.
void Matrix_Build(Matrix& out, float x, float y, float z, float xRotation, float yRotation, float zRotation,
                  float xScale, float yScale, float zScale);
/// Extracts the planes of view x projection. A plane whose (a, b, c) has no
/// length is kept as it is.
void Frustum_BuildPlanes();
/// False as soon as one plane, in order, has the sphere wholly behind it
/// (a x + b y + c z + d + radius < 0 in single precision).
bool Frustum_TestSphere(float x, float y, float z, float radius);
