// The graphics recorder: lists, their growth, recolouring and replay.
#include "Files/Graphics/Graphics_Recorder.h"

#include "Files/Graphics/Graphics3D_State.h"
#include "Files/Graphics/Graphics_3D.h"
#include "Files/Graphics_API/Graphics_Device.h"
#include "Files/Graphics_API/Graphics_RenderState.h"
#include "Files/Graphics_API/Graphics_Texture.h"
#include "Files/Graphics_API/Graphics_Transform.h"
#include "Files/Graphics_API/Render_State.h"
#include "Files/Graphics_API/Texture_Table.h"
#include "Platform/MemoryManager.h"

#include <algorithm>
#include <cstring>

namespace {

// The tag the engine allocator keeps with the lists' arrays.
constexpr char ALLOCATION_TAG[] = "GraphicsRecorder";

constexpr size_t VERTEX_BYTES = sizeof(VertexPosNormalColourUV);

// Recorder_Begin installs this and Recorder_End leaves it installed, clearing only the target, so
// a null batch has to be accepted and drops the primitive.
void AddPrimitiveHook(RecorderBatch* batch, int32_t kind, int32_t count, const VertexPosNormalColourUV* vertices)
{
    if (batch != nullptr)
        batch->AddPrimitive(kind, count, vertices);
}

// The primitive type each list is drawn as.
constexpr int32_t LIST_TYPES[RECORDER_LIST_COUNT] = {GFX_PT_TRIANGLELIST, GFX_PT_LINELIST, GFX_PT_POINTLIST};

} // namespace

void RecorderBatch::SetTexture(int64_t value)
{
    textureValue = value;
    // Reset first, so a value that resolves to no texture in use leaves -1 and not the id of an
    // earlier call.
    textureId = -1;
    const TextureRef ref = GR_Texture_Resolve(value);
    if (ref.valid && ref.id >= 0 && GR_Texture_Exists(ref.id))
        textureId = ref.id;
}

VertexPosNormalColourUV* RecorderBatch::GrowList(RecorderList& list, int32_t n)
{
    // Trimming reallocates only when there is slack: 6 vertices in an array of 12 move to a new
    // block of 6. Pointers into the old array are dead afterwards.
    if (n == -1) {
        if (list.count != list.capacity) {
            VertexPosNormalColourUV* trimmed = nullptr;
            if (list.count > 0) {
                trimmed = static_cast<VertexPosNormalColourUV*>(MemoryManager::Alloc(
                    VERTEX_BYTES * static_cast<size_t>(list.count), ALLOCATION_TAG, __LINE__, false));
                std::memcpy(trimmed, list.vertices, VERTEX_BYTES * static_cast<size_t>(list.count));
            }
            MemoryManager::Free(list.vertices);
            list.vertices = trimmed;
            list.capacity = list.count;
        }
        return list.vertices;
    }
    if (n <= 0)
        return list.vertices;
    // Summed in 64 bits so the limit test sees the true total. The test comes before any change,
    // which is why a refused list is still intact.
    const int64_t needed = static_cast<int64_t>(list.count) + n;
    if (needed > RECORDER_LIST_MAX)
        return nullptr;
    if (list.capacity < needed) {
        // With 6 vertices in an array of 6 and 9 more wanted, needed is 15 and the capacity goes
        // 6, 12, 24. The cap below cannot drop under needed, since needed already passed the limit
        // test.
        int64_t capacity = list.capacity == 0 ? n : list.capacity;
        while (capacity < needed)
            capacity *= 2;
        capacity = std::min<int64_t>(capacity, RECORDER_LIST_MAX);
        auto* grown = static_cast<VertexPosNormalColourUV*>(
            MemoryManager::Alloc(VERTEX_BYTES * static_cast<size_t>(capacity), ALLOCATION_TAG, __LINE__, false));
        if (list.count > 0)
            std::memcpy(grown, list.vertices, VERTEX_BYTES * static_cast<size_t>(list.count));
        MemoryManager::Free(list.vertices);
        list.vertices = grown;
        list.capacity = static_cast<int32_t>(capacity);
    }
    // The count includes the new entries before they are written, so the caller must fill all n of
    // them.
    list.count += n;
    return list.vertices;
}

void RecorderBatch::AddPrimitive(int32_t type, int32_t count, const VertexPosNormalColourUV* v)
{
    if (count <= 0 || v == nullptr)
        return;
    // Appends n vertices to a list; the answer is where they go (null when
    // the list is full).
    const auto append = [this](int32_t listIndex, int32_t n) -> VertexPosNormalColourUV* {
        RecorderList& list = lists[listIndex];
        // Read before GrowList raises the count, and kept as an index because growing may move the
        // array.
        const int32_t at = list.count;
        VertexPosNormalColourUV* array = GrowList(list, n);
        return array != nullptr ? array + at : nullptr;
    };
    switch (type) {
    case GFX_PT_TRIANGLELIST:
        if (VertexPosNormalColourUV* out = append(RECORDER_TRIANGLES, count))
            std::memcpy(out, v, VERTEX_BYTES * static_cast<size_t>(count));
        break;
    case GFX_PT_TRIANGLESTRIP:
        if (count < 3)
            break;
        // Each vertex after the second adds a triangle: 5 vertices give 3 triangles, 9 list
        // entries. A strip flips its winding at every step, so odd triangles are written in
        // reverse (i = 1 gives V3, V2, V1) to make all of them face the same way.
        if (VertexPosNormalColourUV* out = append(RECORDER_TRIANGLES, (count - 2) * 3)) {
            for (int32_t i = 0; i + 2 < count; ++i) {
                const bool even = i % 2 == 0;
                *out++ = even ? v[i] : v[i + 2];
                *out++ = v[i + 1];
                *out++ = even ? v[i + 2] : v[i];
            }
        }
        break;
    case GFX_PT_TRIANGLEFAN:
        if (count < 3)
            break;
        // 5 vertices run j from 1 to 3 and give 3 triangles, each starting at the shared V0.
        if (VertexPosNormalColourUV* out = append(RECORDER_TRIANGLES, (count - 2) * 3)) {
            for (int32_t j = 1; j + 1 < count; ++j) {
                *out++ = v[0];
                *out++ = v[j];
                *out++ = v[j + 1];
            }
        }
        break;
    case GFX_PT_LINELIST:
        if (VertexPosNormalColourUV* out = append(RECORDER_LINES, count))
            std::memcpy(out, v, VERTEX_BYTES * static_cast<size_t>(count));
        break;
    case GFX_PT_LINESTRIP:
        if (count < 2)
            break;
        // Inner points are written twice, as the end of one segment and the start of the next: 4
        // points give 3 segments, 6 entries.
        if (VertexPosNormalColourUV* out = append(RECORDER_LINES, (count - 1) * 2)) {
            for (int32_t i = 0; i + 1 < count; ++i) {
                *out++ = v[i];
                *out++ = v[i + 1];
            }
        }
        break;
    // Point lists have no case of their own and also arrive here.
    default:
        if (VertexPosNormalColourUV* out = append(RECORDER_POINTS, count))
            std::memcpy(out, v, VERTEX_BYTES * static_cast<size_t>(count));
        break;
    }
}

void RecorderBatch::Recolour(uint32_t colour)
{
    // Bit 0 stays clear so that recoloured vertices remain apart from those with their own colour:
    // 0xFF0000FF is stored as 0xFF0000FE, and a vertex holding its own 0xFF0000FF never matches
    // that tag.
    const uint32_t c = colour & 0xFFFFFFFEu;
    for (RecorderList& list : lists) {
        for (int32_t i = 0; i < list.count; ++i) {
            if (list.vertices[i].colour == colourTag)
                list.vertices[i].colour = c;
        }
    }
    // The device buffers still hold the old colours. The next Replay rebuilds them from the
    // arrays, which is why the arrays are kept after a buffer is made. The tag changes only after
    // the loop, which compares against the old one.
    ReleaseBuffers();
    colourTag = c;
}

void RecorderBatch::Replay(float x, float y, float z)
{
    if (GR_Device() == nullptr)
        return;
    // Geometry already batched was meant for the current world matrix and texture settings, so it
    // goes out before either changes.
    GraphicsFlush();

    // The offset applies in model space, before the world transform.
    Matrix world;
    GR_D3D_GetMatrix(MATRIX_WORLD, world);
    Matrix translation;
    Matrix_Translation(translation, x, y, z);
    Matrix moved;
    Matrix_Multiply(moved, translation, world);
    GR_D3D_SetMatrix(MATRIX_WORLD, moved);
    GR_MarkViewChanged();

    const bool repeat = GR_GetTextureRepeat();
    GR_SetTextureRepeat(true);
    // The batch is empty: this only sends the repeat setting.
    GraphicsFlush();
    GR_D3D_SetTexture(Render.BaseTextureStage, GR_Texture_GetRecord(textureId));

    for (int32_t k = 0; k < RECORDER_LIST_COUNT; ++k) {
        RecorderList& list = lists[k];
        if (list.vertices == nullptr)
            continue;
        // Runs on the first replay after recording or recolouring. The list is trimmed first, as
        // it is normally complete by now. If no buffer can be made, only this list is skipped, and
        // the next replay tries again.
        if (!list.buffer) {
            GrowList(list, -1);
            list.buffer = Recorder_CreateVertexBuffer(list.vertices, list.count);
            if (!list.buffer)
                continue;
        }
        GR_Batch_Draw(LIST_TYPES[k], static_cast<uint32_t>(list.count), list.buffer.get());
    }

    // The next drawing opens a batch of its own, with its own stream,
    // format and texture.
    PrimitiveBatch.type = -1;
    PrimitiveBatch.newBatchRequired = true;

    // Puts back the repeat setting and the world matrix saved above, so the offset of one replay
    // does not add to the next.
    GR_SetTextureRepeat(repeat);
    GR_D3D_SetMatrix(MATRIX_WORLD, world);
    GR_MarkViewChanged();
}

void RecorderBatch::ReleaseBuffers()
{
    for (RecorderList& list : lists)
        list.buffer.reset();
}

// Leaves the lists as in a new batch, while the colour tag and texture fields keep their values.
// The destructor calls it too.
void RecorderBatch::Free()
{
    ReleaseBuffers();
    for (RecorderList& list : lists) {
        MemoryManager::Free(list.vertices);
        list.vertices = nullptr;
        list.count = 0;
        list.capacity = 0;
    }
}

std::unique_ptr<DeviceVertexBuffer> Recorder_CreateVertexBuffer(const VertexPosNormalColourUV* vertices, int32_t n)
{
    // The upper limit keeps the byte size passed to Update within 32 bits.
    if (GR_Device() == nullptr || vertices == nullptr || n <= 0 || n > RECORDER_LIST_MAX)
        return nullptr;
    auto buffer = std::make_unique<DeviceVertexBuffer>();
    if (!buffer->Create(static_cast<int32_t>(GFX_FVF_POS_NORMAL_COLOUR_UV), static_cast<uint32_t>(n), 0))
        return nullptr;
    buffer->Update(vertices, static_cast<uint32_t>(n) * static_cast<uint32_t>(VERTEX_BYTES));
    return buffer;
}

// The batch is borrowed and must live until Recorder_End. Recordings do not nest: a second call
// replaces the target, and Recorder_End sets null instead of going back to the first.
void Recorder_Begin(RecorderBatch* batch)
{
    RecorderAddPrimitive = AddPrimitiveHook;
    Graphics3D.RecorderTarget = batch;
}

void Recorder_End()
{
    Graphics3D.RecorderTarget = nullptr;
}
