// One update step of a particle system (ageing with death and step
// spawning, motion, change over life, the emitters' streams) and the
// automatic update of every system once per game step.
#include "Files/Code/Code_Error.h"
#include "Files/Code/Code_Random.h"
#include "Files/Particle/Particle_Internal.h"

#include <cmath>

namespace {

constexpr double PI = 3.1415927;
constexpr double DEGREES = PI / 180.0;

// Whether a spawn rule with count n makes anything, and how many: n > 0
// makes n, -k makes one with chance 1 in k.
int32_t SpawnCount(int32_t n)
{
    if (n > 0)
        return n;
    if (n < 0) {
        const double k = -static_cast<double>(n);
        return static_cast<int32_t>(Random_Real(1.0) * k) == 0 ? 1 : 0;
    }
    return 0;
}

void Spawn(ParticleSystem& system, int32_t typeId, int32_t count, float x, float y)
{
    if (count == 0)
        return;
    const ParticleType* type = ParticleType_Get(typeId);
    const int32_t n = SpawnCount(count);
    if (type == nullptr || n == 0)
        return;
    const int32_t granted = Particle_TakeSpawns(n);
    Particle_Reserve(system, static_cast<size_t>(granted));
    for (int32_t i = 0; i < granted; ++i)
        Particle_Make(system, typeId, *type, x, y);
}

// The type of each particle in turn: particles of one type lie in runs, so
// the table is asked again only where the type changes.
class TypeRun
{
public:
    const ParticleType* Of(int32_t id)
    {
        if (id != m_id || !m_known) {
            m_id = id;
            m_type = ParticleType_Get(id);
            m_known = true;
        }
        return m_type;
    }

private:
    int32_t m_id = 0;
    bool m_known = false;
    const ParticleType* m_type = nullptr;
};

void MoveParticle(Particle& p, const ParticleType& type)
{
    p.previousX = p.x;
    p.previousY = p.y;
    p.speed += type.speedIncrement;
    if (p.speed < 0.0f)
        p.speed = 0.0f;
    p.direction += type.directionIncrement;
    p.orientation += type.orientationIncrement;
    if (type.gravityAmount != 0.0f) {
        const double g = type.gravityAmount;
        const double vx = p.speed * std::cos(p.direction * DEGREES) + g * std::cos(type.gravityDirection * DEGREES);
        const double vy = -p.speed * std::sin(p.direction * DEGREES) - g * std::sin(type.gravityDirection * DEGREES);
        Particle_VectorToDirection(static_cast<float>(vx), static_cast<float>(vy), &p.direction, &p.speed);
    }
    const int64_t age = p.age, phase = p.wigglePhase;
    const double a =
        p.direction + type.directionWiggle * Particle_Triangle(static_cast<double>((age + 3 * phase) % 24) / 6.0);
    const double s = p.speed + type.speedWiggle * Particle_Triangle(static_cast<double>((age + 4 * phase) % 20) / 5.0);
    p.x = static_cast<float>(p.x + std::cos(a * DEGREES) * s);
    p.y = static_cast<float>(p.y - std::sin(a * DEGREES) * s);
}

void ChangeParticle(Particle& p, const ParticleType& type)
{
    p.size += type.sizeIncrement;
    if (p.size < 0.0f)
        p.size = 0.0f;
    Particle_ComputeColour(p, type);
    const double r = p.life >= 1 ? static_cast<double>(p.age) * 2.0 / p.life : 1.0;
    if (r < 1.0)
        p.alpha = static_cast<float>((1.0 - r) * type.alpha1 + r * type.alpha2);
    else
        p.alpha = static_cast<float>((2.0 - r) * type.alpha2 + (r - 1.0) * type.alpha3);
}

// Runs `pass` on every particle whose type exists.
template <typename Pass> void EachParticle(int32_t id, Pass pass)
{
    ParticleSystem* system = ParticleSystem_Get(id);
    if (system == nullptr)
        return;
    TypeRun types;
    for (Particle& p : system->particles) {
        if (const ParticleType* type = types.Of(p.type))
            pass(p, *type);
    }
}

} // namespace

void ParticleSystem_AgeParticles(int32_t id)
{
    ParticleSystem* system = ParticleSystem_Get(id);
    if (system == nullptr)
        return;
    std::vector<Particle>& particles = system->particles;
    // NOTE: only the particles that lived when the pass began age in it.
    // A particle made here (at a death or a step) waits for the next
    // update, so types that make each other (A -> B -> A, or a short-lived
    // type dying into itself) cannot keep one pass going for ever.
    const size_t count = particles.size();
    TypeRun types;
    bool died = false;
    for (size_t i = 0; i < count; ++i) {
        // By index: spawning may move the array.
        Particle& p = particles[i];
        died = died || !p.alive;
        const ParticleType* type = types.Of(p.type);
        if (type == nullptr) {
            p.alive = false;
            died = true;
            continue;
        }
        ++p.age;
        const float x = p.x, y = p.y;
        if (p.age >= p.life) {
            p.alive = false;
            died = true;
            Spawn(*system, type->deathType, type->deathCount, x, y);
        } else if (type->stepCount != 0) {
            if (type->stepType == p.type)
                ReportError("Error: a particle cannot spawn another of the same type", false);
            else
                Spawn(*system, type->stepType, type->stepCount, x, y);
        }
    }
    if (died)
        std::erase_if(particles, [](const Particle& p) { return !p.alive; });
}

void ParticleSystem_MoveParticles(int32_t id)
{
    EachParticle(id, MoveParticle);
}

void ParticleSystem_ChangeParticles(int32_t id)
{
    EachParticle(id, ChangeParticle);
}

void Particle_VectorToDirection(float vx, float vy, float* direction, float* speed)
{
    double d = *direction;
    if (vx != 0.0f) {
        const double c = std::atan2(static_cast<double>(vy), static_cast<double>(vx)) * 180.0 / PI;
        d = c <= 0.0 ? -c : 360.0 - c;
    } else if (vy > 0.0f) {
        d = 270.0;
    } else if (vy < 0.0f) {
        d = 90.0;
    }
    d -= std::floor(d / 360.0) * 360.0;
    *direction = static_cast<float>(d);
    *speed = static_cast<float>(std::sqrt(static_cast<double>(vx) * vx + static_cast<double>(vy) * vy));
}

void ParticleSystem_Update(int32_t id)
{
    if (ParticleSystem_Get(id) == nullptr)
        return;
    // One budget for everything this update makes, nested calls included.
    const bool outermost = ParticleSpawnBudget < 0;
    if (outermost)
        ParticleSpawnBudget = PARTICLE_MAX_SPAWNS_PER_UPDATE;
    ParticleSystem_AgeParticles(id);
    // Motion and change in one pass: neither looks at another particle, and
    // only the change draws random numbers, in the same particle order.
    EachParticle(id, [](Particle& p, const ParticleType& type) {
        MoveParticle(p, type);
        ChangeParticle(p, type);
    });
    // Streams: a burst may not move the emitter array, but read it by index
    // all the same.
    ParticleSystem* system = ParticleSystem_Get(id);
    for (size_t i = 0; system != nullptr && i < system->emitters.size(); ++i) {
        const ParticleEmitter& emitter = system->emitters[i];
        if (emitter.inUse && emitter.streamCount != 0)
            ParticleEmitter_Burst(id, static_cast<int32_t>(i), emitter.type, emitter.streamCount);
    }
    if (outermost)
        ParticleSpawnBudget = -1;
}

void ParticleSystem_UpdateAll()
{
    // By index: a system is never made or destroyed by an update.
    for (int32_t id = 0; id < ParticleSystem_SlotCount(); ++id) {
        const ParticleSystem* system = ParticleSystem_Get(id);
        if (system != nullptr && system->automaticUpdate)
            ParticleSystem_Update(id);
    }
}
