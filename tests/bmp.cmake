# tests/bmp.cmake -- the picture loader's tests read the BMP suite's PNG references with libpng.
pkg_check_modules(LIBPNG REQUIRED IMPORTED_TARGET libpng)
target_link_libraries(test_bmp PRIVATE PkgConfig::LIBPNG)
