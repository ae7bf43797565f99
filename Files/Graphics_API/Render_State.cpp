/*
 * Defines the renderer's one state record and resets it by whole assignment.
 */
#include "Files/Graphics_API/Render_State.h"

RenderState Render;

void Render_Reset()
{
    Render = RenderState{};
}
