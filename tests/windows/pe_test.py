#!/usr/bin/python3
"""The shipping executable's form and resources, read back with pefile.

    pe_test.py <Orbelwick.exe> <icons folder> <generated default_window_icon_data.h>
               [--build-type TYPE]

The size bound holds for the size-optimised release build (--build-type Release or MinSizeRel).
scripts/build-windows prints the size and where the bytes went.
"""

import argparse
import re
import struct
import sys
import unittest
import xml.etree.ElementTree as ElementTree
from pathlib import Path

import pefile

sys.path.insert(0, str(Path(__file__).resolve().parent))
import pngdecode  # noqa: E402

ARGUMENTS = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
ARGUMENTS.add_argument("exe", type=Path)
ARGUMENTS.add_argument("icons", type=Path)
ARGUMENTS.add_argument("icon_header", type=Path)
ARGUMENTS.add_argument("--build-type", default="")
OPTIONS = None

RT_ICON, RT_GROUP_ICON, RT_VERSION, RT_MANIFEST = 3, 14, 16, 24
# The shipping executable, one file with its runtime linked in, stays within this many bytes.
RELEASE_SIZE_BOUND = 1_000_000
SIZE_OPTIMISED_BUILD_TYPES = {"Release", "MinSizeRel"}
EN_US = 1033
ICON_SIZES = {1: 32, 2: 16, 3: 24, 4: 48, 5: 64, 6: 256}
# DLLs Windows itself provides; anything else would have to ship beside the executable.
SYSTEM_DLLS = {"kernel32.dll", "user32.dll", "gdi32.dll", "advapi32.dll", "shell32.dll", "ole32.dll",
               "oleaut32.dll", "comctl32.dll", "dwmapi.dll", "msvcrt.dll", "ws2_32.dll", "bcrypt.dll",
               "uxtheme.dll", "version.dll", "shlwapi.dll", "api-ms-win-crt-runtime-l1-1-0.dll"}


def setUpModule():
    global PE, RESOURCES
    PE = pefile.PE(str(OPTIONS.exe))
    RESOURCES = {}
    for type_entry in PE.DIRECTORY_ENTRY_RESOURCE.entries:
        for name_entry in type_entry.directory.entries:
            for language_entry in name_entry.directory.entries:
                rva, size = language_entry.data.struct.OffsetToData, language_entry.data.struct.Size
                RESOURCES.setdefault((type_entry.id, name_entry.id), []).append(
                    (language_entry.id, PE.get_data(rva, size)))


def resource(kind, ident):
    (language, data), = RESOURCES[(kind, ident)]
    return data


class ExecutableForm(unittest.TestCase):
    def test_pe32_plus_for_x86_64(self):
        self.assertEqual(PE.FILE_HEADER.Machine, 0x8664)
        self.assertEqual(PE.OPTIONAL_HEADER.Magic, 0x20B)

    def test_windows_gui_subsystem_and_versions(self):
        header = PE.OPTIONAL_HEADER
        self.assertEqual(header.Subsystem, 2, "IMAGE_SUBSYSTEM_WINDOWS_GUI: no console window")
        self.assertEqual((header.MajorSubsystemVersion, header.MinorSubsystemVersion), (6, 0))
        self.assertEqual((header.MajorOperatingSystemVersion, header.MinorOperatingSystemVersion), (6, 0))

    def test_image_characteristics(self):
        characteristics = PE.FILE_HEADER.Characteristics
        self.assertTrue(characteristics & 0x0002, "executable image")
        self.assertTrue(characteristics & 0x0020, "large-address aware")
        self.assertFalse(characteristics & 0x2000, "not a DLL")

    def test_dll_characteristics(self):
        flags = PE.OPTIONAL_HEADER.DllCharacteristics
        for bit, name in ((0x0020, "high-entropy ASLR"), (0x0040, "dynamic base"), (0x0100, "NX compatible"),
                          (0x8000, "terminal-server aware")):
            self.assertTrue(flags & bit, name)
        # Dynamic base is only real with relocations to apply.
        self.assertTrue(hasattr(PE, "DIRECTORY_ENTRY_BASERELOC"), "base relocations present")

    def test_main_thread_stack(self):
        self.assertEqual(PE.OPTIONAL_HEADER.SizeOfStackReserve, 0x100000)
        self.assertEqual(PE.OPTIONAL_HEADER.SizeOfStackCommit, 0x1000)

    def test_task_dialog_imported_by_name_from_comctl32(self):
        comctl = [e for e in PE.DIRECTORY_ENTRY_IMPORT if e.dll.decode().lower() == "comctl32.dll"]
        self.assertEqual(len(comctl), 1)
        names = {imp.name: imp.import_by_ordinal for imp in comctl[0].imports}
        self.assertIn(b"TaskDialogIndirect", names)
        self.assertFalse(names[b"TaskDialogIndirect"], "imported by name, not by ordinal")

    def test_runtime_linked_statically(self):
        dlls = {e.dll.decode().lower() for e in PE.DIRECTORY_ENTRY_IMPORT}
        self.assertLessEqual(dlls, SYSTEM_DLLS, "only DLLs that Windows ships")


class ExecutableSize(unittest.TestCase):
    def setUp(self):
        if OPTIONS.build_type not in SIZE_OPTIMISED_BUILD_TYPES:
            self.skipTest(f"sizes are for the size-optimised release build, not {OPTIONS.build_type or 'this one'}")
        self.size = OPTIONS.exe.stat().st_size

    def test_within_the_size_bound(self):
        self.assertLessEqual(self.size, RELEASE_SIZE_BOUND,
                             f"{self.size:,} bytes, {self.size - RELEASE_SIZE_BOUND:,} over the bound")


class ResourceDirectory(unittest.TestCase):
    def test_exactly_the_four_kinds_all_in_english_us(self):
        expected = {(RT_ICON, i) for i in ICON_SIZES} | {(RT_GROUP_ICON, 32512), (RT_VERSION, 1), (RT_MANIFEST, 1)}
        self.assertEqual(set(RESOURCES), expected)
        for key, entries in RESOURCES.items():
            self.assertEqual([language for language, _ in entries], [EN_US], key)


class IconImages(unittest.TestCase):
    def test_each_image_is_a_plain_rgba_png_of_its_size(self):
        for ident, size in ICON_SIZES.items():
            with self.subTest(icon=ident):
                data = resource(RT_ICON, ident)
                self.assertEqual([kind for kind, _ in pngdecode.chunks(data)], ["IHDR", "IDAT", "IEND"])
                self.assertEqual(pngdecode.header(data), (size, size, 8, 6, 0, 0, 0))

    def test_images_show_the_committed_art(self):
        for ident, size in ICON_SIZES.items():
            with self.subTest(icon=ident):
                art = pngdecode.rgba_pixels((OPTIONS.icons / f"{size}x{size}.png").read_bytes())
                self.assertEqual(pngdecode.rgba_pixels(resource(RT_ICON, ident)), art)

    def test_32_pixel_image_is_the_default_window_icon(self):
        constant = bytes(int(b, 16) for b in re.findall(r"0x([0-9a-f]{2}),", OPTIONS.icon_header.read_text()))
        self.assertEqual(len(constant), 4096)
        self.assertEqual(pngdecode.rgba_pixels(resource(RT_ICON, 1)), (32, 32, constant))

    def test_transparent_background(self):
        _, _, pixels = pngdecode.rgba_pixels(resource(RT_ICON, 6))
        self.assertEqual(pixels[3], 0, "top-left corner transparent")


class IconGroup(unittest.TestCase):
    def test_group_32512_lists_the_six_images_in_order(self):
        data = resource(RT_GROUP_ICON, 32512)
        self.assertEqual(len(data), 6 + 14 * 6)
        self.assertEqual(struct.unpack("<HHH", data[:6]), (0, 1, 6))
        for index, (ident, size) in enumerate(ICON_SIZES.items()):
            entry = struct.unpack("<BBBBHHIH", data[6 + 14 * index:20 + 14 * index])
            size_byte = 0 if size == 256 else size
            self.assertEqual(entry, (size_byte, size_byte, 0, 0, 1, 32, len(resource(RT_ICON, ident)), ident))


def version_nodes(data, pos=0):
    """One VS_VERSIONINFO-style node at `pos`: (key, value type, value bytes, children)."""
    length, value_length, value_type = struct.unpack("<HHH", data[pos:pos + 6])
    end = pos + length
    key_end = pos + 6
    while data[key_end:key_end + 2] != b"\0\0":
        key_end += 2
    key = data[pos + 6:key_end].decode("utf-16-le")
    cursor = (key_end + 2 + 3) & ~3
    value_bytes = value_length * 2 if value_type == 1 else value_length
    value = data[cursor:cursor + value_bytes]
    cursor = (cursor + value_bytes + 3) & ~3
    children = []
    while cursor < end:
        child, child_end = version_nodes(data, cursor)
        children.append(child)
        cursor = (child_end + 3) & ~3
    return (key, value_type, value, children), end


class VersionBlock(unittest.TestCase):
    def setUp(self):
        data = resource(RT_VERSION, 1)
        (self.key, self.type, self.fixed, self.children), end = version_nodes(data)
        self.assertEqual(end, len(data))

    def test_fixed_part(self):
        self.assertEqual(self.key, "VS_VERSION_INFO")
        self.assertEqual(self.type, 0)
        self.assertEqual(struct.unpack("<13I", self.fixed), (
            0xFEEF04BD, 0x00010000,
            0x00000001, 0x00000000,  # file version 0.1.0.0
            0x00000001, 0x00000000,  # product version 0.1.0.0
            0x3F, 0, 0x00040004, 1, 0, 0, 0))

    def test_string_table_holds_exactly_the_five_strings_in_order(self):
        self.assertEqual([child[0] for child in self.children], ["StringFileInfo", "VarFileInfo"])
        (table_key, _, _, strings), = self.children[0][3]
        self.assertEqual(table_key, "000004b0")
        self.assertEqual([(k, v.decode("utf-16-le")) for k, t, v, _ in strings], [
            ("CompanyName", "orbelwick\0"),
            ("FileDescription", "Orbelwick\0"),
            ("FileVersion", "0.1.0\0"),
            ("ProductName", "Orbelwick\0"),
            ("ProductVersion", "0.1.0\0"),
        ])
        self.assertTrue(all(t == 1 for _, t, _, _ in strings))

    def test_one_translation_language_neutral_utf16(self):
        (key, value_type, value, children), = self.children[1][3]
        self.assertEqual((key, value_type, children), ("Translation", 0, []))
        self.assertEqual(struct.unpack("<HH", value), (0x0000, 0x04B0))

    def test_pefile_reads_the_same_strings(self):
        strings = {k.decode(): v.decode() for info in PE.FileInfo[0] if info.Key == b"StringFileInfo"
                   for table in info.StringTable for k, v in table.entries.items()}
        self.assertEqual(strings["FileDescription"], "Orbelwick")
        self.assertEqual(strings["ProductName"], "Orbelwick")


class Manifest(unittest.TestCase):
    IDENTITY = [("type", "win32"), ("name", "Microsoft.Windows.Common-Controls"), ("version", "6.0.0.0"),
                ("processorArchitecture", "*"), ("publicKeyToken", "6595b64144ccf1df"), ("language", "*")]

    def setUp(self):
        self.raw = resource(RT_MANIFEST, 1)
        self.text = self.raw.decode("utf-8")

    def test_single_line_utf8_without_declaration(self):
        self.assertFalse(self.raw.startswith(b"\xef\xbb\xbf"))
        self.assertFalse(self.text.lstrip().startswith("<?xml"))
        self.assertNotIn("\n", self.text.rstrip("\n"))

    def test_only_the_common_controls_dependency(self):
        ns = "{urn:schemas-microsoft-com:asm.v1}"
        root = ElementTree.fromstring(self.text)
        self.assertEqual(root.tag, ns + "assembly")
        self.assertEqual(root.attrib, {"manifestVersion": "1.0"})
        self.assertEqual([child.tag for child in root], [ns + "dependency"])
        dependent, = list(root[0])
        self.assertEqual(dependent.tag, ns + "dependentAssembly")
        identity, = list(dependent)
        self.assertEqual(identity.tag, ns + "assemblyIdentity")
        self.assertEqual(list(identity), [])
        self.assertEqual(identity.attrib, dict(self.IDENTITY))

    def test_identity_attributes_in_order(self):
        found = re.findall(r'(\w+)="([^"]*)"', re.search(r"<assemblyIdentity\b[^>]*>", self.text).group(0))
        self.assertEqual(found, self.IDENTITY)


if __name__ == "__main__":
    OPTIONS = ARGUMENTS.parse_args()
    unittest.main(argv=sys.argv[:1], verbosity=2)
