// Blood: droplets, the splash, stains, the camping burst; and the demon
// spawner's marker.
#include "game/datagen/Art/Art_Canvas.h"
#include "game/datagen/Art/Art_WorldParts.h"

namespace datagen {

std::span<const ArtRecipe> Art_GoreRecipes()
{
    return {};
}

} // namespace datagen
