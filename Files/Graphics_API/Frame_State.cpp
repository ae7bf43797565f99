/*
 * Holds the shared Frame record and resets it together with the GUI surface's drawing flag.
 */
#include "Files/Graphics_API/Frame_State.h"

#include "Files/Graphics_API/Graphics_Surface.h"

FrameState Frame;

void Frame_Reset()
{
    Frame = FrameState{};
    SurfaceGUI.drawing = false;
}
