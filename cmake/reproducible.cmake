# cmake/reproducible.cmake -- the same sources give the same bytes, whichever folder they are
# built in, whenever, by whom: the compilers write paths relative to the source and build trees,
# and every package CPack makes carries the date of the last commit.
#
# Included before any target and before CPack. The build folder is mapped after the source
# folder, so that a build tree inside the source tree (build/) maps as a build tree: the
# compilers apply the last matching map.
add_compile_options(
  "$<$<COMPILE_LANGUAGE:C,CXX>:-ffile-prefix-map=${CMAKE_SOURCE_DIR}=.>"
  "$<$<COMPILE_LANGUAGE:C,CXX>:-ffile-prefix-map=${CMAKE_BINARY_DIR}=.>")
# __DATE__ and __TIME__ would put the day of the build into the program: refused outright, since a
# second build on the same day could not show them.
add_compile_options("$<$<COMPILE_LANGUAGE:C,CXX>:-Werror=date-time>")
# A Windows linker writes the time of linking into the executable's header unless told not to.
if(WIN32)
  add_link_options(-Wl,--no-insert-timestamp)
endif()

# cpack reads these when it runs: the first sets the date and time zone for each generator, the
# second clamps the times of the staged files to that date before they are packed, the third
# puts a zip's entries in order and drops what is the packer's own from them.
set(CPACK_PROJECT_CONFIG_FILE ${CMAKE_CURRENT_LIST_DIR}/cpack_date.cmake)
set(CPACK_PRE_BUILD_SCRIPTS ${CMAKE_CURRENT_LIST_DIR}/cpack_clamp_times.cmake)
set(CPACK_POST_BUILD_SCRIPTS ${CMAKE_CURRENT_LIST_DIR}/cpack_normalize_zip.cmake)
set(CPACK_NUBIRATEO_SOURCE_DIR ${CMAKE_SOURCE_DIR})
