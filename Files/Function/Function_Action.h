// The action built-ins: one routine per editor action, each a thin layer
// over the instance, room, drawing, particle and other services. They act
// on self; questions answer 1 or 0; mistakes are reported non-fatally and
// the action does nothing more.
#pragma once

#include "Files/Code/Code_Value.h"

#include <cstdint>

class CInstance;

#define ACTION_BUILTIN(name)                                                                                           \
    void name([[maybe_unused]] ScriptValue* result, [[maybe_unused]] CInstance* self,                                  \
              [[maybe_unused]] CInstance* other, [[maybe_unused]] int argc, [[maybe_unused]] ScriptValue* args)

/// Number of type and emitter slots of the particle actions.
constexpr int32_t ACTION_PARTICLE_SLOTS = 16;

/// What the particle actions made: their system and the types and emitters
/// in their numbered slots.
struct ParticleActionsState
{
    /// The particle system of the particle actions, -1 until one is needed.
    int32_t ActionParticleSystem = -1;
    /// Type n and emitter n of the particle actions (-1: empty slot).
    int32_t ActionParticleTypes[ACTION_PARTICLE_SLOTS] = {-1, -1, -1, -1, -1, -1, -1, -1,
                                                          -1, -1, -1, -1, -1, -1, -1, -1};
    int32_t ActionParticleEmitters[ACTION_PARTICLE_SLOTS] = {-1, -1, -1, -1, -1, -1, -1, -1,
                                                             -1, -1, -1, -1, -1, -1, -1, -1};
};
extern ParticleActionsState ParticleActions;

/// Destroys the actions' particle system (with its emitters) and empties
/// every slot, as at start-up; the particle module frees the types. The
/// ids name the run's systems and types, which Particle_Init destroys, so
/// InitRunner calls it once per run before Particle_Init; tests call it too.
void ParticleActions_Reset();

/// The comparison of the value questions: -1, 0 or 1 of `a` against `b`;
/// false (after "Cannot compare arguments.") for values of different kinds.
bool Action_CompareValues(const ScriptValue& a, const ScriptValue& b, int32_t* order);
/// Answers `order` (of Action_CompareValues) under the operation: 1 less,
/// 2 greater, 3 less or equal, 4 greater or equal, any other equal.
bool Action_Compare(int32_t order, int32_t operation);
/// The wrap of the wrap action: past an edge in the direction of motion,
/// the instance comes back at the other side (sprite size included).
void Action_Wrap(CInstance* instance, bool horizontal, bool vertical);
/// The back colour (index 0..16) and the bar colours at 0, 50 and 100 of
/// the health bar action, as 0xBBGGRR.
uint32_t Action_HealthBackColour(int32_t index);
void Action_HealthBarColours(int32_t index, uint32_t colours[3]);

// Movement.
ACTION_BUILTIN(F_ActionSetRelative);
ACTION_BUILTIN(F_ActionMove);
ACTION_BUILTIN(F_ActionSetMotion);
ACTION_BUILTIN(F_ActionSetHSpeed);
ACTION_BUILTIN(F_ActionSetVSpeed);
ACTION_BUILTIN(F_ActionSetGravity);
ACTION_BUILTIN(F_ActionSetFriction);
ACTION_BUILTIN(F_ActionMovePoint);
ACTION_BUILTIN(F_ActionMoveTo);
ACTION_BUILTIN(F_ActionMoveStart);
ACTION_BUILTIN(F_ActionMoveRandom);
ACTION_BUILTIN(F_ActionSnap);
ACTION_BUILTIN(F_ActionWrap);
ACTION_BUILTIN(F_ActionReverseXDir);
ACTION_BUILTIN(F_ActionReverseYDir);
ACTION_BUILTIN(F_ActionMoveContact);
ACTION_BUILTIN(F_ActionBounce);
ACTION_BUILTIN(F_ActionPath);
ACTION_BUILTIN(F_ActionPathEnd);
ACTION_BUILTIN(F_ActionPathPosition);
ACTION_BUILTIN(F_ActionPathSpeed);
ACTION_BUILTIN(F_ActionLinearStep);
ACTION_BUILTIN(F_ActionPotentialStep);

// Instances.
ACTION_BUILTIN(F_ActionCreateObject);
ACTION_BUILTIN(F_ActionCreateObjectMotion);
ACTION_BUILTIN(F_ActionCreateObjectRandom);
ACTION_BUILTIN(F_ActionChangeObject);
ACTION_BUILTIN(F_ActionKillObject);
ACTION_BUILTIN(F_ActionKillPosition);

// Sprite.
ACTION_BUILTIN(F_ActionSetSprite);
ACTION_BUILTIN(F_ActionSpriteSet);
ACTION_BUILTIN(F_ActionSpriteTransform);
ACTION_BUILTIN(F_ActionSpriteColour);

// Rooms and game.
ACTION_BUILTIN(F_ActionPreviousRoom);
ACTION_BUILTIN(F_ActionNextRoom);
ACTION_BUILTIN(F_ActionCurrentRoom);
ACTION_BUILTIN(F_ActionAnotherRoom);
ACTION_BUILTIN(F_ActionIfPreviousRoom);
ACTION_BUILTIN(F_ActionIfNextRoom);
ACTION_BUILTIN(F_ActionEndGame);
ACTION_BUILTIN(F_ActionRestartGame);
ACTION_BUILTIN(F_ActionSaveGame);
ACTION_BUILTIN(F_ActionLoadGame);

// Timing and timelines.
ACTION_BUILTIN(F_ActionSetAlarm);
ACTION_BUILTIN(F_ActionSetTimeline);
ACTION_BUILTIN(F_ActionSetTimelinePosition);
ACTION_BUILTIN(F_ActionSetTimelineSpeed);
ACTION_BUILTIN(F_ActionTimelineSet);
ACTION_BUILTIN(F_ActionTimelineStart);
ACTION_BUILTIN(F_ActionTimelinePause);
ACTION_BUILTIN(F_ActionTimelineStop);

// Questions.
ACTION_BUILTIN(F_ActionIf);
ACTION_BUILTIN(F_ActionIfEmpty);
ACTION_BUILTIN(F_ActionIfCollision);
ACTION_BUILTIN(F_ActionIfObject);
ACTION_BUILTIN(F_ActionIfNumber);
ACTION_BUILTIN(F_ActionIfDice);
ACTION_BUILTIN(F_ActionIfMouse);
ACTION_BUILTIN(F_ActionIfAligned);
ACTION_BUILTIN(F_ActionIfVariable);
ACTION_BUILTIN(F_ActionIfScore);
ACTION_BUILTIN(F_ActionIfLife);
ACTION_BUILTIN(F_ActionIfHealth);

// Score, lives and health.
ACTION_BUILTIN(F_ActionSetScore);
ACTION_BUILTIN(F_ActionSetLife);
ACTION_BUILTIN(F_ActionSetHealth);
ACTION_BUILTIN(F_ActionSetCaption);
ACTION_BUILTIN(F_ActionDrawScore);
ACTION_BUILTIN(F_ActionDrawLife);
ACTION_BUILTIN(F_ActionDrawLifeImages);
ACTION_BUILTIN(F_ActionDrawHealth);
ACTION_BUILTIN(F_ActionHighscoreShow);
ACTION_BUILTIN(F_ActionHighscoreClear);

// Messages and the web.
ACTION_BUILTIN(F_ActionMessage);
ACTION_BUILTIN(F_ActionShowInfo);
ACTION_BUILTIN(F_ActionShowVideo);
ACTION_BUILTIN(F_ActionIfQuestion);
ACTION_BUILTIN(F_ActionWebpage);

// Particles.
ACTION_BUILTIN(F_ActionPartsystCreate);
ACTION_BUILTIN(F_ActionPartsystDestroy);
ACTION_BUILTIN(F_ActionPartsystClear);
ACTION_BUILTIN(F_ActionParttypeCreateOld);
ACTION_BUILTIN(F_ActionParttypeCreate);
ACTION_BUILTIN(F_ActionParttypeColour);
ACTION_BUILTIN(F_ActionParttypeLife);
ACTION_BUILTIN(F_ActionParttypeSpeed);
ACTION_BUILTIN(F_ActionParttypeGravity);
ACTION_BUILTIN(F_ActionParttypeSecondary);
ACTION_BUILTIN(F_ActionPartemitCreate);
ACTION_BUILTIN(F_ActionPartemitDestroy);
ACTION_BUILTIN(F_ActionPartemitBurst);
ACTION_BUILTIN(F_ActionPartemitStream);
ACTION_BUILTIN(F_ActionEffect);

// CD audio.
ACTION_BUILTIN(F_ActionCdPlay);
ACTION_BUILTIN(F_ActionCdStop);
ACTION_BUILTIN(F_ActionCdPause);
ACTION_BUILTIN(F_ActionCdResume);
ACTION_BUILTIN(F_ActionCdPresent);
ACTION_BUILTIN(F_ActionCdPlaying);

// Drawing.
ACTION_BUILTIN(F_ActionDrawSprite);
ACTION_BUILTIN(F_ActionDrawBackground);
ACTION_BUILTIN(F_ActionDrawText);
ACTION_BUILTIN(F_ActionDrawTextTransformed);
ACTION_BUILTIN(F_ActionDrawVariable);
ACTION_BUILTIN(F_ActionDrawRectangle);
ACTION_BUILTIN(F_ActionDrawGradientHor);
ACTION_BUILTIN(F_ActionDrawGradientVert);
ACTION_BUILTIN(F_ActionDrawEllipse);
ACTION_BUILTIN(F_ActionDrawEllipseGradient);
ACTION_BUILTIN(F_ActionDrawLine);
ACTION_BUILTIN(F_ActionDrawArrow);
ACTION_BUILTIN(F_ActionColour);
ACTION_BUILTIN(F_ActionFont);

// Sounds, window, screen and frame.
ACTION_BUILTIN(F_ActionSound);
ACTION_BUILTIN(F_ActionEndSound);
ACTION_BUILTIN(F_ActionIfSound);
ACTION_BUILTIN(F_ActionSleep);
ACTION_BUILTIN(F_ActionSnapshot);
ACTION_BUILTIN(F_ActionFullscreen);
ACTION_BUILTIN(F_ActionSetCursor);
ACTION_BUILTIN(F_ActionReplaceSprite);
ACTION_BUILTIN(F_ActionReplaceSound);
ACTION_BUILTIN(F_ActionReplaceBackground);

// Scripts, events and the kept no-ops.
ACTION_BUILTIN(F_ActionExecuteScript);
ACTION_BUILTIN(F_ActionInherited);
ACTION_BUILTIN(F_ActionNothing);
