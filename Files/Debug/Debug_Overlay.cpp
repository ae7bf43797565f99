// The screen-space bracket of overlay drawing.
#include "Files/Debug/Debug_Overlay.h"

#include "Files/Graphics_API/Graphics_Batch.h"
#include "Files/Graphics_API/Graphics_Device.h"
#include "Files/Graphics_API/Graphics_RenderState.h"
#include "Files/Graphics_API/Graphics_Transform.h"

#include <cstdint>
#include <iterator>

namespace {

constexpr float OVERLAY_NEAR = 1.0f;
constexpr float OVERLAY_FAR = 32000.0f;
// The view shifts drawing at z 0 to this depth, between the near and far planes, so it is not
// clipped.
constexpr float OVERLAY_Z = 16000.0f;

// The states the overlay switches off, in the order it sets them.
constexpr int32_t SAVED_STATES[] = {RENDER_CULLMODE, RENDER_ZENABLE, RENDER_LIGHTING, RENDER_FOGENABLE};

struct SavedRecord
{
    // Pairs the two calls: an end without a begin does nothing. There is one record only, so
    // brackets must not be nested; an inner begin would overwrite the saved values with the
    // overlay's own.
    bool open = false;
    Matrix view, projection;
    uint32_t states[std::size(SAVED_STATES)] = {};
};
SavedRecord g_saved;

} // namespace

void DebugOverlay_BeginDraw()
{
    // Without a device the record stays closed, so the matching end does nothing either.
    if (GR_Device() == nullptr)
        return;
    g_saved.open = true;
    GR_D3D_GetMatrix(MATRIX_VIEW, g_saved.view);
    GR_D3D_GetMatrix(MATRIX_PROJECTION, g_saved.projection);
    for (size_t i = 0; i < std::size(SAVED_STATES); i++)
        g_saved.states[i] = RenderStateCache.GetRenderState(SAVED_STATES[i]);

    const int32_t w = DeviceSettings.backBufferWidth, h = DeviceSettings.backBufferHeight;
    const auto fw = static_cast<float>(w), fh = static_cast<float>(h);
    Matrix view;
    // The projection is centred on the origin, so the top-left corner is moved there by half the
    // size. For 800 by 600 the shift is -400 - 1/800 and -300 + 1/600.
    Matrix_Translation(view, static_cast<float>(-(w / 2)) - 1.0f / fw, static_cast<float>(-(h / 2)) + 1.0f / fh,
                       OVERLAY_Z);
    Matrix projection;
    // The negative height turns the y axis over, making y grow downwards.
    Matrix_BuildOrtho(projection, fw, -fh, OVERLAY_NEAR, OVERLAY_FAR);
    GR_D3D_SetMatrix(MATRIX_VIEW, view);
    GR_D3D_SetMatrix(MATRIX_PROJECTION, projection);
    GR_SetWorldIdentity();
    for (int32_t state : SAVED_STATES)
        RenderStateCache.SetRenderState(state, 0);
    RenderStateCache.SetRenderState(RENDER_ALPHABLENDENABLE, 1);
}

void DebugOverlay_EndDraw()
{
    if (!g_saved.open)
        return;
    g_saved.open = false;
    // What was drawn inside goes out with the overlay's states.
    GraphicsFlush();
    for (size_t i = 0; i < std::size(SAVED_STATES); i++)
        RenderStateCache.SetRenderState(SAVED_STATES[i], g_saved.states[i]);
    GR_D3D_SetMatrix(MATRIX_PROJECTION, g_saved.projection);
    GR_D3D_SetMatrix(MATRIX_VIEW, g_saved.view);
}
