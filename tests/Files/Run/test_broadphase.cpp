// The broadphase against the plain walk: randomised rooms of rotated and
// scaled boxes, precise masks, parents, deactivated and destroyed
// instances, queried thousands of times with the grids on and off, and
// whole steps with collision events and position_destroy played both ways
// from the same seed.
#include "Files/Command/Command_Instance.h"
#include "Files/Command/Command_Motion.h"
#include "Files/Exec/Exec_Compiled.h"
#include "Files/Object/Broadphase_State.h"
#include "Files/Object/Event_Dispatch.h"
#include "Files/Object/InstanceRegistry_State.h"
#include "Files/Object/Instance_Broadphase.h"
#include "Files/Object/Instance_Class.h"
#include "Files/Object/Instance_Main.h"
#include "Files/Object/Object_Class.h"
#include "Files/Object/Object_Hash.h"
#include "Files/Room/Room_Class.h"
#include "Files/Run/Run_Room.h"
#include "Files/Run/Run_Step.h"
#include "Files/Sprite/Sprite_Services.h"
#include "Files/Variable/Store/Variable_Names.h"
#include "Files/Variable/Variable_Access.h"
#include "Files/Variable/Variable_Builtin.h"

#include "RoomTestGame.h"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <limits>
#include <map>
#include <random>
#include <string>
#include <utility>
#include <vector>

namespace {

// Sprites.
constexpr int32_t SPR_BOX = 0;     // 16x16, origin at the corner
constexpr int32_t SPR_CENTRED = 1; // 20x12, origin in the middle, precise
constexpr int32_t SPR_DOT = 2;     // one pixel
constexpr int32_t SPR_STRIP = 3;   // a 38x6 box inside 40x8, origin off the box, precise, 3 frames
constexpr int32_t SPR_HOLLOW = 4;  // a box whose right edge lies left of its left edge
constexpr int32_t SPRITE_COUNT = 5;

// Objects.
constexpr int32_t WALL = 0;   // solid box, depth 10
constexpr int32_t MOVER = 1;  // centred precise sprite
constexpr int32_t CHILD = 2;  // child of MOVER, strip, depth -5
constexpr int32_t GRAND = 3;  // child of CHILD, dot with a centred mask
constexpr int32_t GHOST = 4;  // no sprite
constexpr int32_t HOLLOW = 5; // solid, the hollow sprite, depth 10
// The count of the objects that random creation draws from, and also the index of the controller,
// which is added behind them and so is never drawn.
constexpr int32_t OBJECTS = 6;

// The order of mixing counts: the same two values mixed in the other order generally give another
// hash.
uint64_t Mix(uint64_t hash, uint64_t value)
{
    hash ^= value + 0x9E3779B97F4A7C15ull + (hash << 6) + (hash >> 2);
    return hash;
}

// Floats go in by their bits, so a pose holding a NaN still hashes the same each time. It also
// means that 0.0 and -0.0 are different poses: both walks must pass bit-identical values.
uint64_t PoseHash(uint64_t hash, int32_t sprite, const SpritePose& pose)
{
    hash = Mix(hash, static_cast<uint64_t>(sprite));
    hash = Mix(hash, static_cast<uint64_t>(pose.frame));
    for (float value : {pose.x, pose.y, pose.xScale, pose.yScale, pose.angle})
        hash = Mix(hash, std::bit_cast<uint32_t>(value));
    for (int32_t edge : {pose.box.left, pose.box.top, pose.box.right, pose.box.bottom})
        hash = Mix(hash, static_cast<uint32_t>(edge));
    return hash;
}

// Precise answers are a hash of everything the test is given: made-up
// masks, but the same answer for the same question, so that both walks
// can be compared.
bool Answer(uint64_t hash)
{
    // Remainders 0, 1 and 2 of the division by 5 are a hit, so roughly three questions in five
    // answer yes.
    return (Mix(hash, 17) % 5) < 3;
}

// Gives the engine boxes from a table and precise answers from hashes. Each precise test starts
// its hash from a number of its own, 1 to 5, so that a point and a line asked of the same pose get
// unrelated answers.
class MaskSprites final : public ISpriteTable
{
public:
    bool GetMaskInfo(int32_t sprite, SpriteMaskInfo* info) override
    {
        // The row is the sprite number, so the order must follow the SPR_ constants. A row holds
        // the inclusive box edges, the origin, the frame count and the precise flag. For the
        // strip, 1..38 by 1..6 is 38x6; for the hollow sprite, 5..4 is a width of 0.
        static const SpriteMaskInfo MASKS[SPRITE_COUNT] = {
            {0, 0, 15, 15, 0, 0, 1, false, SPRITE_KIND_BITMAP}, {0, 0, 19, 11, 10, 6, 1, true, SPRITE_KIND_BITMAP},
            {0, 0, 0, 0, 0, 0, 1, false, SPRITE_KIND_BITMAP},   {1, 1, 38, 6, 30, -3, 3, true, SPRITE_KIND_BITMAP},
            {5, 5, 4, 4, 2, 2, 1, false, SPRITE_KIND_BITMAP},
        };
        // Also catches -1, the value for no sprite.
        if (sprite < 0 || sprite >= SPRITE_COUNT)
            return false;
        *info = MASKS[sprite];
        return true;
    }
    bool PreciseCollisionPoint(int32_t sprite, const SpritePose& pose, int32_t px, int32_t py) override
    {
        return Answer(Mix(Mix(PoseHash(1, sprite, pose), static_cast<uint32_t>(px)), static_cast<uint32_t>(py)));
    }
    bool PreciseCollisionRectangle(int32_t sprite, const SpritePose& pose, const BoundingBox& rect) override
    {
        return Answer(
            Mix(Mix(PoseHash(2, sprite, pose), static_cast<uint32_t>(rect.left)), static_cast<uint32_t>(rect.bottom)));
    }
    bool PreciseCollisionEllipse(int32_t sprite, const SpritePose& pose, const BoundingBox& rect) override
    {
        return Answer(
            Mix(Mix(PoseHash(3, sprite, pose), static_cast<uint32_t>(rect.top)), static_cast<uint32_t>(rect.right)));
    }
    // The ends are hashed in the order given, so a line asked from its other end is another
    // question. A grid query has to pass the ends just as the plain walk does.
    bool PreciseCollisionLine(int32_t sprite, const SpritePose& pose, int32_t x1, int32_t y1, int32_t x2,
                              int32_t y2) override
    {
        uint64_t hash = PoseHash(4, sprite, pose);
        for (int32_t value : {x1, y1, x2, y2})
            hash = Mix(hash, static_cast<uint32_t>(value));
        return Answer(hash);
    }
    // The hash takes a first and b second, so asking b against a may answer differently. This
    // catches a grid query that swaps the two instances of a pair.
    bool PreciseCollision(int32_t spriteA, const SpritePose& a, int32_t spriteB, const SpritePose& b) override
    {
        return Answer(PoseHash(PoseHash(5, spriteA, a), spriteB, b));
    }
};

// A run's record of the events it ran.
std::vector<std::string> g_log;
// Points to the generator of the scenario being played and is null outside PlayScenario, so the
// routines that draw must not run elsewhere. Events draw from it as they run: one event more, less
// or out of order shifts all later draws, and the logs part from there on.
std::mt19937* g_random = nullptr;

// Writes -1 for a missing instance and a place of 0,0 for a missing self. Places are rounded to
// three decimals, so a smaller difference between two runs does not show in the log.
std::string Describe(const char* what, CInstance* self, CInstance* other)
{
    char text[160];
    std::snprintf(text, sizeof text, "%s self=%d other=%d at %.3f,%.3f", what, self != nullptr ? self->id : -1,
                  other != nullptr ? other->id : -1, self != nullptr ? self->x : 0.0, self != nullptr ? self->y : 0.0);
    return text;
}

// Gives a number from 0 to below - 1. It needs below to be above zero and g_random to be set.
int32_t Draw(int32_t below)
{
    return static_cast<int32_t>((*g_random)() % static_cast<uint32_t>(below));
}

// Whether `self`, moved to (x, y), meets an active instance of the active
// chain that `counts` by the instance test: what place_free, place_empty
// and place_meeting (all) answer, though they never move the instance.
template <typename Counts> bool MeetsThere(CInstance* self, float x, float y, Counts counts)
{
    // The instance is really moved and then put back, so this is an answer by another route than
    // the place queries take, and the caller finds the instance where it was.
    const float oldX = self->x, oldY = self->y;
    self->SetPosition(x, y);
    bool met = false;
    // The flag is tested although the chain is the active one: an instance deactivated a moment
    // ago can still be linked here until the lists are updated.
    for (CInstance* other = CurrentRoom->active.first; other != nullptr && !met; other = other->next)
        met = !other->deactivated && counts(other) && self->CollisionInstance(other, true);
    self->SetPosition(oldX, oldY);
    return met;
}

// The scenario's routines: collision events that move, destroy and create,
// a destroy event that creates where it stood, and a controller's step that
// destroys and changes what lies under two points.
enum Routine
{
    WALL_HIT,
    MOVER_MEETS_MOVER,
    CHILD_HIT_HOLLOW,
    MOVER_DESTROYED,
    CONTROLLER_STEP,
    ROUTINE_COUNT,
};

// Bound to the mover's collision with a wall, so self is the mover. One hit in three shifts it by
// -20 to 19 pixels sideways and 0 to 29 upwards.
ScriptValue* WallHit(CInstance* self, CInstance* other, ScriptValue* result, int, ScriptValue**)
{
    g_log.push_back(Describe("wall", self, other));
    if (Draw(3) == 0)
        self->SetPosition(self->x + static_cast<float>(Draw(40) - 20), self->y - static_cast<float>(Draw(30)));
    // Uses the place after the possible shift. The new instance appears while collisions are still
    // being worked through, so the grids have to take it in at that moment.
    if (Draw(5) == 0)
        Command_Create(CHILD, self->x, self->y);
    return result;
}

ScriptValue* MoverMeetsMover(CInstance* self, CInstance* other, ScriptValue* result, int, ScriptValue**)
{
    g_log.push_back(Describe("mover", self, other));
    // One meeting in four destroys the other instance. Of the remaining three quarters one in
    // four, 3 in 16 overall, moves it by 24 pixels, more than the width of an unscaled mover.
    if (Draw(4) == 0)
        Command_Destroy(other);
    else if (Draw(4) == 0)
        other->SetPosition(other->x + 24.0f, other->y);
    // Asked in the middle of the collision pass, where the other one stands
    // now (moved across the grid's cells or marked for deletion a moment
    // ago): the place query answers as the instance moved there would.
    bool met = Command_PlaceMeeting(self, TARGET_ALL, other->x, other->y);
    // Holds with the grids on and off alike, since MeetsThere tests each instance itself and asks
    // no place query.
    EXPECT_EQ(met, MeetsThere(self, other->x, other->y, [](CInstance*) { return true; })) << g_log.back();
    // The answer goes into the log too, so the two runs are compared on it, and the test can count
    // that both answers came up.
    g_log.push_back(met ? "place taken" : "place free");
    return result;
}

// Draws no random number, so this event leaves the later draws where they were.
ScriptValue* ChildHitHollow(CInstance* self, CInstance* other, ScriptValue* result, int, ScriptValue**)
{
    g_log.push_back(Describe("hollow", self, other));
    self->SetHSpeed(-self->hSpeed);
    return result;
}

// Half the time a new mover appears at the very place being destroyed. Whether a position_destroy
// still under way meets it depends on the order of the walk, which is what the two runs must
// share.
ScriptValue* MoverDestroyed(CInstance* self, CInstance* other, ScriptValue* result, int, ScriptValue**)
{
    g_log.push_back(Describe("destroyed", self, other));
    if (Draw(2) == 0)
        Command_Create(MOVER, self->x, self->y);
    return result;
}

ScriptValue* ControllerStep(CInstance* self, CInstance*, ScriptValue* result, int, ScriptValue**)
{
    auto x = static_cast<float>(Draw(640)), y = static_cast<float>(Draw(480));
    // Logged before the destruction, so the "destroyed" lines it causes follow this one.
    g_log.push_back(Describe("position_destroy", self, nullptr) + " " + std::to_string(x) + "," + std::to_string(y));
    Command_PositionDestroy(x, y);
    x = static_cast<float>(Draw(640));
    y = static_cast<float>(Draw(480));
    // The change itself writes no line. A difference in whom it changed shows up in later events
    // or in the closing list of the scenario.
    Command_PositionChange(x, y, GRAND, Draw(2) == 0);
    return result;
}

// Indexed by Routine, so the rows must stand in the order of the enum.
CompiledScriptEntry g_routines[ROUTINE_COUNT] = {
    {"wall", WallHit},
    {"mover", MoverMeetsMover},
    {"hollow", ChildHitHollow},
    {"destroyed", MoverDestroyed},
    {"controller", ControllerStep},
};

// A loaded game of the six objects (and a controller for the scenarios)
// in one 640x480 room, played with the grids on or off.
class BroadphaseGame
{
public:
    // With events false, no object has an event, so no routine runs and g_random may stay null.
    // That is how the query tests use it.
    BroadphaseGame(bool broadphase, bool events)
    {
        // Set before the load and the room start, so that what these build already goes by the
        // switch.
        Broadphase.Enabled = broadphase;
        // The engine keeps a pointer to this member, which is why the destructor takes it back and
        // copying is deleted.
        Sprite_SetTable(&m_sprites);
        game.objects.resize(OBJECTS + 1);
        // Returns a reference into game.objects, so the vector must not be resized while one is in
        // use.
        auto object = [&](int32_t index, const char* name, int32_t sprite, int32_t depth) -> writer::ObjectRecord& {
            writer::ObjectRecord& record = game.objects[static_cast<size_t>(index)];
            record.name = name;
            record.sprite = sprite;
            record.depth = depth;
            return record;
        };
        object(WALL, "wall", SPR_BOX, 10).solid = true;
        object(MOVER, "mover", SPR_CENTRED, 0);
        object(CHILD, "child", SPR_STRIP, -5).parent = MOVER;
        object(GRAND, "grand", SPR_DOT, 0).parent = CHILD;
        // Grand shows the one-pixel dot but collides with the 20x12 precise sprite, so a query
        // that looked at the sprite instead of the mask would answer differently.
        game.objects[GRAND].mask = SPR_CENTRED;
        object(GHOST, "ghost", -1, 3);
        object(HOLLOW, "hollow", SPR_HOLLOW, 10).solid = true;
        object(OBJECTS, "controller", -1, 0);
        if (events) {
            // Type 4 is a collision with the object numbered second; type 1 is the destroy event.
            game.objects[MOVER].events = {
                {4, WALL, WALL_HIT, ""}, {4, MOVER, MOVER_MEETS_MOVER, ""}, {1, 0, MOVER_DESTROYED, ""}};
            game.objects[CHILD].events = {{4, HOLLOW, CHILD_HIT_HOLLOW, ""}};
            game.objects[OBJECTS].events = {{3, 0, CONTROLLER_STEP, ""}};
        }
        game.rooms.resize(1);
        game.rooms[0].width = 640;
        game.rooms[0].height = 480;
        // The routines must be in the descriptor before the load, since the events just written
        // refer to them by number.
        Descriptor.compiledRoutines = g_routines;
        Descriptor.compiledEntryCount = ROUTINE_COUNT;
        EXPECT_TRUE(game.Load());
        StartRoom(0, true);
    }

    // The body runs before the members go, so the sprite table is withdrawn while it still exists,
    // and the grids are emptied for the next world.
    ~BroadphaseGame()
    {
        Sprite_SetTable(nullptr);
        Broadphase_Reset();
    }

    BroadphaseGame(const BroadphaseGame&) = delete;
    BroadphaseGame& operator=(const BroadphaseGame&) = delete;

    test::RoomTestGame game;

private:
    MaskSprites m_sprites;
};

float Coordinate(std::mt19937& random, float low, float high)
{
    std::uniform_real_distribution<float> between(low, high);
    // Of forty draws, four give a place that is no usable number or lies far off, four lie beside
    // a cell edge and the rest are spread evenly between low and high. An edge draw for cell 2
    // gives 125 to 130, around 128.
    switch (random() % 40) {
    case 4:
    case 5:
    case 6:
    case 7:
        // Beside a cell edge of the grid.
        return static_cast<float>(64 * static_cast<int32_t>(random() % 10) - 3 + static_cast<int32_t>(random() % 6));
    // A NaN compares false with everything, so a grid that sorts places into cells by comparisons
    // must still answer as the walk does.
    case 0:
        return std::numeric_limits<float>::quiet_NaN();
    case 1:
        return std::numeric_limits<float>::infinity();
    // This one still fits in an int32_t, while 3e9 lies beyond its largest value, 2147483647.
    case 2:
        return -1e9f;
    case 3:
        return 3e9f;
    default:
        return between(random);
    }
}

float Scale(std::mt19937& random)
{
    // Three of eleven leave the size alone. The others mirror, flatten to nothing, shrink 16
    // pixels to less than one (0.03) or stretch them to 16 million (1e6), far more than one cell.
    static const float SCALES[] = {1.0f, 1.0f, 1.0f, 2.0f, 0.5f, -1.0f, -2.5f, 0.0f, 0.03f, 40.0f, 1e6f};
    return SCALES[random() % std::size(SCALES)];
}

float Angle(std::mt19937& random)
{
    // Half the instances stay unturned. The others get up to two full turns either way, so angles
    // outside 0 to 360 come up as well.
    if (random() % 2 == 0)
        return 0.0f;
    return std::uniform_real_distribution<float>(-720.0f, 720.0f)(random);
}

// Active instances come first, then the deactivated ones, each in chain order. Pick indexes this
// list, so two runs with the same seed choose the same instance only while their chains are in the
// same order.
std::vector<CInstance*> AllInstances()
{
    std::vector<CInstance*> all;
    for (const RoomInstanceList* chain : {&CurrentRoom->active, &CurrentRoom->deactivated})
        for (CInstance* instance = chain->first; instance != nullptr; instance = instance->next)
            all.push_back(instance);
    return all;
}

CInstance* Pick(std::mt19937& random)
{
    std::vector<CInstance*> all = AllInstances();
    // An empty room gives null and draws no number.
    return all.empty() ? nullptr : all[random() % all.size()];
}

void Shape(std::mt19937& random, CInstance* instance)
{
    instance->SetImageXScale(Scale(random));
    // Two in three take the x scale just set, so evenly scaled instances are the common case.
    instance->SetImageYScale(random() % 3 == 0 ? Scale(random) : instance->imageXScale);
    instance->SetImageAngle(Angle(random));
}

CInstance* CreateSomewhere(std::mt19937& random)
{
    // The range reaches 80 pixels beyond the 640x480 room on each side, so instances also stand
    // outside it and in negative cells.
    CInstance* instance = Command_Create(static_cast<int32_t>(random() % OBJECTS), Coordinate(random, -80, 720),
                                         Coordinate(random, -80, 560));
    if (instance != nullptr && random() % 3 == 0)
        Shape(random, instance);
    return instance;
}

// One change of the room, of any kind a game makes between queries.
void Mutate(std::mt19937& random)
{
    // Picked before the kind of change is known, so a number is drawn even for changes that need
    // no instance. It is null when the room is empty.
    CInstance* instance = Pick(random);
    switch (random() % 12) {
    case 0:
    case 1:
        CreateSomewhere(random);
        break;
    case 2:
        // The instance is marked and stays linked until the marked ones are deleted by the next
        // case, so queries in between must pass over it by themselves.
        Command_Destroy(instance);
        break;
    case 3:
        CurrentRoom->DeleteMarkedInstances();
        break;
    case 4:
    case 5:
        if (instance != nullptr)
            instance->SetPosition(Coordinate(random, -80, 720), Coordinate(random, -80, 560));
        break;
    case 6:
        if (instance != nullptr)
            Shape(random, instance);
        break;
    case 7:
        if (instance != nullptr) {
            // The draw less one runs from -1, no sprite, to 4, the hollow one; the same goes for
            // the mask.
            if (random() % 2 == 0)
                instance->SetSpriteIndex(static_cast<int32_t>(random() % (SPRITE_COUNT + 1)) - 1);
            else
                instance->SetMaskIndex(static_cast<int32_t>(random() % (SPRITE_COUNT + 1)) - 1);
        }
        break;
    case 8:
        if (instance != nullptr)
            Command_Change(instance, static_cast<int32_t>(random() % OBJECTS), random() % 2 == 0);
        break;
    case 9:
        if (instance != nullptr) {
            // The field is written directly, so the instance has to be put on the list of changed
            // depths by hand. Depths run from -3 to 3.
            instance->depth = static_cast<float>(static_cast<int32_t>(random() % 7) - 3);
            InstanceRegistry.DepthChangeList.Add(instance);
        }
        break;
    case 10:
        if (instance != nullptr) {
            // Toggles the state, naming the instance by its id so that no other is touched.
            if (instance->deactivated)
                Command_ActivateObject(nullptr, nullptr, instance->id);
            else
                Command_DeactivateObject(nullptr, nullptr, instance->id);
        }
        break;
    default:
        // Carries out the waiting list changes. It comes up once in twelve, so many queries run
        // while created, changed or deactivated instances are not yet in their final lists.
        UpdateActiveLists();
        break;
    }
}

// One integer can name all instances, one instance by its id or an object by its index. Half the
// draws are object indices; parents among them are worth asking because their children count too.
int32_t Target(std::mt19937& random, CInstance* self)
{
    switch (random() % 12) {
    case 0:
    case 1:
    case 2:
        return TARGET_ALL;
    case 3:
        return self != nullptr ? self->id : TARGET_SELF;
    case 4: {
        CInstance* instance = Pick(random);
        // The number is used in an empty room, where no instance has an id to give.
        return instance != nullptr ? instance->id : 123456;
    }
    case 5:
        // The game has seven objects, 0 to 6, so this names none of them and both walks must cope
        // with it.
        return 99;
    default:
        return static_cast<int32_t>(random() % OBJECTS);
    }
}

// Turns an instance into its id, with -1 for none, so that a failure prints numbers that the other
// messages use as well.
int32_t Id(CInstance* instance)
{
    return instance != nullptr ? instance->id : -1;
}

// Asks a question with the grids and then with the plain walk.
template <typename Query> void ExpectSameAnswer(Query query, const std::string& what, int* found)
{
    // The query runs twice on the same room, so it must not change anything. The switch is left
    // on, and the changes between questions are made with the grids in use.
    Broadphase.Enabled = true;
    auto withGrids = query();
    Broadphase.Enabled = false;
    auto walked = query();
    Broadphase.Enabled = true;
    EXPECT_EQ(withGrids, walked) << what;
    if (walked != decltype(walked){})
        (*found)++;
}

// In each round, up to three random changes are made, then one place and one kind of question are
// drawn and asked both ways. The changes pile up over 4000 rounds, so the grids are tested on what
// a long game leaves behind and not on a fresh room.
TEST(Broadphase, QueriesAnswerAsThePlainWalkOnRandomRooms)
{
    for (uint32_t seed : {1u, 2u, 3u}) {
        BroadphaseGame world(true, false);
        std::mt19937 random(seed);
        for (int i = 0; i < 300; i++)
            CreateSomewhere(random);
        UpdateActiveLists();

        int found = 0;
        for (int round = 0; round < 4000; round++) {
            for (int changes = static_cast<int>(random() % 4); changes > 0; changes--)
                Mutate(random);
            CInstance* self = Pick(random);
            if (self == nullptr)
                continue;
            std::string what = "seed " + std::to_string(seed) + " round " + std::to_string(round);
            float x = Coordinate(random, -80, 720), y = Coordinate(random, -80, 560);
            // One in four repeats the first coordinate, which makes rectangles and ellipses
            // without width or height and lines that run straight or shrink to a point.
            float x2 = random() % 4 == 0 ? x : Coordinate(random, -80, 720);
            float y2 = random() % 4 == 0 ? y : Coordinate(random, -80, 560);
            CInstance* other = Pick(random);
            switch (random() % 4) {
            // Moves the instance by at most 20 pixels each way and spans an area of up to 59
            // pixels from there.
            case 0:
                // A place near the instance itself, where meetings are likely.
                x = self->x + static_cast<float>(static_cast<int32_t>(random() % 41) - 20);
                y = self->y + static_cast<float>(static_cast<int32_t>(random() % 41) - 20);
                x2 = x + static_cast<float>(random() % 60);
                y2 = y + static_cast<float>(random() % 60);
                break;
            case 1:
                if (other != nullptr && other != self) {
                    // On another's box edges, or one pixel beside them, and
                    // self placed so that their edges touch or just miss.
                    other->RefreshBoundingBox();
                    // The box fields are read directly below, and a change made just before may
                    // have left them out of date.
                    self->RefreshBoundingBox();
                    // Widened to 64 bits because an edge of a far-off or huge box can lie at the
                    // limit of int32_t, where one more would overflow. A box of 100..115 gives
                    // 100, 115, 116 and 99.
                    int64_t edgesX[] = {other->bboxLeft, other->bboxRight, int64_t{other->bboxRight} + 1,
                                        int64_t{other->bboxLeft} - 1};
                    int64_t edgesY[] = {other->bboxTop, other->bboxBottom, int64_t{other->bboxBottom} + 1,
                                        int64_t{other->bboxTop} - 1};
                    x = static_cast<float>(edgesX[random() % 4]) + (random() % 2 == 0 ? 0.0f : 0.5f);
                    y = static_cast<float>(edgesY[random() % 4]) + (random() % 2 == 0 ? 0.0f : -0.5f);
                    x2 = static_cast<float>(edgesX[random() % 4]);
                    y2 = static_cast<float>(edgesY[random() % 4]);
                    if (random() % 2 == 0) {
                        // Puts the right edge of self at one pixel before the other's left edge,
                        // on it or one past it. With self ending at 50 and the other starting at
                        // 100, dx is 49, 50 or 51, so self then ends at 99, 100 or 101.
                        float dx = static_cast<float>(int64_t{other->bboxLeft} - self->bboxRight - 1 +
                                                      static_cast<int64_t>(random() % 3));
                        float dy = static_cast<float>(int64_t{other->bboxTop} - self->bboxBottom - 1 +
                                                      static_cast<int64_t>(random() % 3));
                        x = self->x + dx;
                        // Half the time only x moves, so the pair may still be apart on the other
                        // axis.
                        y = self->y + (random() % 2 == 0 ? dy : 0.0f);
                    }
                }
                break;
            // For column 1 this gives 62 to 65, the last two pixels of one cell and the first two
            // of the next.
            case 2:
                // Beside the edges of the grid's cells.
                x = static_cast<float>(64 * static_cast<int32_t>(random() % 12) - 2 +
                                       static_cast<int32_t>(random() % 4));
                y = static_cast<float>(64 * static_cast<int32_t>(random() % 9) - 2 +
                                       static_cast<int32_t>(random() % 4));
                break;
            default:
                break;
            }
            int32_t target = Target(random, self);
            // Whether masks are asked, and whether self is left out of the answer.
            bool precise = random() % 2 == 0, notMe = random() % 2 == 0;
            switch (random() % 8) {
            case 0:
                ExpectSameAnswer([&] { return Id(Command_InstancePlace(self, x, y, target)); }, what + " place",
                                 &found);
                break;
            case 1:
                ExpectSameAnswer([&] { return Command_PlaceFree(self, x, y); }, what + " free", &found);
                ExpectSameAnswer([&] { return Command_PlaceEmpty(self, x, y); }, what + " empty", &found);
                // Agreement between grids and walk would miss an error they share, so the answer
                // is also checked against really moving the instance there. Deactivated instances
                // are left out of this check.
                if (!self->deactivated) {
                    EXPECT_EQ(Command_PlaceFree(self, x, y),
                              !MeetsThere(self, x, y, [](CInstance* other) { return other->solid; }))
                        << what << " free there";
                    EXPECT_EQ(Command_PlaceEmpty(self, x, y), !MeetsThere(self, x, y, [](CInstance*) { return true; }))
                        << what << " empty there";
                    EXPECT_EQ(Command_PlaceMeeting(self, TARGET_ALL, x, y),
                              MeetsThere(self, x, y, [](CInstance*) { return true; }))
                        << what << " meeting there";
                }
                break;
            case 2:
                ExpectSameAnswer([&] { return Id(Command_InstancePosition(x, y, target)); }, what + " position",
                                 &found);
                ExpectSameAnswer([&] { return Command_PositionMeeting(x, y, target); }, what + " position meeting",
                                 &found);
                break;
            case 3:
                ExpectSameAnswer([&] { return Id(Command_CollisionPoint(self, x, y, target, precise, notMe)); },
                                 what + " point", &found);
                break;
            case 4:
                ExpectSameAnswer(
                    [&] { return Id(Command_CollisionRectangle(self, x, y, x2, y2, target, precise, notMe)); },
                    what + " rectangle", &found);
                break;
            case 5:
                ExpectSameAnswer(
                    [&] { return Id(Command_CollisionEllipse(self, x, y, x2, y2, target, precise, notMe)); },
                    what + " ellipse", &found);
                break;
            case 6:
                ExpectSameAnswer([&] { return Id(Command_CollisionLine(self, x, y, x2, y2, target, precise, notMe)); },
                                 what + " line", &found);
                break;
            default:
                ExpectSameAnswer([&] { return Command_PlaceMeeting(self, target, x, y); }, what + " meeting", &found);
                break;
            }
            // The rounds build on one another in the same room, so the first failure ends the test
            // before it causes a flood of later ones.
            if (HasFailure())
                return;
            // Every grid holds its instances where they stand.
            if (round % 50 == 0) {
                // Brings the grids up to date first, since instances changed after the last query
                // may not have been filed anew yet.
                Broadphase_Refresh();
                for (CInstance* instance = CurrentRoom->active.first; instance != nullptr; instance = instance->next) {
                    if (CurrentRoom->active.grid != nullptr) {
                        ASSERT_TRUE(CurrentRoom->active.grid->Holds(instance)) << what << " id " << instance->id;
                    }
                    // An instance can stand in several lists, linked through its own nodes, and a
                    // list may have a grid of its own. A list without one is passed over.
                    for (SLinkedNode* node = instance->listNodes; node != nullptr; node = node->nextOfInstance) {
                        if (node->list->grid != nullptr) {
                            ASSERT_TRUE(node->list->grid->Holds(instance)) << what << " id " << instance->id;
                        }
                    }
                }
            }
        }
        // The questions found things often enough to mean something.
        EXPECT_GT(found, 1000) << "seed " << seed;
    }
}

// The scenario played for some steps: every event, with its self, other
// and place, in the order it ran.
std::vector<std::string> PlayScenario(bool broadphase, uint32_t seed)
{
    g_log.clear();
    // Both runs start a generator of their own from the same seed, so they differ in nothing but
    // the switch for the grids.
    std::mt19937 random(seed);
    g_random = &random;
    {
        // The world lives in an inner block, so it is torn down while g_random still points to a
        // live generator.
        BroadphaseGame world(broadphase, true);
        Command_Create(OBJECTS, 0.0f, 0.0f);
        // Forty walls of 16 pixels make a floor across the whole 640, on the lowest 16 pixel rows
        // of the 480 high room.
        for (int i = 0; i < 40; i++)
            Command_Create(WALL, static_cast<float>(i * 16), 464.0f);
        for (int i = 0; i < 150; i++) {
            CInstance* instance = CreateSomewhere(random);
            if (instance == nullptr)
                continue;
            // Draw uses the same generator as the direct calls, through g_random. Speeds run from
            // -4 to 4.
            instance->SetHSpeed(static_cast<float>(Draw(9) - 4));
            instance->SetVSpeed(static_cast<float>(Draw(9) - 4));
            // Half the instances fall, so they keep coming down on the floor of walls.
            instance->gravity = random() % 2 == 0 ? 0.5f : 0.0f;
        }
        for (int step = 0; step < 25; step++) {
            // Marks the step in the log, which tells how far the runs agreed when a line differs.
            g_log.push_back("step " + std::to_string(step));
            DoAStep();
            if (random() % 2 == 0)
                Mutate(random);
        }
        // Lists where everything ended, deactivated instances included, so that a difference that
        // caused no event still shows.
        for (CInstance* instance : AllInstances())
            g_log.push_back(Describe("end", instance, nullptr));
    }
    g_random = nullptr;
    return g_log;
}

// The bits of each value, so that places that are not numbers compare
// equal.
std::vector<uint32_t> Bits(std::initializer_list<float> values)
{
    // Stricter than comparing floats in one more way: 0.0 and -0.0 count as different.
    std::vector<uint32_t> bits;
    for (float value : values)
        bits.push_back(std::bit_cast<uint32_t>(value));
    return bits;
}

// A plain bounce (off the solid instances or off all) asks up to four
// places near the instance of one gathering of its neighbours: it ends
// where the plain walk's bounce ends, with the same speeds, whether the
// instance stands inside others, beside them or away, and whether its
// previous place and its speeds are a few pixels off or far.
TEST(Broadphase, PlainBouncesEndAsThePlainWalksBounce)
{
    for (uint32_t seed : {4u, 5u}) {
        BroadphaseGame world(true, false);
        std::mt19937 random(seed);
        for (int i = 0; i < 300; i++)
            CreateSomewhere(random);
        UpdateActiveLists();
        // A whole number from -reach to reach, half the time with half a pixel added: for 10 that
        // is -10 to 10.5.
        auto offset = [&](int32_t reach) {
            return static_cast<float>(static_cast<int32_t>(random() % static_cast<uint32_t>(2 * reach + 1)) - reach) +
                   (random() % 2 == 0 ? 0.0f : 0.5f);
        };
        int bounced = 0;
        for (int round = 0; round < 3000; round++) {
            for (int changes = static_cast<int>(random() % 4); changes > 0; changes--)
                Mutate(random);
            CInstance* self = Pick(random);
            if (self == nullptr)
                continue;
            // One round in six puts the previous place and the speeds up to 300 pixels off,
            // several cells away; the others stay within about 10.
            int32_t reach = random() % 6 == 0 ? 300 : 10;
            float x = self->x, y = self->y;
            float xPrevious = x + offset(reach), yPrevious = y + offset(reach);
            float h = offset(reach), v = offset(reach);
            bool all = random() % 2 == 0;
            // Plays one bounce from a fixed start. Place, previous place and speeds are all set
            // again, because the play before has changed them and the second would otherwise start
            // where the first ended.
            auto play = [&](bool grids) {
                Broadphase.Enabled = grids;
                self->SetPosition(x, y);
                self->xPrevious = xPrevious;
                self->yPrevious = yPrevious;
                self->SetHSpeed(h);
                self->SetVSpeed(v);
                Command_Bounce(self, false, all);
                Broadphase.Enabled = true;
                return Bits({self->x, self->y, self->hSpeed, self->vSpeed});
            };
            // The grids play first and the walk second, so the walk's result is what stays in the
            // room for the next round.
            std::vector<uint32_t> withGrids = play(true);
            std::vector<uint32_t> walked = play(false);
            ASSERT_EQ(withGrids, walked) << "seed " << seed << " round " << round;
            // A play that ends with the place and speeds it began with is no bounce and is not
            // counted.
            if (walked != Bits({x, y, h, v}))
                bounced++;
        }
        EXPECT_GT(bounced, 300) << "seed " << seed << ": too few bounces to mean something";
    }
}

TEST(Broadphase, CollisionEventsAndPositionDestroyRunInThePlainWalksOrder)
{
    for (uint32_t seed : {11u, 12u, 13u}) {
        std::vector<std::string> withGrids = PlayScenario(true, seed);
        std::vector<std::string> walked = PlayScenario(false, seed);
        // Checked first and fatally, since the loop below indexes both logs by the length of one.
        // The loop then stops at the first line that differs.
        ASSERT_EQ(withGrids.size(), walked.size()) << "seed " << seed;
        for (size_t i = 0; i < walked.size(); i++)
            ASSERT_EQ(withGrids[i], walked[i]) << "seed " << seed << ", line " << i;
        // The logs are equal by now, so counting in one of them is enough.
        size_t collisions = 0, taken = 0, free = 0;
        for (const std::string& line : walked) {
            // Searching backwards from position 0 can match at the start of the line only, so this
            // asks whether the line begins with the word.
            collisions += line.rfind("wall", 0) == 0 || line.rfind("mover", 0) == 0 ? 1 : 0;
            taken += line == "place taken" ? 1 : 0;
            free += line == "place free" ? 1 : 0;
        }
        EXPECT_GT(collisions, 20u) << "seed " << seed << ": the scenario met too little to mean something";
        EXPECT_GT(taken, 0u) << "seed " << seed;
        EXPECT_GT(free, 0u) << "seed " << seed;
    }
}

// Compares the place queries with moving the instance itself, pixel edge by pixel edge, for boxes,
// turned and mirrored boxes, precise masks and an instance without a sprite.
TEST(Broadphase, PlaceQueriesAnswerAsTheInstanceMovedThereAtEveryEdge)
{
    BroadphaseGame world(true, false);
    Command_Create(WALL, 100.0f, 100.0f);
    CInstance* precise = Command_Create(MOVER, 300.0f, 100.0f);
    // Narrows the precise mover to half its width, so its pose differs from the unscaled one that
    // the cases use.
    precise->SetImageXScale(0.5f);
    struct Case
    {
        const char* what;
        int32_t object;
        float xScale, yScale, angle;
    };
    const Case cases[] = {
        {"box", WALL, 1.0f, 1.0f, 0.0f},          {"box mirrored", WALL, -1.0f, 1.0f, 0.0f},
        {"box turned", WALL, 1.0f, 2.0f, 30.0f},  {"precise stretched", MOVER, 2.5f, -1.0f, 0.0f},
        {"strip", CHILD, 1.0f, 1.0f, 90.0f},      {"no sprite", GHOST, 1.0f, 1.0f, 0.0f},
        {"dot, masked", GRAND, 1.0f, 1.0f, 0.0f},
    };
    for (const Case& c : cases) {
        // Stands well away from the wall and the mover, so a query that tested the present place
        // instead of the one asked would meet nothing.
        CInstance* self = Command_Create(c.object, 200.0f, 400.0f);
        self->SetImageXScale(c.xScale);
        self->SetImageYScale(c.yScale);
        self->SetImageAngle(c.angle);
        // Across the edges of the wall and of the precise mover, in half
        // pixels, along each axis.
        for (float d = -40.0f; d <= 40.0f; d += 0.5f) {
            // The lines at 104 pass through the wall's box of 100..115, one along x and one along
            // y; the other two pass over the mover in the same way.
            for (auto [x, y] : {std::pair{100.0f + d, 104.0f}, std::pair{104.0f, 100.0f + d},
                                std::pair{300.0f + d, 100.0f}, std::pair{300.0f, 100.0f + d}}) {
                std::string what = std::string(c.what) + " at " + std::to_string(x) + "," + std::to_string(y);
                bool solidThere = MeetsThere(self, x, y, [](CInstance* other) { return other->solid; });
                bool anyThere = MeetsThere(self, x, y, [](CInstance*) { return true; });
                EXPECT_EQ(Command_PlaceFree(self, x, y), !solidThere) << what;
                EXPECT_EQ(Command_PlaceEmpty(self, x, y), !anyThere) << what;
                EXPECT_EQ(Command_PlaceMeeting(self, TARGET_ALL, x, y), anyThere) << what;
                EXPECT_EQ(Id(Command_InstancePlace(self, x, y, TARGET_ALL)) != -1, anyThere) << what;
                // Checks the restoring in MeetsThere as well as the queries. It is fatal because
                // all later places would be asked from a wrong start.
                ASSERT_EQ(self->x, 200.0f) << what << ": the instance stays where it is";
                ASSERT_EQ(self->y, 400.0f) << what;
            }
        }
        // Removes the tested instance, so that the next case meets the wall and the mover but not
        // its predecessor.
        Command_Destroy(self);
    }
}

// A box nudged a little at a time stays where the grids filed it until it
// leaves its cells or the few pixels they allow: at every place the points
// just inside and just outside each of its edges answer as the box says.
TEST(Broadphase, NudgedBoxesAreFoundAtTheirEdgesOnly)
{
    BroadphaseGame world(true, false);
    CInstance* wall = Command_Create(WALL, 40.0f, 40.0f);
    // Covers 20..35 and so lies in the same 64-pixel cell as the wall at 40..55, without touching
    // it at first.
    CInstance* neighbour = Command_Create(WALL, 20.0f, 20.0f);
    struct Nudge
    {
        const char* what;
        float dx, dy, xScale;
    };
    // Moves add up from row to row, while the scale is set outright. The wall goes from 40,40 to
    // 47,48 by the third row and to 48,58 by the fifth, where its box of 58..73 reaches over the
    // cell edge at 64.
    const Nudge nudges[] = {
        {"a half pixel", 0.5f, 0.0f, 1.0f},       {"a pixel down", 0.0f, 1.0f, 1.0f},
        {"to the slack", 6.5f, 7.0f, 1.0f},       {"past the slack", 1.0f, 1.0f, 1.0f},
        {"into the next cell", 0.0f, 9.0f, 1.0f}, {"back", -9.0f, -9.0f, 1.0f},
        {"narrowed", 0.0f, 0.0f, 0.25f},          {"widened", 0.0f, 0.0f, 3.0f},
        {"mirrored", 0.0f, 0.0f, -1.0f},          {"far back", -30.0f, -30.0f, 1.0f},
    };
    for (const Nudge& nudge : nudges) {
        wall->SetPosition(wall->x + nudge.dx, wall->y + nudge.dy);
        wall->SetImageXScale(nudge.xScale);
        // The edges are read directly below, so they must match the new place and scale.
        wall->RefreshBoundingBox();
        // Edges are whole pixels and inclusive: a box of 40..55 covers 55.9 but not 56.
        auto covers = [&](float px, float py) {
            return wall->bboxLeft <= px && px < wall->bboxRight + 1.0f && wall->bboxTop <= py &&
                   py < wall->bboxBottom + 1.0f;
        };
        float middleX = (wall->bboxLeft + wall->bboxRight) / 2.0f, middleY = (wall->bboxTop + wall->bboxBottom) / 2.0f;
        std::vector<std::pair<float, float>> points;
        // Around a left edge of 40 this gives 38.5 and 39.5 outside, 40 and 40.5 inside. Around
        // the end of a box at 55 it gives 54.5 and 55.5 inside, 56 and 56.5 outside.
        for (float d : {-1.5f, -0.5f, 0.0f, 0.5f}) {
            points.push_back({static_cast<float>(wall->bboxLeft) + d, middleY});
            points.push_back({static_cast<float>(wall->bboxRight + 1) + d, middleY});
            points.push_back({middleX, static_cast<float>(wall->bboxTop) + d});
            points.push_back({middleX, static_cast<float>(wall->bboxBottom + 1) + d});
        }
        for (auto [px, py] : points) {
            std::string what = std::string(nudge.what) + " at " + std::to_string(px) + "," + std::to_string(py);
            CInstance* found = Command_InstancePosition(px, py, TARGET_ALL);
            // Outside the wall the answer may be nothing or the neighbour, so the test there is
            // that it is not the wall.
            if (covers(px, py))
                EXPECT_EQ(found, wall) << what;
            else
                EXPECT_NE(found, wall) << what;
            // Both instances are of this object, so a point in either box counts; the neighbour is
            // asked directly, without a grid.
            EXPECT_EQ(Command_PositionMeeting(px, py, WALL), covers(px, py) || neighbour->CollisionPoint(px, py, true))
                << what;
        }
        ASSERT_TRUE(CurrentRoom->active.grid->Holds(wall)) << nudge.what;
        for (SLinkedNode* node = wall->listNodes; node != nullptr; node = node->nextOfInstance) {
            if (node->list->grid != nullptr) {
                ASSERT_TRUE(node->list->grid->Holds(wall)) << nudge.what;
            }
        }
    }
}

TEST(Broadphase, MovedInstancesAreFoundWhereTheyStandNow)
{
    BroadphaseGame world(true, false);
    CInstance* wall = Command_Create(WALL, 0.0f, 0.0f);
    CInstance* mover = Command_Create(MOVER, 300.0f, 300.0f);
    // Asked once before the moves, so that the wall has been looked up at its old place and an
    // outdated entry would show.
    ASSERT_EQ(Command_InstancePosition(5.0f, 5.0f, WALL), wall);
    // Far across the grid, by every route that changes a box.
    wall->SetPosition(1000.0f, -1000.0f);
    EXPECT_EQ(Command_InstancePosition(5.0f, 5.0f, WALL), nullptr);
    EXPECT_EQ(Command_InstancePosition(1005.0f, -995.0f, WALL), wall);
    // Makes the 16 pixels 16000 wide, from 1000 to 16999, so the point at 12500 is inside.
    wall->SetImageXScale(1000.0f);
    EXPECT_EQ(Command_InstancePosition(12500.0f, -995.0f, TARGET_ALL), wall) << "now wider than the grid files";
    wall->SetImageXScale(1.0f);
    // The origin is the corner, so a quarter turn lays the box above it, towards smaller y, and
    // -1005 is now inside.
    wall->SetImageAngle(90.0f);
    EXPECT_EQ(Command_InstancePosition(1005.0f, -1005.0f, WALL), wall) << "turned upwards";
    wall->SetSpriteIndex(SPR_DOT);
    wall->SetImageAngle(0.0f);
    EXPECT_EQ(Command_InstancePosition(1005.0f, -995.0f, WALL), nullptr) << "one pixel now";
    EXPECT_EQ(Command_InstancePosition(1000.0f, -1000.0f, WALL), wall);
    // The sprite stays the one-pixel dot, but the mask decides collisions, so the 16-pixel box is
    // back.
    wall->SetMaskIndex(SPR_BOX);
    EXPECT_EQ(Command_InstancePosition(1005.0f, -995.0f, WALL), wall) << "the mask counts";

    // A change of object moves the instance between the object lists at
    // the next update, as the plain walk sees it.
    Command_Change(mover, WALL, false);
    EXPECT_EQ(Command_InstancePosition(301.0f, 301.0f, MOVER), mover) << "still listed under its object";
    EXPECT_EQ(Command_InstancePosition(301.0f, 301.0f, WALL), nullptr);
    // Carries out the waiting change, after which the two object queries trade answers.
    UpdateActiveLists();
    EXPECT_EQ(Command_InstancePosition(301.0f, 301.0f, MOVER), nullptr);
    EXPECT_EQ(Command_InstancePosition(301.0f, 301.0f, WALL), mover);

    // Deactivated instances are skipped at once and come back with their
    // place.
    Command_DeactivateObject(nullptr, nullptr, wall->id);
    // No update has run yet, so the wall is passed over by its flag and not because it has left a
    // list.
    EXPECT_EQ(Command_InstancePosition(1000.0f, -1000.0f, TARGET_ALL), nullptr);
    EXPECT_FALSE(Command_PositionMeeting(1000.0f, -1000.0f, TARGET_ALL));
    EXPECT_FALSE(Command_PlaceMeeting(mover, WALL, 1000.0f, -1000.0f));
    UpdateActiveLists();
    Command_ActivateObject(nullptr, nullptr, wall->id);
    UpdateActiveLists();
    EXPECT_EQ(Command_InstancePosition(1000.0f, -1000.0f, TARGET_ALL), wall);
    EXPECT_TRUE(Command_PositionMeeting(1000.0f, -1000.0f, TARGET_ALL));
    EXPECT_TRUE(Command_PlaceMeeting(mover, WALL, 1000.0f, -1000.0f));
    Command_Destroy(wall);
    // Marked but not yet removed, the instance must already be out of the answers; the same is
    // asked again after the removal.
    EXPECT_EQ(Command_InstancePosition(1000.0f, -1000.0f, TARGET_ALL), nullptr);
    CurrentRoom->DeleteMarkedInstances();
    EXPECT_EQ(Command_InstancePosition(1000.0f, -1000.0f, TARGET_ALL), nullptr);
    // With the marked instances deleted, no entry may be left waiting to be filed anew.
    EXPECT_EQ(Broadphase_StaleCount(), 0u);
}

// The grids find their cells by place while the cells in use lie near one
// another, and by hash once one lies far off: cells added a step at a
// time in every direction, one instance sent far away and back, and most
// of them destroyed (the emptied cells then dropped) are all found where
// the instances stand.
TEST(Broadphase, CellsAreFoundAsTheGridSpreadsAndShrinks)
{
    BroadphaseGame world(true, false);
    std::vector<CInstance*> walls;
    // Asks for each wall by place, over all instances and by object, and then checks the grids'
    // own filing. The walls must not overlap, or another one could answer. A failed ASSERT leaves
    // this lambda only, not the test.
    auto expectAllFound = [&](const std::string& what) {
        for (CInstance* wall : walls) {
            ASSERT_EQ(Command_InstancePosition(wall->x + 8.0f, wall->y + 8.0f, TARGET_ALL), wall)
                << what << " id " << wall->id;
            ASSERT_EQ(Command_InstancePosition(wall->x + 8.0f, wall->y, WALL), wall) << what << " id " << wall->id;
            // Some other wall to move onto this one. While there is just one wall, other is the
            // wall itself, and the expected answer turns to false because an instance does not
            // meet itself.
            CInstance* other = walls.front() == wall ? walls.back() : walls.front();
            ASSERT_EQ(Command_PlaceMeeting(other, WALL, wall->x + 8.0f, wall->y + 8.0f), other != wall)
                << what << " id " << wall->id;
        }
        Broadphase_Refresh();
        for (CInstance* wall : walls) {
            ASSERT_TRUE(CurrentRoom->active.grid->Holds(wall)) << what << " id " << wall->id;
            for (SLinkedNode* node = wall->listNodes; node != nullptr; node = node->nextOfInstance) {
                if (node->list->grid != nullptr) {
                    ASSERT_TRUE(node->list->grid->Holds(wall)) << what << " id " << wall->id;
                }
            }
        }
    };
    // A square spiral outwards from the middle of the room, 40 pixels a
    // step, into negative places too.
    float x = 320.0f, y = 240.0f;
    // The direction of the current leg, starting to the right.
    int dx = 1, dy = 0;
    // Here run is the length of the current leg and taken the steps done in it. The length grows
    // after every second turn: 1, 1, 2, 2, 3, 3 and so on.
    for (int i = 0, run = 1, taken = 0, turns = 0; i < 160; i++) {
        walls.push_back(Command_Create(WALL, x, y));
        expectAllFound("spiral " + std::to_string(i));
        x += 40.0f * static_cast<float>(dx);
        y += 40.0f * static_cast<float>(dy);
        if (++taken == run) {
            taken = 0;
            // Swapping and negating dx makes a quarter turn: (1, 0) becomes (0, 1), then (-1, 0),
            // (0, -1) and (1, 0) again.
            std::swap(dx, dy);
            dx = -dx;
            if (++turns % 2 == 0)
                run++;
        }
    }
    CInstance* traveller = walls[7];
    float homeX = traveller->x, homeY = traveller->y;
    // At 1e8 neighbouring floats are 8 apart, so the place 8 pixels on that is asked for can still
    // be told from the corner and lies within the box.
    traveller->SetPosition(1e8f, -3e7f);
    expectAllFound("one far off");
    // Created while the cells are already spread wide, so a new cell has to be added in that
    // state.
    CInstance* late = Command_Create(WALL, -2000.0f, 900.0f);
    walls.push_back(late);
    expectAllFound("one more while far off");
    traveller->SetPosition(homeX, homeY);
    expectAllFound("back home");
    // Keeps the indices 3, 13, 23 up to 153: 16 of the 161 walls. The traveller, index 7, is among
    // those destroyed.
    for (size_t i = 0; i < walls.size(); i++)
        if (i % 10 != 3)
            Command_Destroy(walls[i]);
    CurrentRoom->DeleteMarkedInstances();
    std::vector<CInstance*> left;
    for (size_t i = 3; i < walls.size(); i += 10)
        left.push_back(walls[i]);
    // Replaced before the next check, which would otherwise read walls that have been deleted.
    walls = left;
    expectAllFound("most destroyed");
    // Lies outside the area the remaining walls use, so the grids must spread again after
    // shrinking.
    walls.push_back(Command_Create(WALL, 3000.0f, -1500.0f));
    expectAllFound("one more after");
}

// The free-place tests ask a grid of the solid instances only: an instance
// whose solid flag changes, by every route that changes it, is found or
// passed over at once, as the plain walk does.
TEST(Broadphase, SolidChangesReachTheFreePlaceTests)
{
    // Needed so that BuiltinVariable_Find knows "solid"; the guard below frees the registration
    // even when a fatal check leaves the test early.
    RegisterBuiltinVariables();
    struct FreeBuiltins
    {
        ~FreeBuiltins() { BuiltinVariable_Free(); }
    } freeBuiltins;
    // Both ways are held to the same written answers here, instead of being compared with one
    // another.
    for (bool grids : {true, false}) {
        BroadphaseGame world(grids, false);
        CInstance* tester = Command_Create(GHOST, 0.0f, 0.0f);
        // The object has no sprite, so without this mask the tester would have no box to meet
        // anything with.
        tester->SetMaskIndex(SPR_BOX);
        CInstance* other = Command_Create(GHOST, 300.0f, 300.0f);
        other->SetMaskIndex(SPR_BOX);
        CInstance* wall = Command_Create(WALL, 100.0f, 100.0f);
        // Sets the flag the way a game does, through the variable, so that whatever keeps the grid
        // of solid instances in step with it is tested too.
        auto setSolid = [](CInstance* instance, double value) {
            ScriptValue number = MakeReal(value);
            ASSERT_TRUE(SetVariable(instance, BuiltinVariable_Find("solid"), ARRAY_NO_INDEX, &number));
        };
        std::string what = grids ? "grids" : "plain walk";
        EXPECT_TRUE(Command_PlaceFree(tester, 300.0f, 300.0f)) << what;
        EXPECT_FALSE(Command_PlaceFree(tester, 100.0f, 100.0f)) << what;
        // The other instance is there but not solid, which is where place_free and place_empty
        // differ.
        EXPECT_FALSE(Command_PlaceEmpty(tester, 300.0f, 300.0f)) << what;

        setSolid(other, -1.0);
        EXPECT_FALSE(Command_PlaceFree(tester, 300.0f, 300.0f)) << what << ": made solid by its variable";
        // An instance that became solid after its creation must be followed by the solid grid when
        // it moves.
        other->SetPosition(400.0f, 300.0f);
        EXPECT_TRUE(Command_PlaceFree(tester, 300.0f, 300.0f)) << what << ": moved away while solid";
        EXPECT_FALSE(Command_PlaceFree(tester, 400.0f, 300.0f)) << what;
        // A value of 0.4 counts as not solid, although it is not zero, while -1 above counted as
        // solid.
        setSolid(other, 0.4);
        EXPECT_TRUE(Command_PlaceFree(tester, 400.0f, 300.0f)) << what << ": cleared by its variable";
        setSolid(wall, 0.0);
        EXPECT_TRUE(Command_PlaceFree(tester, 100.0f, 100.0f)) << what << ": a wall no longer solid";

        // A change of object takes the new object's flag at once.
        Command_Change(other, WALL, false);
        EXPECT_FALSE(Command_PlaceFree(tester, 400.0f, 300.0f)) << what << ": changed into a wall";
        Command_Change(other, GHOST, false);
        // Given its mask again after the change of object. Without a box it would be passed over
        // whatever its flag, and the next check would prove nothing.
        other->SetMaskIndex(SPR_BOX);
        EXPECT_TRUE(Command_PlaceFree(tester, 400.0f, 300.0f)) << what << ": changed back";
        setSolid(other, 1.0);

        // Deactivated, destroyed and brought back.
        Command_DeactivateObject(nullptr, nullptr, other->id);
        UpdateActiveLists();
        EXPECT_TRUE(Command_PlaceFree(tester, 400.0f, 300.0f)) << what << ": deactivated";
        // The flag is switched off and on while the instance is deactivated, so the solid grid
        // must be right again once it returns.
        setSolid(other, 0.0);
        setSolid(other, 1.0);
        Command_ActivateObject(nullptr, nullptr, other->id);
        UpdateActiveLists();
        EXPECT_FALSE(Command_PlaceFree(tester, 400.0f, 300.0f)) << what << ": active again";
        // The bounce asks the same grid.
        tester->SetPosition(400.0f - 20.0f, 300.0f);
        // The previous place equals the present one, so what decides the bounce is the speed: 8
        // pixels on, the tester's box of 380..395 would be 388..403 and meet the other's 400..415.
        tester->xPrevious = tester->x;
        tester->yPrevious = tester->y;
        tester->SetHSpeed(8.0f);
        Command_Bounce(tester, false, false);
        EXPECT_EQ(tester->hSpeed, -8.0f) << what << ": bounced off the solid instance";
        Command_Destroy(other);
        EXPECT_TRUE(Command_PlaceFree(tester, 400.0f, 300.0f)) << what << ": destroyed";
        CurrentRoom->DeleteMarkedInstances();
        EXPECT_TRUE(Command_PlaceFree(tester, 400.0f, 300.0f)) << what;
        // There is no such grid to check when the walk is played without one.
        if (CurrentRoom->active.solidGrid != nullptr) {
            Broadphase_Refresh();
            // For an instance that is not solid both sides are false, so this demands that the
            // solid ones are held and asks nothing about the rest.
            for (CInstance* instance = CurrentRoom->active.first; instance != nullptr; instance = instance->next)
                EXPECT_EQ(instance->solid && CurrentRoom->active.solidGrid->Holds(instance), instance->solid)
                    << what << " id " << instance->id;
        }
        EXPECT_EQ(Broadphase_StaleCount(), 0u) << what;
    }
}

} // namespace
