// Particle types, systems and emitters: the records, the two tables that
// name them by index, every setter, the making of particles and the
// emitters' bursts; then one update step of a system, its drawing, the
// automatic update of every system once per game step, the depth walk by
// which room drawing puts systems among the instances, the shape textures,
// and start-up and shutdown of the module.
//
// Every routine that takes an index does nothing (or answers false, 0 or -1
// as said) when the index is outside its table or names a free slot.
// Randomness comes only from the engine's generator (Code_Random.h), in the
// order the routines below state. Main thread only.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

/// Shapes of a type drawn without a sprite (pt_shape_pixel .. pt_shape_snow).
enum ParticleShape : int32_t
{
    PT_SHAPE_PIXEL = 0,
    PT_SHAPE_DISK = 1,
    PT_SHAPE_SQUARE = 2,
    PT_SHAPE_LINE = 3,
    PT_SHAPE_STAR = 4,
    PT_SHAPE_CIRCLE = 5,
    PT_SHAPE_RING = 6,
    PT_SHAPE_SPHERE = 7,
    PT_SHAPE_FLARE = 8,
    PT_SHAPE_SPARK = 9,
    PT_SHAPE_EXPLOSION = 10,
    PT_SHAPE_CLOUD = 11,
    PT_SHAPE_SMOKE = 12,
    PT_SHAPE_SNOW = 13,
};
constexpr int32_t PARTICLE_SHAPE_COUNT = 14;
/// Emitter distributions.
constexpr int32_t PS_DISTR_LINEAR = 0;
constexpr int32_t PS_DISTR_GAUSSIAN = 1;
constexpr int32_t PS_DISTR_INVGAUSSIAN = 2;
/// Emitter region shapes.
constexpr int32_t PS_SHAPE_RECTANGLE = 0;
constexpr int32_t PS_SHAPE_ELLIPSE = 1;
constexpr int32_t PS_SHAPE_DIAMOND = 2;
constexpr int32_t PS_SHAPE_LINE = 3;
/// Colour modes of a type.
enum ParticleColourMode : int32_t
{
    PARTICLE_COLOUR_ONE = 0,
    PARTICLE_COLOUR_TWO = 1,
    PARTICLE_COLOUR_THREE = 2,
    PARTICLE_COLOUR_RGB = 3,
    PARTICLE_COLOUR_HSV = 4,
    PARTICLE_COLOUR_MIX = 5,
};
/// The depth walk's answer when no automatically drawn system is left.
constexpr double PARTICLE_NO_DEPTH = -1000000000.0;
/// Most particles one update of a system may make through death, step and
/// stream spawning; a type that keeps making particles ends there.
constexpr int32_t PARTICLE_MAX_SPAWNS_PER_UPDATE = 100000;

/// How a particle looks, moves and changes over its life. Angles are
/// degrees (0 right, 90 up the screen); speeds pixels per step; lives steps;
/// colours script colours (0xBBGGRR).
struct ParticleType
{
    int32_t sprite = -1; // -1: draw the shape
    bool animate = true;
    bool stretch = false; // frames spread over the life
    bool randomFrame = false;
    int32_t shape = 0;
    float sizeMin = 1.0f, sizeMax = 1.0f, sizeIncrement = 0.0f, sizeWiggle = 0.0f;
    float scaleX = 1.0f, scaleY = 1.0f;
    int32_t lifeMin = 100, lifeMax = 100;
    int32_t deathType = 0, deathCount = 0; // count -n: one with chance 1 in n
    int32_t stepType = 0, stepCount = 0;
    float speedMin = 0.0f, speedMax = 0.0f, speedIncrement = 0.0f, speedWiggle = 0.0f;
    float directionMin = 0.0f, directionMax = 0.0f, directionIncrement = 0.0f, directionWiggle = 0.0f;
    float gravityAmount = 0.0f, gravityDirection = 270.0f;
    float orientationMin = 0.0f, orientationMax = 0.0f, orientationIncrement = 0.0f, orientationWiggle = 0.0f;
    bool orientationRelative = false;
    int32_t colourMode = PARTICLE_COLOUR_ONE;
    // Colours (modes 0, 1, 2, 5) or the ranges min, max of red, green, blue
    // (mode 3) or hue, saturation, value (mode 4), each 0..255.
    uint32_t colour[6] = {0xFFFFFF, 0xFFFFFF, 0xFFFFFF, 0, 0, 0};
    float alpha1 = 1.0f, alpha2 = 1.0f, alpha3 = 1.0f; // birth, half life, death
    bool additive = false;
};

/// One live particle: a fixed record reused slot by slot.
struct Particle
{
    bool alive = false;
    int32_t type = 0;
    int32_t age = 0, life = 0; // steps
    float x = 0.0f, y = 0.0f;
    float previousX = 0.0f, previousY = 0.0f;
    float speed = 0.0f, direction = 0.0f, orientation = 0.0f;
    uint32_t colour = 0; // script colour
    float alpha = 0.0f;
    float size = 0.0f;
    int32_t frameOffset = 0;
    int32_t wigglePhase = 0;
};

/// A region of a system that releases particles in bursts or every step.
struct ParticleEmitter
{
    bool inUse = false;
    int32_t streamCount = 0; // per step; -n: one with chance 1 in n
    float x1 = 0.0f, x2 = 0.0f, y1 = 0.0f, y2 = 0.0f;
    int32_t distribution = PS_DISTR_LINEAR;
    int32_t shape = PS_SHAPE_RECTANGLE;
    int32_t type = 0;
};

/// A set of live particles with its settings.
struct ParticleSystem
{
    // The live particles, oldest first. The vector's size is the particle
    // count; its capacity only grows (except by clearing), so a system that
    // has grown makes no allocation per update.
    std::vector<Particle> particles;
    // Emitter slots; a destroyed emitter keeps its slot, not in use.
    std::vector<ParticleEmitter> emitters;
    bool drawOldToNew = true;
    float depth = 0.0f;
    float x = 0.0f, y = 0.0f; // added to every particle when drawn
    bool automaticUpdate = true;
    bool automaticDraw = true;
};

//----------------------------------------------------------------------------
// Types

/// The first free slot of the type table, else a new one at the end; the
/// record takes the defaults.
int32_t ParticleType_Create();
/// Frees the type; every live particle of the type goes with it.
void ParticleType_Destroy(int32_t id);
bool ParticleType_Exists(int32_t id);
/// The defaults again, except colour words 4 to 6 and the additive flag.
void ParticleType_Clear(int32_t id);
/// Frees every type (and so every live particle) and the table; the
/// built-in effects' types are made again on their next use.
void ParticleType_FreeAll();
/// The record, null for a bad id (valid until the type is destroyed).
ParticleType* ParticleType_Get(int32_t id);
/// Number of type slots, free ones included.
int32_t ParticleType_SlotCount();

void ParticleType_Shape(int32_t id, int32_t shape); // also sprite -1
void ParticleType_Sprite(int32_t id, int32_t sprite, bool animate, bool stretch, bool randomFrame);
void ParticleType_Size(int32_t id, float min, float max, float increment, float wiggle);
void ParticleType_Scale(int32_t id, float x, float y);
void ParticleType_Life(int32_t id, int32_t min, int32_t max);
void ParticleType_Step(int32_t id, int32_t count, int32_t type);
void ParticleType_Death(int32_t id, int32_t count, int32_t type);
void ParticleType_Speed(int32_t id, float min, float max, float increment, float wiggle);
void ParticleType_Direction(int32_t id, float min, float max, float increment, float wiggle);
void ParticleType_Orientation(int32_t id, float min, float max, float increment, float wiggle, bool relative);
void ParticleType_Gravity(int32_t id, float amount, float direction);
void ParticleType_Colour1(int32_t id, uint32_t c1);
void ParticleType_Colour2(int32_t id, uint32_t c1, uint32_t c2);
void ParticleType_Colour3(int32_t id, uint32_t c1, uint32_t c2, uint32_t c3);
void ParticleType_ColourRGB(int32_t id, int32_t rmin, int32_t rmax, int32_t gmin, int32_t gmax, int32_t bmin,
                            int32_t bmax);
void ParticleType_ColourHSV(int32_t id, int32_t hmin, int32_t hmax, int32_t smin, int32_t smax, int32_t vmin,
                            int32_t vmax);
void ParticleType_ColourMix(int32_t id, uint32_t c1, uint32_t c2);
void ParticleType_Alpha1(int32_t id, float a);
/// Alpha at half life is the mean of the two.
void ParticleType_Alpha2(int32_t id, float a1, float a2);
void ParticleType_Alpha3(int32_t id, float a1, float a2, float a3);
void ParticleType_Blend(int32_t id, bool additive);

//----------------------------------------------------------------------------
// Systems

/// The first free slot of the system table, else a new one at the end.
int32_t ParticleSystem_Create();
void ParticleSystem_Destroy(int32_t id);
/// Destroys every system and frees the table.
void ParticleSystem_DestroyAll();
bool ParticleSystem_Exists(int32_t id);
/// No particles, no emitters, every setting at its default.
void ParticleSystem_Clear(int32_t id);
/// The record, null for a bad id (valid until the system is destroyed).
ParticleSystem* ParticleSystem_Get(int32_t id);
/// Number of system slots, free ones included.
int32_t ParticleSystem_SlotCount();

void ParticleSystem_DrawOrder(int32_t id, bool oldToNew);
void ParticleSystem_Depth(int32_t id, float depth);
void ParticleSystem_Position(int32_t id, float x, float y);
void ParticleSystem_AutomaticUpdate(int32_t id, bool on);
void ParticleSystem_AutomaticDraw(int32_t id, bool on);

/// Makes n particles of the type at (x, y). A bad system or type logs
/// "part_particles_create :: particle system does not exist!" (or "...
/// particle type does not exist!") and makes none. Draws per particle:
/// speed, direction, orientation, life, the colour at birth, size, the
/// frame offset (random-frame types only), the wiggle phase.
void ParticleSystem_CreateParticles(int32_t id, float x, float y, int32_t type, int32_t n);
/// The same, each new particle then taking the colour.
void ParticleSystem_CreateParticlesColour(int32_t id, float x, float y, int32_t type, uint32_t colour, int32_t n);
/// Removes every particle; emitters and settings stay.
void ParticleSystem_ClearParticles(int32_t id);
/// Live particles; 0 for a bad id.
int32_t ParticleSystem_ParticleCount(int32_t id);

//----------------------------------------------------------------------------
// Emitters

/// The first emitter slot not in use, else a new slot; cleared and in use.
/// -1 for a bad system.
int32_t ParticleEmitter_Create(int32_t system);
void ParticleEmitter_Destroy(int32_t system, int32_t index);
/// Removes every emitter slot.
void ParticleEmitter_DestroyAll(int32_t system);
bool ParticleEmitter_Exists(int32_t system, int32_t index);
void ParticleEmitter_Clear(int32_t system, int32_t index);
void ParticleEmitter_Region(int32_t system, int32_t index, float x1, float x2, float y1, float y2, int32_t shape,
                            int32_t distribution);
/// A bad system logs "part_emitter_stream :: particle system does not
/// exist!".
void ParticleEmitter_Stream(int32_t system, int32_t index, int32_t type, int32_t n);
/// Releases n particles of the type over the emitter's region (n = -k: one
/// particle with chance 1 in k), rejecting points outside an ellipse,
/// diamond or line region and drawing again.
void ParticleEmitter_Burst(int32_t system, int32_t index, int32_t type, int32_t n);

//----------------------------------------------------------------------------
// Randomness and colour

/// A real between min and max by distribution (linear, gaussian, inverse
/// gaussian); min when max is not above min.
double Particle_Random(double min, double max, int32_t distribution);
/// The particle's colour from its type and age.
void Particle_ComputeColour(Particle& particle, const ParticleType& type);

//----------------------------------------------------------------------------
// Update

/// One step of a system: ageing (death and step spawning), motion, change
/// of size, colour and alpha, then the emitters' streams.
void ParticleSystem_Update(int32_t id);
/// The passes of an update.
void ParticleSystem_AgeParticles(int32_t id);
void ParticleSystem_MoveParticles(int32_t id);
void ParticleSystem_ChangeParticles(int32_t id);
/// A velocity as a direction in [0, 360) and a speed; with vx and vy both 0
/// the direction stays.
void Particle_VectorToDirection(float vx, float vy, float* direction, float* speed);
/// Updates every system with automatic update set, in table order (once
/// per game step, after the end-step events).
void ParticleSystem_UpdateAll();

//----------------------------------------------------------------------------
// Drawing

/// Draws one system, its particles as shape textures or sprites.
void ParticleSystem_Draw(int32_t id);
/// The depth walk over the automatically drawn systems: the highest depth,
/// the highest strictly below `depth` (PARTICLE_NO_DEPTH when none), and
/// the drawing of those within 0.01 of a depth, in table order.
double ParticleSystem_FirstDepth();
double ParticleSystem_NextDepth(double depth);
void ParticleSystem_DrawAtDepth(double depth);

//----------------------------------------------------------------------------
// Start-up and shutdown

/// Makes the 15 shape textures: shapes 0..13 from built-in images 1..14 and
/// a white square. After the device exists.
void Particle_CreateTextures();
/// True when shape `shape` (0..13, or 14 for the white square) has its
/// texture.
bool Particle_HasShapeTexture(int32_t shape);
/// On (the default), a shape particle covers only the part of its square
/// that its picture can colour, whenever the transparent rest would leave
/// the target unchanged; off, always the whole square. The pixels are the
/// same either way; the tests compare the two.
void Particle_TrimShapes(bool on);
/// Frees every type and destroys every system (start-up).
void Particle_Init();
/// Frees everything, the shape textures included (engine shutdown).
void Particle_Shutdown();
/// Installs the effects' clearing in the room start and the depth walk in
/// room drawing (the step's automatic update, ParticleSystem_UpdateAll, is
/// the wiring's).
void Particle_InstallServices();
