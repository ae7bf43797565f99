// No slot of a service record is ever empty: a record starts with its
// module's null back ends, the program's wiring fills every slot with the
// modules above, and unwiring puts the null back ends back. Callers never
// test a slot.
#include "Linux/Linux_Wiring.h"

#include "Files/Code/Code_Error.h"
#include "Files/Debug/Debug_TimingOverlay.h"
#include "Files/Exec/Exec_Execute.h"
#include "Files/Exec/Exec_Object.h"
#include "Files/Exec/Script_Main.h"
#include "Files/Function/Function_Input.h"
#include "Files/Graphics/Frame_Draw.h"
#include "Files/Graphics/Window_ViewPorts.h"
#include "Files/Graphics_API/Graphics_Device.h"
#include "Files/Graphics_API/Graphics_Frame.h"
#include "Files/Graphics_API/Graphics_Texture.h"
#include "Files/Graphics_API/Graphics_Window.h"
#include "Files/Graphics_API/Window_Glue.h"
#include "Files/IO/IO_Async.h"
#include "Files/IO/IO_Input.h"
#include "Files/IO/IO_Joystick.h"
#include "Files/IO/IO_VirtualKeys.h"
#include "Files/Image/Image_Decode.h"
#include "Files/Object/Instance_Physics.h"
#include "Files/Object/Object_CodeServices.h"
#include "Files/Particle/Particle_Main.h"
#include "Files/Physics/Physics_Services.h"
#include "Files/Quor/Quor_Functions.h"
#include "Files/Room/Room_Class.h"
#include "Files/Room/Room_Main.h"
#include "Files/Room/Room_Physics.h"
#include "Files/Run/Run_Frame.h"
#include "Files/Run/Run_Step.h"
#include "Files/Sound/Sound_Hardware.h"
#include "Files/Sound/Sound_OggSync.h"
#include "Files/Sprite/Sprite_Main.h"
#include "Files/Sprite/Sprite_SkeletonInstance.h"
#include "Files/Timeline/Timeline_Main.h"
#include "Files/Variable/Variable_Builtin.h"
#include "Platform/FrameClock.h"
#include "Platform/RunState.h"
#include "Platform/VirtualKeys.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <utility>
#include <vector>

namespace {

using Slot = void (*)();

Slot SlotAt(const ServiceTable& table, size_t i)
{
    Slot slot = nullptr;
    std::memcpy(&slot, static_cast<const unsigned char*>(table.slots) + i * sizeof(slot), sizeof(slot));
    return slot;
}

std::string EmptySlots(const std::vector<ServiceTable>& tables)
{
    std::string empty;
    for (const ServiceTable& table : tables)
        for (size_t i = 0; i < table.count; ++i)
            if (SlotAt(table, i) == nullptr)
                empty += std::string(" ") + table.name + "[" + std::to_string(i) + "]";
    return empty;
}

std::vector<std::string> Snapshot()
{
    std::vector<std::string> records;
    for (const ServiceTable& table : ServiceTables())
        records.emplace_back(static_cast<const char*>(table.slots), table.count * sizeof(Slot));
    return records;
}

TEST(Wiring, TheCheckFindsAnEmptySlot)
{
    StepServicesRecord record;
    record.drawRoom = nullptr;
    EXPECT_EQ(EmptySlots({{"StepServices", &record, sizeof record / sizeof(Slot)}}), " StepServices[10]");
}

TEST(Wiring, NoSlotIsEmptyBeforeWiringAfterWiringOrAfterUnwiring)
{
    // As the program starts, before WireEngine: what UnwireEngine restores
    // is what every record is made with.
    UnwireEngine();
    EXPECT_EQ(EmptySlots(ServiceTables()), "");
    const std::vector<std::string> unwired = Snapshot();

    WireEngine();
    EXPECT_EQ(EmptySlots(ServiceTables()), "");
    const std::vector<std::string> wired = Snapshot();

    UnwireEngine();
    EXPECT_EQ(EmptySlots(ServiceTables()), "");
    EXPECT_EQ(Snapshot(), unwired) << "unwiring restores the null back ends";

    // The wiring replaces the null back ends of every record.
    size_t i = 0;
    for (const ServiceTable& table : ServiceTables()) {
        EXPECT_NE(wired[i], unwired[i]) << table.name << " keeps its null back ends in the program";
        ++i;
    }
    WireEngine();
}

TEST(Wiring, UnwiredRecordsAreDefaultMade)
{
    UnwireEngine();
    StepServicesRecord made;
    EXPECT_EQ(std::memcmp(&StepServices, &made, sizeof made), 0);
    EXPECT_EQ(StepServices.pollNetwork, NullStep_Nothing) << "the runner's no-sockets notice tests this";
    WireEngine();
    EXPECT_NE(StepServices.pollNetwork, NullStep_Nothing);
}

TEST(Wiring, TheBuiltinVariablesReadTheDeviceThroughTheWiring)
{
    const int32_t savedWidth = DeviceSettings.backBufferWidth, savedHeight = DeviceSettings.backBufferHeight;
    const uint32_t savedMask = DeviceSettings.multisampleMask;
    DeviceSettings.backBufferWidth = 320;
    DeviceSettings.backBufferHeight = 200;
    DeviceSettings.multisampleMask = 6;
    int32_t width = -1, height = -1;

    UnwireEngine();
    BuiltinVariableServices.backBufferSize(&width, &height);
    EXPECT_EQ(width, 0);
    EXPECT_EQ(height, 0);
    EXPECT_EQ(BuiltinVariableServices.multisampleMask(), 0u);

    WireEngine();
    BuiltinVariableServices.backBufferSize(&width, &height);
    EXPECT_EQ(width, 320);
    EXPECT_EQ(height, 200);
    EXPECT_EQ(BuiltinVariableServices.multisampleMask(), 6u);

    DeviceSettings.backBufferWidth = savedWidth;
    DeviceSettings.backBufferHeight = savedHeight;
    DeviceSettings.multisampleMask = savedMask;
}

TEST(Wiring, TheDecodersAskTheRendererForTheLargestTexture)
{
    UnwireEngine();
    EXPECT_EQ(ImageServices.maxTextureSide(), 8192) << "what a texture record holds";
    WireEngine();
    EXPECT_EQ(ImageServices.maxTextureSide, GR_D3D_MaxTextureSize);
}

// The error report's every part comes from the modules above it in the
// program: names, global variables and the running code's place, stack
// and variables.
TEST(Wiring, TheProgramFillsEveryPartOfTheErrorReport)
{
    WireEngine();
    const ErrorReportLookups unwired;
    for (const ServiceTable& table : ServiceTables()) {
        if (std::string(table.name) != "ErrorLookups")
            continue;
        for (size_t i = 0; i < table.count; ++i) {
            Slot null;
            std::memcpy(&null, reinterpret_cast<const unsigned char*>(&unwired) + i * sizeof(Slot), sizeof(Slot));
            EXPECT_NE(SlotAt(table, i), null) << "ErrorLookups[" << i << "] keeps its null back end";
        }
    }
}

// The frame loop, the step and the device frame own their slots; the
// program fills them with the routines of the modules above them, which do
// not reach up to fill them themselves.
TEST(Wiring, TheFrameAndTheStepCallTheModulesBelowThem)
{
    UnwireEngine();
    WireEngine();
    const std::vector<std::pair<Slot, Slot>> slots = {
        {reinterpret_cast<Slot>(FrameServices.startFrame), reinterpret_cast<Slot>(Start_Frame)},
        {reinterpret_cast<Slot>(FrameServices.endFrame), reinterpret_cast<Slot>(End_Frame)},
        {reinterpret_cast<Slot>(FrameServices.applyWindowSize), reinterpret_cast<Slot>(GR_ApplyWindowSize)},
        {reinterpret_cast<Slot>(FrameServices.resetDevice), reinterpret_cast<Slot>(GR_ResetDevice)},
        {reinterpret_cast<Slot>(FrameServices.soundTick), reinterpret_cast<Slot>(SoundTick)},
        {reinterpret_cast<Slot>(FrameServices.stopAllSounds), reinterpret_cast<Slot>(Sound_StopAllAtGameEnd)},
        {reinterpret_cast<Slot>(FrameServices.drawVirtualKeys), reinterpret_cast<Slot>(IO_DrawVirtualKeys)},
        {reinterpret_cast<Slot>(StepServices.handleAsync), reinterpret_cast<Slot>(HandleAsyncRequests)},
        {reinterpret_cast<Slot>(StepServices.drawRoom), reinterpret_cast<Slot>(DrawRoom)},
        {reinterpret_cast<Slot>(StepServices.mouseToRoom), reinterpret_cast<Slot>(Window_MouseToRoom)},
        {reinterpret_cast<Slot>(StepServices.windowVisible), reinterpret_cast<Slot>(Window_Visible)},
        {reinterpret_cast<Slot>(StepServices.windowActive), reinterpret_cast<Slot>(Window_Active)},
        {reinterpret_cast<Slot>(StepServices.readJoystick), reinterpret_cast<Slot>(Joystick_ReadForStep)},
        {reinterpret_cast<Slot>(StepServices.updateParticles), reinterpret_cast<Slot>(ParticleSystem_UpdateAll)},
        {reinterpret_cast<Slot>(StepServices.physicsWorldUpdate), reinterpret_cast<Slot>(Physics_UpdateCurrentWorld)},
        {reinterpret_cast<Slot>(StepServices.quorTick), reinterpret_cast<Slot>(QuorFunctions_Tick)},
        {reinterpret_cast<Slot>(FrameOverlayServices.draw), reinterpret_cast<Slot>(DebugOverlay_EndFrame)},
        {reinterpret_cast<Slot>(DeviceServices.printFrameRates), reinterpret_cast<Slot>(PrintFPSStats)},
        {reinterpret_cast<Slot>(DebugOverlayHooks.drawAudio), reinterpret_cast<Slot>(Audio_DrawDebug)},
        {reinterpret_cast<Slot>(DebugOverlayHooks.drawSyncGroups), reinterpret_cast<Slot>(Audio_DrawSyncDebug)},
    };
    for (size_t i = 0; i < slots.size(); ++i)
        EXPECT_EQ(slots[i].first, slots[i].second) << "slot " << i;
}

// A timeline's script moment is dispatched in the world but runs the
// script through the script table above it.
TEST(Wiring, TimelineScriptMomentsRunThroughTheScriptTable)
{
    UnwireEngine();
    EXPECT_EQ(TimelineScriptServices.run, NullTimelineScript_Run);
    WireEngine();
    EXPECT_EQ(TimelineScriptServices.run, Script_Run);
}

// Within the world the lower modules ask the higher ones through records:
// a skeleton the room's speed, a room its physics world, an instance its
// body, the sprite variables the sprite table.
TEST(Wiring, TheWorldsLowerModulesAskTheHigherOnesThroughTheWiring)
{
    UnwireEngine();
    EXPECT_EQ(SkeletonServices.roomSpeed(), 30) << "skeletons play at 30 frames a second without rooms";
    EXPECT_EQ(RoomPhysicsServices.make(0.1f, 30, 0, 10), nullptr) << "no world without the physics module";
    CRoom room;
    float metresPerPixel = 0.0f;
    EXPECT_FALSE(InstancePhysicsServices.worldScale(&room, &metresPerPixel));
    EXPECT_EQ(BuiltinVariableServices.spriteSize, NullBuiltinVariable_SpriteSize);

    WireEngine();
    EXPECT_EQ(SkeletonServices.roomSpeed, Room_CurrentSpeed);
    EXPECT_EQ(BuiltinVariableServices.spriteSize, Sprite_Size);
    room.world = RoomPhysicsServices.make(0.1f, 30, 0, 10);
    ASSERT_NE(room.world, nullptr);
    ASSERT_TRUE(InstancePhysicsServices.worldScale(&room, &metresPerPixel));
    EXPECT_FLOAT_EQ(metresPerPixel, 0.1f);
    CPhysicsWorld* copy = RoomPhysicsServices.copy(*room.world);
    EXPECT_NE(copy, nullptr);
    RoomPhysicsServices.destroy(copy);
    RoomPhysicsServices.destroy(room.world);
    room.world = nullptr;
}

// The world's events, timeline moments and rooms hold code objects; only
// the executors above it make, compile and run them.
TEST(Wiring, TheWorldsCodeIsMadeAndRunByTheExecutors)
{
    UnwireEngine();
    EXPECT_EQ(CodeServices.fromText("x = 1"), nullptr) << "no code object without the executors";
    EXPECT_EQ(CodeServices.fromIndex(0), nullptr);
    EXPECT_EQ(CodeServices.create(0, false), -1);
    ScriptValue result;
    EXPECT_TRUE(CodeServices.executeAndReport(nullptr, nullptr, nullptr, &result)) << "nothing runs, no error";

    WireEngine();
    EXPECT_EQ(CodeServices.executeAndReport, Code_ExecuteAndReport);
    EXPECT_EQ(CodeServices.create, Code_Create);
    EXPECT_EQ(CodeServices.get, Code_Get);
    CCode* code = CodeServices.fromText("");
    ASSERT_NE(code, nullptr);
    EXPECT_FALSE(CodeServices.compiled(code));
    EXPECT_TRUE(CodeServices.compile(code, "Object.wiring.Create.0"));
    EXPECT_TRUE(CodeServices.compiled(code));
    EXPECT_STREQ(code->name, "Object.wiring.Create.0");
    CodeServices.free(code);
}

// A key the window receives reaches keyboard_check through the pump the
// program wires: the frame loop's pump hands the window's messages to the
// input's procedure, the step takes the pending input into the live input,
// and the built-in reads that. The window's closing ends the run the same
// way.
TEST(Wiring, AKeyTheWindowReceivesReachesKeyboardCheckThroughTheProgramsPump)
{
    const RunSettingsRecord settings = RunSettings;
    const bool runFlag = MainLoop.RunFlag;
    RunSettings.Headless = true;
    IO_Clear();
    IO_ResetKeyMap();
    IO_CopyPendingInput(); // the run's first step
    WireEngine();
    Display_CreateWindow(320, 240);
    ASSERT_TRUE(MainWindow.window);

    WindowMessage key;
    key.kind = WindowMsg::KeyDown;
    key.key = VK_LEFT;
    MainWindow.window->PostMessage(key);
    MainLoop.RunFlag = true;
    ProcessMessages();
    EXPECT_TRUE(MainLoop.RunFlag);
    IO_CopyPendingInput();
    ScriptValue argument = MakeReal(VK_LEFT);
    ScriptValue held;
    F_KeyboardCheck(&held, nullptr, nullptr, 1, &argument);
    EXPECT_EQ(held.real, 1.0);

    Display_DestroyWindow();
    ProcessMessages();
    EXPECT_FALSE(MainLoop.RunFlag);
    EXPECT_FALSE(QuitPosted) << "the pump took the quit";

    MainLoop.RunFlag = runFlag;
    IO_Clear();
    RunSettings = settings;
}

TEST(Wiring, RunningTwiceChangesNothing)
{
    WireEngine();
    const std::vector<std::string> first = Snapshot();
    WireEngine();
    EXPECT_EQ(Snapshot(), first);
}

} // namespace
