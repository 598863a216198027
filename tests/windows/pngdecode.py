"""A small PNG reader for the Windows tests (ISO/IEC 15948): chunks, and 8-bit RGBA pixels."""

import struct
import zlib

SIGNATURE = b"\x89PNG\r\n\x1a\n"


def chunks(data):
    """[(type, payload)] of a PNG file; raises ValueError on a bad signature, length or CRC."""
    if not data.startswith(SIGNATURE):
        raise ValueError("no PNG signature")
    out = []
    pos = len(SIGNATURE)
    while pos < len(data):
        if pos + 12 > len(data):
            raise ValueError("truncated chunk")
        (length,) = struct.unpack(">I", data[pos:pos + 4])
        kind = data[pos + 4:pos + 8]
        payload = data[pos + 8:pos + 8 + length]
        (crc,) = struct.unpack(">I", data[pos + 8 + length:pos + 12 + length])
        if len(payload) != length or zlib.crc32(kind + payload) & 0xFFFFFFFF != crc:
            raise ValueError(f"bad chunk {kind!r}")
        out.append((kind.decode("latin-1"), payload))
        pos += 12 + length
    return out


def header(data):
    """IHDR fields: width, height, bit depth, colour type, compression, filter, interlace."""
    kind, payload = chunks(data)[0]
    if kind != "IHDR":
        raise ValueError("first chunk is not IHDR")
    return struct.unpack(">IIBBBBB", payload)


def _paeth(a, b, c):
    p = a + b - c
    pa, pb, pc = abs(p - a), abs(p - b), abs(p - c)
    if pa <= pb and pa <= pc:
        return a
    return b if pb <= pc else c


def rgba_pixels(data):
    """(width, height, bytes) for a non-interlaced 8-bit RGBA PNG; other forms raise ValueError."""
    width, height, depth, colour, _, _, interlace = header(data)
    if depth != 8 or colour != 6 or interlace != 0:
        raise ValueError("not a non-interlaced 8-bit RGBA PNG")
    raw = zlib.decompress(b"".join(p for k, p in chunks(data) if k == "IDAT"))
    stride = width * 4
    out = bytearray()
    previous = bytearray(stride)
    pos = 0
    for _ in range(height):
        kind = raw[pos]
        line = bytearray(raw[pos + 1:pos + 1 + stride])
        pos += 1 + stride
        for i in range(stride):
            left = line[i - 4] if i >= 4 else 0
            up = previous[i]
            upper_left = previous[i - 4] if i >= 4 else 0
            if kind == 1:
                line[i] = (line[i] + left) & 0xFF
            elif kind == 2:
                line[i] = (line[i] + up) & 0xFF
            elif kind == 3:
                line[i] = (line[i] + (left + up) // 2) & 0xFF
            elif kind == 4:
                line[i] = (line[i] + _paeth(left, up, upper_left)) & 0xFF
            elif kind != 0:
                raise ValueError(f"unknown filter {kind}")
        out += line
        previous = line
    return width, height, bytes(out)
