"""What the end-to-end tests share: a test certificate authority trusted by the system
while a test runs, a local HTTPS server standing in for the hosted application, and a
way to start the program with a private home folder on a private X display.

Every process and server is started and stopped by the test, on loopback only."""

import errno
import http.server
import json
import os
import socketserver
import shutil
import socket
import ssl
import subprocess
import sys
import tempfile
import threading
import time
import urllib.parse
from pathlib import Path

import x11

# Where Debian's update-ca-certificates picks up local authorities.
LOCAL_CA_FOLDER = Path("/usr/local/share/ca-certificates")
SKIP = 77


def skip(reason):
    print(f"SKIP: {reason}")
    sys.exit(SKIP)


def check(condition, message):
    if not condition:
        raise AssertionError(message)


class TestCertificates:
    """A throw-away certificate authority and a server certificate signed by it, made with
    openssl in `folder`: for localhost and 127.0.0.1, or for the host names given."""

    def __init__(self, folder, host_names=("localhost",)):
        self.folder = Path(folder)
        self.host_names = list(host_names)
        self.ca_key = self.folder / "ca.key"
        self.ca_cert = self.folder / "ca.crt"
        self.server_key = self.folder / "server.key"
        self.server_cert = self.folder / "server.crt"
        self._make()

    def _openssl(self, *args):
        subprocess.run(["openssl", *args], check=True, timeout=60, stdout=subprocess.DEVNULL,
                       stderr=subprocess.DEVNULL)

    def _make(self):
        self._openssl("req", "-x509", "-newkey", "rsa:2048", "-nodes", "-days", "2",
                      "-subj", "/CN=Orbelwick end-to-end test authority",
                      "-addext", "basicConstraints=critical,CA:TRUE",
                      "-addext", "keyUsage=critical,keyCertSign,cRLSign",
                      "-keyout", str(self.ca_key), "-out", str(self.ca_cert))
        request = self.folder / "server.csr"
        self._openssl("req", "-newkey", "rsa:2048", "-nodes", "-subj", f"/CN={self.host_names[0]}",
                      "-keyout", str(self.server_key), "-out", str(request))
        extensions = self.folder / "server.ext"
        extensions.write_text("basicConstraints=CA:FALSE\n"
                              "keyUsage=critical,digitalSignature,keyEncipherment\n"
                              "extendedKeyUsage=serverAuth\n"
                              "subjectAltName=" + ",".join([f"DNS:{name}" for name in self.host_names]
                                                           + ["IP:127.0.0.1"]) + "\n")
        self._openssl("x509", "-req", "-in", str(request), "-CA", str(self.ca_cert), "-CAkey", str(self.ca_key),
                      "-CAcreateserial", "-days", "2", "-extfile", str(extensions), "-out", str(self.server_cert))


class SystemTrust:
    """Adds the test authority to the system trust store (the bundle that GnuTLS, and so
    WebKitGTK's network process through glib-networking, reads) for the life of the
    `with` block, then removes it again."""

    def __init__(self, certificates):
        self.certificates = certificates
        self.installed = LOCAL_CA_FOLDER / f"orbelwick-e2e-{os.getpid()}.crt"

    def __enter__(self):
        if os.geteuid() != 0:
            skip("installing a test certificate authority needs root")
        LOCAL_CA_FOLDER.mkdir(parents=True, exist_ok=True)
        shutil.copyfile(self.certificates.ca_cert, self.installed)
        self._update()
        return self

    def __exit__(self, *exc):
        self.installed.unlink(missing_ok=True)
        self._update()

    @staticmethod
    def _update():
        subprocess.run(["update-ca-certificates"], check=True, timeout=120,
                       stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)


class TestServer:
    """An HTTPS server on 127.0.0.1:`port`. `pages` maps a path to (content type, body), or
    to (content type, body, status) for an answer other than 200; a path in `held` is
    answered only once release(path) is called, one in `redirects` with "302 Found" to the
    location it maps to. Every request is recorded; POST /report bodies (JSON) are collected
    as reports. Leaving the `with` block stops the server altogether: nothing listens on the
    port any more and the connections that clients keep open are closed, so the same port
    can be served again by a new TestServer."""

    def __init__(self, port, certificates, pages):
        self.port = port
        self.pages = dict(pages)
        self.requests = []
        self.reports = []
        self.extra_headers = {}
        self.redirects = {}
        self._held = {}
        self._lock = threading.Condition()
        self._connections = set()
        server = self

        class Handler(http.server.BaseHTTPRequestHandler):
            protocol_version = "HTTP/1.1"

            def log_message(self, *args):
                pass

            def setup(self):
                super().setup()
                with server._lock:
                    server._connections.add(self.connection)

            def finish(self):
                with server._lock:
                    server._connections.discard(self.connection)
                super().finish()

            def _record(self, body=b""):
                with server._lock:
                    server.requests.append({"method": self.command, "path": self.path,
                                            "headers": dict(self.headers.items()), "body": body})
                    server._lock.notify_all()

            def do_OPTIONS(self):
                self._record()
                self.send_response(204)
                self.send_header("Access-Control-Allow-Origin", "*")
                self.send_header("Access-Control-Allow-Methods", "GET, POST")
                self.send_header("Access-Control-Allow-Headers", "*")
                self.send_header("Content-Length", "0")
                self.end_headers()

            def do_POST(self):
                length = int(self.headers.get("Content-Length", "0") or 0)
                body = self.rfile.read(length) if length else b""
                self._record(body)
                path = urllib.parse.urlsplit(self.path).path
                if path == "/report":
                    try:
                        report = json.loads(body.decode("utf-8"))
                    except ValueError:
                        report = {"unparsed": body.decode("utf-8", "replace")}
                    with server._lock:
                        server.reports.append(report)
                        server._lock.notify_all()
                self.send_response(204)
                self.send_header("Access-Control-Allow-Origin", "*")
                self.send_header("Content-Length", "0")
                self.end_headers()

            def do_GET(self):
                self._record()
                path = urllib.parse.urlsplit(self.path).path
                gate = server._held.get(path)
                if gate is not None:
                    gate.wait(timeout=60)
                if path in server.redirects:
                    self.send_response(302)
                    self.send_header("Location", server.redirects[path])
                    self.send_header("Content-Length", "0")
                    self.end_headers()
                    return
                page = server.pages.get(path)
                if page is None:
                    self.send_response(404)
                    self.send_header("Content-Length", "0")
                    self.end_headers()
                    return
                content_type, body, *status = page
                data = body.encode("utf-8") if isinstance(body, str) else body
                self.send_response(status[0] if status else 200)
                self.send_header("Content-Type", content_type)
                self.send_header("Content-Length", str(len(data)))
                self.send_header("Cache-Control", "no-store")
                for name, value in server.extra_headers.get(path, []):
                    self.send_header(name, value)
                self.end_headers()
                self.wfile.write(data)

        self._httpd = self._bind(port, Handler)
        self._httpd.daemon_threads = True
        context = ssl.SSLContext(ssl.PROTOCOL_TLS_SERVER)
        context.load_cert_chain(certificates.server_cert, certificates.server_key)
        self._httpd.socket = context.wrap_socket(self._httpd.socket, server_side=True)
        self._thread = threading.Thread(target=self._httpd.serve_forever, daemon=True)

    @staticmethod
    def _bind(port, handler, patience=600):
        """The test programs are built for this one port: when another test run holds it,
        wait for it (for a bounded time) rather than fail."""
        deadline = time.monotonic() + patience
        while True:
            try:
                return http.server.ThreadingHTTPServer(("127.0.0.1", port), handler)
            except OSError as error:
                if error.errno != errno.EADDRINUSE or time.monotonic() > deadline:
                    raise
                time.sleep(1)

    def __enter__(self):
        self._thread.start()
        return self

    def __exit__(self, *exc):
        for gate in self._held.values():
            gate.set()
        self._httpd.shutdown()
        self._httpd.server_close()
        with self._lock:
            connections = list(self._connections)
        for connection in connections:
            try:
                # The plain socket's shutdown: the handler's pending TLS read then simply ends.
                socket.socket.shutdown(connection, socket.SHUT_RDWR)
            except OSError:
                pass
        self._thread.join(timeout=10)

    def hold(self, path):
        self._held[path] = threading.Event()

    def release(self, path):
        gate = self._held.pop(path, None)
        if gate is not None:
            gate.set()

    def wait_for(self, predicate, timeout):
        """Waits until predicate(requests, reports) is true; returns whether it became true."""
        deadline = time.monotonic() + timeout
        with self._lock:
            while not predicate(self.requests, self.reports):
                remaining = deadline - time.monotonic()
                if remaining <= 0:
                    return False
                self._lock.wait(timeout=min(remaining, 0.5))
            return True

    def reports_named(self, name):
        with self._lock:
            return [report for report in self.reports if report.get("name") == name]

    def wait_for_report(self, name, timeout):
        if self.wait_for(lambda _, reports: any(r.get("name") == name for r in reports), timeout):
            return self.reports_named(name)[0]
        return None


class SessionBus:
    """A private D-Bus session bus for the life of the `with` block: dbus-daemon listening
    on a socket in `folder`, starting no services of its own."""

    def __init__(self, folder):
        self.folder = Path(folder)
        self.address = "unix:path=" + str(self.folder / "session-bus")
        self.process = None

    def __enter__(self):
        config = self.folder / "session-bus.conf"
        config.write_text(
            "<!DOCTYPE busconfig PUBLIC \"-//freedesktop//DTD D-Bus Bus Configuration 1.0//EN\"\n"
            " \"http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd\">\n"
            f"<busconfig><type>session</type><listen>{self.address}</listen>"
            "<policy context=\"default\"><allow send_destination=\"*\" eavesdrop=\"true\"/>"
            "<allow eavesdrop=\"true\"/><allow own=\"*\"/></policy></busconfig>\n")
        self.process = subprocess.Popen(["dbus-daemon", "--nofork", "--nopidfile", f"--config-file={config}",
                                         "--print-address=1"], stdout=subprocess.PIPE, stderr=subprocess.DEVNULL,
                                        text=True)
        # The address is printed once the bus listens.
        if not self.process.stdout.readline().strip():
            self.__exit__(None, None, None)
            raise RuntimeError("dbus-daemon did not start")
        return self

    def __exit__(self, *exc):
        x11.stop_process(self.process)
        if self.process:
            self.process.stdout.close()


class Program:
    """The program under test, started on `display` with `home` as its user folder. The
    program reads no environment variable of its own; HOME and the XDG folders only steer
    where GLib puts the user's data. There is no session bus, as on a bare X server, unless
    `extra_env` names one (DBUS_SESSION_BUS_ADDRESS)."""

    def __init__(self, executable, display, home, timeout=120, extra_env=None):
        self.executable = executable
        self.timeout = timeout
        env = {
            "PATH": os.environ.get("PATH", "/usr/bin:/bin"),
            "HOME": str(home),
            "XDG_DATA_HOME": str(Path(home) / ".local" / "share"),
            "XDG_CACHE_HOME": str(Path(home) / ".cache"),
            "XDG_CONFIG_HOME": str(Path(home) / ".config"),
            "DBUS_SESSION_BUS_ADDRESS": "unix:path=" + str(Path(home) / "no-session-bus"),
            "NO_AT_BRIDGE": "1",
            "LANG": "C.UTF-8",
        }
        if display is not None:
            env["DISPLAY"] = display
        env.update(extra_env or {})
        self.env = env
        self.process = None
        self._streams = {"stdout": [], "stderr": []}
        self._output_changed = threading.Condition()
        self._readers = []

    def __enter__(self):
        self.process = subprocess.Popen([str(self.executable)], env=self.env, stdout=subprocess.PIPE,
                                        stderr=subprocess.PIPE, start_new_session=True)
        for name, stream in (("stdout", self.process.stdout), ("stderr", self.process.stderr)):
            reader = threading.Thread(target=self._read, args=(name, stream), daemon=True)
            reader.start()
            self._readers.append(reader)
        return self

    def _read(self, name, stream):
        for line in stream:
            with self._output_changed:
                self._streams[name].append(line.decode("utf-8", "replace"))
                self._output_changed.notify_all()

    def output(self, name):
        """What the program has written so far to "stdout" or "stderr"."""
        with self._output_changed:
            return "".join(self._streams[name])

    def wait_for_output(self, name, text, timeout):
        """Waits until `text` has appeared on the program's stream `name`."""
        deadline = time.monotonic() + timeout
        with self._output_changed:
            while text not in "".join(self._streams[name]):
                remaining = deadline - time.monotonic()
                if remaining <= 0:
                    return False
                self._output_changed.wait(timeout=min(remaining, 0.5))
            return True

    def wait(self, timeout=None):
        """Waits for the end; returns (status, stdout, stderr)."""
        self.process.wait(timeout=timeout or self.timeout)
        for reader in self._readers:
            reader.join(timeout=10)
        return self.process.returncode, self.output("stdout"), self.output("stderr")

    def __exit__(self, exc_type, exc, traceback):
        if exc_type is not None and self.process:
            # A failed check is easier to read with what the program said about it.
            status = self.process.poll()
            print(f"the program {'is still running' if status is None else f'ended with {status}'};"
                  f" its standard error ends:\n{self.output('stderr')[-4000:]}", file=sys.stderr)
        if self.process and self.process.poll() is None:
            # The whole session: the program and the web engine's helper processes.
            try:
                os.killpg(self.process.pid, 15)
                self.process.wait(timeout=10)
            except (ProcessLookupError, subprocess.TimeoutExpired):
                try:
                    os.killpg(self.process.pid, 9)
                except ProcessLookupError:
                    pass
                self.process.wait()


def install_stand_in_browser(home, bin_folder, opened_log):
    """Makes a stand-in the default browser (for http, https and folders) in the test home: it
    only writes each address it is given as a line of `opened_log`."""
    home = Path(home)
    config = home / ".config"
    config.mkdir(parents=True, exist_ok=True)
    applications = home / ".local" / "share" / "applications"
    applications.mkdir(parents=True, exist_ok=True)
    (applications / "orbelwick-test-browser.desktop").write_text(
        "[Desktop Entry]\nType=Application\nName=Test browser\nExec=xdg-open %u\n"
        "MimeType=x-scheme-handler/http;x-scheme-handler/https;inode/directory;\n")
    (config / "mimeapps.list").write_text(
        "[Default Applications]\n"
        "x-scheme-handler/http=orbelwick-test-browser.desktop\n"
        "x-scheme-handler/https=orbelwick-test-browser.desktop\n"
        "inode/directory=orbelwick-test-browser.desktop\n")
    bin_folder = Path(bin_folder)
    bin_folder.mkdir(parents=True, exist_ok=True)
    opener = bin_folder / "xdg-open"
    opener.write_text(f'#!/bin/sh\nprintf "%s\\n" "$1" >> "{opened_log}"\n')
    opener.chmod(0o755)


def temporary_home():
    return tempfile.TemporaryDirectory(prefix="orbelwick-e2e-home-")


def color_close(pixel, expected, tolerance=6):
    return all(abs(a - b) <= tolerance for a, b in zip(pixel, expected))


class TunnelProxy:
    """An HTTP proxy on a free port of 127.0.0.1 that answers every CONNECT by joining the
    tunnel to 127.0.0.1:`port`, whatever host it names."""

    def __init__(self, port):
        target = ("127.0.0.1", port)

        class Handler(socketserver.BaseRequestHandler):
            def handle(self):
                head = b""
                while b"\r\n\r\n" not in head:
                    chunk = self.request.recv(4096)
                    if not chunk:
                        return
                    head += chunk
                if not head.startswith(b"CONNECT "):
                    self.request.sendall(b"HTTP/1.1 405 Method Not Allowed\r\nContent-Length: 0\r\n\r\n")
                    return
                with socket.create_connection(target, timeout=30) as upstream:
                    self.request.sendall(b"HTTP/1.1 200 Connection Established\r\n\r\n")
                    rest = head.split(b"\r\n\r\n", 1)[1]
                    if rest:
                        upstream.sendall(rest)
                    pump = threading.Thread(target=self._pump, args=(upstream, self.request), daemon=True)
                    pump.start()
                    self._pump(self.request, upstream)
                    pump.join(timeout=30)

            @staticmethod
            def _pump(source, sink):
                try:
                    while True:
                        data = source.recv(65536)
                        if not data:
                            break
                        sink.sendall(data)
                except OSError:
                    pass
                try:
                    sink.shutdown(socket.SHUT_WR)
                except OSError:
                    pass

        self._server = socketserver.ThreadingTCPServer(("127.0.0.1", 0), Handler)
        self._server.daemon_threads = True
        self.port = self._server.server_address[1]
        self._thread = threading.Thread(target=self._server.serve_forever, daemon=True)

    def __enter__(self):
        self._thread.start()
        return self

    def __exit__(self, *exc):
        self._server.shutdown()
        self._server.server_close()
        self._thread.join(timeout=10)

    def environment(self):
        """What the program's environment needs for the proxy to be the system's."""
        address = f"http://127.0.0.1:{self.port}"
        return {"https_proxy": address, "HTTPS_PROXY": address,
                "no_proxy": "localhost,127.0.0.1", "NO_PROXY": "localhost,127.0.0.1"}
