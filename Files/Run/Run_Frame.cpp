#include "Files/Run/Run_Frame.h"

#include "Files/Code/Code_Console.h"
#include "Files/Debug/Debug_Link.h"
#include "Files/Debug/Debug_Profiler.h"
#include "Files/Exec/Extension_Main.h"
#include "Files/Graphics/Graphics_Text.h"
#include "Files/Graphics_API/Graphics_RenderState.h"
#include "Files/Graphics_API/Graphics_VertexFormat.h"
#include "Files/Graphics_API/Render_State.h"
#include "Files/IO/IO_Input.h"
#include "Files/Object/Event_Dispatch.h"
#include "Files/Room/Room_Class.h"
#include "Files/Room/Room_Main.h"
#include "Files/Run/Run_Room.h"
#include "Files/Run/Run_Step.h"
#include "Platform/MemoryManager.h"
#include "Platform/RunState.h"

FrameServicesRecord FrameServices;

bool NullFrame_Went()
{
    return true;
}

bool NullFrame_EndFrame(bool)
{
    return true;
}

void NullFrame_Nothing() {}

namespace {

constexpr int32_t SPEED_WITHOUT_ROOM = 60;

int64_t g_secondBase = 0;
int32_t g_framesThisSecond = 0;

// The current room's speed, corrected to at least 1 in the room itself.
int32_t CurrentSpeed()
{
    if (CurrentRoom == nullptr)
        return SPEED_WITHOUT_ROOM;
    if (CurrentRoom->speed <= 0)
        CurrentRoom->speed = 1;
    return CurrentRoom->speed;
}

// Carries out the pending room change at the end of a frame. Answers false
// when the run ends.
bool CarryOutPendingRoom()
{
    int32_t pending = MainLoop.PendingRoom;
    switch (pending) {
    case PENDING_ROOM_NONE:
        return true;
    case PENDING_ROOM_END_GAME:
    case PENDING_ROOM_ABORT:
        MainLoop.RunFlag = false;
        return false;
    case PENDING_ROOM_RESTART:
        EndGame();
        StartGame();
        return true;
    case PENDING_ROOM_LOAD_GAME:
        // Nothing queues a saved game this way: game_load applies at the
        // start of the next step.
        MainLoop.PendingRoom = PENDING_ROOM_NONE;
        return true;
    default:
        break;
    }
    // Only room indexes reach the rooms; another negative code (or a room
    // that does not exist) would index outside them: the run is aborted.
    if (pending < 0 || !Room_Exists(pending)) {
        DebugConsole->Output("Cannot go to room %d: no such room\n", pending);
        MainLoop.RunFlag = false;
        return false;
    }
    GotoRoom(pending);
    return true;
}

} // namespace

void Run_Start()
{
    // "-profiledump": the report every few seconds and at the end.
    if (!RunSettings.ProfileDumpFile.empty() && !Profiler.Started())
        Profiler_Start(RunSettings.ProfileDumpFile.c_str(), RunSettings.ProfileDumpSeconds);
    if (!MainLoop.RunFlag) {
        MainLoop.RunFlag = true;
        StartGame();
    }
    MainLoop.RunFlag = true;
    MainLoop.DebuggerPaused = false;
}

void Run_ResetFrameClock()
{
    MainLoop.FrameReference = g_secondBase = TimerMicroseconds();
    MainLoop.Fps = g_framesThisSecond = 0;
    MainLoop.LastStepTime = MainLoop.FrameReference;
}

void EnterMainLoop()
{
    Run_ResetFrameClock();
    // The first frame follows no other frame: it is due at once, and the
    // room's speed paces the frames after it.
    MainLoop.FrameReference -= 1000000 / CurrentSpeed();
    ProcessMessages();
    DebugConsole->Output("**********************************.\n");
    DebugConsole->Output("Entering main loop.\n");
    DebugConsole->Output("**********************************.\n");
    MainLoop.LastStepTime = TimerMicroseconds();
    while (MainLoop.RunFlag) {
        IO_CopyTouchSlots();
        RunFrame();
        ProcessMessages();
    }
}

int32_t RunFrame()
{
#if BRIMBOLT_PROFILER_HOOKS
    Profiler.FrameStart();
#endif
    int64_t now = TimerMicroseconds();
    if (now < MainLoop.FrameReference)
        MainLoop.FrameReference = now;
    int32_t speed = CurrentSpeed();
    int64_t elapsed = now - MainLoop.FrameReference;
#if BRIMBOLT_PROFILER_HOOKS
    // The profiler's own time is not the game's.
    if (ProfilerActive)
        elapsed -= static_cast<int64_t>(ProfilerPrevOverhead);
#endif

    long double wait = 1000000.0L / speed - static_cast<long double>(elapsed);
    if (wait < 0)
        wait = 0;
    MainLoop.NextWait = static_cast<int64_t>(wait);
    if (MainLoop.NextWait > 1000000)
        MainLoop.NextWait = 1000000;
    if (MainLoop.FrameSyncOn) {
        PROFILE_SECTION_SCOPE(PROFILE_ROOM_SPEED_SYNC);
        WaitMicroseconds(MainLoop.NextWait);
    }
    if (!MainLoop.RunFlag) {
#if BRIMBOLT_PROFILER_HOOKS
        Profiler_FrameEnd();
#endif
        return SPEED_WITHOUT_ROOM;
    }

    // A late frame starts the next interval from its own start: lost time
    // is never made up.
    MainLoop.FrameReference = now + MainLoop.NextWait;
    if (MainLoop.FrameReference < g_secondBase)
        g_secondBase = MainLoop.FrameReference;
    if (MainLoop.FrameReference / 1000000 > g_secondBase / 1000000) {
        MainLoop.Fps = g_framesThisSecond;
        g_framesThisSecond = 0;
        g_secondBase = MainLoop.FrameReference;
    }
    g_framesThisSecond++;

    {
        PROFILE_SECTION_SCOPE(PROFILE_SOUND_TICK);
        FrameServices.soundTick();
    }

    if (!MainLoop.DebuggerPaused) {
        if (MainLoop.ResizeCountdown > 1) {
            FrameServices.applyWindowSize();
            MainLoop.ResizeCountdown--;
        } else if (MainLoop.ResizeCountdown == 1) {
            FrameServices.resetDevice();
            MainLoop.ResizeCountdown = 0;
        }
        FrameServices.startFrame();
#if BRIMBOLT_PROFILER_HOOKS
        if (ProfilerActive)
            Profiler.BeginStep();
#endif
        DoAStep();
#if BRIMBOLT_PROFILER_HOOKS
        if (ProfilerActive)
            Profiler.EndStep();
#endif
        FrameServices.drawVirtualKeys();
        FrameServices.endFrame(MainLoop.PendingRoom < 0 && MainLoop.DrawEventsEnabled);
        // Another game asked for by qrg_player_run ends this run.
        if (!RunChain.RequestedRestart.gamePath.empty())
            MainLoop.PendingRoom = PENDING_ROOM_ABORT;
        if (!CarryOutPendingRoom())
            return SPEED_WITHOUT_ROOM;
    }
#if BRIMBOLT_PROFILER_HOOKS
    Profiler_FrameEnd();
#endif
    Debug_Tick();
    return CurrentSpeed();
}

void StartGame()
{
    DebugConsole->Output("StartGame()\n");
    Object_Lists_Build();
    MainLoop.StepCount = 0;
    Extension_RunInitCode();
    if (!Extension_Initialise())
        return;
    Run_ResetRooms(Room_Count());

    MainLoop.PendingRoom = Room_First();
    if (MainLoop.PendingRoom >= 0) {
        StartRoom(MainLoop.PendingRoom, true);
        // A room change asked for while the first room started is carried
        // out at once; the end-the-game codes wait for the frame.
        if (MainLoop.PendingRoom >= 0 && Room_Exists(MainLoop.PendingRoom)) {
            EndRoom(false);
            StartRoom(MainLoop.PendingRoom, false);
        }
    } else {
        MainLoop.PendingRoom = PENDING_ROOM_NONE;
    }
    DebugConsole->Output("StartGame() - DONE\n");
    MemoryManager::LogTotal();
}

void EndGame()
{
    EndRoom(true);
    Run_FreeWorkingCopies();
    // The next game starts from the default render states, without the
    // vertex formats of this one.
    Render.RenderStateCache.Reset();
    VertexFormat_EndGame();
    GR_Text_Reset();
    if (!Extension_Finalise())
        return;
    FrameServices.stopAllSounds();
}
