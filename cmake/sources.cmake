# cmake/sources.cmake -- every source and header of the program, named once; each build picks its lists.
#
# No globs: a file added to a folder builds nowhere until a list here names it, and the test
# sources_listed checks that every .cpp and .h of the tree is named by some list (or, in a test
# or benchmark folder, by that folder's CMakeLists.txt). Which folder may include which is
# cmake/layers.txt.

# The program itself: the same files on every build (Linux, web, Windows).
set(SHELL_SOURCES shell/frame_loop.cpp shell/input.cpp shell/window.cpp)
set(SHELL_HEADERS shell/shell.h)
set(CANVAS_SOURCES canvas/canvas.cpp canvas/compositing.cpp)
set(CANVAS_HEADERS canvas/canvas.h)
set(GAME_SOURCES
  game/ending.cpp game/frame.cpp game/pictures.cpp game/play.cpp game/rules.cpp
  game/stage_clear.cpp game/stage_table.cpp game/title.cpp)
set(GAME_HEADERS game/game_state.h game/stage_table.h)

# The .bmp decoder, and the header check it shares with the Windows build (the rules for which
# files can be read at all).
set(PLATFORM_BMP_HEADER_SOURCES platform/image/bmp_header.cpp)
set(PLATFORM_BMP_DECODER_SOURCES platform/image/bmp_decode.cpp ${PLATFORM_BMP_HEADER_SOURCES})

# The Win32-subset layer's services that the Linux and the web build share (not Windows: there
# the system supplies them).
set(PLATFORM_SHARED_SOURCES
  platform/user/window.cpp platform/user/messages.cpp
  platform/system/timer.cpp platform/system/directory.cpp platform/system/last_error.cpp
  platform/gdi/gdi.cpp platform/gdi/gdi_draw.cpp
  platform/text/text.cpp platform/text/font_faces.cpp platform/text/glyph_cache.cpp
  platform/text/codepage.cpp
  platform/image/image_load.cpp ${PLATFORM_BMP_DECODER_SOURCES})
# win32.h is every build's; the rest are the layer's own (testing.h: the hooks of its tests' build).
set(PLATFORM_HEADERS
  platform/win32.h platform/testing.h platform/services.h
  platform/backend/backend.h platform/backend/present.h platform/backend/idle_pacer.h
  platform/system/timer_slack.h platform/gdi/gdi_objects.h
  platform/text/codepage.h platform/text/cp932_reading.h platform/text/font_lookup.h platform/text/glyph_cache.h
  platform/image/bmp_decode.h platform/image/bmp_header.h)

# Linux: fonts through fontconfig, the kernel's timer slack, a window on SDL (or none, in tests).
set(PLATFORM_LINUX_SOURCES
  platform/ports/linux/font_lookup.cpp platform/ports/linux/timer_slack.cpp platform/ports/linux/options.cpp)
set(PLATFORM_LINUX_HEADERS
  platform/ports/linux/options.h platform/ports/linux/sdl_backend.h platform/ports/linux/packed_pixels.h)
set(PLATFORM_LINUX_ENTRY platform/ports/linux/entry.cpp)
# What every window backend that puts pictures up shares: the rows to put up, N x N copies, and the
# idle wait's pacing by the ticks it sees painted.
set(BACKEND_IDLE_PACER_SOURCES platform/backend/idle_pacer.cpp platform/backend/idle_pacer.h)
set(BACKEND_PRESENT_SOURCES
  platform/backend/present.cpp platform/backend/present.h ${BACKEND_IDLE_PACER_SOURCES})
# One list a window backend, BACKEND_<NAME>_SOURCES: nubirateo_program(<name>) builds a program on
# it (cmake/program.cmake). The SDL backend, one file per concern (sdl_backend.h says which).
set(BACKEND_SDL_SOURCES
  platform/ports/linux/sdl_backend.cpp platform/ports/linux/sdl_events.cpp platform/ports/linux/sdl_x11_map.cpp
  platform/ports/linux/sdl_idle.cpp platform/ports/linux/sdl_present.cpp platform/ports/linux/packed_pixels.cpp
  platform/ports/linux/sdl_icon.cpp
  ${BACKEND_PRESENT_SOURCES})
# The stub that says what a backend must do; built and run by the tests so that it keeps up.
set(BACKEND_TEMPLATE_SOURCES platform/ports/template/template_backend.cpp ${BACKEND_PRESENT_SOURCES})
# Tests only: windows without a display; its hooks (input, what reached the screen) beside it.
set(BACKEND_HEADLESS_SOURCES
  tests/lib/headless/headless_backend.cpp tests/lib/headless/headless_hooks.cpp ${BACKEND_PRESENT_SOURCES})
set(BACKEND_HEADLESS_HEADERS tests/lib/headless/headless.h tests/lib/headless/headless_hooks.h)

# The web: the page's fonts, its code page 932 table, no timer slack, the canvas backend.
set(PLATFORM_WEB_SOURCES
  platform/ports/web/font_lookup.cpp platform/ports/web/timer_slack.cpp platform/ports/web/iconv_cp932.cpp)
set(PLATFORM_WEB_ENTRY platform/ports/web/entry.cpp)
# Linked into the page's program only: anonymous mappings not cleared twice (pages.cpp says why).
set(PLATFORM_WEB_PROGRAM_SOURCES platform/ports/web/pages.cpp)
set(BACKEND_WEB_SOURCES platform/ports/web/canvas_backend.cpp ${BACKEND_PRESENT_SOURCES})
# Windows: the system supplies the services; a few calls are bound to ours by force-included
# headers: the text calls read the program's bytes as code page 932 on a system of any code page
# and draw the MS faces with the build's own copies where the system lacks them, PeekMessage
# idles while the queue is empty (paced by the ticks it sees painted, as the SDL backend's wait),
# and LoadImageA refuses a damaged picture by our decoder's header check before the system reads it. Every Windows program of the project links this list, with
# the options of port_program (cmake/platforms/windows.cmake).
set(PLATFORM_WINDOWS_SOURCES
  platform/ports/windows/cp932_calls.cpp platform/ports/windows/cp932_calls.h
  platform/ports/windows/private_faces.cpp platform/ports/windows/private_faces.h
  platform/ports/windows/idle_peek.cpp platform/ports/windows/idle_peek.h ${BACKEND_IDLE_PACER_SOURCES}
  platform/ports/windows/key_state.cpp platform/ports/windows/key_state.h
  platform/ports/windows/checked_load_image.cpp platform/ports/windows/checked_load_image.h
  ${PLATFORM_BMP_HEADER_SOURCES} platform/image/bmp_header.h)
set(PLATFORM_WINDOWS_FORCED_HEADERS
  platform/ports/windows/cp932_calls.h platform/ports/windows/idle_peek.h
  platform/ports/windows/key_state.h platform/ports/windows/checked_load_image.h)
# The system is the Windows build's window backend: no sources of ours.
set(BACKEND_SYSTEM_SOURCES "")

# A host tool of the web build: writes the code page 932 table from glibc's iconv.
set(PLATFORM_WEB_HOST_TOOLS platform/ports/web/cp932_table_gen.cpp)

# What the tests and benchmarks of several folders and builds share (tests/lib/): the program's
# state before its first frame, the pictures' names, the stage table for the drivers.
set(TEST_LIB_SOURCES tests/lib/program_reset.cpp)
set(TEST_LIB_HEADERS tests/lib/program_reset.h tests/lib/picture_names.h tests/lib/stage_points.h)
set(STAGE_POINTS_SOURCES tests/lib/stage_points.cpp game/stage_table.cpp)
# PNG files and difference pictures, for every test that compares pictures (Linux only).
set(TEST_PICTURES_SOURCES tests/lib/png_image.cpp)
set(TEST_PICTURES_HEADERS tests/lib/png_image.h)
set(COMPARE_PICTURES_SOURCES tests/lib/compare_pictures.cpp game/stage_table.cpp)
# The programs that several builds make from the game's own sources, to compare builds with:
# the frame replay (tests/frames), the probes (tests/windows), the texts probe (tests/web)
# and the frame benchmark (bench/).
set(FRAME_REPLAY_SOURCES tests/frames/frame_replay.cpp ${TEST_LIB_SOURCES})
set(PROBE_SOURCES
  tests/windows/text_probe.cpp tests/windows/gdi_probe.cpp tests/windows/bmp_probe.cpp tests/windows/face_probe.cpp
  tests/windows/caption_probe.cpp tests/windows/cp932_probe.cpp tests/windows/key_state_probe.cpp)
set(PROBE_HEADERS tests/windows/probe_ppm.h)
set(TEXTS_PROBE_SOURCES tests/web/texts_probe.cpp)
set(FRAME_BENCH_SOURCES bench/web_frames.cpp ${TEST_LIB_SOURCES})

# Prefixes a list of the tree's relative paths with the source folder.
function(nubirateo_sources out_var)
  set(paths)
  foreach(rel ${ARGN})
    list(APPEND paths ${CMAKE_SOURCE_DIR}/${rel})
  endforeach()
  set(${out_var} ${paths} PARENT_SCOPE)
endfunction()
