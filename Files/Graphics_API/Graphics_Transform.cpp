// Matrices, the device transform, the viewport and the view set-up.
#include "Files/Graphics_API/Graphics_Transform.h"

#include "Files/Graphics_API/Graphics_Batch.h"
#include "Files/Graphics_API/Graphics_Device.h"
#include "Files/Graphics_API/Graphics_DrawState.h"
#include "Files/Graphics_API/Graphics_Light.h"
#include "Files/Graphics_API/Graphics_RenderState.h"
#include "Files/Graphics_API/Graphics_Shader.h"
#include "Files/Graphics_API/Render_State.h"
#include "Files/Graphics_API/Transform_State.h"

#include <cmath>

// Keeps the view, projection and world matrices, rebuilds their products whenever one of them is
// set, and hands them to the graphics device. The matrix builders fill a local Matrix, which the
// view, transform and projection calls pass to GR_D3D_SetMatrix to be stored and sent on. The
// shared Transform record also holds the viewport, the projection record and the view bounds. The
// viewport and the projection record must be filled in before a projection is set, because that
// step reads them. World changes made through the transform calls mark the cull rectangle stale,
// and GR_UpdateCullRect rebuilds it on demand.
TransformState Transform;

namespace {

// Pi / 180 cut to nine decimals, so a right angle is not quite exact: 90 degrees gives a cosine of
// about 4.7e-8 instead of 0.
constexpr double DEGREES_TO_RADIANS = 0.017453292;
constexpr double PI = 3.14159265358979323846;
// Halfway between the two planes below, so an orthographic view with its eye at z = -16000 shows
// room depths from -15999 to 16000, with z = 0 near the middle of the depth range.
constexpr float ORTHO_EYE_DISTANCE = 16000.0f;
constexpr float NEAR_PLANE = 1.0f;
constexpr float FAR_PLANE = 32000.0f;

Vec3 Cross(const Vec3& a, const Vec3& b)
{
    return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}

float Dot(const Vec3& a, const Vec3& b)
{
    return a.x * b.x + a.y * b.y + a.z * b.z;
}

// Every slot other than view and projection comes out as the world transform, so the slot must be
// range-checked first, as GR_D3D_SetMatrix does.
GfxTransform DeviceSlot(int32_t slot)
{
    return slot == MATRIX_VIEW ? GFX_TS_VIEW : slot == MATRIX_PROJECTION ? GFX_TS_PROJECTION : GFX_TS_WORLD;
}

} // namespace

//----------------------------------------------------------------------------
// Matrix maths

void Vec3::Normalize()
{
    // The length must not be 0: the scale would be infinite and the components would turn into
    // NaN.
    const float scale = 1.0f / std::sqrt(x * x + y * y + z * z);
    x *= scale;
    y *= scale;
    z *= scale;
}

void Vec3::Normalized(Vec3& out) const
{
    out = *this;
    out.Normalize();
}

// Each element is stored as soon as its sum is done, while later sums still read a and b. An input
// passed as out would therefore be overwritten halfway through.
void Matrix_Multiply(Matrix& out, const Matrix& a, const Matrix& b)
{
    for (int row = 1; row <= 4; ++row) {
        for (int column = 1; column <= 4; ++column) {
            float sum = 0.0f;
            for (int k = 1; k <= 4; ++k)
                sum += a.At(row, k) * b.At(k, column);
            out.At(row, column) = sum;
        }
    }
}

void Matrix_Identity(Matrix& out)
{
    out = Matrix{};
    out.m[0] = out.m[5] = out.m[10] = out.m[15] = 1.0f;
}

// Builds the camera's axes from the viewing direction: z points from eye to at, x is up x z, and y
// is z x x, which squares up an up vector that leans. Eye and at must differ and up must not be
// parallel to the line between them, or a zero vector gets normalised.
void Matrix_LookAtLH(Matrix& out, const Vec3& eye, const Vec3& at, const Vec3& up)
{
    Vec3 z{at.x - eye.x, at.y - eye.y, at.z - eye.z};
    z.Normalize();
    Vec3 upNormal;
    up.Normalized(upNormal);
    Vec3 x = Cross(upNormal, z);
    x.Normalize();
    Vec3 y = Cross(z, x);
    y.Normalize();
    // The axes are the columns, and row 4 moves the eye to the origin. With the eye at (0, 0,
    // -16000) looking along +z, row 4 is (0, 0, 16000, 1), so a point at z = 0 gets depth 16000.
    out = Matrix{{x.x, y.x, z.x, 0.0f, x.y, y.y, z.y, 0.0f, x.z, y.z, z.z, 0.0f, -Dot(x, eye), -Dot(y, eye),
                  -Dot(z, eye), 1.0f}};
}

// Depth becomes (z - near) / (far - near), that is 0 at the near plane and 1 at the far plane. A
// negative h is allowed and flips y, which the 2D views use to make room y run downwards.
void Matrix_BuildOrtho(Matrix& out, float w, float h, float nearPlane, float farPlane)
{
    out = Matrix{};
    out.At(1, 1) = 2.0f / w;
    out.At(2, 2) = 2.0f / h;
    out.At(3, 3) = 1.0f / (farPlane - nearPlane);
    out.At(4, 3) = nearPlane / (nearPlane - farPlane);
    out.At(4, 4) = 1.0f;
}

void Matrix_PerspectiveLH(Matrix& out, float w, float h, float nearPlane, float farPlane)
{
    out = Matrix{};
    out.At(1, 1) = 2.0f * nearPlane / w;
    out.At(2, 2) = 2.0f * nearPlane / h;
    out.At(3, 3) = farPlane / (farPlane - nearPlane);
    // Copies the view depth into w, so the later divide by w shrinks things with distance. After
    // that divide, depth is 0 at the near plane and 1 at the far plane.
    out.At(3, 4) = 1.0f;
    out.At(4, 3) = -nearPlane * farPlane / (farPlane - nearPlane);
}

void Matrix_PerspectiveFovLH(Matrix& out, float fov, float aspect, float nearPlane, float farPlane)
{
    // The cotangent of half the angle: a field of 90 degrees gives 1 / tan(45 degrees) = 1. The
    // field must not be 0. Only the x scale is divided by the aspect, so the angle is the vertical
    // one.
    const auto scale = static_cast<float>(1.0 / std::tan(fov / 2.0));
    out = Matrix{};
    out.At(1, 1) = scale / aspect;
    out.At(2, 2) = scale;
    out.At(3, 3) = farPlane / (farPlane - nearPlane);
    out.At(3, 4) = 1.0f;
    out.At(4, 3) = -nearPlane * farPlane / (farPlane - nearPlane);
}

bool Matrix_Inverse(Matrix& matrix)
{
    const float* m = matrix.m;
    // The cofactors need a separate buffer, because m points into the matrix being inverted and
    // each of them reads the original values.
    float inv[16];
    // The adjugate by cofactors.
    inv[0] = m[5] * m[10] * m[15] - m[5] * m[11] * m[14] - m[9] * m[6] * m[15] + m[9] * m[7] * m[14] +
             m[13] * m[6] * m[11] - m[13] * m[7] * m[10];
    inv[4] = -m[4] * m[10] * m[15] + m[4] * m[11] * m[14] + m[8] * m[6] * m[15] - m[8] * m[7] * m[14] -
             m[12] * m[6] * m[11] + m[12] * m[7] * m[10];
    inv[8] = m[4] * m[9] * m[15] - m[4] * m[11] * m[13] - m[8] * m[5] * m[15] + m[8] * m[7] * m[13] +
             m[12] * m[5] * m[11] - m[12] * m[7] * m[9];
    inv[12] = -m[4] * m[9] * m[14] + m[4] * m[10] * m[13] + m[8] * m[5] * m[14] - m[8] * m[6] * m[13] -
              m[12] * m[5] * m[10] + m[12] * m[6] * m[9];
    inv[1] = -m[1] * m[10] * m[15] + m[1] * m[11] * m[14] + m[9] * m[2] * m[15] - m[9] * m[3] * m[14] -
             m[13] * m[2] * m[11] + m[13] * m[3] * m[10];
    inv[5] = m[0] * m[10] * m[15] - m[0] * m[11] * m[14] - m[8] * m[2] * m[15] + m[8] * m[3] * m[14] +
             m[12] * m[2] * m[11] - m[12] * m[3] * m[10];
    inv[9] = -m[0] * m[9] * m[15] + m[0] * m[11] * m[13] + m[8] * m[1] * m[15] - m[8] * m[3] * m[13] -
             m[12] * m[1] * m[11] + m[12] * m[3] * m[9];
    inv[13] = m[0] * m[9] * m[14] - m[0] * m[10] * m[13] - m[8] * m[1] * m[14] + m[8] * m[2] * m[13] +
              m[12] * m[1] * m[10] - m[12] * m[2] * m[9];
    inv[2] = m[1] * m[6] * m[15] - m[1] * m[7] * m[14] - m[5] * m[2] * m[15] + m[5] * m[3] * m[14] +
             m[13] * m[2] * m[7] - m[13] * m[3] * m[6];
    inv[6] = -m[0] * m[6] * m[15] + m[0] * m[7] * m[14] + m[4] * m[2] * m[15] - m[4] * m[3] * m[14] -
             m[12] * m[2] * m[7] + m[12] * m[3] * m[6];
    inv[10] = m[0] * m[5] * m[15] - m[0] * m[7] * m[13] - m[4] * m[1] * m[15] + m[4] * m[3] * m[13] +
              m[12] * m[1] * m[7] - m[12] * m[3] * m[5];
    inv[14] = -m[0] * m[5] * m[14] + m[0] * m[6] * m[13] + m[4] * m[1] * m[14] - m[4] * m[2] * m[13] -
              m[12] * m[1] * m[6] + m[12] * m[2] * m[5];
    inv[3] = -m[1] * m[6] * m[11] + m[1] * m[7] * m[10] + m[5] * m[2] * m[11] - m[5] * m[3] * m[10] -
             m[9] * m[2] * m[7] + m[9] * m[3] * m[6];
    inv[7] = m[0] * m[6] * m[11] - m[0] * m[7] * m[10] - m[4] * m[2] * m[11] + m[4] * m[3] * m[10] +
             m[8] * m[2] * m[7] - m[8] * m[3] * m[6];
    inv[11] = -m[0] * m[5] * m[11] + m[0] * m[7] * m[9] + m[4] * m[1] * m[11] - m[4] * m[3] * m[9] -
              m[8] * m[1] * m[7] + m[8] * m[3] * m[5];
    inv[15] = m[0] * m[5] * m[10] - m[0] * m[6] * m[9] - m[4] * m[1] * m[10] + m[4] * m[2] * m[9] + m[8] * m[1] * m[6] -
              m[8] * m[2] * m[5];
    // Expands along the first row, reusing the cofactors already in the first column of inv.
    // Nothing has been written to the matrix yet, so the failure return leaves it as it was.
    const float determinant = m[0] * inv[0] + m[1] * inv[4] + m[2] * inv[8] + m[3] * inv[12];
    // Only an exact 0 counts as singular. A nearly singular matrix is still inverted, with very
    // large elements as the result.
    if (determinant == 0.0f)
        return false;
    const float scale = 1.0f / determinant;
    for (int i = 0; i < 16; ++i)
        matrix.m[i] = inv[i] * scale;
    return true;
}

namespace {

// Cosine and sine of an angle in degrees.
void CosSin(float degrees, float& c, float& s)
{
    // The angle is worked out in double and narrowed to float only at the end.
    const double radians = degrees * DEGREES_TO_RADIANS;
    c = static_cast<float>(std::cos(radians));
    s = static_cast<float>(std::sin(radians));
}

} // namespace

void Matrix_Translation(Matrix& out, float x, float y, float z)
{
    Matrix_Identity(out);
    out.At(4, 1) = x;
    out.At(4, 2) = y;
    out.At(4, 3) = z;
}

void Matrix_RotationX(Matrix& out, float degrees)
{
    float c = 0.0f, s = 0.0f;
    CosSin(degrees, c, s);
    Matrix_Identity(out);
    out.At(2, 2) = c;
    // With row vectors, row 2 is where +y goes: at 90 degrees it becomes (0, -1, 0) up to
    // rounding, so +y turns towards -z.
    out.At(2, 3) = -s;
    out.At(3, 2) = s;
    out.At(3, 3) = c;
}

void Matrix_RotationY(Matrix& out, float degrees)
{
    float c = 0.0f, s = 0.0f;
    CosSin(degrees, c, s);
    Matrix_Identity(out);
    out.At(1, 1) = c;
    // Row 1 is where +x goes: at 90 degrees that is +z. The signs sit the other way round from the
    // x and z rotations because the axes follow each other in a cycle.
    out.At(1, 3) = s;
    out.At(3, 1) = -s;
    out.At(3, 3) = c;
}

void Matrix_RotationZ(Matrix& out, float degrees)
{
    float c = 0.0f, s = 0.0f;
    CosSin(degrees, c, s);
    Matrix_Identity(out);
    out.At(1, 1) = c;
    out.At(1, 2) = -s;
    out.At(2, 1) = s;
    out.At(2, 2) = c;
}

// Combines c times the identity, (1 - c) times the products of the axis components, and s times
// the cross terms. For the axis (0, 0, 1) this leaves +s at (1, 2), where Matrix_RotationZ has -s,
// hence the opposite turn. The axis may have any length except 0.
void Matrix_RotationAxis(Matrix& out, Vec3& axis, float degrees)
{
    axis.Normalize();
    float c = 0.0f, s = 0.0f;
    CosSin(degrees, c, s);
    const float e = 1.0f - c;
    const float x = axis.x, y = axis.y, z = axis.z;
    out = Matrix{};
    out.At(1, 1) = c + x * x * e;
    out.At(1, 2) = x * y * e + z * s;
    out.At(1, 3) = x * z * e - y * s;
    out.At(2, 1) = x * y * e - z * s;
    out.At(2, 2) = c + y * y * e;
    out.At(2, 3) = y * z * e + x * s;
    out.At(3, 1) = x * z * e + y * s;
    out.At(3, 2) = y * z * e - x * s;
    out.At(3, 3) = c + z * z * e;
    out.At(4, 4) = 1.0f;
}

//----------------------------------------------------------------------------
// Device transform

void GR_D3D_GetMatrix(int32_t slot, Matrix& out)
{
    // A slot outside the table leaves out untouched. A projection comes back as it was stored,
    // with any half-pixel shift included.
    if (slot >= 0 && slot < MATRIX_SLOT_COUNT)
        out = Transform.TransformMatrices[slot];
}

void GR_D3D_SetMatrix(int32_t slot, const Matrix& matrix)
{
    CGfxDevice* device = GR_Device();
    if (device == nullptr || slot < MATRIX_VIEW || slot > MATRIX_WORLD)
        return;
    // Primitives already batched were meant for the old matrices, so they have to be drawn before
    // the slot changes.
    GraphicsFlush();
    Matrix& stored = Transform.TransformMatrices[slot];
    stored = matrix;
    // A viewport size of 0 would divide by zero below, so the shift is skipped until
    // GR_SetViewport has stored a real size.
    if (slot == MATRIX_PROJECTION && Transform.GR_Projection.halfPixel && Transform.GR_ViewState.viewportWidth > 0 &&
        Transform.GR_ViewState.viewportHeight > 0) {
        // With the draw offset of 1.0 that 2D primitives add, a whole
        // coordinate lands on a pixel's centre.
        stored.At(4, 1) -= static_cast<float>(1.0 / static_cast<double>(Transform.GR_ViewState.viewportWidth));
        // Clip space is 2 units across, so 1 / width is half a pixel. A 640 x 480 viewport shifts
        // an orthographic image by 1/640 to the left and 1/480 up. Added to the draw offset of
        // 1.0, that leaves half a pixel right and down.
        stored.At(4, 2) += static_cast<float>(1.0 / static_cast<double>(Transform.GR_ViewState.viewportHeight));
    }
    // World x view must come first, because the full product below is built from it. The targets
    // are slots 3 and 4, which callers cannot set, so neither is an input of its own
    // multiplication.
    Matrix_Multiply(Transform.TransformMatrices[MATRIX_WORLD_VIEW], Transform.TransformMatrices[MATRIX_WORLD],
                    Transform.TransformMatrices[MATRIX_VIEW]);
    Matrix_Multiply(Transform.TransformMatrices[MATRIX_WORLD_VIEW_PROJECTION],
                    Transform.TransformMatrices[MATRIX_WORLD_VIEW], Transform.TransformMatrices[MATRIX_PROJECTION]);
    device->SetTransform(DeviceSlot(slot), stored.m);
    if (slot == MATRIX_VIEW)
        GR_3D_LightsViewHook();
    if (slot == MATRIX_PROJECTION) {
        // The fog range depends on the projection's kind, so callers fill in GR_Projection before
        // they set the matrix.
        GR_3D_ApplyFogRange();
        // Every projection puts whole coordinates plus this offset on pixel
        // centres.
        Render.DrawState.offsetX = 1.0f;
        Render.DrawState.offsetY = 1.0f;
    }
    // A current shader sees the matrices as they change (kv_Matrices).
    Shader_UploadMatrices();
}

void GR_SetWorldIdentity()
{
    Matrix identity;
    Matrix_Identity(identity);
    GR_D3D_SetMatrix(MATRIX_WORLD, identity);
}

void GR_SetViewport(int32_t x, int32_t y, int32_t width, int32_t height)
{
    CGfxDevice* device = GR_Device();
    if (device == nullptr)
        return;
    GraphicsFlush();
    // The stored size feeds the half-pixel shift of the next projection. The current projection is
    // not recomputed, so the viewport has to be set before the projection that relies on it.
    Transform.GR_ViewState.viewportX = x;
    Transform.GR_ViewState.viewportY = y;
    Transform.GR_ViewState.viewportWidth = width;
    Transform.GR_ViewState.viewportHeight = height;
    device->SetViewport({x, y, width, height, 0.0f, 1.0f});
}

void GR_MarkViewChanged()
{
    Transform.GR_ViewState.changed = true;
}

void GR_SetViewBounds(float x, float y, float w, float h, float angle)
{
    ViewStateRecord& v = Transform.GR_ViewState;
    // An unturned view skips the trigonometry and widens its edges by just under one unit before
    // the casts cut towards zero. An x of 10 with a w of 640 gives left 9 and right 650.
    if (std::fabs(angle) < 0.001f) {
        constexpr float MARGIN = 0.999f;
        v.left = static_cast<int32_t>(x - MARGIN);
        v.top = static_cast<int32_t>(y - MARGIN);
        v.right = static_cast<int32_t>(x + w + MARGIN);
        v.bottom = static_cast<int32_t>(y + h + MARGIN);
        return;
    }
    const double r = angle * DEGREES_TO_RADIANS;
    const auto s = static_cast<float>(std::fabs(std::sin(r)));
    const auto c = static_cast<float>(std::fabs(std::cos(r)));
    // Width and height of the upright box around the turned rectangle, kept on the same centre. A
    // 640 x 480 view at (0, 0) turned by 90 degrees covers about 480 x 640, from roughly (80, -80)
    // to (560, 560).
    const float bw = c * w + s * h;
    const float bh = s * w + c * h;
    v.left = static_cast<int32_t>(x + (w - bw) / 2);
    v.top = static_cast<int32_t>(y + (h - bh) / 2);
    v.right = static_cast<int32_t>(x + (w + bw) / 2);
    v.bottom = static_cast<int32_t>(y + (h + bh) / 2);
}

void GR_SetupView(float x, float y, float w, float h, float angle)
{
    Transform.GR_ViewState.x = x;
    Transform.GR_ViewState.y = y;
    Transform.GR_ViewState.w = w;
    Transform.GR_ViewState.h = h;
    Transform.GR_ViewState.angle = angle;
    // Updates the bounds but not the changed flag. GR_UpdateCullRect picks them up once the flag
    // is raised by GR_MarkViewChanged.
    GR_SetViewBounds(x, y, w, h, angle);

    const double a = -angle * DEGREES_TO_RADIANS;
    const float cx = x + w * 0.5f;
    const float cy = y + h * 0.5f;
    // The camera is rolled by tilting its up vector: angle 0 gives (0, 1, 0) and angle 90 gives
    // about (-1, 0, 0).
    const Vec3 up{static_cast<float>(std::sin(a)), static_cast<float>(std::cos(a)), 0.0f};
    const bool perspective = Render.Render3DSettings.mode3D && Render.Render3DSettings.perspective;
    Matrix view, projection;
    // In perspective the eye stands w away from the plane z = 0. The near window is 1 wide at
    // distance 1, so it is w wide at distance w, and the room rectangle exactly fills the view at
    // z = 0.
    Matrix_LookAtLH(view, {cx, cy, perspective ? -w : -ORTHO_EYE_DISTANCE}, {cx, cy, 0.0f}, up);
    GR_D3D_SetMatrix(MATRIX_VIEW, view);
    Transform.GR_Projection.nearPlane = NEAR_PLANE;
    Transform.GR_Projection.farPlane = FAR_PLANE;
    Transform.GR_Projection.orthographic = !perspective;
    // The near window keeps the rectangle's proportions, so w must not be 0. The orthographic case
    // flips y in 2D only; in 3D mode h stays positive and y points up.
    if (perspective)
        Matrix_PerspectiveLH(projection, 1.0f, h / w, NEAR_PLANE, FAR_PLANE);
    else
        Matrix_BuildOrtho(projection, w, Render.Render3DSettings.mode3D ? h : -h, NEAR_PLANE, FAR_PLANE);
    GR_D3D_SetMatrix(MATRIX_PROJECTION, projection);
}

void GR_UpdateCullRect()
{
    ViewStateRecord& v = Transform.GR_ViewState;
    if (!v.changed)
        return;
    // The bounds are in transformed coordinates, while the cull rectangle is in coordinates before
    // the world matrix. A world matrix that moves by (100, 0, 0) turns bounds of 0 to 640 into a
    // cull range of -100 to 540.
    Matrix inverse = Transform.TransformMatrices[MATRIX_WORLD];
    // A singular matrix is used as it is.
    Matrix_Inverse(inverse);
    const float corners[4][2] = {{static_cast<float>(v.left), static_cast<float>(v.top)},
                                 {static_cast<float>(v.right), static_cast<float>(v.top)},
                                 {static_cast<float>(v.right), static_cast<float>(v.bottom)},
                                 {static_cast<float>(v.left), static_cast<float>(v.bottom)}};
    // The corners are taken at z = 0, and the first one seeds all four edges, so values from an
    // earlier rectangle cannot survive. Using all four corners keeps the box correct when the
    // world matrix rotates or mirrors.
    for (int i = 0; i < 4; ++i) {
        const float x = corners[i][0], y = corners[i][1];
        const auto cx = static_cast<int32_t>(x * inverse.At(1, 1) + y * inverse.At(2, 1) + inverse.At(4, 1));
        const auto cy = static_cast<int32_t>(x * inverse.At(1, 2) + y * inverse.At(2, 2) + inverse.At(4, 2));
        if (i == 0 || cx < v.cullLeft)
            v.cullLeft = cx;
        if (i == 0 || cx > v.cullRight)
            v.cullRight = cx;
        if (i == 0 || cy < v.cullTop)
            v.cullTop = cy;
        if (i == 0 || cy > v.cullBottom)
            v.cullBottom = cy;
    }
    v.changed = false;
}

//----------------------------------------------------------------------------
// World transform

namespace {

// Saved world matrices. g_stackTop is the index of the newest one and -1 means empty; entries
// above it are leftovers that are not read.
Matrix g_stack[TRANSFORM_STACK_SIZE];
int32_t g_stackTop = -1;

void SetWorld(const Matrix& world)
{
    // Goes through the device setter so that the products follow, then marks the cull rectangle
    // stale because it depends on the world matrix.
    GR_D3D_SetMatrix(MATRIX_WORLD, world);
    GR_MarkViewChanged();
}

// The world matrix followed by a step.
void AddToWorld(const Matrix& step)
{
    // The product needs its own matrix, since the stored world matrix is an input. The step is the
    // right-hand factor and so acts last: moving by 10 and then adding a scale of 2 takes x = 1 to
    // 22.
    Matrix world;
    Matrix_Multiply(world, Transform.TransformMatrices[MATRIX_WORLD], step);
    SetWorld(world);
}

Matrix Translation(float x, float y, float z)
{
    Matrix m;
    Matrix_Translation(m, x, y, z);
    return m;
}

Matrix Scaling(float x, float y, float z)
{
    Matrix m;
    m.At(1, 1) = x;
    m.At(2, 2) = y;
    m.At(3, 3) = z;
    m.At(4, 4) = 1.0f;
    return m;
}

Matrix Rotation(void (*rotation)(Matrix&, float), float degrees)
{
    Matrix m;
    rotation(m, degrees);
    return m;
}

Matrix AxisRotation(float x, float y, float z, float degrees)
{
    Matrix m;
    Vec3 axis{x, y, z};
    // The minus sign makes this turn the same way as the single-axis rotations: (0, 0, 1) by 90
    // degrees matches Matrix_RotationZ(90). The axis is a local copy because it gets normalised in
    // place.
    Matrix_RotationAxis(m, axis, -degrees);
    return m;
}

void SetCamera(const Vec3& from, const Vec3& to, const Vec3& up)
{
    Matrix view;
    Matrix_LookAtLH(view, from, to, up);
    GR_D3D_SetMatrix(MATRIX_VIEW, view);
    GR_MarkViewChanged();
}

void SetProjection(const Matrix& projection)
{
    GR_D3D_SetMatrix(MATRIX_PROJECTION, projection);
    GR_MarkViewChanged();
}

} // namespace

void GR_TransformSetIdentity()
{
    Matrix m;
    Matrix_Identity(m);
    SetWorld(m);
}

void GR_TransformSetTranslation(float x, float y, float z)
{
    SetWorld(Translation(x, y, z));
}

void GR_TransformSetScaling(float x, float y, float z)
{
    SetWorld(Scaling(x, y, z));
}

void GR_TransformSetRotationX(float degrees)
{
    SetWorld(Rotation(Matrix_RotationX, degrees));
}

void GR_TransformSetRotationY(float degrees)
{
    SetWorld(Rotation(Matrix_RotationY, degrees));
}

void GR_TransformSetRotationZ(float degrees)
{
    SetWorld(Rotation(Matrix_RotationZ, degrees));
}

void GR_TransformSetRotationAxis(float x, float y, float z, float degrees)
{
    SetWorld(AxisRotation(x, y, z, degrees));
}

void GR_TransformAddTranslation(float x, float y, float z)
{
    AddToWorld(Translation(x, y, z));
}

void GR_TransformAddScaling(float x, float y, float z)
{
    AddToWorld(Scaling(x, y, z));
}

void GR_TransformAddRotationX(float degrees)
{
    AddToWorld(Rotation(Matrix_RotationX, degrees));
}

void GR_TransformAddRotationY(float degrees)
{
    AddToWorld(Rotation(Matrix_RotationY, degrees));
}

void GR_TransformAddRotationZ(float degrees)
{
    AddToWorld(Rotation(Matrix_RotationZ, degrees));
}

void GR_TransformAddRotationAxis(float x, float y, float z, float degrees)
{
    AddToWorld(AxisRotation(x, y, z, degrees));
}

void GR_TransformVertex(float& x, float& y, float& z)
{
    const Matrix& m = Transform.TransformMatrices[MATRIX_WORLD];
    // All three inputs are copied first, because x is overwritten while y and z still need its old
    // value.
    const double px = x, py = y, pz = z;
    x = static_cast<float>(px * m.At(1, 1) + py * m.At(2, 1) + pz * m.At(3, 1) + m.At(4, 1));
    y = static_cast<float>(px * m.At(1, 2) + py * m.At(2, 2) + pz * m.At(3, 2) + m.At(4, 2));
    z = static_cast<float>(px * m.At(1, 3) + py * m.At(2, 3) + pz * m.At(3, 3) + m.At(4, 3));
}

void GR_TransformStackClear()
{
    g_stackTop = -1;
}

void Transform_Reset()
{
    // Resets the stored state only. The device is not called and keeps its matrices until they are
    // next set.
    Transform = TransformState{};
    GR_TransformStackClear();
}

bool GR_TransformStackEmpty()
{
    return g_stackTop < 0;
}

bool GR_TransformStackPush()
{
    // The last valid index is TRANSFORM_STACK_SIZE - 1, so a full stack refuses the push and stays
    // unchanged.
    if (g_stackTop >= TRANSFORM_STACK_SIZE - 1)
        return false;
    g_stack[++g_stackTop] = Transform.TransformMatrices[MATRIX_WORLD];
    return true;
}

bool GR_TransformStackPop()
{
    if (g_stackTop < 0)
        return false;
    // The index drops before SetWorld runs, but the entry itself stays intact while it is copied
    // into the world slot.
    SetWorld(g_stack[g_stackTop--]);
    return true;
}

bool GR_TransformStackTop()
{
    if (g_stackTop < 0)
        return false;
    SetWorld(g_stack[g_stackTop]);
    return true;
}

bool GR_TransformStackDiscard()
{
    if (g_stackTop < 0)
        return false;
    g_stackTop--;
    return true;
}

//----------------------------------------------------------------------------
// Projections

void GR_3D_SetProjection(float fromX, float fromY, float fromZ, float toX, float toY, float toZ, float upX, float upY,
                         float upZ)
{
    // The projection matrix, its planes and the noCull switch stay as they were.
    SetCamera({fromX, fromY, fromZ}, {toX, toY, toZ}, {upX, upY, upZ});
}

void GR_3D_SetProjectionExt(float fromX, float fromY, float fromZ, float toX, float toY, float toZ, float upX,
                            float upY, float upZ, float angle, float aspect, float zNear, float zFar)
{
    SetCamera({fromX, fromY, fromZ}, {toX, toY, toZ}, {upX, upY, upZ});
    // The record must be complete before SetProjection, which refreshes the fog range from it.
    Transform.GR_Projection.nearPlane = zNear;
    Transform.GR_Projection.farPlane = zFar;
    Transform.GR_Projection.orthographic = false;
    Matrix projection;
    Matrix_PerspectiveFovLH(projection, static_cast<float>(angle * DEGREES_TO_RADIANS), aspect, zNear, zFar);
    SetProjection(projection);
    Transform.GR_Projection.noCull = false;
}

void GR_3D_SetProjectionOrtho(float x, float y, float w, float h, float angle)
{
    const double a = -angle * PI / 180.0;
    const Vec3 up{static_cast<float>(std::sin(a)), static_cast<float>(std::cos(a)), 0.0f};
    // Same camera as the 2D case of GR_SetupView, but the stored view rectangle and its bounds are
    // left alone.
    SetCamera({x + w / 2, y + h / 2, -ORTHO_EYE_DISTANCE}, {x + w / 2, y + h / 2, 0.0f}, up);
    Transform.GR_Projection.nearPlane = NEAR_PLANE;
    Transform.GR_Projection.farPlane = FAR_PLANE;
    Transform.GR_Projection.orthographic = true;
    Matrix projection;
    Matrix_BuildOrtho(projection, w, -h, NEAR_PLANE, FAR_PLANE);
    SetProjection(projection);
    // The view bounds do not describe this projection's area, so sprite drawing is told to skip
    // its cull test.
    Transform.GR_Projection.noCull = true;
}

void GR_3D_SetProjectionPerspective(float x, float y, float w, float h, float angle)
{
    const double a = -angle * DEGREES_TO_RADIANS;
    const Vec3 up{static_cast<float>(std::sin(a)), static_cast<float>(std::cos(a)), 0.0f};
    SetCamera({x + w / 2, y + h / 2, -w}, {x + w / 2, y + h / 2, 0.0f}, up);
    Transform.GR_Projection.nearPlane = NEAR_PLANE;
    Transform.GR_Projection.farPlane = FAR_PLANE;
    Transform.GR_Projection.orthographic = false;
    Matrix projection;
    Matrix_PerspectiveLH(projection, 1.0f, h / w, NEAR_PLANE, FAR_PLANE);
    SetProjection(projection);
    Transform.GR_Projection.noCull = false;
}
