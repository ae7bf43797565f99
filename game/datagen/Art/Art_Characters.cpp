// The player and the legacy player, their weapons and effects, and the
// interface art.
#include "game/datagen/Art/Art_Recipes.h"

namespace datagen {

std::span<const ArtRecipe> Art_CharacterRecipes()
{
    return {};
}

bool Art_DrawBackground(const BackgroundSpec&, Image&)
{
    return false;
}

} // namespace datagen
