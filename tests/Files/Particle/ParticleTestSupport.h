// A clean particle module for each test, with the engine's generator seeded
// so every random draw is repeatable.
#pragma once

#include "Files/Code/Code_Random.h"
#include "Files/Particle/Particle_Main.h"

#include <gtest/gtest.h>

namespace particletest {

class ParticleTest : public testing::Test
{
protected:
    void SetUp() override
    {
        Particle_Init();
        Random_SetSeed(1234);
    }
    void TearDown() override { Particle_Init(); }

    /// A system and a type that lives long and stands still.
    void MakeBasics()
    {
        system = ParticleSystem_Create();
        type = ParticleType_Create();
    }

    const std::vector<Particle>& Particles() const { return ParticleSystem_Get(system)->particles; }

    int32_t system = -1;
    int32_t type = -1;
};

} // namespace particletest
