#!/usr/bin/python3
"""The download notice's Open folder, on a private X server with a local HTTPS server standing
in for the hosted application:

- with a file manager on the session bus (a stand-in that owns org.freedesktop.FileManager1),
  Open folder asks it to show the saved file itself, selected (ShowItems with the file's URI);
- with no session bus and nothing that opens folders, the notice's line says in words that no
  program could show the folder;
- the page's file chooser opens in the user's Documents folder, not on a list of recent files.

Usage: test_open_folder.py <program> <port> <artifacts folder>"""

import json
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

LOGIN_PAGE = """<!doctype html>
<html><head><meta charset="utf-8"><title>Hosted login</title>
<style>body { margin: 0 } a { position: absolute; left: 0; top: 0; width: 240px; height: 60px; display: block }</style>
</head><body><a href="/files/report">report</a>
<input type="file" style="position: absolute; left: 0; top: 100px; width: 240px; height: 40px">
<script>fetch("/report", { method: "POST", body: JSON.stringify({ name: "ready" }) });</script>
</body></html>
"""

# Owns the file manager's name and writes each ShowItems call as a line of JSON.
FILE_MANAGER = r"""
import json, sys
from gi.repository import Gio, GLib
log = sys.argv[1]
xml = '''<node><interface name="org.freedesktop.FileManager1">
<method name="ShowItems"><arg type="as" direction="in"/><arg type="s" direction="in"/></method>
</interface></node>'''
def call(connection, sender, path, interface, method, parameters, invocation):
    with open(log, "a") as out:
        out.write(json.dumps({"method": method, "uris": parameters.unpack()[0]}) + "\n")
    invocation.return_value(None)
def acquired(connection, name):
    connection.register_object("/org/freedesktop/FileManager1",
                               Gio.DBusNodeInfo.new_for_xml(xml).interfaces[0], call, None, None)
    print("ready", flush=True)
Gio.bus_own_name(Gio.BusType.SESSION, "org.freedesktop.FileManager1", Gio.BusNameOwnerFlags.NONE,
                 acquired, None, None)
GLib.MainLoop().run()
"""


def xdotool(display, *args):
    return subprocess.run(["xdotool", *args], env={"DISPLAY": display, "PATH": "/usr/bin:/bin"},
                          capture_output=True, text=True, timeout=20)


def download_and_open_folder(display, server, saved, run):
    """Clicks the page's download link, waits for the file, and chooses Open folder."""
    window = x11.find_window(display, WINDOW_TITLE, timeout=90)
    check(window is not None, "no window titled Orbelwick appeared")
    check(server.wait_for(lambda _, reports: sum(r.get("name") == "ready" for r in reports) >= run, 90),
          "the hosted page never loaded")
    geometry = x11.window_geometry(display, window)
    xdotool(display, "mousemove", "--sync", str(geometry[0] + 120), str(geometry[1] + 30))
    xdotool(display, "click", "1")
    deadline = time.monotonic() + 30
    while time.monotonic() < deadline and not saved.is_file():
        time.sleep(0.2)
    check(saved.is_file(), f"the download was not saved as {saved}")
    # F6 takes the focus to the newest line's Open folder; Return presses it.
    time.sleep(0.5)
    xdotool(display, "key", "F6")
    xdotool(display, "key", "Return")


def main():
    program, port, artifacts = Path(sys.argv[1]), int(sys.argv[2]), Path(sys.argv[3])
    artifacts.mkdir(parents=True, exist_ok=True)
    with tempfile.TemporaryDirectory(prefix="orbelwick-e2e-") as work, harness.temporary_home() as home:
        work = Path(work)
        certificates = harness.TestCertificates(work)
        config = Path(home) / ".config"
        config.mkdir(parents=True, exist_ok=True)
        (config / "user-dirs.dirs").write_text('XDG_DOWNLOAD_DIR="$HOME/Saved files"\n'
                                               'XDG_DOCUMENTS_DIR="$HOME/Work"\n')
        documents = Path(home) / "Work"
        documents.mkdir()
        saved = Path(home) / "Saved files" / "report.pdf"
        pages = {"/login": ("text/html; charset=utf-8", LOGIN_PAGE), "/files/report": ("application/pdf", "report")}
        # Nothing on this machine opens folders for the program: the system's data folders
        # without their desktop files.
        data_dirs = work / "data-dirs"
        data_dirs.mkdir()
        for shared in ("glib-2.0", "mime", "icons", "themes"):
            if Path("/usr/share", shared).exists():
                (data_dirs / shared).symlink_to(Path("/usr/share", shared))
        no_applications = {"XDG_DATA_DIRS": str(data_dirs)}
        with harness.SystemTrust(certificates), x11.Xvfb() as xvfb, \
                harness.TestServer(port, certificates, pages) as server:
            server.extra_headers["/files/report"] = [("Content-Disposition", 'attachment; filename="report.pdf"')]
            calls = work / "file-manager.log"
            with harness.SessionBus(work) as bus:
                manager_env = dict(os.environ, DBUS_SESSION_BUS_ADDRESS=bus.address)
                manager = subprocess.Popen(["/usr/bin/python3", "-c", FILE_MANAGER, str(calls)], env=manager_env,
                                           stdout=subprocess.PIPE, text=True)
                try:
                    check(manager.stdout.readline().strip() == "ready", "the stand-in file manager did not start")
                    with harness.Program(program, xvfb.display, home,
                                         extra_env={"DBUS_SESSION_BUS_ADDRESS": bus.address, **no_applications}):
                        download_and_open_folder(xvfb.display, server, saved, 1)
                        deadline = time.monotonic() + 30
                        while time.monotonic() < deadline and not (calls.exists() and calls.read_text()):
                            time.sleep(0.2)
                        check(calls.exists(), "the file manager was never asked to show the file")
                        shown = [json.loads(line) for line in calls.read_text().splitlines()]
                        check(shown == [{"method": "ShowItems", "uris": [saved.as_uri()]}],
                              f"the file manager was asked {shown}")
                finally:
                    x11.stop_process(manager)
            saved.unlink()

            with harness.Program(program, xvfb.display, home,
                                 extra_env={"G_MESSAGES_DEBUG": "orbelwick", **no_applications}) as running:
                download_and_open_folder(xvfb.display, server, saved, 2)
                check(running.wait_for_output("stdout", "no program opened", 30),
                      "Open folder with nothing to open it never gave up")
                # The notice's words are on the screenshot.
                x11.screenshot(xvfb.display, artifacts / "e2e-open-folder-failed.png")

                window = x11.find_window(xvfb.display, WINDOW_TITLE, timeout=10)
                geometry = x11.window_geometry(xvfb.display, window)
                xdotool(xvfb.display, "mousemove", "--sync", str(geometry[0] + 120), str(geometry[1] + 120))
                xdotool(xvfb.display, "click", "1")
                check(running.wait_for_output("stdout", "file chooser shown", 30), "no file chooser opened")
                shown = [line for line in running.output("stdout").splitlines() if "file chooser shown" in line]
                x11.screenshot(xvfb.display, artifacts / "e2e-file-chooser.png")
                check(shown[-1].endswith(f" in {documents}"), f"the file chooser opened elsewhere: {shown[-1]}")
    print("PASS")


if __name__ == "__main__":
    main()
