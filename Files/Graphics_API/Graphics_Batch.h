// The primitive batch and the vertex-buffer pool. All drawing goes through
// one open batch of vertices: a drawing routine reserves room for n
// vertices of a primitive type, a texture and a vertex format and writes
// them there; reservations that agree in all three, with no render state
// pending, share one draw call. GraphicsFlush draws the open batch and
// sends the pending render states.
//
// The vertices live in a pool of dynamic device vertex buffers, filled
// front to back within a frame and chosen again only after they have
// rested for four frames, so the device never waits for a buffer it may
// still be reading.
#pragma once

#include "Host/Graphics/Gfx_Device.h"

#include <cstdint>
#include <vector>

struct CTexture;

/// Vertex formats of the engine's own drawing, by their sizes in bytes
/// (the vertices are VertexPosColour and the others of Gfx_Types.h). A user
/// vertex format is passed as its handle instead: bit 24 set.
enum : int32_t
{
    VERTEX_POS_COLOUR = 16,
    VERTEX_POS_COLOUR_UV = 24,
    VERTEX_POS_NORMAL_COLOUR_UV = 36,
    VERTEX_FORMAT_HANDLE = 0x1000000,
};

/// Most vertices a routine should reserve at once.
constexpr int32_t BATCH_MAX_VERTICES = 65536;

/// Flags of a device vertex buffer.
enum : uint32_t
{
    VERTEX_BUFFER_LOCKED = 0x1,
    VERTEX_BUFFER_DYNAMIC = 0x2,
    VERTEX_BUFFER_USED = 0x4, // used in the current frame
};

/// One device vertex buffer with its fill state. Pooled buffers serve the
/// batch; frozen user vertex buffers use the same record outside the pool.
struct DeviceVertexBuffer
{
    uint32_t flags = 0;
    GfxVertexBufferRef buffer;
    int32_t format = 0;        // the layout bits, or a user format handle
    uint32_t stride = 0;       // bytes per vertex
    uint32_t lockStart = 0;    // vertex where the current lock (and batch) begins
    uint32_t writeCursor = 0;  // next free vertex
    uint32_t capacity = 0;     // in vertices
    uint8_t* locked = nullptr; // the vertex at lockStart while locked
    uint64_t frameStamp = 0;   // the frame counter when last used

    /// Locks from the write cursor to the end (nothing when locked).
    void Lock();
    /// Sends what was written since the lock (nothing unless locked).
    void Unlock();
    /// Makes the device buffer of a frozen user buffer (n vertices, no
    /// pool minimum; flags bit 1 asks for a dynamic one). True.
    bool Create(int32_t format, uint32_t n, uint32_t createFlags);
    /// Copies a frozen buffer's vertices in (at most its capacity).
    void Update(const void* data, uint32_t bytes);
    /// Lets the device buffer go.
    void Release();
};

/// The open batch.
struct PrimitiveBatchRecord
{
    int32_t type = -1; // primitive type, -1 when none is open
    const CTexture* texture = nullptr;
    uint32_t stride = 0; // vertex size of the open batch, 0 after a flush
    DeviceVertexBuffer* buffer = nullptr;
    uint8_t* locked = nullptr; // the buffer's locked start
    bool newBatchRequired = true;
    int32_t drawCalls = 0;      // the debug overlay resets it each frame
    int32_t textureChanges = 0; // batches begun with another texture; reset with drawCalls
};
extern PrimitiveBatchRecord PrimitiveBatch;

// Without the user vertex formats: a handle's vertices have no size (0),
// and no layout is made current.
uint32_t NullBatchFormat_Stride(int32_t handle);
void NullBatchFormat_Apply(int32_t handle);

/// What the batch needs of user vertex formats (filled by their module):
/// a handle's vertex size and its layout made current on the device.
struct BatchVertexFormatsRecord
{
    uint32_t (*stride)(int32_t handle) = NullBatchFormat_Stride;
    void (*apply)(int32_t handle) = NullBatchFormat_Apply;
};
extern BatchVertexFormatsRecord BatchVertexFormats;

/// Room for n vertices of the primitive type (1 points, 2 lines, 3 line
/// strip, 4 triangles, 5 triangle strip, 6 fan), drawn with the texture
/// (none: null) in the format (16, 24, 36 or a user handle). The caller
/// writes exactly n vertices there before its next call into the batch.
void* GR_Batch_Reserve(int32_t type, CTexture* texture, int32_t format, int32_t n);
/// Takes back the last n vertices reserved.
void GR_Batch_Unreserve(int32_t n);
/// 65536: tiled drawing splits its quads by it.
int32_t GR_Batch_MaxVertices();
/// Draws the open batch and sends the pending render states. Everything
/// the batch depends on that the state cache does not hold (texture stage
/// settings, matrices, viewport, targets, shaders) changes only after a
/// flush.
void GraphicsFlush();
/// Draws n vertices of the buffer from its lock start and counts the call.
void GR_Batch_Draw(int32_t type, uint32_t n, DeviceVertexBuffer* buffer);
/// End of a frame: the buffers used in it rest from now on.
void GR_Batch_NewFrame();
/// The frame counter: grows by one at the end of every frame.
uint64_t GR_Batch_FrameNumber();
/// A texture that goes away is no longer the batch's.
void GR_Batch_ForgetTexture(const CTexture* texture);

/// One reservation as a capture keeps it: its vertices' bytes as written.
struct BatchReservation
{
    int32_t type = 0;
    const CTexture* texture = nullptr;
    int32_t format = 0;
    int32_t count = 0;
    std::vector<uint8_t> bytes;
};
/// While a capture is set, every reservation goes into it instead of the
/// batch and nothing is drawn (the drawing layers' vertices are read there);
/// null ends it.
void GR_Batch_Capture(std::vector<BatchReservation>* capture);

/// Bytes per vertex of a format (layout bits or a user handle).
uint32_t GR_VertexStride(int32_t format);
/// The first pooled buffer of the format with room for n vertices that
/// has rested, else a new one.
DeviceVertexBuffer* GR_FindVertexBuffer(uint32_t n, int32_t format);
/// A new pooled buffer of at least n vertices (the pool minimum); a device
/// that cannot make one ends the game with a fatal error.
DeviceVertexBuffer* GR_NewVertexBuffer(int32_t format, uint32_t n);
/// True: the device buffers of frozen user buffers are always valid here.
bool GR_VertexBufferValid();
/// Draws n vertices of a frozen user buffer with the texture.
void GR_DrawVertexBuffer(int32_t type, int32_t n, CTexture* texture, DeviceVertexBuffer* buffer);
/// Releases every pooled buffer (shutdown).
void GR_FreeVertexBuffers();
/// Number of pooled buffers (the frame statistics and tests read it).
int32_t GR_VertexBufferCount();
