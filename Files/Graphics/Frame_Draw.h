// The drawing of each frame: the application surface kept alive and sized,
// the pre-draw events on the back buffer, every visible view of the room
// (or the whole room) drawn into the application surface or a view's own
// surface, the post-draw events, the application surface drawn into the
// window, then the GUI layer and the cursor sprite. Within a view the
// background layers come first, then tiles, instances and particle systems
// merged by depth (deepest first), then the foreground layers. Also here:
// view following, the back-buffer size for a room, and the GUI layer's
// space.
#pragma once

#include "Files/Graphics_API/Graphics_Transform.h"

#include <cstdint>

/// Draws the frame of the current room.
void DrawRoom();
/// Draws the room as seen through the current view set-up; the rectangle
/// (left, top, right, bottom) becomes the view bounds.
void DrawTheRoom(int32_t left, int32_t top, int32_t right, int32_t bottom);
/// Sets the view bounds to the rectangle and runs the draw event (type,
/// number) on every drawable instance whose object has it, deepest first.
void PerformDrawEvent(int32_t left, int32_t top, int32_t right, int32_t bottom, int32_t type, int32_t number);
/// The same; with `clear` the back buffer is cleared with the window colour
/// once, just before the first instance that has the event. Answers whether
/// it cleared.
bool PerformDrawEventWithClear(int32_t left, int32_t top, int32_t right, int32_t bottom, int32_t type, int32_t number,
                               bool clear);
/// Draws the application surface into a window rectangle, letterboxed to
/// its aspect when asked; with `resetStates` plain states are sent around
/// the drawing and every cached state is sent again after it.
void DrawApplicationSurface(float x, float y, float width, float height, bool keepAspect, bool resetStates);

// No particle systems: no depth has any (-100000000), and none is drawn.
double NullParticleDraw_FirstDepth();
double NullParticleDraw_NextDepth(double depth);
void NullParticleDraw_DrawAtDepth(double depth);

/// The particle systems' depth walk; it starts with the null routines
/// above.
struct ParticleDrawServicesRecord
{
    /// The deepest depth of the systems drawn automatically; -100000000 or
    /// less when there is none.
    double (*firstDepth)() = NullParticleDraw_FirstDepth;
    /// The deepest depth strictly below `depth`; -100000000 or less when
    /// none is left.
    double (*nextDepth)(double depth) = NullParticleDraw_NextDepth;
    /// Draws the systems at that depth.
    void (*drawAtDepth)(double depth) = NullParticleDraw_DrawAtDepth;
};
extern ParticleDrawServicesRecord ParticleDrawServices;

//----------------------------------------------------------------------------
// Views and the GUI layer

/// Moves every visible view that follows an instance, records the views in
/// the view-port table and sets the views' scale.
void UpdateViews();
/// Sizes the back buffer to the room's view ports (or the room).
void SizeWindowToRoom();
/// The GUI view matrix, its inverse, scales and offsets.
struct GUIMatrices
{
    Matrix view;
    Matrix inverse; // window pixels to GUI coordinates
    float xScale = 1.0f, yScale = 1.0f, xOffset = 0.0f, yOffset = 0.0f;
};
void ComputeGUIMatrices(GUIMatrices& out);
/// Sets the GUI view matrix and the GUI view bounds, and keeps the inverse.
void SetGUIView();
/// Viewport of the whole back buffer, orthographic projection of the
/// window, then SetGUIView.
void SetGUIProjection();

/// Installs the window sizing in the room start and the GUI projection in
/// the surfaces. The step's room drawing (StepServices.drawRoom = DrawRoom)
/// is the wiring's (Linux_Wiring.cpp).
void FrameDraw_InstallServices();
