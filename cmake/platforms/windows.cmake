# cmake/platforms/windows.cmake -- what every Windows program of the project is built with, and the exe's
# resources: file icon, version information, application manifest; the players' readme; and the
# faces the zip carries.
#
# Included by the top CMakeLists.txt under the MinGW-w64 toolchain; defines the port functions of
# cmake/program.cmake at its end.

# platform_windows: the Windows build's own calls, compiled once for every Windows program. The
# text calls and the window class read code page 932 whatever the system's code page, the MS faces
# come from fonts\ beside the exe where the system lacks them, PeekMessage idles, GetKeyState
# reads the keyboard once a batch of messages, LoadImageA checks a picture's header first: the
# forced headers bind those calls to it, in its own sources and in every program that links it
# (PUBLIC). A static library: a program takes in only the calls it makes.
function(nubirateo_windows_library)
  nubirateo_sources(sources ${PLATFORM_WINDOWS_SOURCES})
  add_library(platform_windows STATIC ${sources})
  target_compile_definitions(platform_windows PUBLIC ${NUBIRATEO_WINDOWS_FACE_DEFINITIONS})
  target_include_directories(platform_windows PUBLIC ${CMAKE_SOURCE_DIR})
  # One argument each (-include joined to its path), so that a source path with spaces stays whole.
  foreach(header ${PLATFORM_WINDOWS_FORCED_HEADERS})
    target_compile_options(platform_windows PUBLIC "$<$<COMPILE_LANGUAGE:CXX>:-include${CMAKE_SOURCE_DIR}/${header}>")
  endforeach()
  target_link_libraries(platform_windows PUBLIC user32 gdi32 winmm)
endfunction()

# nubirateo_windows_program(TARGET): a Windows program on platform_windows and the system's USER,
# GDI and multimedia libraries, with the C and C++ runtimes and winpthread linked in, so that the
# exe needs no MinGW DLL beside it.
function(nubirateo_windows_program target)
  target_link_libraries(${target} PRIVATE platform_windows)
  target_link_options(${target} PRIVATE -static)
endfunction()

# The faces the build carries for a system without "ＭＳ 明朝" and "ＭＳ ゴシック": IPA Mincho and
# IPA Gothic cut to the game's characters, their cell made their em as the MS faces' is, and
# renamed (cmake/faces.cmake, scripts/subset-fonts.py --windows). They go in a folder beside the
# exe with their licence and a note on what changed; the exe loads them for its own process
# alone (platform/ports/windows/private_faces.cpp).
set(NUBIRATEO_WINDOWS_FONT_DIR fonts)
set(NUBIRATEO_WINDOWS_FACE_DEFINITIONS
    "NUBIRATEO_FONT_DIR=L\"${NUBIRATEO_WINDOWS_FONT_DIR}\""
    "NUBIRATEO_MINCHO_FAMILY=L\"${NUBIRATEO_MINCHO_FAMILY}\""
    "NUBIRATEO_MINCHO_FILE=L\"${NUBIRATEO_MINCHO_FILE}\""
    "NUBIRATEO_GOTHIC_FAMILY=L\"${NUBIRATEO_GOTHIC_FAMILY}\""
    "NUBIRATEO_GOTHIC_FILE=L\"${NUBIRATEO_GOTHIC_FILE}\"")

# nubirateo_windows_faces(OUT_VAR): builds the two faces, their licence and the note into
# NUBIRATEO_WINDOWS_FONT_DIR under the build folder, as they go beside the exe, so that the
# programs built there find them as the unpacked zip's exe does (target windows_faces). Sets
# OUT_VAR to the files, for the install rules.
function(nubirateo_windows_faces out_var)
  nubirateo_cut_faces(${CMAKE_BINARY_DIR}/${NUBIRATEO_WINDOWS_FONT_DIR} files --windows)
  add_custom_target(windows_faces ALL DEPENDS ${files})
  set(${out_var} ${files} PARENT_SCOPE)
endfunction()

# The name players see in Explorer (version information) and in the readme.
set(NUBIRATEO_TITLE "ヌビラテオ")
set(NUBIRATEO_README_NAME "お読みください.txt")

# The copyright holder and the licence text, as the Debian package's copyright file states them:
# its first Copyright field, and the lines of the Expat licence paragraph (each starts with a
# space; " ." is an empty one).
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/cmake/debian/copyright)
file(STRINGS ${CMAKE_SOURCE_DIR}/cmake/debian/copyright copyright_lines)
set(NUBIRATEO_COPYRIGHT)
set(NUBIRATEO_LICENCE)
set(in_licence FALSE)
foreach(line IN LISTS copyright_lines)
  if(NOT NUBIRATEO_COPYRIGHT AND line MATCHES "^Copyright: (.+)$")
    set(NUBIRATEO_COPYRIGHT "${CMAKE_MATCH_1}")
  elseif(line STREQUAL "License: Expat")
    set(in_licence TRUE)
  elseif(in_licence AND line MATCHES "^ (.*)$")
    set(text "${CMAKE_MATCH_1}")
    if(text STREQUAL ".")
      set(text "")
    endif()
    string(APPEND NUBIRATEO_LICENCE "${text}\r\n")   # the readme's line ends
  else()
    set(in_licence FALSE)
  endif()
endforeach()
string(STRIP "${NUBIRATEO_LICENCE}" NUBIRATEO_LICENCE)
if(NOT NUBIRATEO_COPYRIGHT OR NOT NUBIRATEO_LICENCE)
  message(FATAL_ERROR "cmake/debian/copyright: no Copyright field or no Expat licence paragraph")
endif()

# nubirateo_windows_resources(OUT_VAR): the resource script compiled into the game's exe by
# windres: the file icon (assets/icon.ico), the version information in Japanese and English,
# and the manifest. Sets OUT_VAR to the script.
function(nubirateo_windows_resources out_var)
  set(NUBIRATEO_ICO ${CMAKE_SOURCE_DIR}/assets/icon.ico)
  set(NUBIRATEO_MANIFEST ${CMAKE_BINARY_DIR}/nubirateo.exe.manifest)
  # Windows writes versions in four parts: the build's three and a zero.
  set(NUBIRATEO_VERSION_COMMAS "${PROJECT_VERSION_MAJOR},${PROJECT_VERSION_MINOR},${PROJECT_VERSION_PATCH},0")
  set(NUBIRATEO_VERSION_DOTS "${PROJECT_VERSION_MAJOR}.${PROJECT_VERSION_MINOR}.${PROJECT_VERSION_PATCH}.0")
  configure_file(${CMAKE_SOURCE_DIR}/platform/ports/windows/nubirateo.exe.manifest.in ${NUBIRATEO_MANIFEST} @ONLY)
  configure_file(${CMAKE_SOURCE_DIR}/platform/ports/windows/resources.rc.in ${CMAKE_BINARY_DIR}/resources.rc @ONLY)
  # windres does not see the files the script names: a changed icon or manifest rebuilds it.
  set_source_files_properties(${CMAKE_BINARY_DIR}/resources.rc PROPERTIES
                              OBJECT_DEPENDS "${NUBIRATEO_ICO};${NUBIRATEO_MANIFEST}")
  set(${out_var} ${CMAKE_BINARY_DIR}/resources.rc PARENT_SCOPE)
endfunction()

# nubirateo_windows_readme(OUT_VAR): the players' readme, as Notepad on any Windows opens it:
# UTF-8 with a byte-order mark, CRLF line ends, the build's version. Sets OUT_VAR to the file.
function(nubirateo_windows_readme out_var)
  # The template's first characters are @NUBIRATEO_BOM@: the mark goes in with the text.
  string(ASCII 239 187 191 NUBIRATEO_BOM)   # EF BB BF
  configure_file(${CMAKE_SOURCE_DIR}/platform/ports/windows/readme.txt.in ${CMAKE_BINARY_DIR}/readme.txt @ONLY
                 NEWLINE_STYLE CRLF)
  set(${out_var} ${CMAKE_BINARY_DIR}/readme.txt PARENT_SCOPE)
endfunction()

# The installer's one fixed fact: the upgrade code that every version of the game shares, so that
# installing a newer one replaces the older (the product code is made from it and the version).
set(NUBIRATEO_UPGRADE_CODE 20CA5CD6-22CD-4BFE-8955-38CE401AD0BD)

# nubirateo_windows_installer(EXE_TARGET): cpack, after the zip, also makes
# nubirateo-<version>-win64.msi from the same install rules (cmake/windows_msi_pack.cmake, with
# wixl): a per-user install with a Start-menu shortcut and an entry in the installed programs.
# Call before include(CPack).
function(nubirateo_windows_installer exe_target)
  find_program(HOST_PYTHON NAMES python3 PATHS /usr/bin NO_DEFAULT_PATH REQUIRED NO_CMAKE_FIND_ROOT_PATH)
  set(CPACK_POST_BUILD_SCRIPTS ${CPACK_POST_BUILD_SCRIPTS} ${CMAKE_SOURCE_DIR}/cmake/windows_msi_pack.cmake PARENT_SCOPE)
  set(CPACK_NUBIRATEO_BINARY_DIR ${CMAKE_BINARY_DIR} PARENT_SCOPE)
  set(CPACK_NUBIRATEO_CMAKE ${CMAKE_COMMAND} PARENT_SCOPE)
  set(CPACK_NUBIRATEO_PYTHON ${HOST_PYTHON} PARENT_SCOPE)
  set(CPACK_NUBIRATEO_ICON ${CMAKE_SOURCE_DIR}/assets/icon.ico PARENT_SCOPE)
  set(CPACK_NUBIRATEO_UPGRADE_CODE ${NUBIRATEO_UPGRADE_CODE} PARENT_SCOPE)
  set(CPACK_NUBIRATEO_TITLE ${NUBIRATEO_TITLE} PARENT_SCOPE)
  # The publisher the installed programs show: the copyright holder without the year.
  string(REGEX REPLACE "^[0-9, -]+" "" publisher "${NUBIRATEO_COPYRIGHT}")
  set(CPACK_NUBIRATEO_PUBLISHER ${publisher} PARENT_SCOPE)
  set(CPACK_NUBIRATEO_EXE ${exe_target}.exe PARENT_SCOPE)
endfunction()

# ---- the port functions (cmake/program.cmake) -------------------------------------------------
# The program alone, on the system's USER, GDI and multimedia libraries: shell, canvas and game
# take <windows.h> through platform/win32.h; of platform/ only the code page 932 calls and the
# faces are built, and no tests or benchmarks. The system is the window backend.
enable_language(RC)
set(NUBIRATEO_BACKEND system)

macro(port_libraries)
endmacro()

function(port_backend target name)
  add_library(${target} INTERFACE)
endfunction()

# The shell, canvas and game, compiled once for the exe and for the frame replay of the tests,
# which runs them as the exe does.
function(port_program target backend)
  if(NOT TARGET windows_game)
    nubirateo_windows_library()
    nubirateo_sources(sources ${SHELL_SOURCES} ${CANVAS_SOURCES} ${GAME_SOURCES})
    add_library(windows_game OBJECT ${sources})
    target_link_libraries(windows_game PUBLIC platform_windows)
  endif()
  nubirateo_windows_resources(resources)
  add_executable(${target} WIN32 ${resources})
  target_link_libraries(${target} PRIVATE windows_game)
  nubirateo_windows_program(${target})
endfunction()

# cpack -G ZIP packs nubirateo-<version>-win64.zip: one folder, the exe beside its pictures and
# the players' readme, and the build's own faces with their licence in fonts/.
macro(port_install target)
  nubirateo_windows_readme(WINDOWS_README)
  nubirateo_windows_faces(WINDOWS_FACES)
  install(TARGETS ${target} RUNTIME DESTINATION .)
  install(FILES ${NUBIRATEO_PICTURES} DESTINATION .)
  install(FILES ${WINDOWS_README} RENAME ${NUBIRATEO_README_NAME} DESTINATION .)
  install(FILES ${WINDOWS_FACES} DESTINATION ${NUBIRATEO_WINDOWS_FONT_DIR})
  set(CPACK_GENERATOR ZIP)
  set(CPACK_SYSTEM_NAME win64)
  set(CPACK_PACKAGE_DIRECTORY ${CMAKE_BINARY_DIR})
  set(CPACK_STRIP_FILES ON)
  nubirateo_windows_installer(${target})
  include(CPack)
endmacro()

macro(port_test_programs)
  # The probes of tests/windows, built as the game is: probe_crosscheck.sh runs the two drawing
  # ones under Wine against the same sources on our layer; faces_and_caption.sh asks face_probe
  # which faces it draws with, and caption_probe for the game window's title as the system asks;
  # cp932_probe reads every byte pair through the system alone (cp932_table.sh); key_state_probe
  # holds the bound GetKeyState against the system's (key_state.sh). Built when asked for (the
  # test windows_build asks: WINDOWS_TEST_PROGRAMS), not packed.
  foreach(probe text_probe gdi_probe face_probe caption_probe cp932_probe key_state_probe)
    add_executable(${probe} EXCLUDE_FROM_ALL tests/windows/${probe}.cpp)
    nubirateo_windows_program(${probe})
  endforeach()

  # The frame replay of tests/frames on real GDI: the exe's own objects (windows_game), as a
  # console program; built only when asked for (--target frame_replay), into tests/ beside the
  # artefacts, and never packed.
  nubirateo_sources(replay_sources ${FRAME_REPLAY_SOURCES})
  add_executable(frame_replay EXCLUDE_FROM_ALL ${replay_sources})
  target_link_libraries(frame_replay PRIVATE windows_game)
  nubirateo_windows_program(frame_replay)
  set_target_properties(frame_replay PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/tests)
  # It finds the build's faces beside it, as the game does.
  add_dependencies(frame_replay windows_faces)
  add_custom_command(TARGET frame_replay POST_BUILD
                     COMMAND ${CMAKE_COMMAND} -E copy_directory ${CMAKE_BINARY_DIR}/${NUBIRATEO_WINDOWS_FONT_DIR}
                             ${CMAKE_BINARY_DIR}/tests/${NUBIRATEO_WINDOWS_FONT_DIR} VERBATIM)
endmacro()
