# tests/bmp_crosscheck.cmake -- our picture loader against Wine's, file by file over the BMP suite.
#
# bmp_probe loads files as the game does and writes what it got; the same source is built here
# against our layer (headless backend: no window is needed) and, by the script, for Windows with
# MinGW-w64. The script runs both over the suite and checks that they differ exactly where
# tests/windows/bmp_wine_differences.tsv says they do.
add_executable(bmp_probe ${CMAKE_CURRENT_SOURCE_DIR}/windows/bmp_probe.cpp)
target_link_libraries(bmp_probe PRIVATE platform_core platform_headless)

add_test(NAME bmp_loader_matches_wine
         COMMAND bash ${CMAKE_CURRENT_SOURCE_DIR}/windows/bmp_crosscheck.sh $<TARGET_FILE:bmp_probe>
                 ${CMAKE_SOURCE_DIR}/../shared/bmpsuite ${CMAKE_BINARY_DIR}/tests/bmp_crosscheck)
set_tests_properties(bmp_loader_matches_wine PROPERTIES LABELS windows TIMEOUT 180 SKIP_RETURN_CODE 77)
