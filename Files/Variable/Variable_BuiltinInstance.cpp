// The instance's built-in variables: position and motion, identity,
// alarms, flags and depth, the bounding box, sprite and image, path
// following and the timeline. Each reads or writes the instance passed as
// self; without one the read or write fails.
//
// Setters narrow the assigned number to single precision first, as the
// fields are; integer fields then round it to the nearest whole number
// (halves to even).
#include "Files/Variable/Variable_Builtin.h"

#include "Files/Object/InstanceRegistry_State.h"
#include "Files/Object/Instance_Class.h"
#include "Files/Object/Instance_Main.h"
#include "Files/Sprite/Sprite_Services.h"
#include "Files/Variable/Variable_BuiltinInternal.h"
#include "Platform/Maths.h"

#include <cmath>

namespace {

// An assigned number as the instance stores it.
float Narrowed(double number)
{
    return static_cast<float>(number);
}

int32_t NarrowedInt(double number)
{
    return RoundToInt32(static_cast<float>(number));
}

void StoreNumber(float* field, double number)
{
    *field = Narrowed(number);
}

void StoreNumber(int32_t* field, double number)
{
    *field = NarrowedInt(number);
}

// solid, visible and persistent: set by any rounded value but 0, so -1
// sets them and 0.4 clears them.
void StoreNumber(bool* field, double number)
{
    *field = std::nearbyint(Narrowed(number)) != 0.0f;
}

// A field of self read as a number.
template <auto Field> bool GV_Field(CInstance* self, int32_t, ScriptValue* out)
{
    if (self == nullptr)
        return false;
    SetRealResult(out, static_cast<double>(self->*Field));
    return true;
}

// A value of self read through its CInstance getter.
template <auto Get> bool GV_Get(CInstance* self, int32_t, ScriptValue* out)
{
    if (self == nullptr)
        return false;
    SetRealResult(out, static_cast<double>((self->*Get)()));
    return true;
}

// A field of self stored without anything else happening.
template <auto Field> bool SV_Field(CInstance* self, int32_t, ScriptValue* value)
{
    double number;
    if (!AssignedReal(value, SV_Field<Field>, &number) || self == nullptr)
        return false;
    StoreNumber(&(self->*Field), number);
    return true;
}

// Hands an assigned number to a CInstance setter in the form it takes.
void Apply(CInstance* self, void (CInstance::*set)(float), double number)
{
    (self->*set)(Narrowed(number));
}

void Apply(CInstance* self, void (CInstance::*set)(int32_t), double number)
{
    (self->*set)(NarrowedInt(number));
}

void Apply(CInstance* self, void (CInstance::*set)(bool), double number)
{
    bool flag;
    StoreNumber(&flag, number);
    (self->*set)(flag);
}

// A field of self written through its CInstance setter (which marks the
// bounding box, recomputes the coupled motion values or clamps).
template <auto Set> bool SV_Through(CInstance* self, int32_t, ScriptValue* value)
{
    double number;
    if (!AssignedReal(value, SV_Through<Set>, &number) || self == nullptr)
        return false;
    Apply(self, Set, number);
    return true;
}

// ---------------------------------------------------------------------------
// Position and motion
// ---------------------------------------------------------------------------

bool SV_X(CInstance* self, int32_t, ScriptValue* value)
{
    double number;
    if (!AssignedReal(value, SV_X, &number) || self == nullptr)
        return false;
    self->SetPosition(Narrowed(number), self->y);
    return true;
}

bool SV_Y(CInstance* self, int32_t, ScriptValue* value)
{
    double number;
    if (!AssignedReal(value, SV_Y, &number) || self == nullptr)
        return false;
    self->SetPosition(self->x, Narrowed(number));
    return true;
}

// ---------------------------------------------------------------------------
// Identity, alarms, flags and depth
// ---------------------------------------------------------------------------

// Alarms 0..11; any other index, no index included, is alarm 0.
int32_t AlarmIndex(int32_t index)
{
    return (index < 0 || index >= INSTANCE_ALARM_COUNT) ? 0 : index;
}

bool GV_Alarm(CInstance* self, int32_t index, ScriptValue* out)
{
    if (self == nullptr)
        return false;
    SetRealResult(out, self->GetAlarm(AlarmIndex(index)));
    return true;
}

bool SV_Alarm(CInstance* self, int32_t index, ScriptValue* value)
{
    double number;
    if (!AssignedReal(value, SV_Alarm, &number) || self == nullptr)
        return false;
    self->SetAlarm(AlarmIndex(index), NarrowedInt(number));
    return true;
}

// The active chain is re-sorted by UpdateActiveLists, never while an event
// pass walks it.
bool SV_Depth(CInstance* self, int32_t, ScriptValue* value)
{
    double number;
    if (!AssignedReal(value, SV_Depth, &number) || self == nullptr)
        return false;
    float depth = Narrowed(number);
    if (depth != self->depth) {
        self->depth = depth;
        InstanceRegistry.DepthChangeList.Add(self);
    }
    return true;
}

// A side of the bounding box, recomputed first when it is out of date.
template <int32_t CInstance::*Side> bool GV_BoundingBox(CInstance* self, int32_t, ScriptValue* out)
{
    if (self == nullptr)
        return false;
    if (self->bboxDirty)
        self->Compute_BoundingBox();
    SetRealResult(out, self->*Side);
    return true;
}

// ---------------------------------------------------------------------------
// Sprite and image
// ---------------------------------------------------------------------------

bool GV_ImageSingle(CInstance* self, int32_t, ScriptValue* out)
{
    if (self == nullptr)
        return false;
    SetRealResult(out, self->imageSpeed == 0.0f ? self->imageIndex : -1.0f);
    return true;
}

// A negative value starts the animation; any other shows that one frame.
bool SV_ImageSingle(CInstance* self, int32_t, ScriptValue* value)
{
    double number;
    if (!AssignedReal(value, SV_ImageSingle, &number) || self == nullptr)
        return false;
    float frame = Narrowed(number);
    if (frame < 0.0f) {
        self->imageSpeed = 1.0f;
    } else {
        self->imageIndex = frame;
        self->imageSpeed = 0.0f;
    }
    return true;
}

bool GV_ImageNumber(CInstance* self, int32_t, ScriptValue* out)
{
    if (self == nullptr)
        return false;
    SetRealResult(out, self->GetImageNumber());
    return true;
}

// The sprite's width or height in pixels times the instance's scale; 0
// without a sprite.
template <bool Width> bool GV_SpriteSize(CInstance* self, int32_t, ScriptValue* out)
{
    if (self == nullptr)
        return false;
    int32_t width = 0, height = 0;
    if (!BuiltinVariableServices.spriteSize(self->spriteIndex, &width, &height))
        width = height = 0;
    float size = Width ? static_cast<float>(width) * self->imageXScale : static_cast<float>(height) * self->imageYScale;
    SetRealResult(out, size);
    return true;
}

// The sprite's origin times the instance's scale; 0 without a sprite.
template <bool X> bool GV_SpriteOffset(CInstance* self, int32_t, ScriptValue* out)
{
    if (self == nullptr)
        return false;
    SpriteMaskInfo info;
    float offset = 0.0f;
    if (Sprite_GetMaskInfo(self->spriteIndex, &info))
        offset = X ? static_cast<float>(info.originX) * self->imageXScale
                   : static_cast<float>(info.originY) * self->imageYScale;
    SetRealResult(out, offset);
    return true;
}

bool SV_ImageBlend(CInstance* self, int32_t, ScriptValue* value)
{
    double number;
    if (!AssignedReal(value, SV_ImageBlend, &number) || self == nullptr)
        return false;
    self->imageBlend = static_cast<uint32_t>(NarrowedInt(number));
    return true;
}

// ---------------------------------------------------------------------------
// Timeline
// ---------------------------------------------------------------------------

// timeline_running and timeline_loop take the ordinary flag rule (rounded
// value above 0.5), unlike solid and its kin.
template <bool CInstance::*Flag> bool SV_TimelineFlag(CInstance* self, int32_t, ScriptValue* value)
{
    double number;
    if (!AssignedReal(value, SV_TimelineFlag<Flag>, &number) || self == nullptr)
        return false;
    self->*Flag = RoundedFlag(Narrowed(number));
    return true;
}

const BuiltinVariableRow INSTANCE_ROWS[] = {
    {"x", GV_Field<&CInstance::x>, SV_X},
    {"y", GV_Field<&CInstance::y>, SV_Y},
    {"xprevious", GV_Field<&CInstance::xPrevious>, SV_Field<&CInstance::xPrevious>},
    {"yprevious", GV_Field<&CInstance::yPrevious>, SV_Field<&CInstance::yPrevious>},
    {"xstart", GV_Field<&CInstance::xStart>, SV_Field<&CInstance::xStart>},
    {"ystart", GV_Field<&CInstance::yStart>, SV_Field<&CInstance::yStart>},
    {"hspeed", GV_Field<&CInstance::hSpeed>, SV_Through<&CInstance::SetHSpeed>},
    {"vspeed", GV_Field<&CInstance::vSpeed>, SV_Through<&CInstance::SetVSpeed>},
    {"direction", GV_Get<&CInstance::GetDirection>, SV_Through<&CInstance::SetDirection>},
    {"speed", GV_Get<&CInstance::GetSpeed>, SV_Through<&CInstance::SetSpeed>},
    {"friction", GV_Field<&CInstance::friction>, SV_Field<&CInstance::friction>},
    {"gravity", GV_Field<&CInstance::gravity>, SV_Field<&CInstance::gravity>},
    {"gravity_direction", GV_Field<&CInstance::gravityDirection>, SV_Field<&CInstance::gravityDirection>},

    {"object_index", GV_Field<&CInstance::objectIndex>, nullptr},
    {"id", GV_Field<&CInstance::id>, nullptr},
    {"alarm", GV_Alarm, SV_Alarm},
    {"solid", GV_Field<&CInstance::solid>, SV_Through<&CInstance::SetSolid>},
    {"visible", GV_Field<&CInstance::visible>, SV_Field<&CInstance::visible>},
    {"persistent", GV_Field<&CInstance::persistent>, SV_Field<&CInstance::persistent>},
    {"depth", GV_Field<&CInstance::depth>, SV_Depth},
    {"bbox_left", GV_BoundingBox<&CInstance::bboxLeft>, nullptr},
    {"bbox_right", GV_BoundingBox<&CInstance::bboxRight>, nullptr},
    {"bbox_top", GV_BoundingBox<&CInstance::bboxTop>, nullptr},
    {"bbox_bottom", GV_BoundingBox<&CInstance::bboxBottom>, nullptr},

    {"sprite_index", GV_Field<&CInstance::spriteIndex>, SV_Through<&CInstance::SetSpriteIndex>},
    {"image_index", GV_Field<&CInstance::imageIndex>, SV_Field<&CInstance::imageIndex>},
    {"image_single", GV_ImageSingle, SV_ImageSingle},
    {"image_number", GV_ImageNumber, nullptr},
    {"sprite_width", GV_SpriteSize<true>, nullptr},
    {"sprite_height", GV_SpriteSize<false>, nullptr},
    {"sprite_xoffset", GV_SpriteOffset<true>, nullptr},
    {"sprite_yoffset", GV_SpriteOffset<false>, nullptr},
    {"image_xscale", GV_Field<&CInstance::imageXScale>, SV_Through<&CInstance::SetImageXScale>},
    {"image_yscale", GV_Field<&CInstance::imageYScale>, SV_Through<&CInstance::SetImageYScale>},
    {"image_angle", GV_Field<&CInstance::imageAngle>, SV_Through<&CInstance::SetImageAngle>},
    {"image_alpha", GV_Field<&CInstance::imageAlpha>, SV_Field<&CInstance::imageAlpha>},
    {"image_blend", GV_Field<&CInstance::imageBlend>, SV_ImageBlend},
    {"image_speed", GV_Field<&CInstance::imageSpeed>, SV_Field<&CInstance::imageSpeed>},
    {"mask_index", GV_Field<&CInstance::maskIndex>, SV_Through<&CInstance::SetMaskIndex>},

    {"path_index", GV_Field<&CInstance::pathIndex>, nullptr},
    {"path_position", GV_Field<&CInstance::pathPosition>, SV_Through<&CInstance::SetPathPosition>},
    {"path_positionprevious", GV_Field<&CInstance::pathPositionPrevious>,
     SV_Through<&CInstance::SetPathPositionPrevious>},
    {"path_speed", GV_Field<&CInstance::pathSpeed>, SV_Through<&CInstance::SetPathSpeed>},
    {"path_scale", GV_Field<&CInstance::pathScale>, SV_Field<&CInstance::pathScale>},
    {"path_orientation", GV_Field<&CInstance::pathOrientation>, SV_Field<&CInstance::pathOrientation>},
    {"path_endaction", GV_Field<&CInstance::pathEndAction>, SV_Field<&CInstance::pathEndAction>},

    {"timeline_index", GV_Field<&CInstance::timelineIndex>, SV_Field<&CInstance::timelineIndex>},
    {"timeline_position", GV_Field<&CInstance::timelinePosition>, SV_Field<&CInstance::timelinePosition>},
    {"timeline_speed", GV_Field<&CInstance::timelineSpeed>, SV_Field<&CInstance::timelineSpeed>},
    {"timeline_running", GV_Field<&CInstance::timelineRunning>, SV_TimelineFlag<&CInstance::timelineRunning>},
    {"timeline_loop", GV_Field<&CInstance::timelineLoop>, SV_TimelineFlag<&CInstance::timelineLoop>},
};

} // namespace

BuiltinVariableFamily InstanceVariableRows()
{
    return FamilyOf(INSTANCE_ROWS);
}
