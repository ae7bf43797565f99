/*
 * Turns the loaded game options into a display mode and a device options word, brings up the
 * device with the resource textures, and then runs a table of prepare steps. GameOptions,
 * GameHeader and RunSettings must be filled before either stage starts, since they are read here
 * without a check. StartGraphics has to come before PrepareResources, because the latter ends by
 * giving back game data that the textures are made from. Both stop at the first failure and answer
 * false, and neither undoes what already succeeded.
 */
#include "Files/Runner/Runner_Prepare.h"
#include "Files/Background/Background_Main.h"

#include "Files/Code/Code_Console.h"
#include "Files/Code/Code_Constant.h"
#include "Files/Exec/Extension_Main.h"
#include "Files/Exec/Script_Main.h"
#include "Files/Font/Font_Main.h"
#include "Files/GameData/GameData_Header.h"
#include "Files/Graphics_API/Graphics_Device.h"
#include "Files/Graphics_API/Graphics_Display.h"
#include "Files/Graphics_API/Graphics_Window.h"
#include "Files/Object/Object_Main.h"
#include "Files/Option/Option_Main.h"
#include "Files/Room/Room_Main.h"
#include "Files/Runner/Runner_Load.h"
#include "Files/Sound/Sound_Hardware.h"
#include "Files/Sprite/Sprite_Main.h"
#include "Files/Timeline/Timeline_Main.h"
#include "Platform/RunState.h"

namespace {

// Adapts Code_Constant_Prepare, which takes three arguments, to the argument-free form the step
// table calls.
bool PrepareOptionConstants()
{
    return Code_Constant_Prepare(GameOptions.ConstantCount, GameOptions.ConstantNames, GameOptions.ConstantValues);
}

// The chain in its order. A null step belongs to a module that does not
// exist yet; its trace line is still written and the chain goes on.
struct PrepareStep
{
    const char* trace;
    bool (*step)();
    const char* failure;
};
const PrepareStep PREPARE_STEPS[] = {
    {"Extension_Prepare() \n", Extension_Prepare, "Failed to prepare extension packages."},
    {"Code_Constant_Prepare() \n", PrepareOptionConstants, "Failed to define the constants."},
    {"Script_Prepare() \n", Script_Prepare, "Failed to compile the scripts."},
    {"TimeLine_Prepare() \n", TimeLine_Prepare, "Failed to compile the actions in the time lines."},
    {"Object_Prepare() \n", Object_Prepare, "Failed to compile the actions in the objects."},
    {"Room_Prepare() \n", Room_Prepare, "Failed to compile the creation code of the rooms."},
    // Sound_InitSystem, then Sound_Prepare; Audio_Prepare follows a success.
    {"Sound_Prepare() \n", Sound_PrepareStep, "Failed to prepare the sounds."},
};

// Display-mode codes of the options.
struct Size
{
    int32_t width, height;
};
// Option codes count from 1, so code 3 picks index 2, 800 by 600. The range checks in
// Runner_DisplayModeFromOptions hold the table sizes as literals: a row added here or to
// FREQUENCIES is unreachable until its limit is raised too.
const Size RESOLUTIONS[] = {{320, 240}, {640, 480}, {800, 600}, {1024, 768}, {1280, 1024}, {1600, 1200}};
const int32_t FREQUENCIES[] = {60, 70, 85, 100, 120};

} // namespace

DisplayModeRequest Runner_DisplayModeFromOptions()
{
    DisplayModeRequest mode;
    // Any other colour-depth code keeps bits at -1, so the current depth stays.
    if (GameOptions.ColourDepth == 1)
        mode.bits = 16;
    else if (GameOptions.ColourDepth == 2)
        mode.bits = 32;
    int32_t resolution = GameOptions.Resolution;
    if (resolution >= 1 && resolution <= 6) {
        mode.width = RESOLUTIONS[resolution - 1].width;
        mode.height = RESOLUTIONS[resolution - 1].height;
    }
    if (GameOptions.Frequency >= 1 && GameOptions.Frequency <= 5)
        mode.frequency = FREQUENCIES[GameOptions.Frequency - 1];
    return mode;
}

uint32_t Runner_DeviceOptions()
{
    uint32_t options = 0;
    if (GameOptions.FullScreen)
        options |= GR_OPTION_FULLSCREEN;
    if (RunSettings.SoftwareDevice)
        options |= GR_OPTION_SOFTWARE_VERTEX_PROCESSING;
    return options;
}

bool StartGraphics()
{
    // The mode is switched before the device is created for the window.
    if (GameOptions.ChangeDisplayMode) {
        DisplayModeRequest mode = Runner_DisplayModeFromOptions();
        Display_SetAll(mode.width, mode.height, mode.frequency, mode.bits);
    }
    DebugConsole->Output("GR_D3D_Init()\n");
    // A failure returns before any texture is made, and no start error is recorded at this point.
    if (!GR_D3D_Init(MainWindow.window, GameHeader.windowWidth, GameHeader.windowHeight, Runner_DeviceOptions()))
        return false;
    DebugConsole->Output("Background_InitTextures()\n");
    Background_InitTextures();
    DebugConsole->Output("Sprite_InitTextures()\n");
    Sprite_InitTextures();
    DebugConsole->Output("Font_InitTextures()\n");
    Font_InitTextures();
    return true;
}

bool PrepareResources()
{
    for (const PrepareStep& step : PREPARE_STEPS) {
        // Written before the step runs, so after a failure the last of these trace lines names the
        // step that failed. The text goes through "%s" so that it is never taken as a format.
        DebugConsole->Output("%s", step.trace);
        if (step.step != nullptr && !step.step()) {
            // Later steps are skipped, and the game data is not released on this path.
            Runner_ShowStartError(step.failure);
            return false;
        }
    }
    // The texture pages and the sounds are made: the data's images and
    // sound files are not read again unless the game asks for them.
    Runner_ReleaseReadData();
    DebugConsole->Output("InitGraphics() \n");
    DebugConsole->Output("Finished PrepareGame() \n");
    return true;
}
