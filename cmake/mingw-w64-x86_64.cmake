# cmake/mingw-w64-x86_64.cmake -- cross-compiling for 64-bit Windows with Debian's MinGW-w64
#
#     cmake -S . -B build-windows --toolchain cmake/mingw-w64-x86_64.cmake
#
# Takes the posix-threads compilers (package g++-mingw-w64-x86-64-posix) and falls back to the
# default ones. Libraries and headers come only from the MinGW-w64 tree, never from the host.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)

set(MINGW_TRIPLET x86_64-w64-mingw32)
set(MINGW_ROOT /usr/${MINGW_TRIPLET})

# The compilers are host programs: look for them before the search is confined to the root.
find_program(MINGW_C_COMPILER NAMES ${MINGW_TRIPLET}-gcc-posix ${MINGW_TRIPLET}-gcc)
find_program(MINGW_CXX_COMPILER NAMES ${MINGW_TRIPLET}-g++-posix ${MINGW_TRIPLET}-g++)
find_program(MINGW_RC_COMPILER NAMES ${MINGW_TRIPLET}-windres)
if(NOT MINGW_C_COMPILER OR NOT MINGW_CXX_COMPILER)
  message(FATAL_ERROR "no MinGW-w64 cross compiler (${MINGW_TRIPLET}-g++-posix or ${MINGW_TRIPLET}-g++): "
                      "install the package g++-mingw-w64-x86-64-posix")
endif()
set(CMAKE_C_COMPILER ${MINGW_C_COMPILER})
set(CMAKE_CXX_COMPILER ${MINGW_CXX_COMPILER})
if(MINGW_RC_COMPILER)
  set(CMAKE_RC_COMPILER ${MINGW_RC_COMPILER})
endif()

set(CMAKE_FIND_ROOT_PATH ${MINGW_ROOT})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)
