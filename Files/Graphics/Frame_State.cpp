#include "Files/Graphics/Frame_State.h"

ApplicationSurfaceRecord ApplicationSurface;
ViewScaleRecord ViewScale;
