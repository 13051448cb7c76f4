# tests/game_e2e.cmake -- the whole game played in an X window (Xvfb) by xdotool, to its own close.
add_test(NAME game_e2e_playthrough
         COMMAND bash ${CMAKE_CURRENT_SOURCE_DIR}/e2e/playthrough.sh $<TARGET_FILE:nubirateo>
                 ${CMAKE_SOURCE_DIR}/assets ${CMAKE_BINARY_DIR}/tests/artifacts/linux)
# Run alone: the game counts frames, and on a small machine a busy neighbour would cost it ticks.
set_tests_properties(game_e2e_playthrough PROPERTIES LABELS e2e TIMEOUT 240 RUN_SERIAL TRUE
                     FIXTURES_SETUP linux_screens)
