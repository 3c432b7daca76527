#pragma once
// Found instead of the library header on the include path of gameplay code (game/, scenes/).
#error "gameplay code never includes <jpeglib.h>: remote pictures come through the platform (platform/web_picture.h)"
