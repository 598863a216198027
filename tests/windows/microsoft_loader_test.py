#!/usr/bin/python3
"""Microsoft's own loader as the judge of the test runtime and of the program's declarations.

The Windows suite restores Microsoft's WebView2 SDK package (Microsoft.Web.WebView2, pinned below)
at test time with `dotnet restore` into <cache folder>; nothing of it is kept in the project,
and its header is only read here, never included in the program or the test runtime.

 1. Microsoft's WebView2Loader.dll (x64) is driven under Wine by a small application of ours
    (microsoft_loader_client.exe) against the test runtime, registered only as its installer
    registers it: CreateCoreWebView2EnvironmentWithOptions must find and enter it and give an
    environment; then a controller, a navigation to the app origin, NavigationCompleted, and
    closing. What the loader hands the runtime's entry is compared with what the program hands
    it, and every difference is listed below, matched or explained.
 2. The program's interface declarations (shell/win32/webview2_api.h) are compared with the SDK's
    header: each interface's base and members in slot order, and every interface ID.

Without dotnet or a reachable package source both are skipped, saying so in one line.

    microsoft_loader_test.py <Orbelwick.exe> <test runtime DLL> <microsoft_loader_client.exe>
                             <shell/win32/webview2_api.h> <cache folder>
"""

import re
import shutil
import subprocess
import sys
import unittest
from pathlib import Path

sys.path.insert(0, str(Path(__file__).resolve().parent))
from wine_session import WineSession  # noqa: E402

EXE = Path(sys.argv[1]) if len(sys.argv) > 1 else None
RUNTIME_DLL = Path(sys.argv[2]) if len(sys.argv) > 2 else None
CLIENT = Path(sys.argv[3]) if len(sys.argv) > 3 else None
API_HEADER = Path(sys.argv[4]) if len(sys.argv) > 4 else None
CACHE = Path(sys.argv[5]) if len(sys.argv) > 5 else None

PACKAGE = "Microsoft.Web.WebView2"
VERSION = "1.0.2903.40"
APP_PAGE = "http://orbelwick.localhost/index.html"
RECORD = (r"C:\Program Files (x86)\Microsoft\EdgeWebView\Application\120.0.2210.91\EBWebView\x64"
          r"\record.txt")

# What Microsoft's loader hands the runtime's entry (CreateWebViewEnvironmentWithOptionsInternal)
# for a plain application that passes no folder and no options, against what the program hands
# it, and why each difference is right: name in the test runtime's record -> (the loader's value,
# None when not passed at all; how the program's value ends; why).
DIFFERENCES = {
    "check_running_instance": ("1", "1", "matched: both share a running browser process of the same data folder"),
    "runtime_type": ("0", "0", "matched: both enter an installed (Evergreen) runtime as type 0"),
    # The loader hands on the application's folder, none here, and the runtime then uses its
    # default beside the executable (Microsoft's reference for
    # CreateCoreWebView2EnvironmentWithOptions, userDataFolder), which need not be writable; the
    # program passes its own folder in the user's local application data (or the one IT chose,
    # WEBVIEW2_USER_DATA_FOLDER or the UserDataFolder policy, which the loader reads the same way).
    "user_data_folder": ("(null)", r"\AppData\Local\com.orbelwick.app", "the program's own folder"),
    # The loader hands on the application's options object, none here, so the runtime keeps its
    # defaults; the program passes its own ICoreWebView2EnvironmentOptions with its arguments
    # (README, "The Windows executable")...
    "additional_browser_arguments": ("(no options)", "--disable-features=msWebOOUI,msPdfOOUI,msSmartScreenProtection",
                                     "the program's own options object and arguments"),
    # ... and, as TargetCompatibleBrowserVersion, the oldest runtime it works with, which is what
    # the reference defines the property as ("the version of the WebView2 Runtime binaries
    # required to be compatible with your app").
    "target_compatible_browser_version": (None, "86.0.616.0", "the program's minimum runtime"),
}


def restore_sdk():
    """The package folder, restored with dotnet into the cache; None (with why) without it."""
    folder = CACHE / "packages" / PACKAGE.lower() / VERSION
    if (folder / "build" / "native" / "include" / "WebView2.h").exists():
        return folder, None
    dotnet = shutil.which("dotnet")
    if not dotnet:
        return None, "dotnet is not installed"
    CACHE.mkdir(parents=True, exist_ok=True)
    (CACHE / "restore.csproj").write_text(
        '<Project Sdk="Microsoft.NET.Sdk"><PropertyGroup><TargetFramework>net8.0</TargetFramework>'
        f'</PropertyGroup><ItemGroup><PackageReference Include="{PACKAGE}" Version="{VERSION}" />'
        '</ItemGroup></Project>\n')
    try:
        restored = subprocess.run([dotnet, "restore", str(CACHE / "restore.csproj"), "--packages",
                                   str(CACHE / "packages")], capture_output=True, timeout=300)
    except subprocess.TimeoutExpired:
        return None, "dotnet restore took too long"
    if restored.returncode != 0 or not folder.exists():
        return None, f"dotnet restore of {PACKAGE} {VERSION} failed: {restored.stdout.decode(errors='replace')[-300:]}"
    return folder, None


SDK, WHY = restore_sdk() if CACHE else (None, "no cache folder")


def read_record(path):
    entries = []
    if path.exists():
        for line in path.read_text(encoding="utf-8").splitlines():
            name, _, value = line.partition("\t")
            entries.append((name, value.replace("\\\\", "\\")))
    return entries


@unittest.skipIf(SDK is None, f"Microsoft's WebView2 SDK is not available: {WHY}")
class MicrosoftsLoader(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.session = WineSession().__enter__()
        folder = cls.session.install_webview2_runtime(RUNTIME_DLL, scenario=[])
        program = cls.session.linux_path(r"C:\loader\microsoft_loader_client.exe")
        program.parent.mkdir(parents=True, exist_ok=True)
        shutil.copyfile(CLIENT, program)
        shutil.copyfile(SDK / "build" / "native" / "x64" / "WebView2Loader.dll", program.parent / "WebView2Loader.dll")
        ran = subprocess.run(["wine", str(program), r"C:\loader\WebView2Loader.dll", APP_PAGE], env=cls.session.env,
                             capture_output=True, timeout=240)
        cls.status, cls.lines = ran.returncode, ran.stdout.decode(errors="replace").splitlines()
        cls.loader_record = read_record(folder / "record.txt")
        (folder / "record.txt").unlink(missing_ok=True)
        # The program itself, entered the same way, for what it hands the runtime.
        (folder / "scenario.txt").write_text("close\n")
        alone = cls.session.linux_path(r"C:\alone\Orbelwick.exe")
        alone.parent.mkdir(parents=True, exist_ok=True)
        shutil.copyfile(EXE, alone)
        subprocess.run(["wine", str(alone)], env=cls.session.env, capture_output=True, timeout=240)
        cls.program_record = read_record(folder / "record.txt")

    @classmethod
    def tearDownClass(cls):
        cls.session.__exit__(None, None, None)

    @staticmethod
    def first(record, name):
        return next((value for key, value in record if key == name), None)

    def test_it_enters_the_test_runtime_and_drives_a_web_view_to_the_app_origin(self):
        # A call from another thread fails with RPC_E_WRONG_THREAD, as the runtime's threading
        # model has it; the app origin is served by nobody here, so the navigation fails.
        self.assertEqual(self.lines, ["environment 0x00000000", "controller 0x00000000", "off_thread 0x8001010E",
                                      "navigation_completed 0", "closed"], self.loader_record[-20:])
        self.assertEqual(self.status, 0)
        self.assertEqual(self.first(self.loader_record, "environment_result"), "ok")
        self.assertIn(("navigate", APP_PAGE), self.loader_record)

    def test_what_it_hands_the_runtime_against_what_the_program_hands_it(self):
        for name, (loader, program, why) in DIFFERENCES.items():
            with self.subTest(name=name, why=why):
                self.assertEqual(self.first(self.loader_record, name), loader)
                program_value = self.first(self.program_record, name)
                self.assertTrue(program_value and program_value.endswith(program), program_value)
        # Both go on alike from there: one environment, one web view, the page navigated to.
        for record in (self.loader_record, self.program_record):
            self.assertEqual(self.first(record, "environment_result"), "ok")
            self.assertEqual(self.first(record, "controller_result"), "ok")


def header_interfaces(text):
    """{name: (base, [members in slot order])} from the C++ part of Microsoft's header."""
    interfaces = {}
    for match in re.finditer(r'MIDL_INTERFACE\("[0-9a-fA-F-]+"\)\s*(\w+)\s*:\s*public\s+(\w+)\s*\{(.*?)\n    \};',
                             text, re.S):
        interfaces[match.group(1)] = (match.group(2), re.findall(r"STDMETHODCALLTYPE\s+(\w+)\s*\(", match.group(3)))
    return interfaces


def our_interfaces(text):
    interfaces = {}
    for match in re.finditer(r"^struct (ICoreWebView2\w*) : (\w+) \{(.*?)^\};", text, re.S | re.M):
        members = re.findall(r"STDMETHODCALLTYPE (\w+)\(|ORBELWICK_WEBVIEW2_SLOT\((\w+)\)", match.group(3))
        interfaces[match.group(1)] = (match.group(2), [a or b for a, b in members])
    return interfaces


def guid_text(numbers):
    parts = [int(n, 16) for n in numbers]
    return "%08x-%04x-%04x-%02x%02x-%s" % (parts[0], parts[1], parts[2], parts[3], parts[4],
                                           "".join("%02x" % p for p in parts[5:]))


def words_in_order(words, name):
    at = 0
    for word in words:
        at = name.find(word, at)
        if at < 0:
            return False
        at += len(word)
    return True


@unittest.skipIf(SDK is None, f"Microsoft's WebView2 SDK is not available: {WHY}")
class DeclarationsAgainstTheSdksHeader(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.header = (SDK / "build" / "native" / "include" / "WebView2.h").read_text(encoding="utf-8", errors="replace")
        cls.ours = API_HEADER.read_text(encoding="utf-8")

    def test_every_interface_has_its_base_and_its_members_in_slot_order(self):
        theirs = header_interfaces(self.header)
        ours = our_interfaces(self.ours)
        self.assertGreater(len(ours), 90)
        for name, (base, members) in ours.items():
            with self.subTest(interface=name):
                self.assertTrue(name in theirs, "no such interface in the SDK")
                self.assertEqual((base, members), theirs[name])

    def test_every_interface_id_is_the_one_of_the_interface_it_is_named_for(self):
        ids = {}
        for match in re.finditer(r"const IID IID_(\w+) = \{([^;]*)\};", self.header):
            ids[guid_text(re.findall(r"0x[0-9a-fA-F]+", match.group(2)))] = match.group(1)
        ours = re.findall(r"inline constexpr GUID iid_(\w+)\s*=\s*\{([^;]*)\};", self.ours)
        self.assertGreater(len(ours), 60)
        for name, numbers in ours:
            with self.subTest(iid=name):
                interface = ids.get(guid_text(re.findall(r"0x[0-9a-fA-F]+", numbers)))
                self.assertIsNotNone(interface, "no interface of the SDK has this ID")
                # iid_<words> names the interface whose name holds those words in that order
                # ("webview22" is ICoreWebView2_22, "webview" ICoreWebView2 itself).
                theirs = interface.lower().removeprefix("icorewebview2").replace("_", "")
                words = name.removeprefix("webview").split("_")
                if words == [""] or words[0].isdigit():
                    self.assertEqual(theirs, "".join(words), interface)
                else:
                    self.assertTrue(words_in_order(words, theirs), interface)


if __name__ == "__main__":
    if CACHE is None:
        print(__doc__, file=sys.stderr)
        sys.exit(2)
    if SDK is None:
        print(f"microsoft_loader_test.py: skipped, Microsoft's WebView2 SDK is not available: {WHY}")
    unittest.main(argv=sys.argv[:1], verbosity=2)
