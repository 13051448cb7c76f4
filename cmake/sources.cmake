# cmake/sources.cmake -- every source file of the program, named once; each build picks its lists.
#
# No globs: a file added to a folder builds nowhere until a list here names it, and the test
# sources_listed checks that every .cpp of the program's folders is named by some list.

# The program itself: the same files on every build (Linux, web, Windows).
set(SHELL_SOURCES shell/frame_loop.cpp shell/input.cpp shell/window.cpp)
set(CANVAS_SOURCES canvas/canvas.cpp canvas/compositing.cpp)
set(GAME_SOURCES
  game/ending.cpp game/frame.cpp game/pictures.cpp game/play.cpp game/rules.cpp
  game/stage_clear.cpp game/stage_table.cpp game/title.cpp)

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

# Linux: fonts through fontconfig, the kernel's timer slack, a window on SDL (or none, in tests).
set(PLATFORM_LINUX_SOURCES
  platform/ports/linux/font_lookup.cpp platform/ports/linux/timer_slack.cpp platform/ports/linux/options.cpp)
set(PLATFORM_LINUX_ENTRY platform/ports/linux/entry.cpp)
# What every window backend that puts pictures up shares: changed rows, N x N copies.
set(BACKEND_PRESENT_SOURCES platform/backend/present.cpp)
# The SDL backend, one file per concern (platform/ports/linux/sdl_backend.h says which is which).
set(BACKEND_SDL_SOURCES
  platform/ports/linux/sdl_backend.cpp platform/ports/linux/sdl_events.cpp platform/ports/linux/sdl_x11_map.cpp
  platform/ports/linux/sdl_idle.cpp platform/ports/linux/sdl_present.cpp platform/ports/linux/packed_pixels.cpp
  platform/ports/linux/sdl_icon.cpp
  ${BACKEND_PRESENT_SOURCES})
set(BACKEND_HEADLESS_SOURCES tests/lib/headless/headless_backend.cpp)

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
# idles while the queue is empty, and LoadImageA refuses a damaged picture by our decoder's header
# check before the system reads it. Every Windows program of the project links this list, with
# the options of nubirateo_windows_program (cmake/platforms/windows.cmake).
set(PLATFORM_WINDOWS_SOURCES
  platform/ports/windows/cp932_calls.cpp platform/ports/windows/cp932_calls.h
  platform/ports/windows/private_faces.cpp platform/ports/windows/private_faces.h
  platform/ports/windows/idle_peek.cpp platform/ports/windows/idle_peek.h
  platform/ports/windows/checked_load_image.cpp platform/ports/windows/checked_load_image.h
  ${PLATFORM_BMP_HEADER_SOURCES} platform/image/bmp_header.h)
set(PLATFORM_WINDOWS_FORCED_HEADERS
  platform/ports/windows/cp932_calls.h platform/ports/windows/idle_peek.h
  platform/ports/windows/checked_load_image.h)

# A host tool of the web build: writes the code page 932 table from glibc's iconv.
set(PLATFORM_WEB_HOST_TOOLS platform/ports/web/cp932_table_gen.cpp)

# Prefixes a list of the tree's relative paths with the source folder.
function(nubirateo_sources out_var)
  set(paths)
  foreach(rel ${ARGN})
    list(APPEND paths ${CMAKE_SOURCE_DIR}/${rel})
  endforeach()
  set(${out_var} ${paths} PARENT_SCOPE)
endfunction()
