#include "Files/Graphics/Frame_State.h"

ApplicationSurfaceRecord ApplicationSurface;
ViewScaleRecord ViewScale;
GUISettingsRecord GUISettings;
Matrix GUIInverse = {{1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1}};
CTexture* CurrentViewSurfaceTexture = nullptr;
CInstance* DrawingInstance = nullptr;
int32_t CursorImageIndex = 0;
