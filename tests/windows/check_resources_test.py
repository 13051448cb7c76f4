# tests/windows/check_resources_test.py -- check_resources.py against doctored copies of the game
# exe's own version information and manifest: each fault must be reported
#
#     check_resources_test.py EXE VERSION
import sys

import check_resources as check


def faults_of(kind, data, version):
    faults = []
    if kind == "manifest":
        check.check_manifest(data, faults)
    else:
        check.check_version(data, version, faults)
    return faults


def utf16(text):
    return text.encode("utf-16-le")


def main(argv):
    exe, version = argv[1:3]
    manifest, info = check.resource(exe, 24), check.resource(exe, 16)
    assert manifest and info, f"{exe} lacks the resources to doctor"
    assert not faults_of("manifest", manifest, version) and not faults_of("version", info, version), \
        "the undoctored resources must pass"
    cases = [
        # what, resource, doctored bytes, a word the report must hold
        ("manifest cut short", "manifest", manifest[:len(manifest) // 2], "well-formed"),
        ("no supportedOS", "manifest", manifest.replace(b"8e0f7a12", b"1f676c76"), "supportedOS"),
        ("DPI aware", "manifest", manifest.replace(b">false</dpiAware>", b">true</dpiAware>"), "dpiAware"),
        ("per-monitor aware", "manifest", manifest.replace(b">unaware<", b">permonitorv2<"), "dpiAwareness"),
        ("elevation asked", "manifest", manifest.replace(b"asInvoker", b"requireAdministrator"),
         "requestedExecutionLevel"),
        ("another version", "version", info, "expected"),
        ("no English table", "version", info.replace(utf16("040904B0"), utf16("040704B0")), "040904B0"),
        ("another name", "version", info.replace(utf16(check.TITLE), utf16("ヌビラテヲ")), "ProductName"),
    ]
    failed = 0
    for what, kind, data, word in cases:
        faults = faults_of(kind, data, "9.9.9" if what == "another version" else version)
        if not any(word in fault for fault in faults):
            print(f"FAIL: {what}: not reported (faults: {faults})")
            failed += 1
    if failed:
        return 1
    print("check_resources_test: every doctored resource was reported")
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
