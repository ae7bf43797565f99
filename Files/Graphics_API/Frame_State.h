// What frame drawing keeps, in one record (Frame): the application
// surface's settings, the views' scale, the GUI layer's settings and inverse
// matrix, and the pieces of the frame in progress (the view surface drawn
// into, the instance whose sprite is being drawn). The letterbox, the
// window-to-room mapping and the GUI mouse queries read them.
#pragma once

#include "Files/Graphics_API/Graphics_Transform.h"

#include <cstdint>

class CInstance;
struct CTexture;

/// The application surface's settings. Its id is the run state's
/// application_surface value (BuiltinRunState.applicationSurface).
struct ApplicationSurfaceRecord
{
    bool enabled = true;          // application_surface_enable
    bool enabledLastFrame = true; // the surface was drawn in the last frame
    int32_t width = 640;          // the size the surface is to have (the
    int32_t height = 480;         // game's window size once the game is read)
    int32_t reEnableWidth = 640;  // the size taken when it is switched on again
    int32_t reEnableHeight = 480;
    bool resizePending = false; // surface_resize asked for a new size
    int32_t newWidth = 0, newHeight = 0;
    bool drawAutomatically = true; // application_surface_draw_enable
};

/// The scale from view-port coordinates to application-surface pixels; 1
/// and 1 unless views are on.
struct ViewScaleRecord
{
    float x = 1.0f, y = 1.0f;
};

/// A GUI offset that was not given.
constexpr float GUI_OFFSET_NOT_GIVEN = 2147483648.0f;

/// The GUI layer's size, offset and scale (display_set_gui_size and
/// display_set_gui_maximise write them). A newly loaded game has size -1
/// by -1, offsets not given, scales 1, and is not maximised.
struct GUISettingsRecord
{
    int32_t width = -1, height = -1; // -1: not set
    float xOffset = GUI_OFFSET_NOT_GIVEN, yOffset = GUI_OFFSET_NOT_GIVEN;
    float xScale = 1.0f, yScale = 1.0f;
    bool maximise = false;
};

/// Frame drawing's state, under the engine's names.
struct FrameState
{
    ApplicationSurfaceRecord ApplicationSurface;
    ViewScaleRecord ViewScale;
    GUISettingsRecord GUISettings;
    /// Maps window pixels to GUI coordinates; rebuilt whenever the GUI
    /// layer is drawn.
    Matrix GUIInverse = {{1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1}};
    /// The texture of the surface a view is being drawn into; null
    /// otherwise.
    CTexture* CurrentViewSurfaceTexture = nullptr;
    /// The instance whose sprite is being drawn (by the room drawing or by
    /// draw_self); null otherwise.
    CInstance* DrawingInstance = nullptr;
    /// The frame of the cursor sprite that is drawn.
    int32_t CursorImageIndex = 0;
};
extern FrameState Frame;

/// Puts frame drawing back as the program starts: the record goes back to
/// its defaults and the GUI layer is not being drawn. Used by start-up
/// (InitRunner, once per run) and by tests.
void Frame_Reset();
