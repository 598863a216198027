#!/usr/bin/python3
"""The start page in Debian's headless Chromium.

The page is built with a hosted host that Chromium resolves (--host-resolver-rules) to a local
HTTPS server with a self-signed certificate; a small HTTP server on 127.0.0.1 answers every path
exactly as the app origin would (content_serve_probe). Two loads:

1. Redirect: the page's script must start the navigation to https://<host>/login at once. The
   hosted server records the request and answers 204 No Content, so nothing replaces the page.
2. Rendering: the same page served with "Content-Security-Policy: script-src 'none'", so its
   script does not run, captured at 800x600. Chromium aborts a document's parsing when a script
   in its head starts a navigation, so with the script running it never paints the body of this
   page at all; the rendering is checked without the redirect.

The screenshot is kept in <build>/artifacts/start_page_chromium.png and checked pixel by pixel:
the #0f172a background, the 46x46 sky-blue ring centred horizontally with its top quarter open,
and the grey Arabic text below it with the three full stops at its right-hand end."""
import argparse
import http.server
import os
import shutil
import signal
import ssl
import struct
import subprocess
import sys
import tempfile
import threading
import time
import zlib

BACKGROUND = (0x0f, 0x17, 0x2a)
SKY = (0x38, 0xbd, 0xf8)
SLATE = (0x94, 0xa3, 0xb8)
WIDTH, HEIGHT = 800, 600
STEP_TIMEOUT = 60


def fail(message):
    print('FAIL: ' + message)
    sys.exit(1)


def check(condition, message):
    if not condition:
        fail(message)


# --- the app origin, replayed over HTTP -------------------------------------------------------

def probe_response(probe, path):
    raw = subprocess.run([probe, 'http://orbelwick.localhost' + path], check=True, capture_output=True,
                         timeout=STEP_TIMEOUT).stdout
    head, _, body = raw.partition(b'\r\n\r\n')
    lines = head.decode('utf-8').split('\r\n')
    status = int(lines[0].split(' ')[1])
    headers = [tuple(line.split(': ', 1)) for line in lines[1:]]
    return status, headers, body


def app_origin_server(probe, extra_headers=()):
    class Handler(http.server.BaseHTTPRequestHandler):
        def do_GET(self):
            status, headers, body = probe_response(probe, self.path)
            self.send_response(status)
            for name, value in list(headers) + list(extra_headers):
                if name != 'Access-Control-Allow-Origin':
                    self.send_header(name, value)
            self.send_header('Content-Length', str(len(body)))
            self.end_headers()
            self.wfile.write(body)

        def log_message(self, *args):
            pass

    return http.server.ThreadingHTTPServer(('127.0.0.1', 0), Handler)


def hosted_server(scratch):
    cert, key = os.path.join(scratch, 'cert.pem'), os.path.join(scratch, 'key.pem')
    subprocess.run(['openssl', 'req', '-x509', '-newkey', 'rsa:2048', '-nodes', '-keyout', key, '-out', cert,
                    '-days', '1', '-subj', '/CN=hosted.orbelwick.test'], check=True, capture_output=True,
                   timeout=STEP_TIMEOUT)
    requests = []

    class Handler(http.server.BaseHTTPRequestHandler):
        def do_GET(self):
            requests.append((self.headers.get('Host'), self.path))
            self.send_response(204)
            self.end_headers()

        def log_message(self, *args):
            pass

    server = http.server.ThreadingHTTPServer(('127.0.0.1', 0), Handler)
    context = ssl.SSLContext(ssl.PROTOCOL_TLS_SERVER)
    context.load_cert_chain(cert, key)
    server.socket = context.wrap_socket(server.socket, server_side=True)
    return server, requests


def serve_in_background(server):
    threading.Thread(target=server.serve_forever, daemon=True).start()


# --- Chromium ---------------------------------------------------------------------------------

def chromium_command(args, scratch, name, hosted_port, extra):
    profile = os.path.join(scratch, 'profile-' + name)
    os.makedirs(profile)
    return [args.chromium, '--headless', '--no-sandbox', '--disable-gpu', '--disable-quic', '--no-first-run',
            '--disable-background-networking', '--disable-component-update', '--disable-sync',
            '--user-data-dir=' + profile, '--window-size=%d,%d' % (WIDTH, HEIGHT),
            '--host-resolver-rules=MAP %s 127.0.0.1:%d' % (args.host, hosted_port),
            '--ignore-certificate-errors'] + extra


def stop(process):
    if process.poll() is None:
        os.killpg(process.pid, signal.SIGTERM)
        try:
            process.wait(10)
        except subprocess.TimeoutExpired:
            os.killpg(process.pid, signal.SIGKILL)
            process.wait(10)


# --- PNG --------------------------------------------------------------------------------------

def read_png(path):
    """Pixels of an 8-bit RGB or RGBA, non-interlaced PNG as rows of (r, g, b)."""
    with open(path, 'rb') as f:
        data = f.read()
    check(data[:8] == b'\x89PNG\r\n\x1a\n', 'the screenshot is a PNG')
    offset, idat, header = 8, b'', None
    while offset < len(data):
        length, kind = struct.unpack('>I4s', data[offset:offset + 8])
        chunk = data[offset + 8:offset + 8 + length]
        if kind == b'IHDR':
            header = struct.unpack('>IIBBBBB', chunk)
        elif kind == b'IDAT':
            idat += chunk
        offset += 12 + length
    width, height, depth, colour, _, _, interlace = header
    check(depth == 8 and colour in (2, 6) and interlace == 0, 'an 8-bit RGB(A) PNG')
    channels = 3 if colour == 2 else 4
    raw = zlib.decompress(idat)
    stride = width * channels
    rows, previous, at = [], bytearray(stride), 0
    for _ in range(height):
        kind, line = raw[at], bytearray(raw[at + 1:at + 1 + stride])
        at += 1 + stride
        for i in range(stride):
            left = line[i - channels] if i >= channels else 0
            up = previous[i]
            upper_left = previous[i - channels] if i >= channels else 0
            if kind == 1:
                line[i] = (line[i] + left) & 0xFF
            elif kind == 2:
                line[i] = (line[i] + up) & 0xFF
            elif kind == 3:
                line[i] = (line[i] + ((left + up) >> 1)) & 0xFF
            elif kind == 4:
                p = left + up - upper_left
                pa, pb, pc = abs(p - left), abs(p - up), abs(p - upper_left)
                predictor = left if pa <= pb and pa <= pc else (up if pb <= pc else upper_left)
                line[i] = (line[i] + predictor) & 0xFF
        rows.append([tuple(line[x * channels:x * channels + 3]) for x in range(width)])
        previous = line
    return width, height, rows


# --- what the screenshot must show ------------------------------------------------------------

def blend_factor(pixel, colour):
    """How far `pixel` lies from the background towards `colour` (0..1), or None when it is not
    on that line (anti-aliased edges lie on it)."""
    d = [pixel[i] - BACKGROUND[i] for i in range(3)]
    s = [colour[i] - BACKGROUND[i] for i in range(3)]
    a = sum(d[i] * s[i] for i in range(3)) / sum(v * v for v in s)
    residual = sum((d[i] - a * s[i]) ** 2 for i in range(3)) ** 0.5
    return a if residual < 24 else None


def components(points):
    remaining, found = set(points), []
    while remaining:
        stack, part = [remaining.pop()], []
        while stack:
            x, y = stack.pop()
            part.append((x, y))
            for dx in (-1, 0, 1):
                for dy in (-1, 0, 1):
                    if (x + dx, y + dy) in remaining:
                        remaining.remove((x + dx, y + dy))
                        stack.append((x + dx, y + dy))
        found.append(part)
    return found


def check_screenshot(path):
    import math
    width, height, rows = read_png(path)
    check((width, height) == (WIDTH, HEIGHT), 'an %dx%d screenshot, not %dx%d' % (WIDTH, HEIGHT, width, height))
    near = lambda p, q: max(abs(p[i] - q[i]) for i in range(3)) <= 2
    for x, y in [(0, 0), (width - 1, 0), (0, height - 1), (width - 1, height - 1), (width // 2, 5)]:
        check(near(rows[y][x], BACKGROUND), 'background #0f172a at (%d, %d), found %r' % (x, y, rows[y][x]))

    ring, text, other = [], [], []
    for y in range(height):
        for x in range(width):
            p = rows[y][x]
            if near(p, BACKGROUND):
                continue
            sky, slate = blend_factor(p, SKY), blend_factor(p, SLATE)
            if sky is not None and sky > 0.3 and (slate is None or abs(sky - 1) < abs(slate - 1)):
                ring.append((x, y))
            elif slate is not None and slate > 0.3:
                text.append((x, y))
            elif sky is None and slate is None:
                other.append((x, y))  # faint anti-aliased edges lie on one of the two lines
    check(len(ring) > 150, 'the sky-blue ring is drawn (%d pixels)' % len(ring))
    check(len(text) > 80, 'the grey text is drawn (%d pixels)' % len(text))

    # The ring: every pixel within 46 pixels across, horizontally centred, a circle of outer
    # radius 23 and inner radius 20 whose top quarter (turned by the animation) is open.
    xs, ys = [x for x, _ in ring], [y for _, y in ring]
    check(377 <= min(xs) and max(xs) <= 422, 'the ring lies within x 377..422 (%d..%d)' % (min(xs), max(xs)))
    check(max(ys) - min(ys) <= 45, 'the ring is at most 46 pixels tall (%d)' % (max(ys) - min(ys) + 1))
    best = None
    for cx10 in range(3960, 4041, 5):
        for cy10 in range(min(ys) * 10, max(ys) * 10 + 1, 5):
            cx, cy = cx10 / 10 + 0.5, cy10 / 10 + 0.5
            radii = [math.hypot(x + 0.5 - cx, y + 0.5 - cy) for x, y in ring]
            spread = max(max(radii) - 23, 19.5 - min(radii), 0)
            if best is None or spread < best[0]:
                best = (spread, cx, cy)
    spread, cx, cy = best
    check(spread <= 1.0, 'the ring pixels lie 19.5..23 from one centre (off by %.1f)' % spread)
    check(abs(cx - 400) <= 1.0, 'the ring is centred horizontally (centre x %.1f)' % cx)
    angles = sorted(math.degrees(math.atan2(y + 0.5 - cy, x + 0.5 - cx)) % 360 for x, y in ring)
    gaps = [b - a for a, b in zip(angles, angles[1:])] + [angles[0] + 360 - angles[-1]]
    check(60 <= max(gaps) <= 110, 'one open quarter in the ring (largest gap %.0f degrees)' % max(gaps))
    check(min(gaps + [360]) < 5 and sorted(gaps)[-2] < 15, 'the rest of the ring is closed')

    # The text: below the ring with the 16-pixel gap, centred on the same axis.
    tx = [x for x, _ in text]
    ty = [y for _, y in text]
    check(min(ty) >= cy + 23 + 12, 'the text starts at least 16 pixels below the ring (%d vs %.1f)'
          % (min(ty), cy + 23))
    check(max(ty) - min(ty) <= 24, 'the text is one line (%d pixels tall)' % (max(ty) - min(ty) + 1))
    centre = (min(tx) + max(tx) + 1) / 2
    check(abs(centre - 400) <= 3, 'the text is centred horizontally (centre x %.1f)' % centre)
    # The ring and the text together are centred vertically in the 600-pixel viewport (the
    # line box is a little taller than the glyphs, so allow a few pixels).
    group_centre = (cy - 23 + max(ty) + 1) / 2
    check(abs(group_centre - HEIGHT / 2) <= 6, 'spinner and text centred vertically (%.1f)' % group_centre)

    # The three full stops stand at the right-hand end: the three rightmost marks are small
    # dots on one line, evenly spaced, sitting low in the line.
    parts = sorted(components(text), key=lambda part: min(x for x, _ in part))
    check(len(parts) >= 6, 'the text has letters and dots (%d marks)' % len(parts))
    dots = parts[-3:]
    for dot in dots:
        w = max(x for x, _ in dot) - min(x for x, _ in dot) + 1
        h = max(y for _, y in dot) - min(y for _, y in dot) + 1
        check(w <= 4 and h <= 4, 'a full stop is a small dot (%dx%d)' % (w, h))
    centres = [(sum(x for x, _ in d) / len(d), sum(y for _, y in d) / len(d)) for d in dots]
    check(max(c[1] for c in centres) - min(c[1] for c in centres) <= 1.5, 'the dots share one line')
    spacing = [centres[1][0] - centres[0][0], centres[2][0] - centres[1][0]]
    check(abs(spacing[0] - spacing[1]) <= 1.5 and 2 <= spacing[0] <= 8, 'evenly spaced dots %r' % spacing)
    words = [p for part in parts[:-3] for p in part]
    check(min(c[0] for c in centres) > max(x for x, _ in words) - 1, 'the dots are right of the Arabic words')
    check(centres[0][1] > (min(ty) + max(ty)) / 2 - 1, 'the dots sit low in the line, on the baseline')

    check(not other, 'nothing else is drawn (%d stray pixels, e.g. %r)' % (len(other), other[:3]))


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument('--probe', required=True)
    parser.add_argument('--host', required=True)
    parser.add_argument('--chromium', required=True)
    parser.add_argument('--artifacts', required=True)
    args = parser.parse_args()
    if not os.access(args.chromium, os.X_OK):
        fail(args.chromium + ' is missing')
    os.makedirs(args.artifacts, exist_ok=True)
    screenshot = os.path.join(args.artifacts, 'start_page_chromium.png')

    status, headers, page = probe_response(args.probe, '/index.html')
    check(status == 200 and ('Content-Type', 'text/html') in headers, 'the probe serves the start page')
    check(('window.location.href = "https://%s/login";' % args.host).encode() in page,
          'the page sends the window to the test host')

    with tempfile.TemporaryDirectory() as scratch:
        origin = app_origin_server(args.probe)
        scriptless_origin = app_origin_server(args.probe, [('Content-Security-Policy', "script-src 'none'")])
        hosted, requests = hosted_server(scratch)
        for server in (origin, scriptless_origin, hosted):
            serve_in_background(server)
        page_url = 'http://127.0.0.1:%d/index.html' % origin.server_address[1]
        scriptless_page_url = 'http://127.0.0.1:%d/index.html' % scriptless_origin.server_address[1]
        hosted_port = hosted.server_address[1]

        # 1. The redirect starts at once and goes to https://<host>/login.
        command = chromium_command(args, scratch, 'redirect', hosted_port, [page_url])
        browser = subprocess.Popen(command, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL,
                                   start_new_session=True)
        try:
            deadline = time.time() + STEP_TIMEOUT
            while not requests and time.time() < deadline and browser.poll() is None:
                time.sleep(0.1)
        finally:
            stop(browser)
        check(requests, 'the page navigated to the hosted application')
        check(requests[0] == (args.host, '/login'), 'the first hosted request is GET /login on %s, not %r'
              % (args.host, requests[0]))
        requests.clear()

        # 2. The rendering, without the redirect.
        if os.path.exists(screenshot):
            os.remove(screenshot)
        command = chromium_command(args, scratch, 'render', hosted_port,
                                   ['--screenshot=' + screenshot, scriptless_page_url])
        browser = subprocess.Popen(command, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL,
                                   start_new_session=True)
        try:
            browser.wait(STEP_TIMEOUT)
        except subprocess.TimeoutExpired:
            fail('Chromium took longer than %d s for the screenshot' % STEP_TIMEOUT)
        finally:
            stop(browser)
        check(os.path.exists(screenshot), 'Chromium wrote the screenshot')
        check(not requests, 'with its script blocked the page does not navigate')
        for server in (origin, scriptless_origin, hosted):
            server.shutdown()

    check_screenshot(screenshot)
    print('ok: ' + screenshot)


if __name__ == '__main__':
    main()
