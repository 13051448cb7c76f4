# tests/package.cmake -- the Debian package: built by scripts/package-linux.sh into
# build/tests/package/ (fixture deb_package), then checked unpacked, played, and on a CI machine
# installed system-wide and purged; and the Windows exe's file icon.
set(PACKAGE_WORK ${CMAKE_BINARY_DIR}/tests/package)
set(PACKAGE_CHECK bash ${CMAKE_CURRENT_SOURCE_DIR}/package/check_package.sh ${CMAKE_SOURCE_DIR} ${PACKAGE_WORK}
    ${PROJECT_VERSION})

add_test(NAME package_build COMMAND ${PACKAGE_CHECK} build)
# package-linux.sh runs install-deps.sh, which may call apt: never beside the system install.
set_tests_properties(package_build PROPERTIES LABELS package TIMEOUT 600 FIXTURES_SETUP deb_package
                     RESOURCE_LOCK system_packages)

foreach(case manual desktop play)
  add_test(NAME package_${case} COMMAND ${PACKAGE_CHECK} ${case})
  set_tests_properties(package_${case} PROPERTIES LABELS package TIMEOUT 120 FIXTURES_REQUIRED deb_package
                       ENVIRONMENT "ARTIFACT_DIR=${CMAKE_BINARY_DIR}/tests/artifacts")
endforeach()

# Installs into the system itself, so only on CI's throw-away machine (skipped elsewhere), and
# never beside another test that uses apt or dpkg on the system.
add_test(NAME package_system_install COMMAND ${PACKAGE_CHECK} system)
set_tests_properties(package_system_install PROPERTIES LABELS package TIMEOUT 600 SKIP_RETURN_CODE 77
                     FIXTURES_REQUIRED deb_package RESOURCE_LOCK system_packages
                     ENVIRONMENT "ARTIFACT_DIR=${CMAKE_BINARY_DIR}/tests/artifacts")

add_test(NAME windows_exe_icon
         COMMAND bash ${CMAKE_CURRENT_SOURCE_DIR}/package/check_windows_icon.sh
                 ${CMAKE_BINARY_DIR}/windows/nubirateo.exe ${CMAKE_SOURCE_DIR}/assets/icon.ico)
set_tests_properties(windows_exe_icon PROPERTIES LABELS "package;windows" TIMEOUT 60 SKIP_RETURN_CODE 77
                     FIXTURES_REQUIRED windows_exe)
