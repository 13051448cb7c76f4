# cmake/platforms/linux.cmake -- the Linux port: our layer on SDL2, FreeType and fontconfig, installing, the tests
#
# Included by the top CMakeLists.txt on Linux; defines the port functions of cmake/program.cmake.
# The layer is built twice: platform_core for the players' program, platform_core_testing with the
# tests' hooks (platform/testing.h) for the tests and benchmarks; a backend is an object library
# (its objects go straight into the program, so the layer's calls into it resolve whatever the
# order of the static libraries) and links no layer: the program picks one.
find_package(PkgConfig REQUIRED)
pkg_check_modules(SDL2 REQUIRED IMPORTED_TARGET sdl2)
pkg_check_modules(FREETYPE REQUIRED IMPORTED_TARGET freetype2)
pkg_check_modules(FONTCONFIG REQUIRED IMPORTED_TARGET fontconfig)
# The SDL backend waits on the X connection's socket and reads the desktop's Xft.dpi.
pkg_check_modules(X11 REQUIRED IMPORTED_TARGET x11)

# The window's icon: the small renders of assets/icon.svg, built into the program (decoded with
# libpng, which FreeType already brings along).
pkg_check_modules(LIBPNG REQUIRED IMPORTED_TARGET libpng)
set(NUBIRATEO_WINDOW_ICON_SIZES 16 32 48 64)
set(WINDOW_ICON_PNGS)
foreach(size ${NUBIRATEO_WINDOW_ICON_SIZES})
  list(APPEND WINDOW_ICON_PNGS ${CMAKE_SOURCE_DIR}/assets/icon-${size}.png)
endforeach()
set(WINDOW_ICON_SOURCE ${CMAKE_BINARY_DIR}/generated/window_icon_pngs.cpp)
add_custom_command(OUTPUT ${WINDOW_ICON_SOURCE}
                   COMMAND ${CMAKE_COMMAND} -DOUT=${WINDOW_ICON_SOURCE} "-DPNGS=${WINDOW_ICON_PNGS}"
                           -P ${CMAKE_SOURCE_DIR}/cmake/embed_icons.cmake
                   DEPENDS ${WINDOW_ICON_PNGS} ${CMAKE_SOURCE_DIR}/cmake/embed_icons.cmake VERBATIM)

set(NUBIRATEO_BACKEND sdl)
# What each backend links besides the layer, and the sources the build makes for it.
set(BACKEND_SDL_LIBS PkgConfig::SDL2 PkgConfig::X11 PkgConfig::LIBPNG)
set(BACKEND_SDL_GENERATED ${WINDOW_ICON_SOURCE})

macro(port_libraries)
  # ---- platform: our Win32 subset on FreeType, fontconfig and iconv (cmake/sources.cmake) -----
  nubirateo_sources(PLATFORM_SOURCES ${PLATFORM_SHARED_SOURCES} ${PLATFORM_LINUX_SOURCES})
  # The --help text names the picture files; the game's stage table decides them.
  set_property(SOURCE ${CMAKE_SOURCE_DIR}/platform/ports/linux/options.cpp APPEND PROPERTY COMPILE_DEFINITIONS
               "NUBIRATEO_PICTURE_RANGE=\"${NUBIRATEO_PICTURE_RANGE}\"" "NUBIRATEO_PICTURE_COUNT=\"${NUBIRATEO_PICTURE_COUNT}\"")
  foreach(layer platform_core platform_core_testing)
    add_library(${layer} STATIC ${PLATFORM_SOURCES})
    target_include_directories(${layer} PRIVATE ${CMAKE_SOURCE_DIR})
    target_link_libraries(${layer} PUBLIC PkgConfig::FREETYPE PkgConfig::FONTCONFIG)
  endforeach()
  target_compile_definitions(platform_core_testing PRIVATE NUBIRATEO_TEST_HOOKS=1)

  # The tests' backend: windows without a display, always on the tests' build of the layer, and
  # with the tree's top as the tests' include folder (tests may include anything, cmake/layers.txt).
  nubirateo_sources(headless_sources ${BACKEND_HEADLESS_SOURCES})
  port_backend(platform_headless headless ${headless_sources})
  target_include_directories(platform_headless PUBLIC ${CMAKE_SOURCE_DIR})
  target_link_libraries(platform_headless PUBLIC platform_core_testing)

  # The entry point, for the tests' programs that have a main of their own to test.
  nubirateo_sources(LINUX_ENTRY ${PLATFORM_LINUX_ENTRY})
  add_library(platform_entry STATIC ${LINUX_ENTRY})
  target_include_directories(platform_entry PRIVATE ${CMAKE_SOURCE_DIR})
  target_link_libraries(platform_entry PUBLIC platform_core)

  # ---- the program: shell, canvas, game; their includes are relative, they need no include folder
  nubirateo_sources(canvas_sources ${CANVAS_SOURCES})
  add_library(canvas STATIC ${canvas_sources})
  nubirateo_sources(shell_sources ${SHELL_SOURCES})
  add_library(shell STATIC ${shell_sources})
  target_link_libraries(shell PUBLIC canvas)
  nubirateo_sources(game_sources ${GAME_SOURCES})
  add_library(game STATIC ${game_sources})
  target_link_libraries(game PUBLIC shell canvas)
endmacro()

function(port_backend target name)
  string(TOUPPER "${name}" list)
  add_library(${target} OBJECT ${ARGN} ${BACKEND_${list}_GENERATED})
  target_include_directories(${target} PRIVATE ${CMAKE_SOURCE_DIR})
  target_link_libraries(${target} PUBLIC ${BACKEND_${list}_LIBS})
endfunction()

function(port_program target backend)
  nubirateo_sources(entry ${PLATFORM_LINUX_ENTRY})
  add_executable(${target} ${entry})
  target_include_directories(${target} PRIVATE ${CMAKE_SOURCE_DIR})
  # shell first: its WinMain calls GameFrame, which the game library after it supplies.
  target_link_libraries(${target} PRIVATE shell game canvas ${backend} platform_core)
endfunction()

# Installing on Linux.
macro(port_install target)
  # bin/nubirateo is a launcher that starts the program in its pictures' folder; the program is in
  # libexec/nubirateo/, the pictures in share/nubirateo/, the menu entry in share/applications/,
  # what software centres show in share/metainfo/.
  include(GNUInstallDirs)
  set(NUBIRATEO_PROGRAM_DIR ${CMAKE_INSTALL_LIBEXECDIR}/nubirateo)
  set(NUBIRATEO_PICTURE_DIR ${CMAKE_INSTALL_DATADIR}/nubirateo)
  install(TARGETS ${target} RUNTIME DESTINATION ${NUBIRATEO_PROGRAM_DIR})
  install(FILES ${NUBIRATEO_PICTURES} DESTINATION ${NUBIRATEO_PICTURE_DIR})
  # The launcher finds both folders relative to its own, so the installed tree can be moved.
  # A Debian package puts it in games/ (/usr/games, as Debian's policy has games), with
  # bin/nubirateo a link to it, so the command is found where players look for it either way.
  set(NUBIRATEO_LAUNCHER_DIR ${CMAKE_INSTALL_BINDIR} CACHE STRING
      "Where the launcher goes, under the prefix (bin, or games for a Debian package)")
  file(RELATIVE_PATH LAUNCHER_TO_PROGRAM ${CMAKE_INSTALL_PREFIX}/${NUBIRATEO_LAUNCHER_DIR}
       ${CMAKE_INSTALL_FULL_LIBEXECDIR}/nubirateo)
  file(RELATIVE_PATH LAUNCHER_TO_PICTURES ${CMAKE_INSTALL_PREFIX}/${NUBIRATEO_LAUNCHER_DIR}
       ${CMAKE_INSTALL_FULL_DATADIR}/nubirateo)
  configure_file(cmake/launcher.sh.in launcher/nubirateo @ONLY)
  install(PROGRAMS ${CMAKE_BINARY_DIR}/launcher/nubirateo DESTINATION ${NUBIRATEO_LAUNCHER_DIR})
  if(NOT NUBIRATEO_LAUNCHER_DIR STREQUAL CMAKE_INSTALL_BINDIR)
    file(RELATIVE_PATH BIN_TO_LAUNCHER ${CMAKE_INSTALL_FULL_BINDIR}
         ${CMAKE_INSTALL_PREFIX}/${NUBIRATEO_LAUNCHER_DIR}/nubirateo)
    file(MAKE_DIRECTORY ${CMAKE_BINARY_DIR}/launcher/bin)
    file(CREATE_LINK ${BIN_TO_LAUNCHER} ${CMAKE_BINARY_DIR}/launcher/bin/nubirateo SYMBOLIC)
    install(FILES ${CMAKE_BINARY_DIR}/launcher/bin/nubirateo DESTINATION ${CMAKE_INSTALL_BINDIR})
  endif()
  # The desktop entry names the launcher by its full path, known only at install time (--prefix).
  configure_file(cmake/install_desktop_entry.cmake.in install_desktop_entry.cmake @ONLY)
  install(SCRIPT ${CMAKE_BINARY_DIR}/install_desktop_entry.cmake)

  # The icon the entry names (Icon=nubirateo), in the hicolor theme at every rendered size.
  foreach(size ${NUBIRATEO_ICON_SIZES})
    install(FILES assets/icon-${size}.png RENAME nubirateo.png
            DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/${size}x${size}/apps)
  endforeach()
  install(FILES assets/icon.svg RENAME nubirateo.svg DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps)

  # The manual page nubirateo(6), in English and Japanese, naming the folders of this install;
  # compressed as Debian's policy asks (gzip -n: no name or time stamp, the same bytes each build).
  set(NUBIRATEO_MAN_PICTURE_DIR ${CMAKE_INSTALL_FULL_DATADIR}/nubirateo)
  set(NUBIRATEO_MAN_PROGRAM ${CMAKE_INSTALL_FULL_LIBEXECDIR}/nubirateo/nubirateo)
  set(NUBIRATEO_MAN_PAGES)
  foreach(page nubirateo nubirateo.ja)
    configure_file(man/${page}.6.in man/${page}.6 @ONLY)
    add_custom_command(OUTPUT man/${page}.6.gz
                       COMMAND gzip -9 -n -k -f ${page}.6
                       DEPENDS ${CMAKE_BINARY_DIR}/man/${page}.6
                       WORKING_DIRECTORY ${CMAKE_BINARY_DIR}/man VERBATIM)
    list(APPEND NUBIRATEO_MAN_PAGES ${CMAKE_BINARY_DIR}/man/${page}.6.gz)
  endforeach()
  add_custom_target(manual_pages ALL DEPENDS ${NUBIRATEO_MAN_PAGES})
  install(FILES ${CMAKE_BINARY_DIR}/man/nubirateo.6.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man6)
  install(FILES ${CMAKE_BINARY_DIR}/man/nubirateo.ja.6.gz RENAME nubirateo.6.gz
          DESTINATION ${CMAKE_INSTALL_MANDIR}/ja/man6)

  # share/doc/nubirateo: the copyright and licence, and the changelog; cpack -G DEB packs it all.
  include(cmake/debian_package.cmake)
  # share/metainfo: what software centres list.
  include(cmake/metainfo.cmake)
endmacro()

macro(port_test_programs)
  # The template backend, built so that it keeps up with backend.h; the tests run it.
  nubirateo_program(template)
  # A cross build's tests run on the build machine; of them it builds only the frame replay, when
  # asked for, which tests/frames runs under qemu-user.
  if(CMAKE_CROSSCOMPILING AND NOT NUBIRATEO_TESTS)
    include(tests/frames/replay_target.cmake)
    nubirateo_frame_replay(EXCLUDE_FROM_ALL)
  endif()
  if(NUBIRATEO_TESTS)
    enable_testing()
    add_subdirectory(tests)
  endif()
  if(NUBIRATEO_BENCH)
    add_subdirectory(bench)
  endif()
endmacro()
