// Particle types: the type table, the setters, the random values by
// distribution and the colour of a particle over its life.
#include "Files/Code/Code_Random.h"
#include "Files/Image/Image_Colour.h"
#include "Files/Particle/Particle_Internal.h"

#include <cmath>

namespace {

// 1/6 as the single-precision constant the distributions scale by.
constexpr double SIXTH = 0.1666666716337204;

// Indexed by type id, with null for destroyed types. The records are held by pointer, so a
// ParticleType* survives growth of the table but not the destruction of its type.
std::vector<std::unique_ptr<ParticleType>> g_types;

// One draw of the gaussian's x in [-3, 3), kept by rejection under
// e^(-x^2/2).
double GaussianX()
{
    for (;;) {
        const double x = (Random_Real(1.0) - 0.5) * 6.0;
        const double y = std::exp(-x * x / 2.0);
        // The curve height is the chance of keeping x: 0 gives 1, while 3 gives about 0.011. The
        // number of draws from the generator therefore varies from call to call.
        if (y > Random_Real(1.0))
            return x;
    }
}

int32_t LinearInt(uint32_t min, uint32_t max)
{
    // The cast drops the fraction, so with draws below 1 a range of 10 to 20 yields 10 to 19.
    // Equal ends yield that value itself.
    return static_cast<int32_t>(Particle_Random(static_cast<double>(min), static_cast<double>(max), PS_DISTR_LINEAR));
}

} // namespace

std::vector<std::unique_ptr<ParticleType>>& Particle_TypeTable()
{
    return g_types;
}

//----------------------------------------------------------------------------
// Types

int32_t ParticleType_Create()
{
    // Takes the lowest free slot, so ids of destroyed types are handed out again.
    size_t slot = 0;
    while (slot < g_types.size() && g_types[slot] != nullptr)
        ++slot;
    if (slot == g_types.size())
        g_types.emplace_back();
    g_types[slot] = std::make_unique<ParticleType>();
    return static_cast<int32_t>(slot);
}

ParticleType* ParticleType_Get(int32_t id)
{
    if (id < 0 || static_cast<size_t>(id) >= g_types.size())
        return nullptr;
    return g_types[static_cast<size_t>(id)].get();
}

int32_t ParticleType_SlotCount()
{
    return static_cast<int32_t>(g_types.size());
}

void ParticleType_Destroy(int32_t id)
{
    if (ParticleType_Get(id) == nullptr)
        return;
    // NOTE: live particles read their type at every update and draw; they
    // go with it, so no particle ever names a freed record (or a newer
    // type that reuses the id).
    Particle_RemoveType(id);
    g_types[static_cast<size_t>(id)].reset();
}

bool ParticleType_Exists(int32_t id)
{
    return ParticleType_Get(id) != nullptr;
}

// Resets the type in place, so its id and the particles using it remain. The last three colour
// words and the blend setting are carried over; everything else, including the colour mode,
// returns to its default.
void ParticleType_Clear(int32_t id)
{
    ParticleType* type = ParticleType_Get(id);
    if (type == nullptr)
        return;
    ParticleType cleared;
    for (int i = 3; i < 6; ++i)
        cleared.colour[i] = type->colour[i];
    cleared.additive = type->additive;
    *type = cleared;
}

void ParticleType_FreeAll()
{
    // Particles hold type ids, so they are emptied out of every system before the types go. The
    // systems themselves and their emitters stay.
    for (const auto& system : Particle_SystemTable()) {
        if (system != nullptr)
            system->particles.clear();
    }
    // With the table empty, the next type created gets id 0 again, so an id kept from before this
    // call may name a different type.
    g_types.clear();
    g_types.shrink_to_fit();
    Effect_ForgetTypes();
}

void ParticleType_Shape(int32_t id, int32_t shape)
{
    if (ParticleType* type = ParticleType_Get(id)) {
        type->shape = shape;
        // Choosing a shape drops any sprite set earlier. ParticleType_Sprite leaves the shape
        // number alone, so of the two the order of calls matters.
        type->sprite = -1;
    }
}

void ParticleType_Sprite(int32_t id, int32_t sprite, bool animate, bool stretch, bool randomFrame)
{
    if (ParticleType* type = ParticleType_Get(id)) {
        type->sprite = sprite;
        type->animate = animate;
        type->stretch = stretch;
        type->randomFrame = randomFrame;
    }
}

void ParticleType_Size(int32_t id, float min, float max, float increment, float wiggle)
{
    if (ParticleType* type = ParticleType_Get(id)) {
        type->sizeMin = min;
        type->sizeMax = max;
        type->sizeIncrement = increment;
        type->sizeWiggle = wiggle;
    }
}

void ParticleType_Scale(int32_t id, float x, float y)
{
    if (ParticleType* type = ParticleType_Get(id)) {
        type->scaleX = x;
        type->scaleY = y;
    }
}

void ParticleType_Life(int32_t id, int32_t min, int32_t max)
{
    if (ParticleType* type = ParticleType_Get(id)) {
        // Particle_Make draws one life from this range for each particle, and a result of zero or
        // less makes Particle_ComputeColour treat the particle as newborn at any age.
        type->lifeMin = min;
        type->lifeMax = max;
    }
}

void ParticleType_Step(int32_t id, int32_t count, int32_t stepType)
{
    if (ParticleType* type = ParticleType_Get(id)) {
        type->stepCount = count;
        type->stepType = stepType;
    }
}

void ParticleType_Death(int32_t id, int32_t count, int32_t deathType)
{
    if (ParticleType* type = ParticleType_Get(id)) {
        type->deathCount = count;
        type->deathType = deathType;
    }
}

void ParticleType_Speed(int32_t id, float min, float max, float increment, float wiggle)
{
    if (ParticleType* type = ParticleType_Get(id)) {
        type->speedMin = min;
        type->speedMax = max;
        type->speedIncrement = increment;
        type->speedWiggle = wiggle;
    }
}

void ParticleType_Direction(int32_t id, float min, float max, float increment, float wiggle)
{
    if (ParticleType* type = ParticleType_Get(id)) {
        type->directionMin = min;
        type->directionMax = max;
        type->directionIncrement = increment;
        type->directionWiggle = wiggle;
    }
}

void ParticleType_Orientation(int32_t id, float min, float max, float increment, float wiggle, bool relative)
{
    if (ParticleType* type = ParticleType_Get(id)) {
        type->orientationMin = min;
        type->orientationMax = max;
        type->orientationIncrement = increment;
        type->orientationWiggle = wiggle;
        type->orientationRelative = relative;
    }
}

void ParticleType_Gravity(int32_t id, float amount, float direction)
{
    if (ParticleType* type = ParticleType_Get(id)) {
        type->gravityAmount = amount;
        type->gravityDirection = direction;
    }
}

void ParticleType_Colour1(int32_t id, uint32_t c1)
{
    if (ParticleType* type = ParticleType_Get(id)) {
        // The mode decides how the colour words are read: as whole colours, or as the ends of
        // ranges in RGB and HSV. Each setter writes the mode together with the words that mode
        // uses, and words beyond those keep their old values.
        type->colourMode = PARTICLE_COLOUR_ONE;
        type->colour[0] = c1;
    }
}

void ParticleType_Colour2(int32_t id, uint32_t c1, uint32_t c2)
{
    if (ParticleType* type = ParticleType_Get(id)) {
        type->colourMode = PARTICLE_COLOUR_TWO;
        type->colour[0] = c1;
        type->colour[1] = c2;
    }
}

void ParticleType_Colour3(int32_t id, uint32_t c1, uint32_t c2, uint32_t c3)
{
    if (ParticleType* type = ParticleType_Get(id)) {
        type->colourMode = PARTICLE_COLOUR_THREE;
        type->colour[0] = c1;
        type->colour[1] = c2;
        type->colour[2] = c3;
    }
}

namespace {

// Stores three minimum and maximum pairs in the order Particle_ComputeColour reads them: words 0
// and 1 for the first channel, 2 and 3 for the second, 4 and 5 for the third.
void SetRanges(int32_t id, int32_t mode, const int32_t (&words)[6])
{
    if (ParticleType* type = ParticleType_Get(id)) {
        type->colourMode = mode;
        for (int i = 0; i < 6; ++i)
            type->colour[i] = static_cast<uint32_t>(words[i]);
    }
}

} // namespace

void ParticleType_ColourRGB(int32_t id, int32_t rmin, int32_t rmax, int32_t gmin, int32_t gmax, int32_t bmin,
                            int32_t bmax)
{
    SetRanges(id, PARTICLE_COLOUR_RGB, {rmin, rmax, gmin, gmax, bmin, bmax});
}

void ParticleType_ColourHSV(int32_t id, int32_t hmin, int32_t hmax, int32_t smin, int32_t smax, int32_t vmin,
                            int32_t vmax)
{
    SetRanges(id, PARTICLE_COLOUR_HSV, {hmin, hmax, smin, smax, vmin, vmax});
}

void ParticleType_ColourMix(int32_t id, uint32_t c1, uint32_t c2)
{
    if (ParticleType* type = ParticleType_Get(id)) {
        type->colourMode = PARTICLE_COLOUR_MIX;
        type->colour[0] = c1;
        type->colour[1] = c2;
    }
}

void ParticleType_Alpha1(int32_t id, float a)
{
    ParticleType_Alpha3(id, a, a, a);
}

void ParticleType_Alpha2(int32_t id, float a1, float a2)
{
    // The middle value is the average of the two ends, so 1 and 0 give 1, 0.5, 0, which is an even
    // fade.
    ParticleType_Alpha3(id, a1, (a1 + a2) * 0.5f, a2);
}

void ParticleType_Alpha3(int32_t id, float a1, float a2, float a3)
{
    if (ParticleType* type = ParticleType_Get(id)) {
        type->alpha1 = a1;
        type->alpha2 = a2;
        type->alpha3 = a3;
    }
}

void ParticleType_Blend(int32_t id, bool additive)
{
    if (ParticleType* type = ParticleType_Get(id))
        type->additive = additive;
}

//----------------------------------------------------------------------------
// Randomness and colour

double Particle_Random(double min, double max, int32_t distribution)
{
    const double d = max - min;
    // An empty or reversed range returns min without touching the generator, so 20 to 10 gives 20.
    // Written as a negated test, it also catches a NaN difference. Giving a fixed setting a real
    // range adds draws and shifts all later random values.
    if (!(d > 0.0))
        return min;
    switch (distribution) {
    case PS_DISTR_GAUSSIAN:
        // Moves x from -3..3 to 0..6 and scales it to the range, so results gather in the middle:
        // x = 0 gives the midpoint.
        return min + (GaussianX() + 3.0) * SIXTH * d;
    case PS_DISTR_INVGAUSSIAN: {
        double x = GaussianX();
        // Wrapping the negative half moves the peak to both ends. On a range of 0 to 1, x = 0.6
        // gives 0.1, while x = -0.6 becomes 5.4 and gives 0.9.
        if (x < 0.0)
            x += 6.0;
        return min + x * SIXTH * d;
    }
    default:
        return min + Random_Real(1.0) * d;
    }
}

// Works in two phases: at age 0 every mode picks a starting colour, and later calls change it only
// in the two and three colour modes. The random modes must not draw again after birth, or
// particles would flicker.
void Particle_ComputeColour(Particle& particle, const ParticleType& type)
{
    const uint32_t* c = type.colour;
    // A life of zero or less also ends here, which keeps the divisions by life further down from
    // dividing by zero.
    if (particle.age <= 0 || particle.life <= 0) {
        switch (type.colourMode) {
        case PARTICLE_COLOUR_RGB: {
            // Each channel is drawn into its own variable because C++ does not fix the order in
            // which call arguments are evaluated; this keeps the draws in the order red, green,
            // blue.
            const int32_t red = LinearInt(c[0], c[1]);
            const int32_t green = LinearInt(c[2], c[3]);
            const int32_t blue = LinearInt(c[4], c[5]);
            particle.colour = GR_MakeColour(red, green, blue);
            break;
        }
        case PARTICLE_COLOUR_HSV: {
            // Separate variables again, so that hue is drawn first, then saturation, then value.
            const int32_t hue = LinearInt(c[0], c[1]);
            const int32_t saturation = LinearInt(c[2], c[3]);
            const int32_t value = LinearInt(c[4], c[5]);
            particle.colour = ColourHSV_ToColour(ColourHSV_Set(hue, saturation, value));
            break;
        }
        case PARTICLE_COLOUR_MIX:
            particle.colour = Colour_Merge(c[0], c[1], Random_Real(1.0));
            break;
        default:
            // Modes one, two and three all start from the first colour.
            particle.colour = c[0];
            break;
        }
        return;
    }
    if (type.colourMode == PARTICLE_COLOUR_TWO) {
        // Capped at 1, so a particle older than its life, say age 30 of 20, stays at the second
        // colour.
        const double f = std::min(static_cast<double>(particle.age) / particle.life, 1.0);
        particle.colour = Colour_Merge(c[0], c[1], f);
    } else if (type.colourMode == PARTICLE_COLOUR_THREE) {
        // Runs from 0 to 2 over the life, one unit for each pair of colours. At age 25 of 100 it
        // is 0.5, halfway from the first to the second; at age 75 it is 1.5, halfway from the
        // second to the third. Past the end of life the third colour stays.
        const double g = static_cast<double>(particle.age) * 2.0 / particle.life;
        if (g < 1.0)
            particle.colour = Colour_Merge(c[0], c[1], g);
        else if (g <= 2.0)
            particle.colour = Colour_Merge(c[1], c[2], g - 1.0);
        else
            particle.colour = c[2];
    }
}
