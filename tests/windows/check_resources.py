# tests/windows/check_resources.py -- the game exe's version information and manifest, read back
# from the exe with wrestool (icoutils)
#
#     check_resources.py EXE VERSION
#
# Passes when the exe carries a version resource whose fixed version is VERSION.0 and whose
# Japanese (0411) and English (0409) string tables name the game and carry VERSION, and a
# manifest (type 24, id 1) that is well-formed XML declaring Windows 10/11, DPI unawareness and
# asInvoker. Prints each fault found and exits 1; exits 0 with a summary otherwise.
import struct
import subprocess
import sys
import xml.etree.ElementTree as ET

TITLE = "ヌビラテオ"
WINDOWS_10_AND_11 = "{8e0f7a12-bfb3-4fe8-b9a5-48fd50a15a9a}"
ASM_V1 = "urn:schemas-microsoft-com:asm.v1"
ASM_V3 = "urn:schemas-microsoft-com:asm.v3"
COMPATIBILITY = "urn:schemas-microsoft-com:compatibility.v1"
SETTINGS_2005 = "http://schemas.microsoft.com/SMI/2005/WindowsSettings"
SETTINGS_2016 = "http://schemas.microsoft.com/SMI/2016/WindowsSettings"


def resource(exe, kind):
    """The raw bytes of the exe's resource of type `kind`, id 1, or None."""
    run = subprocess.run(["wrestool", "-x", "--raw", f"--type={kind}", "--name=1", exe], capture_output=True)
    return run.stdout if run.returncode == 0 and run.stdout else None


def align4(offset):
    return (offset + 3) & ~3


def read_node(data, offset):
    """One node of a version resource: (key, value bytes, value type, children, end offset)."""
    length, value_length, value_type = struct.unpack_from("<HHH", data, offset)
    end = offset + length
    key_start = offset + 6
    key_end = key_start
    while data[key_end:key_end + 2] != b"\0\0":
        key_end += 2
    key = data[key_start:key_end].decode("utf-16-le")
    value_start = align4(key_end + 2)
    # Text values count UTF-16 units, binary ones bytes.
    value_size = value_length * 2 if value_type == 1 else value_length
    value = data[value_start:value_start + value_size]
    children = []
    child = align4(value_start + value_size)
    while child < end:
        node = read_node(data, child)
        children.append(node)
        child = align4(node[4])
    return key, value, value_type, children, end


def check_version(data, version, faults):
    key, fixed, _, children, _ = read_node(data, 0)
    if key != "VS_VERSION_INFO" or len(fixed) != 52:
        faults.append(f"the version resource starts with '{key}' and a {len(fixed)}-byte fixed part")
        return
    signature, _, ms, ls, product_ms, product_ls = struct.unpack_from("<IIIIII", fixed)
    want = [int(p) for p in version.split(".")] + [0]
    got = [ms >> 16, ms & 0xFFFF, ls >> 16, ls & 0xFFFF]
    product = [product_ms >> 16, product_ms & 0xFFFF, product_ls >> 16, product_ls & 0xFFFF]
    if signature != 0xFEEF04BD:
        faults.append(f"fixed version part has signature 0x{signature:08x}")
    if got != want or product != want:
        faults.append(f"file version {got} and product version {product}, expected {want}")
    tables = {}
    for child in children:
        if child[0] == "StringFileInfo":
            for table in child[3]:
                tables[table[0].upper()] = {s[0]: s[1].decode("utf-16-le").rstrip("\0") for s in table[3]}
    expected = {"FileDescription": TITLE, "ProductName": TITLE, "FileVersion": version, "ProductVersion": version}
    for language in ("041104B0", "040904B0"):
        strings = tables.get(language)
        if strings is None:
            faults.append(f"no string table {language} (found {sorted(tables)})")
            continue
        for name, value in expected.items():
            if strings.get(name) != value:
                faults.append(f"{language} {name} is {strings.get(name)!r}, expected {value!r}")


def check_manifest(data, faults):
    try:
        root = ET.fromstring(data)
    except ET.ParseError as error:
        faults.append(f"the manifest is not well-formed XML: {error}")
        return
    if root.tag != f"{{{ASM_V1}}}assembly":
        faults.append(f"the manifest's root is {root.tag}")
    found = lambda path: [e.text.strip() if e.text else e.attrib for e in root.iterfind(path)]
    supported = [e.get("Id", "").lower() for e in root.iterfind(f"{{{COMPATIBILITY}}}compatibility/"
                                                             f"{{{COMPATIBILITY}}}application/"
                                                             f"{{{COMPATIBILITY}}}supportedOS")]
    if WINDOWS_10_AND_11 not in supported:
        faults.append(f"supportedOS does not name Windows 10 and 11 (names {supported})")
    settings = f"{{{ASM_V3}}}application/{{{ASM_V3}}}windowsSettings/"
    if found(settings + f"{{{SETTINGS_2005}}}dpiAware") != ["false"]:
        faults.append(f"dpiAware is {found(settings + f'{{{SETTINGS_2005}}}dpiAware')}, expected false")
    if found(settings + f"{{{SETTINGS_2016}}}dpiAwareness") != ["unaware"]:
        faults.append(f"dpiAwareness is {found(settings + f'{{{SETTINGS_2016}}}dpiAwareness')}, expected unaware")
    levels = [e.attrib for e in root.iter(f"{{{ASM_V3}}}requestedExecutionLevel")]
    if levels != [{"level": "asInvoker", "uiAccess": "false"}]:
        faults.append(f"requestedExecutionLevel is {levels}, expected asInvoker without uiAccess")


def main(argv):
    if len(argv) != 3:
        print("usage: check_resources.py EXE VERSION", file=sys.stderr)
        return 2
    exe, version = argv[1:]
    faults = []
    version_data = resource(exe, 16)
    if version_data is None:
        faults.append("no version information (resource type 16, id 1)")
    else:
        check_version(version_data, version, faults)
    manifest = resource(exe, 24)
    if manifest is None:
        faults.append("no manifest (resource type 24, id 1)")
    else:
        check_manifest(manifest, faults)
    for fault in faults:
        print(f"FAIL: {exe}: {fault}")
    if faults:
        return 1
    print(f"check_resources: {exe} carries version {version} in Japanese and English, and its manifest")
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
