// Particles of a world drawn with a sprite's frame into the primitive batch.
#include "Files/Graphics_API/Graphics_Batch.h"
#include "Files/Graphics_API/Graphics_RenderState.h"
#include "Files/Graphics_API/Render_State.h"
#include "Files/Graphics_API/Texture_Table.h"
#include "Files/Image/Image_Colour.h"
#include "Files/Image/Image_TexturePage.h"
#include "Files/Physics/Physics_Particles.h"
#include "Files/Physics/Physics_World.h"
#include "Files/Sprite/Sprite_Class.h"
#include "Files/Sprite/Sprite_Main.h"
#include "Host/Graphics/Gfx_Types.h"

#include <algorithm>
#include <cmath>

namespace {

// Turns of a drawn particle below this many radians are not applied.
constexpr float DRAW_ANGLE_BOUND = 0.001f;

// The page entry and texture of a sprite's frame; false when there is
// nothing to draw with.
bool FrameTexture(int32_t sprite, int32_t frame, const CSprite** outSprite, const TPE** outEntry,
                  const TextureEntry** outTexture)
{
    // A frame is not wrapped: for a sprite with 4 page entries, frame 4 or -1 draws nothing.
    const CSprite* s = Sprite_Get(sprite);
    if (s == nullptr || s->pageEntries.empty() || frame < 0 || static_cast<size_t>(frame) >= s->pageEntries.size())
        return false;
    const TPE* entry = s->pageEntries[static_cast<size_t>(frame)];
    if (entry == nullptr)
        return false;
    // The record is tested as well as the entry, because it is what the batch is later reserved
    // with.
    const TextureEntry* texture = GR_Texture_InUse(entry->Get(TPE::TEXTURE));
    if (texture == nullptr || texture->record == nullptr)
        return false;
    *outSprite = s;
    *outEntry = entry;
    *outTexture = texture;
    return true;
}

// The corner offsets, texture coordinates and turn shared by every particle of one draw. They are
// worked out once, so only position and colour change from quad to quad.
struct ParticleQuad
{
    float left, top, right, bottom; // corner offsets from the particle
    float u0, v0, u1, v1;
    float cosine = 1.0f, sine = 0.0f;
    // While false, the corners are used as they are and the cosine and sine are not read.
    bool turned = false;
};

// Writes two triangles, so `v` must have room for 6 vertices. The four corners run clockwise on
// screen from left-top, and ORDER repeats corners 2 and 0 for the second triangle.
void WriteParticleQuad(VertexPosColourUV* v, const ParticleQuad& q, float x, float y, uint32_t colour)
{
    const float ox[4] = {q.left, q.right, q.right, q.left};
    const float oy[4] = {q.top, q.top, q.bottom, q.bottom};
    const float u[4] = {q.u0, q.u1, q.u1, q.u0};
    const float w[4] = {q.v0, q.v0, q.v1, q.v1};
    // (left-top, right-top, right-bottom), (right-bottom, left-bottom, left-top)
    static constexpr int ORDER[6] = {0, 1, 2, 2, 3, 0};
    for (int k = 0; k < 6; k++) {
        const int c = ORDER[k];
        float dx = ox[c], dy = oy[c];
        if (q.turned) {
            // With y growing downwards, a positive angle turns anticlockwise on screen: a quarter
            // turn (cosine 0, sine 1) takes corner (10, 0) to (0, -10). The new x waits in `tx`
            // because the next line still needs the old `dx`.
            const float tx = dx * q.cosine + dy * q.sine;
            dy = -dx * q.sine + dy * q.cosine;
            dx = tx;
        }
        v[k] = VertexPosColourUV{x + dx, y + dy, Render.Render3DSettings.depth, colour, u[c], w[c]};
    }
}

// Draws the selected particles with the sprite's frame, each in its own
// colour when `colour` is null, else in that device colour.
void DrawSelected(const CParticleSystem& particles, float inverseScale, uint32_t typeMask, int32_t category,
                  int32_t sprite, int32_t frame, float xScale, float yScale, float angle, const uint32_t* colour)
{
    const CSprite* s = nullptr;
    const TPE* entry = nullptr;
    const TextureEntry* texture = nullptr;
    if (!FrameTexture(sprite, frame, &s, &entry, &texture))
        return;
    // A particle without flags passes whatever the mask, and category 0 accepts every category.
    // With mask 4, flags 6 pass and flags 2 do not.
    auto selected = [&](int32_t i) {
        const uint32_t flags = particles.Flags(i);
        return (flags == 0 || (typeMask & flags) != 0) && (category == 0 || particles.UserData(i) == category);
    };
    const int32_t count = particles.Count();
    int32_t drawn = 0;
    // The batch is reserved for an exact number of vertices, so this pass and the writing pass
    // below must use the same test.
    for (int32_t i = 0; i < count; i++)
        drawn += selected(i) ? 1 : 0;
    if (drawn == 0)
        return;

    const float width = static_cast<float>(std::max<int32_t>(entry->Get(TPE::CROP_WIDTH), 1));
    const float height = static_cast<float>(std::max<int32_t>(entry->Get(TPE::CROP_HEIGHT), 1));
    ParticleQuad q{};
    // Offsets are measured from the sprite's origin, then scaled: X_OFFSET 2, origin 16 and scale
    // 2 give left -28, and a width of 10 puts right at -8. A negative scale puts left beyond right
    // and so mirrors the image.
    q.left = static_cast<float>(entry->Get(TPE::X_OFFSET) - s->originX) * xScale;
    q.top = static_cast<float>(entry->Get(TPE::Y_OFFSET) - s->originY) * yScale;
    q.right = q.left + width * xScale;
    q.bottom = q.top + height * yScale;
    // Texture coordinates use the size on the page (W, H), while the corners use the crop size, so
    // the image stretches where they differ. With a texelWidth of 1/256, X 64 and W 32 give 0.25
    // and 0.375.
    q.u0 = static_cast<float>(entry->Get(TPE::X)) * texture->texelWidth;
    q.v0 = static_cast<float>(entry->Get(TPE::Y)) * texture->texelHeight;
    q.u1 = static_cast<float>(entry->Get(TPE::X) + entry->Get(TPE::W)) * texture->texelWidth;
    q.v1 = static_cast<float>(entry->Get(TPE::Y) + entry->Get(TPE::H)) * texture->texelHeight;
    if (std::fabs(angle) >= DRAW_ANGLE_BOUND) {
        q.turned = true;
        q.cosine = std::cos(angle);
        q.sine = std::sin(angle);
    }

    auto* v = static_cast<VertexPosColourUV*>(
        GR_Batch_Reserve(GFX_PT_TRIANGLELIST, texture->record, VERTEX_POS_COLOUR_UV, 6 * drawn));
    for (int32_t i = 0; i < count; i++) {
        if (!selected(i))
            continue;
        const b2Vec2& p = particles.Position(i);
        // Positions are in metres: at a scale of 0.1, x = 3 lands on pixel 30. The corner offsets
        // are already in pixels and are not scaled here.
        WriteParticleQuad(v, q, p.x * inverseScale, p.y * inverseScale,
                          colour != nullptr ? *colour : particles.Colour(i).Device());
        // Moves on only after a written particle, so the quads lie without gaps in the reserved
        // vertices.
        v += 6;
    }
}

} // namespace

void CPhysicsWorld::DrawParticles(uint32_t typeMask, int32_t category, int32_t sprite, int32_t frame)
{
    DrawSelected(*m_particles, static_cast<float>(1.0 / scale), typeMask, category, sprite, frame, 1.0f, 1.0f, 0.0f,
                 nullptr);
}

void CPhysicsWorld::DrawParticlesExt(uint32_t typeMask, int32_t category, int32_t sprite, int32_t frame, float xScale,
                                     float yScale, float angle, uint32_t colour, float alpha)
{
    // Colour and alpha are joined once for the whole draw; passing their address makes
    // DrawSelected ignore the particles' own colours.
    const uint32_t device = GR_ToARGB(colour, alpha);
    DrawSelected(*m_particles, static_cast<float>(1.0 / scale), typeMask, category, sprite, frame, xScale, yScale,
                 angle, &device);
}
