#!/usr/bin/env bash
# tests/windows/build_exe.sh -- builds the shell, canvas and game against the Windows system headers
# and libraries with a MinGW-w64 cross compiler, proving they need nothing of our Linux layer.
# usage: build_exe.sh <source dir> <output exe>   (exit 77 = skipped: no cross compiler)
set -euo pipefail
src=$1 out=$2
cxx=$(command -v x86_64-w64-mingw32-g++-posix || command -v x86_64-w64-mingw32-g++ || true)
if [ -z "$cxx" ]; then
    echo "build_exe: no MinGW-w64 cross compiler; the Windows build check is skipped"
    exit 77
fi
mkdir -p "$(dirname "$out")"
"$cxx" -std=c++20 -Wall -Wextra -Werror -finput-charset=UTF-8 -fexec-charset=CP932 -I"$src" \
    "$src"/shell/*.cpp "$src"/canvas/*.cpp "$src"/game/*.cpp \
    -o "$out" -mwindows -static -lgdi32 -lwinmm
# A GUI executable for x86-64 Windows: "PE\0\0" at the offset in 0x3C, machine 0x8664, subsystem 2.
python3 - "$out" <<'PY'
import struct, sys
data = open(sys.argv[1], "rb").read()
pe = struct.unpack_from("<I", data, 0x3C)[0]
assert data[pe:pe + 4] == b"PE\0\0", "no PE signature"
assert struct.unpack_from("<H", data, pe + 4)[0] == 0x8664, "not an x86-64 executable"
assert struct.unpack_from("<H", data, pe + 24 + 68)[0] == 2, "not a GUI subsystem executable"
print("build_exe: %s is an x86-64 Windows GUI executable (%d bytes)" % (sys.argv[1], len(data)))
PY
