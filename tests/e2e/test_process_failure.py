#!/usr/bin/python3
"""The window comes back by itself when the web engine's content process dies, on a private X
server with a local HTTPS server standing in for the hosted application. The content process is
killed as the out-of-memory killer would: kill -9 of the program's WebKitWebProcess.

- With the hosted login shown, one kill: the login page is requested again within 10 s, the
  window shows it (not one flat colour) and closing ends with 0.
- Three kills within a minute: the first reload comes at once, the second after the program's
  "the page stopped" page, the third leaves that page on show with its Try-again button and
  nothing reloads by itself; the button brings the login page back; closing ends with 0.
- A page that stops answering (a script that never returns) gets the question whether to wait or
  reload, as a dialog of the window; "Reload" ends its stuck process and loads it again.
Screenshots are kept in the artifacts folder.

Usage: test_process_failure.py <program> <port> <artifacts folder>"""

import os
import signal
import sys
import tempfile
import time
from pathlib import Path

sys.path.insert(0, str(Path(__file__).resolve().parent))

import harness  # noqa: E402
import x11  # noqa: E402
from harness import check  # noqa: E402
from test_unreachable import LOGIN_PAGE, Look, click, close, open_window, start  # noqa: E402


# The login page, whose script never returns once the page is clicked.
BUSY_PAGE = """<!doctype html>
<html><head><meta charset="utf-8"><title>Hosted login</title></head>
<body style="background:#ffffff"><h1>Hosted login</h1>
<script>
fetch("/report", { method: "POST", body: JSON.stringify({ name: "seen", url: location.href }) });
document.addEventListener("mousedown", function () { for (;;) {} });
</script></body></html>
"""


def web_processes(program):
    """The pids of the WebKit content processes in the program's session."""
    found = []
    for entry in Path("/proc").iterdir():
        if not entry.name.isdigit():
            continue
        try:
            if os.getsid(int(entry.name)) != program.process.pid:
                continue
            command = (entry / "cmdline").read_bytes().split(b"\0")[0]
        except (OSError, ProcessLookupError):
            continue
        if command.endswith(b"WebKitWebProcess"):
            found.append(int(entry.name))
    return found


def kill_web_process(program, spared=()):
    """Kills the program's content processes with SIGKILL (those not in `spared`, which have
    been killed before and may not be reaped yet); returns their pids. Every one of them: the
    page's, and any that WebKit keeps for a page it left (process swaps on navigation)."""
    deadline = time.monotonic() + 60
    while time.monotonic() < deadline:
        alive = [pid for pid in web_processes(program) if pid not in spared]
        if alive:
            for pid in alive:
                os.kill(pid, signal.SIGKILL)
            return alive
        time.sleep(0.2)
    check(False, "the program has no WebKitWebProcess to kill")
    return []


def login_requests(server):
    return len([r for r in server.requests if r["path"] == "/login" and r["method"] == "GET"])


def requested_again(server, before, timeout):
    return server.wait_for(lambda requests, _: login_requests(server) > before, timeout)


def seen_again(server, before, timeout):
    return server.wait_for(lambda _, reports: len([r for r in reports if r.get("name") == "seen"]) > before,
                           timeout)


def one_kill_reloads(program, display, home, port, certificates, artifacts):
    pages = {"/login": ("text/html; charset=utf-8", LOGIN_PAGE)}
    with harness.TestServer(port, certificates, pages) as server, start(program, display, home) as running:
        window, geometry = open_window(display)
        check(server.wait_for_report("seen", 90) is not None, "the hosted login was not shown")
        before = login_requests(server)
        kill_web_process(running)
        check(requested_again(server, before, 10), "the login page was not requested again within 10 s")
        check(seen_again(server, 1, 60), "the login page did not run again after the kill")
        check(running.wait_for_output("stdout", "web process ended", 10), "the failure was not logged")
        log = running.output("stdout")
        check("crashed" in log and "loading it again at once" in log, f"the log does not say what happened: {log}")
        # The page has run; its first frame may take a moment on a loaded machine.
        shot = Path(artifacts) / "e2e-process-failure-reloaded.png"
        deadline = time.monotonic() + 30
        while True:
            x11.screenshot(display, shot)
            if not Look(shot, geometry).flat or time.monotonic() > deadline:
                break
            time.sleep(0.5)
        check(not Look(shot, geometry).flat, f"the window is one flat colour after the reload (see {shot})")
        close(display, window, running)


def crash_loop_stops(program, display, home, port, certificates, artifacts):
    pages = {"/login": ("text/html; charset=utf-8", LOGIN_PAGE)}
    with harness.TestServer(port, certificates, pages) as server, start(program, display, home) as running:
        window, geometry = open_window(display)
        check(server.wait_for_report("seen", 90) is not None, "the hosted login was not shown")
        killed = []

        # First: back at once.
        killed += kill_web_process(running, killed)
        check(seen_again(server, 1, 30), "the first kill was not followed by a reload")
        # Second: "the page stopped", then back after a pause.
        killed += kill_web_process(running, killed)
        check(running.wait_for_output("stdout", "stopped page shown, loading it again shortly", 10),
              f"the second kill did not show the page first: {running.output('stdout')}")
        check(seen_again(server, 2, 60), "the second kill was not followed by a reload")
        # Third within the minute: the page stays, with its button.
        killed += kill_web_process(running, killed)
        check(running.wait_for_output("stdout", "no automatic reload", 10),
              f"the third kill did not stop the reloads: {running.output('stdout')}")
        shot = Path(artifacts) / "e2e-process-failure-stopped.png"
        look = None
        deadline = time.monotonic() + 30
        while time.monotonic() < deadline:
            x11.screenshot(display, shot)
            look = Look(shot, geometry)
            if look.shows_failure_page():
                break
            time.sleep(0.25)
        check(look is not None and look.shows_failure_page(),
              f"the page with the button is not on show: {look} (see {shot})")
        requests_then = login_requests(server)
        # Longer than the pause before an automatic reload: nothing loads by itself.
        time.sleep(8)
        check(login_requests(server) == requests_then, "the page was loaded again after the third kill")

        x, y = look.button_centre()
        click(display, x, y)
        check(requested_again(server, requests_then, 10), "the button did not load the page again")
        check(seen_again(server, 3, 60), "the login page did not come back after the button")
        x11.screenshot(display, Path(artifacts) / "e2e-process-failure-button.png")
        close(display, window, running)


def unresponsive_page_asks(program, display, home, port, certificates, artifacts):
    pages = {"/login": ("text/html; charset=utf-8", BUSY_PAGE)}
    with harness.TestServer(port, certificates, pages) as server, start(program, display, home) as running:
        window, geometry = open_window(display)
        check(server.wait_for_report("seen", 90) is not None, "the hosted login was not shown")
        x0, y0, width, height = geometry
        click(display, x0 + width // 2, y0 + height // 2)
        check(running.wait_for_output("stdout", "web process not responding", 120),
              f"the page that does not answer was not noticed: {running.output('stdout')}")
        dialog = None
        deadline = time.monotonic() + 30
        while dialog is None and time.monotonic() < deadline:
            dialog = next((w for w in x11.find_windows(display, "Orbelwick")
                           if w != window and x11.transient_for(display, w) == window), None)
            time.sleep(0.2)
        check(dialog is not None, "no question about the page was shown over the window")
        shot = Path(artifacts) / "e2e-process-failure-unresponsive.png"
        x11.screenshot(display, shot)
        # Its buttons fill its bottom row, "Reload" first, then "Wait" (the default).
        dx, dy, dwidth, dheight = x11.window_geometry(display, dialog)
        click(display, dx + dwidth // 4, dy + dheight - 12)
        check(running.wait_for_output("stdout", "was ended to reload it", 30),
              f"'Reload' did not end the stuck process (see {shot}): {running.output('stdout')}")
        check(seen_again(server, 1, 60), "the page was not loaded again after 'Reload'")
        close(display, window, running)


def main():
    program, port, artifacts = Path(sys.argv[1]), int(sys.argv[2]), Path(sys.argv[3])
    artifacts.mkdir(parents=True, exist_ok=True)
    with tempfile.TemporaryDirectory(prefix="orbelwick-e2e-") as work, harness.temporary_home() as home:
        certificates = harness.TestCertificates(work)
        with harness.SystemTrust(certificates), x11.Xvfb() as xvfb:
            for scenario in (one_kill_reloads, crash_loop_stops, unresponsive_page_asks):
                print(f"{scenario.__name__} ...", flush=True)
                scenario(program, xvfb.display, home, port, certificates, artifacts)
    print("PASS")


if __name__ == "__main__":
    main()
