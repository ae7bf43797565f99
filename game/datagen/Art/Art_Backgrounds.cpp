// The backgrounds: the walls behind the two levels and the advert poster.
#include "game/datagen/Art/Art_Canvas.h"

namespace datagen {

bool Art_DrawBackground(const BackgroundSpec&, Image&)
{
    return false;
}

} // namespace datagen
