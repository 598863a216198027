#!/usr/bin/python3
"""What a hosted page may ask of the program, on a private X server with a local HTTPS
server standing in for the hosted application:

- downloads land in the user's Downloads folder (XDG_DOWNLOAD_DIR of a test home), a second
  download of one name gets a numbered name, and hostile names ("../../x", ".bashrc", an
  absolute path) land inside the folder under plain, visible names;
- a clicked target=_blank link to another origin goes to the default browser (a stand-in
  registered for https in the test home) and opens nothing in the program;
- a camera request is asked of the user in a dialog, answered by a key press on "Allow",
  and the answer is kept for the next request without asking again;
- window.open of a hosted page opens a second window in the same session (the server sees
  the cookie), which reaches its opener with postMessage and whose host command is refused
  by the ACL like any remote caller's, and which is the size its features asked for.

Usage: test_page_requests.py <program> <port> <artifacts folder>"""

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
DIALOG_TITLE = "Use your camera"

LOGIN_PAGE = """<!doctype html>
<html><head><meta charset="utf-8"><title>Hosted login</title>
<style>body { margin: 0 } .spot { position: absolute; left: 0; width: 240px; height: 60px; display: block }</style>
</head><body>
<a id="external" class="spot" style="top: 0; background: #ddd" target="_blank"
   href="https://elsewhere.example:%(port)d/external">another site</a>
<button id="camera" class="spot" style="top: 100px">camera</button>
<button id="popup" class="spot" style="top: 200px">popup</button>
<script>
function report(name, data) {
    return fetch("/report", { method: "POST", body: JSON.stringify(Object.assign({ name: name }, data || {})) });
}
function download(href, name) {
    var a = document.createElement("a");
    a.href = href;
    a.download = name;
    document.body.appendChild(a);
    a.click();
    a.remove();
}
var downloads = [
    function () { download("/files/report", ""); },
    function () { download("/files/report", ""); },
    function () { download("/files/dotdot", ""); },
    function () { download("/files/dotfile", ""); },
    function () { download("/files/absolute", ""); },
    function () { download("/files/plain", "../../attr-x"); },
    function () { download(URL.createObjectURL(new Blob(["blob-body"], { type: "text/plain" })), "blob.txt"); },
];
downloads.forEach(function (start, i) { setTimeout(start, 400 + 700 * i); });
setTimeout(function () { report("downloads-started"); }, 400 + 700 * downloads.length);

document.getElementById("camera").onclick = function () {
    navigator.mediaDevices.getUserMedia({ video: true }).then(
        function (stream) {
            report("camera", { ok: true, tracks: stream.getVideoTracks().length });
            stream.getTracks().forEach(function (t) { t.stop(); });
        },
        function (error) { report("camera", { ok: false, error: error.name }); });
};
document.getElementById("popup").onclick = function () {
    var opened = window.open("/popup", "_blank", "width=500,height=400");
    report("opened", { ok: !!opened });
};
window.addEventListener("message", function (event) {
    report("opener-message", { data: event.data, origin: event.origin });
});
report("ready");
</script></body></html>
"""

POPUP_PAGE = """<!doctype html>
<html><head><meta charset="utf-8"><title>Popup page</title></head><body><p>Popup</p>
<script>
function report(name, data) {
    return fetch("/report", { method: "POST", body: JSON.stringify(Object.assign({ name: name }, data || {})) });
}
report("popup", { opener: !!window.opener, cookie: document.cookie });
if (window.opener)
    window.opener.postMessage("hello from the popup", location.origin);
var bridge = window.__ORBELWICK__;
if (!bridge) {
    report("popup-title", { bridge: false });
} else {
    bridge.invoke("plugin:window|title", {}).then(
        function (value) { report("popup-title", { bridge: true, ok: true, value: value }); },
        function (error) { report("popup-title", { bridge: true, ok: false, error: String(error) }); });
}
</script></body></html>
"""


def attachment(name, body):
    return ("application/octet-stream", body), [("Content-Disposition", f'attachment; filename="{name}"')]


def xdotool(display, *args):
    env = dict(os.environ)
    env["DISPLAY"] = display
    return subprocess.run(["xdotool", *args], env=env, capture_output=True, text=True, timeout=20)


def click(display, geometry, x, y):
    xdotool(display, "mousemove", "--sync", str(geometry[0] + x), str(geometry[1] + y))
    xdotool(display, "click", "1")


def prepare_home(home, bin_folder, opened_log):
    """Downloads folder, and a stand-in default browser for http(s) and folders."""
    home = Path(home)
    config = home / ".config"
    config.mkdir(parents=True, exist_ok=True)
    (config / "user-dirs.dirs").write_text('XDG_DOWNLOAD_DIR="$HOME/Saved files"\n')
    harness.install_stand_in_browser(home, bin_folder, opened_log)
    return home / "Saved files"


STARTED = time.time()


def check_downloads(server, downloads, home):
    check(server.wait_for_report("downloads-started", 60) is not None, "the page never started its downloads")
    expected_bodies = {"report": 2, "dotdot": 1, "dotfile": 1, "absolute": 1, "attr": 1, "blob-body": 1}
    deadline = time.monotonic() + 60
    while time.monotonic() < deadline:
        files = [p for p in downloads.iterdir()] if downloads.is_dir() else []
        bodies = {}
        for p in files:
            if p.is_file():
                bodies.setdefault(p.read_bytes().decode("utf-8", "replace"), []).append(p.name)
        if all(len(bodies.get(b, [])) == n for b, n in expected_bodies.items()):
            break
        time.sleep(0.2)
    names = sorted(p.name for p in files)
    print("downloads:", names)
    for body, count in expected_bodies.items():
        check(len(bodies.get(body, [])) == count, f"{count} download(s) of {body!r} expected, found {bodies}")
    check(sorted(bodies["report"]) == ["report (1).pdf", "report.pdf"],
          f"the second report.pdf did not get a numbered name: {bodies['report']}")
    for p in files:
        check(p.is_file() and not p.is_symlink(), f"{p} is not a plain file")
        check(not p.name.startswith("."), f"hidden file {p.name!r} in Downloads")
        check(p.stat().st_size > 0, f"empty file {p.name!r} left in Downloads")
    check(bodies["dotfile"] == ["bashrc"], f".bashrc saved as {bodies['dotfile']}")
    check(bodies["dotdot"] == ["x"], f"../../x saved as {bodies['dotdot']}")
    check(bodies["absolute"] == ["evil-absolute"], f"an absolute name saved as {bodies['absolute']}")
    check(bodies["attr"] == ["attr-x"], f"download=\"../../attr-x\" saved as {bodies['attr']}")
    check(bodies["blob-body"] == ["blob.txt"], f"the blob saved as {bodies['blob-body']}")
    # Nothing written outside the folder by these names (the home's parent is shared: what was
    # there before this run started is not this run's).
    for stray in (Path(home).parent / "x", Path(home) / "x", Path(home) / ".bashrc", Path(home) / "evil-absolute",
                  Path(home).parent / "attr-x", Path(home) / "attr-x"):
        check(not stray.exists() or stray.lstat().st_mtime < STARTED, f"a download escaped to {stray}")


def check_external_link(display, geometry, server, opened_log):
    click(display, geometry, 120, 30)
    deadline = time.monotonic() + 30
    while time.monotonic() < deadline and not (opened_log.exists() and opened_log.read_text().strip()):
        time.sleep(0.2)
    check(opened_log.exists(), "the default browser was never asked to open the link")
    opened = opened_log.read_text().split()
    check(opened == [f"https://elsewhere.example:{server.port}/external"], f"the default browser got {opened}")
    check(not any(r["path"] == "/external" for r in server.requests), "the link was also loaded in the program")


def check_camera(display, geometry, server):
    click(display, geometry, 120, 130)
    dialog = x11.find_window(display, DIALOG_TITLE, timeout=30)
    check(dialog is not None, "no device-access dialog appeared for the camera request")
    check(server.reports_named("camera") == [], "the page had its answer before the user gave one")
    xdotool(display, "windowfocus", "--sync", str(dialog))
    xdotool(display, "key", "--clearmodifiers", "alt+a")
    answer = server.wait_for_report("camera", 30)
    check(answer is not None, "the camera request was never answered")
    check(answer.get("ok") is True and answer.get("tracks") == 1, f"camera after Allow: {answer}")
    check(x11.find_window(display, DIALOG_TITLE, timeout=1) is None, "the dialog stayed open")

    # Asked again: the kept answer, no dialog.
    click(display, geometry, 120, 130)
    check(server.wait_for(lambda _, reports: sum(r.get("name") == "camera" for r in reports) >= 2, 30),
          "the second camera request was never answered")
    second = server.reports_named("camera")[1]
    check(second.get("ok") is True, f"second camera request: {second}")
    check(x11.find_window(display, DIALOG_TITLE, timeout=1) is None, "the kept answer was asked again")


def wait_until(predicate, timeout):
    deadline = time.monotonic() + timeout
    while not predicate():
        if time.monotonic() > deadline:
            return False
        time.sleep(0.2)
    return True


def check_popup(display, geometry, server):
    click(display, geometry, 120, 230)
    popup = server.wait_for_report("popup", 60)
    check(popup is not None, "the popup page never loaded")
    check(popup.get("opener") is True, f"the popup has no opener: {popup}")
    gets = [r for r in server.requests if r["path"] == "/popup" and r["method"] == "GET"]
    check(gets and "server_cookie=1" in gets[-1]["headers"].get("Cookie", ""),
          f"the popup was not in the signed-in session: {gets[-1]['headers'] if gets else None}")
    message = server.wait_for_report("opener-message", 30)
    check(message is not None and message.get("data") == "hello from the popup",
          f"the opener got no message from the popup: {message}")
    title = server.wait_for_report("popup-title", 30)
    check(title is not None and title.get("bridge") is True, f"popup bridge: {title}")
    check(title.get("ok") is False and title.get("error") == "Command plugin:window|title not allowed by ACL",
          f"the popup's host command was answered {title}")
    shown = x11.find_window(display, "Popup page", timeout=30)
    check(shown is not None, "no program window shows the popup")
    # The size its features asked for, as the page's window.
    size = x11.window_geometry(display, shown)[2:]
    check(wait_until(lambda: x11.window_geometry(display, shown)[2:] == (500, 400), 10),
          f"the popup asked for 500 x 400 and is {x11.window_geometry(display, shown)[2:]} (was {size})")


def main():
    program, port, artifacts = Path(sys.argv[1]), int(sys.argv[2]), Path(sys.argv[3])
    artifacts.mkdir(parents=True, exist_ok=True)
    with tempfile.TemporaryDirectory(prefix="orbelwick-e2e-") as work, harness.temporary_home() as home:
        work = Path(work)
        certificates = harness.TestCertificates(work)
        opened_log = work / "opened.txt"
        downloads = prepare_home(home, work / "bin", opened_log)
        pages = {
            "/login": ("text/html; charset=utf-8", LOGIN_PAGE % {"port": port}),
            "/popup": ("text/html; charset=utf-8", POPUP_PAGE),
            "/external": ("text/html; charset=utf-8", "<p>external</p>"),
        }
        files = {
            "/files/report": attachment("report.pdf", "report"),
            "/files/dotdot": attachment("../../x", "dotdot"),
            "/files/dotfile": attachment(".bashrc", "dotfile"),
            "/files/absolute": attachment(f"{home}/evil-absolute", "absolute"),
        }
        for path, (page, headers) in files.items():
            pages[path] = page
        pages["/files/plain"] = ("application/octet-stream", "attr")
        with harness.SystemTrust(certificates), x11.Xvfb() as xvfb, \
                harness.TestServer(port, certificates, pages) as server:
            server.extra_headers["/login"] = [("Set-Cookie", "server_cookie=1; Max-Age=86400; Path=/; Secure")]
            for path, (_, headers) in files.items():
                server.extra_headers[path] = headers
            program_run = harness.Program(program, xvfb.display, home)
            program_run.env["PATH"] = f"{work / 'bin'}:{program_run.env['PATH']}"
            with program_run as running:
                window = x11.find_window(xvfb.display, WINDOW_TITLE, timeout=90)
                check(window is not None, "no window titled Orbelwick appeared")
                check(server.wait_for_report("ready", 90) is not None, "the hosted page never loaded")
                geometry = x11.window_geometry(xvfb.display, window)
                # The page's downloads start without a click: one question, answered "Allow".
                question = x11.find_window(xvfb.display, "Download", timeout=30)
                check(question is not None, "downloads without a click did not ask")
                xdotool(xvfb.display, "windowactivate", "--sync", str(question))
                xdotool(xvfb.display, "key", "--clearmodifiers", "alt+a")
                try:
                    check_downloads(server, downloads, home)
                    x11.screenshot(xvfb.display, artifacts / "e2e-download-notice.png")
                    check_external_link(xvfb.display, geometry, server, opened_log)
                    check_camera(xvfb.display, geometry, server)
                    check_popup(xvfb.display, geometry, server)
                finally:
                    x11.screenshot(xvfb.display, artifacts / "e2e-page-requests.png")
    print("PASS")


if __name__ == "__main__":
    main()
