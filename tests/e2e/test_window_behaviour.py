#!/usr/bin/python3
"""The program behaves as a desktop program, not a browser tab: the real program, built with its
hosted host pointed at a local HTTPS server, on a private X server.

- Start-up: from the window's first frame until the hosted page arrives, no frame inside the
  window is white or grey (a strip of the first seconds is kept as an artifact); the window's
  _NET_WM_ICON holds every committed size.
- History never leads onto the start page: the hosted login page calls history.back() once and
  keeps running; Alt+Left there does nothing; within the site Alt+Left, Alt+Right and mouse
  buttons 8 and 9 go back and forward; history.go() onto the start page leaves the page as it is.
- F5 and Ctrl+R load the page again from the server; Ctrl+P shows the print dialog.
- The context menu on a link offers Copy Link and nothing that opens, downloads or inspects; the
  page's own menu offers Reload and Print, and no Back onto the start page (read from the
  program's diagnostic log).
- alert() and confirm() are the program's dialogs: titled "Orbelwick", dialogs of the main window,
  answered with Enter; with Arabic as the user's language their buttons are Arabic.
- Closing asks the page: with a leave handler armed and text typed, a close request shows the
  leave prompt and the program keeps running; "Stay" (the default, Enter) keeps it; "Leave" ends
  it with 0.
- A link to another site opened with the keyboard goes to the default browser; a window the page
  opened does not keep the program running once Alt+F4 has closed the main window.

Usage: test_window_behaviour.py <program> <port> <artifacts folder>"""

import os
import subprocess
import sys
import tempfile
import time
from pathlib import Path

sys.path.insert(0, str(Path(__file__).resolve().parent))

import harness  # noqa: E402
import x11  # noqa: E402
from harness import check  # noqa: E402

WINDOW_TITLE = "Orbelwick"
COMMITTED_ICON_SIZES = {16, 24, 32, 48, 64, 128, 256}
MENU_ITEMS_LEFT_OUT = {"open-link", "open-link-in-new-window", "download-link", "open-image-in-new-window",
                       "download-image", "inspect", "engine-back", "engine-forward", "stop", "other"}

# Every hosted page: links and buttons at fixed places, a field whose text arms a leave
# handler, and a report every 200 ms naming the page and the document (a new document gets a
# new id, so a page that was only kept on show keeps its id).
SITE_PAGE = """<!doctype html>
<html><head><meta charset="utf-8"><title>Hosted page</title>
<style>body { margin: 0; font: 16px sans-serif }
.spot { position: absolute; left: 0; width: 240px; height: 50px; display: block }</style>
</head><body style="background:#ffffff">
<a id="next" class="spot" style="top: 0" href="%(next)s">next page</a>
<a id="external" class="spot" style="top: 60px" target="_blank"
   href="https://elsewhere.example:%(port)d/external">another site</a>
<button id="alert" class="spot" style="top: 120px">alert</button>
<button id="confirm" class="spot" style="top: 180px">confirm</button>
<button id="popup" class="spot" style="top: 240px">popup</button>
<input id="field" class="spot" style="top: 300px">
<script>
var doc = Math.random().toString(36).slice(2);
function report(name, data) {
    return fetch("/report", { method: "POST", body: JSON.stringify(Object.assign(
        { name: name, page: location.pathname + location.search, doc: doc }, data || {})) });
}
var ticks = 0;
setInterval(function () { report("tick", { n: ++ticks, length: history.length }); }, 200);
document.getElementById("alert").onclick = function () { alert("Saved."); report("alert-done"); };
document.getElementById("confirm").onclick = function () { report("confirm-done", { answer: confirm("Sure?") }); };
document.getElementById("popup").onclick = function () { window.open("/popup", "_blank", "width=400,height=300"); };
var field = document.getElementById("field");
window.addEventListener("beforeunload", function (event) {
    if (field.value) {
        event.preventDefault();
        event.returnValue = "";
    }
});
%(extra)s
</script></body></html>
"""

# The login page, on its first load only, goes back in history as a page may.
GO_BACK_ONCE = """
if (!sessionStorage.getItem("went-back")) {
    sessionStorage.setItem("went-back", "1");
    setTimeout(function () {
        report("going-back").then(function () { history.back(); report("went-back"); });
    }, 300);
}
"""
# A page three entries from the start page tries to go there.
GO_TO_START = """setTimeout(function () {
    report("going-to-start").then(function () { history.go(-3); });
}, 300);"""

POPUP_PAGE = """<!doctype html><html><head><meta charset="utf-8"><title>Popup page</title></head>
<body><p>Popup</p></body></html>"""


def site_pages(port):
    return {
        "/login": ("text/html; charset=utf-8", SITE_PAGE % {"next": "/second", "port": port, "extra": GO_BACK_ONCE}),
        "/second": ("text/html; charset=utf-8", SITE_PAGE % {"next": "/third", "port": port, "extra": ""}),
        "/third": ("text/html; charset=utf-8", SITE_PAGE % {"next": "/login", "port": port, "extra": GO_TO_START}),
        "/popup": ("text/html; charset=utf-8", POPUP_PAGE),
        "/external": ("text/html; charset=utf-8", "<p>external</p>"),
    }


class Session:
    """One run of the program and what the test does with it."""

    def __init__(self, display, server, running):
        self.display = display
        self.server = server
        self.running = running
        self.window = None
        self.geometry = None

    def xdotool(self, *args):
        env = dict(os.environ)
        env["DISPLAY"] = self.display
        return subprocess.run(["xdotool", *args], env=env, capture_output=True, text=True, timeout=20)

    def attach(self, window):
        self.window = window
        self.geometry = x11.window_geometry(self.display, window)

    def key(self, *keys):
        self.xdotool("windowfocus", "--sync", str(self.window))
        self.xdotool("key", "--clearmodifiers", *keys)

    def click(self, x, y, button="1"):
        self.xdotool("mousemove", "--sync", str(self.geometry[0] + x), str(self.geometry[1] + y))
        self.xdotool("click", button)

    def ticks(self):
        return self.server.reports_named("tick")

    def latest_tick(self):
        ticks = self.ticks()
        return ticks[-1] if ticks else None

    def wait_for_tick(self, predicate, timeout, after=None):
        """Waits for a tick report, newer than the `after`th, for which predicate(tick) holds."""
        start = len(self.ticks()) if after is None else after
        found = self.server.wait_for(
            lambda _, reports: any(predicate(r) for r in [r for r in reports if r.get("name") == "tick"][start:]),
            timeout)
        if not found:
            return None
        return [t for t in self.ticks()[start:] if predicate(t)][-1]

    def page_on_show(self, page, timeout=30):
        return self.wait_for_tick(lambda t: t["page"] == page, timeout)

    def gets(self, path):
        return [r for r in self.server.requests if r["method"] == "GET" and r["path"] == path]

    def log_lines(self, prefix):
        output = self.running.output("stdout") + self.running.output("stderr")
        return [line for line in output.splitlines() if prefix in line]

    def dialogs(self):
        """The visible dialogs titled like the main window, other than the main window."""
        return [w for w in x11.find_windows(self.display, WINDOW_TITLE) if w != self.window]

    def wait_for_dialog(self, timeout=30):
        deadline = time.monotonic() + timeout
        while time.monotonic() < deadline:
            found = self.dialogs()
            if found:
                return found[0]
            time.sleep(0.1)
        return None

    def wait_dialog_gone(self, timeout=30):
        deadline = time.monotonic() + timeout
        while time.monotonic() < deadline:
            if not self.dialogs():
                return True
            time.sleep(0.1)
        return False

    def still_running(self, seconds):
        deadline = time.monotonic() + seconds
        while time.monotonic() < deadline:
            if self.running.process.poll() is not None:
                return False
            time.sleep(0.1)
        return True


def is_light(r, g, b):
    # White and GTK's light greys; the loading screen's text (#94a3b8) stays below this.
    return min(r, g, b) >= 0xA0


def is_spinner_blue(r, g, b):
    return b >= 180 and b - r >= 80 and b - g >= 30


def light_share(bgrx):
    """The share of light pixels in grabbed pixels."""
    total = light = 0
    for i in range(0, len(bgrx) - 3, 4):
        total += 1
        if is_light(bgrx[i + 2], bgrx[i + 1], bgrx[i]):
            light += 1
    return light / max(1, total)


def shows_spinner(bgrx):
    """Whether grabbed pixels hold spinner blue."""
    return any(is_spinner_blue(bgrx[i + 2], bgrx[i + 1], bgrx[i]) for i in range(0, len(bgrx) - 3, 4))


def check_start_up_strip(session, artifacts):
    """The window's first seconds, from the moment it is mapped until a second after the start
    page's spinner shows (or ten seconds, on a machine too busy for the start page to be
    painted before the hosted page is asked for), while the server holds the hosted login page:
    no frame may be white or grey inside the window.

    Whole frames are slow to copy from the X server, which then paints the program's frames
    late; so every 40 ms eight rows across the window are looked at, and only every half second
    is a whole frame kept for the strip."""
    deadline = time.monotonic() + 90
    window = None
    while window is None and time.monotonic() < deadline:
        found = x11.find_windows(session.display, WINDOW_TITLE)
        window = found[0] if found else None
        if window is None:
            time.sleep(0.02)
    check(window is not None, "no window titled Orbelwick appeared")
    session.attach(window)
    x, y, width, height = session.geometry
    check((width, height) == (800, 600), f"inner size is {width} x {height}, not 800 x 600")
    rows = [y + height * k // 9 for k in range(1, 9)]
    looks = []
    strip = []
    spinner_at = None
    with x11.ScreenGrabber(session.display) as grabber:
        end = time.monotonic() + 10
        next_frame = 0.0
        while time.monotonic() < end:
            now = time.monotonic()
            looks.append(b"".join(grabber.grab(x, row, width, 1) for row in rows))
            if now >= next_frame:
                strip.append(grabber.grab(x, y, width, height))
                next_frame = now + 0.5
            if spinner_at is None and shows_spinner(grabber.grab(x + width // 2 - 40, y + height // 2 - 80, 80, 100)):
                spinner_at = len(looks) - 1
                end = min(end, now + 1)
            time.sleep(0.04)
    light = [light_share(look) for look in looks]

    parts = []
    for index, frame in enumerate(strip):
        path = artifacts / f"e2e-startup-frame-{index:03d}.png"
        x11.write_png(path, width, height, x11.bgrx_to_rgb(frame))
        parts.append(str(path))
    strip_path = artifacts / "e2e-startup-strip.png"
    subprocess.run(["convert", *parts, "-resize", "25%", "+append", str(strip_path)], check=True, timeout=60)
    for path in parts:
        Path(path).unlink()
    worst = max(range(len(light)), key=lambda i: light[i])
    print(f"start-up: {len(looks)} looks, {len(strip)} frames in {strip_path.name}, spinner from look "
          f"{spinner_at}, largest light share {light[worst]:.4f} (look {worst})")
    check(all(light_share(frame) <= 0.01 for frame in strip),
          f"a frame of the start-up strip is white or grey (see {strip_path})")
    check(light[worst] <= 0.01, f"look {worst} of {len(looks)} at the window is {light[worst]:.1%} white or grey")


def check_icon(session):
    sizes = x11.icon_sizes(session.display, session.window)
    print("window icon sizes:", sizes)
    widths = {w for w, h in sizes if w == h}
    check(len(widths) > 1, f"_NET_WM_ICON holds {sizes}, not several sizes")
    check(widths <= COMMITTED_ICON_SIZES, f"_NET_WM_ICON holds sizes that are not committed: {sizes}")


def check_history(session):
    # The login page's own history.back() on its first load: it keeps running.
    check(session.server.wait_for_report("going-back", 60) is not None, "the login page never went back")
    after_back = len(session.ticks())
    still = session.wait_for_tick(lambda t: t["page"] == "/login", 5, after=after_back)
    check(still is not None, f"after history.back() the login page stopped; last report {session.latest_tick()}")
    check(len(session.gets("/login")) == 1, "history.back() made the window load /login again")
    login_doc = still["doc"]

    # Alt+Left on the first hosted page does nothing.
    session.key("alt+Left")
    time.sleep(1.5)
    later = session.wait_for_tick(lambda t: True, 10)
    check(later is not None and later["page"] == "/login" and later["doc"] == login_doc,
          f"Alt+Left on the first hosted page changed the page: {later}")

    # Within the site: the keys and the extra mouse buttons.
    session.click(120, 25)
    check(session.page_on_show("/second") is not None, "the link to /second was not followed")
    steps = [("key", "alt+Left", "/login"), ("key", "alt+Right", "/second"),
             ("button", "8", "/login"), ("button", "9", "/second")]
    for kind, what, page in steps:
        if kind == "key":
            session.key(what)
        else:
            session.click(600, 450, button=what)
        check(session.page_on_show(page, 20) is not None,
              f"{kind} {what} did not lead to {page}; last report {session.latest_tick()}")

    # history.go() onto the start page from three entries on: the page stays.
    session.click(120, 25)
    check(session.page_on_show("/third") is not None, "the link to /third was not followed")
    check(session.server.wait_for_report("going-to-start", 30) is not None, "/third never called history.go(-3)")
    third = session.latest_tick()
    time.sleep(1.5)
    later = session.wait_for_tick(lambda t: True, 10)
    check(later["page"] == "/third" and later["doc"] == third["doc"],
          f"history.go(-3) left /third: {later}")
    session.key("alt+Left")
    check(session.page_on_show("/second", 20) is not None,
          "Alt+Left after a refused history.go() went nowhere; " + "; ".join(session.log_lines("history")))
    session.key("alt+Left")
    check(session.page_on_show("/login", 20) is not None, "Alt+Left from /second did not reach /login")


def check_reload(session):
    for keys in ("F5", "ctrl+r"):
        before = len(session.gets("/login"))
        doc = session.latest_tick()["doc"]
        session.key(keys)
        check(session.server.wait_for(lambda requests, _: len(
            [r for r in requests if r["method"] == "GET" and r["path"] == "/login"]) > before, 20),
              f"{keys} did not load /login again from the server")
        check(session.wait_for_tick(lambda t: t["page"] == "/login" and t["doc"] != doc, 20) is not None,
              f"{keys} did not show a new /login document")


def check_print(session):
    session.key("ctrl+p")
    dialog = x11.find_window(session.display, "Print", timeout=30)
    check(dialog is not None, "Ctrl+P showed no print dialog")
    session.xdotool("windowfocus", "--sync", str(dialog))
    session.xdotool("key", "Escape")
    deadline = time.monotonic() + 20
    while time.monotonic() < deadline and x11.find_windows(session.display, "Print"):
        time.sleep(0.2)
    check(not x11.find_windows(session.display, "Print"), "the print dialog stayed after Escape")


def shown_menu(session, before):
    deadline = time.monotonic() + 20
    while time.monotonic() < deadline:
        lines = session.log_lines("context menu offered:")
        if len(lines) > before:
            shown = lines[-1].split("; shown: ", 1)[1].strip()
            return [item for item in shown.split(", ") if item]
        time.sleep(0.1)
    return None


def check_context_menu(session, artifacts):
    before = len(session.log_lines("context menu offered:"))
    session.click(120, 85, button="3")
    shown = shown_menu(session, before)
    check(shown is not None, "no context menu on the link (nothing in the diagnostic log)")
    time.sleep(0.5)
    x11.screenshot(session.display, artifacts / "e2e-context-menu-link.png")
    session.xdotool("key", "Escape")
    print("menu on a link:", shown)
    check("copy-link" in shown, f"the menu on a link has no Copy Link: {shown}")
    check(not MENU_ITEMS_LEFT_OUT & set(shown), f"the menu on a link offers {MENU_ITEMS_LEFT_OUT & set(shown)}")

    # The page's own menu on /login: Back would lead onto the start page; Forward to /second.
    before = len(session.log_lines("context menu offered:"))
    session.click(600, 450, button="3")
    shown = shown_menu(session, before)
    time.sleep(0.5)
    x11.screenshot(session.display, artifacts / "e2e-context-menu-page.png")
    session.xdotool("key", "Escape")
    print("menu on the page:", shown)
    check(shown is not None and "reload" in shown and "print" in shown, f"the page's menu: {shown}")
    check("back" not in shown, f"the page's menu offers Back onto the start page: {shown}")
    check("forward" in shown, f"the page's menu offers no Forward to /second: {shown}")
    check(not MENU_ITEMS_LEFT_OUT & set(shown), f"the page's menu offers {MENU_ITEMS_LEFT_OUT & set(shown)}")
    time.sleep(0.5)


def check_dialogs(session, artifacts):
    before = len(session.log_lines("page dialog shown:"))
    session.click(120, 145)
    dialog = session.wait_for_dialog()
    check(dialog is not None, "alert() showed no dialog titled Orbelwick")
    check(x11.transient_for(session.display, dialog) == session.window, "the alert is not a dialog of the window")
    x11.screenshot(session.display, artifacts / "e2e-alert.png")
    lines = session.log_lines("page dialog shown:")
    check(len(lines) > before and '"Orbelwick" with OK' in lines[-1], f"alert dialog: {lines[before:]}")
    session.xdotool("windowfocus", "--sync", str(dialog))
    session.xdotool("key", "Return")
    check(session.server.wait_for_report("alert-done", 20) is not None, "Enter did not answer the alert")
    check(session.wait_dialog_gone(), "the alert stayed after Enter")

    session.click(120, 205)
    dialog = session.wait_for_dialog()
    check(dialog is not None, "confirm() showed no dialog titled Orbelwick")
    session.xdotool("windowfocus", "--sync", str(dialog))
    session.xdotool("key", "Return")
    answer = session.server.wait_for_report("confirm-done", 20)
    check(answer is not None and answer["answer"] is True, f"Enter on confirm() answered {answer}")
    check(session.wait_dialog_gone(), "the confirm dialog stayed after Enter")


def check_leave_prompt(session, artifacts):
    session.click(120, 325)
    session.xdotool("type", "--delay", "30", "half-filled form")
    time.sleep(0.5)
    doc = session.latest_tick()["doc"]

    x11.request_close(session.display, session.window)
    prompt = session.wait_for_dialog()
    check(prompt is not None, "a close request with text typed showed no leave prompt")
    check(session.still_running(1.5), "the program ended while the leave prompt was up")
    x11.screenshot(session.display, artifacts / "e2e-leave-prompt.png")
    lines = session.log_lines("page dialog shown:")
    check(lines and lines[-1].endswith("with Leave, Stay"), f"leave prompt: {lines[-1:]}")
    session.xdotool("windowfocus", "--sync", str(prompt))
    session.xdotool("key", "Return")
    check(session.wait_dialog_gone(), "the leave prompt stayed after Enter (Stay)")
    check(session.still_running(3), "Stay did not keep the program running")
    check(session.wait_for_tick(lambda t: t["doc"] == doc, 10) is not None, "the page is gone after Stay")

    x11.request_close(session.display, session.window)
    prompt = session.wait_for_dialog()
    check(prompt is not None, "the second close request showed no leave prompt")
    session.xdotool("windowfocus", "--sync", str(prompt))
    # From "Stay", the default, to "Leave".
    session.xdotool("key", "shift+Tab")
    session.xdotool("key", "space")
    status, _, err = session.running.wait(30)
    check(status == 0, f"Leave ended the program with {status}: {err[-2000:]}")


def first_run(program, display, home, server, artifacts):
    server.hold("/login")
    with harness.Program(program, display, home, extra_env={"G_MESSAGES_DEBUG": "orbelwick"}) as running:
        session = Session(display, server, running)
        check_start_up_strip(session, artifacts)
        server.release("/login")
        check(session.page_on_show("/login", 60) is not None, "the hosted login page never loaded")
        check_icon(session)
        check_history(session)
        check_reload(session)
        check_context_menu(session, artifacts)
        check_dialogs(session, artifacts)
        check_print(session)
        check_leave_prompt(session, artifacts)


def second_run(program, display, home, server, work, artifacts):
    """Arabic as the user's language; a keyboard-opened link to another site; a window the
    page opened, left open when Alt+F4 closes the main window."""
    bin_folder, opened_log = work / "bin", work / "opened.txt"
    harness.install_stand_in_browser(home, bin_folder, opened_log)
    # Arabic first in the user's languages; the locale stays one this machine has (C.UTF-8), so
    # the diagnostic log keeps its UTF-8 text.
    program_run = harness.Program(program, display, home,
                                  extra_env={"G_MESSAGES_DEBUG": "orbelwick", "LANGUAGE": "ar"})
    program_run.env["PATH"] = f"{bin_folder}:{program_run.env['PATH']}"
    start = len(server.reports_named("tick"))
    with program_run as running:
        session = Session(display, server, running)
        window = x11.find_window(display, WINDOW_TITLE, timeout=90)
        check(window is not None, "no window on the second run")
        session.attach(window)
        check(session.wait_for_tick(lambda t: t["page"] == "/login", 60, after=start) is not None,
              "the login page never loaded on the second run")

        session.click(120, 145)
        dialog = session.wait_for_dialog()
        check(dialog is not None, "alert() showed no dialog titled Orbelwick in Arabic")
        x11.screenshot(display, artifacts / "e2e-alert-arabic.png")
        lines = session.log_lines("page dialog shown:")
        check(lines and lines[-1].endswith('"Orbelwick" with موافق'), f"Arabic alert: {lines[-1:]}")
        session.xdotool("windowfocus", "--sync", str(dialog))
        session.xdotool("key", "Return")
        check(session.wait_dialog_gone(), "the Arabic alert stayed after Enter")

        # The link to another site, by keyboard: focus moves from the first link to it.
        session.click(600, 450)
        session.key("Tab")
        session.key("Tab")
        session.key("Return")
        deadline = time.monotonic() + 30
        while time.monotonic() < deadline and not (opened_log.exists() and opened_log.read_text().strip()):
            time.sleep(0.2)
        opened = opened_log.read_text().split() if opened_log.exists() else []
        check(opened == [f"https://elsewhere.example:{server.port}/external"], f"the default browser got {opened}")
        check(not session.gets("/external"), "the keyboard-opened link was also loaded in the program")
        check(x11.find_windows(display, "Another site") == [], "the link opened a window of the program")

        session.click(120, 265)
        check(x11.find_window(display, "Popup page", timeout=30) is not None, "the page's window did not open")
        session.key("alt+F4")
        status, _, err = running.wait(30)
        check(status == 0, f"Alt+F4 with the page's window open ended the program with {status}: {err[-2000:]}")


def main():
    program, port, artifacts = Path(sys.argv[1]), int(sys.argv[2]), Path(sys.argv[3])
    artifacts.mkdir(parents=True, exist_ok=True)
    with tempfile.TemporaryDirectory(prefix="orbelwick-e2e-") as work, harness.temporary_home() as home:
        work = Path(work)
        certificates = harness.TestCertificates(work)
        with harness.SystemTrust(certificates), x11.Xvfb() as xvfb, \
                harness.TestServer(port, certificates, site_pages(port)) as server:
            first_run(program, xvfb.display, home, server, artifacts)
            second_run(program, xvfb.display, home, server, work, artifacts)
    print("PASS")


if __name__ == "__main__":
    main()
