# cmake/program.cmake -- nubirateo_program(<backend>): one program of the game, on the port's layer and one window backend
#
# Each port (cmake/platforms/<port>.cmake) defines the same functions, which the top
# CMakeLists.txt calls in this order, and sets NUBIRATEO_BACKEND, the backend the players' program
# is built on:
#   port_libraries()                     the layer (the player's and the tests' build of it, where
#                                        the port has one) and the program's own libraries
#   port_backend(<target> <name> <sources>...)   a window backend, as a library programs link
#   port_program(<target> <backend target>)      one program: shell, canvas, game, the port's
#                                        entry point and layer, and the backend
#   port_install(<target>)               installing and packing the players' program
#   port_test_programs()                 the tests and benchmarks, and the programs other builds'
#                                        tests compare with
#
# A new backend is one source file and its list BACKEND_<NAME>_SOURCES in cmake/sources.cmake;
# nubirateo_program(<name>) in the port's port_test_programs() builds nubirateo_<name> on it (the
# template backend, platform/ports/template/, is built so).

function(nubirateo_program backend)
  string(TOUPPER "${backend}" list)
  if(NOT DEFINED BACKEND_${list}_SOURCES)
    message(FATAL_ERROR "nubirateo_program(${backend}): cmake/sources.cmake has no list BACKEND_${list}_SOURCES")
  endif()
  if(backend STREQUAL NUBIRATEO_BACKEND)
    set(target nubirateo)
  else()
    set(target nubirateo_${backend})
  endif()
  if(NOT TARGET platform_${backend})
    nubirateo_sources(sources ${BACKEND_${list}_SOURCES})
    port_backend(platform_${backend} ${backend} ${sources})
  endif()
  port_program(${target} platform_${backend})
endfunction()
