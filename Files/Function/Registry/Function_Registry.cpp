/*
 * Runs the registrars of the built-in families in one straight sequence, and holds the loop that
 * hands a family's rows on to RegisterBuiltin. Ids follow from the order of these calls, so moving
 * a registrar shifts ids even when no table changes. Some steps do set-up work in between, such as
 * Highscore_Load and Gamepad_Init.
 */
#include "Files/Function/Registry/Function_Registry.h"

#include "Files/Code/Code_Console.h"
#include "Files/Function/Registry/Registry_DataAndServices.h"
#include "Files/Function/Registry/Registry_WorldAndDrawing.h"
#include "Files/IO/IO_Gamepad.h"
#include "Files/IO/IO_Highscore.h"

void InitKVLFunctions()
{
    // The high-score group registers nothing of its own: its built-ins sit
    // in the interaction group; its step loads the table.
    DebugConsole->Output("HighScore..");
    Highscore_Load();
    DebugConsole->Output("Game..");
    RegisterGameBuiltins();
    DebugConsole->Output("Math..");
    RegisterMathBuiltins();
    DebugConsole->Output("Graphic..");
    RegisterGraphicsBuiltins();
    DebugConsole->Output("Action..");
    RegisterActionBuiltins();
    DebugConsole->Output("File..");
    RegisterFileBuiltins();
    DebugConsole->Output("Resource..");
    RegisterResourceBuiltins();
    DebugConsole->Output("Interaction..");
    RegisterInteractionBuiltins();
    DebugConsole->Output("3D..");
    Register3DBuiltins();
    DebugConsole->Output("Particle..");
    RegisterParticleBuiltins();
    DebugConsole->Output("Misc..");
    RegisterMiscBuiltins();
    DebugConsole->Output("DS..");
    RegisterDSBuiltins();
    DebugConsole->Output("Sound..");
    RegisterSoundBuiltins();
    DebugConsole->Output("Physics..");
    RegisterPhysicsBuiltins();
    DebugConsole->Output("Gamepad..");
    RegisterGamepadBuiltins();
    Gamepad_Init();
    DebugConsole->Output("Buffers..");
    RegisterBufferBuiltins();
    RegisterVertexBufferBuiltins();
    DebugConsole->Output("Networking..");
    RegisterNetworkingBuiltins();
    DebugConsole->Output("Shaders..");
    RegisterShaderBuiltins();
    RegisterVertexFormatBuiltins();
    // No name is printed for this step, so a start-up that stops here shows "Shaders.." as its
    // last text although the shader rows are already in.
    RegisterSteamBuiltins();
    InitPushFunctions();
    DebugConsole->Output("Quor..");
    RegisterQuorBuiltins();
    RegisterWin8Builtins();
    DebugConsole->Output("Fini\n");
}

void RegisterBuiltinRows(const BuiltinRow* rows, size_t count)
{
    // Rows go in by array order, with the last argument fixed at 0. A count of zero registers
    // nothing.
    for (size_t i = 0; i < count; i++)
        RegisterBuiltin(rows[i].name, rows[i].routine, rows[i].argCount, 0);
}
