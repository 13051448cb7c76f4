# tests/fuzz.cmake -- the .bmp decoder under libFuzzer with AddressSanitizer and UBSan.
#
# The build uses g++, libFuzzer comes with clang: the fuzz target is compiled by clang++ directly
# from the decoder's own sources (the decoder needs nothing else). The test runs it for a minute,
# seeded with the public BMP suite and the loader's edge-case fixtures; any finding fails it.
find_program(FUZZ_CLANGXX NAMES clang++ clang++-14)

# Writes the edge-case fixtures of the unit tests as seed files (built with the main compiler).
add_executable(bmp_fuzz_seeds fuzz/bmp_seeds.cpp)
target_include_directories(bmp_fuzz_seeds PRIVATE ${CMAKE_CURRENT_SOURCE_DIR})

if(FUZZ_CLANGXX)
  set(BMP_FUZZER ${CMAKE_CURRENT_BINARY_DIR}/bmp_fuzz)
  set(BMP_FUZZ_SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/fuzz/bmp_fuzz.cpp
                       ${CMAKE_SOURCE_DIR}/platform/bmp_decode.cpp)
  add_custom_command(
    OUTPUT ${BMP_FUZZER}
    COMMAND ${FUZZ_CLANGXX} -std=c++20 -O1 -g -fno-omit-frame-pointer
            -fsanitize=fuzzer,address,undefined -fno-sanitize-recover=all
            -I${CMAKE_SOURCE_DIR} ${BMP_FUZZ_SOURCES} -o ${BMP_FUZZER}
    DEPENDS ${BMP_FUZZ_SOURCES} ${CMAKE_SOURCE_DIR}/platform/bmp_decode.h
    COMMENT "Building the .bmp fuzz target with clang++"
    VERBATIM)
  add_custom_target(bmp_fuzz ALL DEPENDS ${BMP_FUZZER})
  add_test(NAME bmp_fuzz
           COMMAND bash ${CMAKE_CURRENT_SOURCE_DIR}/fuzz/run_bmp_fuzz.sh ${BMP_FUZZER}
                   $<TARGET_FILE:bmp_fuzz_seeds> ${CMAKE_SOURCE_DIR}/../shared/bmpsuite
                   ${CMAKE_CURRENT_BINARY_DIR}/bmp_fuzz_work 60)
  set_tests_properties(bmp_fuzz PROPERTIES LABELS fuzz TIMEOUT 300)
else()
  add_test(NAME bmp_fuzz COMMAND sh -c "echo 'clang++ not found: the .bmp fuzz test is skipped'; exit 77")
  set_tests_properties(bmp_fuzz PROPERTIES LABELS fuzz SKIP_RETURN_CODE 77)
endif()
