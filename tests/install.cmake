# tests/install.cmake -- cmake --install of the Linux build: the installed files and desktop entry,
# the relocatable launcher, and the game started through it in an X window (Xvfb).
foreach(case files launcher play)
  add_test(NAME install_${case}
           COMMAND bash ${CMAKE_CURRENT_SOURCE_DIR}/install/check_install.sh ${CMAKE_BINARY_DIR}
                   ${CMAKE_SOURCE_DIR}/assets ${case})
  set_tests_properties(install_${case} PROPERTIES LABELS install TIMEOUT 120
                       ENVIRONMENT "ARTIFACT_DIR=${CMAKE_BINARY_DIR}/tests/artifacts")
endforeach()
