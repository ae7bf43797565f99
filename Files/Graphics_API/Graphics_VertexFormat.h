// User vertex formats: the layouts scripts describe for their own vertices
// with the vertex_format_* built-ins. A format is built element by element
// (each element a type and a usage), then registered under a handle, its
// table index with bit 24 set, and given a vertex declaration on the
// device. User vertex buffers are written and drawn in a format, and the
// primitive batch takes a format handle in place of its own vertex kinds.
//
// Handles of deleted formats are reused by later formats. Formats last
// until they are deleted or the game ends. Main thread only.
#pragma once

#include "Host/Graphics/Gfx_Device.h"

#include <cstdint>
#include <vector>

/// Element types: code, size in bytes.
enum VertexElementType : int32_t
{
    VERTEX_TYPE_FLOAT1 = 1, // 4
    VERTEX_TYPE_FLOAT2 = 2, // 8
    VERTEX_TYPE_FLOAT3 = 3, // 12
    VERTEX_TYPE_FLOAT4 = 4, // 16
    VERTEX_TYPE_COLOUR = 5, // 4: 0xAARRGGBB
    VERTEX_TYPE_UBYTE4 = 6, // 4
};

/// Element usages 1-14; the four that the built-ins add by name.
enum VertexUsage : int32_t
{
    VERTEX_USAGE_POSITION = 1,
    VERTEX_USAGE_COLOUR = 2,
    VERTEX_USAGE_NORMAL = 3,
    VERTEX_USAGE_TEXCOORD = 4,
    VERTEX_USAGE_LAST = 14,
};

/// Bit 24 of every format handle.
constexpr int32_t VERTEX_FORMAT_HANDLE_BIT = 0x1000000;
/// Most elements a format holds (one usage bit each).
constexpr int32_t VERTEX_FORMAT_MAX_ELEMENTS = 32;

/// Size in bytes of an element type; 0 for an unknown code.
int32_t VertexElementType_Size(int32_t type);

struct VertexElement
{
    int32_t offset = 0; // inside a vertex
    int32_t type = 0;   // VertexElementType
    int32_t usage = 0;  // VertexUsage
    uint32_t usageBit = 0;
};

struct VertexFormat
{
    int32_t handle = 0; // 0 until registered
    int32_t elementCount = 0;
    std::vector<VertexElement> elements;
    GfxVertexDeclarationRef declaration; // null until the format is ended
    uint32_t usageMask = 0;              // OR of the elements' usage bits
    int32_t stride = 0;                  // bytes per vertex
    uint64_t serial = 0;                 // unique for the run, given at registration

    /// Appends an element after the others; answers the new stride.
    int32_t AddElement(int32_t type, int32_t usage, uint32_t usageBit);

    /// Reverses the byte order of every 4-byte component of `n` vertices in
    /// place, from byte `offset` of `buffer`. `size` is the buffer's size
    /// (-1: unknown). Without `wrap` the vertices are cut to those that fit
    /// before the end (no limit for an unknown size); with `wrap` and a
    /// known size, n is cut to size / stride and positions past the end
    /// wrap to the start; with `wrap` and an unknown size nothing happens.
    void SwapByteOrder(uint8_t* buffer, int32_t n, int32_t offset, int32_t size, bool wrap) const;
};

/// The format of a handle, or null: a handle without bit 24, a negative
/// one, one past the table or of an empty slot.
VertexFormat* VertexFormat_Get(int32_t handle);
/// Puts the format into the first empty slot (or a new one at the end)
/// and answers its handle (also stored in the format, with a serial no
/// other format of the run gets).
int32_t VertexFormat_Register(VertexFormat* format);
/// Makes the format's declaration on the device (nothing without one):
/// stream 0, each element's offset, type and usage, and per usage code a
/// usage index counting the earlier elements of that code.
void VertexFormat_CreateDeclaration(VertexFormat* format);
/// The device declaration elements of a format (without the end marker).
std::vector<GfxVertexElement> VertexFormat_DeclarationElements(const VertexFormat& format);
/// The format of a handle when it is still the format of that serial
/// (holders of a handle use it to notice a format deleted and its handle
/// reused); else null.
VertexFormat* VertexFormat_GetChecked(int32_t handle, uint64_t serial);
/// Lets the declaration go.
void VertexFormat_ReleaseDeclaration(VertexFormat* format);
/// Empties every slot holding the format and deletes it.
void VertexFormat_Delete(VertexFormat* format);
/// Deletes every format (declarations released) and empties the table.
void VertexFormat_FreeAll();
/// End of a game: every format freed, including one still being built.
void VertexFormat_EndGame();
/// Number of slots in the table (used or empty).
int32_t VertexFormat_TableSize();

/// The format the scripts are building.
struct VertexFormatBuilderState
{
    /// The format between vertex_format_begin and vertex_format_end, or
    /// null.
    VertexFormat* FormatUnderConstruction = nullptr;
    /// The usage bit the next added element gets: 1 after
    /// vertex_format_begin, shifted left per element, 0 outside (and after
    /// 32 elements).
    uint32_t NextUsageBit = 0;
};
extern VertexFormatBuilderState VertexFormatBuilder;

/// Deletes a format still being built and puts the builder back as at
/// start-up. Called by VertexFormat_EndGame at the end of each game, and by
/// tests.
void VertexFormatBuilder_Reset();

/// What the primitive batch asks of a format handle: its stride (0 for a
/// handle that names no format), and its declaration made current for
/// drawing (none for such a handle, so nothing is drawn).
uint32_t VertexFormat_BatchStride(int32_t handle);
void VertexFormat_BatchApply(int32_t handle);
