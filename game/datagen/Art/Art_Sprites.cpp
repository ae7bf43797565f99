// Finds a sprite's recipe by name and draws its frames.
#include "game/datagen/Art/Art_Recipes.h"

#include <cstring>

namespace datagen {

bool Art_DrawSprite(const SpriteSpec& spec, std::vector<Image>& frames)
{
    for (std::span<const ArtRecipe> recipes : {Art_CharacterRecipes(), Art_WorldRecipes()}) {
        for (const ArtRecipe& recipe : recipes) {
            if (std::strcmp(recipe.name, spec.name.c_str()) != 0)
                continue;
            frames.clear();
            recipe.draw(spec, frames);
            return true;
        }
    }
    return false;
}

} // namespace datagen
