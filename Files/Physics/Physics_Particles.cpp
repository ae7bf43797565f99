/*
 * Simulates particles held in parallel arrays, where one index names the same particle in each. A
 * step adds gravity, sorts the particles into a grid, finds touching pairs and nearby fixtures,
 * lets a chain of solvers change the velocities, and then moves the particles. Destroying a
 * particle just marks it; the end of the step closes the gaps, so indices hold while the solvers
 * run. A group's particles fill one unbroken index range, which creation, joining and removal all
 * preserve. Springs store indices too, so whatever moves particles must also rewrite the springs.
 */
#include "Files/Physics/Physics_Particles.h"

#include "Files/Physics/Physics_Fixture.h"

#include <box2d/b2_body.h>
#include <box2d/b2_chain_shape.h>
#include <box2d/b2_collision.h>
#include <box2d/b2_distance.h>
#include <box2d/b2_edge_shape.h>
#include <box2d/b2_fixture.h>
#include <box2d/b2_polygon_shape.h>
#include <box2d/b2_settings.h>
#include <box2d/b2_world.h>
#include <box2d/b2_world_callbacks.h>

#include <algorithm>
#include <cmath>
#include <limits>

namespace {

// Pressure per unit of summed weight above 1, in critical velocities
// (diameters per step).
constexpr float PRESSURE_STRENGTH = 0.05f;
// Summed weights above this add no pressure.
constexpr float MAX_WEIGHT = 10.0f;
// Share of a pair's velocity difference removed at full contact weight; each particle takes half
// of it.
constexpr float VISCOUS_STRENGTH = 0.25f;
// Push for each unit of weight above POWDER_MIN_WEIGHT, in critical velocities.
constexpr float POWDER_STRENGTH = 0.5f;
// A weight of 0.5 means centres half a diameter apart, so powder particles push back when closer
// than that.
constexpr float POWDER_MIN_WEIGHT = 0.5f;
// Share of a spring's length error put right in one step, before the group's strength is applied;
// elastic particles use the larger one below.
constexpr float SPRING_STIFFNESS = 0.25f;
constexpr float ELASTIC_STIFFNESS = 0.5f;
// Share of the colour difference two mixing particles move by, of 256.
constexpr int32_t COLOUR_MIX_SHARE = 64;
// Lattice stride of a group, in diameters.
constexpr float LATTICE_STRIDE = 0.75f;
// Lattice points one group tests at most.
constexpr int64_t LATTICE_POINT_LIMIT = 4LL * PARTICLE_GROUP_LIMIT;

// Grid cells are clamped to this range either way, so that neighbouring
// cells never leave the tag's 32 bits.
constexpr int32_t CELL_BOUND = 1 << 29;
// Makes signed cell numbers positive before they are packed: cell -1 becomes 2^30 - 1. Sorting the
// unsigned tags then keeps the signed order.
constexpr int64_t CELL_BIAS = 1LL << 30;

// Finds the grid cell of a coordinate. Rounding goes down, not towards zero, so -0.3 with a cell
// size of 1 falls in cell -1 and not in cell 0 with 0.3. The limits are tested before the cast,
// which is undefined for floats outside int32.
int32_t CellOf(float v, float inverseDiameter)
{
    float c = std::floor(v * inverseDiameter);
    if (!(c > -static_cast<float>(CELL_BOUND)))
        return -CELL_BOUND; // NaN lands here too
    if (c > static_cast<float>(CELL_BOUND))
        return CELL_BOUND;
    return static_cast<int32_t>(c);
}

// The row takes the high 32 bits and the column the low 32, so sorted tags run row by row and from
// left to right in a row. Neighbouring cells of one row therefore form one unbroken stretch of
// tags, which both contact searches rely on.
uint64_t Tag(int32_t cx, int32_t cy)
{
    return (static_cast<uint64_t>(cy + CELL_BIAS) << 32) | static_cast<uint64_t>(cx + CELL_BIAS);
}

int32_t TagX(uint64_t tag)
{
    return static_cast<int32_t>(static_cast<int64_t>(tag & 0xFFFFFFFFu) - CELL_BIAS);
}

int32_t TagY(uint64_t tag)
{
    return static_cast<int32_t>(static_cast<int64_t>(tag >> 32) - CELL_BIAS);
}

bool Finite(const b2Vec2& v)
{
    return std::isfinite(v.x) && std::isfinite(v.y);
}

// Gathers the fixtures whose boxes meet a query box.
class FixtureGatherer final : public b2QueryCallback
{
public:
    explicit FixtureGatherer(std::vector<b2Fixture*>& out) : m_out(out) {}
    bool ReportFixture(b2Fixture* fixture) override
    {
        m_out.push_back(fixture);
        // Returning true keeps the Box2D query going; false would end it at this fixture.
        return true;
    }

private:
    std::vector<b2Fixture*>& m_out;
};

// Whether particles meet the fixture at all: not a sensor, and its record
// gives it a collision category.
bool TouchesParticles(const b2Fixture* fixture)
{
    if (fixture->IsSensor())
        return false;
    const PhysicsFixtureFilter* filter = Physics_FixtureFilter(fixture);
    // A fixture without a filter record is passed over just like one with category 0.
    return filter != nullptr && filter->category != 0;
}

// The signed distance from a point to the surface of a fixture's child
// (negative inside a polygon) and the surface normal pointing at the
// point. False when the point is at the very centre of a circle.
bool SurfaceDistance(const b2Fixture* fixture, int32_t child, const b2Vec2& point, float* distance, b2Vec2* normal)
{
    const b2Shape* shape = fixture->GetShape();
    const b2Transform& xf = fixture->GetBody()->GetTransform();
    b2DistanceInput input;
    // The point becomes a shape with one vertex and no radius, given in world coordinates, hence
    // the identity transform for it.
    input.proxyA.Set(&point, 1, 0.0f);
    input.proxyB.Set(shape, child);
    input.transformA.SetIdentity();
    input.transformB = xf;
    // Radii are left out so that the distance runs to the bare core of the shape and the normal
    // survives inside the radius. The radius is taken off afterwards: 1.5 from the centre of a
    // circle of radius 2 gives -0.5.
    input.useRadii = false;
    b2SimplexCache cache;
    cache.count = 0;
    b2DistanceOutput output;
    b2Distance(&output, &cache, &input);
    if (output.distance > b2_epsilon) {
        *distance = output.distance - input.proxyB.m_radius;
        *normal = (1.0f / output.distance) * (output.pointA - output.pointB);
        return true;
    }
    // A distance of zero to a shape without an inside leaves no direction for a normal, so the
    // caller gets no contact.
    if (shape->GetType() != b2Shape::e_polygon)
        return false;
    // Inside the polygon: the face it is nearest to.
    const auto* polygon = static_cast<const b2PolygonShape*>(shape);
    b2Vec2 local = b2MulT(xf, point);
    float best = -std::numeric_limits<float>::max();
    int32_t face = 0;
    for (int32_t i = 0; i < polygon->m_count; i++) {
        // Each face gives a negative distance from inside, and the largest is the nearest face. In
        // a box with half sizes 1, the point (0.8, 0) has -0.2 to the right face, -1 to the top
        // and bottom and -1.8 to the left, so the right face wins.
        float s = b2Dot(polygon->m_normals[i], local - polygon->m_vertices[i]);
        if (s > best) {
            best = s;
            face = i;
        }
    }
    *distance = best - polygon->m_radius;
    *normal = b2Mul(xf.q, polygon->m_normals[face]);
    return true;
}

// The lattice columns (0 .. columns - 1, column c at (lowX + c) × stride)
// that may lie inside a convex shape on the row at y: from a column before
// where a ray along the row enters the shape from the left to one after
// where it enters from the right. False when the row misses the shape.
bool RowSpan(const b2Shape& shape, const b2AABB& box, float y, double lowX, float stride, int64_t columns,
             int64_t* from, int64_t* to)
{
    b2Transform identity;
    identity.SetIdentity();
    // The ray starts and ends one stride outside the box because a Box2D ray that begins inside a
    // circle or polygon reports no hit.
    const float left = box.lowerBound.x - stride, right = box.upperBound.x + stride;
    b2RayCastInput input;
    input.p1.Set(left, y);
    input.p2.Set(right, y);
    input.maxFraction = 1.0f;
    b2RayCastOutput enter, leave;
    if (!shape.RayCast(&enter, input, identity, 0))
        return false;
    // The same ray backwards finds the other side, so leave.fraction is measured from the right
    // end.
    std::swap(input.p1, input.p2);
    if (!shape.RayCast(&leave, input, identity, 0))
        return false;
    // With a stride of 1 and a box from 0 to 2 the ray runs from -1 to 3. Both fractions are 0.25
    // for a full-width row, giving x0 = 0 and x1 = 2. The extra column on each side absorbs
    // rounding, and the limits then cut the span to columns 0 to 2.
    const double x0 = static_cast<double>(left) + static_cast<double>(enter.fraction) * (right - left);
    const double x1 = static_cast<double>(right) - static_cast<double>(leave.fraction) * (right - left);
    *from = std::max<int64_t>(0, static_cast<int64_t>(std::floor(x0 / stride - lowX)) - 1);
    *to = std::min<int64_t>(columns - 1, static_cast<int64_t>(std::ceil(x1 / stride - lowX)) + 1);
    return *from <= *to;
}

} // namespace

// ---------------------------------------------------------------------------
// Life and settings
// ---------------------------------------------------------------------------

CParticleSystem::CParticleSystem(b2World* world) : m_world(world) {}

CParticleSystem::~CParticleSystem() = default;

// The radius is a divisor in the grid and the solvers, so zero and non-finite values are refused
// and the old radius stays.
bool CParticleSystem::SetRadius(float radius)
{
    if (!std::isfinite(radius) || !(radius > 0.0f))
        return false;
    m_radius = radius;
    return true;
}

float CParticleSystem::ParticleMass() const
{
    // Each particle stands for one lattice square of its group. With radius 0.5 and density 1 the
    // stride is 0.75 and the mass 0.5625.
    float stride = LATTICE_STRIDE * 2.0f * m_radius;
    return density * stride * stride;
}

// ---------------------------------------------------------------------------
// Particles
// ---------------------------------------------------------------------------

void CParticleSystem::Append(const ParticleDef& def, CParticleGroup* group)
{
    // New particles enter all six arrays here together. A further array per particle must also be
    // compacted in RemoveZombies and permuted in Reorder, or the indices stop matching.
    m_flags.push_back(def.flags);
    m_position.push_back(def.position);
    m_velocity.push_back(def.velocity);
    m_colour.push_back(def.colour);
    m_userData.push_back(def.userData);
    m_group.push_back(group);
}

int32_t CParticleSystem::CreateParticle(const ParticleDef& def)
{
    // Particles marked for removal still count against the limit until a step takes them out.
    if (maxCount > 0 && Count() >= maxCount)
        return -1;
    Append(def, nullptr);
    return Count() - 1;
}

void CParticleSystem::DestroyParticle(int32_t index)
{
    // Setting the mark moves nothing, so springs, group ranges and indices held by callers stay
    // valid for now.
    if (index >= 0 && index < Count())
        m_flags[static_cast<size_t>(index)] |= PARTICLE_ZOMBIE;
}

int32_t CParticleSystem::DestroyParticlesInShape(const b2Shape& shape, const b2Transform& transform)
{
    int32_t marked = 0;
    for (size_t i = 0; i < m_flags.size(); i++) {
        // Particles already marked are skipped to keep them out of the count. The test uses the
        // particle's centre, not its radius.
        if ((m_flags[i] & PARTICLE_ZOMBIE) == 0 && shape.TestPoint(transform, m_position[i])) {
            m_flags[i] |= PARTICLE_ZOMBIE;
            marked++;
        }
    }
    return marked;
}

void CParticleSystem::DestroyParticlesInGroup(CParticleGroup* group)
{
    for (int32_t i = group->m_first; i < group->m_end; i++)
        m_flags[static_cast<size_t>(i)] |= PARTICLE_ZOMBIE;
}

// ---------------------------------------------------------------------------
// Groups
// ---------------------------------------------------------------------------

CParticleGroup* CParticleSystem::NewGroup()
{
    // Each group has its own allocation, so its address holds when m_groups grows. The particles
    // and the world's slot table keep that address.
    m_groups.push_back(std::make_unique<CParticleGroup>());
    return m_groups.back().get();
}

// Deletes a group without a call to the listener, so the caller must clear any slot that names it.
// Its remaining particles live on without a group.
void CParticleSystem::ForgetGroup(CParticleGroup* group)
{
    for (int32_t i = group->m_first; i < group->m_end; i++)
        m_group[static_cast<size_t>(i)] = nullptr;
    auto at = std::find_if(m_groups.begin(), m_groups.end(), [group](const auto& g) { return g.get() == group; });
    if (at != m_groups.end())
        m_groups.erase(at);
}

CParticleGroup* CParticleSystem::CreateParticleGroup(const ParticleGroupDef& def)
{
    CParticleGroup* group = NewGroup();
    group->groupFlags = def.groupFlags;
    group->strength = def.strength;
    group->destroyAutomatically = def.destroyAutomatically;
    group->userData = def.userData;
    group->transform.Set(def.position, def.angle);
    group->linearVelocity = def.linearVelocity;
    group->angularVelocity = def.angularVelocity;
    const int32_t first = Count();
    // The range starts empty at the end of the arrays. Nothing else is appended until the method
    // ends, which makes the new range unbroken.
    group->m_first = group->m_end = first;

    if (def.shape != nullptr && def.shape->GetChildCount() > 0) {
        const float stride = LATTICE_STRIDE * 2.0f * m_radius;
        b2Transform identity;
        identity.SetIdentity();
        b2AABB box;
        def.shape->ComputeAABB(&box, identity, 0);
        // Lattice points lie at whole multiples of the stride in the shape's own frame. With
        // stride 0.75 and a box from -1 to 1, lowX is -2 and highX is 1, so there are 4 columns at
        // -1.5, -0.75, 0 and 0.75.
        const double lowX = std::floor(static_cast<double>(box.lowerBound.x) / stride);
        const double lowY = std::floor(static_cast<double>(box.lowerBound.y) / stride);
        const double highX = std::floor(static_cast<double>(box.upperBound.x) / stride);
        const double highY = std::floor(static_cast<double>(box.upperBound.y) / stride);
        // A lattice is walked only where the shape's box is finite, and no
        // further than the bound on points tested.
        if (std::isfinite(lowX) && std::isfinite(lowY) && std::isfinite(highX) && std::isfinite(highY) &&
            Finite(def.position) && std::isfinite(def.angle)) {
            // The cap keeps the value within what int64 can hold before the cast; the limit on
            // tested points ends the walk long before that many.
            const auto columns = static_cast<int64_t>(std::min(highX - lowX + 1.0, 1e12));
            const auto rows = static_cast<int64_t>(std::min(highY - lowY + 1.0, 1e12));
            int64_t tested = 0;
            ParticleDef particle;
            particle.flags = def.flags;
            particle.colour = def.colour;
            particle.userData = def.userData;
            bool full = false;
            for (int64_t row = 0; row < rows && !full; row++) {
                auto y = static_cast<float>((lowY + static_cast<double>(row)) * stride);
                // The shape is convex: its points on a row lie between where
                // a ray along the row enters it from either side.
                int64_t from = 0, to = -1;
                // A row costs one test by itself, so a very tall shape whose rows all miss still
                // comes to an end.
                if (++tested > LATTICE_POINT_LIMIT)
                    break;
                if (!RowSpan(*def.shape, box, y, lowX, stride, columns, &from, &to))
                    continue;
                for (int64_t column = from; column <= to; column++) {
                    // The walk stops at the test limit, the group limit or the system's maximum
                    // count, whichever comes first. The particles made so far stay, and full ends
                    // the outer loop as well.
                    if (++tested > LATTICE_POINT_LIMIT || Count() - first >= PARTICLE_GROUP_LIMIT ||
                        (maxCount > 0 && Count() >= maxCount)) {
                        full = true;
                        break;
                    }
                    b2Vec2 local(static_cast<float>((lowX + static_cast<double>(column)) * stride), y);
                    // RowSpan returns a slightly wider span, so this test decides which points are
                    // really inside.
                    if (!def.shape->TestPoint(identity, local))
                        continue;
                    // The lattice point is turned and moved into the world first. Its velocity
                    // then includes the spin about def.position, which need not be the centre of
                    // the particles.
                    particle.position = b2Mul(group->transform, local);
                    particle.velocity =
                        def.linearVelocity + b2Cross(def.angularVelocity, particle.position - def.position);
                    Append(particle, group);
                }
            }
        }
    }
    group->m_end = Count();
    // Remembers that the group never had particles, so RemoveZombies does not take it for one that
    // has just been emptied.
    group->m_madeEmpty = group->m_end == first;
    if ((def.flags & (PARTICLE_SPRING | PARTICLE_ELASTIC)) != 0 && group->m_end > first)
        MakeSprings(first, group->m_end, -1);
    return group;
}

// Moves the second group's particles into the first and deletes the second. The seam is the index
// where its former particles begin, which lets MakeSprings tie the two halves without doubling the
// springs each already has.
void CParticleSystem::JoinParticleGroups(CParticleGroup* a, CParticleGroup* b)
{
    if (a == nullptr || b == nullptr || a == b)
        return;
    int32_t seam = -1;
    if (a->Count() > 0 && b->Count() > 0) {
        // B's particles follow A's at once; everything else keeps its order.
        std::vector<int32_t> order;
        order.reserve(m_flags.size());
        for (int32_t i = 0; i < Count(); i++) {
            if (m_group[static_cast<size_t>(i)] == b)
                continue;
            order.push_back(i);
            // Once the first group's last particle is placed, the second group follows. With A at
            // 0 and 1, a loose particle at 2 and B at 3 and 4, the order becomes 0, 1, 3, 4, 2.
            if (i == a->m_end - 1) {
                for (int32_t j = b->m_first; j < b->m_end; j++)
                    order.push_back(j);
            }
        }
        Reorder(order);
        UpdateGroupRanges();
        // Read while both groups still have their own ranges; after the handover below, the
        // boundary could no longer be told from the ranges.
        seam = a->m_end;
    }
    for (size_t i = 0; i < m_group.size(); i++) {
        if (m_group[i] == b)
            m_group[i] = a;
    }
    a->groupFlags |= b->groupFlags;
    // The range is emptied first because ForgetGroup clears the group of each particle in it, and
    // those particles now belong to the first group.
    b->m_first = b->m_end = 0;
    ForgetGroup(b);
    UpdateGroupRanges();
    // A group made empty loses its protection from automatic removal once it has received
    // particles.
    a->m_madeEmpty = a->m_madeEmpty && a->Count() == 0;
    if (seam >= 0)
        MakeSprings(a->m_first, a->m_end, seam);
}

// Ties particles that touch at this moment with springs. A seam of -1 takes all pairs in the
// range; otherwise just pairs with one particle on each side of the seam are tied.
void CParticleSystem::MakeSprings(int32_t first, int32_t end, int32_t seam)
{
    // The proxies and contacts serve as scratch space here. A step rebuilds both before its
    // solvers read them.
    SortProxies(first, end);
    FindPairs(m_contacts);
    const float d = 2.0f * m_radius;
    for (const Contact& c : m_contacts) {
        uint32_t flags = m_flags[static_cast<size_t>(c.a)] | m_flags[static_cast<size_t>(c.b)];
        if ((flags & (PARTICLE_SPRING | PARTICLE_ELASTIC)) == 0)
            continue;
        // With a seam at 10, the pair 3 and 7 is skipped and the pair 7 and 12 is kept.
        if (seam >= 0 && (c.a < seam) == (c.b < seam))
            continue;
        const CParticleGroup* group = m_group[static_cast<size_t>(c.a)];
        float strength = group != nullptr ? group->strength : 1.0f;
        float stiffness = ((flags & PARTICLE_ELASTIC) != 0 ? ELASTIC_STIFFNESS : SPRING_STIFFNESS) * strength;
        // The weight is 1 - distance / d, so the rest length is the present distance. Lattice
        // neighbours have weight 0.25 and rest at 0.75 diameters; diagonal ones are about 1.06
        // diameters apart and get no spring.
        m_springs.push_back(Spring{std::min(c.a, c.b), std::max(c.a, c.b), (1.0f - c.weight) * d, stiffness});
    }
    m_contacts.clear();
}

float CParticleSystem::GroupMass(const CParticleGroup* group) const
{
    return static_cast<float>(group->Count()) * ParticleMass();
}

namespace {

// The mean of a group's values; (0, 0) for an empty group.
b2Vec2 GroupMean(const std::vector<b2Vec2>& values, const CParticleGroup* group)
{
    b2Vec2 sum(0.0f, 0.0f);
    // Returning early avoids a division by a count of zero.
    if (group->Count() == 0)
        return sum;
    for (int32_t i = group->First(); i < group->End(); i++)
        sum += values[static_cast<size_t>(i)];
    return (1.0f / static_cast<float>(group->Count())) * sum;
}

} // namespace

b2Vec2 CParticleSystem::GroupCentre(const CParticleGroup* group) const
{
    return GroupMean(m_position, group);
}

b2Vec2 CParticleSystem::GroupLinearVelocity(const CParticleGroup* group) const
{
    return GroupMean(m_velocity, group);
}

float CParticleSystem::GroupInertia(const CParticleGroup* group) const
{
    b2Vec2 c = GroupCentre(group);
    float sum = 0.0f;
    // Particles count as point masses about the group's centre, so a group of one has no inertia.
    for (int32_t i = group->m_first; i < group->m_end; i++)
        sum += (m_position[static_cast<size_t>(i)] - c).LengthSquared();
    return sum * ParticleMass();
}

float CParticleSystem::GroupAngularVelocity(const CParticleGroup* group) const
{
    float inertia = GroupInertia(group);
    // A single particle, particles all in one place and a density of 0 end here, before the
    // division.
    if (!(inertia > 0.0f))
        return 0.0f;
    b2Vec2 c = GroupCentre(group);
    float momentum = 0.0f;
    for (int32_t i = group->m_first; i < group->m_end; i++)
        momentum += b2Cross(m_position[static_cast<size_t>(i)] - c, m_velocity[static_cast<size_t>(i)]);
    return momentum * ParticleMass() / inertia;
}

// ---------------------------------------------------------------------------
// Neighbours
// ---------------------------------------------------------------------------

uint64_t CParticleSystem::TagAt(const b2Vec2& p) const
{
    // A cell is one diameter wide, so two particles less than a diameter apart lie in the same
    // cell or in adjoining ones.
    const float inverse = 1.0f / (2.0f * m_radius);
    return Tag(CellOf(p.x, inverse), CellOf(p.y, inverse));
}

// Lists the particles from first up to but not including end in grid order. FindPairs sees just
// these, which is how MakeSprings keeps to one group. Positions or flags changed afterwards do not
// reach the sorted copies.
void CParticleSystem::SortProxies(int32_t first, int32_t end)
{
    m_proxies.resize(static_cast<size_t>(end - first));
    for (int32_t i = first; i < end; i++)
        m_proxies[static_cast<size_t>(i - first)] = Proxy{TagAt(m_position[static_cast<size_t>(i)]), i};
    // The index settles equal tags, so the order of contacts, and with it the result of the
    // solvers, does not depend on how the sort treats ties.
    std::sort(m_proxies.begin(), m_proxies.end(),
              [](const Proxy& a, const Proxy& b) { return a.tag != b.tag ? a.tag < b.tag : a.index < b.index; });
    // The neighbour search reads positions and flags in proxy order.
    m_sortedPosition.resize(m_proxies.size());
    m_sortedFlags.resize(m_proxies.size());
    for (size_t k = 0; k < m_proxies.size(); k++) {
        m_sortedPosition[k] = m_position[static_cast<size_t>(m_proxies[k].index)];
        m_sortedFlags[k] = m_flags[static_cast<size_t>(m_proxies[k].index)];
    }
}

// Finds pairs closer than one diameter in the proxies that SortProxies left. Looking ahead in the
// same cell, to the right and in the row below reports a pair once; the other neighbours find it
// from their side.
void CParticleSystem::FindPairs(std::vector<Contact>& out) const
{
    out.clear();
    const float d = 2.0f * m_radius;
    const float dd = d * d;
    const float inverse = 1.0f / d;
    const size_t n = m_proxies.size();
    // Proxies i and j, read from the arrays in proxy order.
    auto consider = [&](size_t i, size_t j) __attribute__((always_inline))
    {
        const uint32_t fa = m_sortedFlags[i], fb = m_sortedFlags[j];
        // Two walls cannot move each other, so their pair is left out; a wall and a free particle
        // still make a contact.
        if (((fa | fb) & PARTICLE_ZOMBIE) != 0 || (fa & fb & PARTICLE_WALL) != 0)
            return;
        const b2Vec2 delta = m_sortedPosition[j] - m_sortedPosition[i];
        const float d2 = delta.LengthSquared();
        // Written as a negated test so that a NaN distance is refused as well.
        if (!(d2 < dd))
            return;
        const float length = std::sqrt(d2);
        // Particles in the same place have no direction between them. They get the x axis, so that
        // the pressure can still part them.
        const b2Vec2 normal = length > b2_epsilon ? (1.0f / length) * delta : b2Vec2(1.0f, 0.0f);
        // The weight falls from 1 at the same place to 0 at one diameter: a quarter diameter apart
        // gives 0.75. The normal points from the first particle to the second.
        out.push_back(Contact{m_proxies[i].index, m_proxies[j].index, 1.0f - length * inverse, normal});
    };
    size_t below = 0; // first proxy at or after the row below's left cell
    for (size_t i = 0; i < n; i++) {
        const uint64_t tag = m_proxies[i].tag;
        const int32_t cx = TagX(tag), cy = TagY(tag);
        // The same cell and the one to the right.
        const uint64_t right = Tag(cx + 1, cy);
        for (size_t j = i + 1; j < n && m_proxies[j].tag <= right; j++)
            consider(i, j);
        // The three cells of the row below.
        const uint64_t from = Tag(cx - 1, cy + 1), to = Tag(cx + 1, cy + 1);
        // The lower row's start never has to go back, because i runs through rising tags. The scan
        // for row starts thus passes over the proxies once in total.
        while (below < n && m_proxies[below].tag < from)
            below++;
        for (size_t j = below; j < n && m_proxies[j].tag <= to; j++)
            consider(i, j);
    }
}

// Collects contacts between particles and fixtures. It needs proxies sorted over all particles,
// and the velocities with gravity already added, as they stretch the area searched.
void CParticleSystem::FindBodyContacts(float dt)
{
    m_bodyContacts.clear();
    if (m_proxies.empty())
        return;
    const float d = 2.0f * m_radius;
    b2AABB all;
    // The box starts inside out so that the first finite position sets both corners. If none is
    // finite it stays that way, and the test after the loop leaves.
    all.lowerBound.Set(std::numeric_limits<float>::max(), std::numeric_limits<float>::max());
    all.upperBound = -all.lowerBound;
    for (size_t i = 0; i < m_position.size(); i++) {
        const b2Vec2& p = m_position[i];
        if (!Finite(p))
            continue;
        // The place where the particle would be after this step is included, so fixtures on its
        // way are found.
        b2Vec2 q = p + dt * m_velocity[i];
        if (!Finite(q))
            q = p;
        all.lowerBound = b2Min(all.lowerBound, b2Min(p, q));
        all.upperBound = b2Max(all.upperBound, b2Max(p, q));
    }
    if (!(all.lowerBound.x <= all.upperBound.x))
        return;
    all.lowerBound -= b2Vec2(d, d);
    all.upperBound += b2Vec2(d, d);
    m_fixtures.clear();
    FixtureGatherer gatherer(m_fixtures);
    m_world->QueryAABB(&gatherer, all);

    const float inverse = 1.0f / d;
    // The first and last proxies hold the lowest and highest occupied rows. Limiting the row loop
    // to them keeps a huge fixture from walking empty grid rows.
    const int32_t minRow = TagY(m_proxies.front().tag), maxRow = TagY(m_proxies.back().tag);
    for (b2Fixture* fixture : m_fixtures) {
        if (!TouchesParticles(fixture))
            continue;
        b2Body* body = fixture->GetBody();
        const int32_t children = fixture->GetShape()->GetChildCount();
        for (int32_t child = 0; child < children; child++) {
            const b2AABB& box = fixture->GetAABB(child);
            const int32_t x0 = CellOf(box.lowerBound.x - d, inverse), x1 = CellOf(box.upperBound.x + d, inverse);
            const int32_t y0 = std::max(CellOf(box.lowerBound.y - d, inverse), minRow);
            const int32_t y1 = std::min(CellOf(box.upperBound.y + d, inverse), maxRow);
            for (int32_t row = y0; row <= y1; row++) {
                const uint64_t from = Tag(x0, row), to = Tag(x1, row);
                // A binary search jumps to the first particle of this row within reach, and the
                // tags then run on to the right edge.
                auto at = std::lower_bound(m_proxies.begin(), m_proxies.end(), from,
                                           [](const Proxy& p, uint64_t t) { return p.tag < t; });
                for (; at != m_proxies.end() && at->tag <= to; ++at) {
                    const int32_t i = at->index;
                    const uint32_t flags = m_flags[static_cast<size_t>(i)];
                    // Walls do not move, so they need no contact with bodies.
                    if ((flags & (PARTICLE_ZOMBIE | PARTICLE_WALL)) != 0 || !Finite(m_position[static_cast<size_t>(i)]))
                        continue;
                    float distance = 0.0f;
                    b2Vec2 normal;
                    if (!SurfaceDistance(fixture, child, m_position[static_cast<size_t>(i)], &distance, &normal))
                        continue;
                    if (distance >= d)
                        continue;
                    // At the surface the weight is 1, and it stays 1 inside: with a diameter of 1,
                    // distance 0.25 gives 0.75 and distance -0.5 gives 1.5, cut to 1.
                    float weight = std::min(1.0f - distance * inverse, 1.0f);
                    m_bodyContacts.push_back(BodyContact{i, fixture, child, body, weight, normal, distance});
                }
            }
        }
    }
}

// ---------------------------------------------------------------------------
// The step
// ---------------------------------------------------------------------------

void CParticleSystem::Step(float dt)
{
    // A step of no length, or a NaN one, moves nothing but still carries out pending removals.
    if (!(dt > 0.0f) || m_flags.empty()) {
        RemoveZombies();
        return;
    }
    const size_t n = m_flags.size();
    // The union of all flags lets the passes for rare kinds of particle be skipped whole when
    // nobody needs them.
    m_allFlags = 0;
    for (uint32_t flags : m_flags)
        m_allFlags |= flags;

    const b2Vec2 gravity = dt * gravityScale * m_world->GetGravity();
    for (size_t i = 0; i < n; i++) {
        if ((m_flags[i] & PARTICLE_WALL) == 0)
            m_velocity[i] += gravity;
    }

    // Contacts come from positions at the start of the step. The solvers change velocities alone,
    // so the contacts and their indices stay usable until the particles move at the end.
    SortProxies(0, Count());
    FindPairs(m_contacts);
    FindBodyContacts(dt);

    // Sums how crowded each particle is, fixtures included. The pressure pass reads this, so both
    // kinds of contact must be found first.
    m_weight.assign(n, 0.0f);
    for (const Contact& c : m_contacts) {
        m_weight[static_cast<size_t>(c.a)] += c.weight;
        m_weight[static_cast<size_t>(c.b)] += c.weight;
    }
    for (const BodyContact& c : m_bodyContacts)
        m_weight[static_cast<size_t>(c.index)] += c.weight;

    if (!m_springs.empty())
        SolveSprings(dt);
    if ((m_allFlags & PARTICLE_VISCOUS) != 0)
        SolveViscous();
    if ((m_allFlags & PARTICLE_POWDER) != 0)
        SolvePowder(dt);
    // Must run before SolveBodyContacts, which reads the pressures filled in here.
    SolvePressureAndDamping(dt);
    SolveBodyContacts(dt);
    if ((m_allFlags & PARTICLE_COLOUR_MIXING) != 0)
        SolveColourMixing();
    // Rigid groups come after the softer solvers, since they replace single velocities by one
    // common motion. The speed limit and the collisions follow, so that no later push can drive a
    // particle through a surface.
    SolveRigid(dt);
    LimitVelocity(dt);
    SolveCollision(dt);

    for (size_t i = 0; i < n; i++) {
        // A wall may have been pushed by its contacts; its velocity is thrown away here and it
        // stays in place.
        if ((m_flags[i] & PARTICLE_WALL) != 0)
            m_velocity[i].SetZero();
        else
            m_position[i] += dt * m_velocity[i];
    }
    RemoveZombies();
}

void CParticleSystem::SolvePressureAndDamping(float dt)
{
    // The critical velocity crosses one diameter in a step: radius 0.1 and dt 0.02 give 10.
    const float critical = 2.0f * m_radius / dt;
    const size_t n = m_flags.size();
    m_pressure.resize(n);
    for (size_t i = 0; i < n; i++) {
        // Pressure begins where the summed weight passes 1. A sum of 3 leaves 2, which at a
        // critical velocity of 10 gives 0.05 × 10 × 2 = 1. Powder gets none and relies on
        // SolvePowder.
        float w = std::min(m_weight[i], MAX_WEIGHT) - 1.0f;
        m_pressure[i] = (m_flags[i] & PARTICLE_POWDER) != 0 ? 0.0f : PRESSURE_STRENGTH * critical * std::max(w, 0.0f);
    }
    // Each pair: pushed apart by the pressures of both, then whatever
    // approach is left damped away.
    for (const Contact& c : m_contacts) {
        const auto a = static_cast<size_t>(c.a), b = static_cast<size_t>(c.b);
        const float push = 0.5f * c.weight * (m_pressure[a] + m_pressure[b]);
        b2Vec2 va = m_velocity[a] - push * c.normal;
        b2Vec2 vb = m_velocity[b] + push * c.normal;
        const float vn = b2Dot(vb - va, c.normal);
        if (vn < 0.0f) {
            // Each particle takes half the change. With vn = -4 and a damping share of 0.5, each
            // moves by 1 and the approach drops to -2; a share of 1 stops it without a bounce.
            const b2Vec2 f = (std::min(damping * c.weight, 1.0f) * 0.5f * vn) * c.normal;
            va += f;
            vb -= f;
        }
        m_velocity[a] = va;
        m_velocity[b] = vb;
    }
}

void CParticleSystem::SolveViscous()
{
    for (const Contact& c : m_contacts) {
        const auto a = static_cast<size_t>(c.a), b = static_cast<size_t>(c.b);
        // One viscous particle is enough to drag on any neighbour it touches.
        if (((m_flags[a] | m_flags[b]) & PARTICLE_VISCOUS) == 0)
            continue;
        // Equal and opposite changes keep the pair's total momentum. At full weight each takes an
        // eighth of the difference, so the gap shrinks by a quarter.
        b2Vec2 f = (0.5f * VISCOUS_STRENGTH * c.weight) * (m_velocity[b] - m_velocity[a]);
        m_velocity[a] += f;
        m_velocity[b] -= f;
    }
}

void CParticleSystem::SolvePowder(float dt)
{
    const float critical = 2.0f * m_radius / dt;
    for (const Contact& c : m_contacts) {
        const auto a = static_cast<size_t>(c.a), b = static_cast<size_t>(c.b);
        if (((m_flags[a] | m_flags[b]) & PARTICLE_POWDER) == 0 || c.weight <= POWDER_MIN_WEIGHT)
            continue;
        // With a critical velocity of 10 and a weight of 0.7, each particle is pushed off by 0.5 ×
        // 0.5 × 10 × 0.2 = 0.5.
        b2Vec2 f = (0.5f * POWDER_STRENGTH * critical * (c.weight - POWDER_MIN_WEIGHT)) * c.normal;
        m_velocity[a] -= f;
        m_velocity[b] += f;
    }
}

void CParticleSystem::SolveSprings(float dt)
{
    const float inverse = 1.0f / dt;
    for (const Spring& s : m_springs) {
        const auto a = static_cast<size_t>(s.a), b = static_cast<size_t>(s.b);
        // The spring looks at where its ends would be after this step, so motion that already
        // restores the length is not corrected twice.
        b2Vec2 pa = m_position[a] + dt * m_velocity[a];
        b2Vec2 pb = m_position[b] + dt * m_velocity[b];
        b2Vec2 delta = pb - pa;
        float length = delta.Length();
        if (!(length > b2_epsilon))
            continue;
        // With rest length 1, predicted length 1.2 and stiffness 0.5, each end is drawn in by 0.05
        // over the step, which leaves 1.1. The near-zero length was ruled out above because of
        // this division.
        b2Vec2 f = (0.5f * s.stiffness * (s.rest - length) * inverse / length) * delta;
        m_velocity[a] -= f;
        m_velocity[b] += f;
    }
}

void CParticleSystem::SolveColourMixing()
{
    auto mix = [](uint8_t& x, uint8_t& y) {
        // 200 and 100 become 175 and 125, so the sum is kept and no byte can overflow. The
        // division drops fractions, so differences below 4 no longer change.
        int32_t change = (static_cast<int32_t>(y) - static_cast<int32_t>(x)) * COLOUR_MIX_SHARE / 256;
        x = static_cast<uint8_t>(x + change);
        y = static_cast<uint8_t>(y - change);
    };
    for (const Contact& c : m_contacts) {
        const auto a = static_cast<size_t>(c.a), b = static_cast<size_t>(c.b);
        // Both particles must carry the flag, unlike the viscous pass, where one is enough.
        if ((m_flags[a] & m_flags[b] & PARTICLE_COLOUR_MIXING) == 0)
            continue;
        ParticleColour& x = m_colour[a];
        ParticleColour& y = m_colour[b];
        mix(x.r, y.r);
        mix(x.g, y.g);
        mix(x.b, y.b);
        mix(x.a, y.a);
    }
}

void CParticleSystem::SolveBodyContacts(float dt)
{
    const float critical = 2.0f * m_radius / dt;
    const float mass = ParticleMass();
    for (const BodyContact& c : m_bodyContacts) {
        const auto i = static_cast<size_t>(c.index);
        const b2Vec2& p = m_position[i];
        b2Body* body = c.body;
        const bool dynamic = body->GetType() == b2_dynamicBody;
        // The particle's share of a change between it and the body.
        float share = 1.0f;
        // Static and kinematic bodies do not give way, so the particle keeps the full change. A
        // dynamic body takes its part by its mass and by how easily the contact point turns it.
        if (dynamic && mass > 0.0f) {
            b2Vec2 r = p - body->GetWorldCenter();
            float rn = b2Cross(r, c.normal);
            float inverseBody = body->GetMass() > 0.0f ? 1.0f / body->GetMass() : 0.0f;
            // Box2D gives the inertia about the body's origin, so the part from the offset centre
            // of mass is taken off. A body that cannot rotate comes out at 0, and the turning term
            // is left out.
            float inertia = body->GetInertia() - body->GetMass() * body->GetLocalCenter().LengthSquared();
            if (inertia > 0.0f)
                inverseBody += rn * rn / inertia;
            // With a particle and a body of equal mass and no turning, each takes half: 1 / (1 +
            // 1) = 0.5.
            share = 1.0f / (1.0f + mass * inverseBody);
        }
        // The surface pushes like a neighbour of the particle's pressure.
        float push = c.weight * (m_pressure[i] + PRESSURE_STRENGTH * critical * c.weight);
        // Approach along the normal is damped away.
        float vn = b2Dot(m_velocity[i] - body->GetLinearVelocityFromWorldPoint(p), c.normal);
        if (vn < 0.0f)
            push -= std::min(damping * c.weight, 1.0f) * vn;
        float change = push * share;
        m_velocity[i] += change * c.normal;
        // The body gets the opposite impulse at the particle's position and is woken. Its velocity
        // changes at once, so the next contact in the list already sees it.
        if (dynamic && mass > 0.0f)
            body->ApplyLinearImpulse((-mass * change) * c.normal, p, true);
    }
}

// Replaces the velocities of each rigid group by its mean velocity plus one spin about its centre.
// Both are taken from the particles as the other solvers left them.
void CParticleSystem::SolveRigid(float dt)
{
    for (const auto& owned : m_groups) {
        CParticleGroup* group = owned.get();
        if ((group->groupFlags & PARTICLE_GROUP_RIGID) == 0 || group->Count() == 0)
            continue;
        b2Vec2 centre = GroupCentre(group);
        b2Vec2 velocity = GroupLinearVelocity(group);
        float inertia = 0.0f, momentum = 0.0f;
        for (int32_t i = group->m_first; i < group->m_end; i++) {
            b2Vec2 r = m_position[static_cast<size_t>(i)] - centre;
            inertia += r.LengthSquared();
            momentum += b2Cross(r, m_velocity[static_cast<size_t>(i)]);
        }
        // The particles weigh the same, so mass cancels and is left out. A single particle has no
        // inertia and gets no spin.
        float omega = inertia > 0.0f ? momentum / inertia : 0.0f;
        for (int32_t i = group->m_first; i < group->m_end; i++)
            m_velocity[static_cast<size_t>(i)] = velocity + b2Cross(omega, m_position[static_cast<size_t>(i)] - centre);
        group->linearVelocity = velocity;
        group->angularVelocity = omega;
        // The group's frame turns about the centre and moves with it.
        b2Rot turn(omega * dt);
        b2Vec2 position = centre + dt * velocity + b2Mul(turn, group->transform.p - centre);
        // The frame's origin need not be the centre, so it circles the centre as the group turns
        // and the angle grows by the same amount.
        group->transform.Set(position, group->transform.q.GetAngle() + omega * dt);
    }
}

// Holds each particle to one diameter per step. That is also the reach of the fixture contacts, so
// a particle cannot run past a surface that FindBodyContacts left out as too far away.
void CParticleSystem::LimitVelocity(float dt)
{
    const float critical = 2.0f * m_radius / dt;
    const float limit = critical * critical;
    for (b2Vec2& v : m_velocity) {
        const float v2 = v.LengthSquared();
        // Also catches velocities whose square overflows; these are set to zero, as there is no
        // usable length to scale by.
        if (!std::isfinite(v2))
            v.SetZero();
        else if (v2 > limit)
            v *= critical / std::sqrt(v2);
    }
}

// Last change of velocity before the move. Contacts are handled in turn, and each starts from the
// velocity the one before it left.
void CParticleSystem::SolveCollision(float dt)
{
    const float mass = ParticleMass();
    for (const BodyContact& c : m_bodyContacts) {
        const auto i = static_cast<size_t>(c.index);
        const b2Vec2 p = m_position[i];
        const b2Vec2 before = m_velocity[i];
        b2Vec2 after = before;
        if (c.distance < 0.0f) {
            // Inside a polygon: out at least half the depth this step.
            float vn = b2Dot(after, c.normal);
            // At depth 0.2 and dt 0.1 the particle must leave at a speed of 1 or more, which
            // carries it out by 0.1. One already leaving faster is not slowed.
            float out = -0.5f * c.distance / dt;
            if (vn < out)
                after += (out - vn) * c.normal;
        } else {
            // A path through the surface stops just before it.
            b2RayCastInput input;
            input.p1 = p;
            input.p2 = p + dt * after;
            input.maxFraction = 1.0f;
            b2RayCastOutput output;
            if (c.fixture->RayCast(&output, input, c.child)) {
                // The stopping point lies b2_linearSlop off the surface, so the next step starts
                // outside it. The velocity below is the one that arrives there in exactly one
                // step.
                b2Vec2 stop =
                    (1.0f - output.fraction) * input.p1 + output.fraction * input.p2 + b2_linearSlop * output.normal;
                after = (1.0f / dt) * (stop - p);
            }
        }
        if (after.x == before.x && after.y == before.y)
            continue;
        m_velocity[i] = after;
        // A dynamic body receives the momentum the particle lost, measured against the velocity
        // before this contact.
        if (c.body->GetType() == b2_dynamicBody && mass > 0.0f)
            c.body->ApplyLinearImpulse(mass * (before - after), p, true);
    }
}

// ---------------------------------------------------------------------------
// Removal and order
// ---------------------------------------------------------------------------

void CParticleSystem::RemoveZombies()
{
    const size_t n = m_flags.size();
    size_t kept = 0;
    bool any = false;
    for (size_t i = 0; i < n; i++) {
        if ((m_flags[i] & PARTICLE_ZOMBIE) != 0) {
            any = true;
            break;
        }
    }
    if (!any)
        return;
    // Maps old indices to new ones, with -1 for removed: kept, marked, kept gives 0, -1, 1. The
    // springs are rewritten from it below.
    m_scratchIndex.resize(n);
    for (size_t i = 0; i < n; i++) {
        if ((m_flags[i] & PARTICLE_ZOMBIE) != 0) {
            m_scratchIndex[i] = -1;
            continue;
        }
        m_scratchIndex[i] = static_cast<int32_t>(kept);
        if (kept != i) {
            m_flags[kept] = m_flags[i];
            m_position[kept] = m_position[i];
            m_velocity[kept] = m_velocity[i];
            m_colour[kept] = m_colour[i];
            m_userData[kept] = m_userData[i];
            m_group[kept] = m_group[i];
        }
        kept++;
    }
    m_flags.resize(kept);
    m_position.resize(kept);
    m_velocity.resize(kept);
    m_colour.resize(kept);
    m_userData.resize(kept);
    m_group.resize(kept);

    size_t springs = 0;
    for (const Spring& s : m_springs) {
        int32_t a = m_scratchIndex[static_cast<size_t>(s.a)], b = m_scratchIndex[static_cast<size_t>(s.b)];
        // A spring goes when either of its ends does. Writing into the list being read works
        // because the write position never passes the read position.
        if (a >= 0 && b >= 0)
            m_springs[springs++] = Spring{a, b, s.rest, s.stiffness};
    }
    m_springs.resize(springs);

    UpdateGroupRanges();
    // Groups the removal emptied go now, each told to the listener.
    for (size_t g = 0; g < m_groups.size();) {
        CParticleGroup* group = m_groups[g].get();
        if (group->Count() == 0 && !group->m_madeEmpty && group->destroyAutomatically) {
            // The listener is told while the group still exists; the erase on the next line frees
            // it.
            if (m_listener != nullptr)
                m_listener->GroupDestroyed(group);
            m_groups.erase(m_groups.begin() + static_cast<std::ptrdiff_t>(g));
            continue;
        }
        g++;
    }
}

// Finds the ranges again from each particle's group pointer. Just the first and last places are
// noted, so it relies on the particles of a group standing together.
void CParticleSystem::UpdateGroupRanges()
{
    for (const auto& group : m_groups)
        group->m_first = group->m_end = -1;
    for (size_t i = 0; i < m_group.size(); i++) {
        CParticleGroup* group = m_group[i];
        if (group == nullptr)
            continue;
        if (group->m_first < 0)
            group->m_first = static_cast<int32_t>(i);
        group->m_end = static_cast<int32_t>(i) + 1;
    }
    for (const auto& group : m_groups) {
        // A group without particles gets the range 0 to 0, so loops over it do nothing and no -1
        // is ever used as an index.
        if (group->m_first < 0)
            group->m_first = group->m_end = 0;
    }
}

// Moves particles into a new order, where order[k] is the old index that goes to place k. Each old
// index must appear exactly once; group ranges are not updated, so UpdateGroupRanges must follow.
void CParticleSystem::Reorder(const std::vector<int32_t>& order)
{
    auto permute = [&order](auto& values) {
        std::remove_reference_t<decltype(values)> moved(values.size());
        for (size_t k = 0; k < order.size(); k++)
            moved[k] = values[static_cast<size_t>(order[k])];
        values.swap(moved);
    };
    permute(m_flags);
    permute(m_position);
    permute(m_velocity);
    permute(m_colour);
    permute(m_userData);
    permute(m_group);
    // Turns the order round, from old index to new place: for 0, 1, 3, 4, 2 the old index 2 goes
    // to 4 and 3 goes to 2.
    m_scratchIndex.resize(order.size());
    for (size_t k = 0; k < order.size(); k++)
        m_scratchIndex[static_cast<size_t>(order[k])] = static_cast<int32_t>(k);
    for (Spring& s : m_springs) {
        s.a = m_scratchIndex[static_cast<size_t>(s.a)];
        s.b = m_scratchIndex[static_cast<size_t>(s.b)];
        // Restores the smaller index first, as MakeSprings stores it, because a new order can swap
        // the two ends.
        if (s.a > s.b)
            std::swap(s.a, s.b);
    }
}
