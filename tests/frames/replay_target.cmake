# tests/frames/replay_target.cmake -- the frame replay on our layer (headless backend): built by
# tests/frames for this machine, and by a cross build (cmake/aarch64-linux-gnu.cmake), which has
# no tests of its own, only when asked for (--target frame_replay), for tests/frames to run under
# qemu-user.
function(nubirateo_frame_replay)
  add_executable(frame_replay ${ARGN} ${CMAKE_SOURCE_DIR}/tests/frames/frame_replay.cpp
                 ${CMAKE_SOURCE_DIR}/tests/lib/program_reset.cpp)
  target_include_directories(frame_replay PRIVATE ${CMAKE_SOURCE_DIR})
  target_link_libraries(frame_replay PRIVATE shell game canvas platform_headless)
endfunction()
