// Run-wide state shared across the engine: the settings of one run (from
// the command line), the main loop's state with the pending room change,
// what passes from one run to the next, and the posted quit.
#pragma once

#include <cstdint>
#include <string>

/// The settings of one run, reset by the command-line parse at the start
/// of every run and read across the system. Texts are empty when not given.
struct RunSettingsRecord
{
    bool DebugMode = false;          // "-debug"; "Debug" key of options.ini
    uint32_t DebugFlags = 0;         // "-debug" stores 2; "-audiodebug" ORs 0x10
    bool TraceMode = false;          // "-trace"; "Trace" key of options.ini
    bool ExternalCallsOff = false;   // "-ext"
    bool ShowErrors = true;          // "-noerrors" clears it
    bool UseNewExec = true;          // "-oldexec" clears it
    bool NoAudio = false;            // "-noaudio"
    bool InAWindow = false;          // "-inawindow"
    bool RecordInput = false;        // "-record"
    bool PlaybackInput = false;      // "-playback"
    std::string InputFileName;       // argument of "-record" or "-playback"
    std::string GameFilePath;        // "-game"
    bool GameFileNamed = false;      // "-game" named a file
    std::string ExitGamePath;        // "-exit"
    std::string DirPath;             // "-dir"
    bool NoExternalDlls = false;     // "-steam", header bit 0x1000, started by another game
    bool SoftwareDevice = false;     // "-software"
    bool IntelMode = false;          // "-intel"
    bool SmallVertexBuffers = false; // "-intel"
    bool NetworkDebug = false;       // "-networkdebug"
    bool VanillaGfx = false;         // "-vanillaGFX"
    bool OutputToFile = false;       // "-output"
    std::string OutputFileName;
    bool DebugOutputToFile = false; // "-debugoutput"
    std::string DebugOutputFileName;
    bool Headless = false; // "-headless" sets all four
    bool HeadlessNoEcho = false;
    bool HeadlessNoDialogs = false;
    bool HeadlessNoSplash = false;
    std::string ProfileDumpFile; // "-profiledump" file seconds
    int32_t ProfileDumpSeconds = 0;
    std::string LaunchToken; // a token beginning "kvplayer:"
};

extern RunSettingsRecord RunSettings;

/// Bits of RunSettings.DebugFlags: what the timing overlay draws.
enum : uint32_t
{
    DEBUG_FLAG_PANEL = 0x1,
    DEBUG_FLAG_TIMING_OVERLAY = 0x2, // the frame-rate counter and the timing bars
    DEBUG_FLAG_MENU = 0x8,
    DEBUG_FLAG_AUDIO = 0x10,
    DEBUG_FLAG_SYNC_GROUPS = 0x20,
};

/// audio_debug: the whole flag word becomes 0x10 (on) or 0.
void DebugOverlay_SetAudioDebug(bool on);
/// audio_sync_group_debug: the whole word becomes 0x20, or 0 for group -1.
void DebugOverlay_SetSyncGroupDebug(int32_t group);

/// Room change requested for the end of the frame.
enum : int32_t
{
    PENDING_ROOM_NONE = -1,
    PENDING_ROOM_END_GAME = -100,  // game_end
    PENDING_ROOM_RESTART = -200,   // game_restart
    PENDING_ROOM_LOAD_GAME = -300, // handled, but nothing sets it
    PENDING_ROOM_ABORT = -400,     // failed room change, abort, other game
};

/// The quit of the run is posted: the main window was destroyed, the quit
/// message came, or a fatal error ended the game. It belongs to the run, not
/// the window, so it outlives the window; the next message pump takes it
/// and ends the run.
extern bool QuitPosted;

/// Takes the posted quit: true, and clears it, when one was posted.
bool TakeQuitPosted();

/// A restart requested by qrg_player_run: the game to play, the folder it
/// saves in, and the game to come back to (empty: none).
struct RestartRequest
{
    std::string gamePath;
    std::string saveFolder;
    std::string returnPath;
};

/// What passes from one run of the process to the next (the restart loop
/// plays one game after another). The process starts with it fresh and the
/// restart loop never renews it: only a restart changes it.
struct RunChainState
{
    /// The next game, asked for by the running one; the restart takes it.
    RestartRequest RequestedRestart;
    /// Set when this run was started by another game (given "-exit"): fatal
    /// run-time errors then end the game instead of the process.
    bool ReturnOnExit = false;
    /// True until the first run of the process ends (what qrg_player_restarted
    /// answers the negation of).
    bool FirstRunFlag = true;
};
extern RunChainState RunChain;

/// Puts the run chain back as the process starts (for tests).
void RunChain_Reset();

/// The main loop's state (Files/Run), read across the engine.
struct MainLoopState
{
    /// 1 while the frame loop runs.
    bool RunFlag = false;
    /// The frame wait runs (only the remote debugger clears it).
    bool FrameSyncOn = true;
    /// The remote debugger holds the game: no step runs.
    bool DebuggerPaused = false;
    /// Frames counted in the last whole second (fps).
    int32_t Fps = 0;
    /// The wait computed for the current frame, in microseconds.
    int64_t NextWait = 0;
    /// The moment the current frame interval is counted from.
    int64_t FrameReference = 0;
    /// Steps run since the game started.
    int32_t StepCount = 0;
    /// Clock value of the previous game step.
    int64_t LastStepTime = 0;
    /// Microseconds between the start of this step and the previous one.
    int64_t DeltaTime = 0;
    /// Draw events run (draw_enable_drawevent).
    bool DrawEventsEnabled = true;
    /// Frames until a pending window resize completes (set by the window).
    int32_t ResizeCountdown = 0;
    /// The room change requested for the end of the frame: PENDING_ROOM_NONE,
    /// a room index, or one of the PENDING_ROOM_ codes.
    int32_t PendingRoom = PENDING_ROOM_NONE;
};
extern MainLoopState MainLoop;

/// Puts the main loop's state back as the program starts: the loop does not
/// run, no step has run, no room change is pending. Used by start-up
/// (InitRunner, once per run of the restart loop) and by tests.
void MainLoop_Reset();
