/*
 * Gives scripts access to particle types, systems, particles, emitters and effects through
 * built-ins that share one signature. Most bodies wrap the argument count and array in Args,
 * convert by position, and pass plain C++ values to the matching particle or effect function. No
 * state is kept here: objects are named by integer ids, which the create calls hand back as reals
 * and scripts pass in again. The two instance parameters are unused, so a call acts the same
 * whichever instance makes it.
 */
#include "Files/Function/Function_Particle.h"

#include "Files/Exec/Exec_LooseArgs.h"
#include "Files/Particle/Particle_Effects.h"
#include "Files/Particle/Particle_Main.h"

namespace {

// The readers of this group: rounded integer, colour, real, switch.
struct Args
{
    // Filled as {argc, args} by the built-ins, so the order of these two fields matters. The array
    // is borrowed for the length of the call, and the count goes with each read so that a missing
    // argument can be told from a present one.
    int argc;
    const ScriptValue* args;
    // Rounding rather than truncating keeps an id intact after script arithmetic: 2.9999 reads as
    // 3. Because halves go to even, 2.5 gives 2 but 3.5 gives 4.
    int32_t I(int index) const { return LooseInt(argc, args, index); }
    // Reads as signed first and then wraps modulo 2^32: -1 becomes 4294967295, while 0 to
    // 2147483647 stay as they are.
    uint32_t C(int index) const { return static_cast<uint32_t>(LooseInt(argc, args, index)); }
    float R(int index) const { return LooseFloat(argc, args, index); }
    // A threshold, not a test for non-zero: 0.4 is off, 0.5 is on, and -1 is off.
    bool B(int index) const { return LooseFlag(argc, args, index); }
};

} // namespace

// The script keeps the returned real and gives it back as argument 0 of the other part_type calls,
// where I() turns it into an integer again.
void F_PartTypeCreate(ScriptValue* result, CInstance*, CInstance*, int, ScriptValue*)
{
    *result = MakeReal(ParticleType_Create());
}

// Nothing is reported back, so a script that needs to know whether an id is live has to ask
// part_type_exists.
void F_PartTypeDestroy(ScriptValue*, CInstance*, CInstance*, int argc, ScriptValue* args)
{
    const Args a{argc, args};
    ParticleType_Destroy(a.I(0));
}

void F_PartTypeExists(ScriptValue* result, CInstance*, CInstance*, int argc, ScriptValue* args)
{
    const Args a{argc, args};
    // The exists calls for types, systems and emitters all answer through SetFlagResult, so a
    // truth value has one form across the group.
    SetFlagResult(result, ParticleType_Exists(a.I(0)));
}

void F_PartTypeClear(ScriptValue*, CInstance*, CInstance*, int argc, ScriptValue* args)
{
    const Args a{argc, args};
    ParticleType_Clear(a.I(0));
}

void F_PartTypeShape(ScriptValue*, CInstance*, CInstance*, int argc, ScriptValue* args)
{
    const Args a{argc, args};
    ParticleType_Shape(a.I(0), a.I(1));
}

void F_PartTypeSprite(ScriptValue*, CInstance*, CInstance*, int argc, ScriptValue* args)
{
    const Args a{argc, args};
    // The three switches are independent; a call that stops after the second argument leaves them
    // all off, since missing ones read as 0.
    ParticleType_Sprite(a.I(0), a.I(1), a.B(2), a.B(3), a.B(4));
}

void F_PartTypeSize(ScriptValue*, CInstance*, CInstance*, int argc, ScriptValue* args)
{
    const Args a{argc, args};
    // The four reals go over in script order, with no check here on how they relate to each other.
    ParticleType_Size(a.I(0), a.R(1), a.R(2), a.R(3), a.R(4));
}

void F_PartTypeScale(ScriptValue*, CInstance*, CInstance*, int argc, ScriptValue* args)
{
    const Args a{argc, args};
    ParticleType_Scale(a.I(0), a.R(1), a.R(2));
}

void F_PartTypeLife(ScriptValue*, CInstance*, CInstance*, int argc, ScriptValue* args)
{
    const Args a{argc, args};
    // Both bounds are whole numbers by the time they arrive: 10.4 and 20.6 are passed as 10 and
    // 21.
    ParticleType_Life(a.I(0), a.I(1), a.I(2));
}

void F_PartTypeStep(ScriptValue*, CInstance*, CInstance*, int argc, ScriptValue* args)
{
    const Args a{argc, args};
    ParticleType_Step(a.I(0), a.I(1), a.I(2));
}

void F_PartTypeDeath(ScriptValue*, CInstance*, CInstance*, int argc, ScriptValue* args)
{
    const Args a{argc, args};
    ParticleType_Death(a.I(0), a.I(1), a.I(2));
}

void F_PartTypeSpeed(ScriptValue*, CInstance*, CInstance*, int argc, ScriptValue* args)
{
    const Args a{argc, args};
    ParticleType_Speed(a.I(0), a.R(1), a.R(2), a.R(3), a.R(4));
}

void F_PartTypeDirection(ScriptValue*, CInstance*, CInstance*, int argc, ScriptValue* args)
{
    const Args a{argc, args};
    ParticleType_Direction(a.I(0), a.R(1), a.R(2), a.R(3), a.R(4));
}

void F_PartTypeOrientation(ScriptValue*, CInstance*, CInstance*, int argc, ScriptValue* args)
{
    const Args a{argc, args};
    // Same layout as the direction call, with one more argument, a switch at index 5.
    ParticleType_Orientation(a.I(0), a.R(1), a.R(2), a.R(3), a.R(4), a.B(5));
}

void F_PartTypeGravity(ScriptValue*, CInstance*, CInstance*, int argc, ScriptValue* args)
{
    const Args a{argc, args};
    ParticleType_Gravity(a.I(0), a.R(1), a.R(2));
}

void F_PartTypeColourMix(ScriptValue*, CInstance*, CInstance*, int argc, ScriptValue* args)
{
    const Args a{argc, args};
    // Whole colours are read with C(); the RGB and HSV calls below take six separate integers with
    // I() instead.
    ParticleType_ColourMix(a.I(0), a.C(1), a.C(2));
}

void F_PartTypeColourRGB(ScriptValue*, CInstance*, CInstance*, int argc, ScriptValue* args)
{
    const Args a{argc, args};
    ParticleType_ColourRGB(a.I(0), a.I(1), a.I(2), a.I(3), a.I(4), a.I(5), a.I(6));
}

void F_PartTypeColourHSV(ScriptValue*, CInstance*, CInstance*, int argc, ScriptValue* args)
{
    const Args a{argc, args};
    ParticleType_ColourHSV(a.I(0), a.I(1), a.I(2), a.I(3), a.I(4), a.I(5), a.I(6));
}

void F_PartTypeColour1(ScriptValue*, CInstance*, CInstance*, int argc, ScriptValue* args)
{
    const Args a{argc, args};
    // The digit in the name is the number of colours after the id. Each count has its own target
    // function, so a colour left out is still passed, as 0.
    ParticleType_Colour1(a.I(0), a.C(1));
}

void F_PartTypeColour2(ScriptValue*, CInstance*, CInstance*, int argc, ScriptValue* args)
{
    const Args a{argc, args};
    ParticleType_Colour2(a.I(0), a.C(1), a.C(2));
}

void F_PartTypeColour3(ScriptValue*, CInstance*, CInstance*, int argc, ScriptValue* args)
{
    const Args a{argc, args};
    ParticleType_Colour3(a.I(0), a.C(1), a.C(2), a.C(3));
}

void F_PartTypeAlpha1(ScriptValue*, CInstance*, CInstance*, int argc, ScriptValue* args)
{
    const Args a{argc, args};
    // Alpha has to stay a real: read with I(), 0.5 would round to 0.
    ParticleType_Alpha1(a.I(0), a.R(1));
}

void F_PartTypeAlpha2(ScriptValue*, CInstance*, CInstance*, int argc, ScriptValue* args)
{
    const Args a{argc, args};
    ParticleType_Alpha2(a.I(0), a.R(1), a.R(2));
}

void F_PartTypeAlpha3(ScriptValue*, CInstance*, CInstance*, int argc, ScriptValue* args)
{
    const Args a{argc, args};
    ParticleType_Alpha3(a.I(0), a.R(1), a.R(2), a.R(3));
}

void F_PartTypeBlend(ScriptValue*, CInstance*, CInstance*, int argc, ScriptValue* args)
{
    const Args a{argc, args};
    ParticleType_Blend(a.I(0), a.B(1));
}

void F_PartSystemCreate(ScriptValue* result, CInstance*, CInstance*, int, ScriptValue*)
{
    *result = MakeReal(ParticleSystem_Create());
}

void F_PartSystemDestroy(ScriptValue*, CInstance*, CInstance*, int argc, ScriptValue* args)
{
    const Args a{argc, args};
    ParticleSystem_Destroy(a.I(0));
}

void F_PartSystemExists(ScriptValue* result, CInstance*, CInstance*, int argc, ScriptValue* args)
{
    const Args a{argc, args};
    SetFlagResult(result, ParticleSystem_Exists(a.I(0)));
}

void F_PartSystemClear(ScriptValue*, CInstance*, CInstance*, int argc, ScriptValue* args)
{
    const Args a{argc, args};
    ParticleSystem_Clear(a.I(0));
}

void F_PartSystemDrawOrder(ScriptValue*, CInstance*, CInstance*, int argc, ScriptValue* args)
{
    const Args a{argc, args};
    ParticleSystem_DrawOrder(a.I(0), a.B(1));
}

void F_PartSystemDepth(ScriptValue*, CInstance*, CInstance*, int argc, ScriptValue* args)
{
    const Args a{argc, args};
    // Depth keeps its fraction, so two systems can be set at 10.25 and 10.5.
    ParticleSystem_Depth(a.I(0), a.R(1));
}

void F_PartSystemPosition(ScriptValue*, CInstance*, CInstance*, int argc, ScriptValue* args)
{
    const Args a{argc, args};
    ParticleSystem_Position(a.I(0), a.R(1), a.R(2));
}

void F_PartSystemAutomaticUpdate(ScriptValue*, CInstance*, CInstance*, int argc, ScriptValue* args)
{
    const Args a{argc, args};
    ParticleSystem_AutomaticUpdate(a.I(0), a.B(1));
}

void F_PartSystemAutomaticDraw(ScriptValue*, CInstance*, CInstance*, int argc, ScriptValue* args)
{
    const Args a{argc, args};
    ParticleSystem_AutomaticDraw(a.I(0), a.B(1));
}

void F_PartSystemUpdate(ScriptValue*, CInstance*, CInstance*, int argc, ScriptValue* args)
{
    const Args a{argc, args};
    ParticleSystem_Update(a.I(0));
}

void F_PartSystemDrawit(ScriptValue*, CInstance*, CInstance*, int argc, ScriptValue* args)
{
    const Args a{argc, args};
    ParticleSystem_Draw(a.I(0));
}

void F_PartParticlesCreate(ScriptValue*, CInstance*, CInstance*, int argc, ScriptValue* args)
{
    const Args a{argc, args};
    // The position stays real while the last two values are rounded.
    ParticleSystem_CreateParticles(a.I(0), a.R(1), a.R(2), a.I(3), a.I(4));
}

void F_PartParticlesCreateColour(ScriptValue*, CInstance*, CInstance*, int argc, ScriptValue* args)
{
    const Args a{argc, args};
    // The colour sits at index 4, which moves the final integer to 5; the plain version has it at
    // 4.
    ParticleSystem_CreateParticlesColour(a.I(0), a.R(1), a.R(2), a.I(3), a.C(4), a.I(5));
}

void F_PartParticlesClear(ScriptValue*, CInstance*, CInstance*, int argc, ScriptValue* args)
{
    const Args a{argc, args};
    ParticleSystem_ClearParticles(a.I(0));
}

void F_PartParticlesCount(ScriptValue* result, CInstance*, CInstance*, int argc, ScriptValue* args)
{
    const Args a{argc, args};
    *result = MakeReal(ParticleSystem_ParticleCount(a.I(0)));
}

// Unlike the type and system creators, this one needs an id as its argument.
void F_PartEmitterCreate(ScriptValue* result, CInstance*, CInstance*, int argc, ScriptValue* args)
{
    const Args a{argc, args};
    *result = MakeReal(ParticleEmitter_Create(a.I(0)));
}

void F_PartEmitterDestroy(ScriptValue*, CInstance*, CInstance*, int argc, ScriptValue* args)
{
    const Args a{argc, args};
    // Calls on a single emitter pass two ids, whereas destroy_all passes just the first of them.
    ParticleEmitter_Destroy(a.I(0), a.I(1));
}

void F_PartEmitterDestroyAll(ScriptValue*, CInstance*, CInstance*, int argc, ScriptValue* args)
{
    const Args a{argc, args};
    ParticleEmitter_DestroyAll(a.I(0));
}

void F_PartEmitterExists(ScriptValue* result, CInstance*, CInstance*, int argc, ScriptValue* args)
{
    const Args a{argc, args};
    SetFlagResult(result, ParticleEmitter_Exists(a.I(0), a.I(1)));
}

void F_PartEmitterClear(ScriptValue*, CInstance*, CInstance*, int argc, ScriptValue* args)
{
    const Args a{argc, args};
    ParticleEmitter_Clear(a.I(0), a.I(1));
}

void F_PartEmitterRegion(ScriptValue*, CInstance*, CInstance*, int argc, ScriptValue* args)
{
    const Args a{argc, args};
    // Four reals at 2 to 5 come before the two rounded codes at 6 and 7.
    ParticleEmitter_Region(a.I(0), a.I(1), a.R(2), a.R(3), a.R(4), a.R(5), a.I(6), a.I(7));
}

void F_PartEmitterBurst(ScriptValue*, CInstance*, CInstance*, int argc, ScriptValue* args)
{
    const Args a{argc, args};
    ParticleEmitter_Burst(a.I(0), a.I(1), a.I(2), a.I(3));
}

void F_PartEmitterStream(ScriptValue*, CInstance*, CInstance*, int argc, ScriptValue* args)
{
    const Args a{argc, args};
    ParticleEmitter_Stream(a.I(0), a.I(1), a.I(2), a.I(3));
}

void F_EffectCreateBelow(ScriptValue*, CInstance*, CInstance*, int argc, ScriptValue* args)
{
    const Args a{argc, args};
    // The leading true selects below and false above. The argument reading is otherwise the same
    // in both, so a change to one belongs in the other too.
    CreateEffect(true, a.I(0), a.R(1), a.R(2), a.I(3), a.C(4));
}

void F_EffectCreateAbove(ScriptValue*, CInstance*, CInstance*, int argc, ScriptValue* args)
{
    const Args a{argc, args};
    CreateEffect(false, a.I(0), a.R(1), a.R(2), a.I(3), a.C(4));
}

void F_EffectClear(ScriptValue*, CInstance*, CInstance*, int, ScriptValue*)
{
    Effect_Clear();
}
