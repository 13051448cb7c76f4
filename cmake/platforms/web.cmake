# cmake/platforms/web.cmake -- the game as a static web page: the same shell, canvas and game on the web layer
#
# Included by the top CMakeLists.txt under Emscripten (emcmake); defines the port functions of
# cmake/program.cmake. scripts/build-web.sh passes
# NUBIRATEO_WEB_LIBS, the prefix of FreeType built for the web from Debian's source package.
# The program's .js and .wasm and the packed pictures and fonts are built into NUBIRATEO_WEB_OUT;
# the site to publish, those with the page around them and nothing else, is put together in
# NUBIRATEO_WEB_SITE (cmake/assemble_site.py).
set(NUBIRATEO_WEB_LIBS "" CACHE PATH "FreeType built for the web (include/, lib/)")
set(NUBIRATEO_WEB_OUT "${CMAKE_BINARY_DIR}/page" CACHE PATH "Folder the program and its pack are built in")
set(NUBIRATEO_WEB_SITE "${CMAKE_BINARY_DIR}/site" CACHE PATH "Folder the site to publish is put together in")
if(NOT EXISTS "${NUBIRATEO_WEB_LIBS}/lib/libfreetype.a")
  message(FATAL_ERROR "NUBIRATEO_WEB_LIBS must hold FreeType built for the web (scripts/build-web.sh)")
endif()
find_program(HOST_CXX NAMES c++ g++ REQUIRED NO_CMAKE_FIND_ROOT_PATH)
find_program(HOST_PYTHON NAMES python3 PATHS /usr/bin NO_DEFAULT_PATH REQUIRED NO_CMAKE_FIND_ROOT_PATH)
set(EMSCRIPTEN_TOOLS "${EMSCRIPTEN_ROOT_PATH}/tools")
if(NOT EXISTS "${EMSCRIPTEN_TOOLS}/file_packager.py")
  set(EMSCRIPTEN_TOOLS /usr/share/emscripten/tools)
endif()

# clang has no -fexec-charset=CP932: the literals are converted before compiling (below).
get_directory_property(WEB_COMPILE_OPTIONS COMPILE_OPTIONS)
list(REMOVE_ITEM WEB_COMPILE_OPTIONS -fexec-charset=CP932)
# WebAssembly's 128-bit vectors (every current browser has them): the pixel loops of canvas/
# are written for the compiler to vectorise, as it does natively. (Bulk memory operations would
# make a large memcpy one instruction rather than a call out to JavaScript, but with them
# wasm-ld wants shared memory for the layer's thread-local last error, which a page without
# cross-origin isolation cannot have.)
list(APPEND WEB_COMPILE_OPTIONS -msimd128)
set_directory_properties(PROPERTIES COMPILE_OPTIONS "${WEB_COMPILE_OPTIONS}")

add_library(web_freetype STATIC IMPORTED)
set_target_properties(web_freetype PROPERTIES
  IMPORTED_LOCATION "${NUBIRATEO_WEB_LIBS}/lib/libfreetype.a"
  INTERFACE_INCLUDE_DIRECTORIES "${NUBIRATEO_WEB_LIBS}/include/freetype2")

# The page's C library cannot decode code page 932: a table made from this machine's glibc
# iconv is compiled in instead (platform/ports/web/iconv_cp932.cpp).
set(CP932_TABLE_DIR ${CMAKE_BINARY_DIR}/generated)
add_custom_command(
  OUTPUT ${CP932_TABLE_DIR}/cp932_table.inc
  COMMAND ${CMAKE_COMMAND} -E make_directory ${CP932_TABLE_DIR}
  COMMAND ${HOST_CXX} -O2 -o ${CMAKE_BINARY_DIR}/cp932_table_gen ${CMAKE_SOURCE_DIR}/${PLATFORM_WEB_HOST_TOOLS}
  COMMAND ${CMAKE_BINARY_DIR}/cp932_table_gen ${CP932_TABLE_DIR}/cp932_table.inc
  DEPENDS ${CMAKE_SOURCE_DIR}/${PLATFORM_WEB_HOST_TOOLS}
  COMMENT "Code page 932 table from glibc's iconv")

# ---- the sources as the web's compiler takes them ------------------------------------------
# clang stores narrow literals only as UTF-8, so each source and header is compiled from a copy
# whose narrow literals are code page 932 escapes (cmake/cp932_literals.py); the copies keep the
# tree's layout, so every include finds its copied header.
set(CP932_TREE ${CMAKE_BINARY_DIR}/cp932)
function(cp932_copies out_var)
  set(copies)
  foreach(source ${ARGN})
    file(RELATIVE_PATH rel ${CMAKE_SOURCE_DIR} ${source})
    # One rule a copy, however many programs compile it.
    get_property(copied GLOBAL PROPERTY CP932_COPIED)
    if(rel IN_LIST copied)
      list(APPEND copies ${CP932_TREE}/${rel})
      continue()
    endif()
    set_property(GLOBAL APPEND PROPERTY CP932_COPIED ${rel})
    add_custom_command(
      OUTPUT ${CP932_TREE}/${rel}
      COMMAND ${HOST_PYTHON} ${CMAKE_SOURCE_DIR}/cmake/cp932_literals.py ${source} ${CP932_TREE}/${rel}
      DEPENDS ${source} ${CMAKE_SOURCE_DIR}/cmake/cp932_literals.py)
    list(APPEND copies ${CP932_TREE}/${rel})
  endforeach()
  set(${out_var} ${copies} PARENT_SCOPE)
endfunction()

# Every header the web build's sources include (cmake/sources.cmake).
nubirateo_sources(WEB_HEADERS ${PLATFORM_HEADERS} ${SHELL_HEADERS} ${CANVAS_HEADERS} ${GAME_HEADERS}
                  ${TEST_LIB_HEADERS} ${BACKEND_HEADLESS_HEADERS})
cp932_copies(HEADER_COPIES ${WEB_HEADERS})
add_custom_target(cp932_headers DEPENDS ${HEADER_COPIES})

# A library (STATIC, OBJECT) of the copies of the given sources, after the headers are copied.
function(web_library name kind)
  cp932_copies(copies ${ARGN})
  add_library(${name} ${kind} ${copies})
  add_dependencies(${name} cp932_headers)
  target_include_directories(${name} PRIVATE ${CP932_TREE})
endfunction()

# ---- platform: the services of the Linux build, with the web's fonts, iconv and timer; the
# program's shell, canvas and game. The tests' programs of this build use no hooks of the layer:
# it is built once, without them.
set(NUBIRATEO_BACKEND web)
macro(port_libraries)
  nubirateo_sources(WEB_PLATFORM_SOURCES ${PLATFORM_SHARED_SOURCES} ${PLATFORM_WEB_SOURCES})
  web_library(platform_core STATIC ${WEB_PLATFORM_SOURCES})
  target_sources(platform_core PRIVATE ${CP932_TABLE_DIR}/cp932_table.inc)
  target_include_directories(platform_core PRIVATE ${CP932_TABLE_DIR})
  target_link_libraries(platform_core PUBLIC web_freetype)

  nubirateo_sources(WEB_CANVAS_SOURCES ${CANVAS_SOURCES})
  web_library(canvas STATIC ${WEB_CANVAS_SOURCES})
  nubirateo_sources(WEB_SHELL_SOURCES ${SHELL_SOURCES})
  web_library(shell STATIC ${WEB_SHELL_SOURCES})
  target_link_libraries(shell PUBLIC canvas)
  nubirateo_sources(WEB_GAME_SOURCES ${GAME_SOURCES})
  web_library(game STATIC ${WEB_GAME_SOURCES})
  target_link_libraries(game PUBLIC shell canvas)
endmacro()

# A backend's objects are compiled into the program itself, so the layer's calls into the
# backend resolve whatever the order of the libraries.
function(port_backend target name)
  web_library(${target} OBJECT ${ARGN})
endfunction()

# ---- the program -------------------------------------------------------------------------------
# Asyncify lets PeekMessage yield to the browser from inside the frame loop, which never returns.
# The loop calls PeekMessage and GetMessage itself, never through a pointer, and nothing a window
# procedure does waits: calls through pointers are left as they are (the program a quarter smaller,
# and the code that draws a frame runs without Asyncify's checks).
# The pictures and fonts come in a separate pack (below), so a page can be served with another.
# Data starts at 64 KiB: below it a pointer would read as a resource number (IS_INTRESOURCE),
# as no Windows pointer ever does.
set(WEB_LINK_OPTIONS
  -sGLOBAL_BASE=65536
  -sASYNCIFY -sASYNCIFY_STACK_SIZE=65536 -sASYNCIFY_IGNORE_INDIRECT=1
  -sENVIRONMENT=web -sFORCE_FILESYSTEM=1
  -sINITIAL_MEMORY=134217728 -sALLOW_MEMORY_GROWTH=1
  -sDYNAMIC_EXECUTION=0)   # no eval: the page's content security policy forbids it
function(port_program target backend)
  # With the entry, what only the page's program links (cmake/sources.cmake).
  nubirateo_sources(entry ${PLATFORM_WEB_ENTRY} ${PLATFORM_WEB_PROGRAM_SOURCES})
  cp932_copies(entry_copies ${entry})
  add_executable(${target} ${entry_copies})
  add_dependencies(${target} cp932_headers)
  target_include_directories(${target} PRIVATE ${CP932_TREE})
  target_link_libraries(${target} PRIVATE shell game canvas ${backend} platform_core)
  target_link_options(${target} PRIVATE ${WEB_LINK_OPTIONS})
  set_target_properties(${target} PROPERTIES SUFFIX .js RUNTIME_OUTPUT_DIRECTORY ${NUBIRATEO_WEB_OUT})
endfunction()

# ---- the pack: the stage pictures in the program's working directory, the faces in
# NUBIRATEO_WEB_FONT_DIR, renamed (cmake/faces.cmake); their licence and the note on what changed
# go in the site beside the pack. The font lookup opens the faces by these paths.
macro(port_install target)
set(NUBIRATEO_WEB_FONT_DIR /fonts)
set(WEB_FONTS ${CMAKE_BINARY_DIR}/fonts)
nubirateo_cut_faces(${WEB_FONTS} WEB_FACE_FILES --pack-dir ${NUBIRATEO_WEB_FONT_DIR})
list(GET WEB_FACE_FILES 0 1 WEB_FACES)
list(GET WEB_FACE_FILES 2 3 WEB_FACE_TEXTS)
set(WEB_FACE_PACK_ARGS)
foreach(face ${WEB_FACES})
  get_filename_component(name ${face} NAME)
  list(APPEND WEB_FACE_PACK_ARGS ${face}@${NUBIRATEO_WEB_FONT_DIR}/${name})
endforeach()
target_compile_definitions(platform_core PRIVATE
  "NUBIRATEO_MINCHO_PATH=\"${NUBIRATEO_WEB_FONT_DIR}/${NUBIRATEO_MINCHO_FILE}\""
  "NUBIRATEO_GOTHIC_PATH=\"${NUBIRATEO_WEB_FONT_DIR}/${NUBIRATEO_GOTHIC_FILE}\"")
set(PACK_ARGS)
foreach(picture ${NUBIRATEO_PICTURES})
  get_filename_component(name ${picture} NAME)
  list(APPEND PACK_ARGS ${picture}@/${name})
endforeach()
# The pack is named relative to the page's folder: the loader keeps the name as written, and an
# absolute one would put the build folder into the page (and make each build's loader differ).
# Its id is made from its bytes (cmake/pack_uuid.py), in place of the packager's random one.
add_custom_command(
  OUTPUT ${NUBIRATEO_WEB_OUT}/nubirateo.data ${NUBIRATEO_WEB_OUT}/nubirateo-data.js
  COMMAND ${HOST_PYTHON} ${EMSCRIPTEN_TOOLS}/file_packager.py nubirateo.data
          --preload ${PACK_ARGS} ${WEB_FACE_PACK_ARGS}
          --js-output=nubirateo-data.js
  COMMAND ${HOST_PYTHON} ${CMAKE_SOURCE_DIR}/cmake/pack_uuid.py nubirateo.data nubirateo-data.js
  DEPENDS ${NUBIRATEO_PICTURES} ${WEB_FACES} ${CMAKE_SOURCE_DIR}/cmake/pack_uuid.py
  WORKING_DIRECTORY ${NUBIRATEO_WEB_OUT}
  COMMENT "Packing the pictures and fonts")
# The site: hashed names, the offline worker's file list, the manifest's icons, a .gz of each.
set(WEB_PAGE_SOURCES web/index.html web/watch.js web/page.js web/sw.js web/manifest.webmanifest)
nubirateo_sources(WEB_PAGE_FILES ${WEB_PAGE_SOURCES})
set(WEB_ICONS)
foreach(size ${NUBIRATEO_ICON_SIZES})
  list(APPEND WEB_ICONS ${CMAKE_SOURCE_DIR}/assets/icon-${size}.png)
endforeach()
list(APPEND WEB_ICONS ${CMAKE_SOURCE_DIR}/assets/icon.svg)
add_custom_command(
  OUTPUT ${CMAKE_BINARY_DIR}/site.stamp
  COMMAND ${HOST_PYTHON} ${CMAKE_SOURCE_DIR}/cmake/assemble_site.py ${NUBIRATEO_WEB_SITE} ${NUBIRATEO_WEB_OUT}
          ${CMAKE_SOURCE_DIR}/web ${WEB_FACE_TEXTS} ${WEB_ICONS}
  COMMAND ${CMAKE_COMMAND} -E touch ${CMAKE_BINARY_DIR}/site.stamp
  DEPENDS ${target} ${NUBIRATEO_WEB_OUT}/nubirateo.data ${NUBIRATEO_WEB_OUT}/nubirateo-data.js ${WEB_PAGE_FILES}
          ${WEB_ICONS} ${WEB_FACE_TEXTS} ${CMAKE_SOURCE_DIR}/cmake/assemble_site.py
  COMMENT "Putting the site together")
add_custom_target(site ALL DEPENDS ${CMAKE_BINARY_DIR}/site.stamp)
endmacro()

macro(port_test_programs)

# ---- the texts probe, run under node by the tests: the game's texts as the web decodes them
nubirateo_sources(GAME_SOURCES_FOR_TEXTS ${GAME_SOURCES})
add_custom_command(
  OUTPUT ${CP932_TREE}/tests/web/game_literals.inc
  COMMAND ${HOST_PYTHON} ${CMAKE_SOURCE_DIR}/tests/web/game_literals.py ${CMAKE_BINARY_DIR}/generated/game_literals.inc
          ${GAME_SOURCES_FOR_TEXTS}
  COMMAND ${HOST_PYTHON} ${CMAKE_SOURCE_DIR}/cmake/cp932_literals.py ${CMAKE_BINARY_DIR}/generated/game_literals.inc
          ${CP932_TREE}/tests/web/game_literals.inc
  DEPENDS ${CMAKE_SOURCE_DIR}/tests/web/game_literals.py ${CMAKE_SOURCE_DIR}/cmake/cp932_literals.py
          ${GAME_SOURCES_FOR_TEXTS})
nubirateo_sources(TEXTS_PROBE ${TEXTS_PROBE_SOURCES})
cp932_copies(PROBE_COPIES ${TEXTS_PROBE})
add_executable(texts_probe ${PROBE_COPIES} ${CP932_TREE}/tests/web/game_literals.inc)
add_dependencies(texts_probe cp932_headers)
target_include_directories(texts_probe PRIVATE ${CP932_TREE})
target_link_libraries(texts_probe PRIVATE platform_core)
target_link_options(texts_probe PRIVATE -sENVIRONMENT=node -sGLOBAL_BASE=65536)

# ---- the frame benchmark under node, with the page's Asyncify so its cost is counted too
nubirateo_sources(FRAME_BENCH ${FRAME_BENCH_SOURCES} ${BACKEND_HEADLESS_SOURCES})
cp932_copies(BENCH_COPIES ${FRAME_BENCH})
add_executable(web_frames ${BENCH_COPIES})
add_dependencies(web_frames cp932_headers)
target_include_directories(web_frames PRIVATE ${CP932_TREE})
target_link_libraries(web_frames PRIVATE game shell canvas platform_core)
target_link_options(web_frames PRIVATE -sENVIRONMENT=node -sNODERAWFS=1 -sASYNCIFY -sASYNCIFY_IGNORE_INDIRECT=1 -sGLOBAL_BASE=65536
                    -sINITIAL_MEMORY=134217728 -sALLOW_MEMORY_GROWTH=1)

# ---- the frame replay under node (tests/frames/): the page's fonts packed in, the host's files
# mounted at /host; no Asyncify, since it calls GameFrame itself and never waits for messages
nubirateo_sources(FRAME_REPLAY ${FRAME_REPLAY_SOURCES} ${BACKEND_HEADLESS_SOURCES})
cp932_copies(REPLAY_COPIES ${FRAME_REPLAY})
add_executable(frame_replay ${REPLAY_COPIES})
add_dependencies(frame_replay cp932_headers site)   # site: the cut fonts exist before the link
target_include_directories(frame_replay PRIVATE ${CP932_TREE})
target_link_libraries(frame_replay PRIVATE game shell canvas platform_core)
set(REPLAY_FACES)
foreach(arg ${WEB_FACE_PACK_ARGS})
  list(APPEND REPLAY_FACES "SHELL:--embed-file ${arg}")
endforeach()
# Linked without Binaryen's optimisations (-O0, which also turns the runtime's assertions on): its
# objects are the page's own, and what it shows is compared, not how fast it runs.
target_link_options(frame_replay PRIVATE -sENVIRONMENT=node -lnodefs.js -sFORCE_FILESYSTEM=1 -sGLOBAL_BASE=65536
                    -sINITIAL_MEMORY=134217728 -sALLOW_MEMORY_GROWTH=1 ${REPLAY_FACES} -O0)
set_target_properties(frame_replay PROPERTIES LINK_DEPENDS "${WEB_FACES}")
endmacro()
