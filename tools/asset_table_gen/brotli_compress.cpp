#include "tools/asset_table_gen/brotli_compress.h"

#include <brotli/encode.h>

namespace orbelwick {

Result<std::vector<std::uint8_t>> brotli_compress(std::span<std::uint8_t const> bytes)
{
    std::size_t capacity = BrotliEncoderMaxCompressedSize(bytes.size());
    if (capacity == 0)
        capacity = bytes.size() + 1024; // the bound overflowed or the input is tiny
    std::vector<std::uint8_t> stream(capacity);
    std::size_t size = stream.size();
    if (!BrotliEncoderCompress(asset_brotli_quality, asset_brotli_window_bits, BROTLI_MODE_GENERIC,
            bytes.size(), bytes.data(), &size, stream.data()))
        return Error { "Brotli compression failed" };
    stream.resize(size);
    return stream;
}

}
