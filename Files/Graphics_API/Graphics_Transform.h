// The device transform (view, projection and world matrices and their
// products), the matrix maths behind it, the viewport and the view set-up
// that maps a room rectangle onto the render target, with the view bounds
// it covers.
//
// Matrices are row-major 4x4 floats used with row vectors (v' = v x M):
// translation sits in the fourth row and A x B applies A first.
#pragma once

#include <cstdint>

/// A 4x4 row-major matrix; element (row r, column c), both from 1, is
/// m[(r - 1) * 4 + (c - 1)].
struct Matrix
{
    float m[16] = {};

    float& At(int row, int column) { return m[(row - 1) * 4 + (column - 1)]; }
    float At(int row, int column) const { return m[(row - 1) * 4 + (column - 1)]; }
};

struct Vec3
{
    float x = 0.0f, y = 0.0f, z = 0.0f;

    /// Scales to length 1 (multiplying by 1 / length).
    void Normalize();
    void Normalized(Vec3& out) const;
};

/// Slots of the transform: 0 view, 1 projection, 2 world, 3 world x view,
/// 4 world x view x projection (3 and 4 follow every change).
enum : int32_t
{
    MATRIX_VIEW = 0,
    MATRIX_PROJECTION = 1,
    MATRIX_WORLD = 2,
    MATRIX_WORLD_VIEW = 3,
    MATRIX_WORLD_VIEW_PROJECTION = 4,
    MATRIX_SLOT_COUNT = 5,
};

/// The projection's kind and planes, and the switches beside it.
struct ProjectionRecord
{
    bool orthographic = true; // read by the fog range
    float nearPlane = 1.0f;
    float farPlane = 32000.0f;
    bool noCull = false;   // sprite drawing skips its cull test while set
    bool halfPixel = true; // projections get the half-pixel offset while set
};

/// The last view set up, the room area it covers and the viewport.
struct ViewStateRecord
{
    float x = 0.0f, y = 0.0f, w = 0.0f, h = 0.0f, angle = 0.0f; // the view rectangle
    int32_t left = 0, top = 0, right = 0, bottom = 0;           // the view bounds
    bool changed = true;                                        // the cull rectangle is stale
    int32_t cullLeft = 0, cullTop = 0, cullRight = 0, cullBottom = 0;
    int32_t viewportX = 0, viewportY = 0, viewportWidth = 0, viewportHeight = 0;
};

//----------------------------------------------------------------------------
// Matrix maths

/// out = a x b; out must be neither input.
void Matrix_Multiply(Matrix& out, const Matrix& a, const Matrix& b);
void Matrix_Identity(Matrix& out);
/// The left-handed camera at `eye` looking at `at`.
void Matrix_LookAtLH(Matrix& out, const Vec3& eye, const Vec3& at, const Vec3& up);
/// Orthographic projection of a w x h area between the planes.
void Matrix_BuildOrtho(Matrix& out, float w, float h, float nearPlane, float farPlane);
/// Perspective projection with a w x h near window.
void Matrix_PerspectiveLH(Matrix& out, float w, float h, float nearPlane, float farPlane);
/// Perspective projection of a vertical field of view (radians).
void Matrix_PerspectiveFovLH(Matrix& out, float fov, float aspect, float nearPlane, float farPlane);
/// In-place inverse; false (and the matrix unchanged) when its determinant
/// is exactly 0.
bool Matrix_Inverse(Matrix& matrix);
/// Moves by (x, y, z): the identity with row 4 holding the offset.
void Matrix_Translation(Matrix& out, float x, float y, float z);
/// Turns about an axis by degrees; a positive angle about z turns +x
/// towards -y.
void Matrix_RotationX(Matrix& out, float degrees);
void Matrix_RotationY(Matrix& out, float degrees);
void Matrix_RotationZ(Matrix& out, float degrees);
/// Turns about an axis (normalised in place) by degrees, the opposite way
/// of the three above; the built-ins pass it minus their angle.
void Matrix_RotationAxis(Matrix& out, Vec3& axis, float degrees);

//----------------------------------------------------------------------------
// Device transform and views

/// Copies slot 0-4 out.
void GR_D3D_GetMatrix(int32_t slot, Matrix& out);
/// Sets slot 0-2 (flushing the batch first; nothing without a device). A
/// projection set while the half-pixel flag is on is stored with the
/// half-pixel offset of the current viewport.
void GR_D3D_SetMatrix(int32_t slot, const Matrix& matrix);
/// The world matrix = identity.
void GR_SetWorldIdentity();
/// The device viewport (flushing the batch first; nothing without a device).
void GR_SetViewport(int32_t x, int32_t y, int32_t width, int32_t height);
/// Marks the cull rectangle stale.
void GR_MarkViewChanged();
/// The view bounds of a rectangle turned by `angle` degrees.
void GR_SetViewBounds(float x, float y, float w, float h, float angle);
/// Sets view and projection so that the room rectangle (x, y, w, h) turned
/// by `angle` degrees fills the viewport (room y downwards in 2D).
void GR_SetupView(float x, float y, float w, float h, float angle);
/// Brings the cull rectangle up to date when the view changed: the view
/// bounds carried back through the inverse of the world matrix.
void GR_UpdateCullRect();

//----------------------------------------------------------------------------
// The world transform of the d3d_transform built-ins: each sets the world
// matrix and marks the view changed. "Set" replaces it; "Add" applies the
// step after the existing transform.

void GR_TransformSetIdentity();
void GR_TransformSetTranslation(float x, float y, float z);
void GR_TransformSetScaling(float x, float y, float z);
void GR_TransformSetRotationX(float degrees);
void GR_TransformSetRotationY(float degrees);
void GR_TransformSetRotationZ(float degrees);
void GR_TransformSetRotationAxis(float x, float y, float z, float degrees);
void GR_TransformAddTranslation(float x, float y, float z);
void GR_TransformAddScaling(float x, float y, float z);
void GR_TransformAddRotationX(float degrees);
void GR_TransformAddRotationY(float degrees);
void GR_TransformAddRotationZ(float degrees);
void GR_TransformAddRotationAxis(float x, float y, float z, float degrees);
/// A point through the world matrix (computed in double precision).
void GR_TransformVertex(float& x, float& y, float& z);

/// The world-matrix stack: at most 51 matrices.
constexpr int32_t TRANSFORM_STACK_SIZE = 51;
void GR_TransformStackClear();
bool GR_TransformStackEmpty();
/// False when full.
bool GR_TransformStackPush();
/// The top becomes the world matrix and goes; false when empty.
bool GR_TransformStackPop();
/// The top becomes the world matrix and stays; false when empty.
bool GR_TransformStackTop();
/// The top goes; false when empty.
bool GR_TransformStackDiscard();

//----------------------------------------------------------------------------
// Projections of the d3d_set_projection built-ins (angles in degrees)

/// The camera only: from, to and up.
void GR_3D_SetProjection(float fromX, float fromY, float fromZ, float toX, float toY, float toZ, float upX, float upY,
                         float upZ);
/// The camera and a perspective of a field of view.
void GR_3D_SetProjectionExt(float fromX, float fromY, float fromZ, float toX, float toY, float toZ, float upX,
                            float upY, float upZ, float angle, float aspect, float zNear, float zFar);
/// The 2D camera over (x, y, w, h) turned by the angle, room y downwards.
void GR_3D_SetProjectionOrtho(float x, float y, float w, float h, float angle);
/// The same in perspective.
void GR_3D_SetProjectionPerspective(float x, float y, float w, float h, float angle);
