#pragma once
// Found instead of the library header on the include path of gameplay code (game/, scenes/).
#error \
    "gameplay code never includes <SDL.h>: use the engine's input, device and audio (engine/input.h, engine/device.h, engine/audio_source.h)"
