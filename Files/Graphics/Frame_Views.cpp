// View following, the view-port table and the views' scale, the back-buffer
// size for a room, and the GUI layer's space.
#include "Files/Graphics/Frame_Draw.h"
#include "Files/Graphics/Window_ViewPorts.h"
#include "Files/Graphics_API/Frame_State.h"
#include "Files/Graphics_API/Graphics_Device.h"
#include "Files/Graphics_API/Graphics_Display.h"
#include "Files/Graphics_API/Graphics_Frame.h"
#include "Files/Graphics_API/Transform_State.h"
#include "Files/Graphics_API/Window_Glue.h"
#include "Files/Object/Instance_Class.h"
#include "Files/Object/Instance_Main.h"
#include "Files/Object/Object_Class.h"
#include "Files/Object/Object_Hash.h"
#include "Files/Room/Room_Class.h"

#include <algorithm>
#include <cmath>

namespace {

// Followed values below this are object indices, the others instance ids.
constexpr int32_t FIRST_INSTANCE_ID = 100000;
// The smallest back buffer a room with views gets.
constexpr int32_t MIN_WINDOW_SIZE = 8;
// The planes of the GUI projection.
constexpr float GUI_NEAR = 1.0f;
constexpr float GUI_FAR = 32000.0f;

// Both lookups in Followed pass through this test, so a view stops following an instance as soon
// as it is marked for deletion or deactivated.
bool Live(const CInstance* instance)
{
    return instance != nullptr && !instance->markedForDeletion && !instance->deactivated;
}

// The instance a view follows: the first live one of an object, or a live
// instance by id; null when there is none.
CInstance* Followed(int32_t target)
{
    // A negative target means the view follows nothing.
    if (target < 0)
        return nullptr;
    if (target < FIRST_INSTANCE_ID) {
        CObject* object = Object_Get(target);
        if (object == nullptr)
            return nullptr;
        // The walk goes on past instances that are not live, so a view set to an object moves on
        // to the next live one.
        for (SLinkedNode* node = object->instances.head; node != nullptr; node = node->next) {
            if (Live(node->instance))
                return node->instance;
        }
        return nullptr;
    }
    CInstance* instance = Instance_Find(target);
    return Live(instance) ? instance : nullptr;
}

// One axis of the following: the view's new start for the instance's
// position, within the room and the speed limit.
float Follow(float start, float size, int32_t border, int32_t speed, float position, int32_t roomSize)
{
    float next = start;
    const auto b = static_cast<float>(border);
    // A border of half the view or more leaves no free zone, so the view centres on the position:
    // size 640, border 320 and position 1000 give 680. Otherwise it moves just far enough to keep
    // the border: start 0, size 640, border 32 and position 700 give 700 + 32 - 640 = 92.
    if (2.0f * b >= size)
        next = position - size / 2.0f;
    else if (position - b < start)
        next = position - b;
    else if (position + b > start + size)
        next = position + b - size;
    next = std::max(next, 0.0f);
    // This clamp comes after the one at 0, so the far edge wins when the view is larger than the
    // room: size 640 in a room of 500 gives -140.
    if (next + size > static_cast<float>(roomSize))
        next = static_cast<float>(roomSize) - size;
    // The limit counts from the old start and comes last, so a view outside the room also slides
    // back at its speed. With speed 8 a move from 0 to 92 stops at 8; speed 0 holds the view
    // still, and a negative speed means no limit.
    if (speed >= 0) {
        const auto s = static_cast<float>(speed);
        if (start > next && start - next > s)
            next = start - s;
        if (next > start && next - start > s)
            next = start + s;
    }
    return next;
}

} // namespace

// Two passes over the views: the first moves those with something to follow, the second records
// the visible ones, followed or not, so the table gets the positions after the move.
void UpdateViews()
{
    CRoom* room = CurrentRoom;
    if (room == nullptr || !room->viewsEnabled) {
        for (int32_t n = 0; n < ROOM_VIEW_COUNT; ++n)
            ViewPort_Clear(n);
        return;
    }
    for (RoomView& view : room->views) {
        if (!view.visible)
            continue;
        CInstance* instance = Followed(view.object);
        if (instance == nullptr)
            continue;
        if (instance->bboxDirty)
            instance->Compute_BoundingBox();
        // Floored first, so an instance at 700.7 is followed as if it stood at 700 and movement
        // within one unit leaves the view still.
        const float x = std::floor(instance->x), y = std::floor(instance->y);
        view.xView = Follow(view.xView, view.wView, view.hBorder, view.hSpeed, x, room->width);
        view.yView = Follow(view.yView, view.hView, view.vBorder, view.vSpeed, y, room->height);
    }
    // The start values are inside out: with no visible view, right stays below left and the scale
    // is not written.
    int32_t left = 999999, right = -999999, top = 999999, bottom = -999999;
    for (int32_t n = 0; n < ROOM_VIEW_COUNT; ++n) {
        // Cleared before the visibility test, so a view that has been hidden leaves no old port in
        // the table.
        ViewPort_Clear(n);
        const RoomView& view = room->views[n];
        if (!view.visible)
            continue;
        ViewPort_Set(n, static_cast<float>(view.xPort), static_cast<float>(view.yPort), static_cast<float>(view.wPort),
                     static_cast<float>(view.hPort), view.xView, view.yView, view.wView, view.hView, view.angle,
                     view.surfaceId);
        left = std::min(left, view.xPort);
        top = std::min(top, view.yPort);
        right = std::max(right, view.xPort + view.wPort);
        bottom = std::max(bottom, view.yPort + view.hPort);
    }
    // Ports without area (or no visible view) leave the scale at 1.
    if (right > left && bottom > top) {
        // Surface pixels per port unit, over the rectangle around the visible ports: two ports of
        // 320 side by side on a surface 1280 wide give 1280 / 640 = 2.
        Frame.ViewScale.x = static_cast<float>(Frame.ApplicationSurface.width) / static_cast<float>(right - left);
        Frame.ViewScale.y = static_cast<float>(Frame.ApplicationSurface.height) / static_cast<float>(bottom - top);
    }
}

void SizeWindowToRoom()
{
    const CRoom* room = CurrentRoom;
    if (room == nullptr)
        return;
    int32_t width = room->width, height = room->height;
    if (room->viewsEnabled) {
        // With views on, the room's own size no longer counts. Each port is measured from the
        // window's origin to its far edge, so a port at 100 that is 640 wide needs 740.
        width = height = MIN_WINDOW_SIZE;
        for (const RoomView& view : room->views) {
            if (!view.visible)
                continue;
            width = std::max(width, view.xPort + view.wPort);
            height = std::max(height, view.yPort + view.hPort);
        }
    }
    width = std::min(width, Display_GetWidth());
    height = std::min(height, Display_GetHeight());
    if (width != Window_GetWindowedWidth() || height != Window_GetWindowedHeight())
        GR_SetScreenSize(width, height);
}

void ComputeGUIMatrices(GUIMatrices& out)
{
    Matrix_Identity(out.view);
    Matrix_Identity(out.inverse);
    const auto width = static_cast<float>(DeviceSettings.backBufferWidth);
    const auto height = static_cast<float>(DeviceSettings.backBufferHeight);
    const GUISettingsRecord& gui = Frame.GUISettings;
    // Here scale and offsets come from the settings, and the origin is the back buffer's top-left
    // corner. View space has 0 in the middle, hence the shift by half the size. An offset not
    // given counts as 0, since its marker value must not enter the sum.
    if (gui.maximise) {
        out.xOffset = -std::floor(width / 2.0f) + (gui.xOffset != GUI_OFFSET_NOT_GIVEN ? gui.xOffset : 0.0f);
        out.yOffset = -std::floor(height / 2.0f) + (gui.yOffset != GUI_OFFSET_NOT_GIVEN ? gui.yOffset : 0.0f);
        out.xScale = gui.xScale;
        out.yScale = gui.yScale;
    } else {
        // Otherwise the GUI is stretched over the rectangle that shows the application surface:
        // 600 wide with a GUI width of 300 gives scale 2 and offset -300.
        int32_t left = 0, top = 0, right = 0, bottom = 0;
        Window_GetAppSurfaceRect(left, top, right, bottom);
        const auto shownWidth = static_cast<float>(right - left);
        const auto shownHeight = static_cast<float>(bottom - top);
        // A size of 0 or less counts as not set (it would divide by 0).
        out.xScale = gui.width > 0 ? shownWidth / static_cast<float>(gui.width) : 1.0f;
        out.yScale = gui.height > 0 ? shownHeight / static_cast<float>(gui.height) : 1.0f;
        out.xOffset = -std::floor(shownWidth / 2.0f);
        out.yOffset = -std::floor(shownHeight / 2.0f);
    }
    out.view.At(1, 1) = out.xScale;
    out.view.At(2, 2) = out.yScale;
    out.view.At(4, 1) = out.xOffset;
    out.view.At(4, 2) = out.yOffset;
    // Moves depth 0 to 1, onto the near plane that SetGUIProjection uses.
    out.view.At(4, 3) = 1.0f;
    out.inverse.At(1, 1) = 1.0f / out.xScale;
    out.inverse.At(2, 2) = 1.0f / out.yScale;
    // Solves pixel = width / 2 + xOffset + xScale * gui for gui. With a back buffer 800 wide,
    // scale 2 and offset -300 this is -50, so pixel 100 gives 100 / 2 - 50 = 0.
    out.inverse.At(4, 1) = -(width / 2.0f + out.xOffset) / out.xScale;
    out.inverse.At(4, 2) = -(height / 2.0f + out.yOffset) / out.yScale;
    out.inverse.At(4, 3) = -1.0f;
}

void SetGUIView()
{
    GUIMatrices matrices;
    ComputeGUIMatrices(matrices);
    Frame.GUIInverse = matrices.inverse;
    GR_D3D_SetMatrix(MATRIX_VIEW, matrices.view);
    const auto width = static_cast<float>(DeviceSettings.backBufferWidth);
    const auto height = static_cast<float>(DeviceSettings.backBufferHeight);
    // The back buffer's edges in GUI coordinates, rounded outwards so that partly covered units
    // stay inside the bounds. Width 800, scale 2 and offset -300 give left -50 and right 350.
    Transform.GR_ViewState.left =
        static_cast<int32_t>(std::floor((-width / 2.0f - matrices.xOffset) / matrices.xScale));
    Transform.GR_ViewState.right = static_cast<int32_t>(std::ceil((width / 2.0f - matrices.xOffset) / matrices.xScale));
    Transform.GR_ViewState.top =
        static_cast<int32_t>(std::floor((-height / 2.0f - matrices.yOffset) / matrices.yScale));
    Transform.GR_ViewState.bottom =
        static_cast<int32_t>(std::ceil((height / 2.0f - matrices.yOffset) / matrices.yScale));
    GR_MarkViewChanged();
}

void SetGUIProjection()
{
    const int32_t width = DeviceSettings.backBufferWidth, height = DeviceSettings.backBufferHeight;
    GR_SetViewport(0, 0, width, height);
    Matrix projection;
    // The negated height flips the vertical axis, so GUI y grows downwards from the top of the
    // window.
    Matrix_BuildOrtho(projection, static_cast<float>(width), -static_cast<float>(height), GUI_NEAR, GUI_FAR);
    GR_D3D_SetMatrix(MATRIX_PROJECTION, projection);
    SetGUIView();
}
