// Values and records of the graphics device layer. The renderer was written
// against a Direct3D 9 style device, so the numbers here (formats, render
// states, blend factors, primitive types, result codes) keep that device's
// numbering: the engine passes them straight through and logs them as they
// stand. Nothing here includes a GL header.
#pragma once

#include <cstdint>

/// Result of a device call: 0 on success, negative on failure (logged by the
/// engine as eight hexadecimal digits).
using GfxResult = int32_t;

constexpr GfxResult GFX_OK = 0;
constexpr GfxResult GFX_ERR_INVALID_CALL = static_cast<int32_t>(0x8876086C);
constexpr GfxResult GFX_ERR_NOT_AVAILABLE = static_cast<int32_t>(0x8876086A);
constexpr GfxResult GFX_ERR_OUT_OF_VIDEO_MEMORY = static_cast<int32_t>(0x8876017C);
constexpr GfxResult GFX_ERR_DEVICE_LOST = static_cast<int32_t>(0x88760868);

/// True for a failed result.
constexpr bool Gfx_Failed(GfxResult result)
{
    return result < 0;
}

/// Pixel formats (the Direct3D 9 format codes).
enum GfxFormat : int32_t
{
    GFX_FMT_UNKNOWN = 0,
    GFX_FMT_A8R8G8B8 = 21, // bytes B, G, R, A in memory
    GFX_FMT_X8R8G8B8 = 22, // as A8R8G8B8, alpha ignored (reads as 255)
    GFX_FMT_A4R4G4B4 = 26, // 16-bit words, alpha in the top nibble
    GFX_FMT_D32 = 71,
    GFX_FMT_D24S8 = 75,
    GFX_FMT_D16 = 80,
    GFX_FMT_R16F = 111,
    GFX_FMT_R32F = 114,
    GFX_FMT_DXT1 = 0x31545844, // the four characters "DXT1"
    GFX_FMT_DXT2 = 0x32545844,
    GFX_FMT_DXT3 = 0x33545844,
    GFX_FMT_DXT4 = 0x34545844,
    GFX_FMT_DXT5 = 0x35545844,
};

/// Primitive types of DrawPrimitive.
enum GfxPrimitive : int32_t
{
    GFX_PT_POINTLIST = 1,
    GFX_PT_LINELIST = 2,
    GFX_PT_LINESTRIP = 3,
    GFX_PT_TRIANGLELIST = 4,
    GFX_PT_TRIANGLESTRIP = 5,
    GFX_PT_TRIANGLEFAN = 6,
};

/// Vertex layout bits (flexible vertex format codes). Elements appear in
/// memory in this order: position, normal, colour, texture coordinate.
enum GfxFvf : uint32_t
{
    GFX_FVF_XYZ = 0x002,
    GFX_FVF_NORMAL = 0x010,
    GFX_FVF_DIFFUSE = 0x040,
    GFX_FVF_TEX1 = 0x100,
};

/// The three vertex kinds of the engine's own drawing.
constexpr uint32_t GFX_FVF_POS_COLOUR = GFX_FVF_XYZ | GFX_FVF_DIFFUSE;                   // 16 bytes
constexpr uint32_t GFX_FVF_POS_COLOUR_UV = GFX_FVF_XYZ | GFX_FVF_DIFFUSE | GFX_FVF_TEX1; // 24 bytes
constexpr uint32_t GFX_FVF_POS_NORMAL_COLOUR_UV = GFX_FVF_XYZ | GFX_FVF_NORMAL | GFX_FVF_DIFFUSE | GFX_FVF_TEX1; // 36

/// The vertices of those three layouts, packed, little-endian; colours are
/// 0xAARRGGBB.
struct VertexPosColour
{
    float x, y, z;
    uint32_t colour;
};

struct VertexPosColourUV
{
    float x, y, z;
    uint32_t colour;
    float u, v;
};

struct VertexPosNormalColourUV
{
    float x, y, z;
    float nx, ny, nz;
    uint32_t colour;
    float u, v;
};

static_assert(sizeof(VertexPosColour) == 16 && sizeof(VertexPosColourUV) == 24 &&
              sizeof(VertexPosNormalColourUV) == 36);

/// Bytes per vertex of a layout (0 for a layout without a position).
constexpr uint32_t Gfx_FvfStride(uint32_t fvf)
{
    if ((fvf & GFX_FVF_XYZ) == 0)
        return 0;
    return 12 + ((fvf & GFX_FVF_NORMAL) ? 12 : 0) + ((fvf & GFX_FVF_DIFFUSE) ? 4 : 0) + ((fvf & GFX_FVF_TEX1) ? 8 : 0);
}

/// Render states (the Direct3D 9 numbering) that the device understands.
/// Others are accepted and ignored.
enum GfxRenderState : int32_t
{
    GFX_RS_ZENABLE = 7,
    GFX_RS_FILLMODE = 8,
    GFX_RS_SHADEMODE = 9,
    GFX_RS_ZWRITEENABLE = 14,
    GFX_RS_ALPHATESTENABLE = 15,
    GFX_RS_SRCBLEND = 19,
    GFX_RS_DESTBLEND = 20,
    GFX_RS_CULLMODE = 22,
    GFX_RS_ZFUNC = 23,
    GFX_RS_ALPHAREF = 24,
    GFX_RS_ALPHAFUNC = 25,
    GFX_RS_ALPHABLENDENABLE = 27,
    GFX_RS_FOGENABLE = 28,
    GFX_RS_FOGCOLOR = 34,
    GFX_RS_FOGTABLEMODE = 35,
    GFX_RS_FOGSTART = 36,   // float bits
    GFX_RS_FOGEND = 37,     // float bits
    GFX_RS_FOGDENSITY = 38, // float bits
    GFX_RS_RANGEFOGENABLE = 48,
    GFX_RS_STENCILENABLE = 52,
    GFX_RS_STENCILFAIL = 53,
    GFX_RS_STENCILZFAIL = 54,
    GFX_RS_STENCILPASS = 55,
    GFX_RS_STENCILFUNC = 56,
    GFX_RS_STENCILREF = 57,
    GFX_RS_STENCILMASK = 58,
    GFX_RS_STENCILWRITEMASK = 59,
    GFX_RS_LIGHTING = 137,
    GFX_RS_AMBIENT = 139,
    GFX_RS_FOGVERTEXMODE = 140,
    GFX_RS_COLORWRITEENABLE = 168,
    GFX_RS_BLENDFACTOR = 193,
};

/// Values of the render states above.
enum : uint32_t
{
    GFX_FILL_POINT = 1,
    GFX_FILL_WIREFRAME = 2,
    GFX_FILL_SOLID = 3,
    GFX_SHADE_FLAT = 1,
    GFX_SHADE_GOURAUD = 2,
    GFX_CULL_NONE = 1,
    GFX_CULL_CW = 2,
    GFX_CULL_CCW = 3,
    GFX_FOG_NONE = 0,
    GFX_FOG_EXP = 1,
    GFX_FOG_EXP2 = 2,
    GFX_FOG_LINEAR = 3,
};

/// Comparison functions (z, alpha and stencil tests).
enum GfxCompare : uint32_t
{
    GFX_CMP_NEVER = 1,
    GFX_CMP_LESS = 2,
    GFX_CMP_EQUAL = 3,
    GFX_CMP_LESSEQUAL = 4,
    GFX_CMP_GREATER = 5,
    GFX_CMP_NOTEQUAL = 6,
    GFX_CMP_GREATEREQUAL = 7,
    GFX_CMP_ALWAYS = 8,
};

/// Blend factors.
enum GfxBlend : uint32_t
{
    GFX_BLEND_ZERO = 1,
    GFX_BLEND_ONE = 2,
    GFX_BLEND_SRCCOLOR = 3,
    GFX_BLEND_INVSRCCOLOR = 4,
    GFX_BLEND_SRCALPHA = 5,
    GFX_BLEND_INVSRCALPHA = 6,
    GFX_BLEND_DESTALPHA = 7,
    GFX_BLEND_INVDESTALPHA = 8,
    GFX_BLEND_DESTCOLOR = 9,
    GFX_BLEND_INVDESTCOLOR = 10,
    GFX_BLEND_SRCALPHASAT = 11,
    GFX_BLEND_BOTHSRCALPHA = 12,
    GFX_BLEND_BOTHINVSRCALPHA = 13,
    GFX_BLEND_BLENDFACTOR = 14,
    GFX_BLEND_INVBLENDFACTOR = 15,
    GFX_BLEND_SRCCOLOR2 = 16,
    GFX_BLEND_INVSRCCOLOR2 = 17,
};

/// Stencil operations.
enum GfxStencilOp : uint32_t
{
    GFX_STENCILOP_KEEP = 1,
    GFX_STENCILOP_ZERO = 2,
    GFX_STENCILOP_REPLACE = 3,
    GFX_STENCILOP_INCRSAT = 4,
    GFX_STENCILOP_DECRSAT = 5,
    GFX_STENCILOP_INVERT = 6,
    GFX_STENCILOP_INCR = 7,
    GFX_STENCILOP_DECR = 8,
};

/// Sampler states and their values.
enum GfxSamplerState : int32_t
{
    GFX_SAMP_ADDRESSU = 1,
    GFX_SAMP_ADDRESSV = 2,
    GFX_SAMP_MAGFILTER = 5,
    GFX_SAMP_MINFILTER = 6,
};
enum : uint32_t
{
    GFX_TEXF_POINT = 1,
    GFX_TEXF_LINEAR = 2,
    GFX_TADDRESS_WRAP = 1,
    GFX_TADDRESS_MIRROR = 2,
    GFX_TADDRESS_CLAMP = 3,
    GFX_TADDRESS_BORDER = 4,
};

/// Number of texture stages (samplers) the device has.
constexpr int GFX_MAX_STAGES = 8;
/// Most colour targets bound at once.
constexpr int GFX_MAX_TARGETS = 4;
/// Number of fixed-function lights.
constexpr int GFX_MAX_LIGHTS = 8;

/// Flags of Clear.
enum : uint32_t
{
    GFX_CLEAR_TARGET = 1,
    GFX_CLEAR_ZBUFFER = 2,
    GFX_CLEAR_STENCIL = 4,
};

/// Transform slots of SetTransform.
enum GfxTransform : int32_t
{
    GFX_TS_VIEW = 2,
    GFX_TS_PROJECTION = 3,
    GFX_TS_WORLD = 256,
};

/// Lock flags of vertex buffers.
enum : uint32_t
{
    GFX_LOCK_DISCARD = 0x2000,
    GFX_LOCK_NOOVERWRITE = 0x1000,
};

/// How presenting treats the back buffer. Both keep its contents here:
/// presenting copies it to the window.
enum : uint32_t
{
    GFX_SWAPEFFECT_DISCARD = 1,
    GFX_SWAPEFFECT_COPY = 3,
};

/// Parameters of device creation and reset.
struct GfxPresentParams
{
    int32_t backBufferWidth = 0;
    int32_t backBufferHeight = 0;
    GfxFormat backBufferFormat = GFX_FMT_A8R8G8B8;
    int32_t multiSampleType = 0; // samples: 0 (none), 2, 4, 8 or 16
    uint32_t swapEffect = GFX_SWAPEFFECT_COPY;
    bool windowed = true;
    bool enableAutoDepthStencil = true;
    GfxFormat autoDepthStencilFormat = GFX_FMT_D24S8;
    bool vsync = false; // presentation waits for the display
};

/// What the device can do.
struct GfxCaps
{
    int32_t maxTextureWidth = 0;
    int32_t maxTextureHeight = 0;
    int32_t numSimultaneousRTs = 1;   // at most GFX_MAX_TARGETS
    uint32_t vertexShaderVersion = 0; // 0xFFFE0300 for model 3.0
    uint32_t pixelShaderVersion = 0;  // 0xFFFF0300 for model 3.0
    bool fogTable = false;            // per-pixel fog
    bool fogVertex = false;           // per-vertex fog
    int32_t maxSamples = 0;           // most samples of a multisampled target
    bool compressedTextures = false;  // DXT1-5 available
};

/// A rectangle in pixels: left and top inside, right and bottom outside.
struct GfxRect
{
    int32_t left = 0, top = 0, right = 0, bottom = 0;
};

/// A viewport: x, y, width and height in pixels of the current target (y
/// down from the top row), and its depth range.
struct GfxViewport
{
    int32_t x = 0, y = 0, width = 0, height = 0;
    float minZ = 0.0f, maxZ = 1.0f;
};

/// Filters of StretchRect.
enum GfxFilter : int32_t
{
    GFX_FILTER_POINT = 1,
    GFX_FILTER_LINEAR = 2,
};

/// Colour of the fixed-function lighting, components 0..1.
struct GfxColourValue
{
    float r = 0.0f, g = 0.0f, b = 0.0f, a = 0.0f;
};

/// A fixed-function light.
struct GfxLight
{
    enum Type : int32_t
    {
        POINT = 1,
        SPOT = 2,
        DIRECTIONAL = 3
    };
    Type type = DIRECTIONAL;
    GfxColourValue diffuse{1.0f, 1.0f, 1.0f, 1.0f};
    GfxColourValue ambient{};
    float position[3] = {0.0f, 0.0f, 0.0f};
    float direction[3] = {0.0f, 0.0f, 1.0f};
    float range = 0.0f;
    float attenuation0 = 1.0f, attenuation1 = 0.0f, attenuation2 = 0.0f;
};

/// The fixed-function material. The diffuse colour comes from the vertex
/// colour when the layout has one.
struct GfxMaterial
{
    GfxColourValue diffuse{1.0f, 1.0f, 1.0f, 1.0f};
    GfxColourValue ambient{1.0f, 1.0f, 1.0f, 1.0f};
    GfxColourValue emissive{};
};
