# cmake/embed_icons.cmake -- run at build time (cmake -P): writes the window icon's PNG files into
# a C++ source as byte arrays, so the program carries its icon and no installed file can go
# missing.
#
#     cmake -DOUT=<file.cpp> -DPNGS="<icon-16.png>;<icon-32.png>;..." -P cmake/embed_icons.cmake
set(body "")
set(entries "")
set(index 0)
foreach(png ${PNGS})
  file(READ ${png} hex HEX)
  string(LENGTH "${hex}" length)
  math(EXPR size "${length} / 2")
  # Sixteen bytes a line: 0x12,0x34,... (CMake's expressions have no {n}: the group is spelt out)
  string(REGEX REPLACE "([0-9a-f][0-9a-f])" "0x\\1," bytes "${hex}")
  string(REPEAT "0x..," 16 line)
  string(REGEX REPLACE "(${line})" "\\1\n    " bytes "${bytes}")
  get_filename_component(name ${png} NAME)
  string(APPEND body "// ${name}\nconst unsigned char png${index}[] = {\n    ${bytes}\n};\n")
  string(APPEND entries "    {png${index}, ${size}},\n")
  math(EXPR index "${index} + 1")
endforeach()
file(WRITE ${OUT}.new "// window_icon_pngs.cpp -- written by cmake/embed_icons.cmake from assets/icon-<N>.png: do not edit
#include \"platform/ports/linux/sdl_backend.h\"

namespace {
${body}}  // namespace

const platform::sdl::EmbeddedPng platform::sdl::WINDOW_ICON_PNGS[] = {
${entries}};
const int platform::sdl::WINDOW_ICON_PNG_COUNT = ${index};
")
# Rewritten only when it changes, so that an unchanged icon compiles nothing again.
file(COPY_FILE ${OUT}.new ${OUT} ONLY_IF_DIFFERENT)
file(REMOVE ${OUT}.new)
