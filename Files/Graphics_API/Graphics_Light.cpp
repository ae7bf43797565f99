// The light definitions and their device side.
#include "Files/Graphics_API/Graphics_Light.h"

#include "Files/Code/Code_Error.h"
#include "Files/Graphics_API/Graphics_Batch.h"
#include "Files/Graphics_API/Graphics_Device.h"
#include "Files/Graphics_API/Graphics_Shader.h"
#include "Files/Graphics_API/Shader_State.h"
#include "Files/Image/Image_Colour.h"

#include <cmath>

namespace {

// What the device was given, to give it again.
struct DeviceLightsRecord
{
    // Tells an ambient colour never given from one given as 0, so that a restore leaves an
    // untouched state alone.
    bool ambientSet = false;
    uint32_t ambient = 0; // the ambient state's value
    bool lightSet[LIGHT_COUNT] = {};
    GfxLight lights[LIGHT_COUNT];
    // Kept apart from lightSet because a light can be switched before it is defined; each half is
    // replayed only if it was set.
    bool switchSet[LIGHT_COUNT] = {};
    bool on[LIGHT_COUNT] = {};
};
DeviceLightsRecord g_device;

// The fixed-function material of every lit drawing.
GfxMaterial Material()
{
    GfxMaterial material;
    material.diffuse = {1.0f, 1.0f, 1.0f, 1.0f};
    material.ambient = {1.0f, 1.0f, 1.0f, 1.0f};
    material.emissive = {0.0f, 0.0f, 0.0f, 0.0f};
    return material;
}

// The diffuse colour of a light: the three low bytes of a script colour
// (red lowest), alpha 0.
GfxColourValue Diffuse(uint32_t colour)
{
    // For example 0x0080FF gives red 1, green 128 / 255 (about 0.502) and blue 0.
    return {static_cast<float>((colour & 0xFF) / 255.0), static_cast<float>(((colour >> 8) & 0xFF) / 255.0),
            static_cast<float>(((colour >> 16) & 0xFF) / 255.0), 0.0f};
}

// Whatever the queued vertices were lit with, they are drawn so.
CGfxDevice* FlushedDevice()
{
    // The flush has to come before the caller's change. On null the callers skip the device and
    // leave only their record.
    CGfxDevice* device = GR_Device();
    if (device != nullptr)
        GraphicsFlush();
    return device;
}

// Records the light before asking for the device, so one set while no device exists still reaches
// the next through GR_3D_RestoreLights. The index is not checked here and must already be 0-7.
void SendLight(int32_t index, const GfxLight& light)
{
    g_device.lightSet[index] = true;
    g_device.lights[index] = light;
    if (CGfxDevice* device = FlushedDevice())
        device->SetLight(index, light);
}

bool IndexInRange(int32_t index)
{
    if (index >= 0 && index < LIGHT_COUNT)
        return true;
    ReportError(LIGHT_INDEX_ERROR, false);
    return false;
}

// A script colour's four bytes, lowest first, each / 255.
void ColourEntry(uint32_t colour, float out[4])
{
    // Byte i lands in out[i], so 0xFF000080 gives about (0.502, 0, 0, 1).
    for (int32_t i = 0; i < 4; ++i)
        out[i] = static_cast<float>(((colour >> (8 * i)) & 0xFF) / 255.0);
}

} // namespace

//----------------------------------------------------------------------------
// The device side

void GR_3D_SetAmbient(uint32_t colour)
{
    // The swapped value is what gets recorded, so the restore sends it as it is: script 0x0000FF
    // is kept as 0xFF0000.
    const uint32_t value = GR_SwapRedBlue(colour);
    g_device.ambientSet = true;
    g_device.ambient = value;
    if (CGfxDevice* device = FlushedDevice()) {
        device->SetMaterial(Material());
        device->SetRenderState(GFX_RS_AMBIENT, value);
    }
}

void GR_3D_SetDirectionalLight(int32_t index, float x, float y, float z, uint32_t colour)
{
    GfxLight light;
    light.type = GfxLight::DIRECTIONAL;
    light.diffuse = Diffuse(colour);
    light.direction[0] = x;
    light.direction[1] = y;
    light.direction[2] = z;
    light.attenuation0 = 0.0f;
    // The mask wraps instead of rejecting: 9 lands on light 1 and -1 on light 7. The Light_
    // functions check the range first, so it changes nothing for them.
    SendLight(index & 7, light);
}

void GR_3D_SetPointLight(int32_t index, float x, float y, float z, float range, uint32_t colour)
{
    GfxLight light;
    light.type = GfxLight::POINT;
    light.diffuse = Diffuse(colour);
    light.position[0] = x;
    light.position[1] = y;
    light.position[2] = z;
    light.direction[2] = 0.0f;
    light.range = range;
    light.attenuation0 = 1.0f;
    // With range 200 this is 0.005, so at distance 200 the divisor is 1 + 1 = 2 and the light is
    // at half strength. The test also keeps a range of 0 from being divided by.
    light.attenuation1 = range > 0.0f ? 1.0f / range : 0.0f;
    SendLight(index & 7, light);
}

void GR_3D_EnableLight(int32_t index, int32_t flag)
{
    index &= 7;
    // Only the low byte counts: 1 switches on, 0x100 switches off.
    const bool on = (flag & 0xFF) != 0;
    g_device.switchSet[index] = true;
    g_device.on[index] = on;
    if (CGfxDevice* device = FlushedDevice())
        device->LightEnable(index, on);
}

void GR_3D_LightsViewHook() {}

// Replays the record without changing it, so it can run again after every reset. Entries never set
// are skipped and keep the device's own values.
void GR_3D_RestoreLights()
{
    CGfxDevice* device = GR_Device();
    if (device == nullptr)
        return;
    if (g_device.ambientSet) {
        device->SetMaterial(Material());
        device->SetRenderState(GFX_RS_AMBIENT, g_device.ambient);
    }
    for (int32_t i = 0; i < LIGHT_COUNT; ++i) {
        if (g_device.lightSet[i])
            device->SetLight(i, g_device.lights[i]);
        if (g_device.switchSet[i])
            device->LightEnable(i, g_device.on[i]);
    }
}

void GR_3D_ForgetLights()
{
    // A fresh record drops every set flag, so a later restore sends nothing. Neither the device
    // nor the shader arrays are touched.
    g_device = DeviceLightsRecord{};
}

//----------------------------------------------------------------------------
// The definitions

void Light_DefineAmbient(int32_t colour)
{
    // Shaders get the colour in script byte order; only the device side swaps red and blue.
    Shader.ShaderLightArrays.ambientColour = static_cast<uint32_t>(colour);
    GR_3D_SetAmbient(static_cast<uint32_t>(colour));
}

// NOTE: a direction of length 0 is not divided by: it stays (0, 0, 0), and
// the device lights nothing with it.
bool Light_DefineDirection(int32_t index, float dx, float dy, float dz, int32_t colour)
{
    if (!IndexInRange(index))
        return false;
    // For example (0, 3, 4) has length 5: the device gets (0, 0.6, 0.8) and the shaders (0, -0.6,
    // -0.8) with w 1.
    const float length = std::sqrt(dx * dx + dy * dy + dz * dz);
    float n[3] = {0.0f, 0.0f, 0.0f};
    if (length != 0.0f) {
        n[0] = dx / length;
        n[1] = dy / length;
        n[2] = dz / length;
    }
    // Full alpha makes the fourth shader colour component 1 whatever the script passed; the
    // device's diffuse ignores the top byte.
    const uint32_t opaque = static_cast<uint32_t>(colour) | 0xFF000000u;
    ShaderLightArraysRecord& table = Shader.ShaderLightArrays;
    ColourEntry(opaque, table.colour[index]);
    // The test keeps a zero component at plain 0, where negating it would give -0.
    for (int32_t i = 0; i < 3; ++i)
        table.direction[index][i] = n[i] != 0.0f ? -n[i] : 0.0f;
    table.direction[index][3] = 1.0f;
    // Wipes what an earlier point light at this index left, so the shaders never see both kinds in
    // one slot.
    for (float& value : table.positionRange[index])
        value = 0.0f;
    GR_3D_SetDirectionalLight(index, n[0], n[1], n[2], opaque);
    return true;
}

bool Light_DefinePoint(int32_t index, float x, float y, float z, float range, int32_t colour)
{
    if (!IndexInRange(index))
        return false;
    const uint32_t opaque = static_cast<uint32_t>(colour) | 0xFF000000u;
    ShaderLightArraysRecord& table = Shader.ShaderLightArrays;
    // The reverse of the directional case: an all-zero direction, w included, replaces any earlier
    // one at this index.
    for (float& value : table.direction[index])
        value = 0.0f;
    table.positionRange[index][0] = x;
    table.positionRange[index][1] = y;
    table.positionRange[index][2] = z;
    table.positionRange[index][3] = range;
    ColourEntry(opaque, table.colour[index]);
    GR_3D_SetPointLight(index, x, y, z, range, opaque & 0xFFFFFFu);
    return true;
}

bool Light_Enable(int32_t index, bool on)
{
    if (!IndexInRange(index))
        return false;
    // Shaders read the switch as a float, 1 or 0, while the device gets its own through
    // GR_3D_EnableLight; both must change together.
    Shader.ShaderLightArrays.enabled[index] = on ? 1.0f : 0.0f;
    GR_3D_EnableLight(index, on ? 1 : 0);
    return true;
}
