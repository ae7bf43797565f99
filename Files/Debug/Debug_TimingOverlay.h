// The timing overlay: the engine's own diagnostics drawn over every frame.
// It keeps the minimum, maximum and average frame rate logged when the
// display shuts down; with the flags of RunSettings.DebugFlags
// (DEBUG_FLAG_*, Platform/RunState.h) it draws a frame-rate counter with
// the frame's markers as coloured timing bars, and a panel with the version banner and two switches, opened by
// tapping a sequence of screen cells.
//
// The frame's markers and its measurement are the renderer's
// (Files/Graphics_API/Graphics_TimingBars.h); the device frame's end hands
// the measured rate to DebugOverlay_EndFrame through FrameOverlayServices
// (Graphics_Frame.h), which the program wires. Main thread only.
#pragma once

#include "Files/Debug/Debug_State.h"
#include "Files/Graphics_API/Graphics_TimingBars.h"
#include "Platform/RunState.h"

#include <cstdint>

/// Without the sound layer its overlays draw nothing.
void NullDebugOverlay_Draw();

/// What the sound layer draws through the overlay: the audio overlay
/// (bit 0x10) and the stream sync-group overlay (bit 0x20).
struct DebugOverlayHooksRecord
{
    void (*drawAudio)() = NullDebugOverlay_Draw;
    void (*drawSyncGroups)() = NullDebugOverlay_Draw;
};
extern DebugOverlayHooksRecord DebugOverlayHooks;

/// The device frame's end, after TimingBar_EndFrame measured the frame at
/// `frameRate`: counts the frame in the statistics, handles the panel's
/// taps and draws what the flags select.
void DebugOverlay_EndFrame(float frameRate);
/// Logs the minimum, maximum and average frame rate (display shutdown).
void PrintFPSStats();

/// Taps of the current sequence matched so far.
int32_t DebugOverlay_TapProgress();
