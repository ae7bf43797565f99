// The frame of the room: application surface, views, draw events in their
// order, the depth merge of tiles, instances and particle systems, the
// application surface into the window, the GUI layer and the cursor.
#include "Files/Graphics/Frame_Draw.h"

#include "Files/Background/Background_Class.h"
#include "Files/Background/Background_Main.h"
#include "Files/Code/Code_Error.h"
#include "Files/Graphics/Draw_State.h"
#include "Files/Graphics_API/Frame_State.h"
#include "Files/Graphics_API/Graphics_Batch.h"
#include "Files/Graphics_API/Graphics_Device.h"
#include "Files/Graphics_API/Graphics_Frame.h"
#include "Files/Graphics_API/Graphics_RenderState.h"
#include "Files/Graphics_API/Graphics_Shader.h"
#include "Files/Graphics_API/Graphics_Surface.h"
#include "Files/Graphics_API/Graphics_Texture.h"
#include "Files/Graphics_API/Graphics_Transform.h"
#include "Files/Graphics_API/Graphics_Window.h"
#include "Files/Graphics_API/Render_State.h"
#include "Files/Graphics_API/Shader_State.h"
#include "Files/Graphics_API/Texture_Table.h"
#include "Files/Graphics_API/Transform_State.h"
#include "Files/Graphics_API/Window_Glue.h"
#include "Files/Object/Event_Dispatch.h"
#include "Files/Object/Object_Class.h"
#include "Files/Object/Object_Main.h"
#include "Files/Room/Room_Class.h"
#include "Files/Room/Room_Events.h"
#include "Files/Sprite/Sprite_Class.h"
#include "Files/Sprite/Sprite_Main.h"
#include "Files/Sprite/Sprite_Services.h"
#include "Files/Variable/Variable_Builtin.h"
#include "Platform/RuntimeHooks.h"

#include <algorithm>
#include <cmath>
#include <cstring>

// The depth merge calls these functions without testing them, so they have to be set whenever a
// room is drawn. The NullParticleDraw functions below fit the case without particles.
ParticleDrawServicesRecord ParticleDrawServices;

namespace {

// Particle depths at or below this mean none is left.
constexpr double NO_PARTICLE_DEPTH = -100000000.0;
// Draw depths of the layers: backgrounds, the deepest merged items,
// foregrounds and the draw-end events.
constexpr float BACKGROUND_DEPTH = 12000.0f;
// Limits only the z an item is drawn at, which keeps it in front of the backgrounds at 12000. The
// merge still orders items by their real depths.
constexpr float MERGE_DEPTH_LIMIT = 11000.0f;
constexpr float FOREGROUND_DEPTH = -12000.0f;
constexpr float DRAW_END_DEPTH = -13000.0f;
// Where the cursor sprite is drawn in z.
constexpr float CURSOR_DEPTH = 16000.0f;

// Tested anew whenever a loop reaches an instance, because an earlier draw event may have hidden,
// deactivated or deleted it.
bool Drawable(const CInstance* instance)
{
    return !instance->markedForDeletion && !instance->deactivated && instance->visible;
}

bool HasDrawEvent(const CInstance* instance, int32_t number)
{
    return instance->object != nullptr && instance->object->Answers(EVENT_DRAW, number);
}

// The window colour as a clear takes it (opaque).
uint32_t WindowClearColour()
{
    return Window_GetColour() | 0xFF000000u;
}

// Replaces the visible area kept in the view state and marks the view as changed. DrawRoom and
// DrawViews later read the area back from there.
void SetViewBounds(int32_t left, int32_t top, int32_t right, int32_t bottom)
{
    Transform.GR_ViewState.left = left;
    Transform.GR_ViewState.top = top;
    Transform.GR_ViewState.right = right;
    Transform.GR_ViewState.bottom = bottom;
    GR_MarkViewChanged();
}

// The background layers of one kind (foreground or not) over the area.
void DrawLayers(const CRoom& room, bool foreground, int32_t left, int32_t top, int32_t right, int32_t bottom)
{
    for (const RoomBackground& layer : room.backgrounds) {
        if (!layer.visible || layer.foreground != foreground || !Background_Exists(layer.backgroundIndex))
            continue;
        CBackground* background = Background_Get(layer.backgroundIndex);
        if (background == nullptr)
            continue;
        // The area is passed on as a position and a size, not as four edges.
        background->DrawTiled(layer.x, layer.y, layer.xScale, layer.yScale, layer.hTiled, layer.vTiled,
                              static_cast<float>(left), static_cast<float>(top), static_cast<float>(right - left),
                              static_cast<float>(bottom - top), static_cast<uint32_t>(layer.blend), layer.alpha);
    }
}

void DrawTile(const RoomTile& tile, int32_t left, int32_t top, int32_t right, int32_t bottom)
{
    // Set before the tests below, so a tile that turns out not to be drawn still changes the draw
    // depth.
    GR_3D_SetDepth(std::min(tile.depth, MERGE_DEPTH_LIMIT));
    if (!Background_Exists(tile.background))
        return;
    // Sorted corners for the visibility test only. A tile 16 wide at x 100 with xScale -1 covers
    // 84 to 100; the draw call still gets the unsorted position and scale, which keeps it
    // mirrored.
    float x1 = tile.x, x2 = tile.x + static_cast<float>(tile.width) * tile.xScale;
    float y1 = tile.y, y2 = tile.y + static_cast<float>(tile.height) * tile.yScale;
    if (x2 < x1)
        std::swap(x1, x2);
    if (y2 < y1)
        std::swap(y1, y2);
    // The comparisons are strict, so a tile that just touches the border of the area is drawn.
    if (x2 < static_cast<float>(left) || x1 > static_cast<float>(right) || y2 < static_cast<float>(top) ||
        y1 > static_cast<float>(bottom))
        return;
    CBackground* background = Background_Get(tile.background);
    if (background == nullptr)
        return;
    background->DrawPart(static_cast<float>(tile.left), static_cast<float>(tile.top), static_cast<float>(tile.width),
                         static_cast<float>(tile.height), tile.x, tile.y, tile.xScale, tile.yScale,
                         static_cast<uint32_t>(tile.blend), tile.alpha);
}

void DrawInstance(CInstance* instance)
{
    GR_3D_SetDepth(std::min(instance->depth, MERGE_DEPTH_LIMIT));
    // A draw event takes the place of the default sprite drawing, so an instance whose event draws
    // nothing stays invisible.
    if (HasDrawEvent(instance, EVENT_DRAW_NORMAL)) {
        PerformEventInstance(instance, instance, EVENT_DRAW, EVENT_DRAW_NORMAL);
        return;
    }
    if (!Sprite_Exists(instance->spriteIndex))
        return;
    CSprite* sprite = Sprite_Get(instance->spriteIndex);
    if (sprite == nullptr)
        return;
    // Names the instance for the time of the default sprite drawing and is cleared afterwards, so
    // later drawing is not taken for this instance's.
    Frame.DrawingInstance = instance;
    // Scale, angle, blend and alpha at their neutral values allow the shorter call, which takes
    // just image and position.
    if (instance->imageXScale == 1.0f && instance->imageYScale == 1.0f && instance->imageAngle == 0.0f &&
        instance->imageBlend == 0xFFFFFF && instance->imageAlpha == 1.0f) {
        sprite->SpriteDrawSimple(static_cast<int32_t>(std::floor(instance->imageIndex)), instance->x, instance->y);
    } else {
        sprite->SpriteDraw(static_cast<int32_t>(instance->imageIndex), instance->x, instance->y, instance->imageXScale,
                           instance->imageYScale, instance->imageAngle, instance->imageBlend, instance->imageAlpha);
    }
    Frame.DrawingInstance = nullptr;
}

// Tiles, instances and particle systems, deepest first: at equal depths
// instances come before particle systems, and particle systems before
// tiles.
void DrawDepthMerge(CRoom& room, int32_t left, int32_t top, int32_t right, int32_t bottom)
{
    // The list is walked from its end towards its start, which gives the right order only if the
    // deepest instance is last. Tiles go by rising index and need the deepest first.
    CInstance* instance = room.active.last;
    int32_t tileIndex = 0;
    double particleDepth = ParticleDrawServices.firstDepth();
    for (;;) {
        // Both skips are repeated in every round, since the event that has just run may have
        // changed which items are visible.
        while (instance != nullptr && !Drawable(instance))
            instance = instance->previous;
        while (tileIndex < room.tileCount && !room.tiles[tileIndex].visible)
            ++tileIndex;
        const bool haveTile = tileIndex < room.tileCount;
        const bool haveParticles = particleDepth > NO_PARTICLE_DEPTH;
        if (instance == nullptr && !haveTile && !haveParticles)
            break;
        // The 0 is only a filler for the case without tiles; the conditions below check haveTile
        // before they use it.
        const float tileDepth = haveTile ? room.tiles[tileIndex].depth : 0.0f;
        // With all three at depth 100, neither particles nor tile are strictly deeper than the
        // instance, so the instance goes first. In the next round the particles win through the
        // >=, and the tile follows.
        if (haveParticles && (instance == nullptr || particleDepth > instance->depth) &&
            (!haveTile || particleDepth >= tileDepth)) {
            GR_3D_SetDepth(static_cast<float>(std::min(particleDepth, static_cast<double>(MERGE_DEPTH_LIMIT))));
            // The hook gets the real depth, not the limited one, as that is the value it has to
            // match.
            ParticleDrawServices.drawAtDepth(particleDepth);
            // The hook has to answer with a smaller depth or with the end value; the same depth
            // again would keep the loop running forever.
            particleDepth = ParticleDrawServices.nextDepth(particleDepth);
        } else if (haveTile && (instance == nullptr || tileDepth > instance->depth)) {
            // A copy: a draw event may add or delete tiles.
            const RoomTile tile = room.tiles[tileIndex++];
            DrawTile(tile, left, top, right, bottom);
        } else {
            CInstance* current = instance;
            // Moves on before drawing, because the instance's draw event may change the list it is
            // linked in.
            instance = instance->previous;
            DrawInstance(current);
        }
    }
    GraphicsFlush();
}

// Runs the draw event on the drawable instances, deepest first; with
// `clear` the back buffer is cleared before the first one that runs it.
bool RunDrawEvent(int32_t number, bool clear)
{
    bool cleared = false;
    // Without any object that answers the event, the walk is skipped. The result is then false
    // even if a clear was asked for, and the clearing is left to the caller.
    if (CurrentRoom == nullptr || !Object_AnyAnswers(EVENT_DRAW, number))
        return false;
    for (CInstance* instance = CurrentRoom->active.last; instance != nullptr;) {
        // Read before the event runs, so the walk does not depend on the links of an instance its
        // own event may have removed.
        CInstance* previous = instance->previous;
        if (Drawable(instance) && HasDrawEvent(instance, number)) {
            // Clears at most once, and only when an instance is really about to run the event.
            if (clear && !cleared) {
                GR_Draw_Clear(WindowClearColour());
                cleared = true;
            }
            PerformEventInstance(instance, instance, EVENT_DRAW, number);
        }
        instance = previous;
    }
    return cleared;
}

// Makes one unit one pixel of the back buffer, unrotated and starting at its corner.
// CopyApplicationSurface tests for exactly this view before it copies pixels.
void SetWholeBackBufferView()
{
    const int32_t width = DeviceSettings.backBufferWidth, height = DeviceSettings.backBufferHeight;
    GR_SetViewport(0, 0, width, height);
    GR_SetupView(0.0f, 0.0f, static_cast<float>(width), static_cast<float>(height), 0.0f);
}

// Keeps the application surface alive and at its size, or gone while it
// is off.
void KeepApplicationSurface()
{
    ApplicationSurfaceRecord& surface = Frame.ApplicationSurface;
    // A reference, so each assignment below changes the id the rest of the runtime sees.
    int32_t& id = BuiltinRunState.applicationSurface;
    if (surface.enabled) {
        // While the surface was off, its recorded size followed the back buffer. Coming back on,
        // it takes the size kept for this purpose.
        if (!surface.enabledLastFrame) {
            surface.width = surface.reEnableWidth;
            surface.height = surface.reEnableHeight;
        }
        // Also covers a surface that has vanished in the meantime. If creation fails, the id says
        // so and the next frame tries again.
        if (!Surface_Exists(id)) {
            const int32_t made = Surface_Create(surface.width, surface.height, -1);
            id = made >= 0 ? made : APPLICATION_SURFACE_NOT_CREATED;
            MainWindow.windowedWidth = surface.width;
            MainWindow.windowedHeight = surface.height;
        }
        // Comes after the creation, so there is a surface to resize even in the frame that makes
        // it: it is created at the old size and changed right away.
        if (surface.resizePending) {
            surface.resizePending = false;
            Surface_Resize(id, surface.newWidth, surface.newHeight);
            surface.width = surface.newWidth;
            surface.height = surface.newHeight;
        }
    } else {
        // While the surface is off the room goes straight to the back buffer, and DrawRoom uses
        // this size for its viewport when views are disabled.
        surface.width = DeviceSettings.backBufferWidth;
        surface.height = DeviceSettings.backBufferHeight;
        if (Surface_Exists(id))
            Surface_Free(id, true);
        id = APPLICATION_SURFACE_NOT_CREATED;
    }
    surface.enabledLastFrame = surface.enabled;
}

void DrawViews(CRoom& room)
{
    // Done once before the loop, since clearing inside it would wipe out the views already drawn.
    if (room.viewsClearScreen)
        GR_Draw_Clear(WindowClearColour());
    for (int32_t n = 0; n < ROOM_VIEW_COUNT; ++n) {
        const RoomView& view = room.views[n];
        if (!view.visible)
            continue;
        BuiltinRunState.viewCurrent = n;
        // Saved for each view and put back at the end of the round, so a change made while one
        // view is drawn does not reach the next.
        const ViewScaleRecord scale = Frame.ViewScale;
        bool intoSurface = false;
        if (view.surfaceId != -1 && Surface_Exists(view.surfaceId)) {
            // Vertices still waiting belong to the current target and have to be drawn before it
            // changes.
            GraphicsFlush();
            if (Surface_SetTarget(0, view.surfaceId)) {
                intoSurface = true;
                Frame.CurrentViewSurfaceTexture = GR_Texture_GetRecord(Surface_GetTexture(view.surfaceId));
                GR_SetViewport(0, 0, Surface_GetWidth(view.surfaceId), Surface_GetHeight(view.surfaceId));
            }
        }
        // Also taken when the view names a surface that could not be made the target; the view
        // then appears at its port. The scale applies only here, not to a view's own surface.
        if (!intoSurface) {
            // Scaled as a float and then cut to a whole pixel: port x 101 at scale 1.5 gives 151.5
            // and becomes 151.
            GR_SetViewport(static_cast<int32_t>(static_cast<float>(view.xPort) * scale.x),
                           static_cast<int32_t>(static_cast<float>(view.yPort) * scale.y),
                           static_cast<int32_t>(static_cast<float>(view.wPort) * scale.x),
                           static_cast<int32_t>(static_cast<float>(view.hPort) * scale.y));
        }
        GR_SetupView(view.xView, view.yView, view.wView, view.hView, view.angle);
        // The bounds are read back after GR_SetupView, not taken from the room view directly.
        DrawTheRoom(Transform.GR_ViewState.left, Transform.GR_ViewState.top, Transform.GR_ViewState.right,
                    Transform.GR_ViewState.bottom);
        // Only a target set in this round is taken off again, which keeps the surface stack
        // balanced for the check in DrawRoom.
        if (intoSurface) {
            Frame.CurrentViewSurfaceTexture = nullptr;
            Surface_ResetTarget();
        }
        Frame.ViewScale = scale;
    }
    GraphicsFlush();
}

void DrawCursor()
{
    const int32_t index = BuiltinRunState.cursorSprite;
    CSprite* sprite = Sprite_Exists(index) ? Sprite_Get(index) : nullptr;
    if (sprite == nullptr)
        return;
    Matrix view;
    // Shifts the middle of the back buffer to the origin. At 800 by 600 the mouse position
    // (400,300) lands on (0,0).
    Matrix_Translation(view, -static_cast<float>(DeviceSettings.backBufferWidth) * 0.5f,
                       -static_cast<float>(DeviceSettings.backBufferHeight) * 0.5f, CURSOR_DEPTH);
    GR_D3D_SetMatrix(MATRIX_VIEW, view);
    // Culling is switched off for this one sprite and the former setting is put back, as it
    // belongs to the whole projection.
    const bool noCull = Transform.GR_Projection.noCull;
    Transform.GR_Projection.noCull = true;
    sprite->SpriteDraw(Frame.CursorImageIndex, static_cast<float>(Window_MouseGetX()),
                       static_cast<float>(Window_MouseGetY()), 1.0f, 1.0f, 0.0f, 0xFFFFFF, 1.0f);
    Transform.GR_Projection.noCull = noCull;
}

// The application surface drawn at its own size at whole pixels, with
// plain states, no shader, every colour channel written, the identity
// world and the back buffer's own view, is a copy of its pixels: the device
// copies them without drawing a quad. False when that does not hold.
bool CopyApplicationSurface(CTexture* record, float x, float y, float width, float height)
{
    CGfxDevice* device = GR_Device();
    const int32_t backWidth = DeviceSettings.backBufferWidth, backHeight = DeviceSettings.backBufferHeight;
    const ViewStateRecord& view = Transform.GR_ViewState;
    // A surface centred at y 37.5 becomes 37 here, fails the comparison below and is drawn as a
    // quad. A pixel copy can only start on a whole pixel.
    const auto ix = static_cast<int32_t>(x), iy = static_cast<int32_t>(y);
    if (device == nullptr || !record->target || Shader.CurrentShader != nullptr || Shader.PendingShader != nullptr ||
        Surface_CurrentTarget(0) != -1 || static_cast<float>(ix) != x || static_cast<float>(iy) != y ||
        width != static_cast<float>(Frame.ApplicationSurface.width) ||
        height != static_cast<float>(Frame.ApplicationSurface.height))
        return false;
    // All four colour channels have to be writable, because a copy would ignore the mask. The view
    // has to be the one SetWholeBackBufferView sets up.
    if ((Render.RenderStateCache.GetRenderState(RENDER_COLORWRITEENABLE) & 0xF) != 0xF || view.viewportX != 0 ||
        view.viewportY != 0 || view.viewportWidth != backWidth || view.viewportHeight != backHeight || view.x != 0.0f ||
        view.y != 0.0f || view.w != static_cast<float>(backWidth) || view.h != static_cast<float>(backHeight) ||
        view.angle != 0.0f)
        return false;
    Matrix identity;
    Matrix_Identity(identity);
    // Compares bytes, so a matrix that is equal in value but holds a negative zero counts as
    // different. That merely leads to the quad.
    if (std::memcmp(Transform.TransformMatrices[MATRIX_WORLD].m, identity.m, sizeof identity.m) != 0)
        return false;
    GfxSurfaceRef backBuffer = device->GetRenderTarget(0);
    if (!backBuffer)
        return false;
    const GfxRect source{0, 0, Frame.ApplicationSurface.width, Frame.ApplicationSurface.height};
    const GfxRect dest{ix, iy, ix + Frame.ApplicationSurface.width, iy + Frame.ApplicationSurface.height};
    // Source and destination have the same size, so nothing is scaled. A failed copy returns
    // false, and the caller then draws the quad.
    return !Gfx_Failed(device->StretchRect(record->target.get(), &source, backBuffer.get(), &dest, GFX_FILTER_POINT));
}

// A target reset inside the GUI layer sets the GUI projection, not the
// view saved with the target.
void SetGUIProjectionOverSavedView(const SurfaceSavedView&)
{
    SetGUIProjection();
}

} // namespace

// Exactly the end value: the merge looks for depths strictly above it and therefore finds no
// particles.
double NullParticleDraw_FirstDepth()
{
    return NO_PARTICLE_DEPTH;
}

double NullParticleDraw_NextDepth(double)
{
    return NO_PARTICLE_DEPTH;
}

// The depths above keep the merge from reaching this, but the hook still needs a function to hold.
void NullParticleDraw_DrawAtDepth(double) {}

void PerformDrawEvent(int32_t left, int32_t top, int32_t right, int32_t bottom, int32_t type, int32_t number)
{
    PerformDrawEventWithClear(left, top, right, bottom, type, number, false);
}

// Sets the bounds even for an event type that is not a draw event. The result tells whether the
// back buffer was cleared, not whether any event ran.
bool PerformDrawEventWithClear(int32_t left, int32_t top, int32_t right, int32_t bottom, int32_t type, int32_t number,
                               bool clear)
{
    SetViewBounds(left, top, right, bottom);
    if (type != EVENT_DRAW)
        return false;
    return RunDrawEvent(number, clear);
}

void DrawTheRoom(int32_t left, int32_t top, int32_t right, int32_t bottom)
{
    // Set before the room is tested, so the bounds are up to date even when there is no room to
    // draw.
    SetViewBounds(left, top, right, bottom);
    if (CurrentRoom == nullptr)
        return;
    CRoom& room = *CurrentRoom;
    uint32_t flags = (Render.Render3DSettings.mode3D ? GR_CLEAR_DEPTH : 0u) | (room.showColour ? GR_CLEAR_COLOUR : 0u);
    if (flags != 0) {
        // Clearing one part brings the others along: showing the room colour also resets depth and
        // stencil, and 3D mode resets the stencil with the depth. With neither, the earlier
        // contents stay.
        flags |= GR_CLEAR_DEPTH | GR_CLEAR_STENCIL;
        const uint32_t colour = room.showColour ? (static_cast<uint32_t>(room.colour) | 0xFF000000u) : 0u;
        GR_D3D_Clear(colour, 1.0f, 0, flags);
    }
    // Runs before the background depth is set, so these events start with whatever draw depth is
    // current.
    PerformDrawEvent(left, top, right, bottom, EVENT_DRAW, EVENT_DRAW_BEGIN);
    GR_3D_SetDepth(BACKGROUND_DEPTH);
    DrawLayers(room, false, left, top, right, bottom);
    DrawDepthMerge(room, left, top, right, bottom);
    // The merge leaves the depth of its last item behind, so the foregrounds need their own.
    GR_3D_SetDepth(FOREGROUND_DEPTH);
    DrawLayers(room, true, left, top, right, bottom);
    GR_3D_SetDepth(DRAW_END_DEPTH);
    PerformDrawEvent(left, top, right, bottom, EVENT_DRAW, EVENT_DRAW_END);
}

void DrawApplicationSurface(float x, float y, float width, float height, bool keepAspect, bool resetStates)
{
    // Vertices still waiting were meant for the states in force until now and have to be drawn
    // before those change.
    GraphicsFlush();
    const int32_t id = BuiltinRunState.applicationSurface;
    CTexture* record = GR_Texture_GetRecord(Surface_GetTexture(id));
    if (record == nullptr)
        return;
    // The surface is to replace the pixels beneath it, so blending, the tests, fog, lighting and
    // culling are switched off.
    if (resetStates) {
        ApplyRenderState(RENDER_CULLMODE, 0);
        ApplyRenderState(RENDER_ZENABLE, 0);
        ApplyRenderState(RENDER_LIGHTING, 0);
        ApplyRenderState(RENDER_FOGENABLE, 0);
        ApplyRenderState(RENDER_ALPHABLENDENABLE, 0);
        ApplyRenderState(RENDER_ALPHATESTENABLE, 0);
        ApplyRenderState(RENDER_STENCILENABLE, 0);
    }
    float left = 0.0f, top = 0.0f, drawnWidth = width, drawnHeight = height;
    const auto surfaceWidth = static_cast<float>(Frame.ApplicationSurface.width);
    const auto surfaceHeight = static_cast<float>(Frame.ApplicationSurface.height);
    // The size test keeps the divisions away from zero; without a usable size the surface simply
    // fills the area.
    if (keepAspect && surfaceWidth > 0.0f && surfaceHeight > 0.0f) {
        const float aspect = surfaceWidth / surfaceHeight;
        // Too high an area gets bars above and below: 320 by 240 into 1280 by 1024 gives height
        // 960 and top 32. Too wide a one gets them at the sides: into 1920 by 1080 it gives width
        // 1440 and left 240.
        if (height > width / aspect) {
            drawnHeight = surfaceHeight / surfaceWidth * width;
            top = (height - drawnHeight) / 2.0f;
        } else if (width / aspect > height) {
            drawnWidth = height * aspect;
            left = (width - drawnWidth) / 2.0f;
        }
    }
    // The copy is tried only with plain states, since it would skip blending and the other effects
    // the caller wants to keep. The quad is the fallback for every case it refuses.
    if (!resetStates || !CopyApplicationSurface(record, x + left, y + top, drawnWidth, drawnHeight)) {
        Surface_DrawStretched(id, x + left, y + top, drawnWidth, drawnHeight, 0xFFFFFF, 1.0f);
        // The quad has to leave the batch while the plain states are still set, before the cached
        // ones return below.
        GraphicsFlush();
    }
    if (resetStates)
        Render.RenderStateCache.ForceApplyAll();
}

void DrawRoom()
{
    if (GR_Device() == nullptr) {
        // Without a device only the draw events run, in the frame's order.
        DrawRoom_RunDrawEvents();
        return;
    }
    // Comes first because the steps below use the surface's id and size. The order of the frame is
    // then: pre-draw, room, post-draw, surface to window, GUI, cursor.
    KeepApplicationSurface();
    const int32_t width = DeviceSettings.backBufferWidth, height = DeviceSettings.backBufferHeight;
    const bool surfaceOn = Frame.ApplicationSurface.enabled;
    SetWholeBackBufferView();
    Frame.ViewScale = ViewScaleRecord{};

    // The window is cleared this way only while the surface is on. With it off, the room is drawn
    // into the back buffer itself.
    const bool clear = CurrentRoom != nullptr && CurrentRoom->clearDisplay && surfaceOn;
    const bool clearedBefore = PerformDrawEventWithClear(0, 0, width, height, EVENT_DRAW, EVENT_DRAW_PRE, clear);
    // If no instance ran the pre-draw event, nothing has been cleared yet and it is made up for
    // before post-draw. Otherwise a second clear would erase what pre-draw has drawn.
    const bool clearLater = clear && !clearedBefore;

    if (surfaceOn)
        Surface_SetTarget(0, BuiltinRunState.applicationSurface);
    UpdateViews();
    if (CurrentRoom != nullptr) {
        CRoom& room = *CurrentRoom;
        // The depth merge takes tiles strictly by index and relies on this order.
        room.SortTiles();
        if (room.viewsEnabled) {
            DrawViews(room);
        } else {
            BuiltinRunState.viewCurrent = 0;
            GraphicsFlush();
            // The viewport has the surface's size while the view spans the whole room, so a room
            // of another size is scaled to fit.
            GR_SetViewport(0, 0, Frame.ApplicationSurface.width, Frame.ApplicationSurface.height);
            GR_SetupView(0.0f, 0.0f, static_cast<float>(room.width), static_cast<float>(room.height), 0.0f);
            DrawTheRoom(Transform.GR_ViewState.left, Transform.GR_ViewState.top, Transform.GR_ViewState.right,
                        Transform.GR_ViewState.bottom);
        }
    }
    if (surfaceOn)
        Surface_ResetTarget();

    // Each set needs its reset by now. The rest of the frame would go to the wrong target, so
    // post-draw, GUI and cursor are left out.
    if (Surface_StackDepth() != 0) {
        ShowError("Unbalanced surface stack. You MUST use surface_reset_target() for each set.", false);
        BuiltinRunState.viewCurrent = 0;
        return;
    }

    // Post-draw and the surface are drawn flat. The room's mode is kept here and returns before
    // the GUI switches it off in its own way.
    const bool mode3D = Render.Render3DSettings.mode3D;
    Render.Render3DSettings.mode3D = false;
    SetWholeBackBufferView();
    // Post-draw works in back buffer pixels and gets a neutral scale; the views' scale is put back
    // right after it.
    const ViewScaleRecord scale = Frame.ViewScale;
    Frame.ViewScale = ViewScaleRecord{};
    if (clearLater)
        GR_Draw_Clear(WindowClearColour());
    PerformDrawEvent(0, 0, width, height, EVENT_DRAW, EVENT_DRAW_POST);
    Frame.ViewScale = scale;

    if (Frame.ApplicationSurface.drawAutomatically && surfaceOn) {
        DrawApplicationSurface(0.0f, 0.0f, static_cast<float>(width), static_cast<float>(height),
                               DeviceSettings.keepAspect, true);
    }

    // Kept because the mode switches for the GUI may change it.
    const bool perspective = Render.Render3DSettings.perspective;
    Render.Render3DSettings.mode3D = mode3D;
    GR_3D_SetMode(false);
    GR_3D_SetDepth(0.0f);
    // Marks the GUI layer for the code that resets surface targets, which has to return to the GUI
    // projection during this time.
    SurfaceGUI.drawing = true;
    SetGUIProjection();
    // Copied because the events rewrite the bounds in the view state; all three GUI events are to
    // get the same area.
    const int32_t left = Transform.GR_ViewState.left, top = Transform.GR_ViewState.top;
    const int32_t right = Transform.GR_ViewState.right, bottom = Transform.GR_ViewState.bottom;
    for (int32_t number : {EVENT_DRAW_GUI_BEGIN, EVENT_DRAW_GUI, EVENT_DRAW_GUI_END})
        PerformDrawEvent(left, top, right, bottom, EVENT_DRAW, number);
    SurfaceGUI.drawing = false;

    // After the GUI events, so that the cursor lies on top of everything.
    DrawCursor();

    GR_3D_SetMode(mode3D);
    // Follows the mode switch, so that the saved value has the last word.
    Render.Render3DSettings.perspective = perspective;
    BuiltinRunState.viewCurrent = 0;
}

// Connects this drawing code to the hooks other parts call. The projection goes through a small
// wrapper because the hook passes a saved view that the GUI does not use.
void FrameDraw_InstallServices()
{
    RuntimeHooks.sizeWindowToRoom = SizeWindowToRoom;
    SurfaceGUI.setProjection = SetGUIProjectionOverSavedView;
}
