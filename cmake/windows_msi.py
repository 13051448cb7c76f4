#!/usr/bin/python3
"""cmake/windows_msi.py -- the Windows installer: an .msi of the game's install tree, made with wixl.

usage: windows_msi.py STAGE ICON OUTPUT VERSION UPGRADE_CODE NAME MANUFACTURER EXE

STAGE is the install tree (`cmake --install --prefix STAGE`, the same rules the zip is packed
from), so the installer carries exactly what the zip carries. The package installs for the
current user only, with no administrator: the files into %LOCALAPPDATA%\\Programs\\Nubirateo, a
Start-menu shortcut NAME to EXE with the game's icon, an entry in the installed programs (NAME,
VERSION, MANUFACTURER as publisher, the icon); uninstalling removes all of it. A fixed
UPGRADE_CODE and a product code made from it and the version make a newer version replace an
older one (MajorUpgrade).

wixl stores every string of the tables in the database's code page, and leaves that code page
neutral (7-bit ASCII): a non-ASCII string comes out empty. So the tables are written with ASCII
stand-ins, the database is then set to code page 932 (_ForceCodepage, as the Windows Installer
documentation says to do on a neutral database) and the Japanese strings put in with msibuild.
Windows reads them through that code page on a system of any code page.

The same install tree and SOURCE_DATE_EPOCH give the same bytes: component GUIDs are derived
from their key paths by wixl; the package code from the version and the files' bytes; the
files' times and the summary's dates are SOURCE_DATE_EPOCH's.
"""
import hashlib
import os
import struct
import subprocess
import sys
import tempfile
import uuid
from xml.sax.saxutils import quoteattr

import olefile

CODEPAGE = 932
SUMMARY_STREAM = "\x05SummaryInformation"
PID_REVNUMBER, PID_CREATE_DTM, PID_LASTSAVE_DTM = 9, 12, 13
VT_LPSTR, VT_FILETIME = 30, 64


def ident(prefix, text):
    """An MSI identifier for a path: a letter, then hex digits of its hash."""
    return prefix + hashlib.md5(text.encode("utf-8")).hexdigest()


def ascii_name(text, fallback):
    return text if text.isascii() else fallback


class Package:
    def __init__(self, stage):
        self.stage = stage
        self.fixes = []     # SQL run after the code page is set: the Japanese strings

    def file_element(self, rel, indent):
        file_id, name = ident("f", rel), os.path.basename(rel)
        stem, ext = os.path.splitext(name)
        short = ("F" + file_id[1:8] + ext[:4]).upper()      # an 8.3 name for a non-ASCII one
        if not name.isascii():
            if not ext.isascii():
                sys.exit(f"windows_msi: {rel}: the extension must be ASCII")
            self.fixes.append(f"UPDATE `File` SET `FileName` = '{short}|{name}' WHERE `File` = '{file_id}'")
        source = os.path.join("stage", rel)      # wixl takes paths below its folder only
        return (f'{indent}<Component Id="{ident("c", rel)}" Guid="*">\n'
                f'{indent}  <File Id="{file_id}" Name={quoteattr(ascii_name(name, short))} '
                f'Source={quoteattr(source)} KeyPath="yes"/>\n'
                f'{indent}</Component>\n')

    def tree(self, rel_dir, indent):
        """The Directory elements and components of one folder of the stage, and its
        components' ids."""
        text, ids = "", []
        entries = sorted(os.listdir(os.path.join(self.stage, rel_dir)))
        for entry in entries:
            rel = os.path.join(rel_dir, entry) if rel_dir else entry
            if os.path.isdir(os.path.join(self.stage, rel)):
                if not entry.isascii():
                    sys.exit(f"windows_msi: {rel}: folder names must be ASCII")
                inner, inner_ids = self.tree(rel, indent + "  ")
                text += f'{indent}<Directory Id="{ident("d", rel)}" Name={quoteattr(entry)}>\n{inner}{indent}</Directory>\n'
                ids += inner_ids
            else:
                text += self.file_element(rel, indent)
                ids.append(ident("c", rel))
        return text, ids


def package_code(stage, version, wxs):
    """The same files, version and authoring give the same package code."""
    digest = hashlib.sha256(version.encode() + b"\0" + wxs.encode())
    for root, dirs, files in os.walk(stage):
        dirs.sort()
        for name in sorted(files):
            path = os.path.join(root, name)
            digest.update(os.path.relpath(path, stage).encode() + b"\0")
            with open(path, "rb") as f:
                digest.update(hashlib.sha256(f.read()).digest())
    return str(uuid.UUID(bytes=digest.digest()[:16], version=4)).upper()


def set_summary(msi, revision, epoch):
    """Writes the package code and, with a date, the creation and save times into the summary
    information stream, in place (same length)."""
    ole = olefile.OleFileIO(msi, write_mode=True)
    data = bytearray(ole.openstream(SUMMARY_STREAM).read())
    section = struct.unpack_from("<I", data, 44)[0]     # after the 28-byte header and one FMTID
    count = struct.unpack_from("<I", data, section + 4)[0]
    found = set()
    for i in range(count):
        pid, offset = struct.unpack_from("<II", data, section + 8 + 8 * i)
        at = section + offset
        kind = struct.unpack_from("<I", data, at)[0]
        if pid == PID_REVNUMBER and kind == VT_LPSTR:
            size = struct.unpack_from("<I", data, at + 4)[0]
            value = ("{" + revision + "}").encode("ascii") + b"\0"
            if size != len(value):
                sys.exit(f"windows_msi: the package code in the summary is {size} bytes, not {len(value)}")
            data[at + 8:at + 8 + size] = value
            found.add(pid)
        elif pid in (PID_CREATE_DTM, PID_LASTSAVE_DTM) and kind == VT_FILETIME and epoch is not None:
            # 100 ns steps since 1601-01-01
            struct.pack_into("<Q", data, at + 4, (epoch + 11644473600) * 10_000_000)
            found.add(pid)
    if PID_REVNUMBER not in found:
        sys.exit("windows_msi: no package code in the summary information")
    ole.write_stream(SUMMARY_STREAM, bytes(data))
    ole.close()


def main():
    stage, icon, output, version, upgrade_code, name, manufacturer, exe = sys.argv[1:9]
    epoch = os.environ.get("SOURCE_DATE_EPOCH")
    epoch = int(epoch) if epoch else None
    stage = os.path.abspath(stage)
    if epoch is not None:
        for root, dirs, files in os.walk(stage):
            for entry in dirs + files:
                os.utime(os.path.join(root, entry), (epoch, epoch), follow_symlinks=False)

    upgrade = uuid.UUID(upgrade_code)
    product = str(uuid.uuid5(upgrade, "product " + version)).upper()
    shortcut_component = str(uuid.uuid5(upgrade, "start-menu shortcut")).upper()
    programs_component = str(uuid.uuid5(upgrade, "user programs folder")).upper()
    package = Package(stage)
    files, component_ids = package.tree("", "          ")
    if exe not in os.listdir(stage):
        sys.exit(f"windows_msi: no {exe} in {stage}")
    # The tables' Japanese strings, put in once the database has its code page.
    package.fixes += [
        f"UPDATE `Property` SET `Value` = '{name}' WHERE `Property` = 'ProductName'",
        f"UPDATE `Shortcut` SET `Name` = 'NUBIRATE.LNK|{name}' WHERE `Shortcut` = 'StartMenuShortcut'",
    ]
    refs = "".join(f'      <ComponentRef Id="{c}"/>\n' for c in component_ids)
    wxs = f'''<?xml version="1.0" encoding="utf-8"?>
<Wix xmlns="http://schemas.microsoft.com/wix/2006/wi">
  <Product Id="{product}" Name="Nubirateo" Language="0" Version="{version}"
           Manufacturer={quoteattr(manufacturer)} UpgradeCode="{upgrade_code}">
    <Package InstallerVersion="500" Compressed="yes" InstallScope="perUser"
             Description="Nubirateo {version}" Manufacturer={quoteattr(manufacturer)}/>
    <MajorUpgrade DowngradeErrorMessage="A newer version of this game is already installed."/>
    <Media Id="1" Cabinet="game.cab" EmbedCab="yes"/>
    <Icon Id="icon.ico" SourceFile="icon.ico"/>
    <Property Id="ARPPRODUCTICON" Value="icon.ico"/>
    <Property Id="ARPNOMODIFY" Value="1"/>
    <Property Id="ARPNOREPAIR" Value="1"/>
    <Directory Id="TARGETDIR" Name="SourceDir">
      <Directory Id="LocalAppDataFolder">
        <Directory Id="UserProgramsFolder" Name="Programs">
          <Directory Id="INSTALLDIR" Name="Nubirateo">
{files}          </Directory>
        </Directory>
      </Directory>
      <Directory Id="ProgramMenuFolder"/>
    </Directory>
    <DirectoryRef Id="INSTALLDIR">
      <!-- The shortcut, and the folders the files go into, which uninstalling removes once
           empty (%LOCALAPPDATA%\\Programs too: a fresh profile has none). A per-user
           component keys on a value under HKCU. -->
      <Component Id="StartMenu" Guid="{shortcut_component}">
        <Shortcut Id="StartMenuShortcut" Directory="ProgramMenuFolder" Name="Nubirateo"
                  Target="[INSTALLDIR]{exe}" WorkingDirectory="INSTALLDIR" Icon="icon.ico"/>
        <RemoveFolder Id="RemoveInstallDir" On="uninstall"/>
        <RegistryValue Root="HKCU" Key="Software\\Nubirateo" Name="installed" Type="integer" Value="1"
                       KeyPath="yes"/>
      </Component>
    </DirectoryRef>
    <DirectoryRef Id="UserProgramsFolder">
      <Component Id="UserPrograms" Guid="{programs_component}">
        <RemoveFolder Id="RemoveUserPrograms" On="uninstall"/>
        <RegistryValue Root="HKCU" Key="Software\\Nubirateo" Name="programs" Type="integer" Value="1"
                       KeyPath="yes"/>
      </Component>
    </DirectoryRef>
    <Feature Id="Game" Level="1">
      <ComponentRef Id="StartMenu"/>
      <ComponentRef Id="UserPrograms"/>
{refs}    </Feature>
  </Product>
</Wix>
'''
    with tempfile.TemporaryDirectory() as work:
        source = os.path.join(work, "package.wxs")
        with open(source, "w", encoding="utf-8") as f:
            f.write(wxs)
        # wixl looks files up below its folder only: the stage and the icon are linked into it.
        os.symlink(stage, os.path.join(work, "stage"))
        os.symlink(os.path.abspath(icon), os.path.join(work, "icon.ico"))
        output = os.path.abspath(output)
        subprocess.run(["wixl", "-a", "x64", "-o", output, "package.wxs"], check=True, cwd=work)
        codepage = os.path.join(work, "_ForceCodepage.idt")
        with open(codepage, "w") as f:
            f.write(f"\r\n\r\n{CODEPAGE}\t_ForceCodepage\r\n")
        command = ["msibuild", output, "-i", codepage]
        for query in package.fixes:
            command += ["-q", query]
        subprocess.run(command, check=True, env=dict(os.environ, LC_ALL="C.UTF-8"))
    set_summary(output, package_code(stage, version, wxs), epoch)


if __name__ == "__main__":
    main()
