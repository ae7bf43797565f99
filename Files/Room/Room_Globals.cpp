#include "Files/Room/Room_Class.h"

CRoom* CurrentRoom = nullptr;
