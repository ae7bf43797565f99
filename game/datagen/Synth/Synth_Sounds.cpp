// The game's sounds, synthesised from recipes.
#include "game/datagen/Datagen_Assets.h"

namespace datagen {

bool Synth_MakeSound(const SoundSpec&, std::vector<int16_t>&, int32_t&)
{
    return false;
}

} // namespace datagen
