/*
 * Defines the one shared draw state, starting from its member defaults.
 */
#include "Files/Graphics_API/Graphics_DrawState.h"

DrawStateRecord DrawState;
