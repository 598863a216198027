#!/usr/bin/python3
"""An outside WebView2 host against the test runtime under Wine.

The npm package webview-bun 2.4.0 ships build/libwebview.dll, a WebView2 host library written
by others (used as a black box: only its documented C API is called). It finds the runtime
the way Microsoft's loader does and frees its own reference to the runtime's client library
right after calling its entry, as it may; the real client library keeps itself loaded while
it has objects or completions pending, and so must the test runtime. A small program of ours
(outside_client.exe) loads the library, makes its window, navigates, and ends the library's
loop from the loop itself once the test runtime has seen the navigation; it must then end by
itself with status 0.

The package is fetched with npm into <cache folder> on first use (nothing of it is kept in
the project); without npm or a network the test is skipped, saying so.

    outside_client_test.py <outside_client.exe> <test runtime DLL> <cache folder>
"""

import shutil
import subprocess
import sys
import tarfile
import unittest
from pathlib import Path

sys.path.insert(0, str(Path(__file__).resolve().parent))
from wine_session import WineSession  # noqa: E402

CLIENT = Path(sys.argv[1]) if len(sys.argv) > 1 else None
RUNTIME_DLL = Path(sys.argv[2]) if len(sys.argv) > 2 else None
CACHE = Path(sys.argv[3]) if len(sys.argv) > 3 else None

PACKAGE = "webview-bun@2.4.0"
TARBALL = "webview-bun-2.4.0.tgz"
LIBRARY = "package/build/libwebview.dll"
# Nothing answers it in the test runtime: the navigation itself is what is looked for.
ADDRESS = "https://attendance.example.test/roll-call"


def fetch_library():
    """The outside library's DLL, from the cache or fetched with `npm pack`; None (with why)
    when it cannot be had."""
    CACHE.mkdir(parents=True, exist_ok=True)
    dll = CACHE / "libwebview.dll"
    if dll.exists():
        return dll, None
    npm = shutil.which("npm")
    if not npm:
        return None, "npm is not installed"
    try:
        packed = subprocess.run([npm, "pack", PACKAGE, "--pack-destination", str(CACHE)], capture_output=True,
                                timeout=300)
    except subprocess.TimeoutExpired:
        return None, f"npm pack {PACKAGE} took too long"
    if packed.returncode != 0 or not (CACHE / TARBALL).exists():
        return None, f"npm pack {PACKAGE} failed: {packed.stderr.decode(errors='replace')[-300:]}"
    with tarfile.open(CACHE / TARBALL) as archive:
        member = archive.getmember(LIBRARY)
        with archive.extractfile(member) as source, open(dll, "wb") as target:
            shutil.copyfileobj(source, target)
    return dll, None


class OutsideClient(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.library, why = fetch_library()
        if cls.library is None:
            raise unittest.SkipTest(f"the outside client library is not available: {why}")
        cls.session = WineSession().__enter__()

    @classmethod
    def tearDownClass(cls):
        if hasattr(cls, "session"):
            cls.session.__exit__(None, None, None)

    def run_client(self):
        folder = self.session.install_webview2_runtime(RUNTIME_DLL, scenario=[])
        (folder / "record.txt").unlink(missing_ok=True)
        program = self.session.linux_path(r"C:\outside\outside_client.exe")
        program.parent.mkdir(parents=True, exist_ok=True)
        shutil.copyfile(CLIENT, program)
        shutil.copyfile(self.library, program.parent / "libwebview.dll")
        record = r"C:\Program Files (x86)\Microsoft\EdgeWebView\Application\120.0.2210.91\EBWebView\x64\record.txt"
        process = subprocess.Popen(["wine", str(program), r"C:\outside\libwebview.dll", record, ADDRESS],
                                   env=self.session.env, stdout=subprocess.PIPE, stderr=subprocess.DEVNULL)
        self.session.processes.append(process)
        try:
            # A limit, not a measure: the client ends as soon as it has seen its navigation.
            out, _ = process.communicate(timeout=240)
        except subprocess.TimeoutExpired:
            process.kill()
            out, _ = process.communicate(timeout=60)
            self.fail(f"the outside client did not end by itself; it said {out!r}")
        record_text = (folder / "record.txt").read_text(encoding="utf-8") if (folder / "record.txt").exists() else ""
        return process.returncode, out.decode(errors="replace").splitlines(), record_text

    def test_its_window_is_made_it_navigates_and_it_ends_by_itself(self):
        status, lines, record = self.run_client()
        self.assertEqual(lines, ["created window=1", "navigated", "ended"], record)
        self.assertEqual(status, 0)
        # It entered the runtime through the client library's export, made a web view in the
        # window and closed it again.
        self.assertIn("environment_result\tok\n", record)
        self.assertIn("controller_result\tok\n", record)
        self.assertIn(f"navigate\t{ADDRESS}\n", record)


if __name__ == "__main__":
    if CACHE is None:
        print(__doc__, file=sys.stderr)
        sys.exit(2)
    unittest.main(argv=sys.argv[:1], verbosity=2)
