// Decompression of a complete Brotli stream (RFC 7932) held in memory.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <vector>

namespace orbelwick {

// The decompressed bytes of `stream`, or nullopt when the stream does not decode: a format
// error, a stream that ends before the decoder is done, or bytes after the stream's end. The
// stream is fed to the decoder in blocks of 4096 bytes and the output collected in blocks of
// 4096 bytes into a buffer whose capacity starts at the stream's size. Output made before a
// failure is discarded.
std::optional<std::vector<std::uint8_t>> brotli_decode(std::span<std::uint8_t const> stream);

}
