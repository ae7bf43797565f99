#include "Linux/Linux_Wiring.h"

#include "Files/Background/Background_Main.h"
#include "Files/Code/Code_Error.h"
#include "Files/Debug/Debug_Link.h"
#include "Files/Debug/Debug_TimingOverlay.h"
#include "Files/Exec/Exec_CodeServices.h"
#include "Files/Exec/Exec_ErrorReport.h"
#include "Files/Exec/Script_Main.h"
#include "Files/Function/Function_Date.h"
#include "Files/Graphics/Frame_Draw.h"
#include "Files/Graphics/Window_ViewPorts.h"
#include "Files/Graphics_API/Graphics_Batch.h"
#include "Files/Graphics_API/Graphics_Device.h"
#include "Files/Graphics_API/Graphics_Frame.h"
#include "Files/Graphics_API/Graphics_RenderState.h"
#include "Files/Graphics_API/Graphics_Texture.h"
#include "Files/Graphics_API/Graphics_VertexFormat.h"
#include "Files/Graphics_API/Graphics_Window.h"
#include "Files/Graphics_API/Texture_Table.h"
#include "Files/Graphics_API/Window_Glue.h"
#include "Files/IO/IO_Async.h"
#include "Files/IO/IO_Dialog.h"
#include "Files/IO/IO_Gamepad.h"
#include "Files/IO/IO_ImageLoads.h"
#include "Files/IO/IO_Joystick.h"
#include "Files/IO/IO_Program.h"
#include "Files/IO/IO_Services.h"
#include "Files/IO/IO_VirtualKeys.h"
#include "Files/IO/IO_Window.h"
#include "Files/Image/Image_Decode.h"
#include "Files/Networking/Networking_Handshake.h"
#include "Files/Networking/Networking_Manager.h"
#include "Files/Networking/Networking_Reliable.h"
#include "Files/Object/Instance_Physics.h"
#include "Files/Object/Object_Hash.h"
#include "Files/Option/Option_Main.h"
#include "Files/Particle/Particle_Main.h"
#include "Files/Physics/Physics_Services.h"
#include "Files/Physics/Physics_Variables.h"
#include "Files/Quor/Quor_Functions.h"
#include "Files/Quor/Quor_Platform.h"
#include "Files/Room/Room_Main.h"
#include "Files/Room/Room_Physics.h"
#include "Files/Run/Run_Frame.h"
#include "Files/Run/Run_GameSave.h"
#include "Files/Run/Run_Step.h"
#include "Files/Runner/Runner_Texture.h"
#include "Files/Sound/Sound_Hardware.h"
#include "Files/Sound/Sound_OggSync.h"
#include "Files/Sound/Sound_Stream.h"
#include "Files/Sprite/Sprite_Main.h"
#include "Files/Sprite/Sprite_SkeletonInstance.h"
#include "Files/Steam/Steam_Main.h"
#include "Files/Timeline/Timeline_Main.h"
#include "Files/Variable/Store/Variable_List.h"
#include "Files/Variable/Variable_Builtin.h"
#include "Files/Variable/Variable_Global.h"
#include "Files/Variable/Variable_Request.h"
#include "Host/System/System_Process.h"
#include "Linux/Linux_Signals.h"
#include "Platform/FrameClock.h"
#include "Platform/RuntimeHooks.h"

namespace {

template <typename Record> ServiceTable Table(const char* name, Record& record)
{
    static_assert(sizeof(Record) % sizeof(void (*)()) == 0, "a service record holds routine slots only");
    return {name, &record, sizeof(Record) / sizeof(void (*)())};
}

// The step's network service: the sockets, then the Steam callbacks.
void PollNetworkAndSteam()
{
    NetworkManager_Poll();
    Steam_Tick();
}

// The program's message pump: the window's messages through the input's
// procedure. It ends the run once the quit is posted (QuitPosted) or SIGINT,
// SIGTERM or SIGHUP arrived (a window's closing does the same), and reaps
// the programs the game started and let go of (xdg-open) as they end.
bool ProgramPump()
{
    System_ReapPrograms();
    return IO_ProcessMessages() && !Signals_EndRequested();
}

void PrintGlobalVariables(tagIConsole* console)
{
    if (GlobalVariables != nullptr)
        GlobalVariables->Print(console);
}

int32_t GlobalVariableCount()
{
    return GlobalVariables != nullptr ? GlobalVariables->Count() : 0;
}

// What browser_width, browser_height and display_aa read of the device.
void DeviceBackBufferSize(int32_t* width, int32_t* height)
{
    *width = DeviceSettings.backBufferWidth;
    *height = DeviceSettings.backBufferHeight;
}

uint32_t DeviceMultisampleMask()
{
    return DeviceSettings.multisampleMask;
}

} // namespace

void WireEngine()
{
    // The renderer's own services, and the calls it makes up into
    // drawing, the message box and the timing markers; the runner's
    // frame-rate report.
    DeviceServices = DeviceServices_Defaults();
    DeviceServices.printFrameRates = PrintFPSStats;
    RenderStateAppliers = RenderStateAppliers_Defaults();
    BatchVertexFormats = {VertexFormat_BatchStride, VertexFormat_BatchApply};
    ImageServices.maxTextureSide = GR_D3D_MaxTextureSize;

    // The frame and the step: drawing, particles, sound, physics, input,
    // the asynchronous events, saved games, the store, the network.
    Graphics_InstallServices();
    // The game data's texture pages become texture-table slots as they load.
    Texture_SetPageLoader(GR_Texture_LoadPage);
    Particle_InstallServices();
    Sound_StartupHook();
    Physics_InstallServices();
    IO_InstallRuntimeHooks();
    IO_InstallInputServices();
    Gamepad_InstallServices();
    Joystick_Install();
    StepServices.handleAsync = HandleAsyncRequests;
    SpriteWebLoads.start = Sprite_StartWebLoad;
    BackgroundWebLoads.start = Background_StartWebLoad;
    GameSave_Install();
    QuorFunctions_Install();
    Date_Install();
    PlatformProviders = Platform_SystemProviders();
    StepServices.pollNetwork = PollNetworkAndSteam;
    Network_InstallConnectStep();
    ReliableUdp_Install();

    // The frame loop, its wait and long-running byte code pump the window's
    // messages into the input and the window.
    MessagePumpServices.pump = ProgramPump;

    // What the frame loop and the step call below them: the device frame,
    // the window, the sound, the virtual keys, joysticks, particles, the
    // physics world and the store's step; the debug overlay over the
    // device frame, and the sound's overlays.
    FrameServices.startFrame = Start_Frame;
    FrameServices.endFrame = End_Frame;
    FrameServices.applyWindowSize = GR_ApplyWindowSize;
    FrameServices.resetDevice = GR_ResetDevice;
    FrameServices.soundTick = SoundTick;
    FrameServices.stopAllSounds = Sound_StopAllAtGameEnd;
    FrameServices.drawVirtualKeys = IO_DrawVirtualKeys;
    StepServices.drawRoom = DrawRoom;
    StepServices.mouseToRoom = Window_MouseToRoom;
    StepServices.windowVisible = Window_Visible;
    StepServices.windowActive = Window_Active;
    StepServices.readJoystick = Joystick_ReadForStep;
    StepServices.updateParticles = ParticleSystem_UpdateAll;
    StepServices.physicsWorldUpdate = Physics_UpdateCurrentWorld;
    if (StepServices.quorTick != QuorFunctions_Tick) {
        QuorFunctions_SetBackEndStep(StepServices.quorTick);
        StepServices.quorTick = QuorFunctions_Tick;
    }
    FrameOverlayServices.draw = DebugOverlay_EndFrame;
    DebugOverlayHooks.drawAudio = Audio_DrawDebug;
    DebugOverlayHooks.drawSyncGroups = Audio_DrawSyncDebug;

    // A modal dialog keeps a connected debugger answered.
    DialogServices.debuggerConnected = Debug_IsConnected;
    DialogServices.startKeepAlive = Debug_StartKeepAlive;
    DialogServices.stopKeepAlive = Debug_StopKeepAlive;

    // What the built-in variables and the error reports ask of the modules
    // that own the answers.
    Sprite_InstallServices();
    BuiltinVariableServices.spriteSize = Sprite_Size;
    // Skeletons play at the speed of the room being played.
    SkeletonServices.roomSpeed = Room_CurrentSpeed;
    BuiltinVariableServices.tempFolder = GetTempFolder;
    BuiltinVariableServices.backBufferSize = DeviceBackBufferSize;
    BuiltinVariableServices.multisampleMask = DeviceMultisampleMask;
    Option_InstallHooks();
    ErrorLookups.eventDescription = EventDescription;
    ErrorLookups.objectName = Object_GetName;
    ErrorLookups.timeLineName = TimeLine_GetName;
    ErrorLookups.globalVariableCount = GlobalVariableCount;
    ErrorLookups.printGlobalVariables = PrintGlobalVariables;
    ErrorLookups.runningCode = VmError_RunningCode;
    ErrorLookups.printRunningVariables = VmError_PrintVariables;
    // A timeline's script moment runs its script from the script table.
    TimelineScriptServices.run = Script_Run;
    // The world's events, timeline moments and rooms hold code objects that
    // the executors make, compile and run.
    CodeServices = Exec_CodeServices();
    TextureServices = Texture_Services();
}

std::vector<ServiceTable> ServiceTables()
{
    return {
        Table("RuntimeHooks", RuntimeHooks),
        Table("MessagePumpServices", MessagePumpServices),
        Table("FrameServices", FrameServices),
        Table("FrameOverlayServices", FrameOverlayServices),
        Table("StepServices", StepServices),
        Table("GameSaveServices", GameSaveServices),
        Table("WindowEvents", WindowEvents),
        Table("InputServices", InputServices),
        Table("DialogServices", DialogServices),
        Table("DeviceServices", DeviceServices),
        Table("RenderStateAppliers", RenderStateAppliers),
        Table("BatchVertexFormats", BatchVertexFormats),
        Table("ImageServices", ImageServices),
        Table("ParticleDrawServices", ParticleDrawServices),
        Table("BuiltinVariableServices", BuiltinVariableServices),
        Table("PhysicsVariableServices", PhysicsVariableServices),
        Table("InstancePhysicsServices", InstancePhysicsServices),
        Table("RoomPhysicsServices", RoomPhysicsServices),
        Table("AudioStreamServices", AudioStreamServices),
        Table("AudioDebugDraw", AudioDebugDraw),
        Table("DebugOverlayHooks", DebugOverlayHooks),
        Table("NetworkPollHooks", NetworkPollHooks),
        Table("PlatformProviders", PlatformProviders),
        Table("ErrorLookups", ErrorLookups),
        Table("TimelineScriptServices", TimelineScriptServices),
        Table("CodeServices", CodeServices),
        Table("TextureServices", TextureServices),
        Table("SpriteWebLoads", SpriteWebLoads),
        Table("SkeletonServices", SkeletonServices),
        Table("BackgroundWebLoads", BackgroundWebLoads),
    };
}

void UnwireEngine()
{
    RuntimeHooks = RuntimeHooksRecord{};
    MessagePumpServices = MessagePumpServicesRecord{};
    FrameServices = FrameServicesRecord{};
    FrameOverlayServices = FrameOverlayServicesRecord{};
    StepServices = StepServicesRecord{};
    GameSaveServices = GameSaveServicesRecord{};
    WindowEvents = WindowEventSinkRecord{};
    InputServices = InputServicesRecord{};
    DialogServices = DialogServicesRecord{};
    DeviceServices = DeviceServicesRecord{};
    RenderStateAppliers = RenderStateAppliersRecord{};
    BatchVertexFormats = BatchVertexFormatsRecord{};
    ImageServices = ImageServicesRecord{};
    ParticleDrawServices = ParticleDrawServicesRecord{};
    BuiltinVariableServices = BuiltinVariableServicesRecord{};
    PhysicsVariableServices = PhysicsVariableServicesRecord{};
    InstancePhysicsServices = InstancePhysicsServicesRecord{};
    RoomPhysicsServices = RoomPhysicsServicesRecord{};
    AudioStreamServices = AudioStreamServicesRecord{};
    AudioDebugDraw = AudioDebugDrawRecord{};
    DebugOverlayHooks = DebugOverlayHooksRecord{};
    NetworkPollHooks = NetworkPollHooksRecord{};
    PlatformProviders = PlatformProvidersRecord{};
    ErrorLookups = ErrorReportLookups{};
    TimelineScriptServices = TimelineScriptServicesRecord{};
    CodeServices = CodeServicesRecord{};
    TextureServices = TextureServicesRecord{};
    SpriteWebLoads = SpriteWebLoadsRecord{};
    SkeletonServices = SkeletonServicesRecord{};
    BackgroundWebLoads = BackgroundWebLoadsRecord{};
}
