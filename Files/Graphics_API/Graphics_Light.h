// Lights: one ambient colour and eight lights, each directional or point.
// Every definition goes two ways: to the device's fixed-function lighting
// (lights, their switches, the material and the ambient state) and into
// Shader.ShaderLightArrays (Shader_State.h), which every shader made current
// receives as kv_AmbientColour and the kv_Lights_* arrays.
//
// The device side is also kept here, so that a new device, or one that was
// reset, is given the lights again (GR_3D_RestoreLights).
#pragma once

#include <cstdint>

/// Number of lights; indexes are 0-7.
constexpr int32_t LIGHT_COUNT = 8;

/// The report of an index outside 0-7.
constexpr char LIGHT_INDEX_ERROR[] = "Light index out of range - must be between 0 and 7 (inclusive)";

//----------------------------------------------------------------------------
// The device side (nothing reaches a device that does not exist, but the
// values are kept for the next one)

/// The material (diffuse, ambient 1; emissive 0) and the ambient state: the
/// script colour 0xBBGGRR with its low and third bytes exchanged.
void GR_3D_SetAmbient(uint32_t colour);
/// A directional light at index AND 7 travelling along (x, y, z), its
/// diffuse colour from the three low bytes of the script colour.
void GR_3D_SetDirectionalLight(int32_t index, float x, float y, float z, uint32_t colour);
/// A point light at index AND 7; attenuation 1 + distance / range (none
/// beyond 1 for a range of 0 or less).
void GR_3D_SetPointLight(int32_t index, float x, float y, float z, float range, uint32_t colour);
/// Switches the light at index AND 7 by the flag's low byte.
void GR_3D_EnableLight(int32_t index, int32_t flag);
/// Called after the view matrix reaches the device; nothing here.
void GR_3D_LightsViewHook();
/// Gives the device everything the operations above have set (after device
/// creation and after every reset); nothing without a device.
void GR_3D_RestoreLights();
/// Forgets the device side (tests).
void GR_3D_ForgetLights();

//----------------------------------------------------------------------------
// The light definitions behind the built-ins. Those with an index report
// LIGHT_INDEX_ERROR (non-fatal) for one outside 0-7, change nothing and
// answer false.

/// The ambient colour (a script colour, top byte kept) for shaders and the
/// device.
void Light_DefineAmbient(int32_t colour);
/// A directional light shining along (dx, dy, dz), normalised; shaders get
/// the direction towards the light with w 1. A direction of length 0 stays
/// (0, 0, 0) and lights nothing. The enabled state is kept.
bool Light_DefineDirection(int32_t index, float dx, float dy, float dz, int32_t colour);
/// A point light at (x, y, z) reaching `range`; shaders get the direction
/// (0, 0, 0, 0) and the position with the range. The enabled state is kept.
bool Light_DefinePoint(int32_t index, float x, float y, float z, float range, int32_t colour);
/// Switches a light on or off.
bool Light_Enable(int32_t index, bool on);
