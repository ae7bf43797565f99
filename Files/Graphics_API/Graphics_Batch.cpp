// The primitive batch and the vertex-buffer pool.
#include "Files/Graphics_API/Graphics_Batch.h"

#include "Files/Code/Code_Error.h"
#include "Files/Graphics_API/Graphics_Device.h"
#include "Files/Graphics_API/Graphics_RenderState.h"
#include "Files/Graphics_API/Graphics_Texture.h"
#include "Files/Graphics_API/Graphics_VertexFormat.h"
#include "Files/Graphics_API/Render_State.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <vector>

PrimitiveBatchRecord PrimitiveBatch;
BatchVertexFormatsRecord BatchVertexFormats = {VertexFormat_BatchStride, VertexFormat_BatchApply};

uint32_t NullBatchFormat_Stride(int32_t)
{
    return 0;
}

void NullBatchFormat_Apply(int32_t) {}

namespace {

// Vertices of a new pooled buffer, at least; fewer on adapters that need
// small buffers.
constexpr uint32_t POOL_MINIMUM = 0x4000;
constexpr uint32_t POOL_MINIMUM_SMALL = 0x1000;
// Frames a buffer rests after the frame it was last used in.
constexpr uint64_t REST_FRAMES = 4;

struct VertexPoolRecord
{
    std::vector<std::unique_ptr<DeviceVertexBuffer>> buffers; // creation order
    // Starts well above 0 because GR_NewVertexBuffer stamps a new buffer with frame - 7, which is
    // unsigned: 10 - 7 = 3, and 3 + 4 < 10 makes it usable at once.
    uint64_t frame = 10;
    uint32_t minimum = POOL_MINIMUM;
    int32_t created = 0;     // buffers made, frozen ones included
    uint64_t totalBytes = 0; // their bytes
};

VertexPoolRecord g_pool;
// Belongs to the caller of GR_Batch_Capture and must stay alive until that is called again with
// null or another list.
std::vector<BatchReservation>* g_capture = nullptr;

// The texture of a batch just flushed: no record has this address.
const CTexture* const NO_TEXTURE = reinterpret_cast<const CTexture*>(&g_pool);

bool IsHandle(int32_t format)
{
    return (format & VERTEX_FORMAT_HANDLE) != 0;
}

// The layout bits of the engine's three vertex kinds (asked for by size).
int32_t LayoutOf(int32_t format)
{
    switch (format) {
    case VERTEX_POS_COLOUR:
        return GFX_FVF_POS_COLOUR;
    case VERTEX_POS_COLOUR_UV:
        return GFX_FVF_POS_COLOUR_UV;
    case VERTEX_POS_NORMAL_COLOUR_UV:
        return GFX_FVF_POS_NORMAL_COLOUR_UV;
    default:
        return format;
    }
}

// Leftover vertices are dropped: 7 vertices make 2 triangles of a list but 5 of a strip or fan.
uint32_t PrimitiveCount(int32_t type, uint32_t n)
{
    switch (type) {
    case GFX_PT_LINELIST:
        return n / 2;
    case GFX_PT_LINESTRIP:
        return n >= 1 ? n - 1 : 0;
    case GFX_PT_TRIANGLELIST:
        return n / 3;
    case GFX_PT_TRIANGLESTRIP:
    case GFX_PT_TRIANGLEFAN:
        return n >= 2 ? n - 2 : 0;
    default:
        return n;
    }
}

// Makes the device buffer: dynamic first, then a plain one; neither ends
// the game.
bool CreateDeviceBuffer(DeviceVertexBuffer& record, bool dynamic)
{
    CGfxDevice* device = GR_Device();
    // Multiplied in 64 bits so that a large request cannot wrap before it is checked against the
    // largest signed 32-bit size. 16384 vertices of 24 bytes give 393216.
    const uint64_t bytes = static_cast<uint64_t>(record.capacity) * record.stride;
    GfxResult result = GFX_ERR_INVALID_CALL;
    if (device != nullptr && bytes > 0 && bytes <= 0x7FFFFFFF) {
        result = device->CreateVertexBuffer(static_cast<uint32_t>(bytes), dynamic, record.buffer);
        if (Gfx_Failed(result) && dynamic) {
            dynamic = false;
            result = device->CreateVertexBuffer(static_cast<uint32_t>(bytes), false, record.buffer);
        }
    }
    if (Gfx_Failed(result)) {
        RunError("Fatal Error: Can not create vertex buffer of size %d bytes\n%d vertex buffers allocated with total "
                 "size of %d KB\n",
                 static_cast<int32_t>(bytes), g_pool.created, static_cast<int32_t>(g_pool.totalBytes / 1024));
        return false;
    }
    // The flag records what the device granted, not what was asked for: after the fallback it
    // stays clear, and Lock then passes no discard or no-overwrite flag.
    if (dynamic)
        record.flags |= VERTEX_BUFFER_DYNAMIC;
    g_pool.created++;
    g_pool.totalBytes += bytes;
    return true;
}

// NO_TEXTURE differs from null too, so an untextured reservation cannot match a closed batch
// either. The buffer pointer is left as it is.
void CloseBatch()
{
    PrimitiveBatch.type = -1;
    PrimitiveBatch.newBatchRequired = true;
    PrimitiveBatch.texture = NO_TEXTURE;
    PrimitiveBatch.stride = 0;
}

} // namespace

//----------------------------------------------------------------------------
// Device vertex buffers

void DeviceVertexBuffer::Lock()
{
    CGfxDevice* device = GR_Device();
    if ((flags & VERTEX_BUFFER_LOCKED) != 0 || device == nullptr || !buffer)
        return;
    lockStart = writeCursor;
    const bool dynamic = (flags & VERTEX_BUFFER_DYNAMIC) != 0;
    uint32_t lockFlags = 0;
    // The first lock of a frame lets the device drop the old contents of a dynamic buffer. Later
    // locks promise not to touch earlier vertices, which the device may still be reading, unless
    // they start at 0 again. A plain buffer gets no flags.
    if ((flags & VERTEX_BUFFER_USED) == 0) {
        flags |= VERTEX_BUFFER_USED;
        lockFlags = dynamic ? static_cast<uint32_t>(GFX_LOCK_DISCARD) : 0u;
    } else if (dynamic) {
        lockFlags = lockStart == 0 ? GFX_LOCK_DISCARD : GFX_LOCK_NOOVERWRITE;
    }
    // Offset and size are in bytes: with a stride of 24, a capacity of 16384 and lockStart 100,
    // the lock begins at 2400 and covers 390816 bytes. The result can be null, which
    // GR_Batch_Reserve tests.
    locked = static_cast<uint8_t*>(
        device->LockVertexBuffer(buffer.get(), lockStart * stride, (capacity - lockStart) * stride, lockFlags));
    flags |= VERTEX_BUFFER_LOCKED;
}

void DeviceVertexBuffer::Unlock()
{
    if ((flags & VERTEX_BUFFER_LOCKED) == 0)
        return;
    // The size comes from writeCursor, so GR_Batch_Unreserve has to run before this to keep unused
    // vertices from being sent.
    if (CGfxDevice* device = GR_Device())
        device->UnlockVertexBuffer(buffer.get(), (writeCursor - lockStart) * stride);
    // lockStart and writeCursor keep their values, because GR_Batch_Draw reads lockStart after
    // unlocking.
    flags &= ~VERTEX_BUFFER_LOCKED;
    locked = nullptr;
}

bool DeviceVertexBuffer::Create(int32_t vertexFormat, uint32_t n, uint32_t createFlags)
{
    // Format, stride and capacity have to be set before CreateDeviceBuffer, which works out the
    // byte size from them.
    format = vertexFormat;
    stride = GR_VertexStride(vertexFormat);
    capacity = n;
    frameStamp = 0;
    return CreateDeviceBuffer(*this, (createFlags & 2) != 0);
}

void DeviceVertexBuffer::Update(const void* data, uint32_t bytes)
{
    CGfxDevice* device = GR_Device();
    if ((flags & VERTEX_BUFFER_LOCKED) != 0 || data == nullptr || device == nullptr || !buffer)
        return;
    bytes = std::min(bytes, capacity * stride);
    const uint32_t lockFlags = (flags & VERTEX_BUFFER_DYNAMIC) != 0 ? static_cast<uint32_t>(GFX_LOCK_DISCARD) : 0u;
    void* target = device->LockVertexBuffer(buffer.get(), 0, bytes, lockFlags);
    if (target == nullptr) {
        ReportError("Error: Could not update vertex buffer", false);
        return;
    }
    std::memcpy(target, data, bytes);
    if (Gfx_Failed(device->UnlockVertexBuffer(buffer.get())))
        ReportError("Error: Could not unlock vertex buffer", false);
}

void DeviceVertexBuffer::Release()
{
    buffer.reset();
}

//----------------------------------------------------------------------------
// The pool

uint32_t GR_VertexStride(int32_t format)
{
    if (IsHandle(format))
        return BatchVertexFormats.stride(format);
    // Adds up the parts a layout has. Position, normal, colour and one texture coordinate give 12
    // + 12 + 4 + 8 = 36, which matches VERTEX_POS_NORMAL_COLOUR_UV.
    const auto bits = static_cast<uint32_t>(LayoutOf(format));
    uint32_t stride = 0;
    if ((bits & 0xE) == GFX_FVF_XYZ)
        stride += 12;
    if ((bits & 0xE) == 0x004) // transformed positions
        stride += 16;
    if ((bits & GFX_FVF_NORMAL) != 0)
        stride += 12;
    if ((bits & GFX_FVF_DIFFUSE) != 0)
        stride += 4;
    if ((bits & GFX_FVF_TEX1) != 0)
        stride += 8;
    return stride;
}

DeviceVertexBuffer* GR_FindVertexBuffer(uint32_t n, int32_t format)
{
    // A user format's handle is reused after a delete, perhaps with another
    // stride: buffers made for the old one do not serve it.
    const uint32_t stride = GR_VertexStride(format);
    // First fit in creation order. A buffer used in frame 10 is stamped 10 when that frame ends
    // and becomes eligible in frame 15, as 10 + 4 < 15. While a frame runs the stamp does not
    // change, so one buffer can serve many batches of it.
    for (const auto& buffer : g_pool.buffers) {
        if (buffer->format == format && buffer->stride == stride && buffer->capacity - buffer->writeCursor >= n &&
            buffer->frameStamp + REST_FRAMES < g_pool.frame) {
            return buffer.get();
        }
    }
    return GR_NewVertexBuffer(format, n);
}

DeviceVertexBuffer* GR_NewVertexBuffer(int32_t format, uint32_t n)
{
    auto record = std::make_unique<DeviceVertexBuffer>();
    record->capacity = std::max(n, g_pool.minimum);
    record->format = format;
    record->stride = GR_VertexStride(format);
    // On failure the record is dropped with its unique_ptr and the pool stays unchanged; callers
    // must accept null.
    if (!CreateDeviceBuffer(*record, true))
        return nullptr;
    // Usable at once: it has "rested" since before it was made.
    record->frameStamp = g_pool.frame - 7;
    // The pool holds pointers, so the record's address stays the same when the vector grows and
    // PrimitiveBatch.buffer remains valid.
    g_pool.buffers.push_back(std::move(record));
    return g_pool.buffers.back().get();
}

void GR_FreeVertexBuffers()
{
    for (const auto& buffer : g_pool.buffers) {
        buffer->Unlock();
        buffer->Release();
    }
    g_pool.buffers.clear();
    g_pool.minimum = POOL_MINIMUM;
    PrimitiveBatch.buffer = nullptr;
    PrimitiveBatch.locked = nullptr;
    CloseBatch();
}

int32_t GR_VertexBufferCount()
{
    return static_cast<int32_t>(g_pool.buffers.size());
}

bool GR_VertexBufferValid()
{
    return true;
}

//----------------------------------------------------------------------------
// The batch

void* GR_Batch_Reserve(int32_t type, CTexture* texture, int32_t format, int32_t n)
{
    PrimitiveBatchRecord& b = PrimitiveBatch;
    const auto count = static_cast<uint32_t>(std::max(n, 0));
    // A captured reservation leaves the open batch and the pool untouched. The returned pointer
    // stays good until that reservation's bytes are resized, even if the list grows.
    if (g_capture != nullptr) {
        BatchReservation& r = g_capture->emplace_back();
        r = {type, texture, format, static_cast<int32_t>(count), {}};
        r.bytes.resize(static_cast<size_t>(count) * std::max<uint32_t>(GR_VertexStride(LayoutOf(format)), 1));
        return r.bytes.data();
    }
    // The three built-in kinds are asked for by their sizes, so they can
    // continue a batch; a user format handle never equals a size.
    const bool continues = b.texture == texture && b.type == type && static_cast<int32_t>(b.stride) == format &&
                           Render.RenderStateCache.combinedDirty == 0 && !b.newBatchRequired && b.buffer != nullptr &&
                           b.buffer->writeCursor + count <= b.buffer->capacity;
    if (!continues) {
        // Draws the old batch before its fields are overwritten, and sends pending states so that
        // the new batch starts with none outstanding.
        GraphicsFlush();
        if (b.texture != texture)
            b.textureChanges++;
        b.type = type;
        b.texture = texture;
        const int32_t layout = LayoutOf(format);
        b.stride = GR_VertexStride(layout);
        b.buffer = GR_Device() != nullptr ? GR_FindVertexBuffer(count, layout) : nullptr;
        if (b.buffer != nullptr)
            b.buffer->Lock();
        if (b.buffer == nullptr || b.buffer->locked == nullptr) {
            // Nothing to draw into (no device, or a fatal error stands):
            // the vertices go to scratch memory and are never drawn.
            static std::vector<uint8_t> scratch;
            scratch.resize(static_cast<size_t>(count) * std::max<uint32_t>(b.stride, VERTEX_POS_NORMAL_COLOUR_UV));
            CloseBatch();
            b.buffer = nullptr;
            return scratch.data();
        }
        b.locked = b.buffer->locked;
        // Strips and fans cannot be joined, since the last vertices of one would form lines or
        // triangles with the first of the next. Points, lines and triangle lists can go on in the
        // same batch.
        b.newBatchRequired = type == GFX_PT_LINESTRIP || type == GFX_PT_TRIANGLESTRIP || type == GFX_PT_TRIANGLEFAN;
    }
    // The locked pointer stands for lockStart, not for the buffer's start: with lockStart 100,
    // writeCursor 106 and a stride of 24, the room begins 144 bytes in.
    uint8_t* result = b.locked + static_cast<size_t>(b.buffer->writeCursor - b.buffer->lockStart) * b.stride;
    b.buffer->writeCursor += count;
    return result;
}

void GR_Batch_Capture(std::vector<BatchReservation>* capture)
{
    GraphicsFlush();
    g_capture = capture;
}

void GR_Batch_Unreserve(int32_t n)
{
    if (g_capture != nullptr && !g_capture->empty() && n > 0) {
        BatchReservation& last = g_capture->back();
        last.count -= std::min(n, last.count);
        last.bytes.resize(static_cast<size_t>(last.count) * GR_VertexStride(LayoutOf(last.format)));
        return;
    }
    DeviceVertexBuffer* buffer = PrimitiveBatch.buffer;
    if (buffer == nullptr || n <= 0)
        return;
    // Clamped at lockStart so that vertices of earlier batches stay: with lockStart 100 and
    // writeCursor 106, asking for 10 takes back 6.
    buffer->writeCursor -= std::min(static_cast<uint32_t>(n), buffer->writeCursor - buffer->lockStart);
}

int32_t GR_Batch_MaxVertices()
{
    return BATCH_MAX_VERTICES;
}

void GraphicsFlush()
{
    PrimitiveBatchRecord& b = PrimitiveBatch;
    if (b.type >= 0 && b.buffer != nullptr) {
        GR_D3D_SetTexture(Render.BaseTextureStage,
                          b.texture == NO_TEXTURE ? nullptr : const_cast<CTexture*>(b.texture));
        GR_Batch_Draw(b.type, b.buffer->writeCursor - b.buffer->lockStart, b.buffer);
        // NOTE: a batch too short to draw (a strip of two vertices) still
        // closes its lock: the next batch starts after its vertices instead
        // of drawing them as its own first ones.
        b.buffer->Unlock();
        // Small buffers are abandoned after each draw for this frame.
        if (DeviceSettings.smallVertexBuffers)
            b.buffer->writeCursor = b.buffer->capacity;
        CloseBatch();
    }
    // Pending states go out after the draw, because they were set after the open batch's vertices
    // were reserved. This runs even when no batch is open.
    Render.RenderStateCache.Flush();
}

void GR_Batch_Draw(int32_t type, uint32_t n, DeviceVertexBuffer* buffer)
{
    CGfxDevice* device = GR_Device();
    const uint32_t count = PrimitiveCount(type, n);
    if (count < 1 || device == nullptr || buffer == nullptr)
        return;
    buffer->Unlock();
    if (IsHandle(buffer->format)) {
        device->SetFVF(0);
        BatchVertexFormats.apply(buffer->format);
    } else {
        device->SetFVF(static_cast<uint32_t>(buffer->format));
    }
    device->SetStreamSource(buffer->buffer, buffer->lockStart * buffer->stride, buffer->stride);
    // An unknown type is drawn as points, in line with PrimitiveCount, which counts each vertex
    // for it.
    const GfxPrimitive primitive =
        type >= GFX_PT_LINELIST && type <= GFX_PT_TRIANGLEFAN ? static_cast<GfxPrimitive>(type) : GFX_PT_POINTLIST;
    device->DrawPrimitive(primitive, 0, count);
    PrimitiveBatch.drawCalls++;
}

void GR_DrawVertexBuffer(int32_t type, int32_t n, CTexture* texture, DeviceVertexBuffer* buffer)
{
    if (buffer == nullptr || n <= 0)
        return;
    GraphicsFlush();
    GR_D3D_SetTexture(Render.BaseTextureStage, texture);
    GR_Batch_Draw(type, static_cast<uint32_t>(n), buffer);
}

uint64_t GR_Batch_FrameNumber()
{
    return g_pool.frame;
}

void GR_Batch_NewFrame()
{
    for (const auto& buffer : g_pool.buffers) {
        buffer->Unlock();
        // Unused buffers keep their older stamp, so their rest is not prolonged.
        if ((buffer->flags & VERTEX_BUFFER_USED) != 0) {
            buffer->writeCursor = 0;
            buffer->frameStamp = g_pool.frame;
            buffer->flags &= ~VERTEX_BUFFER_USED;
        }
    }
    g_pool.frame++;
    // An open batch is dropped here without being drawn, so GraphicsFlush has to come before the
    // end of the frame.
    PrimitiveBatch.buffer = nullptr;
    PrimitiveBatch.locked = nullptr;
    PrimitiveBatch.type = -1;
    PrimitiveBatch.newBatchRequired = true;
    if (DeviceSettings.smallVertexBuffers)
        g_pool.minimum = POOL_MINIMUM_SMALL;
}

void GR_Batch_ForgetTexture(const CTexture* texture)
{
    // Textures are compared by address, and a new one may get the address of one that is gone. An
    // open batch that used it is then drawn without a texture.
    if (texture != nullptr && PrimitiveBatch.texture == texture)
        PrimitiveBatch.texture = nullptr;
}
