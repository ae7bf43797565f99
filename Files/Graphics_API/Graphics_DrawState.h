// The draw state: the current draw colour and alpha, the circle
// precision with its tables, the draw offset and the user primitive being
// built. The primitives (Files/Graphics/Draw_State.h) keep it; the
// renderer's textured quads read the alpha from it, and every projection
// puts the draw offset back (Graphics_Transform.h).
#pragma once

#include "Files/Image/Image_TexturePage.h"
#include "Host/Graphics/Gfx_Types.h"

#include <cstdint>

/// Most vertices of a user primitive.
constexpr int32_t USER_PRIMITIVE_VERTICES = 1001;
/// Circle precision limits.
constexpr int32_t CIRCLE_PRECISION_MIN = 4;
constexpr int32_t CIRCLE_PRECISION_MAX = 64;

struct DrawStateRecord
{
    uint32_t colour = 0xFF000000; // device colour; its alpha byte is alphaByte
    uint32_t alphaByte = 255;
    int32_t circlePrecision = 24;                  // segments of a full circle
    float cosTable[CIRCLE_PRECISION_MAX + 2] = {}; // entry i: angle 2i x pi / n
    float sinTable[CIRCLE_PRECISION_MAX + 2] = {};
    float offsetX = 1.0f; // set to 1.0 again by every projection and drawn clear
    float offsetY = 1.0f;
    // The user primitive.
    int32_t primitiveKind = 0;
    int32_t primitiveTexture = -1; // texture id
    TPE* primitiveEntry = nullptr;
    float primitiveTextureWidth = 0.0f; // the entry's texture size
    float primitiveTextureHeight = 0.0f;
    int32_t primitiveCount = 0;
    VertexPosColourUV primitiveVertices[USER_PRIMITIVE_VERTICES] = {};
};
