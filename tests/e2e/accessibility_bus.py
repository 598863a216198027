"""The accessibility bus as a screen reader uses it, for the end-to-end tests: a private session
bus with the AT-SPI bus launcher on it, and the program's accessible objects and events read
through AT-SPI (python3-pyatspi's Atspi bindings, for /usr/bin/python3).

The session bus must be named in DBUS_SESSION_BUS_ADDRESS before AT-SPI is first used, so
`AccessibilityBus` sets it for this test process as it starts."""

import os
import subprocess
import time
from pathlib import Path

import harness
import x11

BUS_LAUNCHER = Path("/usr/libexec/at-spi-bus-launcher")


def load_atspi():
    try:
        import gi
        gi.require_version("Atspi", "2.0")
        from gi.repository import Atspi, GLib
    except (ImportError, ValueError) as error:
        harness.skip(f"AT-SPI's Python bindings are missing (python3-pyatspi): {error}")
    return Atspi, GLib


class AccessibilityBus:
    """A private session bus with the accessibility bus on it for the life of the `with` block;
    events of the types given are recorded as (type, source, detail1, any_data)."""

    EVENT_TYPES = ("object:state-changed:focused", "object:state-changed:showing", "window:activate")

    def __init__(self, folder, display):
        self.folder = Path(folder)
        self.display = display
        self.session = harness.SessionBus(self.folder)
        self.launcher = None
        self.events = []
        self.Atspi = None
        self.GLib = None
        self._listener = None

    def __enter__(self):
        if not BUS_LAUNCHER.exists():
            harness.skip("the AT-SPI bus launcher is missing (at-spi2-core)")
        self.Atspi, self.GLib = load_atspi()
        self.session.__enter__()
        os.environ["DBUS_SESSION_BUS_ADDRESS"] = self.session.address
        os.environ["DISPLAY"] = self.display
        env = dict(os.environ)
        self.launcher = subprocess.Popen([str(BUS_LAUNCHER), "--launch-immediately"], env=env,
                                         stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        # The launcher names the accessibility bus on the session bus once it runs.
        deadline = time.monotonic() + 30
        while time.monotonic() < deadline:
            found = subprocess.run(["dbus-send", "--session", "--print-reply", "--dest=org.a11y.Bus", "/org/a11y/bus",
                                    "org.a11y.Bus.GetAddress"], env=env, capture_output=True, text=True, timeout=10)
            if found.returncode == 0 and "unix:" in found.stdout:
                break
            time.sleep(0.2)
        else:
            self.__exit__(None, None, None)
            raise RuntimeError("the accessibility bus did not start")
        self.Atspi.init()
        self._listener = self.Atspi.EventListener.new(self._record)
        for event_type in self.EVENT_TYPES:
            self._listener.register(event_type)
        return self

    def __exit__(self, *exc):
        if self._listener is not None:
            for event_type in self.EVENT_TYPES:
                try:
                    self._listener.deregister(event_type)
                except Exception:  # noqa: BLE001 - the bus may be gone already
                    pass
        x11.stop_process(self.launcher)
        self.session.__exit__(*exc)

    def program_env(self, extra=None):
        """What the program needs to be seen: this session bus and GTK's accessibility bridge on."""
        env = {"DBUS_SESSION_BUS_ADDRESS": self.session.address, "NO_AT_BRIDGE": "0"}
        env.update(extra or {})
        return env

    def _record(self, event):
        try:
            self.events.append((event.type, event.source, event.detail1, event.any_data))
        except Exception:  # noqa: BLE001 - an object may be gone as its event arrives
            pass

    def pump(self, seconds=0.0):
        """Delivers the events that have arrived, for at least `seconds`."""
        context = self.GLib.MainContext.default()
        deadline = time.monotonic() + seconds
        while True:
            while context.pending():
                context.iteration(False)
            if time.monotonic() >= deadline:
                return
            time.sleep(0.02)

    def wait_for_event(self, predicate, timeout, start=0):
        """The first recorded event from index `start` on for which predicate(type, source, detail1)
        holds, waiting up to `timeout` seconds; None when none came."""
        deadline = time.monotonic() + timeout
        while True:
            self.pump()
            for event in self.events[start:]:
                try:
                    if predicate(*event[:3]):
                        return event
                except Exception:  # noqa: BLE001 - objects that went away match nothing
                    pass
            if time.monotonic() >= deadline:
                return None
            time.sleep(0.05)

    def focused_since(self, start):
        """The objects that took the focus in the events from index `start` on, in order."""
        self.pump()
        return [source for kind, source, detail, _ in self.events[start:]
                if kind.startswith("object:state-changed:focused") and detail == 1]

    def application(self, pid, timeout=60):
        """The program's application object on the accessibility bus."""
        deadline = time.monotonic() + timeout
        while time.monotonic() < deadline:
            self.pump()
            desktop = self.Atspi.get_desktop(0)
            for index in range(desktop.get_child_count()):
                app = desktop.get_child_at_index(index)
                try:
                    if app is not None and app.get_process_id() == pid:
                        return app
                except Exception:  # noqa: BLE001 - an application that just left
                    pass
            time.sleep(0.2)
        return None

    def role(self, accessible):
        return accessible.get_role()

    def states(self, accessible):
        return accessible.get_state_set()

    def descendants(self, accessible, depth=40):
        """Every object under `accessible`, depth first, skipping what goes away meanwhile."""
        found = []
        stack = [(accessible, 0)]
        while stack:
            node, level = stack.pop()
            if node is None or level > depth:
                continue
            found.append(node)
            try:
                count = node.get_child_count()
            except Exception:  # noqa: BLE001
                continue
            for index in reversed(range(count)):
                try:
                    stack.append((node.get_child_at_index(index), level + 1))
                except Exception:  # noqa: BLE001
                    pass
        return found

    def ancestors(self, accessible):
        chain = []
        node = accessible
        for _ in range(60):
            try:
                node = node.get_parent()
            except Exception:  # noqa: BLE001
                break
            if node is None:
                break
            chain.append(node)
        return chain

    def describe(self, accessible):
        try:
            return f"[{accessible.get_role_name()}] {accessible.get_name()!r}"
        except Exception:  # noqa: BLE001
            return "[gone]"
