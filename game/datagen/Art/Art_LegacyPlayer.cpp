#include "game/datagen/Art/Art_CharacterParts.h"

namespace datagen {

std::span<const ArtRecipe> Art_LegacyPlayerRecipes()
{
    return {};
}

} // namespace datagen
