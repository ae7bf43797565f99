// Vertex declarations: layouts of vertices that the engine's three fixed
// vertex kinds do not cover, described element by element as the old
// device described them (stream, offset, type, method, usage, usage
// index) and turned into vertex attributes here.
//
// How a declaration reaches the vertex shader:
// - FLOAT1-4 elements are 1 to 4 floats; a D3DCOLOR element is a
//   0xAARRGGBB word read as normalised bytes B, G, R, A (so the shader sees
//   red, green, blue, alpha in 0..1); UBYTE4 is four unsigned bytes read as
//   the numbers 0..255, not normalised.
// - An element goes to the attribute location of its usage and usage index
//   (Gfx_AttributeLocation: position 0, normal 1, colour 2, texture
//   coordinate 3, ...), the locations the fixed-function shader and
//   compiled game shaders read.
// - Usages with no such location (point size, tessellation factor,
//   pre-transformed position, fog, depth, sample, or an index past the
//   ones that have a location) are passed through as generic attributes at
//   locations 16 and up, in declaration order, while the device has
//   locations left; no shader reads them.
// - A second element with the usage and index of an earlier one is left
//   out: the first keeps the location.
// - Only stream 0 is drawn from; elements of other streams are left out.
#pragma once

#include "Host/Graphics/Gfx_ShaderCompiler.h"

#include <cstdint>
#include <memory>
#include <vector>

/// Element types (the old device's numbering).
enum GfxDeclType : uint8_t
{
    GFX_DECLTYPE_FLOAT1 = 0,
    GFX_DECLTYPE_FLOAT2 = 1,
    GFX_DECLTYPE_FLOAT3 = 2,
    GFX_DECLTYPE_FLOAT4 = 3,
    GFX_DECLTYPE_D3DCOLOR = 4,
    GFX_DECLTYPE_UBYTE4 = 5,
    GFX_DECLTYPE_UNUSED = 17,
};

/// One element of a declaration; an array of them ends with
/// GFX_DECL_END (stream 0xFF).
struct GfxVertexElement
{
    uint16_t stream = 0;
    uint16_t offset = 0;
    uint8_t type = GFX_DECLTYPE_FLOAT1;
    uint8_t method = 0;
    uint8_t usage = GFX_DECLUSAGE_POSITION;
    uint8_t usageIndex = 0;
};

constexpr GfxVertexElement GFX_DECL_END = {0xFF, 0, GFX_DECLTYPE_UNUSED, 0, 0, 0};

/// How an attribute's bytes are read.
enum GfxAttributeKind : uint8_t
{
    GFX_ATTRIBUTE_FLOATS = 0,         // `components` floats
    GFX_ATTRIBUTE_BGRA_BYTES = 1,     // four normalised bytes in B, G, R, A order
    GFX_ATTRIBUTE_UNSIGNED_BYTES = 2, // four unnormalised unsigned bytes
};

/// One vertex attribute of a declaration.
struct GfxVertexAttribute
{
    uint32_t location = 0;
    int32_t components = 0;
    GfxAttributeKind kind = GFX_ATTRIBUTE_FLOATS;
    uint32_t offset = 0; // byte offset inside a vertex
};

/// First location of the generic attributes.
constexpr uint32_t GFX_GENERIC_ATTRIBUTE_BASE = 16;

/// A declaration as the device draws it.
struct GfxVertexDeclaration
{
    std::vector<GfxVertexAttribute> attributes;
    uint64_t locationMask = 0; // bit n: location n is read from the vertices
    bool hasColour = false;    // a colour 0 element (location 2)
    uint64_t serial = 0;       // unique for the process
};

using GfxVertexDeclarationRef = std::shared_ptr<GfxVertexDeclaration>;

/// Builds the attributes of the elements up to GFX_DECL_END for a device
/// with `maxAttributes` attribute locations (at most 64). False for an
/// element type other than FLOAT1-4, D3DCOLOR and UBYTE4.
bool Gfx_DeclarationLayout(const GfxVertexElement* elements, uint32_t maxAttributes, GfxVertexDeclaration& declaration);
