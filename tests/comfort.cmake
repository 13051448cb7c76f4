# tests/comfort.cmake -- the real program in an X window: short taps, drags out of the window,
# the scaled window, the options, the note about missing pictures (tests/e2e/comfort.sh).
foreach(case tap drag_out scale options missing)
  add_test(NAME e2e_comfort_${case}
           COMMAND bash ${CMAKE_CURRENT_SOURCE_DIR}/e2e/comfort.sh $<TARGET_FILE:nubirateo>
                   ${CMAKE_SOURCE_DIR}/assets ${case})
  set_tests_properties(e2e_comfort_${case} PROPERTIES LABELS e2e TIMEOUT 120
                       ENVIRONMENT "ARTIFACT_DIR=${CMAKE_BINARY_DIR}/tests/artifacts")
endforeach()
