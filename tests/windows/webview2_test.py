#!/usr/bin/python3
"""The program's WebView2 layer against the test runtime under Wine.

The executable is copied alone into an empty folder and the test runtime is registered only
as the real runtime's installer registers it (EdgeUpdate's Clients "pv" and ClientState
"EBWebView", machine-wide). The program must find it there, enter it through the client
library's own export with an installed runtime's arguments, and then: survive a failed
environment and a failed web view once each, serve the start page, answer the bridge and
the `window` and `webview` queries, host app-origin popups in web views of its own (which
their page's window.close() closes, unlike the main window), cancel certificate errors with
its own page, ask about devices only for the hosted origin, save downloads under safe unique
names (an interrupted one leaves no empty file behind) and tell how each ended in a notice of its
own that the keyboard and a screen reader reach, give the page the keyboard again when
its window is activated, close the web views before their windows and end with status 0. Runs that fail
at start-up (the bridge script refused, the data folder in use) end with status 101.

As a desktop program: the window shows the loading screen's colour until the first site
page, takes its keys (reload, print, history, close) from the runtime, shows its own context
menu and its own dialogs (in Arabic for an Arabic user), and asks the page before it closes:
"Stay" keeps it, "Leave" and a page that never answers end with status 0; a reload while the
service is down asks the leave prompt once and goes on to the program's own page. When the runtime's
processes fail, the page comes back by itself, a crash loop ends on the program's own page, and a
browser process that exits is replaced by a new environment and web view in the same window.
Screenshots go to the artifacts folder.

    webview2_test.py <Orbelwick.exe> <test runtime DLL> <start page index.html> <hosted host>
                     [<artifacts folder> [only:<Class>,… | except:<Class>,…]]

The last argument runs some of the scenario classes (CTest runs the file in two parts, each
within its time limit, every class in one of them).
"""

import json
import shutil
import subprocess
import sys
import time
import unittest
from pathlib import Path

import pefile

sys.path.insert(0, str(Path(__file__).resolve().parent))
sys.path.insert(1, str(Path(__file__).resolve().parent.parent / "e2e"))
from wine_session import WineSession, wait_for  # noqa: E402
from x11 import request_close  # noqa: E402  (shared with the GTK end-to-end tests)

EXE = Path(sys.argv[1]) if len(sys.argv) > 1 else None
RUNTIME_DLL = Path(sys.argv[2]) if len(sys.argv) > 2 else None
START_PAGE = Path(sys.argv[3]) if len(sys.argv) > 3 else None
HOSTED_HOST = sys.argv[4] if len(sys.argv) > 4 else None
ARTIFACTS = Path(sys.argv[5]) if len(sys.argv) > 5 else Path(".")

APP_ORIGIN = "http://orbelwick.localhost"
APP_PAGE = f"{APP_ORIGIN}/index.html"
HOSTED = f"https://{HOSTED_HOST}"
ARGUMENTS = "--disable-features=msWebOOUI,msPdfOOUI,msSmartScreenProtection"
ELSEWHERE = "https://example.org/elsewhere"
# A port on which some other program might listen on loopback.
LOOPBACK_PORT = 8123
LOOPBACK = f"http://orbelwick.localhost:{LOOPBACK_PORT}/"


def loopback_by_name():
    """A name of no loopback spelling that this machine's resolver leads to loopback (its own
    host name, where the hosts file names it 127.0.x.1), or None."""
    import socket
    name = socket.gethostname()
    try:
        address = socket.gethostbyname(name)
    except OSError:
        return None
    return name if address.startswith("127.") and "." in address and not name.endswith("localhost") else None


LOOP_NAME = loopback_by_name()
# How long a page may take to answer a close request (shell/desktop/close_request.h).
page_close_answer_limit_s = 3
ALONE = r"C:\alone\Orbelwick.exe"
# The oldest runtime the program works with, also the oldest it enters.
TARGET_VERSION = "86.0.616.0"

# The `window` (28) and `webview` (4) commands granted to the start page, each with the
# arguments it is called with and a check of its answer (True: the value; False: the error).
WINDOW_QUERIES = [
    ("activity_name", None, False, lambda v: v == "activity_name is not supported on this platform"),
    ("available_monitors", None, True, lambda v: isinstance(v, list) and len(v) == 1
        and v[0]["size"] == {"width": 1280, "height": 800}),
    ("current_monitor", None, True, lambda v: v["size"] == {"width": 1280, "height": 800}
        and v["position"] == {"x": 0, "y": 0} and v["scaleFactor"] == 1.0 and isinstance(v["name"], str)
        and set(v["workArea"]) == {"position", "size"}),
    ("cursor_position", None, True, lambda v: set(v) == {"x", "y"}),
    ("get_all_windows", None, True, lambda v: v == ["main"]),
    ("inner_position", None, True, lambda v: set(v) == {"x", "y"}),
    ("inner_size", None, True, lambda v: v == {"width": 800, "height": 600}),
    ("is_always_on_top", None, True, lambda v: v is False),
    ("is_closable", None, True, lambda v: v is True),
    ("is_decorated", None, True, lambda v: v is True),
    ("is_enabled", None, True, lambda v: v is True),
    ("is_focused", None, True, lambda v: isinstance(v, bool)),
    ("is_fullscreen", None, True, lambda v: v is False),
    ("is_maximizable", None, True, lambda v: v is True),
    ("is_maximized", None, True, lambda v: v is False),
    ("is_minimizable", None, True, lambda v: v is True),
    ("is_minimized", None, True, lambda v: v is False),
    ("is_resizable", None, True, lambda v: v is True),
    ("is_visible", None, True, lambda v: v is True),
    ("monitor_from_point", {"x": 10, "y": 10}, True, lambda v: v["size"] == {"width": 1280, "height": 800}),
    ("outer_position", None, True, lambda v: set(v) == {"x", "y"}),
    ("outer_size", None, True, lambda v: v["width"] >= 800 and v["height"] >= 600),
    ("primary_monitor", None, True, lambda v: v["size"] == {"width": 1280, "height": 800}),
    ("scale_factor", None, True, lambda v: v == 1.0),
    ("scene_identifier", None, False, lambda v: v == "scene_identifier is not supported on this platform"),
    ("theme", None, True, lambda v: v in ("light", "dark")),
    ("title", None, True, lambda v: v == "Orbelwick"),
]
WEBVIEW_QUERIES = [
    ("get_all_webviews", None, True, lambda v: v == [{"label": "main", "windowLabel": "main"}]),
    ("internal_toggle_devtools", None, False,
     lambda v: v == "developer tools are not enabled in web view `main`"),
    ("webview_position", None, True, lambda v: v == {"x": 0, "y": 0}),
    ("webview_size", None, True, lambda v: v == {"width": 800, "height": 600}),
]
# Edge cases of the same groups.
MORE_QUERIES = [
    ("window", "monitor_from_point", {"x": -100000, "y": -100000}, True, lambda v: v is None),
    ("window", "monitor_from_point", {"x": "left"}, False,
     lambda v: v == "invalid arguments of command plugin:window|monitor_from_point: expected numbers `x` and `y`"),
    ("window", "title", {"label": "nope"}, False, lambda v: v == "window `nope` not found"),
    # Last: it changes the window.
    ("window", "internal_toggle_maximize", None, True, lambda v: v is None),
    ("window", "is_maximized", None, True, lambda v: v is True),
]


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


def setUpModule():
    global SESSION
    SESSION = WineSession().__enter__()
    alone = SESSION.linux_path(ALONE)
    alone.parent.mkdir(parents=True, exist_ok=True)
    shutil.copyfile(EXE, alone)


def tearDownModule():
    SESSION.__exit__(None, None, None)


def private_downloads_folder(session):
    """The prefix's Downloads folder, made a folder of its own (Wine links it to the Linux
    home folder, which a test must not write to)."""
    downloads = session.linux_path(rf"C:\users\{session.user()}\Downloads")
    if downloads.is_symlink():
        downloads.unlink()
    downloads.mkdir(parents=True, exist_ok=True)
    return downloads


def window_state_file():
    """Where the program keeps its windows' size, place and maximized state."""
    return SESSION.linux_path(rf"C:\users\{SESSION.user()}\AppData\Local\com.orbelwick.app\window-state")


def permission_record_file():
    """Where the program keeps the user's answers to sites' permission questions."""
    return SESSION.linux_path(rf"C:\users\{SESSION.user()}\AppData\Local\com.orbelwick.app\permissions")


def run_program(scenario, exe=ALONE, during=None, timeout=240, shell_prefix=None, keep_window_state=False):
    """Registers the test runtime with `scenario`, runs the program and returns (status,
    standard error, record, runtime folder). `during(folder)` runs while the program does;
    `shell_prefix` goes before the program's command line (environment settings). Each run
    starts as the first start does, with the window as its record says and no permission
    answers, unless `keep_window_state` keeps what an earlier run left (a window left
    maximized would come back maximized)."""
    if not keep_window_state:
        window_state_file().unlink(missing_ok=True)
        permission_record_file().unlink(missing_ok=True)
    folder = SESSION.install_webview2_runtime(RUNTIME_DLL, scenario=scenario)
    for leftover in ("record.txt", "response-body.bin", "string-page.html"):
        (folder / leftover).unlink(missing_ok=True)
    for leftover in [*folder.glob("go-*"), *folder.glob("string-page-*.html")]:
        leftover.unlink()
    process = SESSION.start(exe, shell_prefix=shell_prefix)
    try:
        if during:
            during(folder)
        _, stderr = process.communicate(timeout=timeout)
    except BaseException:
        process.kill()
        process.communicate(timeout=60)
        # What the runtime saw last says where the run stopped.
        tail = "".join(f"  {name} {value}\n" for name, value in read_record(folder)[-40:])
        print(f"the program's run was cut short; the test runtime's record ends:\n{tail}", file=sys.stderr)
        raise
    return process.returncode, stderr, read_record(folder), folder


def record_contains(folder, name, value=None):
    return any(n == name and (value is None or v == value) for n, v in read_record(folder))


class WebView2Layer(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        # Nothing but the program in its folder.
        assert [p.name for p in SESSION.linux_path(ALONE).parent.iterdir()] == ["Orbelwick.exe"]
        cls.downloads = private_downloads_folder(SESSION)
        (cls.downloads / "notes.txt").write_text("mine\n")
        (cls.downloads / "empty.txt").write_text("")

        cls.calls = [("app", "name", None, APP_PAGE), ("app", "name", None, f"{HOSTED}/login"),
                     ("window", "title", None, f"{HOSTED}/login")]
        cls.calls += [("window", c, a, APP_PAGE) for c, a, _, _ in WINDOW_QUERIES]
        cls.calls += [("webview", c, a, APP_PAGE) for c, a, _, _ in WEBVIEW_QUERIES]
        cls.calls += [(g, c, a, APP_PAGE) for g, c, a, _, _ in MORE_QUERIES]
        steps = ["option environment-fails-once fail", "option controller-fails-once fail"]
        for group, command, args, page in cls.calls:
            steps.append(f"call {page} plugin:{group}|{command}" + (f" {json.dumps(args)}" if args else ""))
        steps += [
            f"forged {APP_PAGE} plugin:app|version",
            f"new-window {ELSEWHERE} user",
            "new-window mailto:someone@example.org user",
            f"new-window {HOSTED}/report script",
            f"new-window {APP_ORIGIN}/other.html user",
            # window.close() in the popup closes it; in the main window (one history entry, so
            # the runtime asks too) it does not.
            "until popup_loaded",
            "script-close main",
            "script-close popup",
            "until controller",
            f"certificate-error {HOSTED}/login navigation",
            "certificate-error https://cdn.example/library.js resource",
            # The hosted application's own downloads.
            f"page {HOSTED}/files",
            "download report.pdf",
            "download report.pdf",
            "download notes.txt",
            "download ..hidden.txt",
            "download lost.pdf interrupted network 0",
            "download empty.txt interrupted network 0",
            "download partial.pdf interrupted file 10",
            f"page {APP_PAGE}",
            f"permission {HOSTED} camera",
            f"page {HOSTED}/login",
            f"permission {HOSTED} camera",
            "wait go-allowed",
            f"permission {HOSTED} camera",
            "permission https://evil.example camera",
            f"permission {HOSTED} clipboard",
            f"permission {HOSTED} geolocation",
            "wait go-denied",
            "wait go-activated",
            "repeat-completions",
            "close",
        ]
        cls.dialogs = []
        cls.focus_before = cls.focus_with_other = cls.focus_after = None
        cls.status, cls.stderr, cls.record, cls.folder = run_program(steps, during=cls.interact)

    @classmethod
    def answer_dialog(cls, key):
        dialog = wait_for(program_dialogs, 60)
        if not dialog:
            return
        cls.dialogs.append(dialog[0])
        wait_for(lambda: False, 0.5)
        SESSION.x("xdotool", "windowfocus", "--sync", str(dialog[0]))
        SESSION.x("xdotool", "key", key)
        wait_for(lambda: not program_dialogs(), 30)

    @classmethod
    def interact(cls, folder):
        """The user's part: answers the device dialogs (Allow for the camera, Deny for the
        location), then switches to another program and back."""
        wait_for(lambda: record_contains(folder, "waiting", "go-allowed"), 180)
        cls.answer_dialog("alt+a")
        wait_for(lambda: record_contains(folder, "permission", f"{HOSTED} camera allow"), 30)
        (folder / "go-allowed").write_text("")
        wait_for(lambda: record_contains(folder, "waiting", "go-denied"), 60)
        cls.answer_dialog("alt+d")
        wait_for(lambda: record_contains(folder, "permission", f"{HOSTED} geolocation deny"), 30)
        (folder / "go-denied").write_text("")

        # Another program takes the foreground; closing it gives it back to ours (WM_ACTIVATE).
        wait_for(lambda: record_contains(folder, "waiting", "go-activated"), 60)
        focus_count = lambda: sum(1 for name, _ in read_record(folder) if name == "move_focus")  # noqa: E731
        cls.focus_before = focus_count()
        other = SESSION.start("notepad", stderr=subprocess.DEVNULL)
        notepad = wait_for(lambda: SESSION.windows_named("Notepad"), 60)
        wait_for(lambda: False, 2)
        cls.focus_with_other = focus_count()
        if notepad:
            request_close(SESSION.display, notepad[0])
        other.wait(60)
        wait_for(lambda: focus_count() > cls.focus_with_other, 30)
        cls.focus_after = focus_count()
        (folder / "go-activated").write_text("")

    def values(self, name):
        return [value for key, value in self.record if key == name]

    def answers(self):
        """Call id -> (ok, payload)."""
        result = {}
        for text in self.values("answer"):
            message = json.loads(text)
            result[message["id"]] = (message["ok"], message["payload"])
        return result

    def test_program_ends_with_0_after_its_windows_close_web_views_first(self):
        self.assertEqual(self.status, 0, self.stderr)
        self.assertEqual(self.stderr, b"")
        # The main window's web view and the popup's, each closed before its window went.
        self.assertEqual(self.values("controller"), ["closed with its window"] * 2)

    def test_a_page_closes_the_window_it_was_opened_in_never_the_main_window(self):
        self.assertEqual(self.values("window_close"), ["requested"])
        self.assertEqual(self.values("popup_window_close"), ["requested"])
        # The popup asked its page's leave handler and went at once; the main window stayed
        # until the user closed it at the end.
        closed = [i for i, entry in enumerate(self.record) if entry == ("controller", "closed with its window")]
        popup_closing = self.record.index(("popup_navigation_cancelled", f"{APP_ORIGIN}/closing new-document"))
        self.assertLess(popup_closing, closed[0])
        self.assertLess(closed[0], self.record.index(("step", "close")), "the popup went before the last step")
        self.assertGreater(closed[1], self.record.index(("step", "close")), "the main window stayed")

    def test_runtime_entered_as_an_installed_runtime_with_data_folder_and_arguments(self):
        # Three environments: the first failed and was made again; the first web view failed
        # and was made again in a new one.
        self.assertEqual(self.values("environment_attempt"), ["1", "2", "3"])
        self.assertEqual(self.values("environment_result"), ["0x80004005", "ok", "ok"])
        self.assertEqual(self.values("controller_result")[:2], ["0x80004005", "ok"])
        self.assertEqual(set(self.values("runtime_type")), {"0"})
        self.assertEqual(set(self.values("check_running_instance")), {"1"})
        folders = set(self.values("user_data_folder"))
        self.assertEqual(len(folders), 1)
        self.assertTrue(folders.pop().lower().endswith("\\appdata\\local\\com.orbelwick.app"))
        self.assertEqual(set(self.values("additional_browser_arguments")), {ARGUMENTS})
        self.assertEqual(set(self.values("target_compatible_browser_version")), {TARGET_VERSION})

    def test_settings(self):
        settings = dict(value.split(" ", 1) for value in self.values("setting"))
        self.assertEqual(settings.get("IsStatusBarEnabled"), "0")
        self.assertEqual(settings.get("IsScriptEnabled"), "1")
        self.assertEqual(settings.get("IsZoomControlEnabled"), "0")
        self.assertEqual(settings.get("IsPinchZoomEnabled"), "0")
        self.assertEqual(settings.get("IsGeneralAutofillEnabled"), "1")
        # The cross build is a release build: no developer tools; the default context menus on
        # because the program's own menu takes them over (ContextMenuRequested), set with the
        # other settings before a page's window is handed over, and once more as the menu
        # takes over (both web views).
        self.assertEqual(settings.get("AreDevToolsEnabled"), "0")
        menus = [value for value in self.values("setting") if value.startswith("AreDefaultContextMenusEnabled ")]
        self.assertEqual([value[-1] for value in menus], ["1", "1", "1", "1"])
        # The program's own dialogs instead of the runtime's.
        self.assertEqual(settings.get("AreDefaultScriptDialogsEnabled"), "0")
        self.assertNotIn("UserAgent", settings)
        # Only the program's own page for a failed load, in every web view.
        error_pages = [value for value in self.values("setting") if value.startswith("IsBuiltInErrorPageEnabled ")]
        self.assertEqual(error_pages, ["IsBuiltInErrorPageEnabled 0"] * 2)

    def test_start_page_is_served_from_the_app_origin(self):
        # The app origin is served; documents and other requests are only noted (downloads).
        # The app origin for every kind of resource and the requests that may be downloads, from
        # the page and its frames (ICoreWebView2_22); no document filter.
        self.assertEqual(self.values("filter"), [f"{APP_ORIGIN}/* 0 sources 1", "* 16 sources 1"])
        # The bridge script is in place before the first navigation.
        names = [name for name, _ in self.record]
        self.assertLess(names.index("script_added"), names.index("navigate"))
        # Then each web view (the main window's and the popup's) asks its page whether it may
        # go before its window closes.
        self.assertEqual(self.values("navigate"), [APP_PAGE, f"{APP_ORIGIN}/closing"])
        self.assertEqual(self.values("popup_navigate"), [f"{APP_ORIGIN}/closing"])
        self.assertEqual(self.values("response_status"), ["200"])
        self.assertEqual(self.values("response_reason"), ["OK"])
        self.assertEqual(self.values("response_headers"),
                         [f"Access-Control-Allow-Origin: {APP_ORIGIN}\r\nContent-Type: text/html"])
        self.assertEqual((self.folder / "response-body.bin").read_bytes(), START_PAGE.read_bytes())

    def test_bridge_answers_by_caller_and_drops_a_forged_key(self):
        answers = self.answers()
        self.assertEqual(answers[1], (True, "Orbelwick"))
        self.assertEqual(answers[2], (False, "Command plugin:app|name not allowed by ACL"))
        self.assertEqual(answers[3], (False, "Command plugin:window|title not allowed by ACL"))
        # The forged call (the one after the last query) gets no answer at all.
        self.assertEqual(len(answers), len(self.calls))

    def test_window_and_webview_queries_are_answered_from_the_real_window(self):
        asked = {(group, command) for group, command, _, page in self.calls if page == APP_PAGE}
        self.assertEqual(len({c for g, c in asked if g == "window"}), 28, "every granted window query")
        self.assertEqual(len({c for g, c in asked if g == "webview"}), 4, "every granted webview query")
        answers = self.answers()
        checks = [("window", c, a, ok, check) for c, a, ok, check in WINDOW_QUERIES]
        checks += [("webview", c, a, ok, check) for c, a, ok, check in WEBVIEW_QUERIES]
        checks += MORE_QUERIES
        for index, (group, command, args, ok, check) in enumerate(checks, start=4):
            with self.subTest(command=f"{group}|{command}", args=args):
                self.assertIn(index, answers)
                got_ok, payload = answers[index]
                self.assertNotIn("not supported by this shell", json.dumps(payload))
                self.assertEqual(got_ok, ok, payload)
                self.assertTrue(check(payload), payload)

    def test_new_windows(self):
        outcomes = dict(value.rsplit(" ", 1) for value in self.values("new_window"))
        self.assertEqual(outcomes, {
            ELSEWHERE: "refused",
            "mailto:someone@example.org": "refused",
            # A popup that no gesture of the user's asked for opens nowhere.
            f"{HOSTED}/report": "refused",
            # The app origin is never left to the runtime: a web view of ours takes it.
            f"{APP_ORIGIN}/other.html": "hosted",
        })
        self.assertTrue(wait_for(SESSION.opened_urls, 30), "nothing was opened")
        self.assertEqual(SESSION.opened_urls(), [ELSEWHERE])

    def test_app_origin_popup_has_the_filter_bridge_and_settings(self):
        # The filter is added after the web view took the request (which replaces its
        # contents), the bridge before; the page is then served from the asset table.
        self.assertEqual(self.values("popup_filter"), [f"{APP_ORIGIN}/* 0 sources 1", "* 16 sources 1"])
        self.assertEqual(self.values("popup_loaded"), [f"{APP_ORIGIN}/other.html 200 scripts=1"])
        self.assertEqual(self.values("new_window_refused_web_view"), [])
        self.assertEqual(self.values("setting").count("IsStatusBarEnabled 0"), 2)

    def test_certificate_errors_are_cancelled_with_our_page_for_the_page_itself(self):
        self.assertEqual(self.values("certificate_error"), [
            f"{HOSTED}/login cancel",
            "https://cdn.example/library.js cancel",
        ])
        # Only the page that failed is replaced, once, by our own page naming it.
        self.assertEqual(len(self.values("navigate_to_string")), 1)
        page = (self.folder / "string-page.html").read_text(encoding="utf-8")
        self.assertIn("Connection not secure", page)
        self.assertIn(f"<code>{HOSTED}/login</code>", page)
        self.assertIn("could not be verified", page)

    def test_devices_are_asked_only_for_the_hosted_origin_and_answers_are_kept(self):
        self.assertEqual(self.values("permission"), [
            # The start page is not the hosted application.
            f"{HOSTED} camera deny",
            # The hosted page asks: the user allows in our dialog ...
            f"{HOSTED} camera allow",
            # ... and is not asked again.
            f"{HOSTED} camera allow",
            # Another site, or anything but a device, is refused without a dialog.
            "https://evil.example camera deny",
            f"{HOSTED} clipboard deny",
            f"{HOSTED} geolocation deny",
        ])
        self.assertEqual(len(self.dialogs), 2, "one dialog for the camera, one for the location")

    def test_downloads_are_saved_under_safe_unique_names(self):
        folder = f"C:\\users\\{SESSION.user()}\\Downloads\\"
        self.assertEqual(self.values("download"), [
            f"saved {folder}report.pdf",
            f"saved {folder}report (1).pdf",
            f"saved {folder}notes (1).txt",
            f"saved {folder}hidden.txt",
            # NETWORK_FAILED before anything arrived; FILE_FAILED after ten bytes.
            f"interrupted {folder}lost.pdf 12",
            f"interrupted {folder}empty (1).txt 12",
            f"interrupted {folder}partial.pdf 1",
        ])
        self.assertEqual((self.downloads / "notes.txt").read_text(), "mine\n", "an existing file is kept")
        self.assertEqual((self.downloads / "report (1).pdf").read_text(), "downloaded by the test runtime\n")

    def test_an_interrupted_download_leaves_no_empty_file_of_ours(self):
        self.assertFalse((self.downloads / "lost.pdf").exists())
        self.assertFalse((self.downloads / "empty (1).txt").exists())
        # The user's own empty file of that name is not the program's to remove.
        self.assertEqual((self.downloads / "empty.txt").read_text(), "")
        # What the runtime wrote before the interruption is kept.
        self.assertEqual((self.downloads / "partial.pdf").read_text(), "downloaded")

    def test_the_page_gets_the_keyboard_again_when_its_window_is_activated(self):
        self.assertIsNotNone(self.focus_after, "the activation step did not run")
        self.assertEqual(self.focus_with_other, self.focus_before, "no focus move while another program is active")
        self.assertEqual(self.focus_after, self.focus_before + 1)
        self.assertEqual(set(self.values("move_focus")), {"0"}, "MoveFocus(PROGRAMMATIC)")

    def test_late_creation_reports_change_nothing(self):
        # The completions called again with failures after the window was up: still status 0
        # (above) and no report.
        self.assertIn("repeat-completions", self.values("step"))
        self.assertNotIn(b"Failed to setup app", self.stderr)

    def test_the_shell_replaces_the_web_views_drop_target(self):
        drop_targets = self.values("runtime_drop_target")
        self.assertGreaterEqual(drop_targets.count("registered"), 2)
        self.assertEqual(drop_targets.count("registered"), drop_targets.count("released"))


def answers_of(record):
    """The messages the program posted to its pages, parsed."""
    return [json.loads(value) for name, value in record if name == "answer"]


class NavigationGuard(unittest.TestCase):
    """Where the web view may go: the hosted page tries to reach a loopback service every way a
    page can (the app origin's name on another port, loopback addresses, a frame, a window, a
    redirect of the hosted site) and is refused each time before any request goes out; history
    never leads back onto the start page; a new document drops the listeners of the earlier
    ones; bridge messages beyond the bounds are dropped."""

    @classmethod
    def setUpClass(cls):
        cls.steps = [
            f"network {HOSTED}/login http:200",
            f"network {HOSTED}/dashboard http:200",
            f"network {HOSTED}/frame http:200",
            f"network {HOSTED}/bounce redirect:http://127.0.0.1:{LOOPBACK_PORT}/",
            # A listener of the start page hears its event until another document commits.
            f'call {APP_PAGE} plugin:event|listen {{"event":"ping","handler":7}}',
            f'call {APP_PAGE} plugin:event|emit {{"event":"ping","payload":"first document"}}',
            f"location {APP_PAGE}",
            f'call {APP_PAGE} plugin:event|emit {{"event":"ping","payload":"second document"}}',
            # The start page goes on to the hosted login, whose page then tries loopback.
            f"location {HOSTED}/login",
            f"location {LOOPBACK}",
            f"location http://127.0.0.1:{LOOPBACK_PORT}/",
            f"location http://[::1]:{LOOPBACK_PORT}/",
            "location http://localhost/",
            "location https://orbelwick.localhost/",
            f"frame {LOOPBACK}frame",
            f"frame {HOSTED}/frame",
            f"new-window {LOOPBACK}popup script",
            f"location {HOSTED}/bounce",
            # Back from the first hosted page would land on the start page; within the site
            # history works both ways.
            "back",
            f"location {HOSTED}/dashboard",
            "back",
            "forward",
            # Bridge messages beyond the bounds, then an ordinary call.
            f"deep-call {APP_PAGE} 100000",
            f"long-call {APP_PAGE} {1024 * 1024 + 1}",
            f"call {APP_PAGE} plugin:app|name",
            # Another site's calls only ever get a refusal, and are kept short: one that fits in
            # 4 KiB is answered, a longer one dropped unread.
            f"long-call {HOSTED}/login 3900",
            f"long-call {HOSTED}/login 4000",
            # A name that leads to loopback is refused as loopback spelt out is.
            *([f"location http://{LOOP_NAME}:{LOOPBACK_PORT}/by-name"] if LOOP_NAME else []),
            # Schemes the program does not show: the page stays where it was.
            f"location view-source:{HOSTED}/login",
            "location made-up-scheme:anything",
            "pause 500",
            "close",
        ]
        cls.status, cls.stderr, cls.record, cls.folder = run_program(cls.steps)

    def values(self, name):
        return [value for key, value in self.record if key == name]

    def test_program_ends_with_0(self):
        self.assertEqual(self.status, 0, self.stderr)
        self.assertEqual(self.stderr, b"")

    def test_loopback_is_refused_before_any_request(self):
        self.assertEqual(self.values("navigation_cancelled"), [
            f"{LOOPBACK} new-document",
            f"http://127.0.0.1:{LOOPBACK_PORT}/ new-document",
            f"http://[::1]:{LOOPBACK_PORT}/ new-document",
            "http://localhost/ new-document",
            # The app origin is exactly the one the window serves.
            "https://orbelwick.localhost/ new-document",
            # The hosted site's redirect: its own request went out, the redirect's did not.
            f"http://127.0.0.1:{LOOPBACK_PORT}/ new-document",
            f"{APP_PAGE} back-or-forward",
            *([f"http://{LOOP_NAME}:{LOOPBACK_PORT}/by-name new-document"] if LOOP_NAME else []),
            f"view-source:{HOSTED}/login new-document",
            "made-up-scheme:anything new-document",
            # Closing asks the page with a navigation that never loads.
            f"{APP_ORIGIN}/closing new-document",
        ])
        self.assertEqual(self.values("frame_navigation"), [f"{LOOPBACK}frame cancelled", f"{HOSTED}/frame loaded"])
        self.assertIn(f"{LOOPBACK}popup refused", self.values("new_window"))
        requests = self.values("request")
        self.assertIn(f"{HOSTED}/bounce", requests)
        self.assertEqual([r for r in requests if not r.startswith(HOSTED)], [], "nothing but the hosted site")

    def test_history_never_leads_onto_the_start_page(self):
        loaded = self.values("loaded")
        self.assertEqual(loaded[-3:], [f"{HOSTED}/dashboard 200 scripts=1", f"{HOSTED}/login 200 scripts=1",
                                       f"{HOSTED}/dashboard 200 scripts=1"])
        self.assertEqual(loaded.count(f"{APP_PAGE} 200 scripts=1"), 1, "only the start page's own location")

    def test_a_new_document_drops_the_listeners_of_the_earlier_one(self):
        callbacks = [m for m in answers_of(self.record) if m.get("kind") == "callback"]
        self.assertEqual(len(callbacks), 1, callbacks)
        self.assertEqual(callbacks[0]["callback"], 7)
        self.assertEqual(callbacks[0]["doc"], "double-document")
        self.assertEqual(callbacks[0]["payload"]["payload"], "first document")

    def test_a_name_that_leads_to_loopback_is_refused(self):
        if LOOP_NAME is None:
            self.skipTest("no name of this machine's resolver leads to loopback")
        self.assertIn(f"http://{LOOP_NAME}:{LOOPBACK_PORT}/by-name new-document", self.values("navigation_cancelled"))
        self.assertNotIn(f"http://{LOOP_NAME}:{LOOPBACK_PORT}/by-name", self.values("request"))

    def test_another_sites_calls_are_kept_short(self):
        calls = [s for s in self.steps if s.split(" ")[0] in ("call", "deep-call", "long-call")]
        fits, too_long = (calls.index(s) + 1 for s in calls if s.startswith(f"long-call {HOSTED}"))
        answered = {m["id"]: m for m in answers_of(self.record) if m.get("kind") == "answer"}
        self.assertNotIn(too_long, answered)
        self.assertIn(fits, answered)
        self.assertEqual((answered[fits]["ok"], answered[fits]["payload"]),
                         (False, "Command plugin:app|name not allowed by ACL"))

    def test_bridge_messages_beyond_the_bounds_are_dropped(self):
        calls = [s for s in self.steps if s.split(" ")[0] in ("call", "deep-call", "long-call")]
        deep, long = (calls.index(s) + 1 for s in calls if s.startswith(("deep-call", f"long-call {APP_PAGE}")))
        answered = {m["id"]: m for m in answers_of(self.record) if m.get("kind") == "answer"}
        self.assertNotIn(deep, answered)
        self.assertNotIn(long, answered)
        last = answered.get(calls.index(f"call {APP_PAGE} plugin:app|name") + 1)
        self.assertIsNotNone(last, "the program answers again after them")
        self.assertEqual((last["ok"], last["payload"]), (True, "Orbelwick"))


class FailedLoads(unittest.TestCase):
    """A failed load of the hosted application shows the program's own page, which says
    "Trying again now…" before it tries, and comes back by itself; another site's failure shows
    the page without retries; an HTTP error answer is the site's own. (The schedule's waits and
    what each event does to them are the core's, unit-tested with a clock of their own.)"""

    @classmethod
    def setUpClass(cls):
        steps = [
            f"network {HOSTED}/login fail:13 http:200",
            f"location {HOSTED}/login",
            "wait go-recovered",
            f"network {ELSEWHERE} fail:13",
            f"location {ELSEWHERE}",
            "pause 3000",
            f"network {HOSTED}/busy http:503",
            f"location {HOSTED}/busy",
            # Tried again, the service's certificate does not verify: its own page, no more tries.
            f"network {HOSTED}/secure fail:12 fail:5",
            f"location {HOSTED}/secure",
            "pause 6000",
            "close",
        ]
        cls.times = {}
        cls.status, cls.stderr, cls.record, cls.folder = run_program(steps, during=cls.watch)

    @classmethod
    def watch(cls, folder):
        """Notes when each try of the hosted page happened, and lets the scenario go on once
        the page is back."""
        def tries():
            return [v for n, v in read_record(folder) if n == "navigate" and v == f"{HOSTED}/login"]
        wait_for(lambda: record_contains(folder, "loaded", f"{HOSTED}/login failed:13 scripts=1"), 120)
        cls.times["failed"] = time.monotonic()
        wait_for(lambda: len(tries()) >= 1, 60, interval=0.05)
        cls.times[1] = time.monotonic()
        wait_for(lambda: record_contains(folder, "loaded", f"{HOSTED}/login 200 scripts=1"), 60)
        (folder / "go-recovered").write_text("")

    def values(self, name):
        return [value for key, value in self.record if key == name]

    def page(self, number):
        return (self.folder / f"string-page-{number}.html").read_text(encoding="utf-8")

    def test_program_ends_with_0(self):
        self.assertEqual(self.status, 0, self.stderr)
        self.assertEqual(self.stderr, b"")

    def test_the_hosted_page_is_tried_again_by_itself(self):
        self.assertEqual(self.values("navigate")[:2], [APP_PAGE, f"{HOSTED}/login"])
        self.assertIn(f"{HOSTED}/login 200 scripts=1", self.values("loaded"))
        # Not at once: after the schedule's first wait.
        self.assertGreaterEqual(self.times[1] - self.times["failed"], 1.5)

    def test_our_page_takes_the_failed_pages_place(self):
        self.assertEqual(len(self.values("navigate_to_string")), 4)
        first = self.page(1)
        for page in (first,):
            # Both languages, each marked as such; the status line and the two buttons.
            self.assertIn('<h1 lang="', page)
            self.assertIn('lang="ar" dir="rtl">تعذّر الوصول إلى الخدمة<', page)
            self.assertIn('lang="en" dir="ltr">Can\'t reach the service<', page)
            self.assertIn('role="status"', page)
            self.assertIn("Trying again in ", page)
            self.assertIn('<button type="button" id="try-again"', page)
            self.assertIn('<button type="button" id="automatic-retries"', page)
        # The name does not resolve: no connection (nothing listening is /secure's, below).
        self.assertIn("There is no internet connection.", first)

    def test_our_page_says_it_is_trying_before_each_try(self):
        tries = [i for i, (n, v) in enumerate(self.record) if n == "navigate" and v == f"{HOSTED}/login"]
        shown = [i for i, (n, _) in enumerate(self.record) if n == "navigate_to_string"]
        trying = [i for i, (n, v) in enumerate(self.record) if n == "execute_script" and "Trying again now…" in v]
        self.assertEqual(len(tries), 1)
        for number, index in enumerate(tries):
            # After the page of the failure before it, and before the try.
            self.assertTrue(any(shown[number] < script < index for script in trying), (number, self.record))

    def test_the_loading_screens_colour_stays_until_the_programs_own_page(self):
        # The runtime's error page for the failed login counts as no site page.
        self.assertEqual(self.values("default_background"), ["#0F172A a=255", "#FFFFFF a=255"])
        names = [name for name, _ in self.record]
        self.assertGreater(self.record.index(("default_background", "#FFFFFF a=255")), names.index("navigate_to_string"))

    def test_another_sites_failure_gets_the_page_without_retries(self):
        page = self.page(2)
        self.assertIn("Can't reach this page", page)
        self.assertNotIn('role="status"', page)
        self.assertIn('<button type="button" id="try-again"', page)
        self.assertNotIn(ELSEWHERE, self.values("navigate"))

    def test_an_http_error_answer_is_the_sites_own(self):
        self.assertIn(f"{HOSTED}/busy 503 scripts=1", self.values("loaded"))
        # No page of ours for it: the next one is for the failure after it (/secure's first:
        # nothing listens, the service is not answering).
        self.assertIn("The service is not answering right now.", self.page(3))

    def test_a_certificate_failure_ends_the_retries_with_its_own_page(self):
        self.assertEqual(self.values("navigate").count(f"{HOSTED}/secure"), 1)
        self.assertIn(f"{HOSTED}/secure cancel", self.values("certificate_error"))
        self.assertIn("Connection not secure", self.page(4))
        self.assertFalse((self.folder / "string-page-5.html").exists())


class ServiceErrors(unittest.TestCase):
    """A hosted page answered with 502, 503 or 504: with nothing in the answer, the program's own
    page, which comes back by itself once the service answers; with a page of the site's, that
    page stays under a bar of ours and is opened again, after the server's Retry-After, until a
    success replaces it and the bar goes. Any other status stays as sent."""

    @classmethod
    def setUpClass(cls):
        steps = [
            f"network {HOSTED}/roster http:503+empty http:200",
            f"location {HOSTED}/roster",
            "wait go-next",
            f"network {HOSTED}/timetable http:502+retry-after=4 http:200",
            f"location {HOSTED}/timetable",
            "wait go-last",
            f"network {HOSTED}/missing http:404+empty",
            f"location {HOSTED}/missing",
            "pause 3000",
            "close",
        ]
        cls.times = {}
        cls.status, cls.stderr, cls.record, cls.folder = run_program(steps, during=cls.watch)

    @classmethod
    def watch(cls, folder):
        """Lets the scenario go on once each page is back, noting when the site's own error
        page was opened again."""
        wait_for(lambda: record_contains(folder, "loaded", f"{HOSTED}/roster 200 scripts=1"), 120)
        (folder / "go-next").write_text("")
        def tries():
            return [v for n, v in read_record(folder) if n == "navigate" and v == f"{HOSTED}/timetable"]
        wait_for(lambda: record_contains(folder, "loaded", f"{HOSTED}/timetable 502 scripts=1"), 60)
        cls.times["first"] = time.monotonic()
        window = SESSION.windows_named("^Orbelwick$")[0]
        # Our bar over the site's page while it waits for its next try.
        cls.bar_over_site_page = bool(wait_for(lambda: bar_pixels(SESSION.capture(window)) > 1000, 3))
        if cls.bar_over_site_page:
            SESSION.screenshot(ARTIFACTS / "webview2-outage-bar.png")
        wait_for(lambda: len(tries()) >= 1, 60, interval=0.05)
        cls.times[1] = time.monotonic()
        wait_for(lambda: record_contains(folder, "loaded", f"{HOSTED}/timetable 200 scripts=1"), 60)
        cls.bar_gone = bool(wait_for(lambda: bar_pixels(SESSION.capture(window)) == 0, 5))
        (folder / "go-last").write_text("")

    def values(self, name):
        return [value for key, value in self.record if key == name]

    def test_program_ends_with_0(self):
        self.assertEqual(self.status, 0, self.stderr)
        self.assertEqual(self.stderr, b"")

    def test_an_empty_answer_gets_our_page_until_the_service_answers(self):
        self.assertEqual(self.values("navigate").count(f"{HOSTED}/roster"), 1, "one try per empty answer")
        self.assertIn(f"{HOSTED}/roster 200 scripts=1", self.values("loaded"))
        # Our page for the empty answer, and none for anything after it.
        self.assertEqual(len(self.values("navigate_to_string")), 1)
        for number in (1,):
            page = (self.folder / f"string-page-{number}.html").read_text(encoding="utf-8")
            self.assertIn("The service is not answering right now.", page)
            self.assertIn('role="status"', page)

    def test_the_sites_page_stays_and_is_tried_after_the_servers_wait(self):
        loaded = self.values("loaded")
        for answer in ("502", "200"):
            self.assertIn(f"{HOSTED}/timetable {answer} scripts=1", loaded)
        self.assertEqual(self.values("navigate").count(f"{HOSTED}/timetable"), 1)
        # Retry-After asks for 4 seconds (the schedule alone would wait 2).
        self.assertGreaterEqual(self.times[1] - self.times["first"], 3.5)
        self.assertTrue(self.bar_over_site_page, "no bar of ours over the site's own page")
        self.assertTrue(self.bar_gone, "the bar stayed once the page came back")

    def test_other_statuses_stay_as_sent(self):
        self.assertIn(f"{HOSTED}/missing 404 scripts=1", self.values("loaded"))
        self.assertNotIn(f"{HOSTED}/missing", self.values("navigate"))


class SlowService(unittest.TestCase):
    """The hosted page answers only after 12 s: from 10 s on a bar of ours says that the
    service is taking longer than usual, and it goes once the page answers."""

    @classmethod
    def setUpClass(cls):
        cls.shown = cls.gone = False

        def watch(folder):
            wait_record(folder, "request", f"{HOSTED}/slow")
            window = SESSION.windows_named("^Orbelwick$")[0]
            cls.shown = bool(wait_for(lambda: bar_pixels(SESSION.capture(window)) > 1000, 20))
            if cls.shown:
                SESSION.screenshot(ARTIFACTS / "webview2-slow-service.png")
            wait_record(folder, "loaded", f"{HOSTED}/slow 200 scripts=1", timeout=30)
            cls.gone = bool(wait_for(lambda: bar_pixels(SESSION.capture(window)) == 0, 5))
            (folder / "go-close").write_text("")

        cls.status, cls.stderr, cls.record, _ = run_program(
            [f"network {HOSTED}/slow http:200+held=12000", f"location {HOSTED}/slow", "wait go-close", "close"],
            during=watch)

    def test_the_slow_service_is_said_until_it_answers(self):
        self.assertTrue(self.shown, "no bar while the service was slow")
        self.assertTrue(self.gone, "the bar stayed once the page answered")
        self.assertEqual(self.status, 0, self.stderr)


class DownloadLinks(unittest.TestCase):
    """A link to a file served as an attachment is a download, not a failed load: the runtime
    reports the navigation aborted (CONNECTION_ABORTED, no HTTP status) and only then starts the
    download. The page stays, the file is saved once, and nothing asks for it again, in the main
    window and in a window a page opened; a connection really aborted still gets our page."""

    EXPORT = f"{HOSTED}/reports/attendance-week-12.csv"
    POPUP_EXPORT = f"{HOSTED}/reports/class-list-7b.pdf"
    LOST = f"{HOSTED}/lost"

    @classmethod
    def setUpClass(cls):
        cls.downloads = private_downloads_folder(SESSION)
        for name in ("attendance-week-12.csv", "class-list-7b.pdf"):
            (cls.downloads / name).unlink(missing_ok=True)
        steps = [
            f"network {HOSTED}/login http:200",
            f"network {HOSTED}/report http:200",
            f"network {cls.EXPORT} attachment:attendance-week-12.csv",
            f"network {cls.POPUP_EXPORT} attachment:class-list-7b.pdf",
            # Aborted without an answer, and no download follows: the connection was lost.
            f"network {cls.LOST} fail:9 http:200",
            f"location {HOSTED}/login",
            "until loaded 1",
            f"location {cls.EXPORT}",
            "until download 1",
            # A window of the program's own that a page opened, on a hosted page.
            f"new-window {APP_ORIGIN}/other.html user",
            "until popup_loaded 1",
            f"popup-location {HOSTED}/report",
            "until popup_loaded 2",
            f"popup-location {cls.POPUP_EXPORT}",
            "until download 2",
            # The retry schedule's first two tries (after 2 s and 4 s) would have come by now.
            "pause 7000",
            f"location {cls.LOST}",
            "until navigate_to_string 1",
            # Tried again by itself after the first wait, and loaded.
            "until loaded 4",
            "close",
        ]
        cls.status, cls.stderr, cls.record, cls.folder = run_program(steps)

    def values(self, name):
        return [value for key, value in self.record if key == name]

    def test_program_ends_with_0(self):
        self.assertEqual(self.status, 0, self.stderr)

    def test_the_page_stays_and_the_file_is_saved_once(self):
        self.assertEqual(self.values("loaded")[:2], [f"{HOSTED}/login 200 scripts=1", f"{self.EXPORT} download"])
        self.assertEqual(self.values("download_starting"), [self.EXPORT])
        self.assertEqual(self.values("request").count(self.EXPORT), 1)
        self.assertEqual(self.values("navigate").count(self.EXPORT), 0)
        self.assertEqual((self.downloads / "attendance-week-12.csv").read_text(), "downloaded by the test runtime\n")

    def test_a_page_opened_window_downloads_the_same_way(self):
        self.assertIn(f"{self.POPUP_EXPORT} download", self.values("popup_loaded"))
        self.assertEqual(self.values("popup_download_starting"), [self.POPUP_EXPORT])
        self.assertEqual(self.values("popup_request").count(self.POPUP_EXPORT), 1)
        self.assertEqual(self.values("popup_navigate").count(self.POPUP_EXPORT), 0)
        self.assertEqual((self.downloads / "class-list-7b.pdf").read_text(), "downloaded by the test runtime\n")

    def test_only_a_connection_really_lost_gets_our_page_and_comes_back(self):
        self.assertEqual(len(self.values("navigate_to_string")), 1)
        page = (self.folder / "string-page-1.html").read_text(encoding="utf-8")
        self.assertIn("Can't reach the service", page)
        self.assertIn('id="try-again"', page)
        self.assertIn("Trying again in 2 s…", page)
        # Tried again by the program itself (the first try was the page's own).
        self.assertEqual(self.values("navigate").count(self.LOST), 1)
        self.assertIn(f"{self.LOST} 200 scripts=1", self.values("loaded"))


class DownloadsJudgedWhereTheyStart(unittest.TestCase):
    """A download is saved at once only when the document that started it and its request's
    Referer are both the hosted application's; a third-party frame inside a hosted page, and
    another site's page that moved on to the hosted login before its held download started,
    are asked about first. A link of another site to a file, refused, is no failed load."""

    FRAME = "https://ads.example/frame"
    LURE = "https://other.example/lure"
    LURE_EXPORT = "https://other.example/export.csv"

    @classmethod
    def setUpClass(cls):
        cls.downloads = private_downloads_folder(SESSION)
        for name in ("own-report.pdf", "third-party.pdf", "lure.pdf", "attendance.csv", "ad.csv", "absent.csv"):
            (cls.downloads / name).unlink(missing_ok=True)
        steps = [
            f"page {HOSTED}/classes",
            "download own-report.pdf",
            f"frame-download {cls.FRAME} third-party.pdf",
            "until download 2",
            f"page {cls.LURE}",
            "held-download lure.pdf",
            f"page {HOSTED}/login",
            "until download 3",
            f"network {cls.LURE_EXPORT} attachment:lure-export.csv",
            f"page {cls.LURE}",
            f"location {cls.LURE_EXPORT}",
            "until download 4",
            # Exports: files the hosted page made itself, and one an ad's frame made.
            f"page {HOSTED}/classes",
            "made-download page blob attendance.csv",
            "made-download https://ads.example blob ad.csv",
            "made-download page data absent.csv",
            "until download 7",
            # Well past the wait for a download: a failure would have had its page by now.
            "pause 2000",
            "close",
        ]
        cls.dialogs = []
        cls.status, cls.stderr, cls.record, cls.folder = run_program(steps, during=cls.interact)

    @classmethod
    def interact(cls, folder):
        """The user's part: cancels the first question, agrees to the second, cancels the third
        and the fourth."""
        for key in ("alt+c", "alt+d", "alt+c", "alt+c"):
            dialog = wait_for(program_dialogs, 120)
            if not dialog:
                return
            cls.dialogs.append(key)
            wait_for(lambda: False, 0.5)
            SESSION.x("xdotool", "windowfocus", "--sync", str(dialog[0]))
            SESSION.x("xdotool", "key", key)
            wait_for(lambda: not program_dialogs(), 30)

    def values(self, name):
        return [value for key, value in self.record if key == name]

    def test_program_ends_with_0(self):
        self.assertEqual(self.status, 0, self.stderr)

    def test_only_the_hosted_pages_own_download_is_saved_without_asking(self):
        self.assertEqual(self.dialogs, ["alt+c", "alt+d", "alt+c", "alt+c"])
        saved = self.values("download")
        self.assertEqual(len(saved), 7, saved)
        self.assertTrue(saved[0].startswith("saved ") and saved[0].endswith("own-report.pdf"), saved)
        # The frame of another site: asked, and refused.
        self.assertEqual(saved[1], "cancelled")
        self.assertFalse((self.downloads / "third-party.pdf").exists())
        # Another site's page that went on to the hosted login: asked, and agreed to.
        self.assertTrue(saved[2].startswith("saved ") and saved[2].endswith("lure.pdf"), saved)
        self.assertEqual((self.downloads / "lure.pdf").read_text(), "downloaded by the test runtime\n")
        # The other site's link to a file: asked, refused, and no failed load.
        self.assertEqual(saved[3], "cancelled")
        self.assertIn(f"{self.LURE_EXPORT} download", self.values("loaded"))
        self.assertEqual(self.values("navigate_to_string"), [])
        self.assertEqual(self.values("request").count(self.LURE_EXPORT), 1)
        # The hosted page's exports, blob: and data:, saved at once; the ad frame's asked and
        # refused (its question's answer comes last).
        exports = sorted(line.rpartition("\\")[2] if line.startswith("saved ") else line for line in saved[4:])
        self.assertEqual(exports, ["absent.csv", "attendance.csv", "cancelled"], saved)
        self.assertFalse((self.downloads / "ad.csv").exists())
        # Requests of no particular kind noted as they went out, from the page and its frames of
        # every origin; navigations from their own events, no document filter.
        self.assertIn("* 16 sources 1", self.values("filter"))
        self.assertNotIn("* 1", self.values("filter"))


LOADING_SCREEN = (0x0F, 0x17, 0x2A)


def count_records(folder, name, value=None):
    return sum(1 for n, v in read_record(folder) if n == name and (value is None or v == value))


def wait_record(folder, name, value=None, count=1, timeout=60):
    return wait_for(lambda: count_records(folder, name, value) >= count, timeout)


def program_dialogs():
    """The program's dialogs on show: every one is titled "Orbelwick", as its windows are
    (until they show another site), but smaller than the 800 × 600 window."""
    dialogs = []
    for window in SESSION.windows_named("^Orbelwick$"):
        try:
            if SESSION.geometry(window)[2] < 700:
                dialogs.append(window)
        except (subprocess.CalledProcessError, KeyError):
            pass  # gone meanwhile
    return dialogs


def other_window(pattern, besides, timeout=60):
    """A window whose title matches `pattern`, other than those in `besides`."""
    found = wait_for(lambda: [w for w in SESSION.windows_named(pattern) if w not in besides], timeout)
    return found[0] if found else None


def keys_to(window, *keys):
    SESSION.x("xdotool", "windowfocus", "--sync", str(window))
    for key in keys:
        SESSION.x("xdotool", "key", key)


def press(*keys):
    """Keys to the window that has the keyboard now (focusing its X window again would give the
    program's window a new activation, which sends the keyboard to the page)."""
    for key in keys:
        SESSION.x("xdotool", "key", key)


def centre_pixels(capture):
    """The RGB triples of the middle half of a captured window (well inside its client area)."""
    width, height, raw = capture
    pixels = []
    for y in range(height // 4, 3 * height // 4, 7):
        for x in range(width // 4, 3 * width // 4, 7):
            at = 3 * (y * width + x)
            pixels.append(tuple(raw[at:at + 3]))
    return pixels


class WindowBehaviour(unittest.TestCase):
    """The window as a desktop program's: the loading screen's colour until the first site page,
    keys and mouse buttons, the program's context menu, the program's dialogs, and closing that
    asks the page first."""

    @classmethod
    def setUpClass(cls):
        steps = [
            f"network {HOSTED}/login http:200",
            f"network {HOSTED}/dashboard http:200",
            "wait go-login",
            f"location {HOSTED}/login",
            f"location {HOSTED}/dashboard",
            "wait go-keys",
            # History [start page, login, dashboard], on the dashboard.
            "context-menu page",
            "choose &Back",
            # The keys went to two entries before.
            "until history_entry 3",
            # On the login page: Back would lead to the start page.
            "context-menu page",
            "choose &Reload",
            "context-menu page",
            "choose &Print…",
            "context-menu link",
            "context-menu editable",
            "context-menu image",
            # On the first site page: Back would lead only to the start page.
            "wait go-first-page",
            f"dialog alert {HOSTED}/dashboard Saved.",
            "wait go-alert",
            f"dialog confirm {HOSTED}/dashboard Delete this record?",
            "wait go-confirm",
            "dialog confirm https://example.org/page Continue?",
            "wait go-other-site",
            f"dialog prompt {HOSTED}/dashboard Which room?",
            "wait go-prompt",
            "leave-handler ask",
            "close",
            "wait go-stayed",
            "close",
        ]
        cls.frames = []
        cls.dialogs = {}
        cls.still_open_after_stay = None
        cls.entries_after_first_page_back = None
        cls.status, cls.stderr, cls.record, cls.folder = run_program(steps, during=cls.interact)

    @classmethod
    def interact(cls, folder):
        """The user's part: watches the window come up, uses the keys and mouse buttons,
        answers the page's dialogs, stays once when closing and then leaves."""
        wait_record(folder, "waiting", "go-login", timeout=180)
        window = SESSION.windows_named("^Orbelwick$")[0]
        for _ in range(4):
            cls.frames.append(SESSION.capture(window))
            wait_for(lambda: False, 0.3)
        SESSION.screenshot(ARTIFACTS / "webview2-loading-backdrop.png")
        (folder / "go-login").write_text("")

        wait_record(folder, "waiting", "go-keys")
        keys_to(window, "F5")
        wait_record(folder, "reload", f"{HOSTED}/dashboard")
        keys_to(window, "ctrl+r")
        wait_record(folder, "reload", f"{HOSTED}/dashboard", count=2)
        keys_to(window, "ctrl+p")
        wait_record(folder, "print_dialog", "browser")
        # Find on page is the runtime's own bar.
        keys_to(window, "ctrl+f")
        wait_record(folder, "runtime_key", "find")
        keys_to(window, "alt+Left")
        wait_record(folder, "history_entry", f"{HOSTED}/login")
        SESSION.x("xdotool", "mousemove", "--window", str(window), "400", "300", "click", "9")
        wait_record(folder, "history_forward", f"{HOSTED}/dashboard")
        SESSION.x("xdotool", "click", "8")
        wait_record(folder, "history_back", f"{HOSTED}/login")
        keys_to(window, "alt+Right")
        wait_record(folder, "history_entry", f"{HOSTED}/dashboard")
        (folder / "go-keys").write_text("")

        # Alt+Left on the first site page: the history is read, and nothing happens.
        wait_record(folder, "waiting", "go-first-page")
        asked = count_records(folder, "devtools_method", "Page.getNavigationHistory {}")
        keys_to(window, "alt+Left")
        wait_record(folder, "devtools_method", "Page.getNavigationHistory {}", count=asked + 1)
        wait_for(lambda: False, 1)
        cls.entries_after_first_page_back = count_records(folder, "history_entry")
        (folder / "go-first-page").write_text("")

        for name, pattern, keys, answer in (
                ("alert", "^Orbelwick$", ["Return"], "alert dismissed"),
                ("confirm", "^Orbelwick$", ["Return"], "confirm accepted"),
                ("other-site", "^Orbelwick — example.org$", ["Escape"], "confirm dismissed"),
                ("prompt", "^Orbelwick$", ["ctrl+a", "L", "a", "b", "space", "3", "Return"], "prompt accepted Lab 3")):
            wait_record(folder, "waiting", f"go-{name}")
            dialog = other_window(pattern, [window])
            cls.dialogs[name] = dialog
            if dialog:
                wait_for(lambda: False, 0.5)
                SESSION.screenshot(ARTIFACTS / f"webview2-dialog-{name}.png")
                keys_to(dialog, *keys)
                wait_record(folder, "dialog", answer)
            (folder / f"go-{name}").write_text("")

        # The leave prompt: Enter stays ...
        dialog = other_window("^Orbelwick$", [window])
        cls.dialogs["leave"] = dialog
        if dialog:
            wait_for(lambda: False, 0.5)
            SESSION.screenshot(ARTIFACTS / "webview2-leave-prompt.png")
            keys_to(dialog, "Return")
            wait_record(folder, "leave_prompt", "stay")
        # ... past the time a page has to answer.
        wait_for(lambda: False, page_close_answer_limit_s + 1)
        cls.still_open_after_stay = window in SESSION.windows_named("^Orbelwick$")
        (folder / "go-stayed").write_text("")
        # The second time the user leaves (the button's Alt key).
        dialog = other_window("^Orbelwick$", [window])
        if dialog:
            wait_for(lambda: False, 0.5)
            keys_to(dialog, "alt+l")

    def values(self, name):
        return [value for key, value in self.record if key == name]

    def test_the_loading_screens_colour_until_the_first_site_page(self):
        self.assertEqual(len(self.frames), 4)
        for frame in self.frames:
            pixels = centre_pixels(frame)
            self.assertTrue(pixels)
            self.assertEqual(set(pixels), {LOADING_SCREEN}, "every frame in the loading screen's colour")
        # The web view's default background too, from before it is first shown until the
        # first site page's content loads; then the engine's own white.
        self.assertEqual(self.values("default_background"), ["#0F172A a=255", "#FFFFFF a=255"])
        self.assertLess(self.record.index(("default_background", "#0F172A a=255")),
                        self.record.index(("visible", "1")))
        self.assertGreater(self.record.index(("default_background", "#FFFFFF a=255")),
                           self.record.index(("step", f"location {HOSTED}/login")))

    def test_keys_and_mouse_buttons(self):
        accelerators = self.values("accelerator")
        # F5, Ctrl+R, Ctrl+P, Alt+Left and Alt+Right taken by the window, never the runtime's.
        for key in ("116 press", "82 press", "80 press", "37 system press", "39 system press"):
            self.assertIn(f"{key} handled=1", accelerators)
        # Ctrl+F alone is left to the runtime, whose find bar it opens.
        self.assertIn("70 press handled=0", accelerators)
        self.assertEqual(self.values("runtime_key"), ["find"])
        self.assertEqual(self.values("reload")[:2], [f"{HOSTED}/dashboard"] * 2)
        # Alt+Left and Alt+Right go straight to the nearest site page; on the first site page
        # Alt+Left goes nowhere (the menu's Back was the only entry after them).
        self.assertEqual(self.values("history_entry")[:2], [f"{HOSTED}/login", f"{HOSTED}/dashboard"])
        self.assertEqual(self.entries_after_first_page_back, 3)
        self.assertEqual(len(self.values("history_entry")), 3)
        # The mouse's Back and Forward buttons are the runtime's own, judged as every history
        # navigation is.
        self.assertEqual(self.values("runtime_mouse"), ["forward", "back"])
        self.assertEqual(self.values("history_back"), [f"{HOSTED}/login"])
        self.assertEqual(self.values("history_forward"), [f"{HOSTED}/dashboard"])

    def test_the_programs_context_menu(self):
        self.assertEqual(self.values("context_menu"), [
            # Back leads to the login page; there is nothing forward.
            "page &Back,separator,&Reload,&Print…",
            # From the login page Back would lead to the start page: not offered.
            "page &Forward,separator,&Reload,&Print…",
            "page &Forward,separator,&Reload,&Print…",
            # Nothing that opens, saves, shares or inspects.
            "link copyLink",
            "editable emoji,separator,undo,redo,separator,cut,copy,paste,pasteAsPlainText,selectAll",
            "image copyImage",
        ])
        self.assertEqual(self.values("chose"), ["&Back", "&Reload", "&Print…"])
        # Back goes straight to its entry; Reload and Print are the window's own.
        self.assertEqual(self.values("history_entry")[2:], [f"{HOSTED}/login"])
        self.assertIn(f"{HOSTED}/login", self.values("reload"))
        self.assertEqual(self.values("print_dialog"), ["browser", "browser"])
        self.assertIn("Page.getNavigationHistory {}", self.values("devtools_method"))

    def test_the_programs_dialogs(self):
        self.assertTrue(all(self.dialogs.get(name) for name in ("alert", "confirm", "other-site", "prompt")),
                        self.dialogs)
        # Enter: OK; Escape: cancel; the prompt gives what was typed.
        self.assertEqual(self.values("dialog"),
                         ["alert dismissed", "confirm accepted", "confirm dismissed", "prompt accepted Lab 3"])

    def test_closing_asks_the_page_and_stay_keeps_the_window(self):
        self.assertTrue(self.dialogs.get("leave"), "a leave prompt")
        # Enter on the leave prompt is "Stay": the window stays past the page's time limit.
        self.assertEqual(self.values("leave_prompt"), ["stay", "leave"])
        self.assertTrue(self.still_open_after_stay)
        # Each close request asks the page with a navigation that is cancelled as it starts.
        self.assertEqual(self.values("navigate").count(f"{APP_ORIGIN}/closing"), 2)
        self.assertEqual(self.values("navigation_cancelled"), [f"{APP_ORIGIN}/closing new-document"])
        # "Leave" ends the program with 0, the web view closed before its window.
        self.assertEqual(self.status, 0, self.stderr)
        self.assertEqual(self.stderr, b"")
        self.assertEqual(self.values("controller"), ["closed with its window"])


class ClosingAPageThatNeverAnswers(unittest.TestCase):
    def test_the_window_closes_after_the_time_limit(self):
        status, stderr, record, _ = run_program(
            [f"network {HOSTED}/login http:200", f"location {HOSTED}/login", "leave-handler hang", "close"])
        self.assertEqual(status, 0, stderr)
        self.assertIn(("leave_prompt", "hang"), record)
        self.assertIn(("controller", "closed with its window"), record)


class ReloadWhileTheServiceIsDown(unittest.TestCase):
    """F5, and later Ctrl+R, on a hosted page with a leave handler (the user typed into it)
    while the service is down: the leave prompt is asked once, "Leave" goes to the program's
    own page as soon as the reload has failed, and that page tries again until the service
    answers, when the hosted page comes back."""

    ROSTER = f"{HOSTED}/roster"

    @classmethod
    def setUpClass(cls):
        steps = [
            # Served; then down for the reload and the first try; then back.
            f"network {cls.ROSTER} http:200 fail:12 fail:12 http:200 fail:12 http:200",
            f"location {cls.ROSTER}",
            "until loaded 1",
            "type Room 12 absent",
            "leave-handler ask",
            "wait go-1",
            "type Room 14 late",
            "leave-handler ask",
            "wait go-2",
            "close",
        ]
        cls.prompts = []
        cls.windows_after = []
        cls.status, cls.stderr, cls.record, cls.folder = run_program(steps, during=cls.interact)

    @classmethod
    def interact(cls, folder):
        """Presses the key, answers Leave, and lets the scenario go on once the page is back."""
        for turn, key in ((1, "F5"), (2, "ctrl+r")):
            wait_record(folder, "waiting", f"go-{turn}", timeout=180)
            window = SESSION.windows_named("^Orbelwick$")[0]
            keys_to(window, key)
            prompt = other_window("^Orbelwick$", [window])
            cls.prompts.append(prompt)
            if prompt:
                wait_for(lambda: False, 0.5)
                if turn == 1:
                    SESSION.screenshot(ARTIFACTS / "webview2-reload-leave-prompt.png")
                keys_to(prompt, "alt+l")
            wait_record(folder, "loaded", f"{cls.ROSTER} 200 scripts=1", count=turn + 1)
            cls.windows_after.append(SESSION.windows_named("^Orbelwick$"))
            (folder / f"go-{turn}").write_text("")

    def values(self, name):
        return [value for key, value in self.record if key == name]

    def test_program_ends_with_0(self):
        self.assertEqual(self.status, 0, self.stderr)
        self.assertEqual(self.stderr, b"")

    def test_the_leave_prompt_is_asked_once_per_key(self):
        self.assertTrue(all(self.prompts), self.prompts)
        self.assertEqual(self.values("leave_prompt"), ["leave", "leave"])
        self.assertEqual(self.values("form"), ["lost Room 12 absent", "lost Room 14 late"])
        # The runtime's own reload of the page on show, for both keys.
        self.assertEqual(self.values("reload"), [self.ROSTER, self.ROSTER])
        # Once the page is back, only the main window is left: no prompt came by itself.
        self.assertEqual([len(windows) for windows in self.windows_after], [1, 1])

    def test_leave_goes_to_our_page_at_once_and_it_recovers(self):
        self.assertEqual(self.values("loaded"), [f"{self.ROSTER} {outcome} scripts=1" for outcome in
                                                 ("200", "failed:12", "failed:12", "200", "failed:12", "200")])
        # Each failure is followed by our page at once, before any try of the program's.
        events = [(name, "" if name == "navigate_to_string" else value) for name, value in self.record
                  if name in ("leave_prompt", "loaded", "navigate_to_string")
                  or (name == "navigate" and value == self.ROSTER)]
        leave, failed, ours, tried = (("leave_prompt", "leave"), ("loaded", f"{self.ROSTER} failed:12 scripts=1"),
                                      ("navigate_to_string", ""), ("navigate", self.ROSTER))
        back = ("loaded", f"{self.ROSTER} 200 scripts=1")
        self.assertEqual(events[events.index(leave):], [
            # F5: the page's first try fails too (our page again), the second finds it.
            leave, failed, ours, tried, failed, ours, tried, back,
            # Ctrl+R on the page that came back.
            leave, failed, ours, tried, back,
        ])
        page = (self.folder / "string-page-1.html").read_text(encoding="utf-8")
        self.assertIn("The service is not answering right now.", page)
        self.assertIn("Trying again in ", page)


class OlderRuntime(unittest.TestCase):
    """A runtime before ContextMenuRequested and DefaultBackgroundColor (1.0.1185.39)."""

    @classmethod
    def setUpClass(cls):
        def interact(folder):
            wait_record(folder, "waiting", "go-keys", timeout=180)
            window = SESSION.windows_named("^Orbelwick$")[0]
            keys_to(window, "ctrl+p")
            wait_record(folder, "execute_script")
            (folder / "go-keys").write_text("")

        cls.status, cls.stderr, cls.record, _ = run_program(
            ["option runtime-before-1185", f"network {HOSTED}/login http:200", f"location {HOSTED}/login",
             "context-menu page", "wait go-keys", "close"],
            during=interact)

    def values(self, name):
        return [value for key, value in self.record if key == name]

    def test_default_menus_stay_off(self):
        self.assertEqual(self.values("context_menu"), ["page none"])

    def test_print_through_the_page(self):
        self.assertEqual(self.values("execute_script"), ["window.print()"])
        self.assertEqual(self.values("runtime_key"), [])

    def test_default_background_all_the_same(self):
        # ICoreWebView2Controller2 is older than the context menu events.
        self.assertEqual(self.values("default_background"), ["#0F172A a=255", "#FFFFFF a=255"])
        self.assertEqual(self.status, 0, self.stderr)


class ArabicUser(unittest.TestCase):
    """Windows' display language Arabic: the program's own words in Arabic."""

    @classmethod
    def setUpClass(cls):
        cls.leave_dialog = None

        def interact(folder):
            wait_record(folder, "waiting", "go-leave", timeout=180)
            window = SESSION.windows_named("^Orbelwick$")[0]
            cls.leave_dialog = other_window("^Orbelwick$", [window])
            if cls.leave_dialog:
                wait_for(lambda: False, 0.5)
                SESSION.screenshot(ARTIFACTS / "webview2-leave-prompt-arabic.png")
                keys_to(cls.leave_dialog, "Return")
                wait_record(folder, "leave_prompt", "stay")
            (folder / "go-leave").write_text("")

        cls.status, cls.stderr, cls.record, _ = run_program(
            [f"network {HOSTED}/login http:200", f"network {HOSTED}/dashboard http:200", f"location {HOSTED}/login",
             f"location {HOSTED}/dashboard", "context-menu page", "leave-handler ask", "close",
             "wait go-leave", "leave-handler none", "close"],
            during=interact, shell_prefix="LC_ALL=ar_SA.UTF-8")

    def values(self, name):
        return [value for key, value in self.record if key == name]

    def test_menu_items_in_arabic(self):
        self.assertEqual(self.values("context_menu"), ["page &رجوع,separator,إعادة ال&تحميل,&طباعة…"])

    def test_the_leave_prompt_titled_as_the_program_and_stay_is_the_default(self):
        self.assertTrue(self.leave_dialog, "a leave prompt titled Orbelwick")
        self.assertEqual(self.values("leave_prompt"), ["stay"])
        self.assertEqual(self.status, 0, self.stderr)


NOTICE_CLASS = "Orbelwick Download Notice"
# FIRST STRONG ISOLATE ... POP DIRECTIONAL ISOLATE around each file name (download_notice_line()).
FSI, PDI = "\u2068", "\u2069"


def probe_notice():
    """(the download notice as the probe reports it or None, the window with the focus or None)."""
    windows = SESSION.probe()
    notice = next((w for w in windows if w["class"] == NOTICE_CLASS), None)
    focused = next((w for w in windows if w["focus"]), None)
    return notice, focused


def notice_when(condition, timeout=30):
    """The first (notice, focused) probe for which `condition(notice, focused)` holds, or the last one."""
    seen = [(None, None)]

    def looked():
        seen[0] = probe_notice()
        return condition(*seen[0])
    wait_for(looked, timeout, interval=0.5)
    return seen[0]


def shown(notice):
    return bool(notice and notice["visible"])


class DownloadNotice(unittest.TestCase):
    """How downloads ended is the program's own notice, not the runtime's dialog: a line per
    download along the bottom of the web view, named by its lines for accessibility; F6 goes
    into it and back to the page, Tab between its buttons, Escape closes it and gives the page
    the keyboard again; it stays past its time while it has the focus, goes by itself without
    it, and a closed notice serves the next download."""

    SAVED = f"Downloaded “{FSI}attendance-week-12.csv{PDI}”"
    FAILED = f"Download failed: “{FSI}broken-export.csv{PDI}” (the connection failed)"
    DENIED = f"Download failed: “{FSI}locked.csv{PDI}” (the file could not be written)"
    LATER = f"Downloaded “{FSI}later.pdf{PDI}”"

    @classmethod
    def setUpClass(cls):
        cls.downloads = private_downloads_folder(SESSION)
        for name in ("attendance-week-12.csv", "broken-export.csv", "locked.csv", "later.pdf", "refused.pdf"):
            (cls.downloads / name).unlink(missing_ok=True)
        cls.seen = {}
        steps = [
            f"page {HOSTED}/classes",
            "download attendance-week-12.csv",
            "until download 1",
            "wait go-fail",
            # Another site's frame: asked about first, and refused.
            "frame-download https://ads.example/frame refused.pdf",
            "until download 2",
            "download broken-export.csv interrupted network 0",
            "download locked.csv interrupted access-denied 0",
            "until download 4",
            "wait go-later",
            "download later.pdf",
            "until download 5",
            "wait go-close",
            "close",
        ]
        cls.status, cls.stderr, cls.record, cls.folder = run_program(steps, during=cls.interact, timeout=300)

    @classmethod
    def interact(cls, folder):
        """The user's part, each step well within the 20 s the notice stays after its last line."""
        seen = cls.seen
        wait_record(folder, "download", timeout=180)
        window = SESSION.windows_named("^Orbelwick$")[0]
        seen["first"] = notice_when(lambda n, f: shown(n) and n["text"] == cls.SAVED)
        SESSION.screenshot(ARTIFACTS / "webview2-download-notice.png")
        keys_to(window, "F6")
        seen["f6_in"] = notice_when(lambda n, f: f and f["class"] == "Button")
        press("Tab")
        seen["tab"] = notice_when(lambda n, f: f and f["text"] == "Close")
        press("shift+Tab")
        seen["shift_tab"] = notice_when(lambda n, f: f and f["text"] == "&Open folder")
        press("F6")
        seen["f6_out"] = notice_when(lambda n, f: f and f["class"] == "OrbelwickTestWebView")
        (folder / "go-fail").write_text("")
        # Asked about and refused: a question, then no line.
        dialog = wait_for(program_dialogs, 60)
        if dialog:
            wait_for(lambda: False, 0.5)
            keys_to(dialog[0], "alt+c")
            wait_for(lambda: not program_dialogs(), 30)
        wait_record(folder, "download", count=4)
        seen["failed"] = notice_when(lambda n, f: shown(n) and n["text"].count("\n") == 2)
        wait_for(lambda: False, 1)
        press("F6")
        seen["focused"] = notice_when(lambda n, f: f and f["class"] == "Button")
        # Well past the 20 s it stays by itself, with the focus inside.
        wait_for(lambda: False, 26)
        seen["focused_past_its_time"] = probe_notice()
        press("Escape")
        seen["escaped"] = notice_when(lambda n, f: not shown(n) and f and f["class"] == "OrbelwickTestWebView")
        (folder / "go-later").write_text("")
        seen["later"] = notice_when(lambda n, f: shown(n) and n["text"] == cls.LATER, timeout=60)
        # Left alone, it goes by itself.
        seen["gone_by_itself"] = notice_when(lambda n, f: not shown(n), timeout=40)
        (folder / "go-close").write_text("")

    def values(self, name):
        return [value for key, value in self.record if key == name]

    def test_program_ends_with_0(self):
        self.assertEqual(self.status, 0, self.stderr)

    def test_a_saved_download_has_its_line_named_for_accessibility_and_no_runtime_dialog(self):
        notice, focused = self.seen["first"]
        self.assertTrue(shown(notice), notice)
        self.assertEqual(notice["text"], self.SAVED)
        if notice["msaa"]:
            self.assertEqual(notice["msaa"]["name"], self.SAVED)
        # It did not take the focus from the page.
        self.assertEqual(focused and focused["class"], "OrbelwickTestWebView")
        self.assertEqual(self.values("default_download_dialog"), [])
        self.assertTrue(self.values("download")[0].endswith("attendance-week-12.csv"))

    def test_failures_get_their_own_lines_and_a_refused_download_none(self):
        notice, _ = self.seen["failed"]
        self.assertEqual(notice and notice["text"], "\n".join([self.SAVED, self.FAILED, self.DENIED]))
        self.assertEqual(self.values("download")[1], "cancelled")
        self.assertFalse((self.downloads / "broken-export.csv").exists())

    def test_f6_goes_into_the_notice_and_back_to_the_page(self):
        _, focused = self.seen["f6_in"]
        self.assertEqual(focused and (focused["class"], focused["text"]), ("Button", "&Open folder"))
        _, focused = self.seen["f6_out"]
        self.assertEqual(focused and focused["class"], "OrbelwickTestWebView")
        self.assertIn(f"{0x75} press handled=1", self.values("accelerator"))

    def test_tab_and_shift_tab_go_between_its_buttons(self):
        _, focused = self.seen["tab"]
        self.assertEqual(focused and (focused["class"], focused["text"]), ("Button", "Close"))
        _, focused = self.seen["shift_tab"]
        self.assertEqual(focused and focused["text"], "&Open folder")

    def test_it_stays_while_focused_and_escape_gives_the_page_the_keyboard(self):
        _, focused = self.seen["focused"]
        self.assertEqual(focused and focused["class"], "Button")
        notice, focused = self.seen["focused_past_its_time"]
        self.assertTrue(shown(notice), "the notice went while it had the focus")
        self.assertEqual(focused and focused["class"], "Button")
        notice, focused = self.seen["escaped"]
        self.assertFalse(shown(notice), "Escape did not close the notice")
        self.assertEqual(focused and focused["class"], "OrbelwickTestWebView")

    def test_a_closed_notice_serves_the_next_download_and_goes_by_itself(self):
        notice, _ = self.seen["later"]
        self.assertEqual(notice and notice["text"], self.LATER)
        notice, _ = self.seen["gone_by_itself"]
        self.assertFalse(shown(notice), "the notice stayed past its time without the focus")


class DownloadNoticeInArabic(unittest.TestCase):
    """For an Arabic user the notice's line is the Arabic sentence with the file name isolated,
    so an Arabic name with digits and brackets keeps the order it was written in."""

    NAME = "تقرير الحضور 2026 (1).csv"

    @classmethod
    def setUpClass(cls):
        # Wine names files in the Unix locale's character set: the Arabic locale is made in the
        # session's own folder (LOCPATH) where the system has none, so an Arabic name is a name.
        locales = SESSION.folder / "locales"
        locales.mkdir(exist_ok=True)
        made = subprocess.run(["localedef", "-i", "ar_SA", "-f", "UTF-8", str(locales / "ar_SA.UTF-8")],
                              capture_output=True, timeout=120)
        if not (locales / "ar_SA.UTF-8").exists():
            raise unittest.SkipTest(f"no Arabic locale could be made: {made.stderr!r}")
        downloads = private_downloads_folder(SESSION)
        (downloads / cls.NAME).unlink(missing_ok=True)
        cls.notice = None
        cls.buttons = []

        def interact(folder):
            wait_record(folder, "download", timeout=180)
            cls.notice, _ = notice_when(lambda n, f: shown(n))
            cls.buttons = [w["text"] for w in SESSION.probe() if w["class"] == "Button" and w["visible"]]
            SESSION.screenshot(ARTIFACTS / "webview2-download-notice-arabic.png")
            (folder / "go-close").write_text("")

        cls.status, cls.stderr, cls.record, _ = run_program(
            [f"page {HOSTED}/classes", f"download {cls.NAME}", "wait go-close", "close"],
            during=interact, shell_prefix=f"LOCPATH={locales} LC_ALL=ar_SA.UTF-8")

    def test_the_line_is_arabic_with_the_name_isolated(self):
        self.assertEqual(self.notice and self.notice["text"], f"تم تنزيل «{FSI}{self.NAME}{PDI}»",
                         ([v for n, v in self.record if n.startswith("download")],
                          [p.name for p in private_downloads_folder(SESSION).iterdir()]))
        if self.notice["msaa"]:
            self.assertEqual(self.notice["msaa"]["name"], self.notice["text"])
        self.assertEqual(self.buttons, ["&فتح المجلد", "إغلاق"])
        self.assertEqual(self.status, 0, self.stderr)


class AroundThePage(unittest.TestCase):
    """A page of another site shows the bar naming its host, with the window titled
    "Orbelwick — <host>"; the bar's button returns to the hosted site, where no bar shows."""

    @classmethod
    def setUpClass(cls):
        cls.titled = cls.returned = cls.untitled = False
        cls.bar_pixels = cls.hosted_bar_pixels = 0

        def interact(folder):
            wait_record(folder, "waiting", "go-away", timeout=180)
            window = SESSION.windows_named("^Orbelwick$")[0]
            cls.hosted_bar_pixels = bar_pixels(SESSION.capture(window))
            (folder / "go-away").write_text("")
            cls.titled = bool(wait_for(lambda: SESSION.windows_named("^Orbelwick — example\\.org$"), 60))
            if cls.titled:
                wait_for(lambda: False, 0.5)
                SESSION.screenshot(ARTIFACTS / "webview2-site-bar.png")
                cls.bar_pixels = bar_pixels(SESSION.capture(window))
                _, _, width, _ = SESSION.geometry(window)
                SESSION.click(window, width - 60, 16)
                cls.returned = wait_record(folder, "navigate", f"{HOSTED}/login")
                cls.untitled = bool(wait_for(lambda: SESSION.windows_named("^Orbelwick$"), 60))
            (folder / "go-close").write_text("")

        cls.status, cls.stderr, cls.record, _ = run_program(
            [f"network {HOSTED}/login http:200", "network https://example.org/elsewhere http:200",
             f"location {HOSTED}/login", "wait go-away", "location https://example.org/elsewhere",
             "wait go-close", "close"],
            during=interact)

    def test_another_site_is_named_and_the_button_returns(self):
        self.assertEqual(self.hosted_bar_pixels, 0, "a hosted page shows the bar")
        self.assertTrue(self.titled, "the window is not titled with the other site's host")
        self.assertGreater(self.bar_pixels, 1000, "no bar over the other site's page")
        self.assertTrue(self.returned, "the bar's button did not return to the hosted site")
        self.assertTrue(self.untitled, "back on the hosted site the title still names another site")
        self.assertEqual(self.status, 0, self.stderr)


class WhatAScreenReaderMeets(unittest.TestCase):
    """The program's own windows as a screen reader and the keyboard meet them, read from
    another process (window_probe.exe: window texts, focus, and Active Accessibility's names,
    from which UI Automation's proxy takes its Name): the site bar named by its sentence with
    the host, its button by its label and reached by Tab and Shift+Tab out of the page (Enter
    presses it, Tab goes back into the page, Escape too); the progress bar named "Loading…" while a
    navigation is held; the prompt's field labelled by its message, in a dialog titled
    "Orbelwick"; no visible window of ours that takes the focus without a name.

    What Wine cannot show: its Active Accessibility proxy reports every standard control as a
    client area (role 10) and answers no Dynamic Annotation, so the site bar's alert role, the
    progress bar's role and busy state and the default button's state are left to real
    Windows; names, texts, visibility and focus are Wine's own answers."""

    @classmethod
    def setUpClass(cls):
        cls.probes = {}

        def interact(folder):
            wait_record(folder, "waiting", "go-away", timeout=180)
            window = SESSION.windows_named("^Orbelwick$")[0]
            # Without the bar, Tab out of the page is left to the runtime: round the page.
            keys_to(window, "Tab")
            wait_record(folder, "move_focus_requested", "next handled=0")
            cls.probes["no-bar"] = SESSION.probe()
            (folder / "go-away").write_text("")
            if not wait_for(lambda: SESSION.windows_named("^Orbelwick — example\\.org$"), 60):
                return
            wait_record(folder, "waiting", "go-keys")
            cls.probes["bar"] = SESSION.probe()
            keys_to(window, "Tab")
            wait_record(folder, "move_focus_requested", "next handled=1")
            cls.probes["tabbed"] = SESSION.probe()
            SESSION.x("xdotool", "key", "Tab")
            wait_record(folder, "move_focus", "1")
            SESSION.x("xdotool", "key", "shift+Tab")
            wait_record(folder, "move_focus_requested", "previous handled=1")
            cls.probes["shift-tabbed"] = SESSION.probe()
            # Escape on the button: back into the page, to the element it had.
            moves = count_records(folder, "move_focus", "0")
            SESSION.x("xdotool", "key", "Escape")
            wait_record(folder, "move_focus", "0", count=moves + 1)
            cls.probes["escaped"] = SESSION.probe()
            SESSION.x("xdotool", "key", "shift+Tab")
            wait_record(folder, "move_focus_requested", "previous handled=1", count=2)
            SESSION.x("xdotool", "key", "Return")
            wait_record(folder, "navigate", f"{HOSTED}/login")
            (folder / "go-keys").write_text("")
            wait_record(folder, "waiting", "go-slow")
            # Well past the bar's delay, well before the held answer.
            wait_for(lambda: False, 1.5)
            cls.probes["loading"] = SESSION.probe()
            (folder / "go-slow").write_text("")
            dialog = other_window("^Orbelwick$", [window])
            if dialog:
                wait_for(lambda: False, 0.5)
                cls.probes["prompt"] = SESSION.probe()
                keys_to(dialog, "Escape")
                wait_record(folder, "dialog", "prompt dismissed")
            (folder / "go-close").write_text("")

        cls.status, cls.stderr, cls.record, _ = run_program(
            [f"network {HOSTED}/login http:200", f"network {ELSEWHERE} http:200",
             f"network {HOSTED}/slow http:200+held=5000",
             f"location {HOSTED}/login", "wait go-away", f"location {ELSEWHERE}", "wait go-keys",
             f"location {HOSTED}/slow", "wait go-slow",
             f"dialog prompt {HOSTED}/slow Which room?", "wait go-close", "close"],
            during=interact)
        (ARTIFACTS / "webview2-window-probe.json").write_text(json.dumps(cls.probes, indent=1, ensure_ascii=False))

    def windows(self, moment, class_name):
        return [w for w in self.probes.get(moment, []) if w["class"] == class_name]

    def test_the_site_bar_and_its_button_are_named(self):
        bars = self.windows("bar", "Orbelwick Site Bar")
        self.assertEqual(len(bars), 1, self.probes.get("bar"))
        bar = bars[0]
        self.assertTrue(bar["visible"])
        self.assertEqual(bar["text"], "Another site  example.org")
        self.assertEqual(bar["msaa"]["name"], "Another site  example.org")
        buttons = [w for w in self.windows("bar", "Button") if w["parent"] == "Orbelwick Site Bar"]
        self.assertEqual([(b["text"], b["msaa"]["name"]) for b in buttons], [("Back to the app",) * 2])

    def test_tab_and_shift_tab_reach_the_bars_button_and_go_back_into_the_page(self):
        for moment in ("tabbed", "shift-tabbed"):
            focused = [w for w in self.probes.get(moment, []) if w["focus"]]
            self.assertEqual([w["text"] for w in focused], ["Back to the app"], moment)
        # With no bar on show the focus stays in the page; Escape on the button goes back there.
        for moment in ("no-bar", "escaped"):
            self.assertEqual([w["class"] for w in self.probes.get(moment, []) if w["focus"]],
                             ["OrbelwickTestWebView"], moment)
        # Tab on the button: the page's first element; Enter: the button's way back.
        self.assertIn("1", self.values("move_focus"))
        self.assertIn(f"{HOSTED}/login", self.values("navigate"))

    def test_the_progress_bar_is_named_while_a_load_is_under_way(self):
        bars = self.windows("loading", "Orbelwick Load Progress")
        self.assertEqual([(b["visible"], b["text"], b["msaa"]["name"]) for b in bars],
                         [(True, "Loading…", "Loading…")])
        # Before the slow load and after it, the bar is hidden.
        self.assertEqual([b["visible"] for b in self.windows("bar", "Orbelwick Load Progress")], [False])

    def test_the_prompts_field_is_labelled_by_its_message(self):
        probe = self.probes.get("prompt", [])
        dialogs = [w for w in probe if w["depth"] == 0 and w["class"] == "#32770"]
        self.assertEqual([d["text"] for d in dialogs], ["Orbelwick"], probe)
        fields = [i for i, w in enumerate(probe) if w["class"] == "Edit"]
        self.assertEqual(len(fields), 1)
        # The label just before the field in the dialog's order is what names it.
        label = probe[fields[0] - 1]
        self.assertEqual((label["class"], label["text"]), ("Static", "Which room?"))
        self.assertEqual(probe[fields[0]]["msaa"]["name"], "Which room?")
        self.assertTrue(probe[fields[0]]["focus"])

    def test_no_visible_window_of_ours_that_takes_the_focus_is_nameless(self):
        for moment, probe in self.probes.items():
            for window in probe:
                # The web view's own window is the runtime's.
                if not window["visible"] or window["class"] in ("OrbelwickTestWebView", "Static"):
                    continue
                self.assertTrue(window["msaa"] and window["msaa"]["name"], (moment, window))

    def test_the_program_ends_with_0(self):
        self.assertEqual(self.status, 0, self.stderr)

    def values(self, name):
        return [value for key, value in self.record if key == name]


class WhatAnArabicScreenReaderMeets(unittest.TestCase):
    """The same bars named in Arabic for a user whose display language is Arabic, the host
    kept left to right inside the sentence."""

    @classmethod
    def setUpClass(cls):
        cls.probe = []

        def interact(folder):
            wait_record(folder, "waiting", "go-probe", timeout=180)
            # (The title's dash, in the X window's name of an Arabic run, is not matched.)
            if wait_for(lambda: SESSION.windows_named("^Orbelwick .* example\\.org$"), 60):
                cls.probe = SESSION.probe()
            (folder / "go-probe").write_text("")

        cls.status, cls.stderr, _, _ = run_program(
            [f"network {HOSTED}/login http:200", f"network {ELSEWHERE} http:200", f"location {HOSTED}/login",
             f"location {ELSEWHERE}", "wait go-probe", "close"],
            during=interact, shell_prefix="LC_ALL=ar_SA.UTF-8")

    def test_the_bars_are_named_in_arabic(self):
        # The bars and the site bar's button (the download notice's buttons are the notice's).
        named = {w["class"]: (w["text"], w["msaa"]["name"]) for w in self.probe
                 if w["depth"] == 1 or w["parent"] == "Orbelwick Site Bar"}
        sentence = "موقع آخر  \u2066example.org\u2069"
        self.assertEqual(named.get("Orbelwick Site Bar"), (sentence, sentence), self.probe)
        self.assertEqual(named.get("Button"), ("العودة إلى التطبيق",) * 2)
        self.assertEqual(named.get("Orbelwick Load Progress"), ("جارٍ التحميل…",) * 2)
        self.assertEqual(self.status, 0, self.stderr)


def bar_pixels(capture):
    """How many pixels of the captured window's top 40 rows have the site bar's colour."""
    width, height, raw = capture
    count = 0
    for y in range(min(40, height)):
        for x in range(width):
            at = 3 * (y * width + x)
            if tuple(raw[at:at + 3]) == (0xF1, 0xF5, 0xF9):
                count += 1
    return count


class PermissionAnswersKept(unittest.TestCase):
    """The user's Allow is kept for the site across starts, in the record beside the window
    state, until Reset permissions in the page's menu forgets it."""

    def test_an_answer_comes_back_at_the_next_start_until_it_is_reset(self):
        asked = [f"network {HOSTED}/login http:200", f"location {HOSTED}/login",
                 f"permission {HOSTED} notifications"]
        dialogs = []

        def allow(folder):
            dialog = wait_for(program_dialogs, 120)
            if dialog:
                dialogs.append(dialog[0])
                SESSION.x("xdotool", "windowfocus", "--sync", str(dialog[0]))
                SESSION.x("xdotool", "key", "alt+a")
            wait_for(lambda: record_contains(folder, "permission", f"{HOSTED} notifications allow"), 30)
            (folder / "go-close").write_text("")

        status, stderr, record, _ = run_program([*asked, "wait go-close", "close"], during=allow)
        self.assertEqual(status, 0, stderr)
        self.assertEqual(len(dialogs), 1, "the first request is asked")
        record_file = permission_record_file()
        self.assertIn(f"{HOSTED} notifications allow\n", record_file.read_text())

        # The next start: allowed without a question; then the page's menu forgets it.
        status, stderr, record, _ = run_program(
            [*asked, "context-menu page", "choose Re&set permissions", "pause 500", "close"],
            keep_window_state=True)
        self.assertEqual(status, 0, stderr)
        self.assertEqual([v for k, v in record if k == "permission"], [f"{HOSTED} notifications allow"])
        self.assertIn("Re&set permissions", [v for k, v in record if k == "chose"])
        self.assertNotIn("notifications", record_file.read_text())


class WindowAsLeft(unittest.TestCase):
    """The window comes back at the size and place it was left, maximized when it was, and on
    screen when its saved place is on a monitor that is gone (seeded in the state file).

    Maximized is read from the program's own `window|is_maximized` (IsZoomed), not from the X
    window: Wine's X11 driver leaves the size of a maximized window to the window manager
    (it sets _NET_WM_STATE_MAXIMIZED_* and keeps the frame), and the test display has none."""

    def state_file(self):
        return window_state_file()

    def run_with(self, steps, seeded=None):
        path = self.state_file()
        path.parent.mkdir(parents=True, exist_ok=True)
        if seeded is not None:
            path.write_text(seeded)
        geometry = {}

        def interact(folder):
            wait_record(folder, "waiting", "go-close", timeout=180)
            windows = SESSION.windows_named("^Orbelwick$")
            if windows:
                geometry["value"] = SESSION.geometry(windows[0])
            (folder / "go-close").write_text("")

        status, stderr, record, _ = run_program(
            [f"network {HOSTED}/login http:200", *steps, f"location {HOSTED}/login", "wait go-close", "close"],
            during=interact, keep_window_state=True)
        self.assertEqual(status, 0, stderr)
        return geometry.get("value"), path.read_text() if path.exists() else "", record

    def test_size_and_place_come_back(self):
        left = "[main]\nx=150\ny=60\nwidth=1000\nheight=700\nmaximized=0\n"
        geometry, saved, _ = self.run_with([], seeded=left)
        # The saved rectangle is the window's frame; its client area lies inside.
        self.assertTrue(within_frame(geometry, (150, 60, 1000, 700)), geometry)
        self.assertEqual(saved, left)

    def test_maximized_comes_back_maximized_and_restores_to_the_frame_it_was_left_with(self):
        left = "[main]\nx=150\ny=60\nwidth=1000\nheight=700\nmaximized=0\n"
        _, saved, _ = self.run_with([f"call {APP_PAGE} plugin:window|internal_toggle_maximize"], seeded=left)
        self.assertEqual(saved, left.replace("maximized=0", "maximized=1"))
        # The next start: maximized at once, and its Restore goes back to the saved frame (not
        # the window record's 800x600), which is saved again, no longer maximized.
        query = [f"call {APP_PAGE} plugin:window|{command}" for command in ("is_maximized", "outer_position",
                                                                           "outer_size")]
        _, saved, record = self.run_with([query[0], f"call {APP_PAGE} plugin:window|internal_toggle_maximize",
                                          "pause 300", *query])
        payloads = [m["payload"] for m in answers_of(record) if m.get("kind") == "answer" and m["ok"]]
        self.assertEqual(payloads, [True, None, False, {"x": 150, "y": 60}, {"width": 1000, "height": 700}])
        self.assertEqual(saved, left)

    def test_a_place_off_every_monitor_comes_back_on_screen(self):
        geometry, _, _ = self.run_with([], seeded="[main]\nx=5000\ny=-4000\nwidth=900\nheight=650\nmaximized=0\n")
        x, y, width, height = geometry
        self.assertTrue(within_frame((0, 0, width, height), (0, 0, 900, 650)), geometry)
        self.assertTrue(0 <= x and x + width <= 1280 and 0 <= y and y + height <= 800, geometry)


def within_frame(client, frame, border=40):
    """Whether the client rectangle `client` lies inside `frame`, short of it by at most a frame's
    borders and caption."""
    x, y, width, height = client
    left, top, frame_width, frame_height = frame
    return (left <= x <= left + border and top <= y <= top + border
            and x + width <= left + frame_width and y + height <= top + frame_height
            and width >= frame_width - border and height >= frame_height - border)


def answer_start_failure_dialog(process, texts, timeout=90):
    """Waits (at most `timeout` s) for the program's start-failure dialog: a top-level window
    titled as the program beside its main window, smaller than it. Keeps its screenshot and the
    texts the window probe reads in it in `texts`, then closes it as its close box does."""
    def dialog():
        for window in SESSION.windows_named("^Orbelwick$"):
            if SESSION.geometry(window)[2] < 700:
                return window
        return process.poll() is not None
    found = wait_for(dialog, timeout)
    if found is True or not found:
        return
    wait_for(lambda: False, 1)
    SESSION.screenshot(ARTIFACTS / f"start-failure-{len(texts)}.png")
    texts.append(" ".join(entry.get("text") or "" for entry in SESSION.probe()))
    request_close(SESSION.display, found)


class StartUpFailures(unittest.TestCase):
    """A web view that cannot be made ends start-up with 101, after the program's own dialog
    has said why and what to try; each step is made once more when trying again can help. The
    runtime fails as its reference documents, or never answers (WebView2Feedback #920)."""

    def run_failing(self, scenario):
        texts = []
        status, stderr, record, _ = run_program(scenario, during=lambda _: answer_start_failure_dialog(
            SESSION.processes[-1], texts))
        return status, stderr, record, texts

    def test_a_refused_bridge_script_is_a_start_up_failure(self):
        status, stderr, record, texts = self.run_failing(["option fail-add-script", "close"])
        self.assertEqual(status, 101)
        self.assertEqual(stderr, b"Failed to setup app: AddScriptToExecuteOnDocumentCreated failed "
                                 b"(HRESULT 0x80004005)\n")
        self.assertNotIn("navigate", [name for name, _ in record])
        self.assertEqual(len(texts), 1, "the dialog came once")
        self.assertIn("could not start the web view", texts[0])
        self.assertIn("0x80004005", texts[0])

    def test_a_data_folder_in_use_with_other_settings_is_not_tried_again(self):
        status, stderr, record, texts = self.run_failing(["option controller-fails-once invalid-state", "close"])
        self.assertEqual(status, 101)
        self.assertTrue(stderr.startswith(b"Failed to setup app: creating the WebView2 controller failed "
                                          b"(HRESULT 0x8007139F): the web engine's data folder is in use"), stderr)
        self.assertEqual([value for name, value in record if name == "controller_attempt"], ["1"])
        self.assertIn("in use by the web engine with other settings", texts[0])
        self.assertIn(r"AppData\Local\com.orbelwick.app", texts[0])

    def test_a_data_folder_that_cannot_be_written_ends_in_the_dialog_naming_it(self):
        status, stderr, record, texts = self.run_failing(["option controller-fails access-denied", "close"])
        self.assertEqual(status, 101)
        self.assertEqual(stderr, b"Failed to setup app: creating the WebView2 controller failed (HRESULT 0x80070005)\n")
        # Once more, in a fresh environment.
        self.assertEqual([value for name, value in record if name == "controller_attempt"], ["1", "2"])
        self.assertEqual([value for name, value in record if name == "environment_attempt"], ["1", "2"])
        self.assertIn("cannot be written", texts[0])
        self.assertIn("UserDataFolder policy", texts[0])

    def test_runtime_files_gone_during_an_update_are_tried_again_in_a_fresh_environment(self):
        status, stderr, record, _ = run_program(["option environment-fails-once file-not-found",
                                                 "option controller-fails-once file-not-found", "close"])
        self.assertEqual(status, 0, stderr)
        self.assertEqual([value for name, value in record if name == "environment_result"],
                         ["0x80070002", "ok", "ok"])
        self.assertEqual([value for name, value in record if name == "controller_result"], ["0x80070002", "ok"])
        self.assertTrue(record_contains_pair(record, "navigate"))

    def test_a_web_view_that_never_comes_is_made_once_more_and_then_serves_the_start_page(self):
        started = time.monotonic()
        status, stderr, record, _ = run_program(["option controller-fails-once never", "close"])
        self.assertLess(time.monotonic() - started, 45 + 15, "a limit, not a measure: Wine's own start included")
        self.assertEqual(status, 0, stderr)
        self.assertEqual([value for name, value in record if name == "controller_result"], ["never", "ok"])
        self.assertEqual([value for name, value in record if name == "environment_attempt"], ["1", "2"])
        self.assertTrue(record_contains_pair(record, "navigate"))

    def test_a_web_view_that_comes_after_its_time_is_closed_and_changes_nothing(self):
        # The first web view comes 30 s late, after the second has taken its place.
        status, stderr, record, _ = run_program(["option controller-fails-once late", "until controller_result 2",
                                                 "pause 300", "close"])
        self.assertEqual(status, 0, stderr)
        self.assertEqual([value for name, value in record if name == "controller_result"], ["ok", "ok"])
        self.assertEqual([value for name, value in record if name == "controller"],
                         ["closed with its window", "closed with its window"])
        self.assertEqual(record_contains_pair(record, "navigate"), True)
        self.assertEqual([value for name, value in record if name == "navigate"].count(APP_PAGE), 1)

    def test_a_web_view_that_never_comes_twice_ends_in_the_dialog(self):
        status, stderr, record, texts = self.run_failing(["option controller-fails never"])
        self.assertEqual(status, 101)
        self.assertEqual(stderr, b"Failed to setup app: the WebView2 controller was not created within 20 s, twice\n")
        self.assertEqual([value for name, value in record if name == "controller_result"], ["never", "never"])
        self.assertIn("did not answer", texts[0])
        self.assertNotIn("navigate", [name for name, _ in record])


class DataFolderOverrides(unittest.TestCase):
    """The data folder IT chose, as Microsoft's loader honours it: WEBVIEW2_USER_DATA_FOLDER,
    else the UserDataFolder policy (the value named after the executable, else "*"); with
    neither, the program's own folder in the user's local application data."""

    POLICY = r"HKCU\Software\Policies\Microsoft\Edge\WebView2\UserDataFolder"

    def folder_entered(self, shell_prefix=None):
        status, stderr, record, _ = run_program(["close"], shell_prefix=shell_prefix)
        self.assertEqual(status, 0, stderr)
        return [value for name, value in record if name == "user_data_folder"]

    def test_the_variable_then_the_policy_then_the_programs_own(self):
        self.assertEqual(self.folder_entered("WEBVIEW2_USER_DATA_FOLDER='D:\\roaming\\pupil' exec"),
                         [r"D:\roaming\pupil"])
        SESSION.wine("reg", "add", self.POLICY, "/v", "*", "/t", "REG_SZ", "/d", r"C:\every", "/f")
        SESSION.wine("reg", "add", self.POLICY, "/v", "Orbelwick.exe", "/t", "REG_SZ", "/d", r"C:\profiles\orbelwick",
                     "/f")
        try:
            self.assertEqual(self.folder_entered(), [r"C:\profiles\orbelwick"])
            SESSION.wine("reg", "delete", self.POLICY, "/v", "Orbelwick.exe", "/f")
            self.assertEqual(self.folder_entered(), [r"C:\every"])
        finally:
            SESSION.wine("reg", "delete", self.POLICY, "/f")
        self.assertEqual(self.folder_entered(),
                         [rf"C:\users\{SESSION.user()}\AppData\Local\com.orbelwick.app"])


class MinimizedWindow(unittest.TestCase):
    """While its window is minimized the web view is hidden (IsVisible FALSE), as Microsoft's
    reference asks, and shown again on restore."""

    def test_hidden_while_minimized_and_shown_on_restore(self):
        status, stderr, record, _ = run_program(["minimize", "pause 500", "restore", "pause 500", "close"])
        self.assertEqual(status, 0, stderr)
        self.assertEqual([value for name, value in record if name == "visible"], ["1", "0", "1"])


def record_contains_pair(record, name, value=None):
    return any(n == name and (value is None or v == value) for n, v in record)


class TestRuntimeExports(unittest.TestCase):
    def test_the_test_runtime_exports_what_the_real_client_library_exports(self):
        library = pefile.PE(str(RUNTIME_DLL))
        names = sorted(symbol.name.decode() for symbol in library.DIRECTORY_ENTRY_EXPORT.symbols)
        self.assertEqual(names, ["CreateWebViewEnvironmentWithOptionsInternal", "DllCanUnloadNow"])

    def test_the_program_looks_for_no_loader_beside_itself(self):
        data = EXE.read_bytes()
        self.assertNotIn("WebView2Loader".encode("utf-16-le"), data)
        self.assertNotIn(b"WebView2Loader", data)
        self.assertIn(b"CreateWebViewEnvironmentWithOptionsInternal", data)


class ProcessFailures(unittest.TestCase):
    """The runtime's processes fail under the hosted login. The page's renderer exits three times
    in a row: the page is loaded again at once, then after the program's "the page stopped"
    page, then that page stays with its button. The browser process exits: the runtime closes
    the web view, and the program makes a new environment and web view in the same window that
    show the page again with the same bridge key and size, calls nothing of the dead one's
    beyond removing its handlers, and ends with 0. GPU, utility and frame renderer exits change
    nothing."""

    @classmethod
    def setUpClass(cls):
        cls.loop = run_program([
            f"network {HOSTED}/login http:200",
            f"location {HOSTED}/login",
            "until loaded 1",
            "process-failed render crashed",
            "until loaded 2",
            "process-failed render out-of-memory",
            "until loaded 3",
            "process-failed render terminated",
            # Longer than the pause before an automatic reload.
            "pause 7000",
            "close",
        ])
        # Read now: the next run clears the runtime's folder.
        cls.loop_pages = cls.pages_shown(cls.loop)
        cls.renewal = run_program([
            f"network {HOSTED}/login http:200",
            f"location {HOSTED}/login",
            "until loaded 1",
            "process-failed gpu",
            "process-failed utility",
            "process-failed frame-render",
            "pause 300",
            "process-failed browser",
            # From here on in the new web view, once its first page is there.
            f"call {APP_PAGE} plugin:app|name",
            f"call {APP_PAGE} plugin:webview|webview_size",
            # A second failure within two minutes: the page, then the reload.
            "process-failed render crashed",
            "until loaded 2",
            "pause 300",
            "close",
        ])
        cls.renewal_pages = cls.pages_shown(cls.renewal)

    @staticmethod
    def values(run, name):
        return [value for key, value in run[2] if key == name]

    @classmethod
    def pages_shown(cls, run):
        """The pages the program showed from a string, in order."""
        count = len(cls.values(run, "navigate_to_string"))
        return [(run[3] / f"string-page-{n}.html").read_text(encoding="utf-8") for n in range(1, count + 1)]

    @classmethod
    def pages_opened(cls, run):
        """The pages the program navigated to, but for the close request's own navigation."""
        return [url for url in cls.values(run, "navigate") if url != f"{APP_ORIGIN}/closing"]

    def test_the_program_ends_with_0(self):
        for status, stderr, _, _ in (self.loop, self.renewal):
            self.assertEqual(status, 0, stderr)
            self.assertEqual(stderr, b"")

    def test_a_crash_loop_ends_on_our_page_with_its_button(self):
        login = f"{HOSTED}/login"
        self.assertEqual(self.values(self.loop, "process_failed"), ["1", "1", "1"])
        # The built-in error page is off: each crash leaves a blank page until the program acts.
        self.assertEqual(self.values(self.loop, "blank_page"), [login] * 3)
        self.assertEqual(self.values(self.loop, "error_page"), [])
        # Once at once, once after our page; never after the third.
        self.assertEqual(self.pages_opened(self.loop), [APP_PAGE, login, login])
        self.assertEqual(self.values(self.loop, "loaded").count(f"{login} 200 scripts=1"), 3)
        self.assertEqual(len(self.loop_pages), 2)
        reloading, stopped = self.loop_pages
        for page in (reloading, stopped):
            # Both languages, the user's (English here) first; the button opens the page again.
            self.assertIn('<html lang="en" dir="ltr">', page)
            self.assertIn("توقّفت الصفحة بشكل غير متوقّع", page)
            self.assertIn("The page stopped unexpectedly.", page)
            self.assertIn("إعادة المحاولة", page)
            self.assertIn(f'id="reopen" class="button" autofocus onclick="location.href=&quot;{login}&quot;"', page)
        self.assertIn("Trying again automatically.", reloading)
        self.assertNotIn("Trying again automatically.", stopped)
        self.assertIn("It stopped several times", stopped)

    def test_after_the_browser_process_exits_a_new_environment_and_web_view_show_the_page(self):
        login = f"{HOSTED}/login"
        self.assertEqual(self.values(self.renewal, "environment_attempt"), ["1", "2"])
        self.assertEqual(self.values(self.renewal, "controller_result"), ["ok", "ok"])
        # The new environment is asked for only once the old browser's processes have all gone
        # (BrowserProcessExited, whose handler the program had added).
        names = [name for name, _ in self.renewal[2]]
        exited = names.index("browser_process_exited")
        self.assertEqual(self.values(self.renewal, "browser_process_exited"), ["1"])
        self.assertEqual([n for n in names[:exited] if n == "environment_attempt"], ["environment_attempt"])
        self.assertIn("closed by the runtime", self.values(self.renewal, "controller"))
        # GPU (6), utility (4) and frame renderer (3) change nothing; the browser process (0)
        # closes the web view; the new one's renderer (1) fails once.
        self.assertEqual(self.values(self.renewal, "process_failed"), ["6", "4", "3", "0", "1"])
        self.assertEqual(self.pages_opened(self.renewal), [APP_PAGE, login, login])
        self.assertEqual(len(self.renewal_pages), 1)
        self.assertIn("Trying again automatically.", self.renewal_pages[0])
        # The new web view has the window's bridge (the same key) and size.
        payloads = [m["payload"] for m in answers_of(self.renewal[2]) if m.get("kind") == "answer" and m["ok"]]
        self.assertIn("Orbelwick", payloads)
        self.assertIn({"width": 800, "height": 600}, payloads)
        self.assertEqual(self.values(self.renewal, "visible"), ["1", "1"])

    def test_nothing_is_called_on_a_closed_web_view_nor_from_another_thread(self):
        for run in (self.loop, self.renewal):
            self.assertEqual(self.values(run, "closed_call"), [])
            self.assertEqual(self.values(run, "wrong_thread"), [])


if __name__ == "__main__":
    if HOSTED_HOST is None:
        print(__doc__, file=sys.stderr)
        sys.exit(2)
    chosen = sys.argv[6] if len(sys.argv) > 6 else ""
    kind, _, names = chosen.partition(":")
    names = set(filter(None, names.split(",")))
    # In the order unittest.main runs them: by name.
    classes = sorted((c for c in globals().values() if isinstance(c, type) and issubclass(c, unittest.TestCase)),
                     key=lambda c: c.__name__)
    unknown = names - {c.__name__ for c in classes}
    if kind not in ("", "only", "except") or unknown:
        print(f"webview2_test.py: no such choice of classes: {chosen}", file=sys.stderr)
        sys.exit(2)
    suite = unittest.TestSuite(unittest.defaultTestLoader.loadTestsFromTestCase(c) for c in classes
                               if not kind or (c.__name__ in names) == (kind == "only"))
    sys.exit(0 if unittest.TextTestRunner(verbosity=2).run(suite).wasSuccessful() else 1)
