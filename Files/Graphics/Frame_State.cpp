/*
 * Defines the shared frame-drawing state with its start values, and offers a reset that returns
 * the GUI settings to their defaults with both offsets marked as not given.
 */
#include "Files/Graphics/Frame_State.h"

#include "Files/Graphics_API/Graphics_Surface.h"

ApplicationSurfaceRecord ApplicationSurface;
ViewScaleRecord ViewScale;
GUISettingsRecord GUISettings;
Matrix GUIInverse = {{1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1}};
CTexture* CurrentViewSurfaceTexture = nullptr;
CInstance* DrawingInstance = nullptr;
int32_t CursorImageIndex = 0;

void GUISettings_Reset()
{
    GUISettings = GUISettingsRecord{};
    GUISettings.xOffset = GUI_OFFSET_NOT_GIVEN;
    GUISettings.yOffset = GUI_OFFSET_NOT_GIVEN;
    SurfaceGUI.drawing = false;
}
