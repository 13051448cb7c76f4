# cmake/debian_package.cmake -- the copyright and changelog in share/doc/nubirateo, and CPack's DEB
# settings: cpack -G DEB packs what cmake --install installs, under /usr, into
# nubirateo_<version>_<arch>.deb (scripts/package-linux.sh builds it), <arch> the Debian name of
# the architecture built for.
set(NUBIRATEO_MAINTAINER "" CACHE STRING
    "The package's Maintainer field and changelog signature, 'Name <address>' (empty: from DEBFULLNAME and DEBEMAIL, else a neutral local name)")
include(${CMAKE_CURRENT_LIST_DIR}/maintainer.cmake)
nubirateo_maintainer(NUBIRATEO_PACKAGE_MAINTAINER "${NUBIRATEO_MAINTAINER}")
set(NUBIRATEO_DOC_DIR ${CMAKE_INSTALL_DATADIR}/doc/nubirateo)
configure_file(${CMAKE_CURRENT_LIST_DIR}/debian/changelog.in debian/changelog @ONLY)
add_custom_command(OUTPUT debian/changelog.gz
                   COMMAND gzip -9 -n -k -f changelog
                   DEPENDS ${CMAKE_BINARY_DIR}/debian/changelog
                   WORKING_DIRECTORY ${CMAKE_BINARY_DIR}/debian VERBATIM)
add_custom_target(debian_changelog ALL DEPENDS ${CMAKE_BINARY_DIR}/debian/changelog.gz)
install(FILES ${CMAKE_CURRENT_LIST_DIR}/debian/copyright ${CMAKE_BINARY_DIR}/debian/changelog.gz
        DESTINATION ${NUBIRATEO_DOC_DIR})

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME nubirateo)
set(CPACK_PACKAGE_VENDOR "The nubirateo developers")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_PACKAGE_DIRECTORY ${CMAKE_BINARY_DIR})
set(CPACK_STRIP_FILES ON)
# Whatever the umask of the machine that packs: directories 755 as Debian expects.
set(CPACK_INSTALL_DEFAULT_DIRECTORY_PERMISSIONS
    OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
# CPack names the machine's own architecture; a cross build (cmake/aarch64-linux-gnu.cmake) names
# the one its toolchain file's triplet is, as dpkg knows it.
if(CMAKE_CROSSCOMPILING)
  execute_process(COMMAND dpkg-architecture -t ${CMAKE_LIBRARY_ARCHITECTURE} -qDEB_HOST_ARCH
                  OUTPUT_VARIABLE NUBIRATEO_DEB_ARCH OUTPUT_STRIP_TRAILING_WHITESPACE ERROR_QUIET
                  COMMAND_ERROR_IS_FATAL ANY)
  set(CPACK_DEBIAN_PACKAGE_ARCHITECTURE ${NUBIRATEO_DEB_ARCH})
endif()
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "${NUBIRATEO_PACKAGE_MAINTAINER}")
set(CPACK_DEBIAN_PACKAGE_SECTION games)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
# The libraries come from dpkg-shlibdeps on the program; the two faces are read at run time
# through fontconfig, which no linker sees.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_DEPENDS "fonts-ipafont-mincho, fonts-ipafont-gothic")
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION "spot-the-difference game with three pictures, in Japanese
Nubirateo is a small single-player spot-the-difference game whose texts
are in Japanese. Where the usual kind shows two pictures, each of its five
stages shows three side by side, and the player clicks the places where
all three differ. It is played with the mouse alone, in a fixed 640 x 480
window that can be shown two to four times larger; it has no score, no
timer and saves nothing.")
include(CPack)
