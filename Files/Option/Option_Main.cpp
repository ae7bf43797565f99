#include "Files/Option/Option_Main.h"

GameOptionsRecord GameOptions;
