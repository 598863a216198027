#!/usr/bin/python3
"""The program's own page when the hosted application cannot be reached, on a private X
server, with a local HTTPS server standing in for the hosted application that the test
stops and starts again. The test runs in a network namespace of its own, so that it can take
the network away and give it back (a default route on the loopback device) without touching
the machine's, and no other test's server shares its ports.

- With nothing listening, the window shows the dark "can't reach" page (the title, the
  Try-again button) within 5 s of the failure, and it fits an 800 x 600 window.
- Once the server listens again, the window reaches /login by itself, without a click.
- With the automatic tries stopped, a click on Try again tries again at once.
- A failure while the system reports no network is "no connection"; when the system reports
  the network back, the window tries again at once.
  (How the waits grow, and what each event does to them, is the core's, proven with a clock of
  its own by the unit tests; no run here waits for a later step of the schedule.)
- A server that does not speak TLS is "the secure connection failed"; a certificate that does
  not verify gets the certificate page, in the same look, and is neither accepted nor retried.
- A 503 with an empty body gets the page ("not answering") and comes back by itself once the
  server answers 200; a 503 with a page of its own and Retry-After: 2 is shown as sent, under a
  bar of ours (saying when the next try comes), and replaced by the page, the bar gone, within
  10 s of the server answering again; a 500 is shown as sent and not tried again.
- A service that holds /login: after 10 s a bar of ours says the service is taking longer than
  usual; its Try again asks again, and the bar goes once the page answers.
- Tries in the background: the page's document is loaded once, its status line changes with a
  failed try, and the focus stays on the button the test moved it to (Enter there then stops
  the automatic tries, and starts them again).
- Heard: through AT-SPI, in English and in Arabic, the status line's change raises a children
  change of the status region, and Enter on Stop renames the button "Start automatic retries"
  (in the user's language).
- A reload (F5) of a page with unsaved text while the server is down, answered "Leave", shows
  the page with no second leave prompt and comes back by itself.
- Under GTK's HighContrast theme the page looks different: black, white and no accent.
- A page of another site that cannot be reached gets the page, without automatic retries.
- At 200 % scaling (GDK_SCALE=2) the page fits the window.
Screenshots are kept in the artifacts folder.

Usage: test_unreachable.py <program> <port> <artifacts folder>"""

import os
import shutil
import socket
import subprocess
import sys
import tempfile
import threading
import time
from pathlib import Path

sys.path.insert(0, str(Path(__file__).resolve().parent))

import harness  # noqa: E402
import x11  # noqa: E402
from harness import check  # noqa: E402

WINDOW_TITLE = "Orbelwick"
BACKGROUND = (0x0F, 0x17, 0x2A)
ACCENT = (0x38, 0xBD, 0xF8)
TITLE_TEXT = (0xE2, 0xE8, 0xF0)
# Set in the copy of this script that runs inside the namespace.
OWN_NETWORK = "ORBELWICK_E2E_OWN_NETWORK"
# Scenario names, separated by commas, to run only those (when working on one of them).
ONLY = [name for name in os.environ.get("ORBELWICK_E2E_ONLY", "").split(",") if name]

LOGIN_PAGE = """<!doctype html>
<html><head><meta charset="utf-8"><title>Hosted login</title></head>
<body style="background:#ffffff"><h1>Hosted login</h1>
<script>
fetch("/report", { method: "POST", body: JSON.stringify({ name: "seen", url: location.href }) });
</script></body></html>
"""

# The server's own answer while it is down for maintenance.
MAINTENANCE_PAGE = """<!doctype html>
<html><head><meta charset="utf-8"><title>Maintenance</title></head>
<body style="background:#ffffff"><h1>Down for maintenance</h1>
<script>
fetch("/report", { method: "POST", body: JSON.stringify({ name: "maintenance", url: location.href }) });
</script></body></html>
"""

# A hosted page that sends the window on to a page of another site.
LEAVING_PAGE = """<!doctype html>
<html><head><meta charset="utf-8"><title>Hosted login</title></head><body>
<script>location.href = "%s";</script></body></html>
"""


def ip(*args):
    subprocess.run(["ip", *args], check=True, timeout=30)


def enter_own_network():
    """Runs this script again inside a new network namespace, unless this is that run: there,
    the loopback device comes up and carries the default route (the system has a network)."""
    if os.environ.get(OWN_NETWORK) == "1":
        ip("link", "set", "lo", "up")
        ip("route", "add", "default", "dev", "lo")
        return
    if os.geteuid() != 0 or not shutil.which("unshare") or not shutil.which("ip"):
        harness.skip("a network namespace of the test's own needs root, unshare and ip")
    probe = subprocess.run(["unshare", "--net", "true"], capture_output=True, timeout=30)
    if probe.returncode != 0:
        harness.skip(f"cannot make a network namespace: {probe.stderr.decode(errors='replace').strip()}")
    env = dict(os.environ)
    env[OWN_NETWORK] = "1"
    sys.exit(subprocess.run(["unshare", "--net", "--", sys.executable, *sys.argv], env=env).returncode)


def set_network(available):
    if available:
        ip("route", "replace", "default", "dev", "lo")
    else:
        ip("route", "del", "default", "dev", "lo")


class Look:
    """What a screenshot shows inside the window, from every `step`th pixel of every `step`th
    row: how much of it is the page's background, its accent colour and its title colour,
    the box around the button (the rows that are mostly accent) and the box around
    everything that is not background."""

    def __init__(self, shot, geometry, step=2):
        width, height, rgb = x11.pixels(shot)
        x0, y0, w, h = geometry
        self.geometry = geometry
        self.total = self.background = self.accent = self.title = 0
        self.content_box = None
        lowest, highest = [255, 255, 255], [0, 0, 0]
        accent_rows = {}
        for y in range(max(0, y0), min(height, y0 + h), step):
            row = y * width * 3
            for x in range(max(0, x0), min(width, x0 + w), step):
                i = row + x * 3
                pixel = (rgb[i], rgb[i + 1], rgb[i + 2])
                self.total += 1
                for channel in range(3):
                    lowest[channel] = min(lowest[channel], pixel[channel])
                    highest[channel] = max(highest[channel], pixel[channel])
                if harness.color_close(pixel, BACKGROUND):
                    self.background += 1
                    continue
                self.content_box = _grown(self.content_box, x, y, x, y)
                if harness.color_close(pixel, ACCENT, tolerance=12):
                    self.accent += 1
                    left, right, count = accent_rows.get(y, (x, x, 0))
                    accent_rows[y] = (min(left, x), max(right, x), count + 1)
                elif harness.color_close(pixel, TITLE_TEXT, tolerance=24):
                    self.title += 1
        # One colour all over: the web view has not drawn anything yet.
        self.flat = all(high - low <= 8 for low, high in zip(lowest, highest))
        # The button's rows are filled with accent; the mark above it is a thin ring.
        widest = max((count for _, _, count in accent_rows.values()), default=0)
        self.button_box = None
        for y, (left, right, count) in accent_rows.items():
            if count >= widest / 2:
                self.button_box = _grown(self.button_box, left, y, right, y)

    def shows_failure_page(self):
        """Mostly background, a filled button (far more accent than the loading screen's
        spinner ring) and light title text."""
        return (self.total > 0 and self.background / self.total > 0.7
                and self.accent / self.total > 0.01 and self.title / self.total > 0.002)

    def content_fits(self, margin):
        """Nothing but background within `margin` pixels of the window's edges: no text or
        button is cut off."""
        x0, y0, w, h = self.geometry
        if self.content_box is None:
            return False
        left, top, right, bottom = self.content_box
        return left >= x0 + margin and top >= y0 + margin and right < x0 + w - margin and bottom < y0 + h - margin

    def button_centre(self):
        left, top, right, bottom = self.button_box
        return (left + right) // 2, (top + bottom) // 2

    def __str__(self):
        return (f"{self.background}/{self.total} background, {self.accent} accent, button at {self.button_box}, "
                f"{self.title} title, content at {self.content_box}")


def _grown(box, left, top, right, bottom):
    if box is None:
        return (left, top, right, bottom)
    return (min(box[0], left), min(box[1], top), max(box[2], right), max(box[3], bottom))


def start(program, display, home, extra_env=None):
    """The program with its diagnostic log (GLib's debug messages, on standard output) shown."""
    env = {"G_MESSAGES_DEBUG": "orbelwick"}
    env.update(extra_env or {})
    return harness.Program(program, display, home, extra_env=env)


def open_window(display, size=(800, 600)):
    window = x11.find_window(display, WINDOW_TITLE, timeout=90)
    check(window is not None, "no window titled Orbelwick appeared")
    geometry = x11.window_geometry(display, window)
    check(geometry[2:] == size, f"inner size is {geometry[2]} x {geometry[3]}, not {size[0]} x {size[1]}")
    return window, geometry


def failure_page_within(display, geometry, shot, seconds):
    """Screenshots until one taken within `seconds` shows the failure page; its look, or None.
    A window that the web engine has not drawn into at all by then (one flat colour: its
    first frame is late on a loaded machine, which no page of ours can change) is waited
    for up to a minute, and its first drawn frame must be the failure page. The last
    screenshot is kept as `shot`."""
    started = time.monotonic()
    deadline = started + seconds
    while True:
        taken_at = time.monotonic()
        x11.screenshot(display, shot)
        look = Look(shot, geometry)
        if look.shows_failure_page():
            if taken_at > deadline:
                print(f"the engine drew its first frame only {taken_at - started:.1f} s after the failure")
            return look
        if taken_at > deadline and not (look.flat and taken_at < started + 60):
            print(f"no failure page within {seconds} s: {look}")
            return None
        time.sleep(0.25)


def close(display, window, running):
    x11.request_close(display, window)
    status, _, err = running.wait(60)
    check(status == 0, f"closing the window ended the program with {status}: {err}")


def asked_for_login(requests, _reports=None):
    return any(r["path"] == "/login" and r["method"] == "GET" for r in requests)


def click(display, x, y):
    env = dict(os.environ)
    env["DISPLAY"] = display
    for args in (["mousemove", "--sync", str(x), str(y)], ["click", "1"]):
        subprocess.run(["xdotool", *args], env=env, check=True, capture_output=True, timeout=20)


def shown_then_back_by_itself(program, display, home, port, certificates, artifacts):
    login = f"https://localhost:{port}/login"
    with start(program, display, home) as running:
        window, geometry = open_window(display)
        check(running.wait_for_output("stdout", f"could not load {login}", 90),
              f"the failed load of {login} was not answered: {running.output('stdout')}")
        check("(not answering)" in running.output("stdout"), "a refused connection is not 'not answering'")
        shot = Path(artifacts) / "e2e-unreachable-800x600.png"
        look = failure_page_within(display, geometry, shot, 5)
        check(look is not None, f"the can't-reach page was not shown within 5 s of the failure (see {shot})")
        check(look.content_fits(margin=8), f"the page does not fit an 800 x 600 window: {look} (see {shot})")

        # The server comes back while the program waits for its next try.
        with harness.TestServer(port, certificates, {"/login": ("text/html; charset=utf-8", LOGIN_PAGE)}) as server:
            seen = server.wait_for_report("seen", 60)
            check(seen is not None, "the window did not come back to /login by itself")
            check(seen["url"] == login, f"the window came back to {seen['url']}")
            x11.screenshot(display, Path(artifacts) / "e2e-unreachable-back-by-itself.png")
            close(display, window, running)


def try_again_clicked(program, display, home, port, certificates, artifacts):
    login = f"https://localhost:{port}/login"
    with start(program, display, home) as running:
        window, geometry = open_window(display)
        check(running.wait_for_output("stdout", "can't-reach page on show", 90), "the page was not committed")
        shot = Path(artifacts) / "e2e-unreachable-before-click.png"
        look = failure_page_within(display, geometry, shot, 5)
        check(look is not None, f"the can't-reach page is not on show (see {shot})")
        # Nothing tries by itself any more: the only try is the click's.
        stop_automatic_tries(display, window, running, login)
        with harness.TestServer(port, certificates, {"/login": ("text/html; charset=utf-8", LOGIN_PAGE)}) as server:
            x, y = look.button_centre()
            click(display, x, y)
            check(server.wait_for(asked_for_login, 8), "the click on the button did not try again at once")
            check(server.wait_for_report("seen", 60) is not None, "the login page did not load after the click")
            after_stop = running.output("stdout").split(f"automatic retries of {login} stopped")[-1]
            check("the user asked to try" in after_stop and "trying https://" not in after_stop,
                  f"the try was not the click's: {after_stop}")
            close(display, window, running)


def stop_automatic_tries(display, window, running, login):
    """Tab from Try again (which has the focus) to the stop/start button, and Enter there."""
    xdotool(display, "windowfocus", "--sync", str(window))
    xdotool(display, "key", "--clearmodifiers", "Tab")
    xdotool(display, "key", "--clearmodifiers", "Return")
    check(running.wait_for_output("stdout", f"automatic retries of {login} stopped", 10),
          f"Enter on the stop button did not stop the tries: {running.output('stdout')[-2000:]}")


def network_comes_back(program, display, home, port, certificates, artifacts):
    login = f"https://localhost:{port}/login"
    set_network(False)
    try:
        with start(program, display, home) as running:
            window, geometry = open_window(display)
            check(running.wait_for_output("stdout", f"could not load {login}", 90), "the failed load was not answered")
            check("(no connection)" in running.output("stdout"),
                  f"without a network the reason is not 'no connection': {running.output('stdout')}")
            shot = Path(artifacts) / "e2e-unreachable-no-connection.png"
            check(failure_page_within(display, geometry, shot, 5) is not None,
                  f"the can't-reach page was not shown without a network (see {shot})")
            set_network(True)
            check(running.wait_for_output("stdout", "the network is back: trying", 10), "no try for the network")
            with harness.TestServer(port, certificates, {"/login": ("text/html; charset=utf-8", LOGIN_PAGE)}) as server:
                check(server.wait_for_report("seen", 60) is not None, "the login page did not load")
                close(display, window, running)
    finally:
        set_network(True)


class PlainTextServer:
    """Something on the port that answers in plain text where a TLS handshake belongs."""

    def __init__(self, port):
        self._socket = socket.create_server(("127.0.0.1", port), reuse_port=False)
        self._thread = threading.Thread(target=self._serve, daemon=True)

    def _serve(self):
        while True:
            try:
                connection, _ = self._socket.accept()
            except OSError:
                return
            with connection:
                try:
                    connection.recv(4096)
                    connection.sendall(b"HTTP/1.1 200 OK\r\nContent-Length: 2\r\n\r\nno")
                except OSError:
                    pass

    def __enter__(self):
        self._thread.start()
        return self

    def __exit__(self, *exc):
        # Shutting the listening socket down is what wakes a pending accept() on Linux.
        try:
            self._socket.shutdown(socket.SHUT_RDWR)
        except OSError:
            pass
        self._socket.close()
        self._thread.join(timeout=10)


def secure_connection_failed(program, display, home, port, certificates, artifacts):
    login = f"https://localhost:{port}/login"
    with PlainTextServer(port), start(program, display, home) as running:
        window, geometry = open_window(display)
        check(running.wait_for_output("stdout", f"could not load {login}", 90), "the failed load was not answered")
        check("(secure connection failed)" in running.output("stdout"),
              f"a failed handshake is not 'secure connection failed': {running.output('stdout')}")
        shot = Path(artifacts) / "e2e-unreachable-secure-connection.png"
        check(failure_page_within(display, geometry, shot, 5) is not None,
              f"the can't-reach page was not shown for a failed handshake (see {shot})")
        close(display, window, running)


def certificate_not_accepted(program, display, home, port, certificates, artifacts):
    # A server whose certificate comes from an authority that the system does not trust.
    with tempfile.TemporaryDirectory(prefix="orbelwick-e2e-untrusted-") as folder:
        untrusted = harness.TestCertificates(folder)
        pages = {"/login": ("text/html; charset=utf-8", LOGIN_PAGE)}
        with harness.TestServer(port, untrusted, pages) as server, start(program, display, home) as running:
            window, geometry = open_window(display)
            shot = Path(artifacts) / "e2e-certificate-not-verified.png"
            check(failure_page_within(display, geometry, shot, 90) is not None,
                  f"the certificate page was not shown in the shared look (see {shot})")
            # Longer than the first automatic wait: nothing tries again, nothing is accepted.
            time.sleep(5)
            check(not server.requests, f"the page was loaded in spite of its certificate: {server.requests}")
            log = running.output("stdout")
            check("could not load" not in log and "trying" not in log, f"the certificate failure was retried: {log}")
            close(display, window, running)


def logins(server):
    return len([r for r in server.requests if r["path"] == "/login" and r["method"] == "GET"])


def other_http_error_shown_as_sent(program, display, home, port, certificates, artifacts):
    pages = {"/login": ("text/html; charset=utf-8", MAINTENANCE_PAGE, 500)}
    with harness.TestServer(port, certificates, pages) as server, start(program, display, home) as running:
        window, geometry = open_window(display)
        check(server.wait_for_report("maintenance", 90) is not None, "the server's own 500 page was not shown")
        # Longer than the first automatic wait: nothing tries again.
        time.sleep(5)
        shot = Path(artifacts) / "e2e-http-500.png"
        x11.screenshot(display, shot)
        check(not Look(shot, geometry).shows_failure_page(), f"the 500 answer was replaced (see {shot})")
        check(logins(server) == 1, "the 500 answer was tried again")
        check("could not load" not in running.output("stdout"), "the 500 answer was taken for a failure")
        close(display, window, running)


def empty_service_error_recovers(program, display, home, port, certificates, artifacts):
    login = f"https://localhost:{port}/login"
    pages = {"/login": ("text/html; charset=utf-8", "", 503)}
    with harness.TestServer(port, certificates, pages) as server, start(program, display, home) as running:
        window, geometry = open_window(display)
        check(running.wait_for_output("stdout", f"could not load {login} (HTTP 503)", 180),
              f"the empty 503 answer was not answered with our page: {running.output('stdout')}")
        check("(not answering)" in running.output("stdout"), "an empty 503 is not 'not answering'")
        shot = Path(artifacts) / "e2e-http-503-empty.png"
        check(failure_page_within(display, geometry, shot, 5) is not None,
              f"the can't-reach page was not shown for an empty 503 (see {shot})")
        check(running.wait_for_output("stdout", "next try in 4 s", 30), "no background try after the first wait")
        server.pages["/login"] = ("text/html; charset=utf-8", LOGIN_PAGE)
        # The next tries come within 4 + 8 s.
        check(server.wait_for_report("seen", 30) is not None, "the window did not come back to /login by itself")
        close(display, window, running)


def service_error_page_replaced(program, display, home, port, certificates, artifacts):
    pages = {"/login": ("text/html; charset=utf-8", MAINTENANCE_PAGE, 503)}
    with harness.TestServer(port, certificates, pages) as server, start(program, display, home) as running:
        server.extra_headers["/login"] = [("Retry-After", "2")]
        window, geometry = open_window(display)
        check(server.wait_for_report("maintenance", 90) is not None, "the server's own 503 page was not shown")
        check(running.wait_for_output("stdout", "kept on show: next try in 2 s", 30),
              f"the 503 page is not tried again after its Retry-After: {running.output('stdout')}")
        # Tried in the background: the site's page stays, one document.
        check(server.wait_for(lambda requests, _: logins(server) >= 3, 30), "the 503 answer was not tried again")
        check(len(server.reports_named("maintenance")) == 1, "the 503 page was loaded again for each try")
        shot = Path(artifacts) / "e2e-http-503-page.png"
        x11.screenshot(display, shot)
        check(not Look(shot, geometry).shows_failure_page(), f"the 503 page was replaced by ours (see {shot})")
        check(bar_on_show(shot, geometry), f"no bar of ours over the site's 503 page (see {shot})")
        server.pages["/login"] = ("text/html; charset=utf-8", LOGIN_PAGE)
        server.extra_headers.pop("/login")
        check(server.wait_for_report("seen", 10) is not None,
              "the 503 page was not replaced within 10 s of the server answering again")
        back = Path(artifacts) / "e2e-http-503-back.png"
        time.sleep(0.5)
        x11.screenshot(display, back)
        check(not bar_on_show(back, geometry), f"the bar stayed over the page that came back (see {back})")
        close(display, window, running)


BAR = (0xF1, 0xF5, 0xF9)


def bar_on_show(shot, geometry):
    """Whether the window's top rows are the bar's pale slate (the pages here are white or dark)."""
    width, _, rgb = x11.pixels(shot)
    x0, y0, w, _ = geometry
    row = (y0 + 3) * width * 3
    pixels = [tuple(rgb[row + x * 3: row + x * 3 + 3]) for x in range(x0, x0 + w, 4)]
    return sum(harness.color_close(p, BAR, tolerance=6) for p in pixels) > len(pixels) // 2


def slow_service_said(program, display, home, port, certificates, artifacts):
    login = f"https://localhost:{port}/login"
    pages = {"/login": ("text/html; charset=utf-8", LOGIN_PAGE)}
    with harness.TestServer(port, certificates, pages) as server, start(program, display, home) as running:
        server.hold("/login")
        window, geometry = open_window(display)
        check(server.wait_for(asked_for_login, 60), "the window did not ask for /login")
        check(running.wait_for_output("stdout", "the service is slow", 20),
              f"nothing said the service is slow: {running.output('stdout')[-2000:]}")
        shot = Path(artifacts) / "e2e-slow-service.png"
        time.sleep(0.5)
        x11.screenshot(display, shot)
        check(bar_on_show(shot, geometry), f"no bar of ours while the service is slow (see {shot})")
        # The bar's button sits at its end.
        click(display, geometry[0] + geometry[2] - 45, geometry[1] + 18)
        check(running.wait_for_output("stdout", f"the user asked to load {login} again", 10),
              f"the bar's Try again did nothing: {running.output('stdout')[-2000:]}")
        check(server.wait_for(lambda requests, _: logins(server) >= 2, 10), "Try again did not ask again")
        server.release("/login")
        check(server.wait_for_report("seen", 30) is not None, "the login page did not load once released")
        back = Path(artifacts) / "e2e-slow-service-back.png"
        time.sleep(0.5)
        x11.screenshot(display, back)
        check(not bar_on_show(back, geometry), f"the bar stayed over the page that answered (see {back})")
        close(display, window, running)


# A hosted page with a field whose text arms its leave handler.
GUARDED_PAGE = """<!doctype html>
<html><head><meta charset="utf-8"><title>Hosted form</title></head>
<body style="background:#ffffff"><input id="field" autofocus style="width:300px;height:40px">
<script>
fetch("/report", { method: "POST", body: JSON.stringify({ name: "form", url: location.href }) });
window.addEventListener("beforeunload", function (event) {
    if (document.getElementById("field").value) { event.preventDefault(); event.returnValue = ""; }
});
</script></body></html>
"""


def xdotool(display, *args):
    env = dict(os.environ)
    env["DISPLAY"] = display
    return subprocess.run(["xdotool", *args], env=env, capture_output=True, text=True, timeout=20)


def dialogs(display, window):
    return [w for w in x11.find_windows(display, WINDOW_TITLE) if w != window]


def wait_for_dialog(display, window, timeout):
    deadline = time.monotonic() + timeout
    while time.monotonic() < deadline:
        found = dialogs(display, window)
        if found:
            return found[0]
        time.sleep(0.1)
    return None


def reload_and_leave_while_down(program, display, home, port, certificates, artifacts):
    login = f"https://localhost:{port}/login"
    pages = {"/login": ("text/html; charset=utf-8", GUARDED_PAGE)}
    with start(program, display, home) as running:
        with harness.TestServer(port, certificates, pages) as server:
            window, geometry = open_window(display)
            check(server.wait_for_report("form", 180) is not None, "the form page was not shown")
            click(display, geometry[0] + 150, geometry[1] + 28)
            xdotool(display, "type", "--delay", "30", "half-filled")
            time.sleep(0.5)
        # The server is down now.
        xdotool(display, "windowfocus", "--sync", str(window))
        xdotool(display, "key", "--clearmodifiers", "F5")
        prompt = wait_for_dialog(display, window, 30)
        check(prompt is not None, "F5 with text typed showed no leave prompt")
        xdotool(display, "windowfocus", "--sync", str(prompt))
        # From "Stay", the default, to "Leave".
        xdotool(display, "key", "shift+Tab")
        xdotool(display, "key", "space")
        check(running.wait_for_output("stdout", f"could not load {login}", 60),
              f"the failed reload was not answered: {running.output('stdout')}")
        shot = Path(artifacts) / "e2e-unreachable-after-reload.png"
        check(failure_page_within(display, geometry, shot, 5) is not None,
              f"the can't-reach page was not shown after the reload (see {shot})")
        check(not dialogs(display, window), "a second leave prompt is up")
        prompts = [line for line in running.output("stdout").splitlines() if "page dialog shown:" in line]
        check(len(prompts) == 1, f"the leave prompt was asked {len(prompts)} times: {prompts}")
        with harness.TestServer(port, certificates, {"/login": ("text/html; charset=utf-8", LOGIN_PAGE)}) as server:
            check(server.wait_for_report("seen", 40) is not None, "the window did not come back to /login by itself")
        close(display, window, running)


def status_region(shot, geometry, look):
    """The pixels of the rows between the reason and the buttons: the status line."""
    width, _, rgb = x11.pixels(shot)
    left, top, right, _ = look.button_box
    rows = []
    for y in range(top - 70, top - 10):
        row = y * width * 3
        rows.append(bytes(rgb[row + (geometry[0] + 100) * 3: row + (geometry[0] + geometry[2] - 100) * 3]))
    return b"".join(rows)


def background_tries_keep_the_page(program, display, home, port, certificates, artifacts):
    login = f"https://localhost:{port}/login"
    with start(program, display, home) as running:
        window, geometry = open_window(display)
        shot = Path(artifacts) / "e2e-unreachable-background-1.png"
        look = failure_page_within(display, geometry, shot, 90)
        check(look is not None, f"the can't-reach page was not shown (see {shot})")
        check(running.wait_for_output("stdout", "can't-reach page on show", 30), "the page was not committed")
        # Focus starts on Try again; Tab moves it to the stop/start button.
        xdotool(display, "windowfocus", "--sync", str(window))
        xdotool(display, "key", "--clearmodifiers", "Tab")
        started = time.monotonic()
        first = status_region(shot, geometry, look)
        check(running.wait_for_output("stdout", "next try in 4 s", 30), "no background tries")
        changed = False
        later = Path(artifacts) / "e2e-unreachable-background-2.png"
        while not changed and time.monotonic() < started + 10:
            time.sleep(0.5)
            x11.screenshot(display, later)
            changed = status_region(later, geometry, look) != first
        log = running.output("stdout")
        check(changed, f"the status line did not change in 10 s (see {shot} and {later})")
        loads = log.count("can't-reach page on show")
        check(loads == 1, f"the page's document was loaded {loads} times")
        # Enter where the test left the focus: the stop/start button, not Try again.
        xdotool(display, "key", "--clearmodifiers", "Return")
        check(running.wait_for_output("stdout", f"automatic retries of {login} stopped", 10),
              f"the focus did not stay on the stop button: {running.output('stdout')[-2000:]}")
        check("the user asked to try" not in running.output("stdout"), "the focus went back to Try again")
        xdotool(display, "key", "--clearmodifiers", "Return")
        check(running.wait_for_output("stdout", f"automatic retries of {login} started", 10),
              "the automatic tries did not start again")
        close(display, window, running)


def high_contrast_differs(program, display, home, port, certificates, artifacts):
    shots = {}
    for theme in ("Adwaita", "HighContrast"):
        with start(program, display, home, {"GTK_THEME": theme}) as running:
            window, geometry = open_window(display)
            check(running.wait_for_output("stdout", "can't-reach page on show", 90), "the page was not shown")
            shot = Path(artifacts) / f"e2e-unreachable-theme-{theme}.png"
            time.sleep(2)
            x11.screenshot(display, shot)
            width, _, rgb = x11.pixels(shot)
            corner = (geometry[1] + 5) * width * 3 + (geometry[0] + 5) * 3
            shots[theme] = (tuple(rgb[corner:corner + 3]), Look(shot, geometry))
            close(display, window, running)
    (default_corner, default_look), (contrast_corner, contrast_look) = shots["Adwaita"], shots["HighContrast"]
    check(default_look.shows_failure_page(), f"the default page does not look as it should: {default_look}")
    check(contrast_corner == (0, 0, 0), f"the HighContrast page's background is {contrast_corner}, not black")
    check(contrast_look.accent == 0, f"the HighContrast page still shows the accent colour: {contrast_look}")


def other_site_not_retried(program, display, home, port, certificates, artifacts):
    # A name that never resolves (loopback addresses are closed to navigation, and the namespace
    # is the test's own, so the lookup goes nowhere).
    elsewhere = "https://elsewhere.invalid/elsewhere"
    pages = {"/login": ("text/html; charset=utf-8", LEAVING_PAGE % elsewhere)}
    with harness.TestServer(port, certificates, pages), start(program, display, home) as running:
        window, geometry = open_window(display)
        check(running.wait_for_output("stdout", f"could not load {elsewhere}", 90),
              f"the failed load of {elsewhere} was not answered: {running.output('stdout')}")
        shot = Path(artifacts) / "e2e-unreachable-other-site.png"
        check(failure_page_within(display, geometry, shot, 5) is not None,
              f"the can't-reach page was not shown for another site (see {shot})")
        # Longer than the first automatic wait: nothing tries again.
        time.sleep(5)
        log = running.output("stdout")
        check(log.count(f"could not load {elsewhere}") == 1 and "no automatic retry" in log
              and f"trying {elsewhere} again" not in log, f"another site's page was tried again: {log}")
        close(display, window, running)


# The page's words that a screen reader must be told of, in each language.
HEARD = {
    "C.UTF-8": "Start automatic retries",
    "ar_EG.UTF-8": "استئناف إعادة المحاولة التلقائية",
}


def status_and_button_heard(program, display, home, port, certificates, artifacts):
    from accessibility_bus import AccessibilityBus
    saved = {name: os.environ.get(name) for name in ("DBUS_SESSION_BUS_ADDRESS", "DISPLAY")}
    login = f"https://localhost:{port}/login"
    try:
        with tempfile.TemporaryDirectory(prefix="orbelwick-e2e-a11y-") as work, \
                AccessibilityBus(work, display) as bus:
            Atspi = bus.Atspi
            for event_type in ("object:children-changed",):
                bus._listener.register(event_type)

            def in_status(source):
                return any(node.get_role() == Atspi.Role.STATUS_BAR for node in [source, *bus.ancestors(source)])

            for language, start_label in HEARD.items():
                with start(program, display, home, bus.program_env({"LANG": language})) as running:
                    window, _ = open_window(display)
                    check(running.wait_for_output("stdout", "can't-reach page on show", 90),
                          "the page was not committed")
                    # A screen reader reads the page as it comes; the engine tells of changes only
                    # under what has been read.
                    app = bus.application(running.process.pid)
                    check(app is not None, "the program is not on the accessibility bus")
                    nodes = bus.descendants(app)
                    check(any(node.get_role() == Atspi.Role.STATUS_BAR for node in nodes), "no status line")
                    mark = len(bus.events)
                    check(running.wait_for_output("stdout", "still no answer from", 10), "no background try")
                    heard = bus.wait_for_event(lambda kind, source, _: kind.startswith("object:children-changed")
                                               and in_status(source), 5, mark)
                    check(heard is not None, f"{language}: the status line changed unheard: "
                          f"{[(k, bus.describe(s)) for k, s, *_ in bus.events[mark:]][:40]}")
                    # Tab to the stop button, then Enter: the button in its place, renamed, has
                    # the focus, and its focus event names it anew.
                    xdotool(display, "windowfocus", "--sync", str(window))
                    xdotool(display, "key", "--clearmodifiers", "Tab")
                    bus.pump(1)
                    mark = len(bus.events)
                    xdotool(display, "key", "--clearmodifiers", "Return")
                    check(running.wait_for_output("stdout", f"automatic retries of {login} stopped", 10),
                          "Enter on the stop button did not stop the tries")
                    renamed = bus.wait_for_event(
                        lambda kind, source, detail: kind == "object:state-changed:focused" and detail == 1
                        and source.get_role() == Atspi.Role.PUSH_BUTTON and source.get_name() == start_label, 5, mark)
                    check(renamed is not None, f"{language}: the stopped state was not heard on the button: "
                          f"{[(k, bus.describe(s), d) for k, s, d, _ in bus.events[mark:]][:60]}")
                    close(display, window, running)
    finally:
        for name, value in saved.items():
            if value is None:
                os.environ.pop(name, None)
            else:
                os.environ[name] = value


def readable_at_double_scale(program, home, artifacts):
    with x11.Xvfb(2000, 1500) as xvfb, start(program, xvfb.display, home, {"GDK_SCALE": "2"}) as running:
        window, geometry = open_window(xvfb.display, size=(1600, 1200))
        check(running.wait_for_output("stdout", "could not load", 90), "the failed load was not answered")
        shot = Path(artifacts) / "e2e-unreachable-200-percent.png"
        look = failure_page_within(xvfb.display, geometry, shot, 5)
        check(look is not None, f"the can't-reach page was not shown at 200 % (see {shot})")
        check(look.content_fits(margin=16), f"the page does not fit the window at 200 %: {look} (see {shot})")
        close(xvfb.display, window, running)


def main():
    enter_own_network()
    program, port, artifacts = Path(sys.argv[1]), int(sys.argv[2]), Path(sys.argv[3])
    artifacts.mkdir(parents=True, exist_ok=True)
    with tempfile.TemporaryDirectory(prefix="orbelwick-e2e-") as work, harness.temporary_home() as home:
        certificates = harness.TestCertificates(work)
        with harness.SystemTrust(certificates), x11.Xvfb() as xvfb:
            for scenario in (shown_then_back_by_itself, try_again_clicked, network_comes_back,
                             secure_connection_failed, certificate_not_accepted, other_http_error_shown_as_sent,
                             empty_service_error_recovers, service_error_page_replaced, reload_and_leave_while_down,
                             slow_service_said, background_tries_keep_the_page, high_contrast_differs,
                             other_site_not_retried, status_and_button_heard):
                if ONLY and scenario.__name__ not in ONLY:
                    continue
                print(f"{scenario.__name__} ...", flush=True)
                scenario(program, xvfb.display, home, port, certificates, artifacts)
        if not ONLY or "readable_at_double_scale" in ONLY:
            print("readable_at_double_scale ...", flush=True)
            readable_at_double_scale(program, home, artifacts)
    print("PASS")


if __name__ == "__main__":
    main()
