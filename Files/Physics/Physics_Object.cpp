/*
 * Wraps one library body and keeps a list that ties fixture ids to library fixtures, so that
 * callers can work by id while a chain's many edges share one. Changes the library would assert
 * on, such as moving a body while its world is locked or giving it an impossible mass, go through
 * the Physics_Require checks first and are dropped when refused. After Detach the body and world
 * are null and the list is empty, so later calls fall through their null checks or find no
 * fixture. Destruction goes through the world rather than straight to the library.
 */
#include "Files/Physics/Physics_Object.h"

#include "Files/Physics/Physics_Assert.h"
#include "Files/Physics/Physics_World.h"
#include "Platform/Maths.h"

#include <box2d/b2_fixture.h>
#include <box2d/b2_world.h>

#include <algorithm>
#include <cmath>
#include <utility>
#include <vector>

namespace {

// NaN and the infinities fail as well as negatives; 0 passes and gives a fixture without mass.
bool ValidDensity(float density)
{
    return Physics_Require(std::isfinite(density) && density >= 0.0f, "b2IsValid(density) && density >= 0.0f");
}

// Calls `change` on every library fixture of `id` (a chain's edges all).
template <typename Change>
void ForEachFixture(const std::vector<std::pair<int32_t, b2Fixture*>>& fixtures, int32_t id, Change change)
{
    for (const auto& [fixtureId, fixture] : fixtures) {
        if (fixtureId == id)
            change(fixture);
    }
}

} // namespace

// The body must not be null, since its position is read here. Starting the previous position at
// the current one means no movement shows before the first step.
CPhysicsObject::CPhysicsObject(CPhysicsWorld* ownerWorld, b2Body* ownBody, int32_t slot, float x, float y)
    : body(ownBody), world(ownerWorld), offsetX(x), offsetY(y), categorySlot(slot)
{
    previousX = body->GetPosition().x;
    previousY = body->GetPosition().y;
}

CPhysicsObject::~CPhysicsObject()
{
    // The library takes the body's joints and fixtures with it and tells
    // the world's destruction listener about each.
    if (world != nullptr)
        world->DestroyBody(this);
    m_fixtures.clear();
}

// Nulling the world is what keeps the destructor from destroying a body that has already gone.
void CPhysicsObject::Detach()
{
    body = nullptr;
    world = nullptr;
    m_fixtures.clear();
}

// The id is used up even when AddFixtureTo turns the fixture down: with fixtureCount at 2 the call
// answers 2 and the next one answers 3, whether or not 2 was entered.
int32_t CPhysicsObject::AddFixture(b2Fixture* fixture)
{
    int32_t id = fixtureCount++;
    AddFixtureTo(id, fixture);
    return id;
}

void CPhysicsObject::AddFixtureTo(int32_t id, b2Fixture* fixture)
{
    if (fixture != nullptr && fixture->GetBody() == body)
        m_fixtures.emplace_back(id, fixture);
}

// Entries are appended and erased without reordering, so the first match is the earliest fixture
// added under the id, which is a chain's lead edge.
b2Fixture* CPhysicsObject::FindFixture(int32_t id) const
{
    for (const auto& [fixtureId, fixture] : m_fixtures) {
        if (fixtureId == id)
            return fixture;
    }
    return nullptr;
}

bool CPhysicsObject::RemoveFixture(int32_t id)
{
    b2Fixture* lead = FindFixture(id);
    if (lead == nullptr || body == nullptr)
        return false;
    // A chain's other edges carry no mass: the lead decides.
    PhysicsMassChange change{.removed = lead, .fixedRotation = body->IsFixedRotation()};
    // Both checks come before the loop, so a refusal leaves every edge in place rather than half a
    // chain.
    if (!Physics_RequireUnlocked(body->GetWorld()) || !Physics_RequireMassReset(body, body->GetType(), change))
        return false;
    for (auto entry = m_fixtures.begin(); entry != m_fixtures.end();) {
        if (entry->first != id) {
            ++entry;
            continue;
        }
        b2Fixture* fixture = entry->second;
        // The world must drop its contact and filter records while the fixture still exists,
        // because DestroyFixture frees it and the pointer is dead afterwards.
        world->ClearFixtureFromContacts(fixture);
        world->ReleaseFilter(fixture);
        body->DestroyFixture(fixture);
        entry = m_fixtures.erase(entry);
    }
    return true;
}

void CPhysicsObject::SetPosition(float x, float y)
{
    if (body == nullptr || !Physics_RequireUnlocked(body->GetWorld()) ||
        !Physics_Require(std::isfinite(x) && std::isfinite(y), "position.IsValid()"))
        return;
    // SetTransform places the body at once without sweeping through the space between, and does
    // not wake it, hence the separate call below. The previous position is left as it was.
    body->SetTransform(b2Vec2(x, y), body->GetAngle());
    body->SetAwake(true);
}

void CPhysicsObject::SetRotation(float degrees)
{
    SetAngle(RadiansFloat(degrees));
}

void CPhysicsObject::SetAngle(float radians)
{
    if (body == nullptr || !Physics_RequireUnlocked(body->GetWorld()) ||
        !Physics_Require(std::isfinite(radians), "b2IsValid(angle)"))
        return;
    body->SetTransform(body->GetPosition(), radians);
    body->SetAwake(true);
}

void CPhysicsObject::SetLinearVelocity(float vx, float vy)
{
    if (body == nullptr)
        return;
    // The squared length is enough to tell moving from still: (0, -3) gives 9. The type has to
    // change before the velocity is set, because the library ignores a velocity given to a static
    // body.
    if (vx * vx + vy * vy > 0.0f && body->GetType() == b2_staticBody) {
        if (!Physics_RequireUnlocked(body->GetWorld()))
            return;
        body->SetType(b2_kinematicBody);
    }
    // The library keeps a static body still and wakes a moving one.
    body->SetLinearVelocity(b2Vec2(vx, vy));
    body->SetAwake(true);
}

void CPhysicsObject::SetAngularVelocity(float degreesPerSecond)
{
    SetAngularVelocityRadians(RadiansFloat(degreesPerSecond));
}

void CPhysicsObject::SetAngularVelocityRadians(float radiansPerSecond)
{
    if (body == nullptr)
        return;
    body->SetAngularVelocity(radiansPerSecond);
    body->SetAwake(true);
}

// The library's own forms act on dynamic bodies only and wake them.
void CPhysicsObject::ApplyForce(float pointX, float pointY, float forceX, float forceY)
{
    if (body != nullptr)
        body->ApplyForce(b2Vec2(forceX, forceY), b2Vec2(pointX, pointY), true);
}

void CPhysicsObject::ApplyImpulse(float pointX, float pointY, float impulseX, float impulseY)
{
    if (body != nullptr)
        body->ApplyLinearImpulse(b2Vec2(impulseX, impulseY), b2Vec2(pointX, pointY), true);
}

void CPhysicsObject::ApplyLocalForce(float pointX, float pointY, float forceX, float forceY)
{
    // The force is only turned by the body's angle, while the point is turned and then shifted by
    // its position. For a body at (10, 5) turned by 90 degrees, force (1, 0) becomes (0, 1) and
    // point (1, 0) becomes (10, 6).
    if (body != nullptr)
        body->ApplyForce(body->GetWorldVector(b2Vec2(forceX, forceY)), body->GetWorldPoint(b2Vec2(pointX, pointY)),
                         true);
}

void CPhysicsObject::ApplyLocalImpulse(float pointX, float pointY, float impulseX, float impulseY)
{
    if (body != nullptr)
        body->ApplyLinearImpulse(body->GetWorldVector(b2Vec2(impulseX, impulseY)),
                                 body->GetWorldPoint(b2Vec2(pointX, pointY)), true);
}

void CPhysicsObject::ApplyTorque(float torque)
{
    if (body != nullptr)
        body->ApplyTorque(torque, true);
}

void CPhysicsObject::ApplyAngularImpulse(float impulse)
{
    if (body != nullptr)
        body->ApplyAngularImpulse(impulse, true);
}

// These values last only until the library next recomputes mass from the fixtures, as SetDensity
// and RemoveFixture make it do.
void CPhysicsObject::SetMassData(float mass, float centreX, float centreY, float inertia)
{
    if (body == nullptr)
        return;
    b2MassData data;
    data.mass = mass;
    data.center.Set(centreX, centreY);
    data.I = inertia;
    if (!Physics_RequireUnlocked(body->GetWorld()) || !Physics_RequireMassData(body, data))
        return;
    body->SetMassData(&data);
}

float CPhysicsObject::GetFriction(int32_t id) const
{
    const b2Fixture* fixture = FindFixture(id);
    return fixture != nullptr ? fixture->GetFriction() : 0.0f;
}

float CPhysicsObject::GetDensity(int32_t id) const
{
    const b2Fixture* fixture = FindFixture(id);
    return fixture != nullptr ? fixture->GetDensity() : 0.0f;
}

float CPhysicsObject::GetRestitution(int32_t id) const
{
    const b2Fixture* fixture = FindFixture(id);
    return fixture != nullptr ? fixture->GetRestitution() : 0.0f;
}

void CPhysicsObject::SetFriction(int32_t id, float value)
{
    // The library mixes friction when a contact begins, so contacts that already exist keep their
    // old value.
    ForEachFixture(m_fixtures, id, [value](b2Fixture* fixture) { fixture->SetFriction(value); });
}

void CPhysicsObject::SetRestitution(int32_t id, float value)
{
    ForEachFixture(m_fixtures, id, [value](b2Fixture* fixture) { fixture->SetRestitution(value); });
}

void CPhysicsObject::SetDensity(int32_t id, float value)
{
    b2Fixture* lead = FindFixture(id);
    if (lead == nullptr || !ValidDensity(value))
        return;
    // The mass is tried with the new density before any fixture is touched, so a refusal changes
    // nothing. A lead that was found also means the body is there, as Detach empties the list.
    PhysicsMassChange change{.changed = lead, .changedDensity = value, .fixedRotation = body->IsFixedRotation()};
    if (!Physics_RequireMassReset(body, body->GetType(), change))
        return;
    ForEachFixture(m_fixtures, id, [value](b2Fixture* fixture) { fixture->SetDensity(value); });
    // Setting a fixture's density does not alter the body's mass by itself; one reset after all
    // edges are changed brings it up to date.
    body->ResetMassData();
}
