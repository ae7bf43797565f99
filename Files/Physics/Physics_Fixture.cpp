/*
 * Builds collision shapes from points and sizes, keeps the definitions in a map by id and applies
 * them to instances. A Set call picks the shape and empties the point list, AddPoint then fills a
 * polygon or chain, and FinishShape turns those points into library geometry, so it has to succeed
 * before Shapes or LibraryDef are used for these two kinds. Fixture_Bind looks up the definition
 * and the current world, then hands the instances that Fixture_ForEachTarget yields to
 * CPhysicsWorld::BindFixture. The map and the id counter are shared by the whole program.
 */
#include "Files/Physics/Physics_Fixture.h"

#include "Files/Code/Code_Error.h"
#include "Files/Object/Instance_Class.h"
#include "Files/Object/Instance_Main.h"
#include "Files/Object/Object_Class.h"
#include "Files/Object/Object_Hash.h"
#include "Files/Physics/Physics_Assert.h"
#include "Files/Physics/Physics_World.h"
#include "Files/Room/Room_Class.h"

#include <box2d/b2_circle_shape.h>
#include <box2d/b2_common.h>
#include <box2d/b2_polygon_shape.h>

#include <cstdio>
#include <functional>
#include <unordered_map>

namespace {

// The definitions by id, and the last id given out.
std::unordered_map<int32_t, std::unique_ptr<CPhysicsFixture>> g_fixtures;
int32_t g_lastFixtureId = 0;

} // namespace

// ---------------------------------------------------------------------------
// Shapes
// ---------------------------------------------------------------------------

CPhysicsFixture::CPhysicsFixture() = default;
CPhysicsFixture::~CPhysicsFixture() = default;

// Takes ownership of `shape` and frees the previous one. Points, edges, capacity and the loop flag
// are reset too, so a setter must call this before it reserves points or sets m_loop.
void CPhysicsFixture::Replace(FixtureShapeKind kind, b2Shape* shape)
{
    m_kind = kind;
    m_shape.reset(shape);
    m_edges.clear();
    m_points.clear();
    m_points.shrink_to_fit();
    m_capacity = 0;
    m_loop = false;
}

void CPhysicsFixture::SetCircleShape(float radius)
{
    auto* circle = new b2CircleShape;
    circle->m_radius = radius;
    Replace(FIXTURE_SHAPE_CIRCLE, circle);
}

void CPhysicsFixture::SetBoxShape(float halfWidth, float halfHeight)
{
    auto* box = new b2PolygonShape;
    box->SetAsBox(halfWidth, halfHeight);
    Replace(FIXTURE_SHAPE_BOX, box);
}

void CPhysicsFixture::SetEdgeShape(float x1, float y1, float x2, float y2)
{
    auto* edge = new b2EdgeShape;
    edge->SetTwoSided(b2Vec2(x1, y1), b2Vec2(x2, y2));
    Replace(FIXTURE_SHAPE_EDGE, edge);
    // Replace has just put the capacity at 0. The edge shape already holds its geometry; the two
    // points are stored so that Points can list them.
    ReservePoints(2);
    m_points = {b2Vec2(x1, y1), b2Vec2(x2, y2)};
}

void CPhysicsFixture::SetPolygonShape()
{
    // The library polygon has no vertices until FinishShape calls Set on it.
    Replace(FIXTURE_SHAPE_POLYGON, new b2PolygonShape);
    ReservePoints(FIXTURE_POINT_CAPACITY);
}

void CPhysicsFixture::SetChainShape(bool loop)
{
    // The chain's edges are made at each binding; the lead edge is the
    // shape meanwhile.
    Replace(FIXTURE_SHAPE_CHAIN, new b2EdgeShape);
    ReservePoints(FIXTURE_POINT_CAPACITY);
    m_loop = loop;
}

void CPhysicsFixture::ReservePoints(int32_t capacity)
{
    m_capacity = capacity;
    // Only shrinking touches the points: a capacity of 8 cuts a list of 10 to its first 8, while
    // growing just reserves storage.
    if (static_cast<int32_t>(m_points.size()) > capacity)
        m_points.resize(static_cast<size_t>(capacity));
    m_points.reserve(static_cast<size_t>(capacity));
}

bool CPhysicsFixture::AddPoint(float x, float y)
{
    auto count = static_cast<int32_t>(m_points.size());
    // The point is stored before the test, so a false answer from IsConvex leaves it in the list;
    // a ninth point is turned away unstored.
    if (m_kind == FIXTURE_SHAPE_POLYGON) {
        if (count >= FIXTURE_POLYGON_POINTS)
            return false;
        m_points.push_back(b2Vec2(x, y));
        return IsConvex();
    }
    if (m_kind == FIXTURE_SHAPE_CHAIN) {
        // A chain that is full at 8 points grows to 12, then to 18.
        if (count >= m_capacity)
            ReservePoints(count * 3 / 2);
        m_points.push_back(b2Vec2(x, y));
        return true;
    }
    return false;
}

bool CPhysicsFixture::IsConvex() const
{
    auto count = static_cast<int32_t>(m_points.size());
    if (count <= 2)
        return true;
    // Tests each edge, the closing one from last to first included, against the points that are
    // not its ends, and stops at the first failure.
    for (int32_t i = 0; i < count; i++) {
        const b2Vec2& p = m_points[static_cast<size_t>(i)];
        const b2Vec2& next = m_points[static_cast<size_t>((i + 1) % count)];
        for (int32_t j = 0; j < count; j++) {
            if (j == i || j == (i + 1) % count)
                continue;
            const b2Vec2& q = m_points[static_cast<size_t>(j)];
            // With y pointing down the cross product is positive when q lies right of the edge: p
            // (0,0), next (1,0) and q (1,1) give 1*1 - 0*1 = 1. Zero fails, so collinear and
            // repeated points are refused, and the negated test refuses NaN as well.
            if (!((next.x - p.x) * (q.y - p.y) - (next.y - p.y) * (q.x - p.x) > 0.0f)) {
                char text[256];
                std::snprintf(text, sizeof text,
                              "ERROR: The polygon shape for fixture %d is concave or ordered anti-clockwise", id);
                ReportError(text, false);
                return false;
            }
        }
    }
    return true;
}

bool CPhysicsFixture::FinishShape(const CInstance* instance)
{
    auto count = static_cast<int32_t>(m_points.size());
    if (m_kind == FIXTURE_SHAPE_POLYGON) {
        // AddPoint accepts the first two points as convex, so the lower bound has to be checked
        // here.
        if (count < 3) {
            char text[512];
            std::snprintf(text, sizeof text, "Too few vertices in polygon shape fixture for %s",
                          Object_GetName(instance != nullptr ? instance->objectIndex : -1));
            ReportError(text, true);
            return false;
        }
        // The library would end the process on points it cannot wrap.
        if (const char* problem = Physics_PolygonProblem(m_points.data(), count)) {
            Physics_AssertHandler(false, problem);
            return false;
        }
        static_cast<b2PolygonShape*>(m_shape.get())->Set(m_points.data(), count);
        return true;
    }
    if (m_kind != FIXTURE_SHAPE_CHAIN)
        return true;

    // Fresh edges for every binding, each with its neighbours as ghost
    // vertices; the checks are the library's own for a chain.
    m_edges.clear();
    // The edges are already cleared, so a failure from here on leaves Shapes empty for the chain.
    if (!Physics_Require(count >= (m_loop ? 3 : 2), m_loop ? "count >= 3" : "count >= 2"))
        return false;
    // Four points make 3 segments when open and 4 when closed; the modulo below leads the last
    // point back to the first.
    const int32_t segments = m_loop ? count : count - 1;
    // All segments are checked before the first edge is made, so a bad point cannot leave a
    // partial chain. Coordinates must be finite and neighbours further apart than the linear slop;
    // comparing squares saves the root.
    for (int32_t i = 0; i < segments; i++) {
        const b2Vec2& a = m_points[static_cast<size_t>(i)];
        const b2Vec2& b = m_points[static_cast<size_t>((i + 1) % count)];
        if (!Physics_Require(a.IsValid() && b.IsValid() && b2DistanceSquared(a, b) > b2_linearSlop * b2_linearSlop,
                             "b2DistanceSquared(vertices[i-1], vertices[i]) > b2_linearSlop * b2_linearSlop"))
            return false;
    }
    for (int32_t i = 0; i < segments; i++) {
        b2EdgeShape edge;
        edge.SetTwoSided(m_points[static_cast<size_t>(i)], m_points[static_cast<size_t>((i + 1) % count)]);
        m_edges.push_back(edge);
    }
    *static_cast<b2EdgeShape*>(m_shape.get()) = m_edges.front();
    return true;
}

const b2Shape* CPhysicsFixture::Shape() const
{
    return m_shape.get();
}

std::vector<const b2Shape*> CPhysicsFixture::Shapes() const
{
    // The pointers lead into m_edges or m_shape, so they hold only until the next FinishShape, a
    // shape change or the end of this definition.
    std::vector<const b2Shape*> shapes;
    if (m_kind == FIXTURE_SHAPE_CHAIN) {
        for (const b2EdgeShape& edge : m_edges)
            shapes.push_back(&edge);
    } else if (m_shape != nullptr) {
        shapes.push_back(m_shape.get());
    }
    return shapes;
}

b2FixtureDef CPhysicsFixture::LibraryDef() const
{
    // def.shape is borrowed from this object; the library clones it when it creates the fixture.
    // Category and mask stay at the library's defaults, as its fields are 16 bits wide and ours
    // 32.
    b2FixtureDef def;
    def.shape = m_shape.get();
    def.friction = friction;
    def.restitution = restitution;
    def.density = density;
    def.isSensor = sensor;
    def.filter.groupIndex = filter.group;
    return def;
}

// ---------------------------------------------------------------------------
// The registry
// ---------------------------------------------------------------------------

int32_t Fixture_TakeId()
{
    return ++g_lastFixtureId;
}

CPhysicsFixture* Fixture_Create()
{
    // The map owns the definition through a unique_ptr, so the returned address survives rehashing
    // and stays valid until the id is deleted.
    auto fixture = std::make_unique<CPhysicsFixture>();
    fixture->id = Fixture_TakeId();
    CPhysicsFixture* made = fixture.get();
    g_fixtures[made->id] = std::move(fixture);
    return made;
}

CPhysicsFixture* Fixture_Find(int32_t id)
{
    auto found = g_fixtures.find(id);
    return found != g_fixtures.end() ? found->second.get() : nullptr;
}

void Fixture_Delete(int32_t id)
{
    g_fixtures.erase(id);
}

void Fixture_DeleteAll()
{
    g_fixtures.clear();
}

bool Fixture_AddPoint(CPhysicsFixture& fixture, float x, float y)
{
    if (fixture.AddPoint(x, y))
        return true;
    // A polygon that turned concave was already reported by IsConvex, so that case gives two
    // messages; a ninth point or an unsuitable shape kind gives only this one.
    ReportError("The fixture must be a polygon shape, convex, ordered clockwise and have no more than 8 points", false);
    return false;
}

// ---------------------------------------------------------------------------
// Binding to targets
// ---------------------------------------------------------------------------

bool Fixture_ForEachTarget(int32_t target, CInstance* self, const std::function<bool(CInstance*)>& visit)
{
    if (target == FIXTURE_TARGET_SELF)
        target = self != nullptr ? self->id : FIXTURE_TARGET_SELF;

    // Applied to the room and object walks only; an instance named by its id is visited without
    // this test.
    auto usable = [](const CInstance* instance) { return !instance->markedForDeletion && !instance->deactivated; };
    if (target == FIXTURE_TARGET_ALL) {
        if (CurrentRoom == nullptr)
            return true;
        for (CInstance* instance = CurrentRoom->active.first; instance != nullptr;) {
            // A visit may end the game but never removes an instance; the
            // next link is taken first all the same.
            CInstance* next = instance->next;
            if (usable(instance) && visit(instance))
                return true;
            instance = next;
        }
        return true;
    }
    if (target >= FIXTURE_TARGET_INSTANCE_BASE) {
        CInstance* instance = Instance_Find(target);
        if (instance == nullptr)
            return false;
        visit(instance);
        return true;
    }
    CObject* object = Object_Get(target);
    if (object == nullptr)
        return true;
    for (SLinkedNode* node = object->instancesRecursive.head; node != nullptr;) {
        SLinkedNode* next = node->next;
        if (usable(node->instance) && visit(node->instance))
            return true;
        node = next;
    }
    return true;
}

int32_t Fixture_Bind(int32_t fixtureId, int32_t target, CInstance* self, float offsetX, float offsetY)
{
    CPhysicsFixture* fixture = Fixture_Find(fixtureId);
    if (fixture == nullptr) {
        ReportError("The physics fixture does not exist", false);
        return -1;
    }
    CPhysicsWorld* world = Physics_CurrentWorld();
    if (world == nullptr) {
        ReportError("Cannot bind a fixture if no physics world exists for the current room", false);
        return -1;
    }
    // Stays -1 when no instance is visited. The visitor answers false to keep the walk going, so
    // each binding overwrites the result of the one before.
    int32_t result = -1;
    bool found = Fixture_ForEachTarget(target, self, [&](CInstance* instance) {
        result = world->BindFixture(*fixture, instance, offsetX, offsetY);
        return false;
    });
    if (!found) {
        ReportError("  is not valid.", false);
        return -1;
    }
    return result;
}
