# Run as `cmake -DKS_ROOT=<source dir> -P check_layers.cmake`: fails, naming every offending line, when
# a module includes a header of a layer above it or beside it. Layers (dependencies point downwards):
# app -> scenes -> game -> vehicle, platform -> engine; render reads the engine and is called by app.
if(NOT KS_ROOT)
  message(FATAL_ERROR "check_layers: pass -DKS_ROOT=<source dir>")
endif()

set(forbidden_engine game vehicle platform scenes render app)
set(forbidden_platform game vehicle scenes render app)
set(forbidden_vehicle game platform scenes render app)
set(forbidden_game scenes render app)
set(forbidden_scenes render app)
set(forbidden_render game vehicle platform scenes app)

set(offences "")
foreach(module engine platform vehicle game scenes render)
  list(JOIN forbidden_${module} "|" alternatives)
  file(GLOB_RECURSE files ${KS_ROOT}/${module}/*.h ${KS_ROOT}/${module}/*.cpp)
  foreach(f ${files})
    file(STRINGS ${f} lines REGEX "^[ \t]*#[ \t]*include[ \t]*\"(${alternatives})/")
    foreach(line ${lines})
      file(RELATIVE_PATH rel ${KS_ROOT} ${f})
      string(APPEND offences "\n  ${rel}: ${line}")
    endforeach()
  endforeach()
endforeach()

if(offences)
  message(FATAL_ERROR "includes against the layers (a module sees only the layers below it):${offences}")
endif()
message(STATUS "check_layers: every include points downwards")
