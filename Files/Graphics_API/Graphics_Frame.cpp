#include "Files/Graphics_API/Graphics_Frame.h"

#include "Files/Graphics_API/Graphics_Device.h"
#include "Host/Graphics/Gfx_Device.h"
#include "Host/System/System.h"

bool Start_Frame()
{
    if (GR_Device() == nullptr)
        return false;
    DeviceSettings.sceneOpen = 1;
    return true;
}

bool End_Frame(bool present)
{
    if (GR_Device() == nullptr)
        return false;
    DeviceSettings.sceneOpen = 0;
    DeviceSettings.presentTime = 0;
    if (present) {
        uint64_t start = System_Microseconds();
        GR_Device()->Present();
        DeviceSettings.presentTime = System_Microseconds() - start;
    }
    return true;
}
