#!/usr/bin/python3
"""The program's WebView2 layer against the test runtime under Wine: the runtime is found
through the registry, gets the data folder and the engine's argument text, serves the start
page through the program's WebResourceRequested handler, carries bridge calls (from the app
origin, from the hosted application, with a forged key), asks for new windows, and finally
closes the window; the program then ends with status 0.

    webview2_test.py <Orbelwick.exe> <test runtime DLL> <start page index.html> <hosted host>
"""

import subprocess
import sys
import unittest
from pathlib import Path

sys.path.insert(0, str(Path(__file__).resolve().parent))
from wine_session import WineSession, wait_for  # noqa: E402

EXE = Path(sys.argv[1]) if len(sys.argv) > 1 else None
RUNTIME_DLL = Path(sys.argv[2]) if len(sys.argv) > 2 else None
START_PAGE = Path(sys.argv[3]) if len(sys.argv) > 3 else None
HOSTED_HOST = sys.argv[4] if len(sys.argv) > 4 else None

APP_ORIGIN = "http://orbelwick.localhost"
ARGUMENTS = "--disable-features=msWebOOUI,msPdfOOUI,msSmartScreenProtection"
ELSEWHERE = "https://example.org/elsewhere"


def read_record(folder):
    """[(name, value)] from the test runtime's record.txt."""
    entries = []
    path = folder / "record.txt"
    if not path.exists():
        return entries
    for line in path.read_text(encoding="utf-8").splitlines():
        name, _, value = line.partition("\t")
        out, i = [], 0
        while i < len(value):
            if value[i] == "\\" and i + 1 < len(value):
                out.append({"n": "\n", "r": "\r", "t": "\t", "\\": "\\"}[value[i + 1]])
                i += 2
            else:
                out.append(value[i])
                i += 1
        entries.append((name, "".join(out)))
    return entries


class WebView2Layer(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.session = WineSession().__enter__()
        hosted_login = f"https://{HOSTED_HOST}/login"
        try:
            cls.folder = cls.session.install_webview2_runtime(RUNTIME_DLL, scenario=[
                f"call {APP_ORIGIN}/index.html plugin:app|name",
                f"call {hosted_login} plugin:app|name",
                f"forged {APP_ORIGIN}/index.html plugin:app|version",
                f"new-window {ELSEWHERE} user",
                "new-window mailto:someone@example.org user",
                f"new-window {APP_ORIGIN}/other.html script",
                "close",
            ])
            process = cls.session.start(EXE)
            try:
                _, cls.stderr = process.communicate(timeout=180)
            except subprocess.TimeoutExpired:
                process.kill()
                process.communicate(timeout=60)
                cls.stderr = b"(did not end)"
            cls.status = process.returncode
            cls.record = read_record(cls.folder)
        except BaseException:
            cls.session.__exit__(None, None, None)
            raise

    @classmethod
    def tearDownClass(cls):
        cls.session.__exit__(None, None, None)

    def values(self, name):
        return [value for key, value in self.record if key == name]

    def test_program_ends_with_0_after_the_window_closes(self):
        self.assertEqual(self.status, 0, self.stderr)
        self.assertEqual(self.values("controller"), ["closed"])

    def test_environment_gets_data_folder_and_arguments_and_no_browser_folder(self):
        self.assertEqual(self.values("browser_executable_folder"), ["(null)"])
        folders = self.values("user_data_folder")
        self.assertEqual(len(folders), 1)
        self.assertTrue(folders[0].lower().endswith("\\appdata\\local\\com.orbelwick.app"), folders[0])
        self.assertEqual(self.values("additional_browser_arguments"), [ARGUMENTS])

    def test_settings(self):
        settings = dict(value.split(" ", 1) for value in self.values("setting"))
        self.assertEqual(settings.get("IsStatusBarEnabled"), "0")
        self.assertEqual(settings.get("IsScriptEnabled"), "1")
        self.assertEqual(settings.get("IsZoomControlEnabled"), "0")
        self.assertEqual(settings.get("IsPinchZoomEnabled"), "0")
        self.assertEqual(settings.get("IsGeneralAutofillEnabled"), "1")
        # The cross build is a release build: no developer tools, no default context menus.
        self.assertEqual(settings.get("AreDevToolsEnabled"), "0")
        self.assertEqual(settings.get("AreDefaultContextMenusEnabled"), "0")
        self.assertNotIn("UserAgent", settings)

    def test_start_page_is_served_from_the_app_origin(self):
        self.assertEqual(self.values("filter"), [f"{APP_ORIGIN}/* 0"])
        # The bridge script is in place before the first navigation.
        names = [name for name, _ in self.record]
        self.assertLess(names.index("script_added"), names.index("navigate"))
        self.assertEqual(self.values("navigate"), [f"{APP_ORIGIN}/index.html"])
        self.assertEqual(self.values("response_status"), ["200"])
        self.assertEqual(self.values("response_reason"), ["OK"])
        self.assertEqual(self.values("response_headers"),
                         [f"Access-Control-Allow-Origin: {APP_ORIGIN}\r\nContent-Type: text/html"])
        self.assertEqual((self.folder / "response-body.bin").read_bytes(), START_PAGE.read_bytes())

    def test_bridge_answers_by_caller_and_drops_a_forged_key(self):
        answers = self.values("answer")
        self.assertEqual(answers, [
            '{"doc":"double-document","id":1,"kind":"answer","ok":true,"payload":"Orbelwick"}',
            '{"doc":"double-document","id":2,"kind":"answer","ok":false,'
            '"payload":"Command plugin:app|name not allowed by ACL"}',
        ])

    def test_new_windows(self):
        handled = dict(value.rsplit(" ", 1) for value in self.values("new_window_handled"))
        self.assertEqual(handled, {ELSEWHERE: "1", "mailto:someone@example.org": "1",
                                   f"{APP_ORIGIN}/other.html": "0"})
        self.assertTrue(wait_for(self.session.opened_urls, 30), "nothing was opened")
        self.assertEqual(self.session.opened_urls(), [ELSEWHERE])

    def test_the_shell_replaces_the_web_views_drop_target(self):
        self.assertEqual(self.values("runtime_drop_target"), ["registered", "released"])


if __name__ == "__main__":
    if HOSTED_HOST is None:
        print(__doc__, file=sys.stderr)
        sys.exit(2)
    unittest.main(argv=sys.argv[:1], verbosity=2)
