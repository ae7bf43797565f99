// What the shaders keep while a game runs, in one record (Shader): the
// shader chosen for drawing, the one bound to the device, and the light
// arrays every shader made current receives.
#pragma once

#include <cstdint>

struct CShader;

/// What the light built-ins keep for shaders, uploaded to every shader made
/// current: the ambient colour (a script colour with its top byte, all 255
/// at start), and per light its direction, position and range, colour
/// (components 0..1) and whether it is enabled (1.0 or 0.0).
struct ShaderLightArraysRecord
{
    uint32_t ambientColour = 0xFFFFFFFF;
    float positionRange[8][4] = {};
    float enabled[8] = {};
    float colour[8][4] = {};
    float direction[8][4] = {};
};

/// The shader state, under the engine's names.
struct ShaderState
{
    /// The shader chosen for the next drawing and the one bound to the
    /// device (null: none); ShaderDirty is 1 while they differ.
    CShader* PendingShader = nullptr;
    CShader* CurrentShader = nullptr;
    uint8_t ShaderDirty = 0;
    ShaderLightArraysRecord ShaderLightArrays;
};
extern ShaderState Shader;

/// Puts the shaders back as the program starts: every shader of the table
/// goes and the selection ends (Shader_Clear), and the light arrays go back
/// to their defaults. Used by start-up (InitRunner, once per run) and by
/// tests.
void Shader_Reset();
