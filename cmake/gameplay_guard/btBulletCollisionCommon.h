#pragma once
// Found instead of the library header on the include path of gameplay code (game/, scenes/).
#error "gameplay code never includes <btBulletCollisionCommon.h> (Bullet): use the engine's physics (engine/physics.h)"
