#!/usr/bin/python3
"""What the program shows around its pages: which site is on show, that a page is loading, find
in page, and the window as the user left it. The real program, built with its hosted host
pointed at a local HTTPS server, on a private X server without a window manager.

- Another site: a clicked link and a redirect from the hosted site to another site's page (the
  same server under a name of the .test domain that resolves nowhere, reached through a proxy that
  tunnels every connection to it) show a bar naming that site and the title "Orbelwick — <host>";
  the bar's button returns to the hosted site; the hosted site's pages show no bar. A window a
  page opened on another site shows the bar too, and its button closes that window.
- Progress: 1 s into a navigation that the server holds, the top rows of the window hold the
  start page's accent colour; the settled page does not.
- Find: Ctrl+F and a word that the page holds three times: the find bar counts three matches
  (read from the program's diagnostic log).
- The window as it was left: resized to 1000 x 700 and moved, then closed, it comes back at that
  size and place; saved maximized it comes back asking to be maximized (_NET_WM_STATE: there
  is no window manager here to maximize it, or to tell the program it was maximized); a saved place off every monitor comes back on screen.

Usage: test_window_chrome.py <program> <port> <artifacts folder>"""

import os
import re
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
# Another site: a name of the reserved .test domain, on the test server.
OTHER_HOST = "elsewhere.test"
SCREEN = (1280, 1024)
ACCENT = (0x38, 0xBD, 0xF8)
BAR_BACKGROUND = (0xF1, 0xF5, 0xF9)

PAGE = """<!doctype html>
<html><head><meta charset="utf-8"><title>%(title)s</title>
<style>body { margin: 0; font: 16px sans-serif; background: #ffffff }
.spot { position: absolute; left: 0; width: 240px; height: 50px; display: block }</style>
</head><body>
<a id="away" class="spot" style="top: 60px" href="https://%(other)s:%(port)d/elsewhere">another site</a>
<a id="redirect" class="spot" style="top: 120px" href="/leave">leave through a redirect</a>
<button id="popup" class="spot" style="top: 180px">popup</button>
<a id="slow" class="spot" style="top: 240px" href="/slow">slow page</a>
<p style="position: absolute; top: 320px">The class roster, the roster of staff and the Roster archive.</p>
<script>
var doc = Math.random().toString(36).slice(2);
var ticks = 0;
setInterval(function () {
    fetch("/report", { method: "POST", body: JSON.stringify({ name: "tick", n: ++ticks, doc: doc,
        page: location.host + location.pathname + location.search,
        selection: String(window.getSelection()) }) });
}, 200);
document.getElementById("popup").onclick = function () {
    window.open("https://%(other)s:%(port)d/elsewhere?popup=1", "_blank", "width=500,height=400");
};
</script></body></html>
"""


def site_pages(port):
    page = lambda title: ("text/html; charset=utf-8", PAGE % {"title": title, "port": port, "other": OTHER_HOST})
    return {"/login": page("Hosted page"), "/slow": page("Slow page"), "/elsewhere": page("Elsewhere")}


def hosted(port, path):
    return f"localhost:{port}{path}"


def other(port, path):
    return f"{OTHER_HOST}:{port}{path}"


def site_title(port):
    return f"{WINDOW_TITLE} — {OTHER_HOST}:{port}"


def title_pattern(title):
    """`title` as the regular expression xdotool matches names with."""
    return title.replace(".", "\\.")


class Session:
    def __init__(self, display, server, running, window):
        self.display = display
        self.server = server
        self.running = running
        self.window = window

    def xdotool(self, *args):
        env = dict(os.environ)
        env["DISPLAY"] = self.display
        return subprocess.run(["xdotool", *args], env=env, capture_output=True, text=True, timeout=20)

    def geometry(self, window=None):
        return x11.window_geometry(self.display, window or self.window)

    def click(self, x, y, window=None):
        left, top, _, _ = self.geometry(window)
        self.xdotool("mousemove", "--sync", str(left + x), str(top + y))
        self.xdotool("click", "1")

    def key(self, *keys):
        self.xdotool("windowfocus", "--sync", str(self.window))
        self.xdotool("key", "--clearmodifiers", *keys)

    def page_on_show(self, page, timeout=30):
        start = len(self.server.reports_named("tick"))
        found = self.server.wait_for(
            lambda _, reports: any(r.get("page") == page for r in [r for r in reports if r.get("name") == "tick"][start:]),
            timeout)
        return found

    def title(self, window=None):
        text = subprocess.run(["xprop", "-id", str(window or self.window), "_NET_WM_NAME"], env=x11._x_env(self.display),
                              capture_output=True, text=True, timeout=30).stdout
        found = re.search(r'= "(.*)"', text)
        return found.group(1) if found else None

    def wait_for_title(self, title, window=None, timeout=30):
        deadline = time.monotonic() + timeout
        while time.monotonic() < deadline:
            if self.title(window) == title:
                return True
            time.sleep(0.1)
        return False

    def top_rows(self, artifacts, name, rows):
        """The window's top `rows` rows in a screenshot kept as an artifact, as RGB triples."""
        path = artifacts / name
        x11.screenshot(self.display, path)
        width, _, rgb = x11.pixels(path)
        left, top, window_width, _ = self.geometry()
        pixels = []
        for y in range(top, top + rows):
            for x in range(left, left + window_width):
                i = (y * width + x) * 3
                pixels.append(tuple(rgb[i:i + 3]))
        return pixels

    def wait_painted(self, artifacts, timeout=60):
        """Waits until the page on show has been painted (the window is mostly white): a click
        before that may miss what it aims at on a busy machine."""
        deadline = time.monotonic() + timeout
        while time.monotonic() < deadline:
            pixels = self.top_rows(artifacts, "e2e-chrome-painting.png", 300)
            if count_close(pixels, (255, 255, 255), 2) > len(pixels) // 2:
                return True
            time.sleep(0.3)
        return False

    def log_lines(self, prefix):
        output = self.running.output("stdout") + self.running.output("stderr")
        return [line for line in output.splitlines() if prefix in line]


# The other site's name resolves nowhere: the system's proxy (a tunnel to the test server) reaches
# it, as a site on the internet is reached through a school's proxy.
proxy_environment = {}


def start(program, display, home, server):
    return harness.Program(program, display, home, extra_env={"G_MESSAGES_DEBUG": "orbelwick", **proxy_environment})


def attach(display, server, running):
    window = x11.find_window(display, WINDOW_TITLE, timeout=90)
    check(window is not None, "no window titled Orbelwick appeared")
    return Session(display, server, running, window)


def count_close(pixels, colour, tolerance):
    return sum(1 for pixel in pixels if harness.color_close(pixel, colour, tolerance))


def check_site_bar(session, artifacts, port):
    check(session.title() == WINDOW_TITLE, f"a hosted page is titled {session.title()!r}")
    check(count_close(session.top_rows(artifacts, "e2e-chrome-hosted.png", 20), BAR_BACKGROUND, 2) == 0,
          "a hosted page shows the bar")

    for link_y, page, how in ((85, other(port, "/elsewhere"), "a clicked link"),
                              (145, other(port, "/elsewhere"), "a redirect")):
        check(session.wait_painted(artifacts), "the hosted page was never painted")
        session.click(120, link_y)
        check(session.page_on_show(page), f"{how} to another site was not followed")
        check(session.wait_for_title(site_title(port)),
              f"after {how} to another site the title is {session.title()!r}")
        top = session.top_rows(artifacts, f"e2e-chrome-bar-{link_y}.png", 20)
        check(count_close(top, BAR_BACKGROUND, 2) > 100, f"after {how} to another site no bar shows")
        # The bar's button, at its end.
        _, _, width, _ = session.geometry()
        session.click(width - 40, 18)
        check(session.page_on_show(hosted(port, "/login")), f"the bar's button after {how} did not return")
        check(session.wait_for_title(WINDOW_TITLE), f"back on the hosted site the title is {session.title()!r}")
    check(len([r for r in session.server.requests if r["path"] == "/leave"]) == 1, "the redirect was never asked for")

    # A window the page opened, on another site: its button closes it.
    check(session.wait_painted(artifacts), "the hosted page was never painted")
    session.click(120, 205)
    popup = x11.find_window(session.display, title_pattern(site_title(port)), timeout=30)
    check(popup is not None, "the page's window on another site is not titled with its host")
    session.xdotool("windowfocus", "--sync", str(popup))
    _, _, width, _ = session.geometry(popup)
    time.sleep(0.5)
    session.click(width - 40, 18, window=popup)
    deadline = time.monotonic() + 30
    while time.monotonic() < deadline and x11.find_windows(session.display, title_pattern(site_title(port))):
        time.sleep(0.2)
    check(not x11.find_windows(session.display, title_pattern(site_title(port))),
          "the bar's button left the page's window open")
    check(session.running.process.poll() is None, "closing the page's window ended the program")


def check_progress(session, artifacts, port):
    session.server.hold("/slow")
    check(session.wait_painted(artifacts), "the hosted page was never painted")
    session.click(120, 265)
    check(session.server.wait_for(lambda requests, _: any(r["path"] == "/slow" for r in requests), 30),
          "the slow page was never asked for")
    time.sleep(1)
    loading = count_close(session.top_rows(artifacts, "e2e-chrome-progress.png", 4), ACCENT, 24)
    session.server.release("/slow")
    check(session.page_on_show(hosted(port, "/slow")), "the slow page never arrived")
    time.sleep(1)
    settled = count_close(session.top_rows(artifacts, "e2e-chrome-settled.png", 4), ACCENT, 24)
    print(f"progress: {loading} accent pixels 1 s into the load, {settled} on the settled page")
    check(loading >= 20, "1 s into a held navigation the window shows no progress bar")
    check(settled == 0, "the settled page still shows the progress bar")


def check_find(session, artifacts):
    check(session.wait_painted(artifacts), "the slow page was never painted")
    session.key("ctrl+f")
    time.sleep(0.5)
    session.xdotool("type", "--delay", "50", "roster")
    deadline = time.monotonic() + 20
    while time.monotonic() < deadline and not session.log_lines('find bar shows "Matches: 3"'):
        time.sleep(0.2)
    check(session.log_lines('find bar shows "Matches: 3"'),
          f"Ctrl+F and 'roster' did not count 3 matches: {session.log_lines('find bar shows')}")
    session.xdotool("key", "Return")
    session.xdotool("key", "Escape")


def close_and_wait(session):
    x11.request_close(session.display, session.window)
    status, _, err = session.running.wait(30)
    check(status == 0, f"closing the window ended the program with {status}: {err[-2000:]}")


def wait_for_geometry(session, expected, timeout=10):
    deadline = time.monotonic() + timeout
    while time.monotonic() < deadline:
        if session.geometry() == expected:
            return True
        time.sleep(0.1)
    return False


def net_wm_state(session):
    return subprocess.run(["xprop", "-id", str(session.window), "_NET_WM_STATE"], env=x11._x_env(session.display),
                          capture_output=True, text=True, timeout=30).stdout


def main():
    program, port, artifacts = Path(sys.argv[1]), int(sys.argv[2]), Path(sys.argv[3])
    artifacts.mkdir(parents=True, exist_ok=True)
    with tempfile.TemporaryDirectory(prefix="orbelwick-e2e-") as work, harness.temporary_home() as home:
        work = Path(work)
        state_file = Path(home) / ".local" / "share" / "com.orbelwick.app" / "window-state"
        certificates = harness.TestCertificates(work, host_names=("localhost", OTHER_HOST))
        with harness.SystemTrust(certificates), x11.Xvfb(*SCREEN) as xvfb, \
                harness.TestServer(port, certificates, site_pages(port)) as server, \
                harness.TunnelProxy(port) as proxy:
            proxy_environment.update(proxy.environment())
            server.redirects["/leave"] = f"https://{OTHER_HOST}:{port}/elsewhere"
            display = xvfb.display

            with start(program, display, home, server) as running:
                session = attach(display, server, running)
                check(session.geometry()[2:] == (800, 600), f"the first start is {session.geometry()}, not 800 x 600")
                loaded = session.page_on_show(hosted(port, "/login"), 60)
                x11.screenshot(display, artifacts / "e2e-chrome-start.png")
                check(loaded, "the hosted login page never loaded")
                check_site_bar(session, artifacts, port)
                check_progress(session, artifacts, port)
                check_find(session, artifacts)
                session.xdotool("windowsize", str(session.window), "1000", "700")
                session.xdotool("windowmove", str(session.window), "150", "120")
                check(wait_for_geometry(session, (150, 120, 1000, 700)), f"xdotool left {session.geometry()}")
                time.sleep(0.5)
                close_and_wait(session)
            check(state_file.exists(), "closing the window saved nothing")
            print("saved:", state_file.read_text().replace("\n", " "))

            with start(program, display, home, server) as running:
                session = attach(display, server, running)
                check(wait_for_geometry(session, (150, 120, 1000, 700)),
                      f"the second start is at {session.geometry()}, not as it was left")
                check("MAXIMIZED" not in net_wm_state(session), "a window left unmaximized came back maximized")
                close_and_wait(session)

            # Left maximized (without a window manager here, the file says so): the window asks
            # to be maximized from its first mapping on.
            state_file.write_text("[main]\nx=150\ny=120\nwidth=1000\nheight=700\nmaximized=1\n")
            with start(program, display, home, server) as running:
                session = attach(display, server, running)
                state = net_wm_state(session)
                check("_NET_WM_STATE_MAXIMIZED_HORZ" in state and "_NET_WM_STATE_MAXIMIZED_VERT" in state,
                      f"a window left maximized came back as {state.strip()!r}")
                close_and_wait(session)

            state_file.write_text("[main]\nx=5000\ny=-4000\nwidth=900\nheight=650\nmaximized=0\n")
            with start(program, display, home, server) as running:
                session = attach(display, server, running)
                time.sleep(1)
                x, y, width, height = session.geometry()
                check((width, height) == (900, 650), f"the window came back {width} x {height}, not 900 x 650")
                check(0 <= x and x + width <= SCREEN[0] and 0 <= y and y + height <= SCREEN[1],
                      f"a window saved off every monitor came back at {(x, y)}")
                close_and_wait(session)
    print("PASS")


if __name__ == "__main__":
    main()
