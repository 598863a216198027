"""A private Wine + Xvfb session for the Windows tests: a free display number, a fresh Wine
prefix in a temporary folder (made with `wineboot -i`), a stand-in `xdg-open` first on PATH
that records what it is asked to open, and every step bounded in time. Everything it starts
it stops again."""

import json
import os
import shutil
import subprocess
import tempfile
import time
from pathlib import Path

STEP_TIMEOUT = 300
# EdgeUpdate's product identifier of the WebView2 Runtime's stable channel.
STABLE_CHANNEL = "{F3017226-FE2A-4295-8BDF-00C3A9A7E4C5}"
# Where the Evergreen installer puts a machine-wide runtime, one folder per version.
MACHINE_RUNTIME_FOLDER = r"C:\Program Files (x86)\Microsoft\EdgeWebView\Application"
# ... and a per-user one.
USER_RUNTIME_FOLDER = r"C:\users\{user}\AppData\Local\Microsoft\EdgeWebView\Application"
WINE_OVERRIDES = "mscoree,mshtml=;winemenubuilder.exe=d"


def _free_display():
    for number in range(140, 400):
        if not Path(f"/tmp/.X11-unix/X{number}").exists() and not Path(f"/tmp/.X{number}-lock").exists():
            return number
    raise RuntimeError("no free X display number")


def wait_for(predicate, timeout, interval=0.25):
    deadline = time.monotonic() + timeout
    while time.monotonic() < deadline:
        value = predicate()
        if value:
            return value
        time.sleep(interval)
    return predicate()


class WineSession:
    def __enter__(self):
        self.folder = Path(tempfile.mkdtemp(prefix="orbelwick-wine-"))
        self.opened = self.folder / "opened.txt"
        bin_folder = self.folder / "bin"
        bin_folder.mkdir()
        opener = bin_folder / "xdg-open"
        opener.write_text(f'#!/bin/sh\nprintf "%s\\n" "$*" >> "{self.opened}"\n')
        opener.chmod(0o755)
        self.xvfb = None
        self.processes = []
        try:
            self._start_display()
            self.env = dict(os.environ)
            for name in ("WAYLAND_DISPLAY", "WINEDEBUG", "BROWSER"):
                self.env.pop(name, None)
            self.env.update({
                "DISPLAY": self.display,
                "WINEPREFIX": str(self.folder / "prefix"),
                "WINEDEBUG": "-all",
                "WINEDLLOVERRIDES": WINE_OVERRIDES,
                "PATH": f"{bin_folder}:{os.environ.get('PATH', '/usr/bin:/bin')}",
            })
            subprocess.run(["wineboot", "-i"], env=self.env, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL,
                           timeout=STEP_TIMEOUT, check=True)
            subprocess.run(["wineserver", "-w"], env=self.env, timeout=STEP_TIMEOUT)
        except BaseException:
            self.__exit__(None, None, None)
            raise
        return self

    def _start_display(self):
        for _ in range(5):
            number = _free_display()
            self.xvfb = subprocess.Popen(["Xvfb", f":{number}", "-screen", "0", "1280x800x24", "-nolisten", "tcp"],
                                         stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
            if wait_for(lambda: Path(f"/tmp/.X11-unix/X{number}").exists() or self.xvfb.poll() is not None, 15) \
                    and self.xvfb.poll() is None:
                self.display = f":{number}"
                return
            self.xvfb.kill()
            self.xvfb.wait(10)
        raise RuntimeError("Xvfb did not start")

    def __exit__(self, *exc):
        for process in self.processes:
            if process.poll() is None:
                process.kill()
                process.wait(30)
        if hasattr(self, "env"):
            subprocess.run(["wineserver", "-k"], env=self.env, timeout=60,
                           stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        if self.xvfb and self.xvfb.poll() is None:
            self.xvfb.terminate()
            try:
                self.xvfb.wait(10)
            except subprocess.TimeoutExpired:
                self.xvfb.kill()
        shutil.rmtree(self.folder, ignore_errors=True)
        return False

    def wine(self, *args, timeout=STEP_TIMEOUT):
        return subprocess.run(["wine", *args], env=self.env, timeout=timeout, capture_output=True)

    def start(self, exe, stderr=subprocess.PIPE, shell_prefix=None):
        command = ["wine", str(exe)]
        if shell_prefix:
            command = ["sh", "-c", shell_prefix + ' "$@"', "sh", *command]
        process = subprocess.Popen(command, env=self.env, stdout=subprocess.DEVNULL, stderr=stderr)
        self.processes.append(process)
        return process

    def x(self, *args):
        result = subprocess.run(list(args), env=self.env, timeout=60, capture_output=True, text=True)
        return result.stdout

    def windows_named(self, pattern):
        return [int(w) for w in self.x("xdotool", "search", "--onlyvisible", "--name", pattern).split()]

    def geometry(self, window):
        info = self.x("xwininfo", "-id", str(window))
        fields = dict(line.strip().split(": ", 1) for line in info.splitlines() if ": " in line)
        return (int(fields["Absolute upper-left X"]), int(fields["Absolute upper-left Y"]),
                int(fields["Width"]), int(fields["Height"]))

    def capture(self, window):
        """The window's pixels as (width, height, RGB bytes)."""
        _, _, width, height = self.geometry(window)
        raw = subprocess.run(["import", "-window", str(window), "-depth", "8", "rgb:-"], env=self.env, timeout=60,
                             capture_output=True, check=True).stdout
        return width, height, raw

    def screenshot(self, path):
        Path(path).parent.mkdir(parents=True, exist_ok=True)
        subprocess.run(["import", "-window", "root", str(path)], env=self.env, timeout=60, check=False)

    def click(self, window, x, y):
        self.x("xdotool", "mousemove", "--window", str(window), str(x), str(y), "click", "1")

    def install_webview2_runtime(self, dll, version="120.0.2210.91", scenario=None, scope="machine",
                                 channel=STABLE_CHANNEL):
        """Registers an Evergreen runtime only the way its installer does: its version in "pv"
        under EdgeUpdate's Clients\\{channel} key and its version folder in "EBWebView" under
        ClientState\\{channel}, machine-wide (HKLM, the registry's 32-bit view) or per user
        (HKCU), and puts the test runtime `dll` in that folder as the runtime's client library
        (EBWebView\\x64\\EmbeddedBrowserWebView.dll). `scenario` lines go to scenario.txt beside
        it. Returns the Linux path of the DLL's folder, where the test runtime writes
        record.txt."""
        root = "HKLM" if scope == "machine" else "HKCU"
        view = ["/reg:32"] if scope == "machine" else []
        base = MACHINE_RUNTIME_FOLDER if scope == "machine" else USER_RUNTIME_FOLDER.format(user=self.user())
        version_folder = base + "\\" + version
        for key, name, value in ((f"{root}\\Software\\Microsoft\\EdgeUpdate\\Clients\\{channel}", "pv", version),
                                 (f"{root}\\Software\\Microsoft\\EdgeUpdate\\ClientState\\{channel}", "EBWebView",
                                  version_folder)):
            added = self.wine("reg", "add", key, "/v", name, "/t", "REG_SZ", "/d", value, "/f", *view)
            if added.returncode != 0:
                raise RuntimeError(f"wine reg add {key} {name} failed: {added.stderr!r}")
        folder = self.linux_path(version_folder + "\\EBWebView\\x64")
        folder.mkdir(parents=True, exist_ok=True)
        shutil.copyfile(dll, folder / "EmbeddedBrowserWebView.dll")
        if scenario is not None:
            (folder / "scenario.txt").write_text("".join(line + "\n" for line in scenario))
        return folder

    def user(self):
        """The Wine prefix's user name (its folder under C:\\users)."""
        users = self.folder / "prefix" / "drive_c" / "users"
        names = [p.name for p in users.iterdir() if p.name not in ("Public", "public")] if users.exists() else []
        return names[0] if names else os.environ.get("USER", "root")

    def linux_path(self, windows_path):
        """The Linux path of a C:\\ path in the prefix."""
        drive, _, rest = windows_path.partition(":\\")
        if drive.upper() != "C":
            raise ValueError(windows_path)
        return self.folder / "prefix" / "drive_c" / Path(*rest.split("\\"))

    def probe(self, title="Orbelwick"):
        """Every window under the program's top-level windows titled `title` (or "`title` — …"),
        as window_probe.exe reports it: dicts with depth, class, parent (its class), text, visible,
        enabled, focus,
        rect and msaa {name, role, state, default_action} (None where accessibility does not
        answer). The probe is the build's, named by
        ORBELWICK_WINDOW_PROBE."""
        probe = os.environ.get("ORBELWICK_WINDOW_PROBE")
        if not probe:
            raise RuntimeError("ORBELWICK_WINDOW_PROBE names no window_probe.exe")
        ran = self.wine(probe, title)
        return [json.loads(line) for line in ran.stdout.decode("utf-8").splitlines() if line.startswith("{")]

    def opened_urls(self):
        return self.opened.read_text().splitlines() if self.opened.exists() else []
