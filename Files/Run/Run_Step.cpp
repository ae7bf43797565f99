/*
 * Runs one step of the current room: it advances animation, raises the step's events phase by
 * phase, moves instances, tests collisions, then draws and scrolls. DoAStep drives the handlers
 * below it in a fixed order, and between phases Check applies the queued instance changes and
 * gives up the step when a room change is pending. Most handlers take a pass number first, which
 * decides which instances may still take part when events create or delete some midway. Window,
 * network, physics, particles and drawing are reached through the slots of StepServices, so the
 * step itself depends on none of them.
 */
#include "Files/Run/Run_Step.h"

#include "Files/Graphics_API/Graphics_TimingBars.h"
#include "Files/IO/IO_Input.h"
#include "Files/Object/EventDispatch_State.h"
#include "Files/Object/Event_Dispatch.h"
#include "Files/Object/Event_Pass.h"
#include "Files/Object/InstanceRegistry_State.h"
#include "Files/Object/Instance_Broadphase.h"
#include "Files/Object/Instance_Class.h"
#include "Files/Object/Instance_Main.h"
#include "Files/Object/Object_Class.h"
#include "Files/Object/Object_Hash.h"
#include "Files/Object/Object_Main.h"
#include "Files/Option/Option_Main.h"
#include "Files/Room/Room_Class.h"
#include "Files/Room/Room_Events.h"
#include "Files/Run/Run_Frame.h"
#include "Files/Sprite/Sprite_Services.h"
#include "Files/Timeline/Timeline_Class.h"
#include "Files/Timeline/Timeline_Main.h"
#include "Platform/Maths.h"
#include "Platform/Profiler.h"
#include "Platform/RunState.h"

#include <cmath>
#include <vector>

// The default member initialisers fill the slots, so the step calls through them without a null
// test. Whoever replaces a slot must put a routine there, not null.
StepServicesRecord StepServices;

void NullStep_MouseToRoom(int32_t windowX, int32_t windowY, float* roomX, float* roomY)
{
    *roomX = static_cast<float>(windowX);
    *roomY = static_cast<float>(windowY);
}

bool NullStep_Yes()
{
    return true;
}

void NullStep_Nothing() {}

// Leaves the three outputs untouched; HandleJoystick sets them to zero beforehand and skips the
// joystick on false.
bool NullStep_ReadJoystick(int32_t, uint32_t*, uint32_t*, uint32_t*)
{
    return false;
}

void NullStep_PhysicsWorldUpdate(int32_t, bool) {}

namespace {

// Mouse buttons 1 (left), 2 (right) and 3 (middle).
constexpr int32_t MOUSE_BUTTONS = 3;

using events::Answers;
using events::Eligible;
using events::ForEachListed;
using events::NewPass;
using events::RaiseListed;

// Ends the step when a room change is pending (after applying changes).
bool Check()
{
    // The changes are applied before the test, so they take effect even when the step ends here,
    // and the next phase walks lists that match what the scripts asked for.
    UpdateActiveLists();
    return MainLoop.PendingRoom == PENDING_ROOM_NONE;
}

bool HasSpriteOrMask(const CInstance* instance)
{
    // Chooses how HandleOther measures an instance: by its bounding box when either index names an
    // existing sprite, otherwise by the point x, y.
    return Sprite_Exists(instance->spriteIndex) || Sprite_Exists(instance->maskIndex);
}

} // namespace

// Works off three queues in order: object changes, depth changes, activation changes. Each queue
// is emptied even when there is no current room, so no entry is carried over into a later room. It
// must not run while a handler is walking the active chain, because it takes instances out of that
// chain and puts them back elsewhere.
void UpdateActiveLists()
{
    PROFILE_SECTION_SCOPE(PROFILE_UPDATE_ACTIVE_LISTS);
    if (!InstanceRegistry.ObjectChangeList.Empty()) {
        RoomInstanceList* active = CurrentRoom != nullptr ? &CurrentRoom->active : nullptr;
        for (CInstance* instance : InstanceRegistry.ObjectChangeList)
            instance->RelinkAndResort(active);
        InstanceRegistry.ObjectChangeList.Clear();
    }
    if (!InstanceRegistry.DepthChangeList.Empty()) {
        if (CurrentRoom != nullptr) {
            // Only instances in the active chain are re-placed: one brought
            // back in this step still stands in the deactivated chain (the
            // activation below places it), one that is in no chain has no
            // place.
            static std::vector<CInstance*> moved;
            // The vector is static so that its storage is reused from call to call; it has to be
            // emptied first, as it still holds the instances of the previous call.
            moved.clear();
            for (CInstance* instance : InstanceRegistry.DepthChangeList)
                if (!instance->deactivated && instance->chain == &CurrentRoom->active) {
                    // Every moved instance is taken out before the first is put back. Otherwise an
                    // insertion could be compared with a neighbour whose depth has changed but
                    // whose place in the chain has not.
                    CurrentRoom->active.Remove(instance);
                    moved.push_back(instance);
                }
            for (CInstance* instance : moved)
                CurrentRoom->active.InsertByDepth(instance);
        }
        InstanceRegistry.DepthChangeList.Clear();
    }
    if (!InstanceRegistry.ActivationChangeList.Empty()) {
        if (CurrentRoom != nullptr)
            CurrentRoom->ApplyActivation();
        InstanceRegistry.ActivationChangeList.Clear();
    }
}

// A step that returns early, because the window is frozen, there is no room or a room change is
// pending, is neither drawn nor counted in StepCount.
void DoAStep()
{
    int64_t now = TimerMicroseconds();
    MainLoop.DeltaTime = now - MainLoop.LastStepTime;
    MainLoop.LastStepTime = now;
    // Runs before CurrentRoom is first read in this step, so everything below works on the room as
    // the load leaves it.
    StepServices.applyQueuedGameLoad();

    TimingBar_Begin(0xFF00FF00, "IO&Quor");
    IO_StartStep();
    StepServices.quorTick();
    TimingBar_End();
    // Stands after the clock and the input on purpose: while the game is frozen, LastStepTime
    // keeps moving, so the first step after the pause does not get the whole pause as its
    // DeltaTime.
    if (GameOptions.FreezeWhenInactive && !StepServices.windowActive())
        return;
    if (CurrentRoom == nullptr)
        return;

    bool anyTimeline = false;
    bool anyPath = false;
    for (CInstance* instance = CurrentRoom->active.first; instance != nullptr;) {
        // The successor is read before any event runs, since the event may change the instance's
        // links.
        CInstance* next = instance->next;
        // These previous values are what StepBack restores when a solid instance is met, so they
        // must be taken before any event or movement of the step.
        instance->xPrevious = instance->x;
        instance->yPrevious = instance->y;
        instance->pathPositionPrevious = instance->pathPosition;
        instance->imageIndex = static_cast<float>(static_cast<double>(instance->imageIndex) + instance->imageSpeed);
        auto frames = static_cast<float>(instance->GetImageNumber());
        bool ended = false;
        // The index wraps by one frame count and keeps its fraction. With 4 frames, 3.5 plus a
        // speed of 1 gives 4.5, which becomes 0.5; backwards, 0.25 minus 0.5 gives -0.25, which
        // becomes 3.75. Both cases count as the end of the animation.
        if (std::trunc(instance->imageIndex) >= frames) {
            instance->imageIndex -= frames;
            ended = true;
        } else if (instance->imageIndex < 0.0f) {
            instance->imageIndex += frames;
            ended = true;
        }
        if (ended && Answers(instance, EVENT_OTHER, EVENT_OTHER_ANIMATION_END))
            PerformEventInstance(instance, instance, EVENT_OTHER, EVENT_OTHER_ANIMATION_END);
        // Gathered after the Animation End event, so a timeline or path started there counts. If
        // no timeline was running by now, one started in the Begin Step event waits for the next
        // step.
        anyTimeline = anyTimeline || instance->timelineRunning;
        anyPath = anyPath || instance->pathIndex >= 0;
        instance = next;
    }

    CTimingBarScope update(0xFF0000FF, "Update");
    HandleStep(EVENT_STEP_BEGIN);
    if (!Check())
        return;
    StepServices.pollNetwork();
    if (!Check())
        return;
    if (anyTimeline) {
        HandleTimeLines();
        if (!Check())
            return;
    }
    HandleAlarm();
    if (!Check())
        return;
    HandleKeyboard();
    if (!Check())
        return;
    HandleJoystick();
    if (!Check())
        return;
    HandleMouse();
    if (!Check())
        return;
    HandleStep(EVENT_STEP_NORMAL);
    if (!Check())
        return;
    // The answer tells whether a physics world did the moving; in that case the collision pass
    // further down is left out.
    bool physics = HandleInstanceMovement(anyPath);
    if (!Check())
        return;
    HandleOther();
    if (!Check())
        return;
    HandleAsync();
    if (!Check())
        return;
    if (!physics) {
        HandleCollision();
        if (!Check())
            return;
    }
    HandleStep(EVENT_STEP_END);
    if (!Check())
        return;
    {
        PROFILE_SECTION_SCOPE(PROFILE_PARTICLE_UPDATE);
        StepServices.updateParticles();
    }
    update.Close();

    // Instances marked for deletion during the events are removed here, when no handler is walking
    // the lists any more, and before drawing.
    CurrentRoom->DeleteMarkedInstances();
    if (MainLoop.DrawEventsEnabled) {
        TimingBar_Begin(0xFF00FFFF, "Draw");
        {
            PROFILE_SECTION_SCOPE(PROFILE_DRAW_ROOM);
            StepServices.drawRoom();
        }
        TimingBar_End();
        // Draw events are scripts too and can queue changes, so the queues are applied again
        // before the backgrounds scroll.
        UpdateActiveLists();
    }
    // The room is tested again because drawing has run events since the last use. Scrolling after
    // drawing means the new offsets first show in the next frame.
    if (CurrentRoom != nullptr) {
        TimingBar_Begin(0xFF008080, "Scroll");
        CurrentRoom->ScrollBackgrounds();
        TimingBar_End();
    }
    UpdateActiveLists();
    MainLoop.StepCount++;
}

// Without a physics world, walks the active chain and lets StepMovement move each instance; its
// true answer leads to the End of Path event. anyPath matters only to the physics world.
bool HandleInstanceMovement(bool anyPath)
{
    PROFILE_SECTION_SCOPE(PROFILE_HANDLE_INSTANCE_MOVEMENT);
    if (CurrentRoom != nullptr && CurrentRoom->world != nullptr) {
        StepServices.physicsWorldUpdate(CurrentRoom->speed, anyPath);
        return true;
    }
    uint64_t pass = NewPass();
    if (CurrentRoom == nullptr)
        return false;
    for (CInstance* instance = CurrentRoom->active.first; instance != nullptr;) {
        CInstance* next = instance->next;
        // The stamp is tested after the movement: an instance created during this walk still moves
        // if the walk reaches it, but gets no End of Path event in this step.
        if (instance->StepMovement() && instance->creationStamp <= pass)
            PerformEventInstance(instance, instance, EVENT_OTHER, EVENT_OTHER_END_OF_PATH);
        instance = next;
    }
    return false;
}

void HandleStep(int32_t kind)
{
    PROFILE_SECTION_SCOPE(PROFILE_HANDLE_STEP);
    RaiseListed(EVENT_STEP, kind);
}

// Counts down and fires alarm by alarm, going through the listed instances for alarm 0, then for
// alarm 1, and so on. An event of alarm 0 that sets alarm 1 to 1 therefore sees it fire in the
// same step, if the instance is listed for it, while resetting alarm 0 itself takes effect from
// the next step.
void HandleAlarm()
{
    PROFILE_SECTION_SCOPE(PROFILE_HANDLE_ALARM);
    uint64_t pass = NewPass();
    for (int32_t alarm = 0; alarm < INSTANCE_ALARM_COUNT; alarm++)
        ForEachListed(EVENT_ALARM, alarm, pass, [&](CInstance* instance) {
            // An alarm at 1 drops to 0 and fires; in the next step it drops to -1 and rests there.
            // One set to 0 goes straight to -1 without an event.
            if (instance->alarms[alarm] >= 0)
                instance->alarms[alarm]--;
            if (instance->alarms[alarm] == 0)
                PerformEventInstance(instance, instance, EVENT_ALARM, alarm);
        });
}

// Runs the moments that each running timeline passes in this step, then moves its position and
// wraps it when it loops. Instances with no timeline, or an empty one, are passed over.
void HandleTimeLines()
{
    if (CurrentRoom == nullptr)
        return;
    uint64_t pass = NewPass();
    for (CInstance* instance = CurrentRoom->active.first; instance != nullptr;) {
        CInstance* next = instance->next;
        CTimeLine* line = instance->timelineIndex >= 0 ? TimeLine_Get(instance->timelineIndex) : nullptr;
        if (!Eligible(instance, pass) || !instance->timelineRunning || line == nullptr || line->GetCount() == 0) {
            instance = next;
            continue;
        }
        // Index, position and speed are copied because the moments run below may change them on
        // the instance; the range of moments is settled by the values from before.
        int32_t timeline = instance->timelineIndex;
        float position = instance->timelinePosition;
        float speed = instance->timelineSpeed;
        auto target = static_cast<float>(position + speed);
        if (speed > 0.0f) {
            // Covers times from position up to, but not including, target. From 2 at speed 1, the
            // moment at 2 runs and the one at 3 waits for the next step, so none runs twice.
            for (int32_t m = line->FirstAtOrAfter(position); m < line->FirstAtOrAfter(target); m++)
                RunTimelineMoment(instance, instance, timeline, m);
        } else if (speed < 0.0f) {
            // The mirror image going backwards: from 3 at speed -1, the moment at 3 runs and the
            // one at 2 waits.
            for (int32_t m = line->LastAtOrBefore(position); m > line->LastAtOrBefore(target); m--)
                RunTimelineMoment(instance, instance, timeline, m);
        } else {
            // At speed 0 only a position changed by a script can pass moments. Moved from 2 to 5,
            // it runs those from 2 up to but not including 5; unmoved or moved back, it runs none.
            for (int32_t m = line->FirstAtOrAfter(instance->timelinePrevious); m < line->FirstAtOrAfter(position); m++)
                RunTimelineMoment(instance, instance, timeline, m);
        }
        // A moment that moved the timeline keeps its position.
        if (speed != 0.0f && instance->timelinePosition == position)
            instance->timelinePosition = target;
        instance->timelinePrevious = position;
        if (instance->timelineLoop && TimeLine_Get(timeline) == line) {
            auto last = static_cast<float>(line->GetTime(line->GetCount() - 1));
            // Wraps only beyond the ends, because a position exactly on the last moment has yet to
            // run it. With the last moment at 10 and speed 1, the step that starts at 10 runs it,
            // reaches 11 and returns to 0. Backwards, going below 0 leads to the last moment's
            // time.
            if (speed >= 0.0f && instance->timelinePosition > last)
                instance->timelinePosition = 0.0f;
            else if (speed < 0.0f && instance->timelinePosition < 0.0f)
                instance->timelinePosition = last;
        }
        instance = next;
    }
}

// Goes through the keys in code order, raising held, pressed and released events for each, and
// closes with the events for any key or no key. Those are decided separately for each kind: while
// a key is merely held, the press and release kinds report no key.
void HandleKeyboard()
{
    bool anyHeld = false, anyPressed = false, anyReleased = false;
    for (int32_t key = EVENT_KEY_FIRST; key <= EVENT_KEY_LAST; key++) {
        bool held = IO_KeyHeld(key), pressed = IO_KeyPressed(key), released = IO_KeyReleased(key);
        // A press counts as held too, so a key struck and let go between two steps still gets its
        // Keyboard event.
        if (held || pressed) {
            RaiseListed(EVENT_KEYBOARD, key);
            anyHeld = true;
        }
        if (pressed) {
            RaiseListed(EVENT_KEYPRESS, key);
            anyPressed = true;
        }
        if (released) {
            RaiseListed(EVENT_KEYRELEASE, key);
            anyReleased = true;
        }
    }
    RaiseListed(EVENT_KEYBOARD, anyHeld ? EVENT_KEY_ANY : EVENT_KEY_NONE);
    RaiseListed(EVENT_KEYPRESS, anyPressed ? EVENT_KEY_ANY : EVENT_KEY_NONE);
    RaiseListed(EVENT_KEYRELEASE, anyReleased ? EVENT_KEY_ANY : EVENT_KEY_NONE);
}

// Joystick events are numbers of the mouse event kind, but go to the listed instances wherever the
// mouse is. The axes are tested separately, so a diagonal raises two events, and a value on or
// between the limits raises none.
void HandleJoystick()
{
    for (int32_t joystick = 0; joystick < 2; joystick++) {
        uint32_t x = 0, y = 0, buttons = 0;
        if (!StepServices.readJoystick(joystick, &x, &y, &buttons))
            continue;
        int32_t base = joystick == 0 ? EVENT_MOUSE_JOYSTICK_1 : EVENT_MOUSE_JOYSTICK_2;
        if (x < JOYSTICK_AXIS_LOW)
            RaiseListed(EVENT_MOUSE, base + JOYSTICK_LEFT);
        if (x > JOYSTICK_AXIS_HIGH)
            RaiseListed(EVENT_MOUSE, base + JOYSTICK_RIGHT);
        if (y < JOYSTICK_AXIS_LOW)
            RaiseListed(EVENT_MOUSE, base + JOYSTICK_UP);
        if (y > JOYSTICK_AXIS_HIGH)
            RaiseListed(EVENT_MOUSE, base + JOYSTICK_DOWN);
        // Button k is bit k - 1 of the mask: button 3 is tested with 1 << 2, which is 4.
        for (int32_t k = 1; k <= JOYSTICK_BUTTONS; k++)
            if ((buttons & (1u << (k - 1))) != 0)
                RaiseListed(EVENT_MOUSE, base + JOYSTICK_BUTTON_BEFORE + k);
    }
}

namespace {

// One pass raising (6, number) for the listed instances under the mouse.
void HandleMouseInstance(int32_t number)
{
    uint64_t pass = NewPass();
    ForEachListed(EVENT_MOUSE, number, pass, [&](CInstance* instance) {
        if (instance->CollisionPoint(RoomMouse.MouseRoomX, RoomMouse.MouseRoomY, true))
            PerformEventInstance(instance, instance, EVENT_MOUSE, number);
    });
}

void HandleMouseGlobal(int32_t number)
{
    RaiseListed(EVENT_MOUSE, number);
}

// Works in three stages: update the hover state of the instances listed for either event, raise
// Enter, then raise Leave. Since the states are settled before the first event, an event that
// moves instances cannot alter who has entered or left.
void HandleMouseEnterLeave()
{
    uint64_t pass = NewPass();
    for (int32_t number : {EVENT_MOUSE_ENTER, EVENT_MOUSE_LEAVE}) {
        const EventObjectList& list = EventDispatch.ObjectEventLists[EVENT_MOUSE][number];
        for (int32_t i = 0; i < list.count; i++) {
            CObject* object = Object_Get(list.objects[i]);
            if (object == nullptr)
                continue;
            for (SLinkedNode* node = object->instances.head; node != nullptr; node = node->next) {
                CInstance* instance = node->instance;
                // Instances made since the last pass wait for the next
                // update; one listed twice is updated once.
                if (instance->markedForDeletion || instance->deactivated || instance->creationStamp >= pass ||
                    instance->hoverUpdatePass == pass + 1)
                    continue;
                // This mark protects the change bits. A second update in the same step, for an
                // object listed for both events, would find old equal to state and erase the
                // change just recorded.
                instance->hoverUpdatePass = pass + 1;
                int32_t state = instance->CollisionPoint(RoomMouse.MouseRoomX, RoomMouse.MouseRoomY, true)
                                    ? MOUSE_HOVER_OVER
                                    : MOUSE_HOVER_NOT_OVER;
                int32_t old = instance->mouseHoverState & (MOUSE_HOVER_OVER | MOUSE_HOVER_NOT_OVER);
                // The two low bits hold the present state and the two above them what differs from
                // the previous one. When nothing changed the exclusive or is 0, so neither event
                // repeats while the mouse stays over or away.
                instance->mouseHoverState = state | ((state ^ old) << 2);
            }
        }
    }
    uint64_t enterPass = NewPass();
    ForEachListed(EVENT_MOUSE, EVENT_MOUSE_ENTER, enterPass, [&](CInstance* instance) {
        if ((instance->mouseHoverState & MOUSE_HOVER_ENTERED) == MOUSE_HOVER_ENTERED)
            PerformEventInstance(instance, instance, EVENT_MOUSE, EVENT_MOUSE_ENTER);
    });
    uint64_t leavePass = NewPass();
    ForEachListed(EVENT_MOUSE, EVENT_MOUSE_LEAVE, leavePass, [&](CInstance* instance) {
        if ((instance->mouseHoverState & MOUSE_HOVER_LEFT) == MOUSE_HOVER_LEFT)
            PerformEventInstance(instance, instance, EVENT_MOUSE, EVENT_MOUSE_LEAVE);
    });
}

} // namespace

// Fixes the mouse's room position once, then raises button, pressed, released, enter and leave,
// and wheel events against it. While the window is not visible nothing is raised and the stored
// positions stay as they were.
void HandleMouse()
{
    PROFILE_SECTION_SCOPE(PROFILE_HANDLE_MOUSE);
    if (!StepServices.windowVisible())
        return;
    // Must come before mouseToRoom, which overwrites the current position.
    RoomMouse.MousePreviousX = RoomMouse.MouseRoomX;
    RoomMouse.MousePreviousY = RoomMouse.MouseRoomY;
    StepServices.mouseToRoom(LiveInput.mouseX[0], LiveInput.mouseY[0], &RoomMouse.MouseRoomX, &RoomMouse.MouseRoomY);

    // Buttons 1 (left), 2 (right) and 3 (middle); the events count from the
    // left button.
    bool anyButton = false;
    for (int32_t b = 1; b <= MOUSE_BUTTONS; b++) {
        if (IO_ButtonDown(b, 0) || IO_ButtonPressed(b, 0)) {
            HandleMouseInstance(EVENT_MOUSE_BUTTON + b - 1);
            HandleMouseGlobal(EVENT_MOUSE_GLOBAL_BUTTON + b - 1);
            anyButton = true;
        }
    }
    // Raised only when none of the three buttons was down or pressed in this step.
    if (!anyButton)
        HandleMouseInstance(EVENT_MOUSE_NO_BUTTON);
    for (int32_t b = 1; b <= MOUSE_BUTTONS; b++)
        if (IO_ButtonPressed(b, 0)) {
            HandleMouseInstance(EVENT_MOUSE_PRESSED + b - 1);
            // Sits inside the loop, so it comes once per pressed button: two buttons pressed in
            // one step raise it twice.
            HandleMouseGlobal(EVENT_MOUSE_ANY_PRESSED);
            HandleMouseGlobal(EVENT_MOUSE_GLOBAL_PRESSED + b - 1);
        }
    for (int32_t b = 1; b <= MOUSE_BUTTONS; b++)
        if (IO_ButtonReleased(b, 0)) {
            HandleMouseInstance(EVENT_MOUSE_RELEASED + b - 1);
            HandleMouseGlobal(EVENT_MOUSE_ANY_RELEASED);
            HandleMouseGlobal(EVENT_MOUSE_GLOBAL_RELEASED + b - 1);
        }
    HandleMouseEnterLeave();
    if (IO_WheelUp(0))
        HandleMouseGlobal(EVENT_MOUSE_WHEEL_UP);
    if (IO_WheelDown(0))
        HandleMouseGlobal(EVENT_MOUSE_WHEEL_DOWN);
}

// Raises the outside-room and room-boundary events, then the same two kinds for each visible view.
// Edges count as inside throughout.
void HandleOther()
{
    PROFILE_SECTION_SCOPE(PROFILE_HANDLE_OTHER);
    if (CurrentRoom == nullptr)
        return;
    auto width = static_cast<float>(CurrentRoom->width);
    auto height = static_cast<float>(CurrentRoom->height);

    uint64_t pass = NewPass();
    ForEachListed(EVENT_OTHER, EVENT_OTHER_OUTSIDE_ROOM, pass, [&](CInstance* instance) {
        bool inside;
        if (HasSpriteOrMask(instance)) {
            // The box is brought up to date before it is read, since the instance may have moved
            // or changed its sprite earlier in the step.
            instance->RefreshBoundingBox();
            // Any overlap counts as inside. In a room 640 wide, a box whose left edge is at 640 is
            // still inside, and one at 641 is outside.
            inside = instance->bboxRight >= 0 && instance->bboxLeft <= width && instance->bboxBottom >= 0 &&
                     instance->bboxTop <= height;
        } else {
            inside = instance->x >= 0 && instance->x <= width && instance->y >= 0 && instance->y <= height;
        }
        if (inside) {
            instance->outsideRoom = false;
        } else if (!instance->outsideRoom) {
            // The flag makes this event fire once per exit; coming back inside clears it. It is
            // set before the event runs. The boundary event below has no such flag and repeats
            // each step while its condition holds.
            instance->outsideRoom = true;
            PerformEventInstance(instance, instance, EVENT_OTHER, EVENT_OTHER_OUTSIDE_ROOM);
        }
    });

    pass = NewPass();
    ForEachListed(EVENT_OTHER, EVENT_OTHER_INTERSECT_BOUNDARY, pass, [&](CInstance* instance) {
        bool wholly;
        if (HasSpriteOrMask(instance)) {
            instance->RefreshBoundingBox();
            wholly = instance->bboxLeft >= 0 && instance->bboxRight <= width && instance->bboxTop >= 0 &&
                     instance->bboxBottom <= height;
        } else {
            wholly = instance->x >= 0 && instance->x <= width && instance->y >= 0 && instance->y <= height;
        }
        if (!wholly)
            PerformEventInstance(instance, instance, EVENT_OTHER, EVENT_OTHER_INTERSECT_BOUNDARY);
    });

    if (!CurrentRoom->viewsEnabled)
        return;
    // Group 0 raises the outside-view events of the views, group 1 their boundary events, each
    // group under one pass number.
    for (int32_t group = 0; group < 2; group++) {
        pass = NewPass();
        for (int32_t v = 0; v < ROOM_VIEW_COUNT; v++) {
            // The room and the view's visibility are read afresh for each view, because events of
            // the view before may have changed them.
            if (CurrentRoom == nullptr || !CurrentRoom->views[v].visible)
                continue;
            const RoomView& view = CurrentRoom->views[v];
            // Edges are rounded to whole numbers, halves to the even one, and the far edge is
            // rounded from the sum: a view at 1.5 and 320 wide spans 2 to 322. The copies hold
            // still even if an event moves the view during the walk.
            float left = RoundHalfEven(view.xView), top = RoundHalfEven(view.yView);
            float right = RoundHalfEven(view.xView + view.wView), bottom = RoundHalfEven(view.yView + view.hView);
            int32_t number = (group == 0 ? EVENT_OTHER_OUTSIDE_VIEW : EVENT_OTHER_BOUNDARY_VIEW) + v;
            ForEachListed(EVENT_OTHER, number, pass, [&](CInstance* instance) {
                bool quiet;
                if (HasSpriteOrMask(instance)) {
                    instance->RefreshBoundingBox();
                    // Quiet means no event: in group 0 the box touches the view, in group 1 it
                    // lies wholly within it. For a bare point the two come to the same test.
                    quiet = group == 0 ? (instance->bboxRight >= left && instance->bboxLeft <= right &&
                                          instance->bboxBottom >= top && instance->bboxTop <= bottom)
                                       : (instance->bboxLeft >= left && instance->bboxRight <= right &&
                                          instance->bboxTop >= top && instance->bboxBottom <= bottom);
                } else {
                    quiet = instance->x >= left && instance->x <= right && instance->y >= top && instance->y <= bottom;
                }
                if (!quiet)
                    PerformEventInstance(instance, instance, EVENT_OTHER, number);
            });
        }
    }
}

void HandleAsync()
{
    StepServices.handleAsync();
}

namespace {

// Puts i and j back where the step found them, on their paths too.
void StepBack(CInstance* i, CInstance* j)
{
    i->SetPosition(i->xPrevious, i->yPrevious);
    j->SetPosition(j->xPrevious, j->yPrevious);
    i->pathPosition = i->pathPositionPrevious;
    j->pathPosition = j->pathPositionPrevious;
}

// One test of the collision pass: when i and j (both eligible, not the
// same) meet, the collision events of both, with the solid rule around
// them. True when they met.
bool Collide(CInstance* i, CInstance* j, uint64_t pass)
{
    // Both are tested for eligibility on each call, since the events of an earlier meeting may
    // have deleted or deactivated either one.
    if (j == i || !Eligible(j, pass) || !Eligible(i, pass) || !i->CollisionInstance(j, true))
        return false;
    // Read once before the events, so a script that changes solid does not change how this meeting
    // ends.
    bool solid = i->solid || j->solid;
    if (solid)
        StepBack(i, j);
    // Each event is numbered by the object index of the other instance, and both are raised from
    // the same stepped-back positions when either is solid.
    PerformEventInstance(i, j, EVENT_COLLISION, j->objectIndex);
    PerformEventInstance(j, i, EVENT_COLLISION, i->objectIndex);
    if (solid) {
        // The move is made again with whatever speeds the events left. Found at 96 with hSpeed 4
        // and met at 100, an instance goes back to 96; if its event reverses the speed it ends at
        // 92. If it changes nothing, it meets at 100 again and the test below returns it to 96.
        for (CInstance* mover : {i, j}) {
            mover->AdvancePath();
            mover->SetPosition(mover->x + mover->hSpeed, mover->y + mover->vSpeed);
        }
        if (i->CollisionInstance(j, true))
            StepBack(i, j);
    }
    return true;
}

// i against the instances of b's own list, in list order. Only those near
// i can meet it: they come from the list's grid, gathered again after each
// meeting (its events may have moved anything); the list itself is walked
// when i's region is too wide.
void CollideWithList(CInstance* i, CObject* b, uint64_t pass)
{
    uint64_t after = 0; // the list order of the last instance tested
    for (;;) {
        CInstanceGrid* grid = b->instances.Grid();
        // Without a grid the search falls through to the plain walk, which carries on after the
        // last instance tested.
        if (grid == nullptr)
            break;
        Broadphase_Refresh();
        GridScratch scratch;
        // Asking from after + 1 keeps a new gathering from repeating earlier tests: when the
        // instance of order 7 was met, the next round starts at 8.
        if (!grid->Candidates(Region_OfInstance(i), after + 1, &scratch.list))
            break;
        bool met = false;
        for (const GridCandidate& candidate : scratch.list) {
            after = candidate.order;
            if (Collide(i, candidate.instance, pass)) {
                met = true;
                break;
            }
        }
        // With no meeting no event has run, so the gathered candidates were still valid and the
        // search is complete.
        if (!met)
            return;
    }
    for (SLinkedNode* node = b->instances.head; node != nullptr;) {
        SLinkedNode* next = node->next;
        // Skips the instances already tested through the grid in earlier rounds.
        if (node->order > after)
            Collide(i, node->instance, pass);
        node = next;
    }
}

} // namespace

// For each listed pair of objects, tests the instances of a against those of b under a new pass
// number. A room change requested by a collision event does not stop the loop; DoAStep acts on it
// afterwards.
void HandleCollision()
{
    PROFILE_SECTION_SCOPE(PROFILE_HANDLE_COLLISION);
    for (int32_t p = 0; p < EventDispatch.CollisionPairCount; p++) {
        CObject* a = Object_Get(EventDispatch.CollisionPairs[p].a);
        CObject* b = Object_Get(EventDispatch.CollisionPairs[p].b);
        if (a == nullptr || b == nullptr || a->instances.count == 0)
            continue;
        uint64_t pass = NewPass();
        for (SLinkedNode* nodeA = a->instances.head; nodeA != nullptr;) {
            // Read before the collisions, whose events may change the list.
            SLinkedNode* nextA = nodeA->next;
            CInstance* i = nodeA->instance;
            if (Eligible(i, pass))
                CollideWithList(i, b, pass);
            nodeA = nextA;
        }
    }
}
