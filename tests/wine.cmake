# tests/wine.cmake -- the Windows build played to its end under Wine, and its screens compared
# with the Linux build's at the same checkpoints.
pkg_check_modules(LIBPNG REQUIRED IMPORTED_TARGET libpng)
add_executable(compare_checkpoints ${CMAKE_CURRENT_SOURCE_DIR}/windows/compare_checkpoints.cpp
                                   ${CMAKE_SOURCE_DIR}/game/stage_table.cpp)
target_include_directories(compare_checkpoints PRIVATE ${CMAKE_SOURCE_DIR})
target_link_libraries(compare_checkpoints PRIVATE PkgConfig::LIBPNG)

# The zip that Windows players get, unpacked and played: its exe among its own pictures.
add_test(NAME game_wine_playthrough
         COMMAND bash ${CMAKE_CURRENT_SOURCE_DIR}/windows/play_package.sh
                 ${CMAKE_BINARY_DIR}/windows/nubirateo-${PROJECT_VERSION}-win64.zip
                 ${CMAKE_BINARY_DIR}/tests/wine-package ${CMAKE_BINARY_DIR}/tests/artifacts/wine
                 ${CMAKE_BINARY_DIR}/tests/wine)
# Alone for the same reason as the Linux playthrough: the game counts frames.
set_tests_properties(game_wine_playthrough PROPERTIES LABELS "e2e;windows" TIMEOUT 300 RUN_SERIAL TRUE
                     FIXTURES_REQUIRED windows_exe FIXTURES_SETUP wine_screens RESOURCE_LOCK wine_prefix)

# The window's size, title and ways to close, as the Linux build is checked. One prefix serves
# them all, one program at a time: its wine server and desktop belong to one X display.
foreach(case size escape close)
  add_test(NAME wine_window_${case}
           COMMAND bash ${CMAKE_CURRENT_SOURCE_DIR}/e2e/window.sh ${CMAKE_BINARY_DIR}/windows/nubirateo.exe
                   ${CMAKE_SOURCE_DIR}/assets ${case} wine ${CMAKE_BINARY_DIR}/tests/wine)
  set_tests_properties(wine_window_${case} PROPERTIES LABELS "e2e;windows" TIMEOUT 120
                       FIXTURES_REQUIRED windows_exe RESOURCE_LOCK wine_prefix
                       ENVIRONMENT "ARTIFACT_DIR=${CMAKE_BINARY_DIR}/tests/artifacts/wine")
endforeach()

add_test(NAME game_wine_screens_match_linux
         COMMAND compare_checkpoints ${CMAKE_BINARY_DIR}/tests/artifacts/linux
                 ${CMAKE_BINARY_DIR}/tests/artifacts/wine
                 ${CMAKE_CURRENT_SOURCE_DIR}/windows/screen_wine_differences.tsv ${CMAKE_BINARY_DIR}/tests/artifacts)
set_tests_properties(game_wine_screens_match_linux PROPERTIES LABELS "e2e;windows" TIMEOUT 60
                     FIXTURES_REQUIRED "linux_screens;wine_screens")

# The comparison itself, on the Linux screens against doctored copies of them.
add_test(NAME compare_checkpoints_catches_differences
         COMMAND bash ${CMAKE_CURRENT_SOURCE_DIR}/windows/compare_checkpoints_test.sh
                 $<TARGET_FILE:compare_checkpoints> ${CMAKE_BINARY_DIR}/tests/artifacts/linux
                 ${CMAKE_BINARY_DIR}/tests/compare_checkpoints_test)
set_tests_properties(compare_checkpoints_catches_differences PROPERTIES LABELS windows TIMEOUT 60
                     FIXTURES_REQUIRED linux_screens)
