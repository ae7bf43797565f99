// What the renderer keeps between draws, in one record (Render): the draw
// state (colour, alpha, circle tables, draw offset, the user primitive), the
// render-state cache with the engine's 3D switches, the per-stage texture
// flags and the device mirrors kept beside it, the texture stage the batch
// binds to, whether textured quads mark their corners, and how often a
// different texture was bound.
#pragma once

#include "Files/Graphics_API/Graphics_DrawState.h"
#include "Files/Graphics_API/Graphics_RenderState.h"

#include <cstdint>

/// The renderer's state, under the engine's names.
struct RenderState
{
    // The switches and flags come before the cache: its construction puts
    // them back to their defaults.
    Render3DSettingsRecord Render3DSettings;
    TextureStageFlagsRecord TextureStageFlags;
    RenderDeviceMirrorsRecord RenderDeviceMirrors;
    /// The texture stage the batch binds its texture to (0 without a
    /// shader).
    int32_t BaseTextureStage = 0;
    /// The one cache of the process.
    CRenderStateCache RenderStateCache;
    DrawStateRecord DrawState;
    /// While set (shader_enable_corner_id), the drawers that mark corners
    /// store each vertex's corner in bits 16 and 0 of its colour: top-left
    /// (0, 0), top-right (0, 1), bottom-right (1, 0), bottom-left (1, 1).
    bool GR_CornerIds = false;
    /// How often GR_D3D_SetTexture bound a different device texture.
    uint32_t TextureSwapCount = 0;
};
extern RenderState Render;

/// Puts the renderer's state back as the program starts: the default draw
/// state, every render state pending at its default and marked dirty, the
/// 3D switches off. The circle tables stay empty until GR_Draw_Init, which
/// start-up calls right after it, fills them. Used by start-up (InitRunner,
/// once per run) and by tests.
void Render_Reset();
