// Screen-space drawing over the finished frame (the on-screen virtual keys
// draw through it): one unit is one pixel of the window, y grows downwards
// from the top-left corner, and depth testing, culling, lighting and fog
// are off while it is open.
#pragma once

/// Saves the view and projection matrices and the pending z-enable, cull,
/// lighting and fog states, then sets the screen projection of the
/// window's client size, the identity world matrix, those four states off
/// and alpha blending on. Nothing without a graphics device.
void DebugOverlay_BeginDraw();
/// Restores what DebugOverlay_BeginDraw saved (alpha blending stays on).
void DebugOverlay_EndDraw();
