// The drawing of particle systems (shape textures straight into the
// primitive batch, or sprites), the depth walk of room drawing, the shape
// textures, and the module's start-up and shutdown.
#include "Files/Graphics/Frame_Draw.h"
#include "Files/Graphics_API/Graphics_Batch.h"
#include "Files/Graphics_API/Graphics_RenderState.h"
#include "Files/Graphics_API/Graphics_Texture.h"
#include "Files/Graphics_API/Render_State.h"
#include "Files/Graphics_API/Shader_State.h"
#include "Files/Image/Image_Colour.h"
#include "Files/Particle/Particle_Effects.h"
#include "Files/Particle/Particle_Internal.h"
#include "Files/Sprite/Sprite_Class.h"
#include "Files/Sprite/Sprite_Main.h"
#include "Host/Graphics/Gfx_Types.h"
#include "Platform/RuntimeHooks.h"

#include <array>
#include <cmath>
#include <cstring>

namespace {

// Shape textures 0..13 and the white square.
constexpr int32_t SHAPE_TEXTURES = PARTICLE_SHAPE_COUNT + 1;
constexpr int32_t SHAPE_SIZE = 64;
constexpr float HALF_SHAPE = 32.0f;
constexpr double DEGREES = 0.017453292;
// Systems whose depths differ by less than this are drawn together.
constexpr double SAME_DEPTH = 0.01;

std::array<CTexture*, SHAPE_TEXTURES> g_shapeTextures = {};

#ifndef PARTICLE_SHAPE_BOX_FILE
#error "PARTICLE_SHAPE_BOX_FILE names the shapes' boxes of coloured texels"
#endif

// Each shape picture's texels with alpha above 0 lie in columns left to
// right - 1 and rows top to bottom - 1 (made with the pictures at build
// time).
struct ShapeBox
{
    int32_t left, top, right, bottom;
};
constexpr ShapeBox SHAPE_BOXES[PARTICLE_SHAPE_COUNT] = {
#include PARTICLE_SHAPE_BOX_FILE
};

// The texture coordinates, lowest and highest, whose samples can take
// colour from texels lo to hi - 1: linear filtering reaches half a texel
// beyond a texel, and a whole one leaves room for the interpolation's
// rounding. A span that reaches one edge keeps the whole side: with
// repeat on, samples at the other edge wrap to its texels.
struct Span
{
    float low, high;
};
constexpr Span ColoursSpan(int32_t lo, int32_t hi)
{
    if (lo <= 0 || hi >= SHAPE_SIZE || lo >= hi)
        return {0.0f, 1.0f};
    return {static_cast<float>(lo - 1) / SHAPE_SIZE, static_cast<float>(hi + 1) / SHAPE_SIZE};
}

// The part of each shape's square its picture can colour.
struct ShapeCover
{
    Span u, v;
};
constexpr std::array<ShapeCover, PARTICLE_SHAPE_COUNT> MakeCovers()
{
    std::array<ShapeCover, PARTICLE_SHAPE_COUNT> covers = {};
    for (size_t i = 0; i < covers.size(); ++i) {
        const ShapeBox& b = SHAPE_BOXES[i];
        covers[i] = {ColoursSpan(b.left, b.right), ColoursSpan(b.top, b.bottom)};
    }
    return covers;
}
constexpr std::array<ShapeCover, PARTICLE_SHAPE_COUNT> SHAPE_COVERS = MakeCovers();
constexpr ShapeCover WHOLE_SQUARE = {{0.0f, 1.0f}, {0.0f, 1.0f}};

bool g_trimShapes = true;

// Whether a pixel whose texels are all transparent leaves the target as it
// was: the source weighed by its alpha and the destination kept whole,
// solid fill, no depth or stencil written and no user shader. Only then
// may a shape skip the transparent part of its square.
bool TransparentLeavesTarget()
{
    const CRenderStateCache& c = Render.RenderStateCache;
    const uint32_t dest = c.GetRenderState(RENDER_DESTBLEND);
    const uint32_t fill = c.GetRenderState(RENDER_FILLMODE);
    return Shader.CurrentShader == nullptr && Shader.PendingShader == nullptr &&
           c.GetRenderState(RENDER_ALPHABLENDENABLE) != 0 && c.GetRenderState(RENDER_SRCBLEND) == GFX_BLEND_SRCALPHA &&
           (dest == GFX_BLEND_INVSRCALPHA || dest == GFX_BLEND_ONE) && fill != 1 && fill != 2 &&
           (c.GetRenderState(RENDER_ZENABLE) == 0 || c.GetRenderState(RENDER_ZWRITEENABLE) == 0) &&
           c.GetRenderState(RENDER_STENCILENABLE) == 0;
}

// The frame of a sprite particle; false when the sprite has no frames.
bool SpriteFrame(const CSprite& sprite, const ParticleType& type, const Particle& p, int32_t* frame)
{
    const int32_t n = sprite.frameCount;
    if (n <= 0)
        return false;
    if (!type.animate)
        *frame = p.frameOffset;
    else if (type.stretch)
        *frame = static_cast<int32_t>(static_cast<int64_t>(n) * p.age / p.life) + p.frameOffset;
    else
        *frame = p.frameOffset + p.age;
    return true;
}

void DrawShape(CTexture* texture, const ParticleType& type, const Particle& p, float x, float y, double angle,
               double size)
{
    auto* v = static_cast<VertexPosColourUV*>(GR_Batch_Reserve(GFX_PT_TRIANGLELIST, texture, VERTEX_POS_COLOUR_UV, 6));
    if (v == nullptr)
        return;
    // NOTE: the centre is truncated to whole pixels, so shapes sit on the
    // pixel grid (sprites do not).
    // (std::trunc, so that a particle flown far away stays defined.)
    const float cx = std::trunc(x), cy = std::trunc(y);
    const auto hx = static_cast<float>(HALF_SHAPE * type.scaleX * size);
    const auto hy = static_cast<float>(HALF_SHAPE * type.scaleY * size);
    // The square, or the part of it the picture can colour: pixels outside
    // that part would sample transparent texels only.
    const ShapeCover& cover =
        g_trimShapes && TransparentLeavesTarget() ? SHAPE_COVERS[static_cast<size_t>(type.shape)] : WHOLE_SQUARE;
    const float left = hx * (2.0f * cover.u.low - 1.0f), right = hx * (2.0f * cover.u.high - 1.0f);
    const float top = hy * (2.0f * cover.v.low - 1.0f), bottom = hy * (2.0f * cover.v.high - 1.0f);
    // Corner offsets top-left, top-right, bottom-right, bottom-left.
    float cornerX[4] = {left, right, right, left};
    float cornerY[4] = {top, top, bottom, bottom};
    float px[4], py[4];
    if (std::fabs(angle) < 0.01) {
        for (int i = 0; i < 4; ++i) {
            px[i] = cx + cornerX[i];
            py[i] = cy + cornerY[i];
        }
    } else {
        const double a = angle * DEGREES;
        const double c = std::cos(a), s = std::sin(a);
        for (int i = 0; i < 4; ++i) {
            px[i] = static_cast<float>(cx + cornerX[i] * c + cornerY[i] * s);
            py[i] = static_cast<float>(cy - cornerX[i] * s + cornerY[i] * c);
        }
    }
    const float u[4] = {cover.u.low, cover.u.high, cover.u.high, cover.u.low};
    const float w[4] = {cover.v.low, cover.v.low, cover.v.high, cover.v.high};
    const uint32_t colour = GR_ToARGB(p.colour, p.alpha);
    const float z = Render.Render3DSettings.depth;
    static constexpr int ORDER[6] = {0, 1, 2, 2, 3, 0};
    for (int i = 0; i < 6; ++i) {
        const int k = ORDER[i];
        v[i] = {px[k], py[k], z, colour, u[k], w[k]};
    }
}

// Switches between normal and additive blending only where the types
// alternate: each switch starts a new batch (the vertices already in the
// batch are drawn with the blending they were made for).
void SetAdditive(bool additive, bool* current)
{
    if (additive == *current)
        return;
    GR_SetBlendMode(additive ? 1 : 0);
    *current = additive;
}

// What a particle's type gives its drawing, looked up once for each run of
// particles of one type.
struct TypeLook
{
    int32_t id = 0;
    bool known = false;
    const ParticleType* type = nullptr; // null: the type is gone
    CSprite* sprite = nullptr;
    CTexture* texture = nullptr; // null with no sprite: the shape cannot be drawn
};

void LookUp(TypeLook& look, int32_t id)
{
    look.id = id;
    look.known = true;
    look.type = ParticleType_Get(id);
    look.sprite = nullptr;
    look.texture = nullptr;
    if (look.type == nullptr)
        return;
    look.sprite = Sprite_Get(look.type->sprite);
    const int32_t shape = look.type->shape;
    if (look.sprite == nullptr && shape >= 0 && shape < PARTICLE_SHAPE_COUNT)
        look.texture = g_shapeTextures[static_cast<size_t>(shape)];
}

// Draws one particle; false ends the system's drawing.
bool DrawParticle(const ParticleSystem& system, const Particle& p, TypeLook& look, bool* additive)
{
    if (p.life <= 0)
        return false;
    if (!look.known || look.id != p.type)
        LookUp(look, p.type);
    const ParticleType* type = look.type;
    if (type == nullptr)
        return true;
    CSprite* sprite = look.sprite;
    int32_t frame = 0;
    CTexture* texture = look.texture;
    if (sprite != nullptr) {
        if (!SpriteFrame(*sprite, *type, p, &frame))
            return false;
    } else if (texture == nullptr) {
        return false;
    }
    const int64_t age = p.age, phase = p.wigglePhase;
    double angle = p.orientation;
    if (type->orientationRelative)
        angle += p.direction;
    angle += type->orientationWiggle * Particle_Triangle(static_cast<double>((age + 2 * phase) % 16) * 0.25);
    const double size = p.size + type->sizeWiggle * Particle_Triangle(static_cast<double>((age + phase) % 16) * 0.25);
    SetAdditive(type->additive, additive);
    const float x = p.x + system.x, y = p.y + system.y;
    if (sprite != nullptr) {
        sprite->SpriteDraw(frame, x, y, static_cast<float>(type->scaleX * size),
                           static_cast<float>(type->scaleY * size), static_cast<float>(angle), p.colour, p.alpha);
    } else {
        DrawShape(texture, *type, p, x, y, angle, size);
    }
    return true;
}

// The automatically drawn systems, by id.
template <typename Visit> void ForEachDrawn(Visit visit)
{
    for (int32_t id = 0; id < ParticleSystem_SlotCount(); ++id) {
        const ParticleSystem* system = ParticleSystem_Get(id);
        if (system != nullptr && system->automaticDraw)
            visit(id, *system);
    }
}

} // namespace

void ParticleSystem_Draw(int32_t id)
{
    const ParticleSystem* system = ParticleSystem_Get(id);
    if (system == nullptr)
        return;
    const bool interpolation = GR_GetTextureInterpolation();
    bool additive = false;
    TypeLook look;
    const std::vector<Particle>& particles = system->particles;
    const size_t count = particles.size();
    for (size_t i = 0; i < count; ++i) {
        const Particle& p = particles[system->drawOldToNew ? i : count - 1 - i];
        if (!DrawParticle(*system, p, look, &additive))
            break;
    }
    SetAdditive(false, &additive);
    GR_SetBlendMode(0);
    GR_SetTextureInterpolation(interpolation);
}

double ParticleSystem_FirstDepth()
{
    double best = PARTICLE_NO_DEPTH;
    bool any = false;
    ForEachDrawn([&](int32_t, const ParticleSystem& system) {
        if (!any || system.depth > best)
            best = system.depth;
        any = true;
    });
    return best;
}

double ParticleSystem_NextDepth(double depth)
{
    double best = PARTICLE_NO_DEPTH;
    bool any = false;
    ForEachDrawn([&](int32_t, const ParticleSystem& system) {
        if (system.depth < depth && (!any || system.depth > best)) {
            best = system.depth;
            any = true;
        }
    });
    return best;
}

void ParticleSystem_DrawAtDepth(double depth)
{
    for (int32_t id = 0; id < ParticleSystem_SlotCount(); ++id) {
        const ParticleSystem* system = ParticleSystem_Get(id);
        if (system != nullptr && system->automaticDraw && std::fabs(system->depth - depth) < SAME_DEPTH)
            ParticleSystem_Draw(id);
    }
}

//----------------------------------------------------------------------------
// Start-up and shutdown

void Particle_CreateTextures()
{
    for (int32_t shape = 0; shape < PARTICLE_SHAPE_COUNT; ++shape) {
        if (g_shapeTextures[static_cast<size_t>(shape)] == nullptr)
            g_shapeTextures[static_cast<size_t>(shape)] = GR_D3D_CreateBuiltinTexture(shape + 1);
    }
    if (g_shapeTextures[PARTICLE_SHAPE_COUNT] == nullptr) {
        // A "RAW " block of 64 x 64 opaque white pixels.
        std::vector<uint8_t> block(16 + SHAPE_SIZE * SHAPE_SIZE * 4, 255);
        const uint32_t header[4] = {0x20574152, SHAPE_SIZE, SHAPE_SIZE, 0};
        std::memcpy(block.data(), header, sizeof header);
        g_shapeTextures[PARTICLE_SHAPE_COUNT] = GR_D3D_CreateTextureFromImage(
            block.data(), static_cast<uint32_t>(block.size()), nullptr, TEXTURE_FORMAT_DEFAULT);
    }
}

void Particle_TrimShapes(bool on)
{
    g_trimShapes = on;
}

bool Particle_HasShapeTexture(int32_t shape)
{
    return shape >= 0 && shape < SHAPE_TEXTURES && g_shapeTextures[static_cast<size_t>(shape)] != nullptr;
}

void Particle_Init()
{
    ParticleType_FreeAll();
    ParticleSystem_DestroyAll();
    // The effects' kept ids name no system now; forgotten, they cannot come
    // to name a system a script makes later.
    Effect_Reset();
}

void Particle_Shutdown()
{
    Particle_Init();
    for (CTexture*& texture : g_shapeTextures) {
        GR_D3D_FreeTexture(texture);
        texture = nullptr;
    }
}

void Particle_InstallServices()
{
    RuntimeHooks.clearEffects = Effect_Clear;
    ParticleDrawServices.firstDepth = ParticleSystem_FirstDepth;
    ParticleDrawServices.nextDepth = ParticleSystem_NextDepth;
    ParticleDrawServices.drawAtDepth = ParticleSystem_DrawAtDepth;
}
