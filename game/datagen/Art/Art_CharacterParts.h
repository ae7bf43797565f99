// The groups of recipes that make up the characters' and the interface's
// art, gathered by Art_CharacterRecipes.
#pragma once

#include "game/datagen/Art/Art_Recipes.h"

namespace datagen {

/// The player: spawn marker, body, climb, punch and shot layers, head, death.
std::span<const ArtRecipe> Art_PlayerRecipes();
/// The legacy player, in his own colours and build.
std::span<const ArtRecipe> Art_LegacyPlayerRecipes();
/// Shells, ricochets, smoke, tracers and their sparks.
std::span<const ArtRecipe> Art_EffectRecipes();
/// Cursor, indicator, pause button, sticks, HUD badges and bars, tick, arrows.
std::span<const ArtRecipe> Art_InterfaceRecipes();

} // namespace datagen
