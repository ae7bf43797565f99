// Drawing skeleton sprites: a posed skeleton's region, mesh and skinned-mesh
// attachments as textured triangles in the batch, coloured by the slot, the
// skeleton and the draw colour; the drawn instance's own skeleton, or a
// temporary one posed for the call; and the bounding boxes as lines.
#include "Files/Sprite/Sprite_Skeleton.h"

#include "Files/Animation/Animation_Bounds.h"
#include "Files/Animation/Animation_Skeleton.h"
#include "Files/Graphics/Draw_State.h"
#include "Files/Graphics_API/Frame_State.h"
#include "Files/Graphics_API/Graphics_Batch.h"
#include "Files/Graphics_API/Graphics_RenderState.h"
#include "Files/Graphics_API/Render_State.h"
#include "Files/Graphics_API/Texture_Table.h"
#include "Files/Object/Event_Dispatch.h"
#include "Files/Object/Instance_Class.h"
#include "Files/Room/Room_Events.h"
#include "Files/Sprite/Sprite_SkeletonInstance.h"

#include <cmath>
#include <vector>

namespace {

// The lookup goes through the texture table each time it is needed, and a handle that is not in
// use gives null, which the callers pass on to the batch as no texture.
CTexture* AttachmentTexture(const Attachment& attachment)
{
    const TextureEntry* texture = GR_Texture_InUse(attachment.rendererObject);
    return texture != nullptr ? texture->record : nullptr;
}

// The mask keeps the low eight bits and does not clamp: 127.5 gives 127, but 256 wraps to 0 and
// 300 to 44. The value must not be negative, since converting a negative float to an unsigned
// integer is undefined.
uint32_t Channel(float value)
{
    return static_cast<uint32_t>(std::trunc(value)) & 0xFFu;
}

// The attachments' vertex colour: slot x skeleton x draw colour, alpha
// slot x skeleton x draw alpha, each truncated to 0..255.
uint32_t VertexColour(const SkeletonColour& slot, const SkeletonColour& skeleton, uint32_t colour, float alpha)
{
    // The draw colour carries red in its low byte and blue in bits 16 to 23, while the result has
    // blue lowest, so red and blue trade places. With white slot and skeleton colours and alpha 1,
    // 0x0000FF becomes 0xFFFF0000.
    const float red = static_cast<float>(colour & 0xFFu) / 255.0f;
    const float green = static_cast<float>((colour >> 8) & 0xFFu) / 255.0f;
    const float blue = static_cast<float>((colour >> 16) & 0xFFu) / 255.0f;
    return Channel(slot.a * skeleton.a * alpha * 255.0f) << 24 | Channel(slot.r * skeleton.r * red * 255.0f) << 16 |
           Channel(slot.g * skeleton.g * green * 255.0f) << 8 | Channel(slot.b * skeleton.b * blue * 255.0f);
}

// The triangles of a mesh from its world vertices and page coordinates.
void DrawMeshTriangles(const CSkeleton& skeleton, const Slot& slot, uint32_t colour)
{
    // The slot must have an attachment; DrawAttachments skips the slots without one before it gets
    // here.
    const Attachment& mesh = *slot.attachment;
    // The length counts floats, two per vertex, so 8 means four vertices. A negative length
    // becomes a huge size and fails the coordinate test below.
    const auto vertexFloats = static_cast<size_t>(mesh.worldVerticesLength);
    if (mesh.triangles.empty() || vertexFloats < 2 || mesh.meshUVs.size() < vertexFloats)
        return;
    // Drawing runs on the main thread only: one scratch serves every mesh.
    static std::vector<float> world;
    // The buffer is resized and zeroed for each mesh, and keeps its capacity, so it only allocates
    // when a mesh is larger than those before it.
    world.assign(vertexFloats, 0.0f);
    Attachment_WorldVertices(mesh, skeleton, slot, world.data());
    // One vertex is reserved per index, not per mesh vertex, because the triangles are written out
    // unindexed. Nothing is reserved until the mesh has passed its checks.
    auto* v = static_cast<VertexPosColourUV*>(GR_Batch_Reserve(GFX_PT_TRIANGLELIST, AttachmentTexture(mesh),
                                                               VERTEX_POS_COLOUR_UV,
                                                               static_cast<int32_t>(mesh.triangles.size())));
    if (v == nullptr)
        return;
    const float depth = Render.Render3DSettings.depth;
    // Every index must write exactly one vertex, even a bad one, or part of the reserved space
    // would stay unfilled and the later triangles would shift.
    for (const uint16_t index : mesh.triangles) {
        const size_t at = static_cast<size_t>(index) * 2;
        if (at + 1 < vertexFloats)
            *v++ = {world[at], world[at + 1], depth, colour, mesh.meshUVs[at], mesh.meshUVs[at + 1]};
        else
            *v++ = {0.0f, 0.0f, depth, 0u, 0.0f, 0.0f}; // an index past the vertices draws nothing
    }
}

// Runs `draw` on a temporary skeleton of `data` with the animation and
// skin named, then drops it.
template <typename Draw>
void WithTemporary(const SkeletonData* data, const char* animation, const char* skin, Draw draw)
{
    // The axis direction is set before the skeleton is built and posed, as Draw does for an
    // instance's own skeleton.
    Animation_SetYDown(true);
    CSkeletonInstance temporary(data);
    // Without data `draw` is never called, and the animation lookup below may use the pointer
    // freely.
    if (data == nullptr)
        return;
    // A null name is handed on as no animation. A name the data does not know starts nothing, and
    // the skeleton is still drawn.
    if (animation == nullptr)
        temporary.SetAnimation(nullptr);
    else if (const Animation* found = data->FindAnimation(animation))
        temporary.PlayOnTrackZero(found);
    // The skin, which may be null, is set before `draw` poses the skeleton.
    temporary.SetSkin(skin);
    draw(temporary);
}

} // namespace

void SkeletonDraw_Region(const CSkeleton& skeleton, const Slot& slot, uint32_t colour)
{
    const Attachment& region = *slot.attachment;
    float corners[8];
    // The slot's bone index is used unchecked, so it must be valid for this skeleton. The corners
    // come back as four x, y pairs.
    Attachment_RegionWorldVertices(region, skeleton.bones[static_cast<size_t>(slot.bone)], corners);
    auto* v = static_cast<VertexPosColourUV*>(
        GR_Batch_Reserve(GFX_PT_TRIANGLELIST, AttachmentTexture(region), VERTEX_POS_COLOUR_UV, 6));
    if (v == nullptr)
        return;
    const float depth = Render.Render3DSettings.depth;
    // Two triangles, 1-2-3 and 3-0-1, share the diagonal between corners 1 and 3. The same corner
    // number picks the position and the texture coordinates, so both arrays must keep one corner
    // order.
    static constexpr int ORDER[6] = {1, 2, 3, 3, 0, 1};
    for (const int corner : ORDER) {
        v->x = corners[corner * 2];
        v->y = corners[corner * 2 + 1];
        v->z = depth;
        v->colour = colour;
        v->u = region.uvs[corner * 2];
        v->v = region.uvs[corner * 2 + 1];
        ++v;
    }
}

// Plain and skinned meshes take the same path; any difference between them is left to
// Attachment_WorldVertices.
void SkeletonDraw_Mesh(const CSkeleton& skeleton, const Slot& slot, uint32_t colour)
{
    DrawMeshTriangles(skeleton, slot, colour);
}

void SkeletonDraw_SkinnedMesh(const CSkeleton& skeleton, const Slot& slot, uint32_t colour)
{
    DrawMeshTriangles(skeleton, slot, colour);
}

// Expects a skeleton whose world transforms are already made, so callers run Update first. Slots
// are submitted in the skeleton's draw order, not in slot order.
void CSkeletonSprite::DrawAttachments(const CSkeleton& skeleton, uint32_t colour, float alpha)
{
    for (const int32_t index : skeleton.drawOrder) {
        if (index < 0 || static_cast<size_t>(index) >= skeleton.slots.size())
            continue;
        const Slot& slot = skeleton.slots[static_cast<size_t>(index)];
        if (slot.attachment == nullptr)
            continue;
        // The colour is worked out once per slot and shared by all the attachment's vertices.
        const uint32_t vertexColour = VertexColour(slot.colour, skeleton.colour, colour, alpha);
        switch (slot.attachment->type) {
        case ATTACHMENT_REGION:
            SkeletonDraw_Region(skeleton, slot, vertexColour);
            break;
        case ATTACHMENT_MESH:
            SkeletonDraw_Mesh(skeleton, slot, vertexColour);
            break;
        case ATTACHMENT_SKINNED_MESH:
            SkeletonDraw_SkinnedMesh(skeleton, slot, vertexColour);
            break;
        default:
            break; // bounding boxes are drawn only as lines
        }
    }
}

void CSkeletonSprite::Draw(int32_t frame, float x, float y, float xScale, float yScale, float angle, uint32_t colour,
                           float alpha) const
{
    CInstance* instance = Frame.DrawingInstance;
    CSkeletonInstance* own = instance != nullptr ? instance->GetSkeleton() : nullptr;
    // With no instance being drawn, or one without a usable skeleton, a temporary one is posed
    // with no animation or skin named.
    if (own == nullptr || own->Skeleton() == nullptr) {
        DrawPosed(nullptr, nullptr, frame, x, y, xScale, yScale, angle, colour, alpha);
        return;
    }
    Animation_SetYDown(true);
    // The instance's Animation Update event lets its scripts move bones
    // before the world transforms are made.
    own->Update(frame, x, y, xScale, yScale, angle,
                [instance] { PerformEventInstance(instance, instance, EVENT_OTHER, EVENT_OTHER_ANIMATION_UPDATE); });
    // This follows Update so that the bones moved by the event are already in the world
    // transforms.
    DrawAttachments(*own->Skeleton(), colour, alpha);
    if (own->drawBounds && own->Bounds() != nullptr)
        DrawBoundingBoxes(*own->Bounds());
}

void CSkeletonSprite::DrawPosed(const char* animation, const char* skin, int32_t frame, float x, float y, float xScale,
                                float yScale, float angle, uint32_t colour, float alpha) const
{
    // The lambda can capture by reference because WithTemporary calls it before returning. No
    // callback is given to Update, so a temporary skeleton raises no Animation Update event.
    WithTemporary(data.get(), animation, skin, [&](CSkeletonInstance& temporary) {
        temporary.Update(frame, x, y, xScale, yScale, angle, nullptr);
        if (temporary.Skeleton() != nullptr)
            DrawAttachments(*temporary.Skeleton(), colour, alpha);
    });
}

void CSkeletonSprite::DrawAtTime(const char* animation, const char* skin, float time, float x, float y, float xScale,
                                 float yScale, float angle, uint32_t colour, float alpha) const
{
    WithTemporary(data.get(), animation, skin, [&](CSkeletonInstance& temporary) {
        // Without an animation (or one of no length) there is no time to
        // turn into a frame: the setup pose is drawn.
        int32_t frame = 0;
        const Animation* current = temporary.CurrentAnimation();
        if (current != nullptr && current->duration > 0.0f) {
            // The time's share of the duration is scaled to the loop's frames and rounded. With 30
            // loop frames, a duration of 2 and a time of 0.5, 30 x 0.25 + 0.5 is 8, so frame 8 is
            // drawn.
            const auto loop = static_cast<float>(temporary.LoopFrames());
            const float frames = std::trunc(loop * (time / current->duration) + 0.5f);
            // Converting a float outside the 32-bit range is undefined, so such a value leaves the
            // frame at 0. A NaN fails both comparisons and ends up there too.
            if (frames > -2147483648.0f && frames < 2147483648.0f)
                frame = static_cast<int32_t>(frames);
        }
        temporary.Update(frame, x, y, xScale, yScale, angle, nullptr);
        if (temporary.Skeleton() != nullptr)
            DrawAttachments(*temporary.Skeleton(), colour, alpha);
    });
}

void CSkeletonSprite::DrawCollision(const char* animation, int32_t frame, float x, float y, float xScale, float yScale,
                                    float angle) const
{
    WithTemporary(data.get(), animation, nullptr, [&](CSkeletonInstance& temporary) {
        // The bounds are read only after Update has posed the skeleton at this position and scale.
        temporary.Update(frame, x, y, xScale, yScale, angle, nullptr);
        if (temporary.Bounds() != nullptr)
            DrawBoundingBoxes(*temporary.Bounds());
    });
}

void CSkeletonSprite::DrawBoundingBoxes(const CSkeletonBounds& bounds)
{
    // The first four lines outline the box around everything; the polygons inside it follow.
    GR_Draw_Line(bounds.minX, bounds.minY, bounds.minX, bounds.maxY);
    GR_Draw_Line(bounds.minX, bounds.maxY, bounds.maxX, bounds.maxY);
    GR_Draw_Line(bounds.maxX, bounds.maxY, bounds.maxX, bounds.minY);
    GR_Draw_Line(bounds.maxX, bounds.minY, bounds.minX, bounds.minY);
    for (const BoundsPolygon& polygon : bounds.polygons) {
        // Vertices are x, y pairs, so a leftover odd float is ignored.
        const size_t count = polygon.vertices.size() / 2;
        for (size_t i = 0; i < count; i++) {
            // The modulo closes the outline: with four vertices, the last edge runs from 3 back to
            // 0. An empty polygon never enters the loop, so there is no division by zero.
            const size_t j = (i + 1) % count;
            GR_Draw_Line(polygon.vertices[i * 2], polygon.vertices[i * 2 + 1], polygon.vertices[j * 2],
                         polygon.vertices[j * 2 + 1]);
        }
    }
}
