// The debug subsystem's state: the settings of the debugger server and of
// the timing overlay and the frame statistics in one record with one reset.
#pragma once

#include <cstdint>

/// Named settings of the debugger server.
struct DebuggerSettingsRecord
{
    /// Open a debugger server at start-up. Off: no server, Debug_Tick
    /// returns at once.
    bool enabled = false;
    /// The port on 127.0.0.1; 0 lets the system choose (tests).
    int32_t port = 6509;
    /// A UDP port on 127.0.0.1 that the game pings (DEBUG_PING_TEXT, framed)
    /// every half second while the server waits for a debugger, so that a
    /// debugger listening there can find it; 0: no ping.
    int32_t pingPort = 0;
};

/// One step of a tap sequence: column, row and tolerance of a cell of the
/// window's 10 x 10 grid, one byte each (column lowest).
constexpr uint32_t DebugOverlay_Cell(uint32_t column, uint32_t row, uint32_t tolerance)
{
    return column | (row << 8) | (tolerance << 16);
}

/// The overlay's named settings: the tap sequences that open the panel
/// and its switch menu.
struct DebugOverlaySettingsRecord
{
    uint32_t panelSequence[7] = {
        DebugOverlay_Cell(0, 0, 1), DebugOverlay_Cell(9, 0, 1), DebugOverlay_Cell(0, 0, 1), DebugOverlay_Cell(9, 9, 1),
        DebugOverlay_Cell(0, 9, 1), DebugOverlay_Cell(9, 9, 1), DebugOverlay_Cell(5, 5, 1),
    };
    uint32_t menuSequence[8] = {
        DebugOverlay_Cell(0, 5, 1), DebugOverlay_Cell(9, 5, 1), DebugOverlay_Cell(0, 5, 1), DebugOverlay_Cell(9, 5, 1),
        DebugOverlay_Cell(5, 2, 1), DebugOverlay_Cell(5, 9, 1), DebugOverlay_Cell(5, 2, 1), DebugOverlay_Cell(5, 9, 1),
    };
};

/// Frame statistics: what PrintFPSStats logs.
struct FrameStatsRecord
{
    int32_t minimum = 2147483647;
    int32_t maximum = -2147483647 - 1;
    int32_t average = 30;
    int32_t frames = 0;
};

/// The debug subsystem's state, under the engine's names.
struct DebugState
{
    DebuggerSettingsRecord DebuggerSettings;
    DebugOverlaySettingsRecord DebugOverlaySettings;
    FrameStatsRecord FrameStats;
};
extern DebugState Debug;

/// Puts the subsystem back as the program starts: the debugger server and
/// its connection closed (Debug_ShutdownRemoteInterface), the timing
/// overlay's markers, frame and tap sequence forgotten, the record back to
/// its defaults. Used by tests.
void Debug_Reset();
