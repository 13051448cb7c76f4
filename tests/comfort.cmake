# tests/comfort.cmake -- the real program in an X window: short taps, drags out of the window,
# the scaled window, the options, the note about missing pictures (tests/e2e/comfort.sh).
foreach(case tap drag_out scale options missing)
  add_test(NAME e2e_comfort_${case}
           COMMAND bash ${CMAKE_CURRENT_SOURCE_DIR}/e2e/comfort.sh $<TARGET_FILE:nubirateo>
                   ${CMAKE_SOURCE_DIR}/assets ${case})
  # One at a time: each runs an X session of its own, several programs in a row.
  set_tests_properties(e2e_comfort_${case} PROPERTIES LABELS e2e TIMEOUT 120 RESOURCE_LOCK comfort_x11
                       ENVIRONMENT "ARTIFACT_DIR=${CMAKE_BINARY_DIR}/tests/artifacts")
endforeach()

# The same drag, read from the layer itself: the button state GetKeyState reports and the
# position TrackMouse keeps, printed by a stand-in game on the real frame loop.
# The entry point as a source, as the game has it: its main calls the shell's WinMain.
add_executable(input_probe ${CMAKE_CURRENT_SOURCE_DIR}/input_probe.cpp ${CMAKE_SOURCE_DIR}/platform/entry.cpp)
target_include_directories(input_probe PRIVATE ${CMAKE_SOURCE_DIR})
target_link_libraries(input_probe PRIVATE shell canvas platform_sdl)
add_test(NAME e2e_comfort_drag_out_layer
         COMMAND bash ${CMAKE_CURRENT_SOURCE_DIR}/e2e/comfort.sh $<TARGET_FILE:input_probe>
                 ${CMAKE_SOURCE_DIR}/assets drag_out_layer)
set_tests_properties(e2e_comfort_drag_out_layer PROPERTIES LABELS e2e TIMEOUT 90 RESOURCE_LOCK comfort_x11
                     ENVIRONMENT "ARTIFACT_DIR=${CMAKE_BINARY_DIR}/tests/artifacts")
