// Surfaces: render-target textures that scripts draw into and draw with,
// held by integer ids that are never handed out twice. Setting a surface as
// target 0 saves the drawing set-up (viewport, view, no-cull flag, target
// ids) on a stack that resetting the target restores. Also here: reading
// pixels back from the screen, a surface or any texture, and writing and
// copying texture pixels.
#pragma once

#include "Files/Image/Image_Bitmap.h"

#include <cstdint>
#include <memory>
#include <vector>

struct CTexture;

struct CSurface
{
    int32_t id = 0;
    int32_t texture = -1; // texture-table id of its target (-1 while re-made)
    int32_t width = 0, height = 0;
};

/// The view saved when a target is set, which resetting it restores.
struct SurfaceSavedView
{
    int32_t viewport[4] = {}; // x, y, width, height
    int32_t view[4] = {};     // x, y, width, height
    float angle = 0.0f;
};
/// Sets the viewport and the view of `saved` again.
void Surface_RestoreView(const SurfaceSavedView& saved);
/// Without frame drawing's GUI projection a reset inside the GUI layer
/// restores the saved view, as outside it (Surface_RestoreView).
void NullSurfaceGUI_SetProjection(const SurfaceSavedView& saved);

/// What frame drawing tells the surfaces: while the GUI layer is drawn
/// (drawing), resetting a target calls setProjection, which frame drawing
/// fills with the GUI projection, instead of restoring the saved view.
struct SurfaceGUIRecord
{
    bool drawing = false;
    void (*setProjection)(const SurfaceSavedView& saved) = NullSurfaceGUI_SetProjection;
};
extern SurfaceGUIRecord SurfaceGUI;

/// A new surface for a negative id; for an existing id its texture made
/// again at the size. The id, or -1.
int32_t Surface_Create(int32_t width, int32_t height, int32_t id = -1);
CSurface* Surface_Find(int32_t id);
bool Surface_Exists(int32_t id);
/// -1 when unknown; the application surface answers its kept size.
int32_t Surface_GetWidth(int32_t id);
int32_t Surface_GetHeight(int32_t id);
int32_t Surface_GetTexture(int32_t id);
/// Frees the texture (resetting the target first when it is one).
CSurface* Surface_ReleaseTexture(int32_t id);
/// Refused for the application surface unless forced.
bool Surface_Free(int32_t id, bool force);
bool Surface_Resize(int32_t id, int32_t width, int32_t height);
/// Every surface and its texture (device reset and shutdown).
void Surface_FreeAll();
/// Forgets every record without freeing textures (the texture table went
/// first).
void Surface_DeleteAll();
/// Number of surfaces.
int32_t Surface_Count();
/// The ids of every surface, in ascending order.
std::vector<int32_t> Surface_Ids();
/// The surface id of colour target 0-3, -1 for the back buffer.
int32_t Surface_CurrentTarget(int32_t index);

bool Surface_SetTarget(int32_t index, int32_t id);
bool Surface_ResetTarget();
/// Saved frames on the surface stack.
int32_t Surface_StackDepth();
/// Empties the surface stack and makes the back buffer every current
/// target (the end of a frame lets every saved target level go).
void Surface_ForgetTargets();

bool Surface_Draw(int32_t id, float x, float y);
bool Surface_DrawExt(int32_t id, float x, float y, float xScale, float yScale, float degrees, uint32_t colour,
                     float alpha);
bool Surface_DrawStretched(int32_t id, float x, float y, float width, float height, uint32_t colour, float alpha);
bool Surface_DrawPart(int32_t id, float left, float top, float width, float height, float x, float y, float xScale,
                      float yScale, uint32_t colour, float alpha);
bool Surface_DrawGeneral(int32_t id, float left, float top, float width, float height, float x, float y, float xScale,
                         float yScale, float degrees, uint32_t colour1, uint32_t colour2, uint32_t colour3,
                         uint32_t colour4, float alpha);
bool Surface_DrawTiled(int32_t id, float x, float y, float xScale, float yScale, bool tileAcross, bool tileDown,
                       float viewX, float viewY, float viewWidth, float viewHeight, uint32_t colour, float alpha);

/// A 32-bit bitmap of the rectangle of the surface; null when unknown.
std::unique_ptr<TBitmap> Surface_GetBitmap(int32_t id, int32_t x, int32_t y, int32_t width, int32_t height);

/// The device viewport with depth range 0 to 1.
void GR_D3D_SetViewport(int32_t x, int32_t y, int32_t width, int32_t height);
/// A rectangle of the screen (the back buffer, or the surface of target
/// 0), clipped to the limits and the source: 0xAARRGGBB pixels, rows
/// packed; width and height are written back. The caller frees the block
/// with FreeMemory. Null when empty.
uint32_t* GR_D3D_ReadScreen(int32_t limitWidth, int32_t limitHeight, int32_t x, int32_t y, int32_t* width,
                            int32_t* height);
/// A rectangle of a texture in a zeroed block of the full asked size (the
/// caller frees it with FreeMemory); null when empty.
uint32_t* GR_D3D_ReadTexture(CTexture* record, int32_t x, int32_t y, int32_t width, int32_t height);
uint32_t* GR_D3D_GetTexturePixels(CTexture* record, int32_t x, int32_t y, int32_t width, int32_t height);
/// Writes pixels (rows width apart) into a rectangle of the texture's
/// target, clipped to it.
void GR_D3D_WriteTexture(const uint32_t* pixels, CTexture* record, int32_t x, int32_t y, int32_t width, int32_t height);
/// Copies a rectangle between the targets of two textures, clipped to both.
void GR_D3D_CopyTexture(CTexture* destination, int32_t dx, int32_t dy, CTexture* source, int32_t sx, int32_t sy,
                        int32_t width, int32_t height);

/// The rectangle of the screen as a 32-bit bitmap: x and y raised to 0,
/// the size cut to the current view's size; null when empty.
std::unique_ptr<TBitmap> GR_GrabScreenBitmap(int32_t x, int32_t y, int32_t width, int32_t height);
/// One pixel of the screen as 0xAABBGGRR; 0 when it cannot be read.
uint32_t GR_GetPixel(int32_t x, int32_t y);
