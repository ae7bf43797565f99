// Fixture definitions: the template a fixture is made from (shape,
// material values, collision group, sensor flag and the values of a body
// that the first fixture of an instance makes), the registry that holds
// the scripts' definitions by id, and the collision filter every library
// fixture carries.
//
// Shape sizes are metres: the caller converts pixels with the current
// room's scale when it sets the shape.
//
// Chains are two-sided: the library's chain shapes collide on one side
// only, so a chain is bound as one two-sided edge fixture per segment, all
// behind one fixture id of the instance (the first edge leads; contacts of
// the others count as the lead's).
#pragma once

#include <box2d/b2_edge_shape.h>
#include <box2d/b2_fixture.h>
#include <box2d/b2_math.h>
#include <box2d/b2_shape.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

class CInstance;

/// The collision filter of one library fixture, kept in the fixture's user
/// data. The library's own filter holds 16 category bits; this one holds
/// the 32 that the world's collision categories need, and the world's
/// contact filter decides with it (CPhysicsWorld).
struct PhysicsFixtureFilter
{
    uint32_t category = 1;
    uint32_t mask = 0xFFFF;
    int16_t group = 0;
    // The first edge of the chain this fixture is a segment of (null for
    // a fixture that stands alone, and for the lead itself).
    b2Fixture* lead = nullptr;
};

/// The filter of a library fixture (null for a fixture the engine did not
/// make).
inline PhysicsFixtureFilter* Physics_FixtureFilter(const b2Fixture* fixture)
{
    return reinterpret_cast<PhysicsFixtureFilter*>(const_cast<b2Fixture*>(fixture)->GetUserData().pointer);
}

/// The fixture that stands for this one: the lead edge of its chain, else
/// the fixture itself.
inline b2Fixture* Physics_LeadFixture(b2Fixture* fixture)
{
    const PhysicsFixtureFilter* filter = Physics_FixtureFilter(fixture);
    return filter != nullptr && filter->lead != nullptr ? filter->lead : fixture;
}

/// The most points a polygon shape takes.
constexpr int32_t FIXTURE_POLYGON_POINTS = 8;
/// The point capacity a new polygon or chain starts with.
constexpr int32_t FIXTURE_POINT_CAPACITY = 8;

/// The shape a definition holds.
enum FixtureShapeKind : int32_t
{
    FIXTURE_SHAPE_NONE = 0,
    FIXTURE_SHAPE_CIRCLE,
    FIXTURE_SHAPE_BOX,
    FIXTURE_SHAPE_EDGE,
    FIXTURE_SHAPE_POLYGON,
    FIXTURE_SHAPE_CHAIN,
};

/// A fixture definition. Binding it (CPhysicsWorld::BindFixture) copies it
/// into library fixtures, so it may be changed or deleted afterwards.
class CPhysicsFixture
{
public:
    CPhysicsFixture();
    ~CPhysicsFixture();
    CPhysicsFixture(const CPhysicsFixture&) = delete;
    CPhysicsFixture& operator=(const CPhysicsFixture&) = delete;

    /// A circle centred on the body origin (radius in metres).
    void SetCircleShape(float radius);
    /// A box centred on the body origin (half sizes in metres).
    void SetBoxShape(float halfWidth, float halfHeight);
    /// A two-sided edge between two points (metres), which also become the
    /// point list.
    void SetEdgeShape(float x1, float y1, float x2, float y2);
    /// An empty polygon whose points come from AddPoint (capacity 8).
    void SetPolygonShape();
    /// An empty chain, closed when `loop`, whose points come from AddPoint.
    void SetChainShape(bool loop);
    /// Appends a point (metres). A polygon takes up to 8 and answers
    /// whether it is still convex and clockwise on screen (IsConvex; the
    /// point stays either way); a chain grows its capacity by half when
    /// full and answers true; any other shape takes nothing and answers
    /// false.
    bool AddPoint(float x, float y);
    /// True when every edge has every other point strictly on its right
    /// on screen (y down); otherwise reports "ERROR: The polygon shape for
    /// fixture <id> is concave or ordered anti-clockwise" and answers
    /// false. Two points or fewer are convex.
    bool IsConvex() const;
    /// Sets the point capacity (the points beyond it are dropped).
    void ReservePoints(int32_t capacity);
    /// Makes the shape ready for a binding to `instance`: a polygon is
    /// built from its points, a chain's edges are made anew. False when
    /// the shape cannot be bound: a polygon of fewer than 3 points (the
    /// fatal error "Too few vertices in polygon shape fixture for
    /// <object>"), or points the library would refuse (reported as its
    /// failed condition, non-fatal).
    bool FinishShape(const CInstance* instance);

    /// The shape the fixture gets (a chain's first edge), or null when none
    /// was chosen.
    const b2Shape* Shape() const;
    /// Every shape a binding makes a fixture of: one, or a chain's edges
    /// (after FinishShape); empty without a shape.
    std::vector<const b2Shape*> Shapes() const;
    FixtureShapeKind Kind() const { return m_kind; }
    /// The library definition of a fixture made from this one (its shape,
    /// user data and filter are the binding's to fill).
    b2FixtureDef LibraryDef() const;
    const std::vector<b2Vec2>& Points() const { return m_points; }
    int32_t PointCapacity() const { return m_capacity; }
    bool ChainLoop() const { return m_loop; }

    float linearDamping = 0.0f; // body values, used when the binding makes the body
    float angularDamping = 0.0f;
    bool awake = true;
    bool kinematic = false; // a new body with density 0 is kinematic instead of static
    int32_t id = 0;

    float density = 0.0f;
    float friction = 0.2f;
    float restitution = 0.0f;
    bool sensor = false;
    PhysicsFixtureFilter filter; // category and mask are replaced at every binding

private:
    void Replace(FixtureShapeKind kind, b2Shape* shape);

    FixtureShapeKind m_kind = FIXTURE_SHAPE_NONE;
    std::unique_ptr<b2Shape> m_shape;
    std::vector<b2EdgeShape> m_edges; // a chain's segments, made by FinishShape
    std::vector<b2Vec2> m_points;
    int32_t m_capacity = 0;
    bool m_loop = false;
};

// ---------------------------------------------------------------------------
// The registry of definitions
// ---------------------------------------------------------------------------

/// A new definition with the next id (ids count from 1 and are never
/// reused; the runner's temporary definitions draw from the same counter).
CPhysicsFixture* Fixture_Create();
/// Takes the next id for a definition kept outside the registry.
int32_t Fixture_TakeId();
/// The definition with this id, or null.
CPhysicsFixture* Fixture_Find(int32_t id);
/// Deletes the definition; unknown ids are ignored.
void Fixture_Delete(int32_t id);
/// Deletes every definition (program end; the id counter keeps counting).
void Fixture_DeleteAll();

/// CPhysicsFixture::AddPoint as scripts call it: when the point is refused
/// (or the polygon turns concave) also reports "The fixture must be a
/// polygon shape, convex, ordered clockwise and have no more than 8
/// points". Answers what AddPoint answered.
bool Fixture_AddPoint(CPhysicsFixture& fixture, float x, float y);

/// Targets of a binding besides object indexes and instance ids.
constexpr int32_t FIXTURE_TARGET_SELF = -1;
constexpr int32_t FIXTURE_TARGET_OTHER = -2;
constexpr int32_t FIXTURE_TARGET_ALL = -3;
/// Instance ids start here; smaller targets are object indexes.
constexpr int32_t FIXTURE_TARGET_INSTANCE_BASE = 100000;

/// Calls `visit` for every instance a target names (as for Fixture_Bind:
/// -1 the calling instance, -3 every active instance of the current room,
/// an id that instance, else every active instance of that object and its
/// descendants) until a visit answers true. False only for an instance id
/// that names no instance.
bool Fixture_ForEachTarget(int32_t target, CInstance* self, const std::function<bool(CInstance*)>& visit);

/// Binds definition `fixtureId` to a target of the current room's world
/// (offset in pixels): -1 the calling instance, -3 every active instance,
/// an id that instance, else every active instance of that object and its
/// descendants. Answers the last binding's fixture id, or -1 after
/// reporting "The physics fixture does not exist", "Cannot bind a fixture
/// if no physics world exists for the current room" or "  is not valid."
/// (other, -2, and objects without instances give -1 silently).
int32_t Fixture_Bind(int32_t fixtureId, int32_t target, CInstance* self, float offsetX, float offsetY);
