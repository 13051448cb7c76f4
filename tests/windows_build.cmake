# tests/windows_build.cmake -- the program's own code (shell, canvas, game) against the real Windows
# headers: cross-compiled and linked with MinGW-w64 into a Windows GUI executable.
add_test(NAME windows_build
         COMMAND bash ${CMAKE_CURRENT_SOURCE_DIR}/windows/build_exe.sh ${CMAKE_SOURCE_DIR}
                 ${CMAKE_CURRENT_BINARY_DIR}/windows/nubirateo.exe)
set_tests_properties(windows_build PROPERTIES LABELS windows TIMEOUT 300 SKIP_RETURN_CODE 77)
