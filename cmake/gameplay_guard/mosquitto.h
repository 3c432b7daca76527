#pragma once
// Found instead of the library header on the include path of gameplay code (game/, scenes/).
#error "gameplay code never includes <mosquitto.h>: use the platform's clients (platform/)"
