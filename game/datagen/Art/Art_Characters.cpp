// The player and the legacy player, their weapons and effects, and the
// interface art.
#include "game/datagen/Art/Art_CharacterParts.h"

#include <vector>

namespace datagen {

std::span<const ArtRecipe> Art_CharacterRecipes()
{
    static const std::vector<ArtRecipe> recipes = [] {
        std::vector<ArtRecipe> all;
        for (std::span<const ArtRecipe> group :
             {Art_PlayerRecipes(), Art_LegacyPlayerRecipes(), Art_EffectRecipes(), Art_InterfaceRecipes()})
            all.insert(all.end(), group.begin(), group.end());
        return all;
    }();
    return recipes;
}

} // namespace datagen
