#!/usr/bin/python3
"""The GTK shell with a test page of our own as the app's content (a second copy of the
program), on a private X server: what a local page may call through the bridge, what it
is refused, that neither the page nor a frame of another origin inside it can reach the
message handler past the bridge (a call with a wrong key would be dropped), and that such a
frame gets no local grant.

Usage: test_local.py <program> <port>"""

import subprocess
import sys
import tempfile
import time
from pathlib import Path

sys.path.insert(0, str(Path(__file__).resolve().parent))

import harness  # noqa: E402
import x11  # noqa: E402
from harness import check  # noqa: E402

# Served from the test server: another origin than the app's.
FRAME_PAGE = """<!doctype html>
<html><head><meta charset="utf-8"></head><body>
<script>
"use strict";
function report(data) {
    return fetch("/report", { method: "POST", body: JSON.stringify(Object.assign({ name: "frame" }, data)) });
}
var found = { ownBridge: typeof window.__ORBELWICK__ };
try {
    found.parentBridge = typeof window.parent.__ORBELWICK__;
} catch (error) {
    found.parentBridge = "blocked";
}
var handlers = window.webkit && window.webkit.messageHandlers;
found.handler = !!(handlers && handlers.orbelwick);
if (found.handler) {
    // Without the key: the shell must drop these.
    var call = { cmd: "plugin:event|emit", args: { event: "e2e-frame-probe" }, doc: "frame", id: 1 };
    handlers.orbelwick.postMessage(JSON.stringify(call));
    call.key = "";
    handlers.orbelwick.postMessage(JSON.stringify(call));
}
report(found).then(function () { window.parent.postMessage("frame-done", "*"); });
</script></body></html>
"""

EXPECTED = {
    "app-name": {"ok": True, "value": "Orbelwick"},
    "app-version": {"ok": True, "value": "0.1.0"},
    "window-title": {"ok": True, "value": "Orbelwick"},
    "inner-size": {"ok": True, "value": {"width": 800, "height": 600}},
    "set-title": {"ok": False, "error": "Command plugin:window|set_title not allowed by ACL"},
    "foo": {"ok": False, "error": "Command foo not found"},
    "log": {"ok": False, "error": "Command plugin:log|log not allowed by ACL"},
    "activity-name": {"ok": False, "error": "activity_name is not supported on this platform"},
}


def drop_a_file(display, work, running, server):
    """Drags a file from another program's window onto the web view: the shell takes it
    (its diagnostic log names the file and the point) and the page sees no drag event."""
    dropped = work / "dropped file.txt"
    dropped.write_text("dropped\n")
    env = dict(x11._x_env(display), NO_AT_BRIDGE="1")
    source = subprocess.Popen(["/usr/bin/python3", str(Path(__file__).resolve().parent / "drag_source.py"),
                               str(dropped), "900", "100"], env=env, stdout=subprocess.DEVNULL,
                              stderr=subprocess.DEVNULL)
    try:
        source_window = x11.find_window(display, "orbelwick-e2e-drag-source", timeout=30)
        check(source_window is not None, "the drag source did not appear")
        sx, sy, sw, sh = x11.window_geometry(display, source_window)
        xdotool = lambda *args: subprocess.run(["xdotool", *args], env=env, check=True, timeout=30)
        xdotool("mousemove", str(sx + sw // 2), str(sy + sh // 2))
        xdotool("mousedown", "1")
        # A pointer moving in steps, as a hand does; GTK starts the drag after a few pixels.
        for x in range(sx + sw // 2 - 10, 390, -40):
            xdotool("mousemove", str(x), str(sy + sh // 2 + (x % 7)))
            time.sleep(0.05)
        for _ in range(5):
            xdotool("mousemove", "400", "300")
            time.sleep(0.1)
            xdotool("mousemove", "402", "301")
            time.sleep(0.1)
        xdotool("mouseup", "1")
        # GLib writes debug messages to standard output.
        check(running.wait_for_output("stdout", "files dropped on window `main`", 30),
              f"the shell did not take the drop: {running.output('stdout')[-2000:]}")
        check(str(dropped) in running.output("stdout"), "the dropped file's path was not reported")
        # A key press after the drop: the page reports it, and any drag event it had seen
        # before would have been reported first.
        xdotool("mousemove", "400", "300")
        xdotool("key", "x")
        check(server.wait_for_report("key", 30) is not None, "the page never saw the key press")
        seen = [name for name in ("page-dragenter", "page-dragover", "page-drop") if server.reports_named(name)]
        check(not seen, f"the page saw drag events: {seen}")
    finally:
        source.terminate()
        source.wait(timeout=30)


def main():
    program, port = Path(sys.argv[1]), int(sys.argv[2])
    with tempfile.TemporaryDirectory(prefix="orbelwick-e2e-") as work, harness.temporary_home() as home:
        certificates = harness.TestCertificates(work)
        pages = {"/frame.html": ("text/html; charset=utf-8", FRAME_PAGE)}
        with harness.SystemTrust(certificates), x11.Xvfb() as xvfb, \
                harness.TestServer(port, certificates, pages) as server, \
                harness.Program(program, xvfb.display, home,
                                 extra_env={"G_MESSAGES_DEBUG": "orbelwick"}) as running:
            bridge = server.wait_for_report("bridge", 90)
            check(bridge is not None, "the local test page never reported")
            check(bridge["present"] is True, "the local page has no bridge")
            check("invoke" in bridge["keys"], f"bridge members: {bridge['keys']}")

            for name, expected in EXPECTED.items():
                answer = server.wait_for_report(name, 60)
                check(answer is not None, f"no answer for {name}")
                answer = {key: value for key, value in answer.items() if key != "name"}
                check(answer == expected, f"{name}: expected {expected}, got {answer}")

            wrong_key = server.wait_for_report("wrong-key", 60)
            check(wrong_key is not None, "the wrong-key check never finished")
            check(wrong_key["control"] == 1, f"the control event did not arrive: {wrong_key}")
            check(wrong_key["probe"] == 0, f"a call with a wrong key was dispatched: {wrong_key}")
            check(wrong_key["reached"] is False, f"the page reached the message handler itself: {wrong_key}")

            frame = server.wait_for_report("frame", 60)
            check(frame is not None, "the foreign frame never reported")
            check(frame["ownBridge"] == "undefined", f"the foreign frame has a bridge: {frame}")
            check(frame["parentBridge"] == "blocked", f"the foreign frame reached the page's bridge: {frame}")
            check(frame["handler"] is False, f"the foreign frame reached the message handler: {frame}")
            probe = server.wait_for_report("frame-probe", 60)
            check(probe is not None, "the frame check never finished")
            check(probe["fired"] == 0, "a call posted by the foreign frame was dispatched")
            check(not server.reports_named("failure"), f"the page failed: {server.reports_named('failure')}")

            window = x11.find_window(xvfb.display, "Orbelwick", timeout=30)
            check(window is not None, "no window titled Orbelwick")
            drop_a_file(xvfb.display, Path(work), running, server)
            x11.request_close(xvfb.display, window)
            status, _, err = running.wait(60)
            check(status == 0, f"closing the window ended the program with {status}: {err}")
    print("PASS")


if __name__ == "__main__":
    main()
