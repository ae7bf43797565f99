// User vertex buffers: the table, writing, submitting and freezing.
#include "Files/Graphics_API/Graphics_VertexBuffer.h"

#include "Files/Graphics_API/Graphics_Batch.h"
#include "Files/Graphics_API/Graphics_Device.h"
#include "Files/Graphics_API/Graphics_VertexFormat.h"
#include "Platform/MemoryManager.h"

#include <algorithm>
#include <vector>

namespace {

// Owns the user vertex buffers and carries each one through writing, drawing and freezing. Ids are
// indexes into this table, and a null entry is a free slot. Between VertexBuffer_Begin and
// VertexBuffer_End, VertexBuffer_Place fills in vertices element by element; drawing and freezing
// then use the format that VertexBuffer_End recorded. An unfrozen buffer is copied into the batch
// on each submit, while a frozen one has given up its memory and is drawn from a device buffer.
std::vector<VertexBuffer*> g_buffers;

constexpr size_t TABLE_FIRST_SIZE = 32;

void ReleaseDeviceBuffer(VertexBuffer* buffer)
{
    if (buffer->deviceBuffer == nullptr)
        return;
    // The device resource goes before the object that wraps it. Clearing the pointer makes a
    // second call do nothing.
    buffer->deviceBuffer->Release();
    delete buffer->deviceBuffer;
    buffer->deviceBuffer = nullptr;
}

} // namespace

VertexFormat* VertexFormatRef::Get() const
{
    // Looks the format up by handle and serial on each call, so callers must be ready for null.
    // Handle 0 stands for no format.
    return handle != 0 ? VertexFormat_GetChecked(handle, serial) : nullptr;
}

void VertexFormatRef::Set(const VertexFormat* format)
{
    if (format == nullptr) {
        Clear();
        return;
    }
    handle = format->handle;
    serial = format->serial;
}

int32_t VertexBuffer_Create(uint32_t capacity)
{
    // Slots freed by VertexBuffer_Delete are reused first, so an old id can later name a different
    // buffer.
    auto slot = std::find(g_buffers.begin(), g_buffers.end(), nullptr);
    if (slot == g_buffers.end()) {
        const size_t first = g_buffers.size();
        // The table grows from 0 to 32 and then doubles. Resizing invalidates iterators, so the
        // slot is found again from the old size, which is the first new entry.
        g_buffers.resize(first == 0 ? TABLE_FIRST_SIZE : first * 2, nullptr);
        slot = g_buffers.begin() + static_cast<std::ptrdiff_t>(first);
    }
    auto* buffer = new VertexBuffer;
    buffer->capacity = capacity;
    // At least one byte is requested, so a capacity of 0 does not become a zero-byte request.
    buffer->data = static_cast<uint8_t*>(MEM_ALLOC(std::max<uint32_t>(capacity, 1)));
    *slot = buffer;
    return static_cast<int32_t>(slot - g_buffers.begin());
}

VertexBuffer* VertexBuffer_Get(int32_t id)
{
    if (id < 0 || static_cast<size_t>(id) >= g_buffers.size())
        return nullptr;
    return g_buffers[static_cast<size_t>(id)];
}

bool VertexBuffer_Delete(int32_t id)
{
    VertexBuffer* buffer = VertexBuffer_Get(id);
    if (buffer == nullptr)
        return false;
    // A frozen buffer has no memory left here, only its device buffer.
    if (buffer->data != nullptr)
        FreeMemory(buffer->data);
    ReleaseDeviceBuffer(buffer);
    delete buffer;
    g_buffers[static_cast<size_t>(id)] = nullptr;
    return true;
}

void VertexBuffer_ReleaseDeviceBuffers()
{
    // Frozen buffers stay marked as frozen. Their memory was given up on freezing, so submitting
    // them draws nothing from here on.
    for (VertexBuffer* buffer : g_buffers) {
        if (buffer != nullptr)
            ReleaseDeviceBuffer(buffer);
    }
}

void VertexBuffer_FreeAll()
{
    for (size_t id = 0; id < g_buffers.size(); ++id)
        VertexBuffer_Delete(static_cast<int32_t>(id));
    g_buffers.clear();
    g_buffers.shrink_to_fit();
}

int32_t VertexBuffer_TableSize()
{
    return static_cast<int32_t>(g_buffers.size());
}

void VertexBuffer_Begin(VertexBuffer* buffer, const VertexFormat* format)
{
    // Restarts writing from the first byte but keeps the memory and its capacity for reuse.
    // contentsFormat stays as it is until VertexBuffer_End.
    buffer->writtenMask = 0;
    buffer->writeOffset = 0;
    buffer->vertexCount = 0;
    buffer->elementsWritten = 0;
    buffer->buildingFormat.Set(format);
    buffer->elementCount = format != nullptr ? format->elementCount : 0;
    buffer->buildingStride = format != nullptr ? format->stride : 0;
}

void VertexBuffer_End(VertexBuffer* buffer)
{
    // Submitting and freezing look only at contentsFormat, so newly written vertices need this
    // call before they are drawn in their own format.
    buffer->contentsFormat = buffer->buildingFormat;
    buffer->buildingFormat.Clear();
}

void VertexBuffer_Grow(VertexBuffer* buffer, uint64_t needed)
{
    // Grows by half plus one vertex, in 64 bits so the sum cannot wrap. A capacity of 100 with a
    // stride of 20 becomes 170, or more if needed asks for it. The extra stride lets a capacity of
    // 0 grow as well.
    uint64_t capacity =
        uint64_t{buffer->capacity} + buffer->capacity / 2 + static_cast<uint32_t>(buffer->buildingStride);
    capacity = std::max(capacity, needed);
    // Past the largest engine block the allocator's out-of-memory path
    // ends the run, as for any allocation that cannot be met.
    if (capacity > VERTEX_BUFFER_MAX_BYTES)
        capacity = std::max(needed, VERTEX_BUFFER_MAX_BYTES);
    buffer->data = static_cast<uint8_t*>(MEM_REALLOC(buffer->data, static_cast<size_t>(capacity)));
    buffer->capacity = static_cast<uint32_t>(capacity);
}

VertexPlaceResult VertexBuffer_Place(VertexBuffer* buffer, const VertexFormat& format, int32_t usage, int32_t type,
                                     const void* bytes)
{
    // An empty mask means a new vertex is starting. Room for the whole stride is secured here, so
    // its remaining elements need no further check.
    if (buffer->writtenMask == 0) {
        const uint64_t needed = uint64_t{buffer->writeOffset} + static_cast<uint32_t>(format.stride);
        if (buffer->capacity < needed)
            VertexBuffer_Grow(buffer, needed);
    }
    bool found = false;
    for (const VertexElement& element : format.elements) {
        if (element.type != type || (usage != VERTEX_ANY_USAGE && element.usage != usage))
            continue;
        found = true;
        // Moves on to the next matching element, so two elements of the same type can be filled by
        // two calls, in the format's order.
        if ((buffer->writtenMask & element.usageBit) != 0)
            continue;
        buffer->writtenMask |= element.usageBit;
        std::memcpy(buffer->data + buffer->writeOffset + element.offset, bytes,
                    static_cast<size_t>(VertexElementType_Size(type)));
        // The vertex counts only once all its elements are in, in whatever order they came. With a
        // usageMask of 7, the bits 1, 2 and 4 must all be set before the offset moves on by one
        // stride.
        if (buffer->writtenMask == format.usageMask) {
            buffer->writtenMask = 0;
            buffer->vertexCount++;
            buffer->writeOffset += static_cast<uint32_t>(format.stride);
        }
        return VERTEX_PLACED;
    }
    return found ? VERTEX_ALREADY_WRITTEN : VERTEX_NO_SUCH_ELEMENT;
}

void VertexBuffer_Submit(VertexBuffer* buffer, int32_t primitive, CTexture* texture)
{
    const VertexFormat* format = buffer->contentsFormat.Get();
    if (format == nullptr || buffer->vertexCount <= 0 || format->stride <= 0)
        return;
    // Frozen contents exist only on the device, so there is no falling back to the batch.
    if (buffer->frozen != 0) {
        if (buffer->deviceBuffer != nullptr && GR_VertexBufferValid())
            GR_DrawVertexBuffer(primitive, buffer->vertexCount, texture, buffer->deviceBuffer);
        return;
    }
    if (buffer->data == nullptr)
        return;
    // The batch holds vertex count x stride bytes; the store may hold more
    // (a partial vertex of the unchecked writers, the tail of a script
    // buffer), never fewer.
    const uint64_t stride = static_cast<uint32_t>(format->stride);
    // Limits the count to whole vertices actually written: 100 bytes at a stride of 24 allow 4,
    // even if vertexCount says 5.
    const uint64_t count = std::min<uint64_t>(static_cast<uint32_t>(buffer->vertexCount), buffer->writeOffset / stride);
    if (count == 0)
        return;
    void* target = GR_Batch_Reserve(primitive, texture, format->handle, static_cast<int32_t>(count));
    if (target != nullptr)
        std::memcpy(target, buffer->data, static_cast<size_t>(count * stride));
}

void VertexBuffer_Freeze(VertexBuffer* buffer)
{
    const VertexFormat* format = buffer->contentsFormat.Get();
    if (format == nullptr || buffer->data == nullptr || buffer->vertexCount <= 0 || format->stride <= 0)
        return;
    // Multiplied in 64 bits so that a large count cannot wrap and slip past the size checks below.
    const uint64_t bytes = uint64_t{static_cast<uint32_t>(buffer->vertexCount)} * static_cast<uint32_t>(format->stride);
    if (bytes > buffer->writeOffset || bytes > VERTEX_BUFFER_MAX_BYTES || GR_Device() == nullptr)
        return;
    auto* device = new DeviceVertexBuffer;
    if (!device->Create(format->handle, static_cast<uint32_t>(buffer->vertexCount), 0)) {
        // On failure the buffer keeps its memory and stays unfrozen, so it can still be submitted
        // through the batch.
        device->Release();
        delete device;
        return;
    }
    // The upload has to come before the memory is freed. Freezing is one-way: with data null, a
    // second call returns early.
    device->Update(buffer->data, static_cast<uint32_t>(bytes));
    buffer->deviceBuffer = device;
    buffer->frozen = 1;
    FreeMemory(buffer->data);
    buffer->data = nullptr;
}
