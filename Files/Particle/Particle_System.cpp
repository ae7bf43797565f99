// Particle systems and emitters: the system table, the settings, the making
// of particles and the emitters' bursts over their regions.
#include "Files/Code/Code_Console.h"
#include "Files/Code/Code_Random.h"
#include "Files/Particle/Particle_Internal.h"

#include <algorithm>
#include <cmath>

// Systems sit in one table of owned slots, and a system's id is its slot number. The functions
// that take an id look it up first, so an unknown id changes nothing. Particles are made on two
// paths: direct creation at a point, and emitter bursts that pick a random point for each
// particle. Both check the type, reserve room once and then call Particle_Make, which draws the
// starting values from the type. Only bursts pass through Particle_TakeSpawns and so count against
// this budget, where a negative value means no limit.
int32_t ParticleSpawnBudget = -1;

namespace {

// Slots the particle array grows by at least.
constexpr size_t PARTICLE_GROWTH = 100;

// A destroyed system leaves a null slot, so the other ids keep their meaning and loops over the
// table must test for null. The records are held by pointer, so a ParticleSystem* stays valid when
// the table grows.
std::vector<std::unique_ptr<ParticleSystem>> g_systems;

// The pointer leads into the system's emitter vector, so it must not be kept across
// ParticleEmitter_Create or ParticleEmitter_DestroyAll, which may move or free the elements.
ParticleEmitter* EmitterInUse(int32_t system, int32_t index)
{
    ParticleSystem* s = ParticleSystem_Get(system);
    if (s == nullptr || index < 0 || static_cast<size_t>(index) >= s->emitters.size())
        return nullptr;
    ParticleEmitter& emitter = s->emitters[static_cast<size_t>(index)];
    return emitter.inUse ? &emitter : nullptr;
}

// Makes n particles of a type; false (and a logged line) when the system
// or the type does not exist.
bool CreateParticles(int32_t id, float x, float y, int32_t typeId, int32_t n, bool withColour, uint32_t colour)
{
    ParticleSystem* system = ParticleSystem_Get(id);
    if (system == nullptr) {
        DebugConsole->Output("part_particles_create :: particle system does not exist!\n");
        return false;
    }
    const ParticleType* type = ParticleType_Get(typeId);
    if (type == nullptr) {
        DebugConsole->Output("part_particles_create :: particle type does not exist!\n");
        return false;
    }
    // Tested after both lookups, so a missing system or type is logged even when no particles are
    // asked for. Past this point n is positive and its cast to size_t cannot wrap.
    if (n <= 0)
        return true;
    Particle_Reserve(*system, static_cast<size_t>(n));
    for (int32_t i = 0; i < n; ++i) {
        Particle_Make(*system, typeId, *type, x, y);
        // Particle_Make appends at the back, so back() is the new particle. The colour replaces
        // the one from the type, and it lasts until Particle_ComputeColour runs again in a mode
        // that recolours with age.
        if (withColour)
            system->particles.back().colour = colour;
    }
    return true;
}

// Where in the unit square the next burst particle lands: two draws of
// the distribution, drawn again until the point lies in the shape.
void BurstPoint(const ParticleEmitter& emitter, double* e, double* f)
{
    for (;;) {
        *e = Particle_Random(0.0, 1.0, emitter.distribution);
        *f = Particle_Random(0.0, 1.0, emitter.distribution);
        // A line takes both coordinates from e alone, so it is left out here: half of the time a
        // uniform e would weaken the gathering at the two ends.
        if (emitter.distribution == PS_DISTR_INVGAUSSIAN && emitter.shape != PS_SHAPE_LINE) {
            // One coordinate uniform: the points gather along the edges.
            if (Random_Real(1.0) < 0.5)
                *e = Random_Real(1.0);
            else
                *f = Random_Real(1.0);
        }
        switch (emitter.shape) {
        case PS_SHAPE_ELLIPSE:
            // The circle of radius 0.5 around the middle of the unit square, which the caller's
            // scaling stretches to an ellipse. The point (0.1, 0.1) gives 0.16 + 0.16 = 0.32,
            // above 0.25, and is drawn again.
            if ((*e - 0.5) * (*e - 0.5) + (*f - 0.5) * (*f - 0.5) <= 0.25)
                return;
            break;
        case PS_SHAPE_DIAMOND:
            // The point (0.3, 0.4) gives 0.2 + 0.1 = 0.3 and is kept; (0.1, 0.1) gives 0.8 and is
            // drawn again.
            if (std::fabs(*e - 0.5) + std::fabs(*f - 0.5) <= 0.5)
                return;
            break;
        case PS_SHAPE_LINE:
            // The diagonal from (x1, y1) to (x2, y2): the second draw only
            // advances the generator.
            *f = *e;
            return;
        default:
            return;
        }
    }
}

} // namespace

std::vector<std::unique_ptr<ParticleSystem>>& Particle_SystemTable()
{
    return g_systems;
}

// May move the whole array, so references to particles taken before the call are no longer valid.
// An empty array asked for 1 gets 100 slots, a full one of 1000 gets 1500, and a full one of 100
// asked for 500 more gets 600.
void Particle_Reserve(ParticleSystem& system, size_t extra)
{
    std::vector<Particle>& particles = system.particles;
    const size_t needed = particles.size() + extra;
    if (needed <= particles.capacity())
        return;
    // At least 100 more slots; half as many again on large arrays, so that
    // a stream filling a big system copies its records a few times only.
    particles.reserve(std::max(needed, particles.capacity() + std::max(PARTICLE_GROWTH, particles.capacity() / 2)));
}

// The draws come from the shared generator in a fixed order, so reordering these lines changes
// what a given seed produces. The caller must pass the type record that belongs to typeId, as only
// the number is stored in the particle.
void Particle_Make(ParticleSystem& system, int32_t typeId, const ParticleType& type, float x, float y)
{
    // Growing here keeps the steps of Particle_Reserve instead of leaving the growth to
    // emplace_back.
    if (system.particles.size() == system.particles.capacity())
        Particle_Reserve(system, 1);
    Particle& p = system.particles.emplace_back();
    p.alive = true;
    p.type = typeId;
    p.x = p.previousX = x;
    p.y = p.previousY = y;
    p.speed = static_cast<float>(Particle_Random(type.speedMin, type.speedMax, PS_DISTR_LINEAR));
    p.direction = static_cast<float>(Particle_Random(type.directionMin, type.directionMax, PS_DISTR_LINEAR));
    p.orientation = static_cast<float>(Particle_Random(type.orientationMin, type.orientationMax, PS_DISTR_LINEAR));
    p.life = static_cast<int32_t>(Particle_Random(type.lifeMin, type.lifeMax, PS_DISTR_LINEAR));
    // Age and life must be set before the colour is computed: age 0 selects the branch that picks
    // a starting colour.
    p.age = 0;
    Particle_ComputeColour(p, type);
    p.alpha = type.alpha1;
    p.size = static_cast<float>(Particle_Random(type.sizeMin, type.sizeMax, PS_DISTR_LINEAR));
    p.frameOffset = type.randomFrame ? static_cast<int32_t>(Random_IntMod(10000)) : 0;
    p.wigglePhase = static_cast<int32_t>(Random_IntMod(100000));
}

// Keeps the order of the remaining particles in each system, so older ones still come before newer
// ones.
void Particle_RemoveType(int32_t typeId)
{
    for (const auto& system : g_systems) {
        if (system == nullptr)
            continue;
        std::erase_if(system->particles, [typeId](const Particle& p) { return p.type == typeId; });
    }
}

// Grants up to n particles and charges them to the budget. With 10 left, a request for 25 gets 10
// and the next gets 0. The grant never exceeds the budget, so a limited budget stops at 0 and
// cannot slip below it, which would mean no limit.
int32_t Particle_TakeSpawns(int32_t n)
{
    if (n <= 0)
        return 0;
    if (ParticleSpawnBudget < 0)
        return n;
    const int32_t granted = std::min(n, ParticleSpawnBudget);
    ParticleSpawnBudget -= granted;
    return granted;
}

//----------------------------------------------------------------------------
// Systems

int32_t ParticleSystem_Create()
{
    // The lowest free slot is taken, so the id of a destroyed system can come back for a new one.
    size_t slot = 0;
    while (slot < g_systems.size() && g_systems[slot] != nullptr)
        ++slot;
    if (slot == g_systems.size())
        g_systems.emplace_back();
    g_systems[slot] = std::make_unique<ParticleSystem>();
    return static_cast<int32_t>(slot);
}

ParticleSystem* ParticleSystem_Get(int32_t id)
{
    if (id < 0 || static_cast<size_t>(id) >= g_systems.size())
        return nullptr;
    return g_systems[static_cast<size_t>(id)].get();
}

int32_t ParticleSystem_SlotCount()
{
    return static_cast<int32_t>(g_systems.size());
}

void ParticleSystem_Destroy(int32_t id)
{
    if (ParticleSystem_Get(id) != nullptr)
        g_systems[static_cast<size_t>(id)].reset();
}

void ParticleSystem_DestroyAll()
{
    g_systems.clear();
    g_systems.shrink_to_fit();
}

bool ParticleSystem_Exists(int32_t id)
{
    return ParticleSystem_Get(id) != nullptr;
}

void ParticleSystem_Clear(int32_t id)
{
    // Replaces the whole record, so particles and emitters go together with the settings, while
    // the id stays in use.
    if (ParticleSystem* system = ParticleSystem_Get(id))
        *system = ParticleSystem{};
}

void ParticleSystem_DrawOrder(int32_t id, bool oldToNew)
{
    if (ParticleSystem* system = ParticleSystem_Get(id))
        system->drawOldToNew = oldToNew;
}

void ParticleSystem_Depth(int32_t id, float depth)
{
    if (ParticleSystem* system = ParticleSystem_Get(id))
        system->depth = depth;
}

void ParticleSystem_Position(int32_t id, float x, float y)
{
    if (ParticleSystem* system = ParticleSystem_Get(id)) {
        system->x = x;
        system->y = y;
    }
}

void ParticleSystem_AutomaticUpdate(int32_t id, bool on)
{
    if (ParticleSystem* system = ParticleSystem_Get(id))
        system->automaticUpdate = on;
}

void ParticleSystem_AutomaticDraw(int32_t id, bool on)
{
    if (ParticleSystem* system = ParticleSystem_Get(id))
        system->automaticDraw = on;
}

void ParticleSystem_CreateParticles(int32_t id, float x, float y, int32_t type, int32_t n)
{
    CreateParticles(id, x, y, type, n, false, 0);
}

void ParticleSystem_CreateParticlesColour(int32_t id, float x, float y, int32_t type, uint32_t colour, int32_t n)
{
    // The argument order differs between the two functions: colour comes before n here and last in
    // CreateParticles.
    CreateParticles(id, x, y, type, n, true, colour);
}

void ParticleSystem_ClearParticles(int32_t id)
{
    if (ParticleSystem* system = ParticleSystem_Get(id)) {
        system->particles.clear();
        // clear() alone would keep the array's memory reserved; this asks for it to be given back.
        system->particles.shrink_to_fit();
    }
}

int32_t ParticleSystem_ParticleCount(int32_t id)
{
    const ParticleSystem* system = ParticleSystem_Get(id);
    return system != nullptr ? static_cast<int32_t>(system->particles.size()) : 0;
}

//----------------------------------------------------------------------------
// Emitters

int32_t ParticleEmitter_Create(int32_t system)
{
    ParticleSystem* s = ParticleSystem_Get(system);
    if (s == nullptr)
        return -1;
    size_t slot = 0;
    while (slot < s->emitters.size() && s->emitters[slot].inUse)
        ++slot;
    if (slot == s->emitters.size())
        s->emitters.emplace_back();
    // A destroyed emitter keeps its old settings, so a reused slot is reset before it is marked as
    // taken.
    s->emitters[slot] = ParticleEmitter{};
    s->emitters[slot].inUse = true;
    return static_cast<int32_t>(slot);
}

void ParticleEmitter_Destroy(int32_t system, int32_t index)
{
    // Only the flag changes. The element stays in place, so the indices of later emitters do not
    // shift.
    if (ParticleEmitter* emitter = EmitterInUse(system, index))
        emitter->inUse = false;
}

void ParticleEmitter_DestroyAll(int32_t system)
{
    if (ParticleSystem* s = ParticleSystem_Get(system)) {
        s->emitters.clear();
        s->emitters.shrink_to_fit();
    }
}

bool ParticleEmitter_Exists(int32_t system, int32_t index)
{
    return EmitterInUse(system, index) != nullptr;
}

void ParticleEmitter_Clear(int32_t system, int32_t index)
{
    if (ParticleEmitter* emitter = EmitterInUse(system, index)) {
        *emitter = ParticleEmitter{};
        // The assignment above overwrote the flag as well, and without this line the emitter would
        // cease to exist.
        emitter->inUse = true;
    }
}

// The region is passed as both x values and then both y values, not as two corner points.
void ParticleEmitter_Region(int32_t system, int32_t index, float x1, float x2, float y1, float y2, int32_t shape,
                            int32_t distribution)
{
    if (ParticleEmitter* emitter = EmitterInUse(system, index)) {
        emitter->x1 = x1;
        emitter->x2 = x2;
        emitter->y1 = y1;
        emitter->y2 = y2;
        emitter->shape = shape;
        emitter->distribution = distribution;
    }
}

void ParticleEmitter_Stream(int32_t system, int32_t index, int32_t type, int32_t n)
{
    ParticleSystem* s = ParticleSystem_Get(system);
    if (s == nullptr) {
        DebugConsole->Output("part_emitter_stream :: particle system does not exist!\n");
        return;
    }
    if (index < 0 || static_cast<size_t>(index) >= s->emitters.size())
        return;
    s->emitters[static_cast<size_t>(index)].streamCount = n;
    s->emitters[static_cast<size_t>(index)].type = type;
}

void ParticleEmitter_Burst(int32_t system, int32_t index, int32_t typeId, int32_t n)
{
    const ParticleEmitter* found = EmitterInUse(system, index);
    if (found == nullptr)
        return;
    if (n < 0) {
        // A negative n is a chance of one particle: -4 makes one in about a quarter of the calls.
        if (Random_IntMod(n) != 0) // modulo |n|
            return;
        n = 1;
    }
    const ParticleType* type = ParticleType_Get(typeId);
    if (type == nullptr)
        return;
    // Taken only once the emitter and type are known to exist and the chance has succeeded, so a
    // burst that makes nothing costs no budget.
    n = Particle_TakeSpawns(n);
    if (n == 0)
        return;
    ParticleSystem& s = *ParticleSystem_Get(system);
    const ParticleEmitter emitter = *found;
    Particle_Reserve(s, static_cast<size_t>(n));
    for (int32_t i = 0; i < n; ++i) {
        double e = 0.0, f = 0.0;
        BurstPoint(emitter, &e, &f);
        // Maps the unit square onto the region: x1 = 100, x2 = 200 and e = 0.25 give 125. An x2
        // below x1 works too, as the difference is then negative.
        const double x = emitter.x1 + e * (emitter.x2 - emitter.x1);
        const double y = emitter.y1 + f * (emitter.y2 - emitter.y1);
        Particle_Make(s, typeId, *type, static_cast<float>(x), static_cast<float>(y));
    }
}
