// Built matrices and the view frustum.
#include "Files/Graphics/Graphics_Frustum.h"

#include "Files/Graphics/Graphics3D_State.h"

#include <cmath>

namespace {

// Degrees to radians as the matrix builder takes them (single precision).
constexpr double DEGREES_TO_RADIANS = 0.01745329238474369;

} // namespace

void Matrix_Build(Matrix& out, float x, float y, float z, float xRotation, float yRotation, float zRotation,
                  float xScale, float yScale, float zScale)
{
    const float a = static_cast<float>(-xRotation * DEGREES_TO_RADIANS);
    const float b = static_cast<float>(-yRotation * DEGREES_TO_RADIANS);
    const float c = static_cast<float>(-zRotation * DEGREES_TO_RADIANS);
    const float sx = std::sin(a), cx = std::cos(a);
    const float sy = std::sin(b), cy = std::cos(b);
    const float sz = std::sin(c), cz = std::cos(c);
    out.At(1, 1) = (cy * cz - sx * sy * sz) * xScale;
    out.At(1, 2) = (sx * sy * cz + cy * sz) * yScale;
    out.At(1, 3) = -cx * sy * zScale;
    out.At(1, 4) = 0.0f;
    out.At(2, 1) = -cx * sz * xScale;
    out.At(2, 2) = cx * cz * yScale;
    out.At(2, 3) = sx * zScale;
    out.At(2, 4) = 0.0f;
    out.At(3, 1) = (sx * sz * cy + sy * cz) * xScale;
    out.At(3, 2) = (sy * sz - sx * cy * cz) * yScale;
    out.At(3, 3) = cx * cy * zScale;
    out.At(3, 4) = 0.0f;
    out.At(4, 1) = x;
    out.At(4, 2) = y;
    out.At(4, 3) = z;
    out.At(4, 4) = 1.0f;
}

void Frustum_BuildPlanes()
{
    Matrix view, projection, m;
    GR_D3D_GetMatrix(MATRIX_VIEW, view);
    GR_D3D_GetMatrix(MATRIX_PROJECTION, projection);
    Matrix_Multiply(m, view, projection);
    // Column k of m with a sign, per plane: 0 = c4 + c1, 1 = c4 - c1,
    // 2 = c4 - c2, 3 = c4 + c2, 4 = c3, 5 = c4 - c3.
    struct Combination
    {
        float fourth;
        int column;
        float sign;
    };
    constexpr Combination COMBINATIONS[6] = {{1.0f, 1, 1.0f}, {1.0f, 1, -1.0f}, {1.0f, 2, -1.0f},
                                             {1.0f, 2, 1.0f}, {0.0f, 3, 1.0f},  {1.0f, 3, -1.0f}};
    for (int p = 0; p < 6; ++p) {
        const Combination& k = COMBINATIONS[p];
        float* plane = Graphics3D.FrustumPlanes.planes[p];
        for (int row = 1; row <= 4; ++row)
            plane[row - 1] = k.fourth * m.At(row, 4) + k.sign * m.At(row, k.column);
        const float length = std::sqrt(plane[0] * plane[0] + plane[1] * plane[1] + plane[2] * plane[2]);
        // NOTE: a plane without a normal (a zero matrix) is left as it is
        // rather than filled with the NaNs a division by 0 gives.
        if (length == 0.0f)
            continue;
        for (int i = 0; i < 4; ++i)
            plane[i] /= length;
    }
}

bool Frustum_TestSphere(float x, float y, float z, float radius)
{
    for (const float* plane : Graphics3D.FrustumPlanes.planes) {
        if (plane[0] * x + plane[1] * y + plane[2] * z + plane[3] + radius < 0.0f)
            return false;
    }
    return true;
}
