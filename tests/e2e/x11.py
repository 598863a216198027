"""Small X11 helpers for the end-to-end tests: a virtual display, window lookup,
screenshots and a window manager's close request (WM_DELETE_WINDOW)."""

import ctypes
import ctypes.util
import os
import re
import select
import subprocess
import time


class Xvfb:
    """A private X server on a free display number, local sockets only. Xvfb picks the number
    itself (-displayfd) and names it only once it accepts connections, so two servers never
    take the same number and no client meets a display that is not ready yet."""

    def __init__(self, width=1280, height=1024):
        self.size = (width, height)
        self.process = None
        self.display = None

    def __enter__(self):
        read_end, write_end = os.pipe()
        try:
            self.process = subprocess.Popen(
                ["Xvfb", "-displayfd", str(write_end), "-screen", "0", f"{self.size[0]}x{self.size[1]}x24",
                 "-nolisten", "tcp"],
                pass_fds=(write_end,), stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        finally:
            os.close(write_end)
        with os.fdopen(read_end) as pipe:
            ready, _, _ = select.select([pipe], [], [], 30)
            number = pipe.readline().strip() if ready else ""
        if not number.isdigit():
            stop_process(self.process)
            raise RuntimeError("Xvfb did not start")
        self.display = f":{number}"
        return self

    def __exit__(self, *exc):
        stop_process(self.process)


def stop_process(process, patience=10):
    """Asks a helper process (a server, a display) to end, and kills it after `patience`
    seconds; does nothing when it has ended already or never started."""
    if process and process.poll() is None:
        process.terminate()
        try:
            process.wait(timeout=patience)
        except subprocess.TimeoutExpired:
            process.kill()
            process.wait()


def _x_env(display):
    env = dict(os.environ)
    env["DISPLAY"] = display
    return env


def find_window(display, title, timeout):
    """The id of a visible window named exactly `title`, waiting up to `timeout` seconds."""
    deadline = time.monotonic() + timeout
    while time.monotonic() < deadline:
        result = subprocess.run(["xdotool", "search", "--onlyvisible", "--name", f"^{title}$"],
                                env=_x_env(display), capture_output=True, text=True, timeout=10)
        ids = result.stdout.split()
        if ids:
            return int(ids[0])
        time.sleep(0.2)
    return None


def window_geometry(display, window):
    """(x, y, width, height) of the window's client area on the screen."""
    result = subprocess.run(["xwininfo", "-id", str(window)], env=_x_env(display),
                            capture_output=True, text=True, timeout=10, check=True)
    values = {}
    for line in result.stdout.splitlines():
        line = line.strip()
        for key in ("Absolute upper-left X", "Absolute upper-left Y", "Width", "Height"):
            if line.startswith(key + ":"):
                values[key] = int(line.split(":", 1)[1])
    return (values["Absolute upper-left X"], values["Absolute upper-left Y"], values["Width"], values["Height"])


def screenshot(display, path):
    subprocess.run(["import", "-window", "root", str(path)], env=_x_env(display), check=True, timeout=30,
                   stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)


def pixels(path):
    """The screenshot as (width, height, bytes of RGB triples), through ImageMagick."""
    size = subprocess.run(["identify", "-format", "%w %h", str(path)], capture_output=True, text=True,
                          check=True, timeout=30).stdout.split()
    rgb = subprocess.run(["convert", str(path), "-depth", "8", "rgb:-"], capture_output=True, check=True,
                         timeout=30).stdout
    return int(size[0]), int(size[1]), rgb


class _XClientMessageEvent(ctypes.Structure):
    _fields_ = [
        ("type", ctypes.c_int),
        ("serial", ctypes.c_ulong),
        ("send_event", ctypes.c_int),
        ("display", ctypes.c_void_p),
        ("window", ctypes.c_ulong),
        ("message_type", ctypes.c_ulong),
        ("format", ctypes.c_int),
        ("data", ctypes.c_long * 5),
    ]


class _XEvent(ctypes.Union):
    _fields_ = [("xclient", _XClientMessageEvent), ("pad", ctypes.c_long * 24)]


def request_close(display, window):
    """Asks the window to close exactly as a window manager's close button does: a
    WM_PROTOCOLS client message carrying WM_DELETE_WINDOW (ICCCM section 4.2.8.1)."""
    xlib = ctypes.CDLL(ctypes.util.find_library("X11"))
    xlib.XOpenDisplay.restype = ctypes.c_void_p
    xlib.XOpenDisplay.argtypes = [ctypes.c_char_p]
    xlib.XInternAtom.restype = ctypes.c_ulong
    xlib.XInternAtom.argtypes = [ctypes.c_void_p, ctypes.c_char_p, ctypes.c_int]
    xlib.XSendEvent.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_int, ctypes.c_long, ctypes.c_void_p]
    xlib.XFlush.argtypes = [ctypes.c_void_p]
    xlib.XCloseDisplay.argtypes = [ctypes.c_void_p]
    connection = xlib.XOpenDisplay(display.encode())
    if not connection:
        raise RuntimeError(f"cannot open display {display}")
    try:
        event = _XEvent()
        event.xclient.type = 33  # ClientMessage
        event.xclient.window = window
        event.xclient.message_type = xlib.XInternAtom(connection, b"WM_PROTOCOLS", 0)
        event.xclient.format = 32
        event.xclient.data[0] = xlib.XInternAtom(connection, b"WM_DELETE_WINDOW", 0)
        event.xclient.data[1] = 0  # CurrentTime
        if not xlib.XSendEvent(connection, window, 0, 0, ctypes.byref(event)):
            raise RuntimeError("XSendEvent failed")
        xlib.XFlush(connection)
    finally:
        xlib.XCloseDisplay(connection)


def find_windows(display, title):
    """The ids of every visible window named exactly `title`, now."""
    result = subprocess.run(["xdotool", "search", "--onlyvisible", "--name", f"^{title}$"],
                            env=_x_env(display), capture_output=True, text=True, timeout=10)
    return [int(i) for i in result.stdout.split()]


def find_window_by_utf8_name(display, title, timeout):
    """The id of a top-level window whose _NET_WM_NAME is exactly `title`, waiting up to
    `timeout` seconds. For names the program's C library locale cannot put in WM_NAME (which
    xdotool searches), as on a machine without the user's locale."""
    deadline = time.monotonic() + timeout
    while time.monotonic() < deadline:
        tree = subprocess.run(["xwininfo", "-root", "-children"], env=_x_env(display), capture_output=True,
                              text=True, timeout=10).stdout
        for window in re.findall(r"^\s+(0x[0-9a-f]+)", tree, re.MULTILINE):
            name = re.search(r'_NET_WM_NAME\(UTF8_STRING\) = "(.*)"', _xprop(display, window, "_NET_WM_NAME"))
            if name and name.group(1) == title:
                return int(window, 16)
        time.sleep(0.2)
    return None


def _xprop(display, window, *names):
    return subprocess.run(["xprop", "-id", str(window), *names], env=_x_env(display), capture_output=True,
                          text=True, timeout=30).stdout


def icon_sizes(display, window):
    """The (width, height) of each picture in the window's _NET_WM_ICON property."""
    # xprop writes each picture's header as "Icon (W x H):", the first on the property's line.
    return [(int(width), int(height))
            for width, height in re.findall(r"Icon \((\d+) x (\d+)\):", _xprop(display, window, "_NET_WM_ICON"))]


def transient_for(display, window):
    """The window that `window` is a dialog of (WM_TRANSIENT_FOR), or None."""
    text = _xprop(display, window, "WM_TRANSIENT_FOR")
    if "window id #" not in text:
        return None
    return int(text.split("window id #", 1)[1].split()[0], 16)


class _XImage(ctypes.Structure):
    _fields_ = [
        ("width", ctypes.c_int),
        ("height", ctypes.c_int),
        ("xoffset", ctypes.c_int),
        ("format", ctypes.c_int),
        ("data", ctypes.POINTER(ctypes.c_ubyte)),
        ("byte_order", ctypes.c_int),
        ("bitmap_unit", ctypes.c_int),
        ("bitmap_bit_order", ctypes.c_int),
        ("bitmap_pad", ctypes.c_int),
        ("depth", ctypes.c_int),
        ("bytes_per_line", ctypes.c_int),
        ("bits_per_pixel", ctypes.c_int),
        ("red_mask", ctypes.c_ulong),
        ("green_mask", ctypes.c_ulong),
        ("blue_mask", ctypes.c_ulong),
        ("obdata", ctypes.c_void_p),
        ("create_image", ctypes.c_void_p),
        ("destroy_image", ctypes.CFUNCTYPE(ctypes.c_int, ctypes.c_void_p)),
    ]


class ScreenGrabber:
    """Fast copies of a screen region (the root window, so whatever is on show there), for
    watching the first frames of a window: one X connection, XGetImage per frame (ZPixmap,
    32 bits per pixel on a 24-bit Xvfb screen)."""

    def __init__(self, display):
        self._xlib = ctypes.CDLL(ctypes.util.find_library("X11"))
        self._xlib.XOpenDisplay.restype = ctypes.c_void_p
        self._xlib.XOpenDisplay.argtypes = [ctypes.c_char_p]
        self._xlib.XDefaultRootWindow.restype = ctypes.c_ulong
        self._xlib.XDefaultRootWindow.argtypes = [ctypes.c_void_p]
        self._xlib.XGetImage.restype = ctypes.POINTER(_XImage)
        self._xlib.XGetImage.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_int, ctypes.c_int,
                                         ctypes.c_uint, ctypes.c_uint, ctypes.c_ulong, ctypes.c_int]
        self._xlib.XCloseDisplay.argtypes = [ctypes.c_void_p]
        self._connection = self._xlib.XOpenDisplay(display.encode())
        if not self._connection:
            raise RuntimeError(f"cannot open display {display}")
        self._root = self._xlib.XDefaultRootWindow(self._connection)

    def grab(self, x, y, width, height):
        """The region's pixels as bytes of blue, green, red and padding (4 bytes a pixel, as
        the server keeps them), rows top first; see bgrx_to_rgb()."""
        image = self._xlib.XGetImage(self._connection, self._root, x, y, width, height, 0xFFFFFFFF, 2)
        if not image:
            raise RuntimeError("XGetImage failed")
        try:
            picture = image.contents
            if picture.bits_per_pixel != 32:
                raise RuntimeError(f"unexpected {picture.bits_per_pixel} bits per pixel")
            stride = picture.bytes_per_line
            raw = ctypes.string_at(picture.data, stride * height)
        finally:
            image.contents.destroy_image(ctypes.cast(image, ctypes.c_void_p))
        if stride == width * 4:
            return raw
        return b"".join(raw[row * stride:row * stride + width * 4] for row in range(height))

    def close(self):
        if self._connection:
            self._xlib.XCloseDisplay(self._connection)
            self._connection = None

    def __enter__(self):
        return self

    def __exit__(self, *exc):
        self.close()


def bgrx_to_rgb(bgrx):
    """Pixels as ScreenGrabber.grab() gives them, as bytes of RGB triples."""
    rgb = bytearray(len(bgrx) // 4 * 3)
    rgb[0::3] = bgrx[2::4]
    rgb[1::3] = bgrx[1::4]
    rgb[2::3] = bgrx[0::4]
    return bytes(rgb)


def write_png(path, width, height, rgb):
    """Writes RGB triples as a PNG file, through ImageMagick."""
    subprocess.run(["convert", "-size", f"{width}x{height}", "-depth", "8", "rgb:-", str(path)], input=rgb,
                   check=True, timeout=60)
