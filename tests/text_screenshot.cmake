# tests/text_screenshot.cmake -- text in a real X window (Xvfb): screenshot against a reference,
# and the window title as the window manager sees it.
add_executable(text_window ${CMAKE_CURRENT_SOURCE_DIR}/text_window.cpp)
target_include_directories(text_window PRIVATE ${CMAKE_SOURCE_DIR})
target_link_libraries(text_window PRIVATE canvas platform_sdl platform_entry)
add_test(NAME e2e_text_screenshot
         COMMAND bash ${CMAKE_CURRENT_SOURCE_DIR}/e2e/text_screenshot.sh $<TARGET_FILE:text_window>
                 ${CMAKE_CURRENT_SOURCE_DIR}/text_screenshot_reference.png)
set_tests_properties(e2e_text_screenshot PROPERTIES LABELS e2e TIMEOUT 60
                     ENVIRONMENT "ARTIFACT_DIR=${CMAKE_BINARY_DIR}/tests/artifacts")
