#include "Files/Run/Run_Step.h"

#include "Files/IO/IO_Input.h"
#include "Files/Object/Event_Dispatch.h"
#include "Files/Object/Instance_Class.h"
#include "Files/Object/Instance_Main.h"
#include "Files/Object/Object_Class.h"
#include "Files/Option/Option_Main.h"
#include "Files/Room/Room_Class.h"
#include "Files/Run/Run_Frame.h"
#include "Files/Run/Run_State.h"
#include "Files/Sprite/Sprite_Services.h"
#include "Files/Timeline/Timeline_Class.h"
#include "Files/Timeline/Timeline_Main.h"
#include "Platform/ObjectHash.h"

#include <cmath>

int64_t DeltaTime = 0;
float MouseRoomX = 0.0f, MouseRoomY = 0.0f, MousePreviousX = 0.0f, MousePreviousY = 0.0f;
StepServicesRecord StepServices;

namespace {

// The instances of one event pass: not marked, not deactivated, and not
// made after the pass began.
bool Eligible(const CInstance* instance, uint64_t pass)
{
    return !instance->markedForDeletion && !instance->deactivated && instance->creationStamp <= pass;
}

uint64_t NewPass()
{
    return DispatchPassCounter++;
}

// Calls `visit` for every eligible instance of every object listed for
// (type, number), each object's own instances in list order; the successor
// is taken before each call so an instance may delete itself.
template <typename Visit> void ForEachListed(int32_t type, int32_t number, uint64_t pass, Visit visit)
{
    if (number < 0 || number >= EVENT_NUMBER_LISTED)
        return;
    const EventObjectList& list = ObjectEventLists[type][number];
    for (int32_t i = 0; i < list.count; i++) {
        CObject* object = Object_Get(list.objects[i]);
        if (object == nullptr)
            continue;
        for (SLinkedNode* node = object->instances.head; node != nullptr;) {
            SLinkedNode* next = node->next;
            CInstance* instance = node->instance;
            if (Eligible(instance, pass))
                visit(instance);
            node = next;
        }
    }
}

// One pass raising (type, number) for every eligible listed instance.
void RaiseListed(int32_t type, int32_t number)
{
    uint64_t pass = NewPass();
    ForEachListed(type, number, pass,
                  [&](CInstance* instance) { PerformEventInstance(instance, instance, type, number); });
}

// Ends the step when a room change is pending (after applying changes).
bool Check()
{
    UpdateActiveLists();
    return PendingRoom == PENDING_ROOM_NONE;
}

bool HasSpriteOrMask(const CInstance* instance)
{
    return Sprite_Exists(instance->spriteIndex) || Sprite_Exists(instance->maskIndex);
}

float RoundHalfEven(float value)
{
    return std::nearbyint(value);
}

} // namespace

void UpdateActiveLists()
{
    if (!ObjectChangeList.Empty()) {
        for (CInstance* instance : ObjectChangeList)
            instance->RelinkAndResort();
        ObjectChangeList.Clear();
    }
    if (!DepthChangeList.Empty()) {
        if (CurrentRoom != nullptr) {
            for (CInstance* instance : DepthChangeList)
                if (!instance->deactivated)
                    CurrentRoom->active.Remove(instance);
            for (CInstance* instance : DepthChangeList)
                if (!instance->deactivated)
                    CurrentRoom->active.InsertByDepth(instance);
        }
        DepthChangeList.Clear();
    }
    if (!ActivationChangeList.Empty()) {
        if (CurrentRoom != nullptr)
            CurrentRoom->ApplyActivation();
        ActivationChangeList.Clear();
    }
}

void DoAStep()
{
    int64_t now = TimerMicroseconds();
    DeltaTime = now - LastStepTime;
    LastStepTime = now;
    if (StepServices.applyQueuedGameLoad != nullptr)
        StepServices.applyQueuedGameLoad();

    IO_StartStep();
    if (StepServices.quorTick != nullptr)
        StepServices.quorTick();
    if (GameOptions.FreezeWhenInactive && StepServices.windowActive != nullptr && !StepServices.windowActive())
        return;
    if (CurrentRoom == nullptr)
        return;

    bool anyTimeline = false;
    bool anyPath = false;
    for (CInstance* instance = CurrentRoom->active.first; instance != nullptr;) {
        CInstance* next = instance->next;
        instance->xPrevious = instance->x;
        instance->yPrevious = instance->y;
        instance->pathPositionPrevious = instance->pathPosition;
        instance->imageIndex = static_cast<float>(static_cast<double>(instance->imageIndex) + instance->imageSpeed);
        auto frames = static_cast<float>(instance->GetImageNumber());
        if (std::trunc(instance->imageIndex) >= frames) {
            instance->imageIndex -= frames;
            PerformEventInstance(instance, instance, EVENT_OTHER, 7);
        } else if (instance->imageIndex < 0.0f) {
            instance->imageIndex += frames;
            PerformEventInstance(instance, instance, EVENT_OTHER, 7);
        }
        anyTimeline = anyTimeline || instance->timelineRunning;
        anyPath = anyPath || instance->pathIndex >= 0;
        instance = next;
    }

    HandleStep(1);
    if (!Check())
        return;
    if (StepServices.pollNetwork != nullptr)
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
    HandleStep(0);
    if (!Check())
        return;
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
    HandleStep(2);
    if (!Check())
        return;
    if (StepServices.updateParticles != nullptr)
        StepServices.updateParticles();

    CurrentRoom->DeleteMarkedInstances();
    if (DrawEventsEnabled) {
        if (StepServices.drawRoom != nullptr)
            StepServices.drawRoom();
        else
            DrawRoom_RunDrawEvents();
        UpdateActiveLists();
    }
    if (CurrentRoom != nullptr)
        CurrentRoom->ScrollBackgrounds();
    UpdateActiveLists();
    StepCount++;
}

bool HandleInstanceMovement(bool anyPath)
{
    if (CurrentRoom != nullptr && CurrentRoom->world != nullptr) {
        if (StepServices.physicsWorldUpdate != nullptr)
            StepServices.physicsWorldUpdate(CurrentRoom->speed, anyPath);
        return true;
    }
    uint64_t pass = NewPass();
    if (CurrentRoom == nullptr)
        return false;
    for (CInstance* instance = CurrentRoom->active.first; instance != nullptr;) {
        CInstance* next = instance->next;
        if (instance->StepMovement() && instance->creationStamp <= pass)
            PerformEventInstance(instance, instance, EVENT_OTHER, 8);
        instance = next;
    }
    return false;
}

void HandleStep(int32_t kind)
{
    RaiseListed(EVENT_STEP, kind);
}

void HandleAlarm()
{
    uint64_t pass = NewPass();
    for (int32_t alarm = 0; alarm < INSTANCE_ALARM_COUNT; alarm++)
        ForEachListed(EVENT_ALARM, alarm, pass, [&](CInstance* instance) {
            if (instance->alarms[alarm] >= 0)
                instance->alarms[alarm]--;
            if (instance->alarms[alarm] == 0)
                PerformEventInstance(instance, instance, EVENT_ALARM, alarm);
        });
}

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
        int32_t timeline = instance->timelineIndex;
        float position = instance->timelinePosition;
        float speed = instance->timelineSpeed;
        auto target = static_cast<float>(position + speed);
        if (speed > 0.0f) {
            for (int32_t m = line->FirstAtOrAfter(position); m < line->FirstAtOrAfter(target); m++)
                RunTimelineMoment(instance, instance, timeline, m);
        } else if (speed < 0.0f) {
            for (int32_t m = line->LastAtOrBefore(position); m > line->LastAtOrBefore(target); m--)
                RunTimelineMoment(instance, instance, timeline, m);
        } else {
            for (int32_t m = line->FirstAtOrAfter(instance->timelinePrevious); m < line->FirstAtOrAfter(position); m++)
                RunTimelineMoment(instance, instance, timeline, m);
        }
        // A moment that moved the timeline keeps its position.
        if (speed != 0.0f && instance->timelinePosition == position)
            instance->timelinePosition = target;
        instance->timelinePrevious = position;
        if (instance->timelineLoop && TimeLine_Get(timeline) == line) {
            auto last = static_cast<float>(line->GetTime(line->GetCount() - 1));
            if (speed >= 0.0f && instance->timelinePosition > last)
                instance->timelinePosition = 0.0f;
            else if (speed < 0.0f && instance->timelinePosition < 0.0f)
                instance->timelinePosition = last;
        }
        instance = next;
    }
}

void HandleKeyboard()
{
    bool anyHeld = false, anyPressed = false, anyReleased = false;
    for (int32_t key = 8; key <= 255; key++) {
        bool held = IO_KeyHeld(key), pressed = IO_KeyPressed(key), released = IO_KeyReleased(key);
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
    RaiseListed(EVENT_KEYBOARD, anyHeld ? 1 : 0);
    RaiseListed(EVENT_KEYPRESS, anyPressed ? 1 : 0);
    RaiseListed(EVENT_KEYRELEASE, anyReleased ? 1 : 0);
}

void HandleJoystick()
{
    if (StepServices.readJoystick == nullptr)
        return;
    for (int32_t joystick = 0; joystick < 2; joystick++) {
        uint32_t x = 0, y = 0, buttons = 0;
        if (!StepServices.readJoystick(joystick, &x, &y, &buttons))
            continue;
        int32_t base = joystick == 0 ? 16 : 31;
        if (x < 20000)
            RaiseListed(EVENT_MOUSE, base);
        if (x > 44000)
            RaiseListed(EVENT_MOUSE, base + 1);
        if (y < 20000)
            RaiseListed(EVENT_MOUSE, base + 2);
        if (y > 44000)
            RaiseListed(EVENT_MOUSE, base + 3);
        for (int32_t k = 1; k <= 8; k++)
            if ((buttons & (1u << (k - 1))) != 0)
                RaiseListed(EVENT_MOUSE, base + 4 + k);
    }
}

namespace {

// One pass raising (6, number) for the listed instances under the mouse.
void HandleMouseInstance(int32_t number)
{
    uint64_t pass = NewPass();
    ForEachListed(EVENT_MOUSE, number, pass, [&](CInstance* instance) {
        if (instance->CollisionPoint(MouseRoomX, MouseRoomY, true))
            PerformEventInstance(instance, instance, EVENT_MOUSE, number);
    });
}

void HandleMouseGlobal(int32_t number)
{
    RaiseListed(EVENT_MOUSE, number);
}

void HandleMouseEnterLeave()
{
    uint64_t pass = NewPass();
    for (int32_t number : {10, 11}) {
        const EventObjectList& list = ObjectEventLists[EVENT_MOUSE][number];
        for (int32_t i = 0; i < list.count; i++) {
            CObject* object = Object_Get(list.objects[i]);
            if (object == nullptr)
                continue;
            for (SLinkedNode* node = object->instances.head; node != nullptr; node = node->next) {
                CInstance* instance = node->instance;
                if (instance->markedForDeletion || instance->deactivated || instance->creationStamp >= pass)
                    continue;
                instance->creationStamp = pass;
                int32_t state = instance->CollisionPoint(MouseRoomX, MouseRoomY, true) ? 1 : 2;
                int32_t old = instance->mouseHoverState & 3;
                instance->mouseHoverState = state | ((state ^ old) << 2);
            }
        }
    }
    uint64_t enterPass = NewPass();
    ForEachListed(EVENT_MOUSE, 10, enterPass, [&](CInstance* instance) {
        if ((instance->mouseHoverState & 5) == 5)
            PerformEventInstance(instance, instance, EVENT_MOUSE, 10);
    });
    uint64_t leavePass = NewPass();
    ForEachListed(EVENT_MOUSE, 11, leavePass, [&](CInstance* instance) {
        if ((instance->mouseHoverState & 10) == 10)
            PerformEventInstance(instance, instance, EVENT_MOUSE, 11);
    });
}

} // namespace

void HandleMouse()
{
    if (StepServices.windowVisible != nullptr && !StepServices.windowVisible())
        return;
    MousePreviousX = MouseRoomX;
    MousePreviousY = MouseRoomY;
    if (StepServices.mouseToRoom != nullptr) {
        StepServices.mouseToRoom(LiveInput.mouseX[0], LiveInput.mouseY[0], &MouseRoomX, &MouseRoomY);
    } else {
        MouseRoomX = static_cast<float>(LiveInput.mouseX[0]);
        MouseRoomY = static_cast<float>(LiveInput.mouseY[0]);
    }

    bool anyButton = false;
    for (int32_t b = 1; b <= 3; b++) {
        if (IO_ButtonDown(b, 0) || IO_ButtonPressed(b, 0)) {
            HandleMouseInstance(b - 1);
            HandleMouseGlobal(b + 49);
            anyButton = true;
        }
    }
    if (!anyButton)
        HandleMouseInstance(3);
    for (int32_t b = 1; b <= 3; b++)
        if (IO_ButtonPressed(b, 0)) {
            HandleMouseInstance(b + 3);
            HandleMouseGlobal(12);
            HandleMouseGlobal(b + 52);
        }
    for (int32_t b = 1; b <= 3; b++)
        if (IO_ButtonReleased(b, 0)) {
            HandleMouseInstance(b + 6);
            HandleMouseGlobal(13);
            HandleMouseGlobal(b + 55);
        }
    HandleMouseEnterLeave();
    if (IO_WheelUp(0))
        HandleMouseGlobal(60);
    if (IO_WheelDown(0))
        HandleMouseGlobal(61);
}

void HandleOther()
{
    if (CurrentRoom == nullptr)
        return;
    auto width = static_cast<float>(CurrentRoom->width);
    auto height = static_cast<float>(CurrentRoom->height);

    uint64_t pass = NewPass();
    ForEachListed(EVENT_OTHER, 0, pass, [&](CInstance* instance) {
        bool inside;
        if (HasSpriteOrMask(instance)) {
            instance->RefreshBoundingBox();
            inside = instance->bboxRight >= 0 && instance->bboxLeft <= width && instance->bboxBottom >= 0 &&
                     instance->bboxTop <= height;
        } else {
            inside = instance->x >= 0 && instance->x <= width && instance->y >= 0 && instance->y <= height;
        }
        if (inside) {
            instance->outsideRoom = false;
        } else if (!instance->outsideRoom) {
            instance->outsideRoom = true;
            PerformEventInstance(instance, instance, EVENT_OTHER, 0);
        }
    });

    pass = NewPass();
    ForEachListed(EVENT_OTHER, 1, pass, [&](CInstance* instance) {
        bool wholly;
        if (HasSpriteOrMask(instance)) {
            instance->RefreshBoundingBox();
            wholly = instance->bboxLeft >= 0 && instance->bboxRight <= width && instance->bboxTop >= 0 &&
                     instance->bboxBottom <= height;
        } else {
            wholly = instance->x >= 0 && instance->x <= width && instance->y >= 0 && instance->y <= height;
        }
        if (!wholly)
            PerformEventInstance(instance, instance, EVENT_OTHER, 1);
    });

    if (!CurrentRoom->viewsEnabled)
        return;
    for (int32_t group = 0; group < 2; group++) {
        pass = NewPass();
        for (int32_t v = 0; v < ROOM_VIEW_COUNT; v++) {
            if (CurrentRoom == nullptr || !CurrentRoom->views[v].visible)
                continue;
            const RoomView& view = CurrentRoom->views[v];
            float left = RoundHalfEven(view.xView), top = RoundHalfEven(view.yView);
            float right = RoundHalfEven(view.xView + view.wView), bottom = RoundHalfEven(view.yView + view.hView);
            int32_t number = (group == 0 ? 40 : 50) + v;
            ForEachListed(EVENT_OTHER, number, pass, [&](CInstance* instance) {
                bool quiet;
                if (HasSpriteOrMask(instance)) {
                    instance->RefreshBoundingBox();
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
    if (StepServices.handleAsync != nullptr)
        StepServices.handleAsync();
}

void HandleAsyncEvent(int32_t subtype)
{
    RaiseListed(EVENT_OTHER, subtype);
}

void HandleCollision()
{
    for (int32_t p = 0; p < CollisionPairCount; p++) {
        CObject* a = Object_Get(CollisionPairs[p].a);
        CObject* b = Object_Get(CollisionPairs[p].b);
        if (a == nullptr || b == nullptr || a->instances.count == 0)
            continue;
        uint64_t pass = NewPass();
        for (SLinkedNode* nodeA = a->instances.head; nodeA != nullptr;) {
            SLinkedNode* nextA = nodeA->next;
            CInstance* i = nodeA->instance;
            if (!Eligible(i, pass)) {
                nodeA = nextA;
                continue;
            }
            for (SLinkedNode* nodeB = b->instances.head; nodeB != nullptr;) {
                SLinkedNode* nextB = nodeB->next;
                CInstance* j = nodeB->instance;
                if (j != i && Eligible(j, pass) && Eligible(i, pass) && i->CollisionInstance(j, true)) {
                    bool solid = i->solid || j->solid;
                    if (solid) {
                        i->SetPosition(i->xPrevious, i->yPrevious);
                        j->SetPosition(j->xPrevious, j->yPrevious);
                        i->pathPosition = i->pathPositionPrevious;
                        j->pathPosition = j->pathPositionPrevious;
                    }
                    PerformEventInstance(i, j, EVENT_COLLISION, j->objectIndex);
                    PerformEventInstance(j, i, EVENT_COLLISION, i->objectIndex);
                    if (solid) {
                        for (CInstance* mover : {i, j}) {
                            mover->AdvancePath();
                            mover->SetPosition(mover->x + mover->hSpeed, mover->y + mover->vSpeed);
                        }
                        if (i->CollisionInstance(j, true)) {
                            i->SetPosition(i->xPrevious, i->yPrevious);
                            j->SetPosition(j->xPrevious, j->yPrevious);
                            i->pathPosition = i->pathPositionPrevious;
                            j->pathPosition = j->pathPositionPrevious;
                        }
                    }
                }
                nodeB = nextB;
            }
            nodeA = nextA;
        }
    }
}

namespace {

bool Drawable(const CInstance* instance)
{
    return !instance->markedForDeletion && !instance->deactivated && instance->visible;
}

// Runs (8, number) on every drawable instance whose object has it, from
// the deepest to the shallowest.
void PerformDrawEvent(int32_t number)
{
    if (CurrentRoom == nullptr)
        return;
    for (CInstance* instance = CurrentRoom->active.last; instance != nullptr;) {
        CInstance* previous = instance->previous;
        if (Drawable(instance) && instance->object != nullptr && instance->object->HasEvent(EVENT_DRAW, number))
            PerformEventInstance(instance, instance, EVENT_DRAW, number);
        instance = previous;
    }
}

} // namespace

void DrawRoom_RunDrawEvents()
{
    PerformDrawEvent(76); // pre-draw
    PerformDrawEvent(72); // draw begin
    PerformDrawEvent(0);  // draw, deepest first
    PerformDrawEvent(73); // draw end
    PerformDrawEvent(77); // post-draw
    PerformDrawEvent(74); // GUI begin
    PerformDrawEvent(64); // GUI
    PerformDrawEvent(75); // GUI end
}
