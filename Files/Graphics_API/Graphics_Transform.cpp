// Matrices, the device transform, the viewport and the view set-up.
#include "Files/Graphics_API/Graphics_Transform.h"

#include "Files/Graphics_API/Graphics_Batch.h"
#include "Files/Graphics_API/Graphics_Device.h"
#include "Files/Graphics_API/Graphics_RenderState.h"

#include <cmath>

Matrix TransformMatrices[MATRIX_SLOT_COUNT];
ProjectionRecord GR_Projection;
ViewStateRecord GR_ViewState;

namespace {

constexpr double DEGREES_TO_RADIANS = 0.017453292;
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

GfxTransform DeviceSlot(int32_t slot)
{
    return slot == MATRIX_VIEW ? GFX_TS_VIEW : slot == MATRIX_PROJECTION ? GFX_TS_PROJECTION : GFX_TS_WORLD;
}

} // namespace

//----------------------------------------------------------------------------
// Matrix maths

void Vec3::Normalize()
{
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
    out = Matrix{{x.x, y.x, z.x, 0.0f, x.y, y.y, z.y, 0.0f, x.z, y.z, z.z, 0.0f, -Dot(x, eye), -Dot(y, eye),
                  -Dot(z, eye), 1.0f}};
}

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
    out.At(3, 4) = 1.0f;
    out.At(4, 3) = -nearPlane * farPlane / (farPlane - nearPlane);
}

//----------------------------------------------------------------------------
// Device transform

void GR_D3D_GetMatrix(int32_t slot, Matrix& out)
{
    if (slot >= 0 && slot < MATRIX_SLOT_COUNT)
        out = TransformMatrices[slot];
}

void GR_D3D_SetMatrix(int32_t slot, const Matrix& matrix)
{
    CGfxDevice* device = GR_Device();
    if (device == nullptr || slot < MATRIX_VIEW || slot > MATRIX_WORLD)
        return;
    GraphicsFlush();
    Matrix& stored = TransformMatrices[slot];
    stored = matrix;
    if (slot == MATRIX_PROJECTION && GR_Projection.halfPixel && GR_ViewState.viewportWidth > 0 &&
        GR_ViewState.viewportHeight > 0) {
        // With the draw offset of 1.0 that 2D primitives add, a whole
        // coordinate lands on a pixel's centre.
        stored.At(4, 1) -= static_cast<float>(1.0 / static_cast<double>(GR_ViewState.viewportWidth));
        stored.At(4, 2) += static_cast<float>(1.0 / static_cast<double>(GR_ViewState.viewportHeight));
    }
    Matrix_Multiply(TransformMatrices[MATRIX_WORLD_VIEW], TransformMatrices[MATRIX_WORLD],
                    TransformMatrices[MATRIX_VIEW]);
    Matrix_Multiply(TransformMatrices[MATRIX_WORLD_VIEW_PROJECTION], TransformMatrices[MATRIX_WORLD_VIEW],
                    TransformMatrices[MATRIX_PROJECTION]);
    device->SetTransform(DeviceSlot(slot), stored.m);
    if (slot == MATRIX_PROJECTION)
        GR_3D_ApplyFogRange();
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
    GR_ViewState.viewportX = x;
    GR_ViewState.viewportY = y;
    GR_ViewState.viewportWidth = width;
    GR_ViewState.viewportHeight = height;
    device->SetViewport({x, y, width, height, 0.0f, 1.0f});
}

void GR_MarkViewChanged()
{
    GR_ViewState.changed = true;
}

void GR_SetViewBounds(float x, float y, float w, float h, float angle)
{
    ViewStateRecord& v = GR_ViewState;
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
    const float bw = c * w + s * h;
    const float bh = s * w + c * h;
    v.left = static_cast<int32_t>(x + (w - bw) / 2);
    v.top = static_cast<int32_t>(y + (h - bh) / 2);
    v.right = static_cast<int32_t>(x + (w + bw) / 2);
    v.bottom = static_cast<int32_t>(y + (h + bh) / 2);
}

void GR_SetupView(float x, float y, float w, float h, float angle)
{
    GR_ViewState.x = x;
    GR_ViewState.y = y;
    GR_ViewState.w = w;
    GR_ViewState.h = h;
    GR_ViewState.angle = angle;
    GR_SetViewBounds(x, y, w, h, angle);

    const double a = -angle * DEGREES_TO_RADIANS;
    const float cx = x + w * 0.5f;
    const float cy = y + h * 0.5f;
    const Vec3 up{static_cast<float>(std::sin(a)), static_cast<float>(std::cos(a)), 0.0f};
    const bool perspective = Render3DSettings.mode3D && Render3DSettings.perspective;
    Matrix view, projection;
    Matrix_LookAtLH(view, {cx, cy, perspective ? -w : -ORTHO_EYE_DISTANCE}, {cx, cy, 0.0f}, up);
    GR_D3D_SetMatrix(MATRIX_VIEW, view);
    GR_Projection.nearPlane = NEAR_PLANE;
    GR_Projection.farPlane = FAR_PLANE;
    GR_Projection.orthographic = !perspective;
    if (perspective)
        Matrix_PerspectiveLH(projection, 1.0f, h / w, NEAR_PLANE, FAR_PLANE);
    else
        Matrix_BuildOrtho(projection, w, Render3DSettings.mode3D ? h : -h, NEAR_PLANE, FAR_PLANE);
    GR_D3D_SetMatrix(MATRIX_PROJECTION, projection);
}
