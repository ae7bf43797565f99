// Action built-ins over self's motion, instances, sprite, rooms, alarms and
// timelines, and the questions about places, counts and values.
#include "Files/Code/Code_Error.h"
#include "Files/Code/Code_Random.h"
#include "Files/Command/Command_Instance.h"
#include "Files/Command/Command_Motion.h"
#include "Files/Exec/Exec_Function.h"
#include "Files/Function/Function_Action.h"
#include "Files/Function/Function_Game.h"
#include "Files/Function/Function_GameInternal.h"
#include "Files/IO/IO_Input.h"
#include "Files/Object/EventDispatch_State.h"
#include "Files/Object/Event_Class.h"
#include "Files/Object/Event_Dispatch.h"
#include "Files/Object/Object_Hash.h"
#include "Files/Room/Room_Class.h"
#include "Files/Room/Room_Events.h"
#include "Files/Sprite/Sprite_Class.h"
#include "Files/Sprite/Sprite_Main.h"
#include "Files/Variable/Variable_Request.h"

#include <cmath>
#include <cstring>
#include <initializer_list>
#include <vector>

using namespace game_args;

namespace {

// The given value, or the current one plus it under the relative flag.
float Relative(float current, float value)
{
    // The same rule serves speeds, gravity, friction and path and timeline values: with the flag
    // set, a speed of 4 and an argument of -1 give 3.
    return EventDispatch.ActionRelative ? current + value : value;
}

// Reads self without a check, here and in RelY, so callers must have ruled out a null self first.
float RelX(const CInstance* self, float x)
{
    return EventDispatch.ActionRelative ? self->x + x : x;
}

float RelY(const CInstance* self, float y)
{
    return EventDispatch.ActionRelative ? self->y + y : y;
}

// Calls another built-in with the given reals as its arguments.
void CallWith(BuiltinRoutine routine, ScriptValue* result, CInstance* self, CInstance* other,
              std::initializer_list<double> reals)
{
    // The argument list lives only for the length of the call. It holds nothing but reals, so no
    // value in it needs releasing afterwards.
    std::vector<ScriptValue> values;
    values.reserve(reals.size());
    for (double real : reals)
        values.push_back(MakeReal(real));
    routine(result, self, other, static_cast<int>(values.size()), values.data());
}

// Creates the object at (x, y) as the creating actions do; the motion
// form gives the new instance its speed and direction before its Create
// event runs.
CInstance* CreateFromAction(int32_t object, float x, float y, const float* speedDirection)
{
    // A bad object number is reported and gives null, while a missing room below gives null
    // without a report. In both cases nothing is created.
    if (!Object_Exists(object)) {
        char message[80];
        std::snprintf(message, sizeof message, "Creating instance for non-existing object: %d", object);
        ReportError(message, false);
        return nullptr;
    }
    if (CurrentRoom == nullptr)
        return nullptr;
    CInstance* instance = CurrentRoom->CreateInstance(x, y, object);
    // The body and the starting motion come before the Create event, so its code can read them and
    // its own changes to speed or direction are the ones that last. createDone is set only once
    // that event has finished.
    instance->CreatePhysicsBody(CurrentRoom);
    if (speedDirection != nullptr) {
        instance->SetSpeed(speedDirection[0]);
        instance->SetDirection(speedDirection[1]);
    }
    PerformEventInstance(instance, instance, EVENT_CREATE, 0);
    instance->createDone = true;
    return instance;
}

// The directions of the fixed-direction move by pattern position, like a
// numeric keypad seen from above, bottom row first; -1 stops.
constexpr float MOVE_DIRECTIONS[9] = {225.0f, 270.0f, 315.0f, 180.0f, -1.0f, 0.0f, 135.0f, 90.0f, 45.0f};

void SetBoolResult(ScriptValue* result, bool flag)
{
    SetFlag(result, flag);
}

} // namespace

// Orders two values of the same kind as -1, 0 or 1. The order is written only when true is
// returned, so a caller must test the result before using it.
bool Action_CompareValues(const ScriptValue& a, const ScriptValue& b, int32_t* order)
{
    if (a.Kind() != b.Kind()) {
        ReportError("Cannot compare arguments.", false);
        return false;
    }
    if (a.Kind() == VALUE_STRING) {
        const char* textA = a.str != nullptr ? a.str : "";
        const char* textB = b.str != nullptr ? b.str : "";
        // strcmp promises only the sign of its result, so the difference is reduced to -1, 0 or 1
        // afterwards. Upper case sorts before lower case, and a null string compares as an empty
        // one.
        int difference = std::strcmp(textA, textB); // unsigned bytes
        *order = difference < 0 ? -1 : (difference > 0 ? 1 : 0);
        return true;
    }
    double difference = a.real - b.real;
    *order = difference < 0.0 ? -1 : (difference > 0.0 ? 1 : 0);
    return true;
}

// Turns an order of -1, 0 or 1 into an answer: 1 less, 2 greater, 3 at most, 4 at least, and any
// other operation equal. Order -1 thus passes operations 1 and 3 and fails the others.
bool Action_Compare(int32_t order, int32_t operation)
{
    switch (operation) {
    case 1:
        return order < 0;
    case 2:
        return order > 0;
    case 3:
        return order <= 0;
    case 4:
        return order >= 0;
    default:
        return order == 0;
    }
}

// Brings an instance that has left the room back in from the opposite side, one sprite size beyond
// the edge, so that it slides into view. Without a sprite that extra distance is zero.
void Action_Wrap(CInstance* instance, bool horizontal, bool vertical)
{
    if (CurrentRoom == nullptr)
        return;
    float w = 0.0f, h = 0.0f;
    if (const CSprite* sprite = Sprite_Get(instance->spriteIndex)) {
        w = static_cast<float>(sprite->width) * instance->imageXScale;
        h = static_cast<float>(sprite->height) * instance->imageYScale;
    }
    const auto roomWidth = static_cast<float>(CurrentRoom->width);
    const auto roomHeight = static_cast<float>(CurrentRoom->height);
    float x = instance->x, y = instance->y;
    if (horizontal) {
        // The speed must point out of the room on the side that was crossed. In a room 640 wide
        // with a sprite 32 wide, moving left at x -5 gives 667, and moving right at 650 gives -22.
        // Both new places lie outside the room, and the speed test is what stops them from being
        // wrapped straight back.
        if (instance->hSpeed < 0.0f && x < 0.0f)
            x = roomWidth + x + w;
        else if (instance->hSpeed > 0.0f && x >= roomWidth)
            x = x - roomWidth - w;
    }
    if (vertical) {
        if (instance->vSpeed < 0.0f && y < 0.0f)
            y = roomHeight + y + h;
        else if (instance->vSpeed > 0.0f && y >= roomHeight)
            y = y - roomHeight - h;
    }
    instance->SetPosition(x, y);
}

// ---------------------------------------------------------------------------
// Movement.

ACTION_BUILTIN(F_ActionSetRelative)
{
    // The flag is global and the other actions read it themselves, so this must run before the
    // action it is meant for.
    EventDispatch.ActionRelative = Flag(argc, args, 0);
}

ACTION_BUILTIN(F_ActionMove)
{
    const char* pattern = ArgAsString(args, 0);
    // The pattern needs exactly nine characters, one for each entry of MOVE_DIRECTIONS, since the
    // position drawn below indexes both.
    if (pattern == nullptr || std::strlen(pattern) != 9) {
        ReportError("Wrong argument to action_move().", false);
        return;
    }
    // A pattern without a 1 leaves the motion unchanged. This test is also what guarantees that
    // the drawing loop below comes to an end.
    if (self == nullptr || std::strchr(pattern, '1') == nullptr)
        return;
    self->SetSpeed(Relative(self->GetSpeed(), Float(argc, args, 1)));
    uint32_t position;
    // Draws positions until one is marked, which gives each marked direction the same chance. For
    // 000101000 the marked positions are 3 and 5, so the move goes to 180 or 0 degrees.
    do
        position = Random_IntMod(9);
    while (pattern[position] != '1');
    // The centre position stops the instance, which overrides the speed set just above.
    if (MOVE_DIRECTIONS[position] < 0.0f) {
        self->SetDirection(0.0f);
        self->SetSpeed(0.0f);
    } else {
        self->SetDirection(MOVE_DIRECTIONS[position]);
    }
}

ACTION_BUILTIN(F_ActionSetMotion)
{
    if (self == nullptr)
        return;
    float direction = Float(argc, args, 0), speed = Float(argc, args, 1);
    // Under the flag, direction and speed together form one motion passed to AddMotion; they are
    // not added to the current direction and speed one by one.
    if (EventDispatch.ActionRelative) {
        self->AddMotion(direction, speed);
    } else {
        self->SetDirection(direction);
        self->SetSpeed(speed);
    }
}

ACTION_BUILTIN(F_ActionSetHSpeed)
{
    if (self != nullptr)
        self->SetHSpeed(Relative(self->hSpeed, Float(argc, args, 0)));
}

ACTION_BUILTIN(F_ActionSetVSpeed)
{
    if (self != nullptr)
        self->SetVSpeed(Relative(self->vSpeed, Float(argc, args, 0)));
}

ACTION_BUILTIN(F_ActionSetGravity)
{
    if (self == nullptr)
        return;
    // The flag applies to the direction as well as the strength, so a relative 90 turns the
    // present gravity direction by that much.
    self->gravityDirection = Relative(self->gravityDirection, Float(argc, args, 0));
    self->gravity = Relative(self->gravity, Float(argc, args, 1));
}

ACTION_BUILTIN(F_ActionSetFriction)
{
    if (self != nullptr)
        self->friction = Relative(self->friction, Float(argc, args, 0));
}

ACTION_BUILTIN(F_ActionMovePoint)
{
    // Only the target point follows the relative flag; the speed in argument 2 is used as given.
    if (self != nullptr)
        Command_MoveTowardsPoint(self, RelX(self, Float(argc, args, 0)), RelY(self, Float(argc, args, 1)),
                                 Float(argc, args, 2));
}

ACTION_BUILTIN(F_ActionMoveTo)
{
    if (self != nullptr)
        self->SetPosition(RelX(self, Float(argc, args, 0)), RelY(self, Float(argc, args, 1)));
}

ACTION_BUILTIN(F_ActionMoveStart)
{
    if (self != nullptr)
        self->SetPosition(self->xStart, self->yStart);
}

ACTION_BUILTIN(F_ActionMoveRandom)
{
    constexpr int32_t ACTION_RANDOM_ATTEMPTS = 99;
    if (self != nullptr)
        Command_MoveRandom(self, Int(argc, args, 0), Int(argc, args, 1), ACTION_RANDOM_ATTEMPTS);
}

ACTION_BUILTIN(F_ActionSnap)
{
    if (self != nullptr)
        Command_Snap(self, Float(argc, args, 0), Float(argc, args, 1));
}

ACTION_BUILTIN(F_ActionWrap)
{
    if (self == nullptr)
        return;
    int32_t direction = Int(argc, args, 0);
    // Choice 0 wraps horizontally, 1 vertically and 2 both ways. Another number wraps neither, and
    // the instance keeps its place.
    Action_Wrap(self, direction == 0 || direction == 2, direction == 1 || direction == 2);
}

ACTION_BUILTIN(F_ActionReverseXDir)
{
    if (self != nullptr)
        self->SetHSpeed(-self->hSpeed);
}

ACTION_BUILTIN(F_ActionReverseYDir)
{
    if (self != nullptr)
        self->SetVSpeed(-self->vSpeed);
}

ACTION_BUILTIN(F_ActionMoveContact)
{
    if (self != nullptr)
        Command_MoveContact(self, Float(argc, args, 0), Float(argc, args, 1), Flag(argc, args, 2));
}

ACTION_BUILTIN(F_ActionBounce)
{
    // The second choice counts only when it is exactly 1.
    if (self != nullptr)
        Command_Bounce(self, Flag(argc, args, 0), LooseReal(argc, args, 1) == 1.0);
}

ACTION_BUILTIN(F_ActionPath)
{
    // The arguments go on unchanged, so this action's list must keep the order F_PathStart
    // expects.
    F_PathStart(result, self, other, argc, args);
}

ACTION_BUILTIN(F_ActionPathEnd)
{
    F_PathEnd(result, self, other, argc, args);
}

ACTION_BUILTIN(F_ActionPathPosition)
{
    if (self != nullptr)
        self->SetPathPosition(Relative(self->pathPosition, Float(argc, args, 0)));
}

ACTION_BUILTIN(F_ActionPathSpeed)
{
    if (self != nullptr)
        self->SetPathSpeed(Relative(self->pathSpeed, Float(argc, args, 0)));
}

ACTION_BUILTIN(F_ActionLinearStep)
{
    // The target is made absolute here, since F_MpLinearStep receives only the finished numbers.
    // The last two arguments are passed as given.
    if (self != nullptr)
        CallWith(F_MpLinearStep, result, self, other,
                 {RelX(self, Float(argc, args, 0)), RelY(self, Float(argc, args, 1)), LooseReal(argc, args, 2),
                  LooseReal(argc, args, 3)});
}

ACTION_BUILTIN(F_ActionPotentialStep)
{
    if (self != nullptr)
        CallWith(F_MpPotentialStep, result, self, other,
                 {RelX(self, Float(argc, args, 0)), RelY(self, Float(argc, args, 1)), LooseReal(argc, args, 2),
                  LooseReal(argc, args, 3)});
}

// ---------------------------------------------------------------------------
// Instances.

ACTION_BUILTIN(F_ActionCreateObject)
{
    if (self != nullptr)
        CreateFromAction(Int(argc, args, 0), RelX(self, Float(argc, args, 1)), RelY(self, Float(argc, args, 2)),
                         nullptr);
}

ACTION_BUILTIN(F_ActionCreateObjectMotion)
{
    if (self == nullptr)
        return;
    // Taken as absolute speed and direction; the relative flag moves only the place where the
    // instance is created.
    const float motion[2] = {Float(argc, args, 3), Float(argc, args, 4)};
    CreateFromAction(Int(argc, args, 0), RelX(self, Float(argc, args, 1)), RelY(self, Float(argc, args, 2)), motion);
}

ACTION_BUILTIN(F_ActionCreateObjectRandom)
{
    if (self == nullptr)
        return;
    int32_t objects[4];
    // At least one of the four objects must exist, otherwise the drawing loop below would never
    // end.
    bool any = false;
    for (int i = 0; i < 4; i++) {
        objects[i] = Int(argc, args, i);
        any = any || Object_Exists(objects[i]);
    }
    if (!any)
        return;
    int32_t chosen;
    // Unknown objects are drawn again, so empty choices do not lower the chance of creating
    // something. Repeats add weight: with 5, 5, 8 and one unknown, object 5 comes up two times in
    // three.
    do
        chosen = objects[Random_IntMod(4)];
    while (!Object_Exists(chosen));
    CreateFromAction(chosen, RelX(self, Float(argc, args, 4)), RelY(self, Float(argc, args, 5)), nullptr);
}

ACTION_BUILTIN(F_ActionChangeObject)
{
    if (self != nullptr)
        Command_Change(self, Int(argc, args, 0), Flag(argc, args, 1));
}

ACTION_BUILTIN(F_ActionKillObject)
{
    *result = MakeReal(0.0);
    if (self != nullptr)
        Command_Destroy(self);
}

ACTION_BUILTIN(F_ActionKillPosition)
{
    if (self != nullptr)
        Command_PositionDestroy(RelX(self, Float(argc, args, 0)), RelY(self, Float(argc, args, 1)));
}

// ---------------------------------------------------------------------------
// Sprite.

ACTION_BUILTIN(F_ActionSetSprite)
{
    if (self == nullptr)
        return;
    Command_SetSprite(self, Int(argc, args, 0));
    float scale = Float(argc, args, 1);
    // One scale serves both directions. Zero or a negative number keeps the present scale.
    if (scale > 0.0f) {
        self->SetImageXScale(scale);
        self->SetImageYScale(scale);
    }
}

ACTION_BUILTIN(F_ActionSpriteSet)
{
    if (self == nullptr)
        return;
    Command_SetSprite(self, Int(argc, args, 0));
    float subimage = Float(argc, args, 1);
    // A negative subimage keeps the current one, so the animation goes on from where it was. The
    // speed is set in either case.
    if (subimage >= 0.0f)
        self->imageIndex = subimage;
    self->imageSpeed = Float(argc, args, 2);
}

ACTION_BUILTIN(F_ActionSpriteTransform)
{
    if (self == nullptr)
        return;
    self->SetImageXScale(Float(argc, args, 0));
    self->SetImageYScale(Float(argc, args, 1));
    self->SetImageAngle(Float(argc, args, 2));
    // Mirroring negates the scale just set, so repeating the action gives the same result instead
    // of flipping back: scale 2 with mirror 1 ends as -2 each time. Choice 1 flips horizontally, 2
    // vertically and 3 both.
    int32_t mirror = Int(argc, args, 3);
    if (mirror == 1 || mirror == 3)
        self->SetImageXScale(-self->imageXScale);
    if (mirror == 2 || mirror == 3)
        self->SetImageYScale(-self->imageYScale);
}

ACTION_BUILTIN(F_ActionSpriteColour)
{
    if (self == nullptr)
        return;
    self->imageBlend = static_cast<uint32_t>(Int(argc, args, 0));
    self->imageAlpha = Float(argc, args, 1);
}

// ---------------------------------------------------------------------------
// Rooms and game.

ACTION_BUILTIN(F_ActionPreviousRoom)
{
    Command_RoomPrevious();
}

ACTION_BUILTIN(F_ActionNextRoom)
{
    Command_RoomNext();
}

ACTION_BUILTIN(F_ActionCurrentRoom)
{
    Command_RoomRestart();
}

ACTION_BUILTIN(F_ActionAnotherRoom)
{
    Command_RoomGoto(Int(argc, args, 0));
}

ACTION_BUILTIN(F_ActionIfPreviousRoom)
{
    // A negative index from the lookup means there is no room before the current one; the
    // next-room question works the same way.
    SetBoolResult(result, Command_RoomBefore(CurrentRoomIndex) >= 0);
}

ACTION_BUILTIN(F_ActionIfNextRoom)
{
    SetBoolResult(result, Command_RoomAfter(CurrentRoomIndex) >= 0);
}

ACTION_BUILTIN(F_ActionEndGame)
{
    Command_GameEnd();
}

ACTION_BUILTIN(F_ActionRestartGame)
{
    Command_GameRestart();
}

ACTION_BUILTIN(F_ActionSaveGame)
{
    // Without a name nothing is saved. The outcome is discarded, so a failed save or load is not
    // reported from here.
    if (const char* file = ArgAsString(args, 0))
        (void)GameSaveServices.saveFile(file);
}

ACTION_BUILTIN(F_ActionLoadGame)
{
    if (const char* file = ArgAsString(args, 0))
        (void)GameSaveServices.loadFile(file);
}

// ---------------------------------------------------------------------------
// Alarms and timelines.

ACTION_BUILTIN(F_ActionSetAlarm)
{
    if (self == nullptr)
        return;
    int32_t steps = Int(argc, args, 0);
    int32_t alarm = Int(argc, args, 1);
    int32_t current = self->GetAlarm(alarm);
    // A relative count is added only to a running alarm. An idle one holds a negative value, and
    // adding to it would come out short: -1 plus 30 gives 29 steps instead of 30.
    self->SetAlarm(alarm, EventDispatch.ActionRelative && current >= 0 ? current + steps : steps);
}

ACTION_BUILTIN(F_ActionSetTimeline)
{
    if (self == nullptr)
        return;
    // Setting a timeline this way starts it at once; F_ActionTimelineSet leaves that to an
    // argument. The position is read as a whole number.
    self->timelineIndex = Int(argc, args, 0);
    self->timelinePosition = static_cast<float>(Int(argc, args, 1));
    self->timelineRunning = true;
}

ACTION_BUILTIN(F_ActionSetTimelinePosition)
{
    if (self == nullptr)
        return;
    auto position = static_cast<float>(Int(argc, args, 0));
    self->timelinePosition = Relative(self->timelinePosition, position);
}

ACTION_BUILTIN(F_ActionSetTimelineSpeed)
{
    if (self != nullptr)
        self->timelineSpeed = Relative(self->timelineSpeed, Float(argc, args, 0));
}

ACTION_BUILTIN(F_ActionTimelineSet)
{
    if (self == nullptr)
        return;
    self->timelineIndex = Int(argc, args, 0);
    self->timelinePosition = static_cast<float>(Int(argc, args, 1));
    // The choice is reversed: 0 starts the timeline and any other number leaves it paused. Looping
    // needs exactly 1.
    self->timelineRunning = Int(argc, args, 2) == 0;
    self->timelineLoop = Int(argc, args, 3) == 1;
}

ACTION_BUILTIN(F_ActionTimelineStart)
{
    if (self != nullptr)
        self->timelineRunning = true;
}

ACTION_BUILTIN(F_ActionTimelinePause)
{
    if (self != nullptr)
        self->timelineRunning = false;
}

ACTION_BUILTIN(F_ActionTimelineStop)
{
    if (self == nullptr)
        return;
    // Rewinds as well as halting, which is the difference from a pause. The timeline itself stays
    // chosen, so a later start plays it from the beginning.
    self->timelinePosition = 0.0f;
    self->timelineRunning = false;
}

// ---------------------------------------------------------------------------
// Questions.

ACTION_BUILTIN(F_ActionIf)
{
    *result = MakeReal(0.0);
    // The value is handed on as it is, whatever its kind, and the caller decides whether it counts
    // as true. Without an argument the answer is the 0 set above.
    if (argc > 0)
        CopyValue(result, args[0]);
}

ACTION_BUILTIN(F_ActionIfEmpty)
{
    if (self == nullptr)
        return SetBoolResult(result, false);
    float x = RelX(self, Float(argc, args, 0)), y = RelY(self, Float(argc, args, 1));
    // A non-zero choice asks Command_PlaceEmpty, zero asks Command_PlaceFree.
    SetBoolResult(result, Int(argc, args, 2) != 0 ? Command_PlaceEmpty(self, x, y) : Command_PlaceFree(self, x, y));
}

ACTION_BUILTIN(F_ActionIfCollision)
{
    F_ActionIfEmpty(result, self, other, argc, args);
    // Turns the answer round. Without a self both questions answer false, so that case must not be
    // inverted.
    if (self != nullptr)
        SetBoolResult(result, result->real == 0.0);
}

ACTION_BUILTIN(F_ActionIfObject)
{
    if (self == nullptr)
        return SetBoolResult(result, false);
    // Command_PlaceMeeting is not given other, so a reference to self or other has to be resolved
    // to an instance before the call.
    SetBoolResult(result, Command_PlaceMeeting(self, SelfOrOtherAsId(Int(argc, args, 0), self, other),
                                               RelX(self, Float(argc, args, 1)), RelY(self, Float(argc, args, 2))));
}

ACTION_BUILTIN(F_ActionIfNumber)
{
    int32_t count = Command_InstanceNumber(self, other, Int(argc, args, 0));
    int32_t number = Int(argc, args, 1);
    // The count is the left side of the comparison: 3 instances against a number of 5 give -1,
    // which passes operation 1, less.
    int32_t order = count < number ? -1 : (count > number ? 1 : 0);
    SetBoolResult(result, Action_Compare(order, Int(argc, args, 2)));
}

ACTION_BUILTIN(F_ActionIfDice)
{
    double sides = LooseReal(argc, args, 0);
    // One side or fewer always succeeds, and the early return keeps a zero or negative range away
    // from the random draw.
    if (sides <= 1.0)
        return SetBoolResult(result, true);
    int32_t range = RoundToInt32(sides * 1000.0);
    SetBoolResult(result, Random_IntMod(range) < 1001);
}

ACTION_BUILTIN(F_ActionIfMouse)
{
    int32_t button = Int(argc, args, 0);
    // A release counts as well as a held button, so a click that ends in this step is still
    // noticed. Any number outside 1 to 3 asks instead whether no button is down.
    if (button >= 1 && button <= 3)
        return SetBoolResult(result, IO_ButtonDown(button, 0) || IO_ButtonReleased(button, 0));
    SetBoolResult(result, IO_GetButton(0) == 0);
}

ACTION_BUILTIN(F_ActionIfAligned)
{
    SetBoolResult(result, self != nullptr && Command_PlaceSnapped(self, Float(argc, args, 0), Float(argc, args, 1)));
}

ACTION_BUILTIN(F_ActionIfVariable)
{
    int32_t order = 0;
    // A failed comparison leaves the order at 0, which would read as equal, so it must answer
    // false here without reaching Action_Compare. The count is tested first because both arguments
    // are read directly.
    if (argc < 2 || !Action_CompareValues(args[0], args[1], &order))
        return SetBoolResult(result, false);
    SetBoolResult(result, Action_Compare(order, Int(argc, args, 2)));
}
