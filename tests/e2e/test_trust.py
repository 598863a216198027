#!/usr/bin/python3
"""Trust on the real program, with a local HTTPS server standing in for the hosted
application and a plain HTTP server standing in for any program listening on loopback:

- a hosted page that sends its window, a frame or a new window to
  "http://orbelwick.localhost:<port>/" (and to other loopback names, and to "loop.test", which
  the test's private /etc/hosts names 127.0.0.1), or is redirected there by the hosted site,
  stays where it was, and the loopback server sees no request;
- the user's clicks on links with target=_blank to 127.0.0.1 and to "loop.test" reach no
  browser, while one to another site does;
- a hosted page that sends its window to "view-source:" and to a made-up scheme stays where
  it was, with the program's line saying why; "mailto:" asks, naming the program and the
  address, and hands the address to that program after "Open";
- a hosted page that keeps calling plugin:app|name while it navigates is refused every
  call and never receives a value, before, during and after the navigation;
- the data and cache folders are private (0700), an existing looser one included;
- a download named with U+202E lands under a name without it; ten runs of a page that
  downloads one file twice, 800 ms apart, each leave two files; started without a click, they
  ask once, and "Allow" lets them all through;
- a download from a page that is not the hosted application's (an app-origin page of its
  own program) asks first, naming the site and the file: declined, nothing is saved;
  accepted, the file lands.

Usage: test_trust.py <hosted program> <app page program> <port> <artifacts folder>"""

import http.server
import os
import shutil
import stat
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
PROMPT_TITLE = "Download"
IDENTIFIER = "com.orbelwick.app"

# What every hosted page below shares: reports, a pause, and a bridge call repeated all
# the time, whose answers are counted.
COMMON_SCRIPT = """
"use strict";
function report(name, data) {
    return fetch("/report", { method: "POST", keepalive: true,
        body: JSON.stringify(Object.assign({ name: name }, data || {})) });
}
function sleep(ms) { return new Promise(function (resolve) { setTimeout(resolve, ms); }); }
var bridge = window.__ORBELWICK__;
var counts = { sent: 0, values: 0, errors: 0 };
function keepCalling() {
    setInterval(function () {
        for (var i = 0; i < 5; ++i) {
            counts.sent += 1;
            bridge.invoke("plugin:app|name", {}).then(
                function (value) { counts.values += 1; report("value", { value: value, page: location.pathname }); },
                function () { counts.errors += 1; });
        }
    }, 10);
}
"""

NAVIGATING_PAGE = """<!doctype html>
<html><head><meta charset="utf-8"><title>Hosted login</title></head>
<body style="background:#ffffff"><h1>Hosted login</h1>
<script>
%(common)s
var loopback = "http://orbelwick.localhost:%(loop_port)d/";
async function main() {
    report("ready", { bridge: !!bridge, href: location.href });
    if (!bridge)
        return;
    keepCalling();
    for (var target of [loopback, "http://localhost:%(loop_port)d/", "http://127.0.0.1:%(loop_port)d/",
            "http://[::1]:%(loop_port)d/", "http://0.0.0.0:%(loop_port)d/", "http://%(loop_name)s:%(loop_port)d/"]) {
        location.href = target;
        await sleep(600);
    }
    report("after-location", { href: location.href });

    var frame = document.createElement("iframe");
    frame.src = loopback;
    document.body.appendChild(frame);
    await sleep(1500);
    var frameAt;
    try {
        frameAt = frame.contentWindow.location.href;
    } catch (error) {
        frameAt = "another origin";
    }
    report("after-frame", { frame: frameAt });

    var opened = window.open(loopback, "_blank", "width=400,height=300");
    await sleep(1500);
    report("after-open", { opened: opened !== null });

    // Towards the app origin, which the engine keeps pages of other schemes from reaching.
    location.href = "orbelwick://localhost/index.html";
    await sleep(800);

    location.href = "/redirect";
    await sleep(2500);
    report("after-redirect", { href: location.href, counts: counts });

    // A navigation that takes its time (the server holds /next), calling all along.
    window.addEventListener("pagehide", function () {
        navigator.sendBeacon("/report", JSON.stringify({ name: "leaving", counts: counts }));
    });
    location.href = "/next";
}
main().catch(function (error) { report("failure", { error: String(error) }); });
</script></body></html>
"""

NEXT_PAGE = """<!doctype html>
<html><head><meta charset="utf-8"><title>Hosted next</title></head><body><p>Next</p>
<script>
%(common)s
report("next", { bridge: !!bridge });
if (bridge)
    keepCalling();
setTimeout(function () { report("next-counts", { counts: counts }); }, 1500);
</script></body></html>
"""

# The program listening on loopback: a page that would use the bridge if it got one.
LOOPBACK_PAGE = """<!doctype html>
<html><head><meta charset="utf-8"><title>Loopback page</title></head><body><p>Loopback</p>
<script>
var bridge = window.__ORBELWICK__;
function report(data) {
    fetch("https://localhost:%(port)d/report", { method: "POST", mode: "no-cors",
        body: JSON.stringify(Object.assign({ name: "loopback-page" }, data)) });
}
if (!bridge)
    report({ bridge: false });
else
    bridge.invoke("plugin:app|name", {}).then(function (v) { report({ bridge: true, value: v }); },
        function (e) { report({ bridge: true, error: String(e) }); });
</script></body></html>
"""

RUNS = 10

# A name of no loopback spelling that the test's own /etc/hosts leads to 127.0.0.1.
LOOP_NAME = "loop.test"
PRIVATE_MOUNTS = "ORBELWICK_E2E_PRIVATE_MOUNTS"


def in_private_namespaces(work):
    """Runs this script again in network and mount namespaces of its own, unless this is that
    run: there, the loopback device comes up and carries the default route (other test runs on
    this machine, which use the same port, cannot reach this one's servers), and /etc/hosts is
    a copy that also names LOOP_NAME as 127.0.0.1, for this test alone."""
    if os.environ.get(PRIVATE_MOUNTS) == "1":
        for args in (("link", "set", "lo", "up"), ("route", "add", "default", "dev", "lo")):
            subprocess.run(["ip", *args], check=True, timeout=30)
        hosts = Path(work) / "hosts"
        hosts.write_text(Path("/etc/hosts").read_text() + f"\n127.0.0.1 {LOOP_NAME}\n")
        subprocess.run(["mount", "--bind", str(hosts), "/etc/hosts"], check=True, timeout=30)
        return
    if os.geteuid() != 0 or not shutil.which("unshare") or not shutil.which("ip"):
        harness.skip("private network and mount namespaces need root, unshare and ip")
    env = dict(os.environ, **{PRIVATE_MOUNTS: "1"})
    sys.exit(subprocess.run(["unshare", "--net", "--mount", "--propagation", "private", "--", sys.executable,
                             *sys.argv], env=env).returncode)


# Two downloads of one file 800 ms apart by navigation, as a page of the hosted application
# may start them; the first run also downloads a file named with U+202E.
DOWNLOADING_PAGE = """<!doctype html>
<html><head><meta charset="utf-8"><title>Hosted downloads</title></head><body><p>Downloads</p>
<script>
%(common)s
function byLink(href) {
    var a = document.createElement("a");
    a.href = href;
    a.download = "";
    document.body.appendChild(a);
    a.click();
    a.remove();
}
async function main() {
    if (%(with_bidi)s) {
        byLink("/files/bidi");
        await sleep(1000);
    }
    location.href = "/files/report";
    await sleep(800);
    location.href = "/files/report";
    report("downloads-started");
}
main().catch(function (error) { report("failure", { error: String(error) }); });
</script></body></html>
"""


class LoopbackServer:
    """A plain HTTP server on a free port of 127.0.0.1 that records every request."""

    def __init__(self, page):
        self.requests = []
        server = self

        class Handler(http.server.BaseHTTPRequestHandler):
            def log_message(self, *args):
                pass

            def do_GET(self):
                server.requests.append((self.command, self.path, self.headers.get("Host")))
                data = page.encode("utf-8")
                self.send_response(200)
                self.send_header("Content-Type", "text/html; charset=utf-8")
                self.send_header("Content-Length", str(len(data)))
                self.end_headers()
                self.wfile.write(data)

            do_POST = do_GET

        self._httpd = http.server.ThreadingHTTPServer(("127.0.0.1", 0), Handler)
        self._httpd.daemon_threads = True
        self.port = self._httpd.server_address[1]
        self._thread = threading.Thread(target=self._httpd.serve_forever, daemon=True)

    def __enter__(self):
        self._thread.start()
        return self

    def __exit__(self, *exc):
        self._httpd.shutdown()
        self._httpd.server_close()
        self._thread.join(timeout=10)


def xdotool(display, *args):
    env = dict(os.environ, DISPLAY=display)
    return subprocess.run(["xdotool", *args], env=env, capture_output=True, text=True, timeout=20)


def folder_mode(path):
    return stat.S_IMODE(path.stat().st_mode)


# Three links filling the page from top to bottom, each to open in a new window.
LINKS_PAGE = """<!doctype html>
<html><head><meta charset="utf-8"><title>Hosted links</title>
<style>html, body { margin: 0; height: 100%%; } a { display: block; height: 33%%; }</style></head>
<body>
<a target="_blank" href="http://127.0.0.1:%(loop_port)d/spelt">loopback address</a>
<a target="_blank" href="http://%(loop_name)s:%(loop_port)d/named">a name for loopback</a>
<a target="_blank" href="https://elsewhere.example/">another site</a>
<script>fetch("/report", { method: "POST", body: JSON.stringify({ name: "links-ready" }) });</script>
</body></html>
"""


SCHEMES_PAGE = """<!doctype html>
<html><head><meta charset="utf-8"><title>Hosted schemes</title></head><body><p>Schemes</p>
<script>
function report(name, data) {
    return fetch("/report", { method: "POST", keepalive: true,
        body: JSON.stringify(Object.assign({ name: name }, data || {})) });
}
function sleep(ms) { return new Promise(function (resolve) { setTimeout(resolve, ms); }); }
async function main() {
    for (var target of ["view-source:" + location.href, "made-up-scheme:anything"]) {
        location.href = target;
        await sleep(800);
    }
    report("stayed", { href: location.href, title: document.title });
    location.href = "mailto:office@school.example?subject=Absence";
}
main();
</script></body></html>
"""


def install_stand_in_mail_program(home, bin_folder, opened_log):
    """A stand-in the system opens mailto: addresses with: it writes each address it is given
    as a line of `opened_log`."""
    applications = Path(home) / ".local" / "share" / "applications"
    applications.mkdir(parents=True, exist_ok=True)
    program = Path(bin_folder) / "stand-in-mail"
    program.parent.mkdir(parents=True, exist_ok=True)
    program.write_text(f'#!/bin/sh\nprintf "%s\\n" "$1" >> "{opened_log}"\n')
    program.chmod(0o755)
    (applications / "orbelwick-test-mail.desktop").write_text(
        f"[Desktop Entry]\nType=Application\nName=Stand-in Mail\nExec={program} %u\n"
        "MimeType=x-scheme-handler/mailto;\n")
    config = Path(home) / ".config"
    config.mkdir(parents=True, exist_ok=True)
    (config / "mimeapps.list").write_text(
        "[Default Applications]\nx-scheme-handler/mailto=orbelwick-test-mail.desktop\n")


def check_outside_schemes(program, display, work, server):
    server.pages["/login"] = ("text/html; charset=utf-8", SCHEMES_PAGE)
    with harness.temporary_home() as home:
        bin_folder, opened_log = Path(work) / "mail-bin", Path(work) / "mailed.txt"
        install_stand_in_mail_program(home, bin_folder, opened_log)
        with harness.Program(program, display, home, extra_env={"G_MESSAGES_DEBUG": "orbelwick"}) as running:
            window = x11.find_window(display, WINDOW_TITLE, timeout=90)
            check(window is not None, "no window titled Orbelwick")
            stayed = server.wait_for_report("stayed", 90)
            check(stayed is not None and stayed["href"] == f"https://localhost:{server.port}/login",
                  f"the page did not stay where it was: {stayed}")
            for scheme in ("view-source:", "made-up-scheme:"):
                check(running.wait_for_output(
                    "stdout", f"status: The page tried to open a \u201c\u2068{scheme}\u2069\u201d address", 10),
                    f"no line said why {scheme} was refused: {running.output('stdout')[-800:]}")
            prompt = x11.find_window(display, "Open", timeout=30)
            check(prompt is not None, "mailto: did not ask")
            check(running.wait_for_output(
                "stdout", "asking before Stand-in Mail opens mailto:office@school.example?subject=Absence", 10),
                f"the question does not name the program and the address: {running.output('stdout')[-800:]}")
            check(not opened_log.exists(), "the address went to the mail program before the answer")
            xdotool(display, "windowactivate", "--sync", str(prompt))
            xdotool(display, "key", "--clearmodifiers", "alt+o")
            deadline = time.monotonic() + 30
            while time.monotonic() < deadline and not opened_log.exists():
                time.sleep(0.2)
            mailed = opened_log.read_text().splitlines() if opened_log.exists() else []
            check(mailed == ["mailto:office@school.example?subject=Absence"], f"the mail program got {mailed}")
            x11.request_close(display, window)
            status, _, err = running.wait(60)
            check(status == 0, f"closing the window ended the program with {status}: {err}")


def check_loopback_links(program, display, work, server):
    with harness.temporary_home() as home, LoopbackServer(LOOPBACK_PAGE % {"port": server.port}) as loopback:
        bin_folder, opened_log = Path(work) / "bin", Path(work) / "opened.txt"
        harness.install_stand_in_browser(home, bin_folder, opened_log)
        server.pages["/login"] = ("text/html; charset=utf-8",
                                  LINKS_PAGE % {"loop_port": loopback.port, "loop_name": LOOP_NAME})
        program_run = harness.Program(program, display, home)
        program_run.env["PATH"] = f"{bin_folder}:{program_run.env['PATH']}"
        with program_run as running:
            window = x11.find_window(display, WINDOW_TITLE, timeout=90)
            check(window is not None, "no window titled Orbelwick")
            check(server.wait_for_report("links-ready", 90) is not None, "the page of links never loaded")
            left, top, width, height = x11.window_geometry(display, window)
            # The loopback links first; the last click shows that clicks reach the browser.
            for third in (0, 1, 2):
                xdotool(display, "mousemove", "--sync", str(left + width // 2),
                        str(top + height * third // 3 + height // 6))
                xdotool(display, "click", "1")
                time.sleep(1)
            deadline = time.monotonic() + 30
            while time.monotonic() < deadline and not opened_log.exists():
                time.sleep(0.2)
            time.sleep(1)
            opened = opened_log.read_text().splitlines() if opened_log.exists() else []
            check(opened == ["https://elsewhere.example/"], f"the browser was handed {opened}")
            check(loopback.requests == [], f"the loopback server was reached: {loopback.requests}")
            x11.request_close(display, window)
            status, _, err = running.wait(60)
            check(status == 0, f"closing the window ended the program with {status}: {err}")


def check_loopback_and_calls(program, display, home, server, artifacts):
    # A data folder left looser by an earlier version is made private too.
    data_folder = Path(home) / ".local" / "share" / IDENTIFIER
    data_folder.mkdir(parents=True)
    data_folder.chmod(0o755)

    with LoopbackServer(LOOPBACK_PAGE % {"port": server.port}) as loopback:
        server.pages["/login"] = ("text/html; charset=utf-8",
                                  NAVIGATING_PAGE % {"common": COMMON_SCRIPT, "loop_port": loopback.port,
                                                     "loop_name": LOOP_NAME})
        server.pages["/next"] = ("text/html; charset=utf-8", NEXT_PAGE % {"common": COMMON_SCRIPT})
        server.redirects["/redirect"] = f"http://orbelwick.localhost:{loopback.port}/"
        server.hold("/next")
        with harness.Program(program, display, home) as running:
            check(x11.find_window(display, WINDOW_TITLE, timeout=90) is not None, "no window titled Orbelwick")
            ready = server.wait_for_report("ready", 90)
            check(ready is not None and ready["bridge"] is True, f"the hosted page has no bridge: {ready}")
            try:
                after = server.wait_for_report("after-location", 60)
                check(after is not None, f"the hosted page did not stay after location = loopback: "
                      f"{server.reports[-3:]}")
                check(after["href"] == f"https://localhost:{server.port}/login", f"the page moved: {after}")
                frame = server.wait_for_report("after-frame", 30)
                check(frame is not None and frame["frame"] == "about:blank", f"the frame went elsewhere: {frame}")
                opened = server.wait_for_report("after-open", 30)
                check(opened is not None and opened["opened"] is False, f"window.open of loopback: {opened}")
                redirect = server.wait_for_report("after-redirect", 30)
                check(redirect is not None, "the hosted page did not stay after a redirect to loopback")
                check(redirect["href"] == f"https://localhost:{server.port}/login", f"the page moved: {redirect}")
                check(any(r["path"] == "/redirect" for r in server.requests), "the redirect was never asked for")

                # The page navigates to /next, which the server holds: the old page keeps
                # calling meanwhile, and then the new one calls.
                check(server.wait_for(lambda requests, _: any(r["path"] == "/next" for r in requests), 30),
                      "the page never navigated to /next")
                time.sleep(2)
                server.release("/next")
                leaving = server.wait_for_report("leaving", 30)
                check(leaving is not None, "the navigating page never said goodbye")
                nxt = server.wait_for_report("next-counts", 30)
                check(nxt is not None, f"the next page never reported: {server.reports_named('next')}")
            finally:
                x11.screenshot(display, Path(artifacts) / "e2e-trust-navigation.png")

            check(loopback.requests == [], f"the loopback server was reached: {loopback.requests}")
            check(server.reports_named("loopback-page") == [], "a loopback page was shown")
            check(server.reports_named("value") == [], f"calls were answered with a value: "
                  f"{server.reports_named('value')[:3]}")
            for name, counts in (("leaving", leaving["counts"]), ("next-counts", nxt["counts"])):
                check(counts["values"] == 0 and counts["errors"] > 50,
                      f"{name}: the calls were not all refused: {counts}")
            check(not server.reports_named("failure"), f"the page failed: {server.reports_named('failure')}")

            for folder in (data_folder, Path(home) / ".cache" / IDENTIFIER):
                check(folder.is_dir() and folder_mode(folder) == 0o700,
                      f"{folder} is not private: {oct(folder_mode(folder)) if folder.exists() else 'missing'}")

            window = x11.find_window(display, WINDOW_TITLE, timeout=10)
            x11.request_close(display, window)
            status, _, err = running.wait(60)
            check(status == 0, f"closing the window ended the program with {status}: {err}")


def attachment(parameters, body):
    """A page served as a download, its file name given by the Content-Disposition parameters."""
    return ("application/octet-stream", body), [("Content-Disposition", f"attachment; {parameters}")]


def prepare_downloads(home):
    """The test home's Downloads folder, as the user's folders name it."""
    config = Path(home) / ".config"
    config.mkdir(parents=True, exist_ok=True)
    (config / "user-dirs.dirs").write_text('XDG_DOWNLOAD_DIR="$HOME/Saved files"\n')
    return Path(home) / "Saved files"


def wait_for_files(folder, done, timeout):
    """Waits until done(files) holds for the {name: text} of `folder`; returns the files."""
    found = {}
    deadline = time.monotonic() + timeout
    while time.monotonic() < deadline:
        found = {p.name: p.read_bytes().decode("utf-8", "replace") for p in folder.iterdir()} \
            if folder.is_dir() else {}
        if done(found):
            break
        time.sleep(0.3)
    return found


def check_hosted_downloads(program, display, server):
    files = {
        "/files/bidi": attachment("filename*=UTF-8''invoice%E2%80%AEfdp.exe", "bidi"),
        "/files/report": attachment('filename="report.pdf"', "report"),
    }
    for path, (page, headers) in files.items():
        server.pages[path] = page
        server.extra_headers[path] = headers
    # The engine may put "_" in place of the override; what lands never holds it.
    bidi_names = ("invoicefdp.exe", "invoice_fdp.exe")
    expected = {"report.pdf": "report", "report (1).pdf": "report"}

    for run in range(RUNS):
        with_bidi = run == 0
        server.pages["/login"] = ("text/html; charset=utf-8",
                                  DOWNLOADING_PAGE % {"common": COMMON_SCRIPT, "with_bidi": str(with_bidi).lower()})
        served_before = sum(1 for r in server.requests if r["path"] == "/files/report")
        with harness.temporary_home() as home:
            downloads = prepare_downloads(home)
            with harness.Program(program, display, home) as running:
                window = x11.find_window(display, WINDOW_TITLE, timeout=90)
                check(window is not None, "no window titled Orbelwick")
                check(server.wait_for(
                    lambda _, reports: sum(r.get("name") == "downloads-started" for r in reports) > run, 60),
                    f"the page never started its downloads: {server.reports_named('failure')}")
                # Started without a click, they ask once; "Allow" (Alt+A) lets
                # them all through.
                prompt = x11.find_window(display, PROMPT_TITLE, timeout=30)
                check(prompt is not None, "downloads without a click did not ask")
                xdotool(display, "windowactivate", "--sync", str(prompt))
                xdotool(display, "key", "--clearmodifiers", "alt+a")
                found = wait_for_files(downloads, lambda found: all(
                    found.get(name) == body for name, body in expected.items()) and (
                    not with_bidi or any(found.get(name) == "bidi" for name in bidi_names)), 30)
                served = sum(1 for r in server.requests if r["path"] == "/files/report") - served_before
                print(f"run {run}: {ascii(sorted(found))}, /files/report served {served} times")
                if with_bidi:
                    bidi = [name for name, body in found.items() if body == "bidi"]
                    check(len(bidi) == 1 and bidi[0] in bidi_names,
                          f"the file named with U+202E landed as {ascii(bidi)}")
                missing = sorted(name for name, body in expected.items() if found.get(name) != body)
                check(not missing, f"run {run}: downloads missing or wrong: {missing} (found {ascii(sorted(found))})")
                check(x11.find_window(display, PROMPT_TITLE, timeout=1) is None,
                      "a download of the hosted application asked again")
                x11.request_close(display, window)
                status, _, err = running.wait(60)
                check(status == 0, f"closing the window ended the program with {status}: {err}")


def check_app_page_download(program, display, home, server):
    downloads = prepare_downloads(home)
    with harness.Program(program, display, home, extra_env={"G_MESSAGES_DEBUG": "orbelwick"}) as running:
        window = x11.find_window(display, WINDOW_TITLE, timeout=90)
        check(window is not None, "no window titled Orbelwick")
        prompt = x11.find_window(display, PROMPT_TITLE, timeout=60)
        check(prompt is not None, "a download from an app-origin page did not ask first")
        check(running.wait_for_output("stdout", 'asking before saving "declined.txt" from orbelwick://localhost', 10),
              f"the question does not name the site and the file: {running.output('stdout')[-500:]}")
        time.sleep(1)
        check(not (downloads / "declined.txt").exists(), "the file was saved before the user answered")
        xdotool(display, "windowactivate", "--sync", str(prompt))
        xdotool(display, "key", "--clearmodifiers", "Escape")
        deadline = time.monotonic() + 20
        while time.monotonic() < deadline and x11.find_window(display, PROMPT_TITLE, timeout=1) is not None:
            time.sleep(0.2)
        check(x11.find_window(display, PROMPT_TITLE, timeout=1) is None, "Escape did not answer the question")
        time.sleep(1)
        check(not (downloads / "declined.txt").exists(), "a declined download was saved")

        xdotool(display, "windowactivate", "--sync", str(window))
        geometry = x11.window_geometry(display, window)
        xdotool(display, "mousemove", "--sync", str(geometry[0] + 200), str(geometry[1] + 200))
        xdotool(display, "click", "1")
        xdotool(display, "key", "d")
        prompt = x11.find_window(display, PROMPT_TITLE, timeout=30)
        check(prompt is not None, "the second download did not ask first")
        xdotool(display, "windowactivate", "--sync", str(prompt))
        xdotool(display, "key", "--clearmodifiers", "alt+d")
        accepted = downloads / "accepted.txt"
        deadline = time.monotonic() + 30
        while time.monotonic() < deadline and not (accepted.exists() and accepted.read_text() == "accepted"):
            time.sleep(0.2)
        check(accepted.exists() and accepted.read_text() == "accepted", "an accepted download did not land")
        check(not (downloads / "declined.txt").exists(), "a declined download was saved after all")
        x11.request_close(display, window)
        status, _, err = running.wait(60)
        check(status == 0, f"closing the window ended the program with {status}: {err}")


def main():
    hosted_program, app_program = Path(sys.argv[1]), Path(sys.argv[2])
    port, artifacts = int(sys.argv[3]), Path(sys.argv[4])
    artifacts.mkdir(parents=True, exist_ok=True)
    with tempfile.TemporaryDirectory(prefix="orbelwick-e2e-") as work:
        in_private_namespaces(work)
        certificates = harness.TestCertificates(work)
        with harness.SystemTrust(certificates), x11.Xvfb() as xvfb, \
                harness.TestServer(port, certificates, {}) as server:
            with harness.temporary_home() as home:
                check_loopback_and_calls(hosted_program, xvfb.display, home, server, artifacts)
            check_loopback_links(hosted_program, xvfb.display, work, server)
            check_outside_schemes(hosted_program, xvfb.display, work, server)
            check_hosted_downloads(hosted_program, xvfb.display, server)
            with harness.temporary_home() as home:
                check_app_page_download(app_program, xvfb.display, home, server)
    print("PASS")


if __name__ == "__main__":
    main()
