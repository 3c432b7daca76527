#pragma once
// Found instead of the library header on the include path of gameplay code (game/, scenes/).
#error "gameplay code never includes <sqlite3.h>: use the saved store (engine/prefs_store.h)"
