// The device frame: begun before the game step and ended (presented) after
// it; the clear of the bound targets (drawn on adapters that need manual
// clears); leaving full screen before a dialog; the screen size that the
// default view covers, and the pending window size the frame loop applies.
#pragma once

#include <cstdint>

/// Without the debug overlay the frame's end draws nothing over the
/// frame: its measurement (TimingBar_EndFrame) is all.
void NullFrameOverlay_Draw(float frameRate);

/// What the device frame's end draws over the finished frame, given the
/// frame rate it measured: the runner's timing overlay and debug panel
/// (DebugOverlay_EndFrame), wired by the program.
struct FrameOverlayServicesRecord
{
    void (*draw)(float frameRate) = NullFrameOverlay_Draw;
};
extern FrameOverlayServicesRecord FrameOverlayServices;

/// Begins the device frame; false (and nothing) while there is no device.
bool Start_Frame();
/// Ends the device frame (its markers closed and measured, the overlay
/// drawn) and presents the back buffer when asked; false (and nothing)
/// while there is no device. Records how long the present took
/// (DeviceSettings.presentTime).
bool End_Frame(bool present);
/// Opens the scene: the saved render targets popped, the client size read.
/// Nothing without a device or while a scene is open.
void GR_D3D_BeginFrame();
/// Closes the scene: the batch flushed, the render targets restored, the
/// batch's vertex storage moved on. Nothing unless a scene is open.
void GR_D3D_EndFrame();
/// Shows the window when still hidden, then presents; false when the
/// device failed to present.
bool GR_D3D_Present();
/// Calls `watcher` after each present from now on (null: none).
void GR_D3D_WatchPresents(void (*watcher)());
/// Shows the main window once after it was made; true when it did.
bool Display_ShowWindow();
/// Leaves full screen (closing and reopening an open scene around the
/// reset) so that a dialog can be seen; shows the window if still hidden.
void Display_LeaveFullscreen();
/// Clears the viewport of the bound targets: colour (a script colour
/// 0xAABBGGRR), depth and stencil as the GR_CLEAR_ flags ask. Nothing
/// without a device, for flags 0, or outside an open scene.
void GR_D3D_Clear(uint32_t colour, float depth, uint32_t stencil, uint32_t flags);
/// The screen size (limited to the desktop) that the default view covers;
/// a new size also sets the viewport and the view.
void GR_SetScreenSize(int32_t width, int32_t height);
void GR_GetScreenSize(int32_t& width, int32_t& height);
/// The frame loop's per-frame step while a resize counts down.
void GR_ApplyWindowSize();
/// Gives the window the pending client size and the screen that size;
/// nothing in full screen or without a pending size. The size stays
/// pending for the device reset that follows.
void Display_ApplyWindowSize();
