// What the particle module's files share: the tables, the making of one
// particle, and the spawn budget that bounds one update.
#pragma once

#include "Files/Particle/Particle_Main.h"

#include <cstddef>

/// The type table and the system table (null: a free slot).
std::vector<std::unique_ptr<ParticleType>>& Particle_TypeTable();
std::vector<std::unique_ptr<ParticleSystem>>& Particle_SystemTable();

/// Room for `extra` more particles: the slot array grows by at least 100
/// slots at a time and never shrinks.
void Particle_Reserve(ParticleSystem& system, size_t extra);
/// Appends one particle of the type at (x, y), drawing its random values in
/// the fixed order (speed, direction, orientation, life, colour at birth,
/// size, frame offset, wiggle phase).
void Particle_Make(ParticleSystem& system, int32_t typeId, const ParticleType& type, float x, float y);
/// Removes the particles of a type from every system, keeping the others'
/// order (the type is going away).
void Particle_RemoveType(int32_t typeId);

/// Particles the update in progress may still make; negative outside an
/// update (no bound). Spawning in an update takes from it.
extern int32_t ParticleSpawnBudget;
/// Takes up to n particles from the budget and answers how many may be
/// made.
int32_t Particle_TakeSpawns(int32_t n);

/// The triangle wave of every wiggle, for h in [0, 4): -1 at 0, rising to 1
/// at 2, back to -1 at 4.
inline double Particle_Triangle(double h)
{
    return (h <= 2.0 ? h : 4.0 - h) - 1.0;
}

/// The built-in effects' state goes with the types (ParticleType_FreeAll).
void Effect_ForgetTypes();
/// The effects as at start-up: no systems, no types.
void Effect_Reset();
