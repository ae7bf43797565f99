// What frame drawing keeps about the application surface and the views'
// scale, read by the letterbox and the window-to-room mapping.
#pragma once

#include <cstdint>

/// The application surface's settings.
struct ApplicationSurfaceRecord
{
    bool enabled = true;          // application_surface_enable
    bool enabledLastFrame = true; // the surface was drawn in the last frame
    int32_t width = 640;          // the size the surface is to have (the
    int32_t height = 480;         // game's window size once the game is read)
};
extern ApplicationSurfaceRecord ApplicationSurface;

/// The scale from view-port coordinates to application-surface pixels; 1
/// and 1 unless views are on.
struct ViewScaleRecord
{
    float x = 1.0f, y = 1.0f;
};
extern ViewScaleRecord ViewScale;
