# tests/golden.cmake -- the game's golden frames: test_game reads and writes PNGs with libpng.
pkg_check_modules(LIBPNG REQUIRED IMPORTED_TARGET libpng)
target_link_libraries(test_game PRIVATE PkgConfig::LIBPNG)
