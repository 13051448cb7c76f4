#!/usr/bin/python3
"""cmake/cp932_literals.py -- a copy of a C++ source whose narrow literals are code page 932 escapes.

usage: cp932_literals.py INPUT OUTPUT

The web build's compiler (clang) stores narrow literals only as UTF-8; it has no
-fexec-charset=CP932. This writes a copy of the source in which every character outside ASCII
inside an unprefixed "..." or '...' literal is replaced by octal escapes of its code page 932
bytes, encoded by glibc's iconv just as GCC's -fexec-charset encodes them. Comments, ASCII and
u8/u/U/L literals are left alone, so the copy compiles to the bytes the Linux build has.
"""
import ctypes
import ctypes.util
import pathlib
import sys

_libc = ctypes.CDLL(ctypes.util.find_library("c"), use_errno=True)
_libc.iconv_open.restype = ctypes.c_void_p
_libc.iconv_open.argtypes = [ctypes.c_char_p, ctypes.c_char_p]
_libc.iconv.restype = ctypes.c_size_t
_libc.iconv.argtypes = [ctypes.c_void_p, ctypes.POINTER(ctypes.c_char_p), ctypes.POINTER(ctypes.c_size_t),
                        ctypes.POINTER(ctypes.c_char_p), ctypes.POINTER(ctypes.c_size_t)]
_cd = _libc.iconv_open(b"CP932", b"UTF-8")
if _cd in (None, ctypes.c_void_p(-1).value):
    sys.exit("cp932_literals: glibc iconv cannot encode CP932")


def encode(char):
    data = char.encode("utf-8")
    inbuf = ctypes.c_char_p(data)
    inleft = ctypes.c_size_t(len(data))
    out = ctypes.create_string_buffer(16)
    outptr = ctypes.c_char_p(ctypes.addressof(out))
    outleft = ctypes.c_size_t(16)
    if _libc.iconv(_cd, ctypes.byref(inbuf), ctypes.byref(inleft), ctypes.byref(outptr),
                   ctypes.byref(outleft)) == ctypes.c_size_t(-1).value or inleft.value:
        raise ValueError(f"U+{ord(char):04X} has no code page 932 form")
    return out.raw[:16 - outleft.value]


def rewrite(text, name):
    out = []
    i, n = 0, len(text)
    while i < n:
        c = text[i]
        if text.startswith("//", i):
            j = text.find("\n", i)
            j = n if j < 0 else j
            out.append(text[i:j]); i = j
        elif text.startswith("/*", i):
            j = text.find("*/", i + 2)
            j = n if j < 0 else j + 2
            out.append(text[i:j]); i = j
        elif c in "\"'":
            # The identifier characters just before the quote: a prefix such as u8, L, R.
            k = i
            while k > 0 and (text[k - 1].isalnum() or text[k - 1] == "_"):
                k -= 1
            prefix = text[k:i]
            if "R" in prefix and c == '"':
                raise ValueError(f"{name}: raw string literals are not handled")
            j = i + 1
            body = []
            while j < n and text[j] != c:
                if text[j] == "\\":
                    body.append(text[j:j + 2]); j += 2
                    continue
                if text[j] == "\n":
                    raise ValueError(f"{name}: unterminated literal")
                ch = text[j]
                if prefix or ord(ch) < 0x80:
                    body.append(ch)
                else:
                    body.append("".join(f"\\{b:03o}" for b in encode(ch)))
                j += 1
            out.append(c + "".join(body) + c); i = j + 1
        else:
            out.append(c); i += 1
    return "".join(out)


def main():
    source = pathlib.Path(sys.argv[1])
    target = pathlib.Path(sys.argv[2])
    text = rewrite(source.read_text(encoding="utf-8"), str(source))
    target.parent.mkdir(parents=True, exist_ok=True)
    if not target.exists() or target.read_text(encoding="utf-8") != text:
        target.write_text(text, encoding="utf-8")


if __name__ == "__main__":
    main()
