# cmake/aarch64-linux-gnu.cmake -- cross-compiling for 64-bit ARM Linux (Debian's arm64) with
# Debian's multiarch: the compilers of crossbuild-essential-arm64 and the :arm64 development
# packages installed beside the host's own (scripts/package-linux.sh --arch arm64 installs them).
#
#     cmake -S . -B build-arm64 --toolchain cmake/aarch64-linux-gnu.cmake
#
# Programs built here run on this machine under qemu-user (qemu-user-static), which is also the
# emulator ctest and try_run use.
set(CMAKE_SYSTEM_NAME Linux)
set(CMAKE_SYSTEM_PROCESSOR aarch64)
# The GNU triplet names the compilers and the multiarch library folder alike.
set(CMAKE_LIBRARY_ARCHITECTURE aarch64-linux-gnu)

find_program(ARM64_C_COMPILER ${CMAKE_LIBRARY_ARCHITECTURE}-gcc)
find_program(ARM64_CXX_COMPILER ${CMAKE_LIBRARY_ARCHITECTURE}-g++)
if(NOT ARM64_C_COMPILER OR NOT ARM64_CXX_COMPILER)
  message(FATAL_ERROR "no ${CMAKE_LIBRARY_ARCHITECTURE} cross compiler: install the package crossbuild-essential-arm64")
endif()
set(CMAKE_C_COMPILER ${ARM64_C_COMPILER})
set(CMAKE_CXX_COMPILER ${ARM64_CXX_COMPILER})

# Multiarch puts the target's libraries and headers under the host's own root, in folders named
# by the triplet: the root stays /, and pkg-config reads only the target's .pc files (and the
# architecture-independent ones).
set(ENV{PKG_CONFIG_LIBDIR} /usr/lib/${CMAKE_LIBRARY_ARCHITECTURE}/pkgconfig:/usr/share/pkgconfig)
set(ENV{PKG_CONFIG_PATH} "")
set(ENV{PKG_CONFIG_SYSROOT_DIR} "")

# With libc6:arm64 installed the loader and the libraries are where the program asks for them,
# so qemu needs no root of its own; without it, the cross toolchain's folder is that root.
find_program(ARM64_QEMU NAMES qemu-aarch64-static qemu-aarch64)
if(ARM64_QEMU)
  if(EXISTS /lib/ld-linux-aarch64.so.1)
    set(CMAKE_CROSSCOMPILING_EMULATOR ${ARM64_QEMU})
  else()
    set(CMAKE_CROSSCOMPILING_EMULATOR ${ARM64_QEMU} -L /usr/${CMAKE_LIBRARY_ARCHITECTURE})
  endif()
endif()
