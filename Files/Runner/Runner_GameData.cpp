#include "Files/Runner/Runner_GameData.h"

GameDataView GameData;
