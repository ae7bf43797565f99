// The physics library's preconditions.
//
// Box2D ends the process when one of its assertions fails. Every condition
// it asserts on the paths the engine calls is therefore checked here before
// the call; a failed check is reported as a non-fatal error whose text is
// the asserted expression followed by a space, and the call is skipped, so
// a script mistake never ends the game.
#pragma once

#include <box2d/b2_body.h>
#include <box2d/b2_math.h>

#include <cstdint>

class b2Fixture;
class b2Shape;
class b2World;

/// Installs the reporter of failed conditions and empties its context text
/// (start-up).
void Physics_InitAssertHandler();
/// Nothing when `condition` holds; otherwise reports "<expression> <context>"
/// (the context text is empty) as a non-fatal error.
void Physics_AssertHandler(bool condition, const char* expression);
/// Physics_AssertHandler, answering `condition`: the caller skips the
/// library call when it is false.
bool Physics_Require(bool condition, const char* expression);

/// The world is not inside a step, so bodies and fixtures may change.
bool Physics_RequireUnlocked(const b2World* world);

/// The values a new body starts from are finite and its dampings are not
/// negative (reported and false otherwise).
bool Physics_RequireBodyDef(const b2BodyDef& def);

/// Whether b2PolygonShape::Set accepts these points: null when it does,
/// else the expression of the assertion it would fail. The points are
/// welded and wrapped in a hull exactly as the library does it.
const char* Physics_PolygonProblem(const b2Vec2* points, int32_t count);

/// A change to the fixtures of a body, for Physics_RequireMassReset.
struct PhysicsMassChange
{
    const b2Shape* addedShape = nullptr; // a fixture about to be created
    float addedDensity = 0.0f;
    const b2Fixture* removed = nullptr; // a fixture about to be destroyed
    const b2Fixture* changed = nullptr; // a fixture whose density changes
    float changedDensity = 0.0f;
    bool fixedRotation = false; // the body's flag after the change
};

/// Whether the body's mass can be computed from its fixtures after the
/// change (b2Body::ResetMassData asserts positive polygon areas and a
/// positive inertia about the centre of mass). `body` may be null for a
/// body not made yet; only dynamic bodies are checked. Reports and answers
/// false when the library would assert.
bool Physics_RequireMassReset(const b2Body* body, b2BodyType type, const PhysicsMassChange& change);

/// Whether b2Body::SetMassData accepts `data` on the body (its inertia
/// about the centre of mass must come out positive). Reported as above.
bool Physics_RequireMassData(const b2Body* body, const b2MassData& data);
