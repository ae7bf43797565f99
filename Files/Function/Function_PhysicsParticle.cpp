// The physics_particle_* built-ins. Every member reports "<name>() The
// current room does not have a physics world representation" without a
// world; positions and lengths are pixels (the world converts them).
#include "Files/Buffer/Buffer_Pool.h"
#include "Files/Code/Code_Error.h"
#include "Files/Function/Function_Physics.h"
#include "Files/Function/Function_PhysicsInternal.h"
#include "Files/Physics/Physics_World.h"
#include "Files/Support/Support_DsIdTable.h"
#include "Files/Support/Support_DsList.h"
#include "Platform/Maths.h"

#include <vector>

using namespace physics_builtin;

namespace {

// The buffer named by argument `index`, or null after "Illegal Buffer
// Index".
IBuffer* BufferArg(int argc, const ScriptValue* args, int index)
{
    // The number is rounded before the lookup, so 2.5 and 1.5 both ask for buffer 2 (halves go to
    // even).
    IBuffer* buffer = Buffer_Get(LooseInt(argc, args, index));
    // The report is non-fatal and control carries on, so the null still reaches the caller. Each
    // caller has to test the pointer before passing it to the world.
    if (buffer == nullptr)
        ReportError("Illegal Buffer Index", false);
    return buffer;
}

// A getter of the world's particle settings: -1 first.
template <typename Get> void GetSetting(ScriptValue* result, const char* name, Get get)
{
    // The -1 is written before the world is looked up, so a room without a world leaves it in
    // place as the answer. On success the getter's return value overwrites it.
    SetReal(result, -1.0);
    if (CPhysicsWorld* world = WorldOrReport(name))
        SetReal(result, get(*world));
}

// A setter of one finite number.
template <typename Set> void SetSetting(int argc, const ScriptValue* args, const char* name, Set set)
{
    // The world is tested first and && stops there, so a room without a world yields only that
    // report and the argument is not examined. No result is written on any path, because the
    // setters built on this answer nothing.
    CPhysicsWorld* world = WorldOrReport(name);
    if (world != nullptr && FiniteArgs(argc, args, 0, 1))
        set(*world, LooseFloat(argc, args, 0));
}

// One of the ten group getters: the slot truncated, -1 first.
template <typename Get>
void GetGroupValue(ScriptValue* result, int argc, const ScriptValue* args, const char* name, Get get)
{
    // LooseTruncated is what sets these getters apart from the other group members: 2.7 names slot
    // 2 here, while LooseInt would round it to slot 3, and -0.5 names slot 0. Moving a member
    // between this helper and a LooseInt call changes which group a fractional argument selects.
    SetReal(result, -1.0);
    if (CPhysicsWorld* world = WorldOrReport(name))
        SetReal(result, get(*world, LooseTruncated(argc, args, 0)));
}

} // namespace

PHYSICS_BUILTIN(F_PhysicsParticleCreate)
{
    SetReal(result, -1.0);
    CPhysicsWorld* world = WorldOrReport("physics_particle_create");
    // Two ranges are checked because the float arguments are not contiguous: 1 to 4, then 6 alone.
    // Arguments 0, 5 and 7 are read as rounded integers and are left out. The tests short-circuit,
    // so a bad value in the first range ends the call before the second is looked at, and the -1
    // stays.
    if (world == nullptr || !FiniteArgs(argc, args, 1, 4) || !FiniteArgs(argc, args, 6, 1))
        return;
    // What the world returns replaces the -1, even if the world itself answers with a failure
    // value.
    SetReal(result, world->CreateParticle(Bits(argc, args, 0), LooseFloat(argc, args, 1), LooseFloat(argc, args, 2),
                                          LooseFloat(argc, args, 3), LooseFloat(argc, args, 4),
                                          static_cast<uint32_t>(LooseInt(argc, args, 5)), LooseFloat(argc, args, 6),
                                          LooseInt(argc, args, 7)));
}

PHYSICS_BUILTIN(F_PhysicsParticleDelete)
{
    if (CPhysicsWorld* world = WorldOrReport("physics_particle_delete"))
        world->DeleteParticle(LooseInt(argc, args, 0));
}

PHYSICS_BUILTIN(F_PhysicsParticleDeleteRegionCircle)
{
    CPhysicsWorld* world = WorldOrReport("physics_particle_delete_region_circle");
    // The second number of FiniteArgs is a count, not a last index: 0, 3 covers arguments 0, 1 and
    // 2, the same three that are read below.
    if (world != nullptr && FiniteArgs(argc, args, 0, 3))
        world->DeleteParticlesInCircle(LooseFloat(argc, args, 0), LooseFloat(argc, args, 1), LooseFloat(argc, args, 2));
}

PHYSICS_BUILTIN(F_PhysicsParticleDeleteRegionBox)
{
    CPhysicsWorld* world = WorldOrReport("physics_particle_delete_region_box");
    if (world != nullptr && FiniteArgs(argc, args, 0, 4))
        world->DeleteParticlesInBox(LooseFloat(argc, args, 0), LooseFloat(argc, args, 1), LooseFloat(argc, args, 2),
                                    LooseFloat(argc, args, 3));
}

// Copies the script list into a flat float array and hands it over in one call. Nothing is deleted
// until every coordinate has been read and checked, so a bad value anywhere leaves the particles
// untouched.
PHYSICS_BUILTIN(F_PhysicsParticleDeleteRegionPoly)
{
    CPhysicsWorld* world = WorldOrReport("physics_particle_delete_region_poly");
    if (world == nullptr)
        return;
    // The list id goes through DS_IdRound on the raw number rather than through LooseInt like the
    // other ids here, so it follows the id rule of the list tables.
    CDS_List* list = DsListTable().GetChecked(DS_IdRound(LooseReal(argc, args, 0)));
    if (list == nullptr)
        return;
    // x0, y0, x1, y1, ...: an odd last value is left out.
    int32_t count = list->Size() / 2;
    // An empty list and a list with a single value both give 0 points and end here without a
    // report. Lists with one or two points go on to the world.
    if (count == 0)
        return;
    // Two floats per point. With 5 values in the list, count is 5 / 2 = 2, the array holds 4
    // floats and the loop reads items 0 to 3.
    std::vector<float> points(static_cast<size_t>(count) * 2);
    for (int32_t i = 0; i < count * 2; i++) {
        // Each list item is treated as an argument array of length one, so the same readers and
        // the same finite check serve list items and direct arguments alike. An item that is not a
        // number therefore reads as 0.
        const ScriptValue* item = list->GetItem(i);
        double value = LooseReal(1, item, 0);
        // One value that is not finite abandons the whole polygon instead of skipping a point,
        // since dropping a single float would shift every later x into a y.
        if (!FiniteArgs(1, item, 0, 1))
            return;
        points[static_cast<size_t>(i)] = static_cast<float>(value);
    }
    // The length passed is the number of points, not of floats; passing points.size() would make
    // the world read twice as far as the array goes.
    world->DeleteParticlesInPolygon(points.data(), count);
}

PHYSICS_BUILTIN(F_PhysicsParticleSetFlags)
{
    // The id is a signed rounded integer while the flags keep their bit pattern: a flags argument
    // of -1 becomes 0xFFFFFFFF, which sets every bit.
    if (CPhysicsWorld* world = WorldOrReport("physics_particle_set_flags"))
        world->SetParticleFlags(LooseInt(argc, args, 0), Bits(argc, args, 1));
}

PHYSICS_BUILTIN(F_PhysicsParticleSetCategoryFlags)
{
    if (CPhysicsWorld* world = WorldOrReport("physics_particle_set_category_flags"))
        world->SetParticleCategoryFlags(LooseInt(argc, args, 0), Bits(argc, args, 1));
}

PHYSICS_BUILTIN(F_PhysicsParticleDraw)
{
    if (CPhysicsWorld* world = WorldOrReport("physics_particles_draw"))
        world->DrawParticles(Bits(argc, args, 0), LooseInt(argc, args, 1), LooseInt(argc, args, 2),
                             LooseInt(argc, args, 3));
}

PHYSICS_BUILTIN(F_PhysicsParticleDrawExt)
{
    // Argument 6 is the only one converted on the way, through RadiansFloat; the world receives
    // that angle in radians.
    if (CPhysicsWorld* world = WorldOrReport("physics_particles_draw"))
        world->DrawParticlesExt(Bits(argc, args, 0), LooseInt(argc, args, 1), LooseInt(argc, args, 2),
                                LooseInt(argc, args, 3), LooseFloat(argc, args, 4), LooseFloat(argc, args, 5),
                                RadiansFloat(LooseFloat(argc, args, 6)), static_cast<uint32_t>(LooseInt(argc, args, 7)),
                                LooseFloat(argc, args, 8));
}

PHYSICS_BUILTIN(F_PhysicsParticleCount)
{
    // The lambda only runs once a world is known to exist, so it can take a reference and needs no
    // null test.
    GetSetting(result, "physics_particle_count", [](CPhysicsWorld& world) { return world.GetParticleCount(); });
}

PHYSICS_BUILTIN(F_PhysicsParticleGetData)
{
    // This -1 is never overwritten, not even on success: the data goes into the buffer, so a
    // script cannot tell from the answer whether anything was written.
    SetReal(result, -1.0);
    CPhysicsWorld* world = WorldOrReport("physics_particle_data");
    if (world == nullptr)
        return;
    // The buffer is looked up only after the world is found, so a call lacking both produces the
    // world report alone.
    if (IBuffer* buffer = BufferArg(argc, args, 0))
        world->GetParticleData(buffer, Bits(argc, args, 1));
}

PHYSICS_BUILTIN(F_PhysicsParticleGetDataParticle)
{
    SetReal(result, -1.0);
    CPhysicsWorld* world = WorldOrReport("physics_particle_get_data_particle");
    if (world == nullptr)
        return;
    // The particle comes first and the buffer second, one place later than in
    // F_PhysicsParticleGetData, which has no particle argument.
    if (IBuffer* buffer = BufferArg(argc, args, 1))
        world->GetParticleDataOne(LooseInt(argc, args, 0), buffer, Bits(argc, args, 2));
}

PHYSICS_BUILTIN(F_PhysicsParticleGroupBegin)
{
    CPhysicsWorld* world = WorldOrReport("physics_particle_group_begin");
    // The floats lie in arguments 2 to 7 and 9 to 10. The ones between and around them (0, 1, 8
    // and 11) are read as integers. If either range fails, the world's begin call is not made at
    // all.
    if (world == nullptr || !FiniteArgs(argc, args, 2, 6) || !FiniteArgs(argc, args, 9, 2))
        return;
    // Nothing about the group is kept in this layer. Whatever the later shape, point and end calls
    // build on is held by the world.
    world->BeginParticleGroup(Bits(argc, args, 0), Bits(argc, args, 1), LooseFloat(argc, args, 2),
                              LooseFloat(argc, args, 3), LooseFloat(argc, args, 4), LooseFloat(argc, args, 5),
                              LooseFloat(argc, args, 6), LooseFloat(argc, args, 7),
                              static_cast<uint32_t>(LooseInt(argc, args, 8)), LooseFloat(argc, args, 9),
                              LooseFloat(argc, args, 10), LooseInt(argc, args, 11));
}

PHYSICS_BUILTIN(F_PhysicsParticleGroupCircle)
{
    CPhysicsWorld* world = WorldOrReport("physics_particle_group_circle");
    if (world != nullptr && FiniteArgs(argc, args, 0, 1))
        world->SetParticleGroupCircle(LooseFloat(argc, args, 0));
}

PHYSICS_BUILTIN(F_PhysicsParticleGroupBox)
{
    CPhysicsWorld* world = WorldOrReport("physics_particle_group_box");
    if (world != nullptr && FiniteArgs(argc, args, 0, 2))
        world->SetParticleGroupBox(LooseFloat(argc, args, 0), LooseFloat(argc, args, 1));
}

PHYSICS_BUILTIN(F_PhysicsParticleGroupPolygon)
{
    // Takes no script arguments: the points arrive one at a time through
    // F_PhysicsParticleGroupAddPoint.
    if (CPhysicsWorld* world = WorldOrReport("physics_particle_group_polygon"))
        world->SetParticleGroupPolygon();
}

PHYSICS_BUILTIN(F_PhysicsParticleGroupAddPoint)
{
    CPhysicsWorld* world = WorldOrReport("physics_particle_group_add_point");
    // Both coordinates are checked together, so a point is added whole or not at all.
    if (world != nullptr && FiniteArgs(argc, args, 0, 2))
        world->AddParticleGroupPoint(LooseFloat(argc, args, 0), LooseFloat(argc, args, 1));
}

PHYSICS_BUILTIN(F_PhysicsParticleGroupEnd)
{
    // GetSetting is used here for its answer handling, although the call inside changes the world
    // rather than reading a setting. It must run exactly once per script call, and without a world
    // the answer stays -1.
    GetSetting(result, "physics_particle_group_end", [](CPhysicsWorld& world) { return world.EndParticleGroup(); });
}

PHYSICS_BUILTIN(F_PhysicsParticleGroupJoin)
{
    if (CPhysicsWorld* world = WorldOrReport("physics_particle_group_join"))
        world->JoinParticleGroups(LooseInt(argc, args, 0), LooseInt(argc, args, 1));
}

PHYSICS_BUILTIN(F_PhysicsParticleGroupDelete)
{
    if (CPhysicsWorld* world = WorldOrReport("physics_particle_group_delete"))
        world->DeleteParticleGroup(LooseInt(argc, args, 0));
}

PHYSICS_BUILTIN(F_PhysicsParticleGroupCount)
{
    SetReal(result, -1.0);
    // Written out instead of using GetGroupValue, because that helper truncates the slot and this
    // member rounds it: 2.7 asks for group 3 here but for group 2 in the getters below.
    if (CPhysicsWorld* world = WorldOrReport("physics_particle_group_count"))
        SetReal(result, world->GetParticleGroupCount(LooseInt(argc, args, 0)));
}

PHYSICS_BUILTIN(F_PhysicsParticleGroupGetData)
{
    SetReal(result, -1.0);
    CPhysicsWorld* world = WorldOrReport("physics_particle_group_get_data");
    if (world == nullptr)
        return;
    // As with the other data members, the answer stays -1 after a successful write.
    if (IBuffer* buffer = BufferArg(argc, args, 1))
        world->GetParticleGroupData(LooseInt(argc, args, 0), buffer, Bits(argc, args, 2));
}

PHYSICS_BUILTIN(F_PhysicsParticleGroupGetMass)
{
    // The template takes any callable with this shape, so each getter supplies just its reported
    // name and one world call. The slot arrives already truncated.
    GetGroupValue(result, argc, args, "physics_particle_group_get_mass",
                  [](CPhysicsWorld& world, int32_t group) { return world.GetParticleGroupMass(group); });
}

PHYSICS_BUILTIN(F_PhysicsParticleGroupGetInertia)
{
    GetGroupValue(result, argc, args, "physics_particle_group_get_inertia",
                  [](CPhysicsWorld& world, int32_t group) { return world.GetParticleGroupInertia(group); });
}

PHYSICS_BUILTIN(F_PhysicsParticleGroupGetCentreX)
{
    GetGroupValue(result, argc, args, "physics_particle_group_get_centre_x",
                  [](CPhysicsWorld& world, int32_t group) { return world.GetParticleGroupCentreX(group); });
}

PHYSICS_BUILTIN(F_PhysicsParticleGroupGetCentreY)
{
    GetGroupValue(result, argc, args, "physics_particle_group_get_centre_y",
                  [](CPhysicsWorld& world, int32_t group) { return world.GetParticleGroupCentreY(group); });
}

PHYSICS_BUILTIN(F_PhysicsParticleGroupGetVelX)
{
    GetGroupValue(result, argc, args, "physics_particle_group_get_vel_x",
                  [](CPhysicsWorld& world, int32_t group) { return world.GetParticleGroupVelX(group); });
}

PHYSICS_BUILTIN(F_PhysicsParticleGroupGetVelY)
{
    GetGroupValue(result, argc, args, "physics_particle_group_get_vel_y",
                  [](CPhysicsWorld& world, int32_t group) { return world.GetParticleGroupVelY(group); });
}

PHYSICS_BUILTIN(F_PhysicsParticleGroupGetAngVel)
{
    GetGroupValue(result, argc, args, "physics_particle_group_get_ang_vel",
                  [](CPhysicsWorld& world, int32_t group) { return world.GetParticleGroupAngVel(group); });
}

PHYSICS_BUILTIN(F_PhysicsParticleGroupGetX)
{
    GetGroupValue(result, argc, args, "physics_particle_group_get_x",
                  [](CPhysicsWorld& world, int32_t group) { return world.GetParticleGroupX(group); });
}

PHYSICS_BUILTIN(F_PhysicsParticleGroupGetY)
{
    GetGroupValue(result, argc, args, "physics_particle_group_get_y",
                  [](CPhysicsWorld& world, int32_t group) { return world.GetParticleGroupY(group); });
}

PHYSICS_BUILTIN(F_PhysicsParticleGroupGetAngle)
{
    // The angle is passed on as the world gives it, with no conversion in this layer.
    GetGroupValue(result, argc, args, "physics_particle_group_get_angle",
                  [](CPhysicsWorld& world, int32_t group) { return world.GetParticleGroupAngle(group); });
}

PHYSICS_BUILTIN(F_PhysicsParticleSetGroupFlags)
{
    if (CPhysicsWorld* world = WorldOrReport("physics_particle_set_group_flags"))
        world->SetParticleGroupFlags(LooseInt(argc, args, 0), Bits(argc, args, 1));
}

PHYSICS_BUILTIN(F_PhysicsParticleGetGroupFlags)
{
    SetReal(result, -1.0);
    // The slot is rounded here, as in F_PhysicsParticleSetGroupFlags, so a fractional slot names
    // the same group when its flags are set and read back.
    if (CPhysicsWorld* world = WorldOrReport("physics_particle_get_group_flags"))
        SetReal(result, world->GetParticleGroupFlags(LooseInt(argc, args, 0)));
}

PHYSICS_BUILTIN(F_PhysicsParticleGetMaxCount)
{
    GetSetting(result, "physics_particle_max_count", [](CPhysicsWorld& world) { return world.GetParticleMaxCount(); });
}

PHYSICS_BUILTIN(F_PhysicsParticleGetRadius)
{
    GetSetting(result, "physics_particle_radius", [](CPhysicsWorld& world) { return world.GetParticleRadius(); });
}

PHYSICS_BUILTIN(F_PhysicsParticleGetDensity)
{
    GetSetting(result, "physics_particle_density", [](CPhysicsWorld& world) { return world.GetParticleDensity(); });
}

PHYSICS_BUILTIN(F_PhysicsParticleGetDamping)
{
    GetSetting(result, "physics_particle_damping", [](CPhysicsWorld& world) { return world.GetParticleDamping(); });
}

PHYSICS_BUILTIN(F_PhysicsParticleGetGravityScale)
{
    GetSetting(result, "physics_particle_gravity_scale",
               [](CPhysicsWorld& world) { return world.GetParticleGravityScale(); });
}

PHYSICS_BUILTIN(F_PhysicsParticleSetMaxCount)
{
    // Does not go through SetSetting, which would pass the number on as a float; the maximum is a
    // rounded integer, so 99.6 becomes 100.
    if (CPhysicsWorld* world = WorldOrReport("physics_particle_set_max_count"))
        world->SetParticleMaxCount(LooseInt(argc, args, 0));
}

PHYSICS_BUILTIN(F_PhysicsParticleSetRadius)
{
    // A value that is not finite is reported inside SetSetting and the lambda is not run, so the
    // world keeps its previous radius.
    SetSetting(argc, args, "physics_particle_set_radius",
               [](CPhysicsWorld& world, float value) { world.SetParticleRadius(value); });
}

PHYSICS_BUILTIN(F_PhysicsParticleSetDensity)
{
    SetSetting(argc, args, "physics_particle_set_density",
               [](CPhysicsWorld& world, float value) { world.SetParticleDensity(value); });
}

PHYSICS_BUILTIN(F_PhysicsParticleSetDamping)
{
    SetSetting(argc, args, "physics_particle_set_damping",
               [](CPhysicsWorld& world, float value) { world.SetParticleDamping(value); });
}

PHYSICS_BUILTIN(F_PhysicsParticleSetGravityScale)
{
    SetSetting(argc, args, "physics_particle_set_gravity_scale",
               [](CPhysicsWorld& world, float value) { world.SetParticleGravityScale(value); });
}
