#include "Files/Object/Instance_Physics.h"

#include "Files/Code/Code_Error.h"
#include "Files/Object/Instance_Class.h"
#include "Files/Object/Object_Hash.h"
#include "Files/Sprite/Sprite_Services.h"

#include <cmath>
#include <cstdio>

bool NullInstancePhysics_WorldScale(CRoom* /*room*/, float* /*metresPerPixel*/)
{
    return false;
}

void NullInstancePhysics_Bind(CRoom* /*room*/, CInstance* /*instance*/, const PhysicsBodyRequest& /*request*/) {}

void NullInstancePhysics_FreeBody(CPhysicsObject* /*body*/) {}

InstancePhysicsServicesRecord InstancePhysicsServices;

namespace {

// Circles keep one radius: scales further apart than this are refused.
constexpr float CIRCLE_SCALE_TOLERANCE = 0.0001f;

// The format must hold exactly one %s, which takes the object's name; a message beyond 511
// characters is cut short.
void ReportShapeError(const char* format, const CObject& object)
{
    char message[512];
    std::snprintf(message, sizeof message, format, Object_GetName(object.index));
    ReportError(message, false);
}

} // namespace

bool Instance_BuildPhysicsBody(const CInstance& instance, const CObject& object, float metresPerPixel,
                               PhysicsBodyRequest* request)
{
    *request = PhysicsBodyRequest{};
    float xScale = instance.imageXScale;
    float yScale = instance.imageYScale;
    if (object.shape == PHYSICS_SHAPE_CIRCLE) {
        // The first point is the centre, the second's x the radius.
        if (object.shapePointCount < 2 || object.shapePoints == nullptr) {
            ReportShapeError("Corrupt shape data for %s\n", object);
            return false;
        }
        float k = xScale;
        // Scales 2 and 2.00001 pass and use the x scale; 2 and 3 are reported, and the circle is
        // still built with k = 1.
        if (std::fabs(xScale - yScale) >= CIRCLE_SCALE_TOLERANCE) {
            ReportShapeError("Image scale for physics object using circle collision should not vary across axes: %s\n",
                             object);
            k = 1.0f;
        }
        const ShapePoint& centre = object.shapePoints[0];
        request->circle = true;
        // The offset is the negated centre and is not multiplied by metresPerPixel, unlike the
        // radius: centre x 16 with k 2 gives -32, while radius 16 at 0.1 metres per pixel gives
        // 3.2.
        request->offsetX = -centre.x * k;
        request->offsetY = -centre.y * k;
        request->radius = object.shapePoints[1].x * metresPerPixel * k;
    } else if (object.shape == PHYSICS_SHAPE_BOX || object.shape == PHYSICS_SHAPE_POLYGON) {
        // A mirrored instance would turn the winding round: the points go
        // in backwards so that the polygon stays counter-clockwise.
        bool mirrored = xScale * yScale < 0.0f;
        // Scales -1 and 1 read three points as 2, 1, 0. With both scales negative the product is
        // positive and the order stays, because two flips amount to a half turn.
        for (int32_t i = 0; i < object.shapePointCount; i++) {
            const ShapePoint& point = object.shapePoints[mirrored ? object.shapePointCount - 1 - i : i];
            request->points.push_back({point.x * metresPerPixel * xScale, point.y * metresPerPixel * yScale});
        }
    } else {
        // Another shape value fails without a report, leaving the request at its defaults.
        return false;
    }
    request->linearDamping = object.linearDamping;
    request->angularDamping = object.angularDamping;
    request->sensor = object.sensor;
    request->collisionGroup = object.collisionGroup;
    request->density = object.density;
    request->restitution = object.restitution;
    request->friction = object.friction;
    request->awake = object.awake;
    request->kinematic = object.kinematic;
    return true;
}

void CInstance::CreatePhysicsBody(CRoom* room)
{
    float metresPerPixel = 0.0f;
    // The order matters: object is tested before it is read, and the world is asked last, once the
    // room is known not to be null.
    if (object == nullptr || !object->usesPhysics || !Sprite_Exists(spriteIndex) || room == nullptr ||
        !InstancePhysicsServices.worldScale(room, &metresPerPixel))
        return;
    PhysicsBodyRequest request;
    if (Instance_BuildPhysicsBody(*this, *object, metresPerPixel, &request))
        InstancePhysicsServices.bind(room, this, request);
}

void CInstance::FreePhysicsBody()
{
    // The object destroys its body in the world it was made in (nothing
    // when that world has gone first).
    if (physicsObject != nullptr)
        InstancePhysicsServices.freeBody(physicsObject);
    // Cleared so that a second call does not free the same body again.
    physicsObject = nullptr;
}

void CInstance::RebuildPhysicsBody(CRoom* room)
{
    // The old body goes first, because bind would otherwise add the new fixture to it. If the
    // conditions for creation no longer hold, the instance is left without a body.
    FreePhysicsBody();
    CreatePhysicsBody(room);
}
