// Debug drawing of a world: the renderer the library draws through (in
// room pixels, with the engine's 2D primitives), and the flags scripts use
// to choose what it draws.
#pragma once

#include <box2d/b2_draw.h>
#include <box2d/b2_math.h>

#include <cstdint>

class CPhysicsWorld;

/// Script flags of physics_world_draw_debug.
constexpr int32_t PHYSICS_DEBUG_SHAPES = 1;
constexpr int32_t PHYSICS_DEBUG_JOINTS = 2;
constexpr int32_t PHYSICS_DEBUG_COMS = 4;
constexpr int32_t PHYSICS_DEBUG_AABB = 8;
constexpr int32_t PHYSICS_DEBUG_OBB = 16;
constexpr int32_t PHYSICS_DEBUG_CORE_SHAPES = 32;
constexpr int32_t PHYSICS_DEBUG_COLLISION_PAIRS = 64;

/// The library's draw flags for script flags (obb and core shapes have
/// none).
uint32_t Physics_DebugFlags(int32_t scriptFlags);

/// The script colour of a library colour: each component times 256,
/// truncated, its low 8 bits kept (so 1.0 gives 0).
uint32_t Physics_DebugColour(const b2Color& colour);

/// One particle's colour bytes (alpha is not drawn).
struct PhysicsParticleColour
{
    uint8_t r = 0, g = 0, b = 0, a = 0;
};

/// Draws what the library hands it, metres turned into pixels with the
/// world's scale; its flags are 0 except while CPhysicsWorld::DrawDebug
/// runs, so the library never draws at other times.
class CPhysicsDebugRender final : public b2Draw
{
public:
    explicit CPhysicsDebugRender(CPhysicsWorld* world) : m_world(world) {}

    /// Lines around the polygon.
    void DrawPolygon(const b2Vec2* vertices, int32 count, const b2Color& colour) override;
    /// The fan of filled triangles from vertex 0 (nothing below 3 points).
    void DrawSolidPolygon(const b2Vec2* vertices, int32 count, const b2Color& colour) override;
    /// An outlined circle.
    void DrawCircle(const b2Vec2& centre, float radius, const b2Color& colour) override;
    /// A filled circle; the axis is not drawn.
    void DrawSolidCircle(const b2Vec2& centre, float radius, const b2Vec2& axis, const b2Color& colour) override;
    void DrawSegment(const b2Vec2& p1, const b2Vec2& p2, const b2Color& colour) override;
    /// The x axis (red) and y axis (blue) of the frame, 0.4 m long.
    void DrawTransform(const b2Transform& transform) override;
    /// Points are not drawn.
    void DrawPoint(const b2Vec2& p, float size, const b2Color& colour) override;
    /// An outlined circle per particle, each in its own colour.
    void DrawParticles(const b2Vec2* centres, float radius, const PhysicsParticleColour* colours, int32_t count);

private:
    float Factor() const;

    CPhysicsWorld* m_world;
};
