# tests/windows_build.cmake -- the Windows build, configured with the MinGW-w64 toolchain file
# into build/windows/ and packed into its zip. Sets up the fixture windows_exe: tests that run
# the exe (under Wine) take build/windows/nubirateo.exe from here.
add_test(NAME windows_build
         COMMAND bash ${CMAKE_CURRENT_SOURCE_DIR}/windows/build_package.sh ${CMAKE_SOURCE_DIR}
                 ${CMAKE_BINARY_DIR}/windows ${PROJECT_VERSION})
set_tests_properties(windows_build PROPERTIES LABELS windows TIMEOUT 300 SKIP_RETURN_CODE 77
                     FIXTURES_SETUP windows_exe)
