# tests/probe_crosscheck.cmake -- our text output and GDI drawing against Wine's, case by case.
#
# text_probe draws the game's texts, its colours and hostile byte strings as the game draws text;
# gdi_probe draws Rectangle and BitBlt at their edges. Each source is built here against our
# layer (headless backend) and, by probe_crosscheck.sh, for Windows with MinGW-w64; the script
# runs both and checks that they differ exactly where tests/windows/<probe>_wine_differences.tsv
# says. Each keeps a Wine prefix of its own under its work folder.
foreach(probe text_probe gdi_probe)
  add_executable(${probe} ${CMAKE_CURRENT_SOURCE_DIR}/windows/${probe}.cpp)
  target_link_libraries(${probe} PRIVATE platform_core platform_headless)
  add_test(NAME ${probe}_matches_wine
           COMMAND bash ${CMAKE_CURRENT_SOURCE_DIR}/windows/probe_crosscheck.sh ${probe} $<TARGET_FILE:${probe}>
                   ${CMAKE_BINARY_DIR}/tests/probe_crosscheck/${probe}
                   ${CMAKE_CURRENT_SOURCE_DIR}/windows/${probe}_wine_differences.tsv)
  set_tests_properties(${probe}_matches_wine PROPERTIES LABELS windows TIMEOUT 180 SKIP_RETURN_CODE 77)
endforeach()
