#include "game/stations/RCC_CONVAS_MANGE.h"
