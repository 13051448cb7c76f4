# tests/text_crosscheck.cmake -- our text output against Wine's, case by case.
#
# text_probe draws the game's texts and hostile byte strings as the game draws text; the same
# source is built here against our layer (headless backend) and, by the script, for Windows with
# MinGW-w64. The script runs both and checks that they differ exactly where
# tests/windows/text_wine_differences.tsv says they do.
add_executable(text_probe ${CMAKE_CURRENT_SOURCE_DIR}/windows/text_probe.cpp)
target_link_libraries(text_probe PRIVATE platform_core platform_headless)

add_executable(gdi_probe ${CMAKE_CURRENT_SOURCE_DIR}/windows/gdi_probe.cpp)
target_link_libraries(gdi_probe PRIVATE platform_core platform_headless)
