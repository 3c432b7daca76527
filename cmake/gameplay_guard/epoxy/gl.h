#pragma once
// Found instead of the library header on the include path of gameplay code (game/, scenes/).
#error \
    "gameplay code never includes <epoxy/gl.h> (OpenGL): drawing belongs to render/; use the engine's render components (engine/render_components.h)"
