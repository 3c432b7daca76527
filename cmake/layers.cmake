# The layers, enforced by the build.
#
# Each outside library links PRIVATE to the module that wraps it (see ks_link in the root file), so
# its include directory is not on the path of the layers above. Some libraries keep their headers
# straight in /usr/include, where any file could reach them; gameplay code (game/, scenes/) therefore
# also finds the guard headers of cmake/gameplay_guard first, each an #error that names the engine
# type to use instead.
#
# The checks run in ctest: probe files compiled with ks_game's own include directories and link
# interface, each including one library header, must fail with the guard's message (or, for the
# libraries with their own include directory, not find the header at all); a probe of allowed
# headers must build; and no module may include a header of a layer above it.
set(KS_GAMEPLAY_GUARD ${CMAKE_SOURCE_DIR}/cmake/gameplay_guard)
foreach(t ks_game ks_scenes)
  target_include_directories(${t} BEFORE PRIVATE ${KS_GAMEPLAY_GUARD})
endforeach()

set(KS_PROBE_DIR ${CMAKE_BINARY_DIR}/layer_probes)

# A probe: an object library outside the default build, compiled exactly as a file of game/ is.
function(ks_layer_probe name content)
  file(CONFIGURE OUTPUT ${KS_PROBE_DIR}/${name}.cpp CONTENT "${content}\nint ${name}_probe = 0;\n" @ONLY)
  add_library(layer_probe_${name} OBJECT EXCLUDE_FROM_ALL ${KS_PROBE_DIR}/${name}.cpp)
  target_link_libraries(layer_probe_${name} PRIVATE ks_game)
  target_include_directories(layer_probe_${name} BEFORE PRIVATE $<TARGET_PROPERTY:ks_game,INCLUDE_DIRECTORIES>)
  add_test(NAME Layers.Probe.${name} COMMAND ${CMAKE_COMMAND} --build ${CMAKE_BINARY_DIR} --target layer_probe_${name})
  # Probes build in the shared build tree: one at a time.
  set_tests_properties(Layers.Probe.${name} PROPERTIES RESOURCE_LOCK ks_build_tree)
endfunction()

ks_layer_probe(allowed_headers [=[
#include "engine/physics.h"
#include "engine/prefs_store.h"
#include "engine/scene.h"
#include "game/saved_state/saved_keys.h"
#include "platform/ad_gateway.h"
#include "vehicle/vehicle_controller.h"
]=])

foreach(header btBulletDynamicsCommon.h SDL.h SDL2/SDL.h sqlite3.h curl/curl.h mosquitto.h jpeglib.h epoxy/gl.h GL/gl.h)
  string(MAKE_C_IDENTIFIER "guarded_${header}" name)
  ks_layer_probe(${name} "#include <${header}>")
  set_tests_properties(Layers.Probe.${name} PROPERTIES PASS_REGULAR_EXPRESSION "gameplay code never includes <${header}>")
endforeach()

# Without the guard, the link interface alone must not put these libraries' own include directories
# on gameplay's path: the proof that they link PRIVATE.
foreach(header btBulletDynamicsCommon.h SDL.h)
  string(MAKE_C_IDENTIFIER "unreachable_${header}" name)
  file(CONFIGURE OUTPUT ${KS_PROBE_DIR}/${name}.cpp CONTENT "#include <${header}>\nint ${name}_probe = 0;\n")
  add_library(layer_probe_${name} OBJECT EXCLUDE_FROM_ALL ${KS_PROBE_DIR}/${name}.cpp)
  target_link_libraries(layer_probe_${name} PRIVATE ks_game)
  add_test(NAME Layers.Probe.${name} COMMAND ${CMAKE_COMMAND} --build ${CMAKE_BINARY_DIR} --target layer_probe_${name})
  set_tests_properties(Layers.Probe.${name} PROPERTIES RESOURCE_LOCK ks_build_tree
                       PASS_REGULAR_EXPRESSION "${header}: No such file or directory")
endforeach()

add_test(NAME Layers.IncludesPointDownwards COMMAND ${CMAKE_COMMAND} -DKS_ROOT=${CMAKE_SOURCE_DIR} -P
         ${CMAKE_SOURCE_DIR}/cmake/check_layers.cmake)
