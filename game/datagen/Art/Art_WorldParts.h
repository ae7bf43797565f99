// The groups of sprite recipes that make up the world's art: the two demon
// kinds (Art_Demon), blocks, shadows and ladders (Art_Level), gore and the
// spawn marker (Art_Gore).
#pragma once

#include "game/datagen/Art/Art_Recipes.h"

namespace datagen {

std::span<const ArtRecipe> Art_DemonRecipes();
std::span<const ArtRecipe> Art_LegacyDemonRecipes();
std::span<const ArtRecipe> Art_LevelRecipes();
std::span<const ArtRecipe> Art_GoreRecipes();

} // namespace datagen
