// Surfaces, the surface stack, and reading and writing texture pixels.
#include "Files/Graphics_API/Graphics_Surface.h"

#include "Files/Code/Code_Error.h"
#include "Files/Graphics_API/Frame_State.h"
#include "Files/Graphics_API/Graphics_Batch.h"
#include "Files/Graphics_API/Graphics_Device.h"
#include "Files/Graphics_API/Graphics_Frame.h"
#include "Files/Graphics_API/Graphics_Texture.h"
#include "Files/Graphics_API/Graphics_Transform.h"
#include "Files/Graphics_API/Texture_Quads.h"
#include "Files/Graphics_API/Texture_Table.h"
#include "Files/Graphics_API/Transform_State.h"
#include "Files/Image/Image_Colour.h"
#include "Files/Variable/Variable_Builtin.h"
#include "Platform/MemoryManager.h"

#include <algorithm>
#include <cstring>
#include <map>
#include <vector>

// The hook starts out as NullSurfaceGUI_SetProjection and not as null, so Surface_ResetTarget can
// call it without a test, even before frame drawing has put in its own.
SurfaceGUIRecord SurfaceGUI;

namespace {

// Pi / 180. The draws here take degrees and the texture draws take radians: 90 degrees goes on as
// about 1.5708.
constexpr float DEGREES_TO_RADIANS = 0.017453292f;
// The surface stack holds 516 words, a frame 14 of them, pushed only while
// the top is at most 496: at most 36 frames.
constexpr size_t STACK_FRAMES = 36;

// The drawing set-up saved by setting target 0.
struct SurfaceFrame
{
    SurfaceSavedView saved;
    bool noCull = false;
    // All the target ids, not only target 0: a reset also undoes what was set on targets 1 to 3
    // since this frame was saved.
    int32_t targets[RENDER_TARGET_SLOTS] = {};
};

// Frames refer to surfaces by id and not by pointer, so a saved frame can outlive a surface that
// is freed while the frame waits on the stack.
struct SurfaceTable
{
    // A map keeps its elements in place while others come and go, so a CSurface pointer holds
    // until its own id is erased. Its order is also what makes Surface_Ids ascending.
    std::map<int32_t, CSurface> surfaces;
    int32_t counter = 0; // never goes back
    int32_t current[RENDER_TARGET_SLOTS] = {-1, -1, -1, -1};
    // Grows and shrinks together with the device's saved target levels: one frame here for each
    // GR_D3D_PushTargets made by Surface_SetTarget.
    std::vector<SurfaceFrame> stack;
};

SurfaceTable g_surfaces;

// Asked anew at each use, because the id lives in the built-in variables and changes at run time:
// Surface_FreeAll sets it back to not created.
int32_t ApplicationSurfaceId()
{
    return BuiltinRunState.applicationSurface;
}

// Goes from surface id to texture id to record; an id that is not in the map gives null, so
// callers must test the result.
CTexture* TextureOf(int32_t id)
{
    const CSurface* surface = Surface_Find(id);
    return surface != nullptr ? GR_Texture_GetRecord(surface->texture) : nullptr;
}

int32_t TextureIdOf(int32_t id)
{
    const CSurface* surface = Surface_Find(id);
    return surface != nullptr ? surface->texture : -1;
}

// A 32-bit bitmap of width x height filled from rows of pixels (none: left
// zero).
std::unique_ptr<TBitmap> BitmapOf(const uint32_t* pixels, int32_t width, int32_t height, int32_t rows, int32_t rowWidth)
{
    std::unique_ptr<TBitmap> bitmap = TBitmap::New();
    bitmap->SetFormat(BITMAP_FORMAT_32);
    bitmap->SetWidth(width);
    bitmap->SetHeight(height);
    uint8_t* start = bitmap->GetScanLine(0, nullptr, nullptr);
    if (pixels != nullptr) {
        for (int32_t y = 0; y < std::min(rows, height); ++y) {
            // The two strides differ when the block is smaller than the bitmap: an 80 x 40 block
            // in a 100 x 50 bitmap fills 80 pixels in each of the first 40 rows, and the rest
            // keeps what the new bitmap held.
            std::memcpy(start + static_cast<size_t>(y) * width * 4, pixels + static_cast<size_t>(y) * rowWidth,
                        static_cast<size_t>(std::min(rowWidth, width)) * 4);
        }
    }
    return bitmap;
}

// Four bytes a pixel, to be freed with FreeMemory. Both sizes must be above zero: a negative one
// would turn into a huge size_t, so the callers test them first.
uint32_t* AllocateBlock(int32_t width, int32_t height)
{
    return static_cast<uint32_t*>(MEM_ALLOC(static_cast<size_t>(width) * static_cast<size_t>(height) * 4));
}

} // namespace

//----------------------------------------------------------------------------
// The surface map

int32_t Surface_Create(int32_t width, int32_t height, int32_t id)
{
    CSurface* surface = nullptr;
    if (id < 0) {
        // Steps over ids in use, and the counter moves on past the one it gives. With 0, 1 and 2
        // created and 1 freed again, the next surface gets 3, so a script's old id cannot come to
        // mean a new surface.
        while (g_surfaces.surfaces.count(g_surfaces.counter) != 0)
            ++g_surfaces.counter;
        id = g_surfaces.counter++;
        surface = &g_surfaces.surfaces[id];
        surface->id = id;
    } else {
        // A given id must already be in the map. This is the way Surface_Resize comes back in,
        // with a record it has just emptied.
        surface = Surface_Find(id);
        if (surface == nullptr)
            return -1;
    }
    // The texture id is simply overwritten, so a texture the record had before must have been
    // released already, as Surface_Resize does.
    surface->texture = GR_Texture_Create(width, height, true);
    surface->width = width;
    surface->height = height;
    // The application surface's size is kept in Frame as well, and the size getters answer from
    // there, so the two copies have to change together.
    if (id == ApplicationSurfaceId()) {
        Frame.ApplicationSurface.width = width;
        Frame.ApplicationSurface.height = height;
    }
    return id;
}

// The pointer leads into the map itself: it is good until this id is erased or the map is cleared,
// and must not be kept across Surface_Free or Surface_FreeAll.
CSurface* Surface_Find(int32_t id)
{
    auto found = g_surfaces.surfaces.find(id);
    return found != g_surfaces.surfaces.end() ? &found->second : nullptr;
}

bool Surface_Exists(int32_t id)
{
    return Surface_Find(id) != nullptr;
}

int32_t Surface_GetWidth(int32_t id)
{
    // The existence test matters after Surface_FreeAll or Surface_DeleteAll: without it the size
    // left in Frame would be given for a surface that is gone.
    if (id == ApplicationSurfaceId() && Surface_Exists(id))
        return Frame.ApplicationSurface.width;
    const CSurface* surface = Surface_Find(id);
    return surface != nullptr ? surface->width : -1;
}

int32_t Surface_GetHeight(int32_t id)
{
    if (id == ApplicationSurfaceId() && Surface_Exists(id))
        return Frame.ApplicationSurface.height;
    const CSurface* surface = Surface_Find(id);
    return surface != nullptr ? surface->height : -1;
}

int32_t Surface_GetTexture(int32_t id)
{
    return TextureIdOf(id);
}

CSurface* Surface_ReleaseTexture(int32_t id)
{
    CSurface* surface = Surface_Find(id);
    if (surface == nullptr)
        return nullptr;
    // The reset comes before the free, so that the device goes back to its saved targets while
    // this texture's record still exists.
    if (std::find(std::begin(g_surfaces.current), std::end(g_surfaces.current), id) != std::end(g_surfaces.current))
        Surface_ResetTarget();
    GR_Texture_Free(surface->texture);
    // The record stays in the map and still names the freed texture; the caller must erase it or
    // give it a new texture at once.
    return surface;
}

bool Surface_Free(int32_t id, bool force)
{
    if (id == ApplicationSurfaceId() && !force)
        return false;
    if (!Surface_Exists(id))
        return false;
    // Queued drawing may still use this texture, so it is sent to the device before the texture
    // goes.
    GraphicsFlush();
    Surface_ReleaseTexture(id);
    g_surfaces.surfaces.erase(id);
    return true;
}

bool Surface_Resize(int32_t id, int32_t width, int32_t height)
{
    GraphicsFlush();
    CSurface* surface = Surface_ReleaseTexture(id);
    if (surface == nullptr)
        return false;
    // Clears the freed texture's id and the old size, so that a failure in the steps below does
    // not leave the record naming a texture that no longer exists.
    surface->texture = -1;
    surface->width = surface->height = 0;
    // Until the new texture is there the application surface answers 1 x 1 and not 0, so code
    // dividing by its size in between gets no zero. Surface_Create then writes the real size.
    if (id == ApplicationSurfaceId()) {
        Frame.ApplicationSurface.width = 1;
        Frame.ApplicationSurface.height = 1;
    }
    return Surface_Create(width, height, id) >= 0;
}

void Surface_FreeAll()
{
    std::vector<int32_t> ids;
    // The ids are listed first, so that releasing works from a list of its own and does not depend
    // on a walk through the map.
    for (const auto& [id, surface] : g_surfaces.surfaces)
        ids.push_back(id);
    for (int32_t id : ids)
        Surface_ReleaseTexture(id);
    // The counter is left alone: surfaces made after a device reset get new ids, and ids from
    // before stay unknown.
    g_surfaces.surfaces.clear();
    BuiltinRunState.applicationSurface = APPLICATION_SURFACE_NOT_CREATED;
}

void Surface_DeleteAll()
{
    g_surfaces.surfaces.clear();
}

int32_t Surface_Count()
{
    return static_cast<int32_t>(g_surfaces.surfaces.size());
}

std::vector<int32_t> Surface_Ids()
{
    std::vector<int32_t> ids;
    ids.reserve(g_surfaces.surfaces.size());
    for (const auto& [id, surface] : g_surfaces.surfaces)
        ids.push_back(id);
    return ids;
}

int32_t Surface_CurrentTarget(int32_t index)
{
    return index >= 0 && index < RENDER_TARGET_SLOTS ? g_surfaces.current[index] : -1;
}

//----------------------------------------------------------------------------
// Targets

bool Surface_SetTarget(int32_t index, int32_t id)
{
    // Setting target 0 opens a new level: the set-up is saved here and on the device's stack, then
    // the surface is bound. Targets 1 to 3 are only bound. The checks come before the first
    // change, so a refused call leaves everything as it was.
    if (index < 0 || index > 3 || GR_Device() == nullptr)
        return false;
    GraphicsFlush();
    const CSurface* surface = Surface_Find(id);
    if (surface == nullptr)
        return false;
    // A surface that is already current is not saved again. The call succeeds without adding a
    // frame, so it adds nothing for a reset to undo.
    if (g_surfaces.current[index] == id)
        return true;
    CTexture* record = GR_Texture_GetRecord(surface->texture);
    if (record == nullptr || g_surfaces.stack.size() >= STACK_FRAMES)
        return false;
    // No frame is pushed for targets 1 to 3; they end when the next reset brings back the ids
    // saved with target 0.
    if (index > 0) {
        g_surfaces.current[index] = id;
        return GR_D3D_SetRenderTarget(index, record);
    }
    const ViewStateRecord& view = Transform.GR_ViewState;
    SurfaceFrame frame;
    SurfaceSavedView& saved = frame.saved;
    saved.viewport[0] = view.viewportX;
    saved.viewport[1] = view.viewportY;
    saved.viewport[2] = view.viewportWidth;
    saved.viewport[3] = view.viewportHeight;
    // The view is kept in whole numbers: a view at x 10.7 comes back at x 10.
    saved.view[0] = static_cast<int32_t>(view.x);
    saved.view[1] = static_cast<int32_t>(view.y);
    saved.view[2] = static_cast<int32_t>(view.w);
    saved.view[3] = static_cast<int32_t>(view.h);
    saved.angle = view.angle;
    frame.noCull = Transform.GR_Projection.noCull;
    // Copied before current[0] changes, so the frame holds the targets as they were outside this
    // level.
    std::copy(std::begin(g_surfaces.current), std::end(g_surfaces.current), frame.targets);
    g_surfaces.stack.push_back(frame);
    // If the device's stack has no room, the frame just pushed is taken off again, so that both
    // stacks keep the same depth and a later reset pops matching levels.
    if (!GR_D3D_PushTargets()) {
        g_surfaces.stack.pop_back();
        ShowError("surface stack is full - ensure surface_reset_target() is called for each surface_set_target().",
                  false);
        return false;
    }
    if (!GR_D3D_SetRenderTarget(0, record))
        return false;
    // The viewport and view cover the whole surface with no turn, so drawing at (0, 0) lands in
    // its top left corner whatever view was active before.
    GR_SetViewport(0, 0, surface->width, surface->height);
    GR_SetupView(0.0f, 0.0f, static_cast<float>(surface->width), static_cast<float>(surface->height), 0.0f);
    g_surfaces.current[0] = id;
    GR_MarkViewChanged();
    return true;
}

// Undoes one Surface_SetTarget on target 0: first the device's targets, then the ids, the cull
// flag and the view. It answers false when the device has no saved level.
bool Surface_ResetTarget()
{
    if (GR_Device() == nullptr)
        return false;
    // Queued drawing belongs to the surface being left, so it has to go out before the targets
    // change.
    GraphicsFlush();
    if (!GR_D3D_PopTargets())
        return false;
    if (g_surfaces.stack.empty()) {
        g_surfaces.current[0] = -1;
        return false;
    }
    // A copy, because pop_back destroys the element that is still needed below.
    const SurfaceFrame frame = g_surfaces.stack.back();
    g_surfaces.stack.pop_back();
    std::copy(std::begin(frame.targets), std::end(frame.targets), g_surfaces.current);
    Transform.GR_Projection.noCull = frame.noCull;
    // Inside the GUI layer the saved view would be the wrong one to go back to, so the hook
    // decides the projection; it gets the saved view in case it wants it.
    if (SurfaceGUI.drawing)
        SurfaceGUI.setProjection(frame.saved);
    else
        Surface_RestoreView(frame.saved);
    GR_MarkViewChanged();
    return true;
}

void Surface_RestoreView(const SurfaceSavedView& saved)
{
    GR_SetViewport(saved.viewport[0], saved.viewport[1], saved.viewport[2], saved.viewport[3]);
    GR_SetupView(static_cast<float>(saved.view[0]), static_cast<float>(saved.view[1]),
                 static_cast<float>(saved.view[2]), static_cast<float>(saved.view[3]), saved.angle);
}

void NullSurfaceGUI_SetProjection(const SurfaceSavedView& saved)
{
    Surface_RestoreView(saved);
}

int32_t Surface_StackDepth()
{
    return static_cast<int32_t>(g_surfaces.stack.size());
}

// Changes only the ids and frames kept here. The device's own levels are emptied by
// GR_D3D_PopAllTargets or GR_D3D_DropAllTargets.
void Surface_ForgetTargets()
{
    g_surfaces.stack.clear();
    std::fill(std::begin(g_surfaces.current), std::end(g_surfaces.current), -1);
}

//----------------------------------------------------------------------------
// Drawing

bool Surface_Draw(int32_t id, float x, float y)
{
    // The existence test comes first in the draws here, so an unknown id draws nothing and answers
    // false.
    return Surface_Exists(id) && GR_Texture_Draw(TextureIdOf(id), x, y);
}

bool Surface_DrawExt(int32_t id, float x, float y, float xScale, float yScale, float degrees, uint32_t colour,
                     float alpha)
{
    return Surface_Exists(id) && GR_Texture_DrawExt(TextureIdOf(id), 0.0f, 0.0f, x, y, xScale, yScale,
                                                    degrees * DEGREES_TO_RADIANS, colour, alpha);
}

bool Surface_DrawStretched(int32_t id, float x, float y, float width, float height, uint32_t colour, float alpha)
{
    const CSurface* surface = Surface_Find(id);
    // The surface's size is divided by below, so an empty one is refused along with an empty
    // target rectangle.
    if (surface == nullptr || width <= 0.0f || height <= 0.0f || surface->width <= 0 || surface->height <= 0)
        return false;
    // The wanted size becomes a scale: a surface 320 wide drawn 640 wide gets 2.0.
    return GR_Texture_DrawExt(surface->texture, 0.0f, 0.0f, x, y, width / static_cast<float>(surface->width),
                              height / static_cast<float>(surface->height), 0.0f, colour, alpha);
}

bool Surface_DrawPart(int32_t id, float left, float top, float width, float height, float x, float y, float xScale,
                      float yScale, uint32_t colour, float alpha)
{
    return Surface_Exists(id) &&
           GR_Texture_DrawPart(TextureIdOf(id), left, top, width, height, x, y, xScale, yScale, 0.0f, colour, alpha);
}

bool Surface_DrawGeneral(int32_t id, float left, float top, float width, float height, float x, float y, float xScale,
                         float yScale, float degrees, uint32_t colour1, uint32_t colour2, uint32_t colour3,
                         uint32_t colour4, float alpha)
{
    return Surface_Exists(id) &&
           GR_Texture_DrawGeneral(TextureIdOf(id), left, top, width, height, x, y, xScale, yScale,
                                  degrees * DEGREES_TO_RADIANS, colour1, colour2, colour3, colour4, alpha);
}

bool Surface_DrawTiled(int32_t id, float x, float y, float xScale, float yScale, bool tileAcross, bool tileDown,
                       float viewX, float viewY, float viewWidth, float viewHeight, uint32_t colour, float alpha)
{
    return Surface_Exists(id) && GR_Texture_DrawTiled(TextureIdOf(id), 0.0f, 0.0f, x, y, xScale, yScale, tileAcross,
                                                      tileDown, viewX, viewY, viewWidth, viewHeight, colour, alpha);
}

std::unique_ptr<TBitmap> Surface_GetBitmap(int32_t id, int32_t x, int32_t y, int32_t width, int32_t height)
{
    if (GR_Device() == nullptr)
        return nullptr;
    GraphicsFlush();
    CTexture* record = TextureOf(id);
    if (record == nullptr || width < 1 || height < 1)
        return nullptr;
    uint32_t* block = GR_D3D_ReadTexture(record, x, y, width, height);
    // The block has the full asked size, so its rows are width pixels apart. When the read gave
    // null, BitmapOf copies nothing and the caller still gets a bitmap of the asked size.
    std::unique_ptr<TBitmap> bitmap = BitmapOf(block, width, height, height, width);
    FreeMemory(block);
    return bitmap;
}

//----------------------------------------------------------------------------
// Read-back

void GR_D3D_SetViewport(int32_t x, int32_t y, int32_t width, int32_t height)
{
    if (CGfxDevice* device = GR_Device())
        device->SetViewport({x, y, width, height, 0.0f, 1.0f});
}

uint32_t* GR_D3D_ReadScreen(int32_t limitWidth, int32_t limitHeight, int32_t x, int32_t y, int32_t* width,
                            int32_t* height)
{
    CGfxDevice* device = GR_Device();
    if (device == nullptr || width == nullptr || height == nullptr)
        return nullptr;
    GraphicsFlush();
    // A negative x is raised without narrowing the rectangle: x -5 with width 10 reads columns 0
    // to 9.
    x = std::max(x, 0);
    y = std::max(y, 0);
    // Cut to the limits: x 90 and width 20 with a limit of 100 leaves 10 columns.
    int32_t w = std::min(*width, limitWidth - x), h = std::min(*height, limitHeight - y);
    if (w <= 0 || h <= 0)
        return nullptr;
    GfxSurfaceRef source;
    int32_t sourceWidth = 0, sourceHeight = 0;
    // Reads wherever drawing goes now. For a surface that is its target and not its texture, which
    // may lag behind until GR_D3D_ResolveTarget.
    if (g_surfaces.current[0] == -1) {
        source = device->GetBackBuffer();
        const GfxSurfaceDesc desc = CGfxDevice::Describe(source.get());
        sourceWidth = desc.width;
        sourceHeight = desc.height;
    } else if (CTexture* record = TextureOf(g_surfaces.current[0])) {
        source = record->target;
        sourceWidth = record->Width();
        sourceHeight = record->Height();
    }
    // NOTE: cut to what the source holds from (x, y), so the read never
    // reaches outside it.
    w = std::min(w, sourceWidth - x);
    h = std::min(h, sourceHeight - y);
    // Also catches a current id whose surface or texture record is gone: source is then still
    // unset.
    if (!source || w <= 0 || h <= 0)
        return nullptr;
    *width = w;
    *height = h;
    uint32_t* block = AllocateBlock(w, h);
    if (Gfx_Failed(device->ReadSurface(source.get(), {x, y, x + w, y + h}, block, w * 4))) {
        FreeMemory(block);
        return nullptr;
    }
    return block;
}

uint32_t* GR_D3D_ReadTexture(CTexture* record, int32_t x, int32_t y, int32_t width, int32_t height)
{
    CGfxDevice* device = GR_Device();
    if (device == nullptr || record == nullptr)
        return nullptr;
    GraphicsFlush();
    x = std::max(x, 0);
    y = std::max(y, 0);
    if (width <= 0 || height <= 0 || !record->target)
        return nullptr;
    // Only what the texture holds is read, but the block keeps the asked size: at x 48 in a
    // texture 64 wide, width 32 reads 16 columns, and each row of the block is still 32 pixels
    // long.
    const int32_t copiedWidth = std::min(width, record->Width() - x);
    const int32_t copiedHeight = std::min(height, record->Height() - y);
    if (copiedWidth <= 0 || copiedHeight <= 0)
        return nullptr;
    uint32_t* block = AllocateBlock(width, height);
    if (Gfx_Failed(
            device->ReadSurface(record->target.get(), {x, y, x + copiedWidth, y + copiedHeight}, block, width * 4))) {
        FreeMemory(block);
        return nullptr;
    }
    return block;
}

uint32_t* GR_D3D_GetTexturePixels(CTexture* record, int32_t x, int32_t y, int32_t width, int32_t height)
{
    return GR_D3D_ReadTexture(record, x, y, width, height);
}

void GR_D3D_WriteTexture(const uint32_t* pixels, CTexture* record, int32_t x, int32_t y, int32_t width, int32_t height)
{
    CGfxDevice* device = GR_Device();
    if (device == nullptr || record == nullptr || pixels == nullptr || !record->target)
        return;
    GraphicsFlush();
    x = std::max(x, 0);
    y = std::max(y, 0);
    if (width < 1 || height < 1)
        return;
    // Clipped on the right and at the bottom only. A negative x was raised to 0 without skipping
    // pixels, so the first source column then lands in column 0.
    const int32_t writtenWidth = std::min(width, record->Width() - x);
    const int32_t writtenHeight = std::min(height, record->Height() - y);
    if (writtenWidth <= 0 || writtenHeight <= 0)
        return;
    // The pixels go through a staging texture of their own size.
    GfxTextureRef staging;
    if (Gfx_Failed(device->CreateTexture(width, height, GFX_FMT_A8R8G8B8, false, staging)))
        return;
    device->UpdateTexture(staging.get(), {0, 0, width, height}, pixels, width * 4);
    // Both rectangles have the same size, so the stretch is a plain copy and the linear filter has
    // nothing to scale.
    const GfxRect from{0, 0, writtenWidth, writtenHeight};
    const GfxRect to{x, y, x + writtenWidth, y + writtenHeight};
    device->StretchRect(device->GetTextureSurface(staging).get(), &from, record->target.get(), &to, GFX_FILTER_LINEAR);
    // The flag makes GR_D3D_SetTexture copy the target into the texture before it is next drawn
    // with; without it the old pixels would show.
    record->flags |= TEXTURE_TARGET_DIRTY;
}

void GR_D3D_CopyTexture(CTexture* destination, int32_t dx, int32_t dy, CTexture* source, int32_t sx, int32_t sy,
                        int32_t width, int32_t height)
{
    CGfxDevice* device = GR_Device();
    if (device == nullptr || destination == nullptr || source == nullptr || !destination->target || !source->target)
        return;
    GraphicsFlush();
    // A source edge outside the texture is cut off and the destination moves along with it: sx -3
    // with width 10 becomes sx 0, width 7 and dx 3 further right.
    if (sx < 0) {
        width += sx;
        dx -= sx;
        sx = 0;
    }
    if (sy < 0) {
        height += sy;
        dy -= sy;
        sy = 0;
    }
    // Comes after the source step, which may already have moved dx up. The same cut the other way:
    // dx -2 drops two columns and starts the source two further right.
    if (dx < 0) {
        width += dx;
        sx -= dx;
        dx = 0;
    }
    if (dy < 0) {
        height += dy;
        sy -= dy;
        dy = 0;
    }
    width = std::min({width, destination->Width() - dx, source->Width() - sx});
    height = std::min({height, destination->Height() - dy, source->Height() - sy});
    if (width <= 0 || height <= 0)
        return;
    const GfxRect from{sx, sy, sx + width, sy + height};
    const GfxRect to{dx, dy, dx + width, dy + height};
    device->StretchRect(source->target.get(), &from, destination->target.get(), &to, GFX_FILTER_LINEAR);
    destination->flags |= TEXTURE_TARGET_DIRTY;
}

std::unique_ptr<TBitmap> GR_GrabScreenBitmap(int32_t x, int32_t y, int32_t width, int32_t height)
{
    x = std::max(x, 0);
    y = std::max(y, 0);
    const int32_t areaWidth = Transform.GR_ViewState.right - Transform.GR_ViewState.left;
    const int32_t areaHeight = Transform.GR_ViewState.bottom - Transform.GR_ViewState.top;
    width = std::min(width, areaWidth - x);
    height = std::min(height, areaHeight - y);
    if (width < 1 || height < 1)
        return nullptr;
    // GR_D3D_ReadScreen writes back the size it really read, so it gets copies; the bitmap keeps
    // the asked size even when fewer pixels came back.
    int32_t readWidth = width, readHeight = height;
    uint32_t* block = GR_D3D_ReadScreen(areaWidth, areaHeight, x, y, &readWidth, &readHeight);
    // A failed read leaves the bitmap unfilled.
    std::unique_ptr<TBitmap> bitmap = BitmapOf(block, width, height, readHeight, readWidth);
    FreeMemory(block);
    return bitmap;
}

uint32_t GR_GetPixel(int32_t x, int32_t y)
{
    int32_t screenWidth = 0, screenHeight = 0;
    GR_GetScreenSize(screenWidth, screenHeight);
    // Reads a rectangle of one pixel; a position beyond the right or bottom edge leaves nothing to
    // read, and the answer is 0.
    int32_t width = 1, height = 1;
    uint32_t* block = GR_D3D_ReadScreen(screenWidth, screenHeight, x, y, &width, &height);
    if (block == nullptr)
        return 0;
    // The block holds 0xAARRGGBB and scripts get red lowest: 0xFF102030 becomes 0xFF302010.
    const uint32_t pixel = GR_SwapRedBlue(*block);
    FreeMemory(block);
    return pixel;
}
