// The graphics recorder: the geometry of a 3D model for one texture, kept so
// that the model's commands run only once per texture. While a model
// records, the 3D primitive layer (Graphics_3D.h) hands every finished
// primitive to the batch being recorded (RecorderTarget) instead of the
// primitive batch. The batch keeps the vertices in three plain lists
// (triangles, lines, points), strips and fans turned into lists, and every
// later draw replays the lists from vertex buffers of its own, offset by
// the drawing position: at most three draw calls and no vertex copying.
//
// Vertex colours keep the tag of the 3D primitive layer: bit 0 cleared for
// vertices that took the draw colour, set for vertices with their own. A
// batch recoloured to a new draw colour changes exactly the former.
#pragma once

#include "Files/Graphics_API/Graphics_Batch.h"
#include "Host/Graphics/Gfx_Types.h"

#include <cstdint>
#include <memory>

/// The three lists of a batch, in replay order.
enum : int32_t
{
    RECORDER_TRIANGLES = 0,
    RECORDER_LINES = 1,
    RECORDER_POINTS = 2,
    RECORDER_LIST_COUNT = 3,
};

/// Most vertices one list holds: its device buffer stays below 2 GB.
constexpr int32_t RECORDER_LIST_MAX = 0x7FFFFFFF / static_cast<int32_t>(sizeof(VertexPosNormalColourUV));

/// One vertex list.
struct RecorderList
{
    VertexPosNormalColourUV* vertices = nullptr; // engine block, null until the first vertex
    std::unique_ptr<DeviceVertexBuffer> buffer;  // made at the first replay after recording or recolouring
    int32_t count = 0;
    int32_t capacity = 0; // in vertices
};

/// The recording of one model for one texture value.
class RecorderBatch
{
public:
    RecorderBatch() = default;
    ~RecorderBatch() { Free(); }
    RecorderBatch(const RecorderBatch&) = delete;
    RecorderBatch& operator=(const RecorderBatch&) = delete;

    /// The draw colour (device form, bit 0 cleared) the batch was recorded
    /// or last recoloured with.
    uint32_t colourTag = 0;
    /// The texture argument of the draw that recorded it.
    int64_t textureValue = -1;
    /// The texture id that value named when recording started (-1 for
    /// none). The record is looked up at every replay, so a texture freed
    /// since then is drawn as none instead of through a stale record.
    int32_t textureId = -1;
    RecorderList lists[RECORDER_LIST_COUNT];

    /// Sets the texture value and resolves its texture id: a texture id in
    /// use, the page of a live texture-page entry handle, else none.
    void SetTexture(int64_t value);
    /// Appends one finished primitive of a Direct3D primitive type (1 point
    /// list, 2 line list, 3 line strip, 4 triangle list, 5 triangle strip,
    /// 6 triangle fan): lists as they are; strip i as (Vi, Vi+1, Vi+2) for
    /// even i and (Vi+2, Vi+1, Vi) for odd i; fan j as (V0, Vj, Vj+1); line
    /// strip i as (Vi, Vi+1). Any other type goes to the points. Strips and
    /// fans of fewer than 3 vertices, and line strips of fewer than 2, add
    /// nothing.
    void AddPrimitive(int32_t type, int32_t count, const VertexPosNormalColourUV* vertices);
    /// Room for n more vertices: the list's count grows by n and the answer
    /// is the list's array, the caller writing from the old count on. A full
    /// array grows to n when empty, then doubles until the vertices fit.
    /// With n = -1 the array is trimmed to the count (answered as it is);
    /// with n = 0 nothing changes. Null, and nothing changed, when the list
    /// would pass RECORDER_LIST_MAX.
    VertexPosNormalColourUV* GrowList(RecorderList& list, int32_t n);
    /// Every vertex whose colour equals the tag takes the colour with bit 0
    /// cleared, which becomes the tag; the buffers are released.
    void Recolour(uint32_t colour);
    /// Draws the lists offset by (x, y, z) in model space (before the world
    /// transform), with texture repeat on, the texture bound to the base
    /// stage, one draw call per list that has vertices. The primitive batch
    /// is left closed, so the next drawing opens a new one. Nothing without
    /// a device.
    void Replay(float x, float y, float z);
    /// Lets the three buffers go.
    void ReleaseBuffers();
    /// ReleaseBuffers, then frees the three arrays.
    void Free();
};

/// A device vertex buffer holding the n vertices (write-only use, format
/// 36); null without a device or vertices.
std::unique_ptr<DeviceVertexBuffer> Recorder_CreateVertexBuffer(const VertexPosNormalColourUV* vertices, int32_t n);

/// Starts recording into the batch: it becomes RecorderTarget and finished
/// primitives reach it.
void Recorder_Begin(RecorderBatch* batch);
/// Ends the recording: RecorderTarget is null again.
void Recorder_End();
