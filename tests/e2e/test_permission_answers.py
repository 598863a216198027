#!/usr/bin/python3
"""Permission answers kept per site across starts, on a private X server with a local HTTPS
server standing in for the hosted application:

- the first start asks "Show notifications"; after Allow the page is granted;
- the second start gives the page "granted" before it asks anything, with no question; the
  page's menu then offers "Reset permissions", which forgets the answer;
- the third start asks again;
- all along, navigator.permissions.query() tells the page what Notification.permission does.

It also checks that the program, started under the C locale (the harness's LANG=C.UTF-8),
sends a valid Accept-Language.

Usage: test_permission_answers.py <program> <port> <artifacts folder>"""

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
QUESTION_TITLE = "Show notifications"
LANGUAGE_TAG = re.compile(r"^[A-Za-z]{2,3}(-[A-Za-z0-9]{2,8})*(;q=[01](\.\d{1,3})?)?$")

LOGIN_PAGE = """<!doctype html>
<html><head><meta charset="utf-8"><title>Hosted login</title>
<style>body { margin: 0 } button { position: absolute; left: 0; top: 0; width: 240px; height: 60px }</style>
</head><body><button id="ask">Turn on notifications</button>
<script>
function report(name, data) {
    return fetch("/report", { method: "POST", body: JSON.stringify(Object.assign({ name: name }, data || {})) });
}
navigator.permissions.query({ name: "notifications" }).then(
    function (status) { report("state", { permission: Notification.permission, query: status.state }); },
    function (error) { report("state", { permission: Notification.permission, query: String(error) }); });
// WebKit puts the question only within a click of the user's.
document.getElementById("ask").onclick = function () {
    Notification.requestPermission().then(function (answer) { report("answer", { answer: answer }); });
};
</script></body></html>
"""


def xdotool(display, *args):
    return subprocess.run(["xdotool", *args], env={"DISPLAY": display, "PATH": "/usr/bin:/bin"},
                          capture_output=True, text=True, timeout=20)


def start(program, display, home, port, certificates, artifacts, step):
    """Runs the program against a fresh server until `step` is done with them."""
    pages = {"/login": ("text/html; charset=utf-8", LOGIN_PAGE)}
    with harness.TestServer(port, certificates, pages) as server, \
            harness.Program(program, display, home) as running:
        window = x11.find_window(display, WINDOW_TITLE, timeout=90)
        check(window is not None, "no window titled Orbelwick appeared")
        state = server.wait_for_report("state", 90)
        check(state is not None, "the hosted page never loaded")
        try:
            print("the page found:", state)
            step(server, window, state["permission"])
            # The Permissions API tells the page the same, from the answers kept.
            expected = {"default": "prompt", "granted": "granted"}[state["permission"]]
            check(state.get("query") == expected, f"navigator.permissions.query() said {state.get('query')!r}")
        finally:
            x11.screenshot(display, artifacts / "e2e-permission-answers.png")
        return running


def record_lines(home):
    records = list(Path(home).rglob("permissions"))
    check(len(records) == 1, f"one permission record expected in the data folder, found {records}")
    return [line for line in records[0].read_text().splitlines() if line and not line.startswith("#")]


def answer_allow(display, server, window):
    geometry = x11.window_geometry(display, window)
    xdotool(display, "mousemove", "--sync", str(geometry[0] + 120), str(geometry[1] + 30))
    xdotool(display, "click", "1")
    dialog = x11.find_window(display, QUESTION_TITLE, timeout=30)
    check(dialog is not None, f"no question titled {QUESTION_TITLE!r} appeared (the page reported {server.reports})")
    xdotool(display, "windowfocus", "--sync", str(dialog))
    xdotool(display, "key", "--clearmodifiers", "alt+a")
    answer = server.wait_for_report("answer", 30)
    check(answer is not None and answer.get("answer") == "granted", f"the page's answer after Allow: {answer}")


def main():
    program, port, artifacts = Path(sys.argv[1]), int(sys.argv[2]), Path(sys.argv[3])
    artifacts.mkdir(parents=True, exist_ok=True)
    with tempfile.TemporaryDirectory(prefix="orbelwick-e2e-") as work, harness.temporary_home() as home:
        certificates = harness.TestCertificates(Path(work))
        with harness.SystemTrust(certificates), x11.Xvfb() as xvfb:
            display = xvfb.display

            def first(server, window, permission):
                check(permission == "default", f"a new profile's notification permission is {permission!r}")
                answer_allow(display, server, window)
                languages = [r["headers"].get("Accept-Language", "") for r in server.requests
                             if r["path"] == "/login"]
                print("Accept-Language:", languages)
                check(languages and all(languages), "the hosted page was asked for without Accept-Language")
                for value in languages:
                    check(all(LANGUAGE_TAG.match(part.strip()) for part in value.split(",")),
                          f"Accept-Language {value!r} is not a list of language tags")
                    check(value.split(",")[0].strip() == "en", f"the C locale asked for {value!r}")
                check(record_lines(home) == [f"https://localhost:{port} notifications allow"],
                      f"the kept answers: {record_lines(home)}")

            def second(server, window, permission):
                check(permission == "granted", f"after a restart the page's permission is {permission!r}")
                check(x11.find_window(display, QUESTION_TITLE, timeout=2) is None, "the kept answer was asked again")
                geometry = x11.window_geometry(display, window)
                xdotool(display, "mousemove", "--sync", str(geometry[0] + 200), str(geometry[1] + 200))
                xdotool(display, "click", "3")
                deadline = time.monotonic() + 20
                while record_lines(home) and time.monotonic() < deadline:
                    # The menu's key for Reset permissions, once the menu is open.
                    time.sleep(0.3)
                    xdotool(display, "key", "s")
                check(record_lines(home) == [], f"Reset permissions left {record_lines(home)}")

            def third(server, window, permission):
                check(permission == "default", f"after Reset permissions the page's permission is {permission!r}")
                answer_allow(display, server, window)

            for step in (first, second, third):
                start(program, display, home, port, certificates, artifacts, step)
    print("PASS")


if __name__ == "__main__":
    main()
