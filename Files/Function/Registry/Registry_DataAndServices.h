// Registration routines of the groups of built-ins for data and the
// system's services, in the order InitKVLFunctions calls them (the world
// and drawing groups of Registry_WorldAndDrawing.h sit between them):
// maths, files, interaction, misc, containers, sound, physics, gamepads,
// buffers, networking, Steam, push notifications, maker services, win8.
//
// InitKVLFunctions calls each routine once per run, in its fixed group
// order, before any code is bound or run. Each routine only appends its
// rows; the work that some groups do besides (opening devices, loading
// caches, emptying file tables) belongs to the caller.
#pragma once

#include "Files/Exec/Exec_Function.h"

/// "Math..": 106 maths, random, string, array and type-test built-ins.
void RegisterMathBuiltins();

/// "File..": 83 file-handle, ini, JSON, HTTP, file-system, program and
/// registry built-ins.
void RegisterFileBuiltins();

/// "Interaction..": 103 keyboard, mouse, joystick, dialog, high-score and
/// splash built-ins.
void RegisterInteractionBuiltins();

/// "Misc..": 97 event, external-library, variable, window, clipboard and
/// date built-ins; 76 when RunSettings.NoExternalDlls leaves out the 21
/// external_* rows.
void RegisterMiscBuiltins();

/// "DS..": the 128 ds_* built-ins.
void RegisterDSBuiltins();

/// "Sound..": 135 legacy sound, audio and CD built-ins.
void RegisterSoundBuiltins();

/// "Physics..": the 98 physics_* built-ins.
void RegisterPhysicsBuiltins();

/// "Gamepad..": 18 gamepad built-ins.
void RegisterGamepadBuiltins();

/// "Buffers..": 34 buffer built-ins. The vertex-buffer built-ins follow them
/// in the same group.
void RegisterBufferBuiltins();

/// "Networking..": the 16 network_* built-ins.
void RegisterNetworkingBuiltins();

/// Under "Shaders..", after the vertex formats: 80 Steam built-ins.
void RegisterSteamBuiltins();

/// Under "Shaders..", after the Steam built-ins: 4 push-notification
/// built-ins.
void InitPushFunctions();

/// "Quor..": 251 maker-service built-ins.
void RegisterQuorBuiltins();

/// Right after RegisterQuorBuiltins: 33 win8_* built-ins on one routine.
void RegisterWin8Builtins();
