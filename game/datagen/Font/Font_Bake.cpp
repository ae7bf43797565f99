// The game's fonts, rendered with FreeType.
#include "game/datagen/Datagen_Assets.h"

namespace datagen {

bool Font_Bake(const FontSpec&, BakedFont&)
{
    return false;
}

} // namespace datagen
