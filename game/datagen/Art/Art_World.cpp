// The demons and the legacy demons, blocks, ladders, gore and the markers.
#include "game/datagen/Art/Art_WorldParts.h"

#include <vector>

namespace datagen {

std::span<const ArtRecipe> Art_WorldRecipes()
{
    static const std::vector<ArtRecipe> recipes = [] {
        std::vector<ArtRecipe> all;
        for (std::span<const ArtRecipe> group :
             {Art_DemonRecipes(), Art_LegacyDemonRecipes(), Art_LevelRecipes(), Art_GoreRecipes()})
            all.insert(all.end(), group.begin(), group.end());
        return all;
    }();
    return recipes;
}

} // namespace datagen
