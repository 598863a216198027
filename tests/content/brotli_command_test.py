#!/usr/bin/python3
"""The stored start page, as listed by `orbelwick-inspect assets`, decodes with Debian's brotli
command to the exact page the build staged; `orbelwick-inspect serve` answers with that page."""
import argparse
import base64
import json
import os
import subprocess
import sys
import tempfile

TIMEOUT = 30


def check(condition, message):
    if not condition:
        print('FAIL: ' + message)
        sys.exit(1)


def parse_response(raw):
    head, _, body = raw.partition(b'\r\n\r\n')
    lines = head.decode('utf-8').split('\r\n')
    headers = [tuple(line.split(': ', 1)) for line in lines[1:]]
    return lines[0], headers, body


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument('--inspect', required=True)
    parser.add_argument('--brotli', required=True)
    parser.add_argument('--page', required=True)
    args = parser.parse_args()
    with open(args.page, 'rb') as f:
        page = f.read()

    listing = json.loads(subprocess.run([args.inspect, 'assets'], check=True, capture_output=True,
                                        timeout=TIMEOUT).stdout)
    check(len(listing['displacements']) == 1, 'one displacement pair')
    check([e['key'] for e in listing['entries']] == ['/index.html'], 'one entry, /index.html')
    stored = base64.b64decode(listing['entries'][0]['stored'])
    # RFC 7932 section 9.1: the first bits "1" and n = 5 declare a 22-bit window.
    check(stored[0] & 0x0F == 0x0B, 'a 22-bit window, first byte 0x%02x' % stored[0])

    with tempfile.TemporaryDirectory() as scratch:
        compressed = os.path.join(scratch, 'index.html.br')
        with open(compressed, 'wb') as f:
            f.write(stored)
        decoded = subprocess.run([args.brotli, '-d', '-c', compressed], check=True, capture_output=True,
                                 timeout=TIMEOUT).stdout
        check(decoded == page, 'brotli -d gives the staged page byte for byte')
        # A damaged copy is refused by the command as well.
        with open(compressed, 'wb') as f:
            f.write(stored[:-1])
        broken = subprocess.run([args.brotli, '-d', '-c', compressed], capture_output=True, timeout=TIMEOUT)
        check(broken.returncode != 0, 'brotli -d refuses a truncated stream')

    for url, origin in [('http://orbelwick.localhost/login?x=1', 'http://orbelwick.localhost'),
                        ('orbelwick://localhost/', 'orbelwick://localhost'),
                        ('https://orbelwick.localhost/x.svg', 'https://orbelwick.localhost')]:
        raw = subprocess.run([args.inspect, 'serve', url], check=True, capture_output=True,
                             timeout=TIMEOUT).stdout
        status, headers, body = parse_response(raw)
        check(status == 'HTTP/1.1 200 OK', url + ': status line ' + status)
        content_type = 'image/svg+xml' if url.endswith('.svg') else 'text/html'
        check(headers == [('Access-Control-Allow-Origin', origin), ('Content-Type', content_type)],
              url + ': headers %r' % headers)
        check(body == page, url + ': the body is the page')
    bad = subprocess.run([args.inspect, 'serve', 'https://example.com/'], capture_output=True, timeout=TIMEOUT)
    check(bad.returncode == 2, 'a URL outside the app origin is refused')
    print('ok')


if __name__ == '__main__':
    main()
