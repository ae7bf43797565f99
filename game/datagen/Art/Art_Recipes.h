// The sprite recipes, by name: the characters, their weapons and effects and
// the interface (Art_Characters), and the demons, the level pieces and gore
// (Art_World).
#pragma once

#include "game/datagen/Datagen_Assets.h"

#include <span>

namespace datagen {

struct ArtRecipe
{
    const char* name;
    void (*draw)(const SpriteSpec& spec, std::vector<Image>& frames);
};

std::span<const ArtRecipe> Art_CharacterRecipes();
std::span<const ArtRecipe> Art_WorldRecipes();

} // namespace datagen
