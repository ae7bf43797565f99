// The demons and the legacy demons, blocks, ladders, gore and the markers.
#include "game/datagen/Art/Art_Recipes.h"

namespace datagen {

std::span<const ArtRecipe> Art_WorldRecipes()
{
    return {};
}

} // namespace datagen
