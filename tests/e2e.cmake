# End-to-end tests: the real program in an X session of its own (Xvfb + openbox), driven by
# xdotool and wmctrl; screenshots land in build/tests/artifacts.
foreach(case size escape close nodisplay)
  add_test(NAME e2e_window_${case}
           COMMAND bash ${CMAKE_CURRENT_SOURCE_DIR}/e2e/window.sh $<TARGET_FILE:nubirateo>
                   ${CMAKE_SOURCE_DIR}/assets ${case})
  set_tests_properties(e2e_window_${case} PROPERTIES LABELS e2e TIMEOUT 60
                       ENVIRONMENT "ARTIFACT_DIR=${CMAKE_BINARY_DIR}/tests/artifacts")
endforeach()
