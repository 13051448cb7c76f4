# tests/canvas_baseline.cmake -- the canvas tests once more, against the baseline build of the
# pixel loops: on a machine with AVX2 the regular test_canvas only ever runs the AVX2 versions.
file(GLOB CANVAS_TEST_SOURCES CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/unit/canvas/*.cpp)
add_executable(test_canvas_baseline ${CANVAS_SOURCES} ${CANVAS_TEST_SOURCES})
target_include_directories(test_canvas_baseline PRIVATE ${CMAKE_SOURCE_DIR} ${CMAKE_CURRENT_SOURCE_DIR})
target_compile_definitions(test_canvas_baseline PRIVATE CANVAS_BASELINE_PIXEL_LOOPS)
target_link_libraries(test_canvas_baseline PRIVATE platform_headless GTest::gtest GTest::gtest_main)
gtest_discover_tests(test_canvas_baseline WORKING_DIRECTORY ${CMAKE_CURRENT_BINARY_DIR} TEST_PREFIX baseline.
                     PROPERTIES LABELS unit DISCOVERY_TIMEOUT 60)
