// The audio engine's part of the frame's sound step.
#include "Files/Sound/Sound_Audio.h"

void Audio_Tick()
{
    if (!Audio_Active())
        return;
    UpdateAudioGroups();
}
