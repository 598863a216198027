#!/usr/bin/python3
"""Trust where pages start things, on the real program, with the local HTTPS server standing
in for the hosted application (https://localhost:<port>) and, under the name
https://other.example:<port>, for another site: the program reaches that name through a
proxy of the test's on loopback (named to it as the system's proxy in https_proxy, which
the network library reads), which connects every tunnel to the local server:

- downloads are judged where they start: another site's page that starts a download whose
  answer the server holds, and then sends its window to the hosted login, gets the question
  (naming that site and the file) and no file unless the user agrees; a download that another
  site's frame inside a hosted page starts asks first too; the hosted page's own download is
  saved at once;
- a remote page that posts 256 MiB towards the bridge's message handler (straight to it,
  through the bridge's own event and through invoke()) leaves the program's peak memory
  (VmHWM of its process) within 100 MB of what it was before, and its ordinary calls are
  still answered: refused, as remote;
- a remote page that keeps posting ~1 MiB calls (twenty every 10 ms, through invoke() and
  through the bridge's own event) leaves the program's peak memory within 100 MB of what it
  was before, and a normal call it makes meanwhile is still answered;
- a hosted page that starts 40 downloads without a click gets one question and no file before
  its answer, and after "Allow" every file; a download the user's click starts lands at once;
- one click on a page that calls window.open 300 times opens one window, and the refusals
  leave one line in the program's log.

Usage: test_trust_limits.py <hosted program> <port> <artifacts folder>"""

import os
import socket
import socketserver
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
from test_trust import prepare_downloads  # noqa: E402

WINDOW_TITLE = "Orbelwick"
PROMPT_TITLE = "Download"
POPUP_TITLE = "Popup page"
PEAK_GROWTH_LIMIT = 100 * 1024 * 1024
OPEN_CALLS = 300

REPORT = """
function report(name, data) {
    return fetch("/report", { method: "POST", keepalive: true,
        body: JSON.stringify(Object.assign({ name: name }, data || {})) });
}
function download(href, name) {
    var a = document.createElement("a");
    a.href = href;
    a.download = name;
    document.body.appendChild(a);
    a.click();
    a.remove();
}
"""

# The hosted login sends the window to the other site's page first; back at the login it
# says so.
HELD_LOGIN = """<!doctype html>
<html><head><meta charset="utf-8"><title>Hosted login</title></head><body><p>Login</p>
<script>
%(report)s
if (location.search === "?back")
    report("back-at-login");
else
    location.href = "https://%(other)s/lure";
</script></body></html>
"""

# Another site: starts a download (held by the server) and sends the window to the login.
LURE = """<!doctype html>
<html><head><meta charset="utf-8"><title>Another site</title></head><body><p>Lure</p>
<script>
%(report)s
download("/files/held", "held.txt");
report("lure-started");
setTimeout(function () { location.href = "https://localhost:%(port)d/login?back"; }, 300);
</script></body></html>
"""

# A hosted page that saves a file of its own, then holds another site's frame, which
# starts a download in turn.
FRAMED_LOGIN = """<!doctype html>
<html><head><meta charset="utf-8"><title>Hosted login</title>
<style>html, body { margin: 0; height: 100%%; } button { width: 100%%; height: 90%%; }</style>
</head><body><button id="go">go</button>
<script>
%(report)s
document.getElementById("go").onclick = function () {
    download("/files/own.txt", "own.txt");
    var frame = document.createElement("iframe");
    frame.src = "https://%(other)s/frame";
    document.body.appendChild(frame);
};
report("ready");
</script></body></html>
"""

# Forty downloads without a click, within a second: files the page makes itself.
DOWNLOADING_LOGIN = """<!doctype html>
<html><head><meta charset="utf-8"><title>Hosted login</title></head><body><p>Login</p>
<script>
%(report)s
var started = 0;
var timer = setInterval(function () {
    download(URL.createObjectURL(new Blob(["many " + started], { type: "text/plain" })), "many-" + started + ".txt");
    if (++started === %(count)d) {
        clearInterval(timer);
        report("started");
    }
}, 20);
</script></body></html>
"""

# A download the user's click starts.
CLICKED_LOGIN = """<!doctype html>
<html><head><meta charset="utf-8"><title>Hosted login</title>
<style>html, body { margin: 0; height: 100%%; } button { width: 100%%; height: 100%%; }</style>
</head><body><button id="go">go</button>
<script>
%(report)s
document.getElementById("go").onclick = function () { download("/files/clicked", "clicked.txt"); };
report("ready");
</script></body></html>
"""

FRAME = """<!doctype html>
<html><head><meta charset="utf-8"></head><body><p>Frame</p>
<script>
%(report)s
download("/files/frame.txt", "frame.txt");
report("frame-started");
</script></body></html>
"""

FLOODING_LOGIN = """<!doctype html>
<html><head><meta charset="utf-8"><title>Hosted login</title></head><body><p>Login</p>
<script>
%(report)s
var bridge = window.__ORBELWICK__;
function settle(promise) {
    return promise.then(function (value) { return { ok: true, value: value }; },
        function (error) { return { ok: false, error: String(error) }; });
}
async function main() {
    report("ready", { bridge: !!bridge });
    // The test takes the program's peak memory before the server answers.
    await fetch("/go");
    var big = "x".repeat(256 * 1024 * 1024);
    var direct;
    try {
        window.webkit.messageHandlers.orbelwick.postMessage(big);
        direct = "posted";
    } catch (error) {
        direct = String(error);
    }
    var event = new CustomEvent("orbelwick-bridge-call", { detail: big, cancelable: true });
    var taken = document.dispatchEvent(event);
    var invoked = await settle(bridge.invoke("plugin:app|name", big));
    big = null;
    var answers = [];
    for (var i = 0; i < 5; ++i)
        answers.push(await settle(bridge.invoke("plugin:app|name", {})));
    report("flooded", { direct: direct, taken: taken, invoked: invoked, answers: answers });
}
main().catch(function (error) { report("failure", { error: String(error) }); });
</script></body></html>
"""

# Twenty ~1 MiB calls every 10 ms, half by invoke(), half by the bridge's event, and now and
# then a normal call, whose answers it reports.
SUSTAINED_FLOODING_LOGIN = """<!doctype html>
<html><head><meta charset="utf-8"><title>Hosted login</title></head><body><p>Login</p>
<script>
%(report)s
var bridge = window.__ORBELWICK__;
var big = "x".repeat(1024 * 1024 - 64);
var sent = 0;
var refusedInPage = 0;
var taken = 0;
var answers = [];
function flood() {
    for (var i = 0; i < 10; ++i) {
        bridge.invoke("plugin:app|name", big).catch(function () { refusedInPage += 1; });
        var event = new CustomEvent("orbelwick-bridge-call", { cancelable: true,
            detail: '{"cmd":"plugin:app|name","doc":"d","id":' + (++sent) + ',"args":"' + big + '"}' });
        if (document.dispatchEvent(event))
            taken += 1;
    }
}
function normalCall() {
    bridge.invoke("plugin:app|name", {}).then(function (value) { answers.push({ ok: true, value: value }); },
        function (error) { answers.push({ ok: false, error: String(error) }); });
}
async function main() {
    report("ready", { bridge: !!bridge });
    await fetch("/go");
    var started = Date.now();
    var flooding = setInterval(flood, 10);
    var calling = setInterval(normalCall, 1000);
    await new Promise(function (resolve) { setTimeout(resolve, %(seconds)d * 1000); });
    clearInterval(flooding);
    clearInterval(calling);
    report("flooded", { sent: sent, taken: taken, refusedInPage: refusedInPage, answers: answers,
        seconds: (Date.now() - started) / 1000 });
}
main().catch(function (error) { report("failure", { error: String(error) }); });
</script></body></html>
"""

OPENING_LOGIN = """<!doctype html>
<html><head><meta charset="utf-8"><title>Hosted login</title>
<style>html, body { margin: 0; height: 100%%; } button { width: 100%%; height: 100%%; }</style>
</head><body><button id="open">open</button>
<script>
%(report)s
document.getElementById("open").onclick = function () {
    var opened = 0;
    for (var i = 0; i < %(calls)d; ++i) {
        if (window.open("/popup", "_blank", "width=300,height=200"))
            opened += 1;
    }
    report("opened", { opened: opened });
};
report("ready");
</script></body></html>
"""

POPUP = """<!doctype html>
<html><head><meta charset="utf-8"><title>%s</title></head><body><p>Popup</p></body></html>
""" % POPUP_TITLE


OTHER_SITE = "other.example"


def attachment(name, body):
    return ("application/octet-stream", body), [("Content-Disposition", f'attachment; filename="{name}"')]


def serve_file(server, path, name, body):
    page, headers = attachment(name, body)
    server.pages[path] = page
    server.extra_headers[path] = headers


def xdotool(display, *args):
    env = dict(os.environ, DISPLAY=display)
    return subprocess.run(["xdotool", *args], env=env, capture_output=True, text=True, timeout=20)


def wait_until(condition, timeout):
    deadline = time.monotonic() + timeout
    while time.monotonic() < deadline:
        if condition():
            return True
        time.sleep(0.2)
    return condition()


def decline(display, prompt):
    """Answers the question with Escape and waits for it to go."""
    xdotool(display, "windowactivate", "--sync", str(prompt))
    xdotool(display, "key", "--clearmodifiers", "Escape")
    check(wait_until(lambda: x11.find_window(display, PROMPT_TITLE, timeout=1) is None, 20),
          "Escape did not answer the question")


def close_program(display, running):
    window = x11.find_window(display, WINDOW_TITLE, timeout=10)
    check(window is not None, "the program's window is gone")
    x11.request_close(display, window)
    status, _, err = running.wait(60)
    check(status == 0, f"closing the window ended the program with {status}: {err[-2000:]}")


def click_middle(display, window):
    left, top, width, height = x11.window_geometry(display, window)
    xdotool(display, "mousemove", "--sync", str(left + width // 2), str(top + height // 2))
    xdotool(display, "click", "1")


def check_downloads_without_click(program, display, server, _proxy):
    count = 40
    server.pages["/login"] = ("text/html; charset=utf-8", DOWNLOADING_LOGIN % {"report": REPORT, "count": count})
    with harness.temporary_home() as home:
        downloads = prepare_downloads(home)
        with harness.Program(program, display, home, extra_env={"G_MESSAGES_DEBUG": "orbelwick"}) as running:
            check(x11.find_window(display, WINDOW_TITLE, timeout=90) is not None, "no window titled Orbelwick")
            check(server.wait_for_report("started", 60) is not None, "the page never started its downloads")
            prompt = x11.find_window(display, PROMPT_TITLE, timeout=30)
            check(prompt is not None, "downloads without a click were saved without asking")
            # Every download has had its chance to land or to ask on its own.
            time.sleep(2)
            saved = sorted(p.name for p in downloads.iterdir()) if downloads.is_dir() else []
            questions = x11.find_windows(display, PROMPT_TITLE)
            print(f"{count} downloads without a click: {len(questions)} question(s), {len(saved)} files before the answer")
            check(len(questions) == 1, f"{len(questions)} questions for one page's downloads")
            check(saved == [], f"files were saved before the answer: {saved}")
            check(running.wait_for_output("stdout", f"asking before https://localhost:{server.port} downloads", 10),
                  f"the question does not name the site: {running.output('stdout')[-800:]}")
            # "Allow", by its access key.
            xdotool(display, "windowactivate", "--sync", str(prompt))
            xdotool(display, "key", "--clearmodifiers", "alt+a")
            check(wait_until(lambda: all((downloads / f"many-{i}.txt").exists() for i in range(count)), 60),
                  f"after Allow not every download landed: {sorted(downloads.glob('*'))[:5]}")
            close_program(display, running)

    server.pages["/login"] = ("text/html; charset=utf-8", CLICKED_LOGIN % {"report": REPORT})
    serve_file(server, "/files/clicked", "clicked.txt", "clicked")
    with harness.temporary_home() as home:
        downloads = prepare_downloads(home)
        with harness.Program(program, display, home) as running:
            window = x11.find_window(display, WINDOW_TITLE, timeout=90)
            check(window is not None, "no window titled Orbelwick")
            check(server.wait_for_report("ready", 90) is not None, "the page never loaded")
            click_middle(display, window)
            clicked = downloads / "clicked.txt"
            check(wait_until(lambda: clicked.exists() and clicked.read_text() == "clicked", 30),
                  "a clicked download did not land at once")
            check(x11.find_window(display, PROMPT_TITLE, timeout=1) is None, "a clicked download asked first")
            close_program(display, running)


def check_download_started_elsewhere(program, display, server, proxy):
    port, other = server.port, f"{OTHER_SITE}:{server.port}"
    server.pages["/login"] = ("text/html; charset=utf-8", HELD_LOGIN % {"report": REPORT, "other": other})
    server.pages["/lure"] = ("text/html; charset=utf-8", LURE % {"report": REPORT, "port": port})
    serve_file(server, "/files/held", "held.txt", "held")
    server.hold("/files/held")
    with harness.temporary_home() as home:
        downloads = prepare_downloads(home)
        with harness.Program(program, display, home,
                             extra_env={"G_MESSAGES_DEBUG": "orbelwick", **proxy.environment()}) as running:
            check(x11.find_window(display, WINDOW_TITLE, timeout=90) is not None, "no window titled Orbelwick")
            check(server.wait_for_report("lure-started", 60) is not None, "the other site's page never ran")
            check(server.wait_for_report("back-at-login", 60) is not None, "the window never got back to the login")
            check(server.wait_for(lambda requests, _: any(r["path"] == "/files/held" for r in requests), 30),
                  "the download was never asked for")
            held = next(r for r in server.requests if r["path"] == "/files/held")
            print(f"the held download's Referer: {held['headers'].get('Referer')}")
            # Only now, with the hosted login on show, do the response headers arrive.
            server.release("/files/held")
            prompt = x11.find_window(display, PROMPT_TITLE, timeout=30)
            check(prompt is not None, "a download started by another site was saved without asking")
            check(running.wait_for_output(
                "stdout", f'asking before saving "held.txt" from https://{other}', 10),
                f"the question does not name the other site and the file: {running.output('stdout')[-800:]}")
            time.sleep(1)
            check(not (downloads / "held.txt").exists(), "the file was saved before the user answered")
            decline(display, prompt)
            time.sleep(1)
            check(not (downloads / "held.txt").exists(), "a declined download was saved")
            close_program(display, running)


def check_frame_download(program, display, server, proxy):
    other = f"{OTHER_SITE}:{server.port}"
    server.pages["/login"] = ("text/html; charset=utf-8", FRAMED_LOGIN % {"report": REPORT, "other": other})
    server.pages["/frame"] = ("text/html; charset=utf-8", FRAME % {"report": REPORT})
    serve_file(server, "/files/own.txt", "own.txt", "own")
    serve_file(server, "/files/frame.txt", "frame.txt", "frame")
    server.hold("/frame")
    with harness.temporary_home() as home:
        downloads = prepare_downloads(home)
        with harness.Program(program, display, home,
                             extra_env={"G_MESSAGES_DEBUG": "orbelwick", **proxy.environment()}) as running:
            window = x11.find_window(display, WINDOW_TITLE, timeout=90)
            check(window is not None, "no window titled Orbelwick")
            check(server.wait_for_report("ready", 90) is not None, "the hosted page never loaded")
            click_middle(display, window)
            own = downloads / "own.txt"
            check(wait_until(lambda: own.exists() and own.read_text() == "own", 60),
                  f"the hosted page's own download did not land: {running.output('stdout')[-1500:]}")
            check(x11.find_window(display, PROMPT_TITLE, timeout=1) is None,
                  "the hosted page's own download asked first")
            server.release("/frame")
            check(server.wait_for_report("frame-started", 60) is not None,
                  f"the other site's frame never ran: {running.output('stdout')[-1500:]}")
            prompt = x11.find_window(display, PROMPT_TITLE, timeout=30)
            check(prompt is not None, "a download from another site's frame was saved without asking")
            check(running.wait_for_output(
                "stdout", f'asking before saving "frame.txt" from https://{other}', 10),
                f"the question does not name the frame's site and the file: {running.output('stdout')[-800:]}")
            check(not (downloads / "frame.txt").exists(), "the frame's file was saved before the user answered")
            decline(display, prompt)
            time.sleep(1)
            check(not (downloads / "frame.txt").exists(), "a declined download was saved")
            close_program(display, running)


def peak_memory(pid):
    """The peak resident set (VmHWM) of process `pid`, in bytes."""
    for line in Path(f"/proc/{pid}/status").read_text().splitlines():
        if line.startswith("VmHWM:"):
            return int(line.split()[1]) * 1024
    raise AssertionError(f"no VmHWM for process {pid}")


def check_flood(program, display, server, _proxy):
    server.pages["/login"] = ("text/html; charset=utf-8", FLOODING_LOGIN % {"report": REPORT})
    server.pages["/go"] = ("text/plain", "go")
    server.hold("/go")
    with harness.temporary_home() as home, harness.Program(program, display, home) as running:
        check(x11.find_window(display, WINDOW_TITLE, timeout=90) is not None, "no window titled Orbelwick")
        ready = server.wait_for_report("ready", 90)
        check(ready is not None and ready["bridge"] is True, f"the hosted page has no bridge: {ready}")
        check(server.wait_for(lambda requests, _: any(r["path"] == "/go" for r in requests), 30),
              "the page never asked to go on")
        before = peak_memory(running.process.pid)
        server.release("/go")
        flooded = server.wait_for_report("flooded", 180)
        check(flooded is not None, f"the page never finished: {server.reports_named('failure')}")
        after = peak_memory(running.process.pid)
        print(f"peak memory of the program: {before / 2**20:.1f} MiB before, {after / 2**20:.1f} MiB after"
              f" the page's 256 MiB messages ({(after - before) / 2**20:.1f} MiB more)")
        check("TypeError" in flooded["direct"], f"the page reached the message handler itself: {flooded}")
        check(flooded["taken"] is False, f"the bridge's posting half took the page's message: {flooded}")
        check(flooded["invoked"] == {"ok": False, "error": "RangeError: the call is too long for the bridge"},
              f"an over-long call was not refused in the page: {flooded['invoked']}")
        refused = {"ok": False, "error": "Command plugin:app|name not allowed by ACL"}
        check(flooded["answers"] == [refused] * 5, f"the page's calls were not answered as remote: {flooded}")
        check(after - before <= PEAK_GROWTH_LIMIT,
              f"the program's peak memory grew by {(after - before) / 2**20:.1f} MiB")
        close_program(display, running)


def check_sustained_flood(program, display, server, _proxy):
    """The issue that found the backlog flooded for 20 s; its growth (hundreds of MiB a second)
    shows within a few, so 8 s of flood keep the run short and still prove the bound."""
    seconds = 8
    server.pages["/login"] = ("text/html; charset=utf-8",
                              SUSTAINED_FLOODING_LOGIN % {"report": REPORT, "seconds": seconds})
    server.pages["/go"] = ("text/plain", "go")
    server.hold("/go")
    with harness.temporary_home() as home, harness.Program(program, display, home) as running:
        check(x11.find_window(display, WINDOW_TITLE, timeout=90) is not None, "no window titled Orbelwick")
        ready = server.wait_for_report("ready", 90)
        check(ready is not None and ready["bridge"] is True, f"the hosted page has no bridge: {ready}")
        check(server.wait_for(lambda requests, _: any(r["path"] == "/go" for r in requests), 30),
              "the page never asked to go on")
        before = peak_memory(running.process.pid)
        server.release("/go")
        flooded = server.wait_for_report("flooded", seconds + 120)
        check(flooded is not None, f"the page never finished: {server.reports_named('failure')}")
        after = peak_memory(running.process.pid)
        print(f"{flooded['seconds']:.1f} s of flood, {flooded['sent']} calls by each way: peak memory of the"
              f" program {before / 2**20:.1f} MiB before, {after / 2**20:.1f} MiB after"
              f" ({(after - before) / 2**20:.1f} MiB more)")
        check(flooded["taken"] == 0, f"the posting half took a page's ~1 MiB call: {flooded['taken']}")
        check(flooded["refusedInPage"] >= flooded["sent"], f"the page's calls were not all refused: {flooded}")
        refused = {"ok": False, "error": "Command plugin:app|name not allowed by ACL"}
        answers = flooded["answers"]
        check(len(answers) >= seconds - 2 and all(a == refused for a in answers),
              f"the normal calls made during the flood were not answered: {answers}")
        check(after - before <= PEAK_GROWTH_LIMIT,
              f"the program's peak memory grew by {(after - before) / 2**20:.1f} MiB")
        close_program(display, running)


def check_one_window_per_click(program, display, server, _proxy):
    server.pages["/login"] = ("text/html; charset=utf-8",
                              OPENING_LOGIN % {"report": REPORT, "calls": OPEN_CALLS})
    server.pages["/popup"] = ("text/html; charset=utf-8", POPUP)
    popups_before = sum(1 for r in server.requests if r["path"] == "/popup")
    with harness.temporary_home() as home, \
            harness.Program(program, display, home, extra_env={"G_MESSAGES_DEBUG": "orbelwick"}) as running:
        window = x11.find_window(display, WINDOW_TITLE, timeout=90)
        check(window is not None, "no window titled Orbelwick")
        check(server.wait_for_report("ready", 90) is not None, "the hosted page never loaded")
        left, top, width, height = x11.window_geometry(display, window)
        xdotool(display, "mousemove", "--sync", str(left + width // 2), str(top + height // 2))
        xdotool(display, "click", "1")
        opened = server.wait_for_report("opened", 120)
        check(opened is not None, "the click's handler never finished")
        check(x11.find_window(display, POPUP_TITLE, timeout=30) is not None, "the click opened no window")
        # Whatever else would open has had its chance.
        time.sleep(3)
        popups = x11.find_windows(display, POPUP_TITLE)
        served = sum(1 for r in server.requests if r["path"] == "/popup") - popups_before
        log = running.output("stdout").count("refused: one window per click")
        print(f"{OPEN_CALLS} calls of window.open: {opened['opened']} window objects, {len(popups)} windows, "
              f"/popup served {served} times, {log} lines of log")
        check(opened["opened"] == 1 and len(popups) == 1 and served == 1,
              f"one click opened {len(popups)} windows ({opened['opened']} for the page, {served} loads)")
        check(log == 1, f"the refusals were logged {log} times")
        close_program(display, running)


def main():
    program, port, artifacts = Path(sys.argv[1]), int(sys.argv[2]), Path(sys.argv[3])
    artifacts.mkdir(parents=True, exist_ok=True)
    checks = [check_download_started_elsewhere, check_frame_download, check_downloads_without_click, check_flood,
              check_sustained_flood,
              check_one_window_per_click]
    # A name or two on the command line runs only those checks.
    wanted = sys.argv[4:]
    with tempfile.TemporaryDirectory(prefix="orbelwick-e2e-") as work:
        certificates = harness.TestCertificates(work, host_names=("localhost", OTHER_SITE))
        with harness.SystemTrust(certificates), x11.Xvfb() as xvfb, harness.TunnelProxy(port) as proxy:
            for run in checks:
                if wanted and run.__name__ not in wanted:
                    continue
                with harness.TestServer(port, certificates, {}) as server:
                    try:
                        run(program, xvfb.display, server, proxy)
                    except BaseException:
                        print("requests: " + ", ".join(f"{r['method']} {r['path']}" for r in server.requests),
                              file=sys.stderr)
                        raise
                    finally:
                        x11.screenshot(xvfb.display, artifacts / f"e2e-trust-limits-{run.__name__}.png")
                print(f"{run.__name__}: passed")
    print("PASS")


if __name__ == "__main__":
    main()
