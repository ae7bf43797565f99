#include "Linux/Linux_Runner.h"

#include "Files/Background/Background_Main.h"
#include "Files/Buffer/Buffer_Pool.h"
#include "Files/Code/Code_Console.h"
#include "Files/Code/Code_Constant.h"
#include "Files/Code/Code_Error.h"
#include "Files/Code/Code_Util.h"
#include "Files/Debug/Debug_Link.h"
#include "Files/Debug/Debug_Profiler.h"
#include "Files/Exec/Exec_Compiled.h"
#include "Files/Exec/Exec_Compiler.h"
#include "Files/Exec/Exec_Function.h"
#include "Files/Exec/Exec_Object.h"
#include "Files/Exec/Exec_VM.h"
#include "Files/Exec/Extension_Main.h"
#include "Files/Exec/Script_Main.h"
#include "Files/Font/Font_Main.h"
#include "Files/Function/Function_Action.h"
#include "Files/GameData/GameData_Container.h"
#include "Files/GameData/GameData_Header.h"
#include "Files/Graphics/Draw_State.h"
#include "Files/Graphics/Graphics3D_State.h"
#include "Files/Graphics/Graphics_3D_Model.h"
#include "Files/Graphics/Graphics_Splash.h"
#include "Files/Graphics/Graphics_Text.h"
#include "Files/Graphics/Window_ViewPorts.h"
#include "Files/Graphics_API/Frame_State.h"
#include "Files/Graphics_API/Graphics_Device.h"
#include "Files/Graphics_API/Graphics_Frame.h"
#include "Files/Graphics_API/Graphics_RenderState.h"
#include "Files/Graphics_API/Graphics_Texture.h"
#include "Files/Graphics_API/Graphics_VertexBuffer.h"
#include "Files/Graphics_API/Graphics_VertexFormat.h"
#include "Files/Graphics_API/Graphics_Window.h"
#include "Files/Graphics_API/Render_State.h"
#include "Files/Graphics_API/Shader_State.h"
#include "Files/Graphics_API/Texture_Table.h"
#include "Files/Graphics_API/Transform_State.h"
#include "Files/IO/IO_Async.h"
#include "Files/IO/IO_Dialog.h"
#include "Files/IO/IO_FileHandles.h"
#include "Files/IO/IO_Highscore.h"
#include "Files/IO/IO_Input.h"
#include "Files/IO/IO_Joystick.h"
#include "Files/IO/IO_Program.h"
#include "Files/IO/IO_Record.h"
#include "Files/IO/IO_Services.h"
#include "Files/IO/IO_Window.h"
#include "Files/Motion/Motion_Grid.h"
#include "Files/Networking/Networking_Manager.h"
#include "Files/Object/Event_Dispatch.h"
#include "Files/Object/InstanceRegistry_State.h"
#include "Files/Object/Instance_Main.h"
#include "Files/Object/Object_Main.h"
#include "Files/Option/Option_Main.h"
#include "Files/Particle/Particle_ImageTable.h"
#include "Files/Particle/Particle_Main.h"
#include "Files/Path/Path_Main.h"
#include "Files/Physics/Physics_Services.h"
#include "Files/Quor/Quor_Functions.h"
#include "Files/Room/Room_Main.h"
#include "Files/Run/Run_Frame.h"
#include "Files/Run/Run_GameSave.h"
#include "Files/Run/Run_Room.h"
#include "Files/Run/Run_Step.h"
#include "Files/Runner/Runner_Chunks.h"
#include "Files/Runner/Runner_Load.h"
#include "Files/Runner/Runner_Prepare.h"
#include "Files/Runner/Runner_Texture.h"
#include "Files/Sound/Sound_Hardware.h"
#include "Files/Sprite/Sprite_Main.h"
#include "Files/Steam/Steam_Main.h"
#include "Files/Storage/Storage_Folders.h"
#include "Files/Variable/Store/Variable_Names.h"
#include "Files/Variable/Variable_Builtin.h"
#include "Files/Variable/Variable_Global.h"
#include "Host/System/System.h"
#include "Host/Window/Window_Host.h"
#include "Linux/Linux_Signals.h"
#include "Linux/Linux_StartupLog.h"
#include "Linux/Linux_Unpack.h"
#include "Linux/Linux_Wiring.h"
#include "Platform/CommandLine.h"
#include "Platform/DebugLog.h"
#include "Platform/RunState.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>

namespace {

std::vector<std::string> g_arguments;

// A start-up failure said on standard error alone: there is no display for
// a box.
void SayStartError(const std::string& text)
{
    std::fprintf(stderr, "%s\n", text.c_str());
    std::fflush(stderr);
    Runner_NoteStartError(text.c_str());
}

// The device layer shows why it failed in a box, but only logs it when no
// box can be shown: a run without dialogs says it on standard error too.
void ReportNoDevice()
{
    const char* text = "Failed to create the graphics device.";
    if (RunSettings.HeadlessNoDialogs)
        Runner_ShowStartError(text);
    else
        Runner_NoteStartError(text);
}

} // namespace

bool InitRunner()
{
    GR_D3D_SetBuiltinImages(BuiltinImageTable_Data(), BuiltinImageTable_Size());
    Timer_Init();
    IO_ClearTouchSlots();
    CreateTempFolder();
    Render_Reset();
    Transform_Reset();
    Graphics3D_Reset();
    GR_Draw_Init();
    Frame_Reset();
    Shader_Reset();
    Code_Constant_Init();
    MainLoop_Reset();
    RegisterBuiltinVariables();
    Path_InitTable();
    Physics_Init();
    InstanceRegistry_Reset();
    Window_ClearViewPorts();
    QuitPosted = false;
    ParticleActions_Reset();
    Particle_Init();
    Highscore_Init();
    NetworkManager_Init();
    Steam_NewRun();
    WireEngine();
    ProcessMessages();
    StartupLog_Mark("init");
    return true;
}

bool StartupSequence()
{
    DebugConsole->Output("\n***************************************\n*     Quor Games Runner v%d.%d(%d)[r%d]    *\n"
                         "***************************************\t \n",
                         99999, 99998, 99997, 99996);
    DebugConsole->Output("RunnerLoadGame: %s\n", RunSettings.GameFilePath.c_str());
    if (!RunnerLoadGame())
        return false;
    DebugConsole->Output("Get Resolution\n");
    if (!ScanGameHeader(GameData)) {
        std::string message = "Cannot load the game data: " + GameData_LoadError();
        Runner_ShowStartError(message.c_str());
        return false;
    }
    StartupLog_Mark("header");
    // The log of a run goes into the folder its game saves in; a folder
    // set only for the files (a tool, a test) gets none.
    DebugLog_SetFolder(GetSaveDirectory());
    DebugConsole->Output("Create Window\n");
    // A window nobody can see would play on until it is killed.
    std::string problem;
    if (!RunSettings.Headless && !HostDisplay_Reachable(&problem)) {
        SayStartError("Cannot open a window: no display is reachable (" + problem +
                      "). Run with -headless to play without one.");
        return false;
    }
    // The texture pages decode on a worker while the window and the device
    // open; the load takes their pixels. The worker reads the game data:
    // every way out before the load waits for it.
    Texture_DecodePagesAhead(GameData);
    Display_CreateWindow(GameHeader.windowWidth, GameHeader.windowHeight);
    StartupLog_Mark("window");
    DebugConsole->Output("Init Graphics\n");
    if (!StartGraphics()) {
        GR_D3D_EndDecodeAhead();
        ReportNoDevice();
        return false;
    }
    StartupLog_Mark("graphics");
    // The sound device opens on a worker while the game data loads; the
    // sound step takes it.
    Sound_OpenDeviceAhead();
    DebugConsole->Output("IO Init\n");
    IO_Init();
    if (!IO_RecordFileProblem().empty()) {
        GR_D3D_EndDecodeAhead();
        Runner_ShowStartError(IO_RecordFileProblem().c_str());
        return false;
    }
    DebugConsole->Output("Process Messages\n");
    ProcessMessages();
    DebugConsole->Output("Splash!\n");
    if (!RunSettings.HeadlessNoSplash && SplashExists()) {
        const bool interpolation = GR_GetTextureInterpolation();
        GR_SetTextureInterpolation(true);
        for (int32_t pass = 0; pass < 5; ++pass) {
            Start_Frame();
            GR_Draw_Clear(0xff000000);
            DrawSplash(pass);
            End_Frame(true);
            ProcessMessages();
        }
        GR_SetTextureInterpolation(interpolation);
        DrawSplash(-1);
    }
    DebugConsole->Output("Start Frame\n");
    Start_Frame();
    DebugConsole->Output("Part Create Textures\n");
    Particle_CreateTextures();
    DebugConsole->Output("Debug Init Remote Interface\n");
    Debug_InitRemoteInterface();
    DebugConsole->Output("VM Init\n");
    VmInit();
    DebugConsole->Output("Create Score Form\n");
    DebugConsole->Output("Create Load Form\n");
    DebugConsole->Output("Create Error Form\n");
    DebugConsole->Output("Do The Work\n");
    return PrepareGame();
}

bool PrepareGame()
{
    std::srand(2101988);
    const bool loaded = LoadGameData();
    GR_D3D_EndDecodeAhead(); // what a failed load left
    if (!loaded) {
        DebugConsole->Output("Failed to load the game\n");
        return false;
    }
    CreateGlobalVariables();
    StartupLog_Mark("load");
    DebugConsole->Output("PrepareGame()\n");
    if (!PrepareResources())
        return false;
    StartupLog_Mark("prepare");
    DebugConsole->Output("Run_Start\n");
    // Subsystems this build plays without answer through their empty
    // services: say which, once per run.
    if (StepServices.pollNetwork == NullStep_Nothing)
        DebugConsole->Output("Networking: no sockets; network events never come\n");
    Run_Start();
    StartupLog_Mark("room");
    return true;
}

void EndRun()
{
    if (Profiler.DumpMode())
        Profiler_Dump();
    IO_Shutdown();
    Sound_Quit();
}

void ShutdownRunner()
{
    Highscore_Save();
    QuorFunctions_Shutdown();
    // Sockets and servers close first, without events.
    NetworkManager_CloseAll();
    Steam_Shutdown();
    Profiler.Free();
    Code_Constant_Free();
    FreeBuiltins();
    FreeScriptArguments();
    Code_Phase4_Free();
    Code_Variable_Free();
    Motion_Grid_FreeAll();
    Room_Free();
    Instance_FreeAll();
    Run_FreeWorkingCopies();
    Object_Lists_Free();
    Object_Free();
    Particle_Shutdown();
    Sprite_ShutdownHook();
    Sprite_Shutdown();
    Background_Shutdown();
    GR_Text_Shutdown();
    Font_Shutdown();
    DeleteTempFolder();
    Script_Shutdown();
    Code_FreeAll();
    FreeVariables();
    Extension_FreeInitCode();
    Extension_Free();
    // Files still open are written back, text files too: a run that ends
    // loses none of what its scripts wrote.
    CloseAllTextFiles();
    CloseAllBinaryFiles();
    GR_D3D_EndDecodeAhead(); // a worker still reading the data it frees
    UnloadGameData();        // with the paths and time lines, which point into it
    Option_Free();
    GR_Texture_Shutdown();
    Sound_Shutdown();
    Model_FreeAll(); // their vertex buffers go while the device stands
    GR_Shutdown();
    VertexFormat_FreeAll();
    VertexBuffer_FreeAll();
    Display_DestroyWindow();
    // Requests still under way end without their events: their workers are
    // stopped, then the records go with what they hold (buffers included).
    AsyncRequests_Shutdown();
    // Scripts' buffers die with the engine, after every module that may
    // hold one.
    Buffer_FreeAll();
}

bool PrepareRestart(std::vector<std::string>* nextArguments)
{
    nextArguments->clear();
    const std::string program = g_arguments.empty() ? System_ProgramPath() : g_arguments.front();
    if (!RunChain.RequestedRestart.gamePath.empty()) {
        // The arguments stay a list: a path never becomes options.
        *nextArguments = {program, "-game", RunChain.RequestedRestart.gamePath};
        if (!RunChain.RequestedRestart.returnPath.empty()) {
            nextArguments->insert(nextArguments->end(), {"-exit", RunChain.RequestedRestart.returnPath});
            RunChain.ReturnOnExit = true;
        }
        SetSaveDirectory(RunChain.RequestedRestart.saveFolder);
        RunChain.RequestedRestart = RestartRequest{};
    } else if (!RunSettings.ExitGamePath.empty()) {
        ScriptError.FatalErrorSeen = false;
        *nextArguments = {program, "-game", RunSettings.ExitGamePath};
        RunChain.ReturnOnExit = false;
        RunSettings.ExitGamePath.clear();
        SetSaveDirectory("");
    } else {
        return false;
    }
    DebugLog_SetFolder(""); // the next game's lines go to its own log
    return true;
}

int Runner_Main(const std::vector<std::string>& arguments)
{
    if (HelpAsked(arguments)) {
        std::string folder = System_DataHome() + "/<game name>/";
        std::string name;
        uint32_t optionWord = 0;
        const bool carriesGame = Runner_EmbeddedGameHeader(&name, &optionWord);
        if (carriesGame)
            folder = SaveFolderOf(name, optionWord);
        std::fputs(CommandLineUsage(arguments.empty() ? "runner" : arguments.front(), folder, carriesGame).c_str(),
                   stdout);
        if (std::fflush(stdout) != 0 || std::ferror(stdout) != 0) {
            std::fprintf(stderr, "Could not write the help: %s\n", std::strerror(errno));
            return 1;
        }
        return 0;
    }
    StartupLog_Open();
    StartupLog_Mark("main");
    OutOfMemory_Install();
    g_arguments = arguments;
    UnpackAtPaths(System_ProgramFolder());

    std::vector<std::string> runArguments = arguments;
    int exitCode = 0;
    for (;;) {
        std::string defaultGame = Runner_DefaultGameFile();
        if (!defaultGame.empty())
            RunSettings.GameFilePath = defaultGame;
        std::string problem;
        if (!ParseCommandLine(runArguments, &problem)) {
            Runner_ShowStartError(problem.c_str());
            DebugConsole->Output("The game did not start: %s\n", problem.c_str());
            return START_FAILURE_EXIT_CODE;
        }
        if (!RunSettings.GameFilePath.empty()) {
            std::error_code ignored;
            std::filesystem::path full = std::filesystem::absolute(RunSettings.GameFilePath, ignored);
            if (!full.empty())
                RunSettings.GameFilePath = full.lexically_normal().string();
        }
        Runner_ClearStartError();
        if (!InitRunner())
            return 0;
        // A run that cannot start has said why; it ends like any other,
        // and only the exit code tells it apart.
        bool started = StartupSequence();
        Display_BringToFront();
        if (started)
            EnterMainLoop();
        else
            DebugConsole->Output("The game did not start: %s\n", Runner_StartError().c_str());
        exitCode = started ? 0 : START_FAILURE_EXIT_CODE;
        EndGame();
        EndRun();
        ShutdownRunner();
        // A signal ends the process, not only this game.
        std::vector<std::string> next;
        bool restart = !Signals_EndRequested() && PrepareRestart(&next);
        RunSettings.GameFilePath.clear();
        RunChain.FirstRunFlag = false;
        if (!restart)
            break;
        runArguments = next;
    }
    // A run ended by a fatal error (or by any error, with AllErrorsFatal)
    // is not a success either.
    return ScriptError.FatalErrorSeen ? FATAL_ERROR_EXIT_CODE : exitCode;
}
