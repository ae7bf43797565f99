// User vertex buffers: vertices scripts build themselves in a user vertex
// format (Graphics_VertexFormat.h) and draw with a primitive type and a
// texture. A buffer lives in system memory and is copied into the primitive
// batch at each submit, until it is frozen: then its vertices move into a
// static device vertex buffer and the system copy goes.
//
// A buffer's id is its index in one table, which doubles when full (32
// entries the first time); a new buffer takes the first empty slot. The
// table lasts the whole run. Main thread only.
//
// A buffer names its formats by handle and serial, never by address: a
// format deleted (or freed when the game ends) while a buffer still names
// it reads as no format, and a handle given again to another format does
// not pass for the old one.
#pragma once

#include <cstdint>
#include <cstring>

struct CTexture;
struct DeviceVertexBuffer;
struct VertexFormat;

/// A format as a buffer holds it.
struct VertexFormatRef
{
    int32_t handle = 0;
    uint64_t serial = 0;

    /// The format, or null when there is none or it is gone.
    VertexFormat* Get() const;
    void Set(const VertexFormat* format);
    void Clear() { *this = {}; }
};

struct VertexBuffer
{
    uint8_t* data = nullptr;     // engine block; null once frozen
    uint32_t capacity = 0;       // bytes of the store
    uint32_t writeOffset = 0;    // bytes of whole vertices (checked writers) or bytes written (unchecked)
    int32_t elementsWritten = 0; // of the current vertex (unchecked writers)
    int32_t elementCount = 0;    // of the format being written
    uint32_t writtenMask = 0;    // usage bits written for the current vertex (checked writers)
    int32_t vertexCount = 0;
    uint8_t frozen = 0;
    VertexFormatRef buildingFormat;             // set from vertex_begin to vertex_end
    VertexFormatRef contentsFormat;             // the format of the vertices held
    int32_t buildingStride = 0;                 // the building format's stride, for the unchecked writers
    DeviceVertexBuffer* deviceBuffer = nullptr; // owned; set while frozen
};

/// Default capacity of vertex_create_buffer, and the least any buffer gets.
constexpr uint32_t VERTEX_BUFFER_DEFAULT_BYTES = 32768;
constexpr uint32_t VERTEX_BUFFER_MIN_BYTES = 256;
/// The most bytes a store holds: what a 32-bit offset holds.
constexpr uint64_t VERTEX_BUFFER_MAX_BYTES = 0x7FFFFFFF;

/// A new buffer with a zero-filled store of `capacity` bytes; its id.
int32_t VertexBuffer_Create(uint32_t capacity);
/// The buffer of an id, or null (outside the table, empty slot).
VertexBuffer* VertexBuffer_Get(int32_t id);
/// Frees the store and the device buffer, the record and the slot; false
/// for an id that names no buffer.
bool VertexBuffer_Delete(int32_t id);
/// Releases the device buffer of every buffer (the frozen flags stay):
/// graphics shutdown.
void VertexBuffer_ReleaseDeviceBuffers();
/// Deletes every buffer and the table (program shutdown).
void VertexBuffer_FreeAll();
/// Entries of the table (used or empty).
int32_t VertexBuffer_TableSize();

/// Opens the buffer for writing vertices in the format: counters, mask and
/// write offset to 0.
void VertexBuffer_Begin(VertexBuffer* buffer, const VertexFormat* format);
/// Closes it: the building format becomes the contents format.
void VertexBuffer_End(VertexBuffer* buffer);

/// What placing an element found.
enum VertexPlaceResult
{
    VERTEX_PLACED,
    VERTEX_NO_SUCH_ELEMENT, // the format has no element of the kind
    VERTEX_ALREADY_WRITTEN, // every such element is written for this vertex
};
/// Usage argument of VertexBuffer_Place for the writers of any usage.
constexpr int32_t VERTEX_ANY_USAGE = -1;
/// Checked writing: places `bytes` (the type's size) in the first element
/// of the building format of that type (and usage, unless
/// VERTEX_ANY_USAGE) not yet written for the current vertex, making room
/// for a whole vertex at its first element; completes the vertex when every
/// element is written. The buffer must be building.
VertexPlaceResult VertexBuffer_Place(VertexBuffer* buffer, const VertexFormat& format, int32_t usage, int32_t type,
                                     const void* bytes);

/// Grows the store to hold at least `needed` bytes: by half of itself plus
/// one stride (more when that is still short).
void VertexBuffer_Grow(VertexBuffer* buffer, uint64_t needed);

/// Unchecked writing: appends `size` bytes at the write offset and counts
/// the element; the buffer must have a store and be building.
inline void VertexBuffer_Append(VertexBuffer* buffer, const void* bytes, uint32_t size)
{
    if (buffer->capacity < static_cast<uint64_t>(buffer->writeOffset) + size)
        VertexBuffer_Grow(buffer, static_cast<uint64_t>(buffer->writeOffset) + size);
    std::memcpy(buffer->data + buffer->writeOffset, bytes, size);
    buffer->writeOffset += size;
    if (++buffer->elementsWritten == buffer->elementCount) {
        buffer->vertexCount++;
        buffer->elementsWritten = 0;
    }
}

/// Draws the buffer's vertices (in its contents format, which must exist):
/// a frozen buffer from its device buffer, others copied into the
/// primitive batch (vertex count x stride bytes). Primitive types 1-6.
void VertexBuffer_Submit(VertexBuffer* buffer, int32_t primitive, CTexture* texture);
/// Moves the vertices into a static device buffer and drops the store;
/// a buffer without vertices, or whose device buffer cannot be made,
/// stays in system memory. The buffer must have a contents format.
void VertexBuffer_Freeze(VertexBuffer* buffer);
