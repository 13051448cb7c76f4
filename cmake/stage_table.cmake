# cmake/stage_table.cmake -- the picture files, as the game's stage table (game/stage_table.h) names
# them: stage N's "N-c.bmp", "N-l.bmp" and "N-r.bmp" for every stage, in slot order.
#
# Sets NUBIRATEO_STAGE_COUNT, NUBIRATEO_PICTURE_NAMES (file names), NUBIRATEO_PICTURES (their
# paths in assets/), NUBIRATEO_PICTURE_COUNT, NUBIRATEO_PICTURE_FIRST and _LAST ("1-c.bmp",
# "5-r.bmp") and NUBIRATEO_PICTURE_RANGE ("1-c.bmp ... 5-r.bmp").
set(_stage_header ${CMAKE_SOURCE_DIR}/game/stage_table.h)
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${_stage_header})
file(STRINGS ${_stage_header} _stage_count_line REGEX "^constexpr int STAGE_COUNT = [0-9]+")
file(STRINGS ${_stage_header} _stage_sides_line REGEX "^constexpr char PICTURE_FILE_SIDES\\[")
if(NOT _stage_count_line MATCHES "= ([0-9]+)")
  message(FATAL_ERROR "${_stage_header} has no line 'constexpr int STAGE_COUNT = <N>;'")
endif()
set(NUBIRATEO_STAGE_COUNT ${CMAKE_MATCH_1})
string(REGEX MATCHALL "'[a-z]'" _stage_sides "${_stage_sides_line}")
string(REPLACE "'" "" _stage_sides "${_stage_sides}")
if(NOT _stage_sides)
  message(FATAL_ERROR "${_stage_header} has no line 'constexpr char PICTURE_FILE_SIDES[...] = {'c', ...};'")
endif()

set(NUBIRATEO_PICTURE_NAMES)
foreach(_stage RANGE 1 ${NUBIRATEO_STAGE_COUNT})
  foreach(_side ${_stage_sides})
    list(APPEND NUBIRATEO_PICTURE_NAMES ${_stage}-${_side}.bmp)
  endforeach()
endforeach()
list(TRANSFORM NUBIRATEO_PICTURE_NAMES PREPEND ${CMAKE_SOURCE_DIR}/assets/ OUTPUT_VARIABLE NUBIRATEO_PICTURES)
list(LENGTH NUBIRATEO_PICTURE_NAMES NUBIRATEO_PICTURE_COUNT)
list(GET NUBIRATEO_PICTURE_NAMES 0 NUBIRATEO_PICTURE_FIRST)
list(GET NUBIRATEO_PICTURE_NAMES -1 NUBIRATEO_PICTURE_LAST)
set(NUBIRATEO_PICTURE_RANGE "${NUBIRATEO_PICTURE_FIRST} ... ${NUBIRATEO_PICTURE_LAST}")
