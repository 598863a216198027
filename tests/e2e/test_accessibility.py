#!/usr/bin/python3
"""The program as a screen-reader and keyboard user meets it: the real program, its hosted host
pointed at a local HTTPS server, on a private X server, read through AT-SPI on a private session
bus with the accessibility bus on.

In English (C.UTF-8):
- the application is named "Orbelwick";
- after the login page loads, the focused object is inside its document (or is the document);
- Tab from the first element to past the last never focuses a nameless object, and leads from
  the page's last element straight back to its first; Shift+Tab from the first to the last;
- with the find bar open (Ctrl+F), whose count is a status: Tab and Shift+Tab walk page -> its
  field and buttons -> page, F6 between the page and the bar, Escape back to the page's element,
  one control per key; in the page it is the element, not the view, that takes the focus last,
  and the first Enter there acts;
- another site's page: the progress bar is named "Loading…" while it loads, the bar naming
  the site is announced as a notification as it appears, and Tab, Shift+Tab and Escape walk
  page -> its button -> page the same way; Enter on the button returns;
- prompt()'s dialog is named "Orbelwick", its text field is named by the page's message and
  labelled by it, and its OK button is exposed as the default;
- a finished download raises a notification that names the file; F6 moves the focus into it
  and Escape closes it, the focus going back to the page.
With LANG=ar_EG.UTF-8:
- no item with a Latin letter in any context menu the program shows (on a link, in a text
  field, on selected text, on an image and on the page itself);
- the download notice is in Arabic and names an Arabic file between bidirectional isolates;
- the file chooser a page opens is titled in Arabic;
- the progress bar, the site bar and its button are named in Arabic and walked as in English.
Every text of the notice and the bars measures 4.5:1 or more on screen in the default theme,
its dark variant and the high-contrast one (the Arabic run's).

Usage: test_accessibility.py <program> <port> <artifacts folder>"""

import collections
import os
import re
import subprocess
import sys
import tempfile
import time
import urllib.parse
from pathlib import Path

sys.path.insert(0, str(Path(__file__).resolve().parent))

import harness  # noqa: E402
import x11  # noqa: E402
from accessibility_bus import AccessibilityBus  # noqa: E402
from harness import check  # noqa: E402
from test_window_chrome import OTHER_HOST  # noqa: E402

WINDOW_TITLE = "Orbelwick"
ENGLISH = {"loading": "Loading…", "site": "Another site", "back": "Back to the app"}
ARABIC = {"loading": "جارٍ التحميل…", "site": "موقع آخر", "back": "العودة إلى التطبيق"}
ARABIC_FILE = "تقرير الحضور 2026 (1).csv"
LATIN = re.compile(r"[A-Za-z]")
# A 1×1 PNG, drawn larger, for the image's context menu.
PIXEL = "iVBORw0KGgoAAAANSUhEUgAAAAEAAAABCAYAAAAfFcSJAAAADUlEQVR42mP8z8DwHwAFBQIAX8jx0gAAAABJRU5ErkJggg=="

# Controls at fixed places, in this Tab order: First link, Ask name, Get report, the field, the
# file chooser's button, Another site, Last link.
LOGIN_PAGE = """<!doctype html>
<html lang="en"><head><meta charset="utf-8"><title>Sign-in page</title>
<style>body { margin: 0; font: 16px sans-serif } .at { position: absolute; left: 10px }</style>
</head><body>
<h1 class="at" style="top: 0; margin: 0">Attendance</h1>
<a id="first" class="at" style="top: 50px" href="#first" onclick="report('activated', { id: this.id })">First link</a>
<button id="ask" class="at" style="top: 100px">Ask name</button>
<button id="get" class="at" style="top: 150px">Get report</button>
<label class="at" style="top: 200px">Class <input id="field" value="Grade five words"></label>
<input id="file" class="at" style="top: 250px" type="file" aria-label="Attachment">
<img class="at" style="top: 300px; width: 60px; height: 60px" alt="Logo" src="data:image/png;base64,%(pixel)s">
<p id="words" class="at" style="top: 380px; margin: 0">Selectable words here</p>
<a id="away" class="at" style="top: 410px" href="%(away)s">Another site</a>
<a id="last" class="at" style="top: 440px" href="#last">Last link</a>
<script>
function report(name, data) {
    return fetch("/report", { method: "POST", body: JSON.stringify(Object.assign({ name: name }, data || {})) });
}
document.getElementById("ask").onclick = function () { report("prompted", { answer: prompt("Your name?", "") }); };
document.getElementById("get").onclick = function () {
    var a = document.createElement("a");
    a.href = "/files/%(file)s";
    a.download = "";
    document.body.appendChild(a);
    a.click();
    a.remove();
};
report("loaded");
</script></body></html>
"""


# A page of another site, under the bar naming it.
AWAY_PAGE = """<!doctype html>
<html lang="en"><head><meta charset="utf-8"><title>Away page</title></head><body>
<a id="a1" href="#a1" onclick="report('activated', { id: this.id })">Away first</a>
<a id="a2" href="#a2">Away last</a>
<script>
function report(name, data) {
    return fetch("/report", { method: "POST", body: JSON.stringify(Object.assign({ name: name }, data || {})) });
}
report("away-loaded");
</script></body></html>
"""


def site_pages(file_path, port):
    return {
        "/login": ("text/html; charset=utf-8", LOGIN_PAGE % {"pixel": PIXEL, "file": file_path,
                                                             "away": f"https://{OTHER_HOST}:{port}/away"}),
        "/away": ("text/html; charset=utf-8", AWAY_PAGE),
        f"/files/{file_path}": ("text/csv", "class,present\n5A,24\n"),
    }


class Session:
    def __init__(self, bus, display, running, server):
        self.bus = bus
        self.display = display
        self.running = running
        self.server = server
        self.window = None
        self.geometry = None
        self.app = None
        # The GTK theme of the run, for the names of screenshots.
        self.theme = "default"

    def xdotool(self, *args):
        env = dict(os.environ)
        env["DISPLAY"] = self.display
        return subprocess.run(["xdotool", *args], env=env, capture_output=True, text=True, timeout=20)

    def start(self, loaded_before):
        self.window = x11.find_window(self.display, WINDOW_TITLE, timeout=90)
        check(self.window is not None, "no window titled Orbelwick")
        self.geometry = x11.window_geometry(self.display, self.window)
        # No window manager: the test gives the window the keyboard focus, as one would, and
        # only then lets the login page come (held back until now), as it comes after a
        # window has opened.
        self.xdotool("windowfocus", "--sync", str(self.window))
        time.sleep(0.5)
        self.server.release("/login")
        check(self.server.wait_for(lambda _, reports: sum(r.get("name") == "loaded" for r in reports) > loaded_before,
                                   90), "the login page never loaded")
        self.app = self.bus.application(self.running.process.pid)
        check(self.app is not None, "the program is not on the accessibility bus")

    def key(self, *keys):
        self.xdotool("key", "--clearmodifiers", *keys)

    def click(self, x, y, button="1", repeat=1):
        self.xdotool("mousemove", "--sync", str(self.geometry[0] + x), str(self.geometry[1] + y))
        self.xdotool("click", "--repeat", str(repeat), button)

    def find(self, predicate, timeout=20, root=None):
        """The first object of the program (under `root`) for which predicate(object) holds."""
        deadline = time.monotonic() + timeout
        while True:
            self.bus.pump()
            for node in self.bus.descendants(root or self.app):
                try:
                    if predicate(node):
                        return node
                except Exception:  # noqa: BLE001 - gone meanwhile
                    pass
            if time.monotonic() >= deadline:
                return None
            time.sleep(0.2)

    def focus_after(self, start, timeout=10):
        """The last object that took the focus after event `start`, once the focus settles."""
        self.bus.wait_for_event(lambda kind, _, detail: kind.startswith("object:state-changed:focused") and detail == 1,
                                timeout, start)
        self.bus.pump(0.5)
        focused = self.bus.focused_since(start)
        return focused[-1] if focused else None


def in_document(bus, accessible):
    Atspi = bus.Atspi
    chain = [accessible] + bus.ancestors(accessible)
    return any(node.get_role() in (Atspi.Role.DOCUMENT_WEB, Atspi.Role.DOCUMENT_FRAME) for node in chain)


def check_application_and_first_focus(session):
    bus = session.bus
    check(session.app.get_name() == "Orbelwick", f"the application is named {session.app.get_name()!r}")
    # After the load, the focus is in the page: read from the focused objects' states, or
    # from the focus events when the document's body held it only for a moment.
    focused = session.find(lambda node: node.get_state_set().contains(bus.Atspi.StateType.FOCUSED)
                           and in_document(bus, node), timeout=20)
    if focused is None:
        told = [node for node in bus.focused_since(0) if in_document(bus, node)]
        focused = told[-1] if told else None
    check(focused is not None, "after the login page loaded, nothing inside the document has the focus")
    print("focused after the load:", bus.describe(focused))


def check_tab_order(session):
    bus = session.bus
    # Tab from the last element wraps to the first, Shift+Tab from the first to the last; the
    # web view itself, which shows no focus ring, is no stop of its own.
    steps = [("Tab", want) for want in ["First link", "Ask name", "Get report", "Class", "Attachment",
                                        "Another site", "Last link", "First link"]] + [("shift+Tab", "Last link")]
    seen = []
    for key, _ in steps:
        start = len(bus.events)
        session.key(key)
        focused = session.focus_after(start)
        check(focused is not None, f"{key} moved the focus nowhere after {seen}")
        everything = bus.focused_since(start)
        nameless = [bus.describe(node) for node in everything if not (node.get_name() or "").strip()]
        check(not nameless, f"{key} focused a nameless object {nameless} after {seen}")
        seen.append(focused.get_name())
    print("Tab order:", seen)
    check(all(want in got for (_, want), got in zip(steps, seen)),
          f"Tab went {seen}, not {[want for _, want in steps]} (wrapping between the last element and the first)")


def press(session, key):
    """Presses `key` and returns (the object that took the focus last, every object that took it)."""
    bus = session.bus
    start = len(bus.events)
    session.key(key)
    last = session.focus_after(start)
    return last, bus.focused_since(start)


def walk(session, steps, what):
    """Presses each key of `steps` [(key, name of the control it leads to)] and checks that the
    focus lands there once: no other control of ours takes it on the way, and in the page the
    element, not the view, is the last to take it (what a screen reader announces)."""
    bus = session.bus
    for key, want in steps:
        last, focused = press(session, key)
        names = [bus.describe(node) for node in focused]
        print(f"{what}: {key} -> {names}")
        check(last is not None and last.get_name() == want,
              f"{what}: {key} led to {bus.describe(last) if last else 'nothing'}, not {want!r} ({names})")
        # GTK may tell of one control twice, and of the view (a filler) before the element in
        # it; what matters is that no other control comes between.
        others = [node for node in focused if node is not last and not in_document(bus, node)
                  and node.get_role() != bus.Atspi.Role.FILLER]
        check(not others, f"{what}: {key} moved the focus through {names} on the way to {want!r}")


def press_enter_acts(session, element_id, what):
    """Enter on the focused element is the page's at once: its click handler reports."""
    before = len([r for r in session.server.reports_named("activated") if r.get("id") == element_id])
    session.key("Return")
    acted = session.server.wait_for(
        lambda _, reports: len([r for r in reports if r.get("name") == "activated" and r.get("id") == element_id]) > before,
        10)
    if not acted:
        session.key("Return")
        again = session.server.wait_for(
            lambda _, reports: len([r for r in reports if r.get("name") == "activated" and r.get("id") == element_id]) > before,
            10)
        print("the second Enter acted:", again)
    check(acted, f"{what}: the first Enter did not reach {element_id!r}")


def check_find_bar_travel(session, artifacts):
    bus = session.bus
    Atspi = bus.Atspi
    # The focus is on the page's last link (after the Tab order's walk).
    walk(session, [("ctrl+f", "Find in page")], "find bar")
    session.xdotool("type", "--delay", "30", "link")
    count = session.find(lambda node: node.get_role() == Atspi.Role.STATUS_BAR and node.get_name() == "Matches: 2",
                         timeout=20)
    check(count is not None, "the find bar's count is no status named 'Matches: 2'")
    check_text_contrast(session, artifacts, count.get_parent(), f"find-bar-{session.theme}")
    walk(session, [("Tab", "Previous"), ("Tab", "Next"), ("Tab", "Close"), ("Tab", "First link")], "find bar")
    press_enter_acts(session, "first", "Tab from the find bar into the page")
    walk(session, [("shift+Tab", "Close"), ("shift+Tab", "Next"), ("shift+Tab", "Previous"),
                   ("shift+Tab", "Find in page"), ("shift+Tab", "Last link"), ("F6", "Find in page"),
                   ("F6", "Last link"), ("F6", "Find in page"), ("Escape", "Last link")], "find bar")
    check(session.find(lambda node: node.get_role() == Atspi.Role.STATUS_BAR
                       and node.get_state_set().contains(Atspi.StateType.SHOWING), timeout=1) is None,
          "Escape left the find bar on show")


def check_site_bar_travel(session, artifacts, words):
    """Another site's page: the progress bar while it loads and the bar naming the site as it
    appears, each named in the user's language; then Tab and Shift+Tab through the page and the
    bar's button, Escape back, and Enter on the button back to the hosted page."""
    bus = session.bus
    Atspi = bus.Atspi
    start = len(bus.events)
    session.server.hold("/away")
    session.click(40, 418)
    progress = session.find(lambda node: node.get_role() == Atspi.Role.PROGRESS_BAR
                            and node.get_state_set().contains(Atspi.StateType.SHOWING), timeout=20)
    name = progress.get_name() if progress else None
    session.server.release("/away")
    check(name == words["loading"], f"the progress bar of a slow load is named {name!r}")
    shown = bus.wait_for_event(lambda kind, source, detail: kind.startswith("object:state-changed:showing")
                               and detail == 1 and source.get_role() == Atspi.Role.NOTIFICATION
                               and OTHER_HOST in (source.get_name() or ""), 30, start)
    check(shown is not None, "the bar naming another site was not announced as it appeared")
    said = shown[1].get_name()
    print("site bar:", said)
    check(said.startswith(words["site"]), f"the site bar is named {said!r}")
    check_text_contrast(session, artifacts, shown[1], f"site-bar-{session.theme}")
    check(session.server.wait_for_report("away-loaded", 30) is not None, "the other site's page never loaded")
    # The page takes the focus as it loads (its document): let that settle first.
    bus.wait_for_event(lambda kind, source, detail: kind.startswith("object:state-changed:focused") and detail == 1
                       and in_document(bus, source), 20, start)
    bus.pump(1)
    back = words["back"]
    walk(session, [("Tab", "Away first"), ("Tab", "Away last"), ("Tab", back), ("Tab", "Away first")], "site bar")
    press_enter_acts(session, "a1", "Tab from the site bar into the page")
    walk(session, [("shift+Tab", back), ("shift+Tab", "Away last"), ("Tab", back), ("Escape", "Away last"),
                   ("shift+Tab", "Away first"), ("shift+Tab", back)], "site bar")
    loaded = len(session.server.reports_named("loaded"))
    session.key("Return")
    check(session.server.wait_for(lambda _, reports: sum(r.get("name") == "loaded" for r in reports) > loaded, 30),
          "Enter on the site bar's button did not return to the hosted page")


def check_prompt(session, artifacts):
    bus = session.bus
    Atspi = bus.Atspi
    session.click(40, 110)
    dialog = session.find(lambda node: node.get_role() in (Atspi.Role.DIALOG, Atspi.Role.ALERT), timeout=30)
    check(dialog is not None, "prompt() showed no dialog")
    x11.screenshot(session.display, artifacts / "e2e-a11y-prompt.png")
    check(dialog.get_name() == "Orbelwick", f"the prompt dialog is named {dialog.get_name()!r}")
    field = session.find(lambda node: node.get_role() == Atspi.Role.TEXT, root=dialog)
    check(field is not None, "the prompt dialog has no text field")
    check(field.get_name() == "Your name?", f"the prompt's field is named {field.get_name()!r}")
    labels = [relation for relation in field.get_relation_set()
              if relation.get_relation_type() == Atspi.RelationType.LABELLED_BY]
    check(labels and labels[0].get_target(0).get_name() == "Your name?", "the field is not labelled by the message")
    default = session.find(lambda node: node.get_role() == Atspi.Role.PUSH_BUTTON
                           and node.get_state_set().contains(Atspi.StateType.IS_DEFAULT), root=dialog)
    check(default is not None and default.get_name() == "OK",
          f"the default button is {bus.describe(default) if default else 'not exposed'}")
    session.key("Escape")
    check(session.server.wait_for_report("prompted", 20) is not None, "Escape did not answer the prompt")


def relative_luminance(rgb):
    """WCAG 2's relative luminance of an sRGB colour."""
    def linear(value):
        value /= 255
        return value / 12.92 if value <= 0.03928 else ((value + 0.055) / 1.055) ** 2.4
    red, green, blue = (linear(value) for value in rgb)
    return 0.2126 * red + 0.7152 * green + 0.0722 * blue


def contrast_ratio(first, second):
    light, dark = sorted((relative_luminance(first), relative_luminance(second)), reverse=True)
    return (light + 0.05) / (dark + 0.05)


def check_text_contrast(session, artifacts, root, what):
    """Every text under `root` as drawn: its strongest glyph colour against its background (the
    commonest colour of its box) at 4.5:1 at least."""
    bus = session.bus
    Atspi = bus.Atspi
    path = artifacts / f"e2e-a11y-contrast-{what}.png"
    x11.screenshot(session.display, path)
    width, height, rgb = x11.pixels(path)
    measured = []
    for node in bus.descendants(root):
        if node.get_role() not in (Atspi.Role.LABEL, Atspi.Role.STATUS_BAR) or not (node.get_name() or "").strip():
            continue
        box = node.get_extents(Atspi.CoordType.SCREEN)
        pixels = [tuple(rgb[at:at + 3]) for y in range(max(box.y, 0), min(box.y + box.height, height))
                  for x in range(max(box.x, 0), min(box.x + box.width, width)) for at in [3 * (y * width + x)]]
        if not pixels:
            continue
        background = collections.Counter(pixels).most_common(1)[0][0]
        measured.append((node.get_name(), round(max(contrast_ratio(pixel, background) for pixel in pixels), 2)))
    print(f"contrast {what}:", measured)
    check(measured, f"no text of {what} to measure")
    low = [(name, ratio) for name, ratio in measured if ratio < 4.5]
    check(not low, f"texts of {what} below 4.5:1: {low}")


def check_download_notice(session, artifacts, expected_words):
    bus = session.bus
    Atspi = bus.Atspi
    start = len(bus.events)
    session.click(40, 160)
    shown = bus.wait_for_event(lambda kind, source, detail: kind.startswith("object:state-changed:showing")
                               and detail == 1 and source.get_role() == Atspi.Role.NOTIFICATION, 60, start)
    check(shown is not None, "the download raised no notification on the accessibility bus")
    notice = shown[1]
    said = f"{notice.get_name()} {notice.get_description()}"
    print("notification:", said)
    x11.screenshot(session.display, artifacts / f"e2e-a11y-notice-{expected_words[0][:8]}.png")
    for words in expected_words:
        check(words in said, f"the notification says {said!r}, without {words!r}")
    check_text_contrast(session, artifacts, notice, f"notice-{session.theme}")
    # The page makes room for the notice: nothing of the page, the focused element included,
    # lies under it.
    document = session.find(lambda node: node.get_role() == Atspi.Role.DOCUMENT_WEB
                            and node.get_state_set().contains(Atspi.StateType.SHOWING), timeout=10)
    check(document is not None, "no document on show beside the notice")
    page = document.get_extents(Atspi.CoordType.SCREEN)
    box = notice.get_extents(Atspi.CoordType.SCREEN)
    print(f"page {page.y}..{page.y + page.height}, notice {box.y}..{box.y + box.height}")
    check(box.y >= page.y + page.height - 1, "the notice covers the bottom of the page")

    start = len(bus.events)
    session.key("F6")
    focused = session.focus_after(start)
    check(focused is not None and notice in [focused] + bus.ancestors(focused),
          f"F6 moved the focus to {bus.describe(focused) if focused else 'nothing'}, not into the notice")
    check((focused.get_name() or "").strip(), "the notice's focused control has no name")
    time.sleep(1)
    start = len(bus.events)
    session.key("Escape")
    gone = bus.wait_for_event(lambda kind, source, detail: kind.startswith("object:state-changed:showing")
                              and detail == 0 and source.get_role() == Atspi.Role.NOTIFICATION, 20, start)
    check(gone is not None, "Escape did not close the notice")
    # The focus comes back to the page's element, and nothing takes it after.
    back = bus.wait_for_event(lambda kind, source, detail: kind.startswith("object:state-changed:focused")
                              and detail == 1 and in_document(bus, source), 20, start)
    bus.pump(1)
    focused = bus.focused_since(start)
    check(back is not None and focused and in_document(bus, focused[-1]),
          f"after Escape the focus went to {[bus.describe(node) for node in focused]}, not back into the page")
    return said


def menu_items(session, x, y, what, artifacts):
    """The names of the items of the context menu on (x, y), read over AT-SPI; closes it."""
    bus = session.bus
    Atspi = bus.Atspi
    session.click(x, y, button="3")
    menu = session.find(lambda node: node.get_role() == Atspi.Role.MENU
                        and node.get_state_set().contains(Atspi.StateType.SHOWING), timeout=20)
    check(menu is not None, f"no context menu {what}")
    bus.pump(0.5)
    x11.screenshot(session.display, artifacts / f"e2e-a11y-menu-{what.replace(' ', '-')}.png")
    names = []
    for node in bus.descendants(menu):
        if node.get_role() in (Atspi.Role.MENU_ITEM, Atspi.Role.CHECK_MENU_ITEM, Atspi.Role.RADIO_MENU_ITEM):
            names.append(node.get_name())
    session.key("Escape")
    bus.pump(0.5)
    return names


def check_arabic_menus(session, artifacts):
    places = [
        ("on a link", 40, 60),
        ("in a text field", 120, 210),
        ("on the image", 40, 330),
        ("on the page", 600, 500),
    ]
    for what, x, y in places:
        if what == "in a text field":
            session.click(x, y)
        names = menu_items(session, x, y, what, artifacts)
        print(f"menu {what}: {names}")
        check(names, f"the menu {what} has no items")
        latin = [name for name in names if LATIN.search(name or "")]
        check(not latin, f"the menu {what} has items with Latin letters: {latin}")
    # Selected text: a word chosen by a double click.
    session.click(60, 388, repeat=2)
    names = menu_items(session, 60, 388, "on selected text", artifacts)
    print(f"menu on selected text: {names}")
    check(names, "the menu on selected text has no items")
    check(not [name for name in names if LATIN.search(name or "")], f"the menu on selected text: {names}")


def check_arabic_file_chooser(session, artifacts):
    bus = session.bus
    Atspi = bus.Atspi
    session.click(40, 262)
    chooser = session.find(lambda node: node.get_role() in (Atspi.Role.FILE_CHOOSER, Atspi.Role.DIALOG)
                           and node.get_state_set().contains(Atspi.StateType.SHOWING) and node.get_name(), timeout=30)
    check(chooser is not None, "the file input opened no file chooser")
    x11.screenshot(session.display, artifacts / "e2e-a11y-file-chooser.png")
    title = chooser.get_name()
    print("file chooser:", title)
    check(title == "اختيار ملف", f"the file chooser is titled {title!r}")
    check(x11.find_window_by_utf8_name(session.display, "اختيار ملف", timeout=5) is not None,
          "no window titled اختيار ملف")
    session.key("Escape")


def run(program, display, home, server, bus, artifacts, language_env, checks):
    loaded_before = len(server.reports_named("loaded"))
    env = bus.program_env({"G_MESSAGES_DEBUG": "orbelwick", **language_env})
    server.hold("/login")
    with harness.Program(program, display, home, extra_env={**env, **PROXY_ENVIRONMENT}) as running:
        session = Session(bus, display, running, server)
        session.theme = language_env.get("GTK_THEME", "default").replace(":", "-")
        session.start(loaded_before)
        for step in checks:
            step(session)
        x11.request_close(display, session.window)
        status, _, err = running.wait(60)
        check(status == 0, f"closing the window ended the program with {status}: {err[-2000:]}")


# What the program's environment needs to reach the other site through the test's proxy.
PROXY_ENVIRONMENT = {}


def main():
    program, port, artifacts = Path(sys.argv[1]), int(sys.argv[2]), Path(sys.argv[3])
    artifacts.mkdir(parents=True, exist_ok=True)
    file_path = urllib.parse.quote(ARABIC_FILE)
    with tempfile.TemporaryDirectory(prefix="orbelwick-e2e-") as work, harness.temporary_home() as home:
        work = Path(work)
        certificates = harness.TestCertificates(work, host_names=("localhost", OTHER_HOST))
        # The other site's name resolves nowhere: the proxy tunnels every connection to the server.
        with harness.SystemTrust(certificates), x11.Xvfb() as xvfb, \
                harness.TestServer(port, certificates, site_pages(file_path, port)) as server, \
                harness.TunnelProxy(port) as proxy, AccessibilityBus(work, xvfb.display) as bus:
            PROXY_ENVIRONMENT.update(proxy.environment())
            server.extra_headers[f"/files/{file_path}"] = [
                ("Content-Disposition", f"attachment; filename*=UTF-8''{file_path}")]
            downloads = Path(home) / "Downloads"
            downloads.mkdir(parents=True, exist_ok=True)
            (Path(home) / ".config").mkdir(parents=True, exist_ok=True)
            (Path(home) / ".config" / "user-dirs.dirs").write_text(f'XDG_DOWNLOAD_DIR="{downloads}"\n')

            run(program, xvfb.display, home, server, bus, artifacts, {"LANG": "C.UTF-8"}, [
                check_application_and_first_focus,
                check_tab_order,
                lambda session: check_find_bar_travel(session, artifacts),
                lambda session: check_site_bar_travel(session, artifacts, ENGLISH),
                lambda session: check_prompt(session, artifacts),
                lambda session: check_download_notice(session, artifacts, ["Downloaded", "\u2068" + ARABIC_FILE + "\u2069"]),
            ])
            # Arabic as the user's language; the program's words follow LANG even where the
            # machine has no Arabic locale (GLib reads the user's languages from it).
            # In GTK's high-contrast theme.
            run(program, xvfb.display, home, server, bus, artifacts, {"LANG": "ar_EG.UTF-8", "GTK_THEME": "HighContrast"}, [
                lambda session: check_arabic_menus(session, artifacts),
                # The second download of the name gets a number of its own after the name.
                lambda session: check_download_notice(session, artifacts, ["تم تنزيل", "\u2068" + ARABIC_FILE[:-4]]),
                lambda session: check_arabic_file_chooser(session, artifacts),
                lambda session: check_site_bar_travel(session, artifacts, ARABIC),
            ])
            # The default theme's dark variant: the bars' words keep their contrast.
            run(program, xvfb.display, home, server, bus, artifacts, {"LANG": "C.UTF-8", "GTK_THEME": "Adwaita:dark"}, [
                lambda session: check_download_notice(session, artifacts, ["Downloaded", ARABIC_FILE[:-4]]),
                lambda session: check_site_bar_travel(session, artifacts, ENGLISH),
            ])
    print("PASS")


if __name__ == "__main__":
    main()
