#!/usr/bin/python3
"""The real program, built with its hosted host pointed at a local HTTPS server, on a
private X server.

First start: the window is "Orbelwick", 800 x 600; while the server holds "/login" the
window shows the loading screen; then the hosted login page is shown, its call of
plugin:window|title through the bridge is refused by the ACL, and it stores a cookie and a
local-storage value. Closing the window ends the program with status 0.
Second start: the cookie and the value are found again.
Without a display the program ends with 101 and "Failed to setup app: ".

Usage: test_hosted.py <program> <port> <artifacts folder>"""

import sys
import tempfile
from pathlib import Path

sys.path.insert(0, str(Path(__file__).resolve().parent))

import harness  # noqa: E402
import x11  # noqa: E402
from harness import check  # noqa: E402

WINDOW_TITLE = "Orbelwick"
LOADING_BACKGROUND = (0x0F, 0x17, 0x2A)
STORAGE_KEY = "orbelwick-e2e"
STORAGE_VALUE = "kept-across-starts"

# The stand-in for the hosted login page: it reports what it finds, stores a cookie and a
# local-storage value, and tries a host command.
LOGIN_PAGE = """<!doctype html>
<html><head><meta charset="utf-8"><title>Hosted login</title></head>
<body style="background:#ffffff"><h1>Hosted login</h1>
<script>
function report(name, data) {
    return fetch("/report", { method: "POST", body: JSON.stringify(Object.assign({ name: name }, data)) });
}
report("seen", { cookie: document.cookie, storage: localStorage.getItem("%(key)s"), url: location.href })
    .then(function () {
        document.cookie = "page_cookie=chocolate; max-age=86400; path=/; secure";
        localStorage.setItem("%(key)s", "%(value)s");
        return report("stored", { cookie: document.cookie, storage: localStorage.getItem("%(key)s") });
    });
var bridge = window.__ORBELWICK__;
if (!bridge) {
    report("title", { bridge: false });
} else {
    bridge.invoke("plugin:window|title", {}).then(
        function (value) { report("title", { bridge: true, ok: true, value: value }); },
        function (error) { report("title", { bridge: true, ok: false, error: String(error) }); });
}
</script></body></html>
""" % {"key": STORAGE_KEY, "value": STORAGE_VALUE}


def window_region(width, height, rgb, geometry):
    x0, y0, w, h = geometry
    for y in range(max(0, y0), min(height, y0 + h)):
        row = y * width * 3
        for x in range(max(0, x0), min(width, x0 + w)):
            i = row + x * 3
            yield x, y, (rgb[i], rgb[i + 1], rgb[i + 2])


def shows_loading_screen(shot, geometry):
    """The dark background fills most of the window and something blue (the spinner) is on it."""
    width, height, rgb = x11.pixels(shot)
    total = background = blue = 0
    for x, y, pixel in window_region(width, height, rgb, geometry):
        if (x + y) % 3:
            continue
        total += 1
        if harness.color_close(pixel, LOADING_BACKGROUND):
            background += 1
        r, g, b = pixel
        if b >= 180 and b - r >= 80 and b - g >= 30:
            blue += 1
    return total > 0 and background / total > 0.8 and blue > 0


def first_start(program, display, home, server, artifacts):
    server.hold("/login")
    with harness.Program(program, display, home) as running:
        window = x11.find_window(display, WINDOW_TITLE, timeout=90)
        check(window is not None, "no window titled Orbelwick appeared")
        geometry = x11.window_geometry(display, window)
        check(geometry[2:] == (800, 600), f"inner size is {geometry[2]} x {geometry[3]}, not 800 x 600")

        check(server.wait_for(lambda requests, _: any(r["path"] == "/login" for r in requests), 90),
              "the start page never asked the server for /login")

        shot = Path(artifacts) / "e2e-loading-screen.png"
        shown = False
        for _ in range(60):
            x11.screenshot(display, shot)
            if shows_loading_screen(shot, geometry):
                shown = True
                break
        check(shown, f"the loading screen was not shown while /login was held (see {shot})")

        server.release("/login")
        seen = server.wait_for_report("seen", 60)
        check(seen is not None, "the hosted login page never loaded")
        check(seen["url"] == f"https://localhost:{server.port}/login", f"login page at {seen['url']}")
        check(seen["storage"] is None, "local storage was not empty on the first start")

        title = server.wait_for_report("title", 60)
        check(title is not None, "the hosted page's bridge call was never answered")
        check(title.get("bridge") is True, "the hosted page had no bridge")
        check(title.get("ok") is False and title.get("error") == "Command plugin:window|title not allowed by ACL",
              f"hosted page's title call answered {title}")

        stored = server.wait_for_report("stored", 60)
        check(stored is not None and stored["storage"] == STORAGE_VALUE, f"the page could not store: {stored}")

        x11.screenshot(display, Path(artifacts) / "e2e-hosted-login.png")
        x11.request_close(display, window)
        status, _, err = running.wait(60)
        check(status == 0, f"closing the window ended the program with {status}: {err}")

    logins = [r for r in server.requests if r["path"] == "/login" and r["method"] == "GET"]
    check(len(logins) == 1, f"{len(logins)} GET /login on the first start")


def second_start(program, display, home, server):
    before = len(server.reports_named("seen"))
    with harness.Program(program, display, home) as running:
        check(server.wait_for(lambda _, reports: sum(r.get("name") == "seen" for r in reports) > before, 90),
              "the hosted login page never loaded on the second start")
        seen = server.reports_named("seen")[before]
        check("page_cookie=chocolate" in seen["cookie"], f"cookie lost between starts: {seen}")
        check(seen["storage"] == STORAGE_VALUE, f"local storage lost between starts: {seen}")
        logins = [r for r in server.requests if r["path"] == "/login" and r["method"] == "GET"]
        cookie_header = logins[-1]["headers"].get("Cookie", "")
        check("server_cookie=1" in cookie_header and "page_cookie=chocolate" in cookie_header,
              f"GET /login of the second start sent Cookie: {cookie_header!r}")

        window = x11.find_window(display, WINDOW_TITLE, timeout=30)
        check(window is not None, "no window on the second start")
        x11.request_close(display, window)
        status, _, err = running.wait(60)
        check(status == 0, f"closing the window ended the program with {status}: {err}")


def without_display(program, home):
    with harness.Program(program, None, home) as running:
        status, _, err = running.wait(60)
    check(status == 101, f"without a display the program ended with {status}")
    check("Failed to setup app: " in err, f"no start-up failure report on standard error: {err!r}")


def main():
    program, port, artifacts = Path(sys.argv[1]), int(sys.argv[2]), Path(sys.argv[3])
    artifacts.mkdir(parents=True, exist_ok=True)
    with tempfile.TemporaryDirectory(prefix="orbelwick-e2e-") as work, harness.temporary_home() as home:
        certificates = harness.TestCertificates(work)
        pages = {"/login": ("text/html; charset=utf-8", LOGIN_PAGE)}
        with harness.SystemTrust(certificates), x11.Xvfb() as xvfb, \
                harness.TestServer(port, certificates, pages) as server:
            server.extra_headers["/login"] = [("Set-Cookie", "server_cookie=1; Max-Age=86400; Path=/; Secure")]
            first_start(program, xvfb.display, home, server, artifacts)
            second_start(program, xvfb.display, home, server)
            data_folder = Path(home) / ".local" / "share" / "com.orbelwick.app"
            check(data_folder.is_dir(), f"no data folder at {data_folder}")
        without_display(program, home)
    print("PASS")


if __name__ == "__main__":
    main()
