#include "tools/asset_table_gen/brotli_compress.h"

#include <array>
#include <brotli/encode.h>
#include <memory>

namespace orbelwick {

namespace {

struct EncoderDeleter {
    void operator()(BrotliEncoderState* state) const { BrotliEncoderDestroyInstance(state); }
};

}

// The streaming encoder rather than BrotliEncoderCompress(): the one-shot call answers an empty
// input with a fixed one-byte stream that declares a 16-bit window instead of ours.
Result<std::vector<std::uint8_t>> brotli_compress(std::span<std::uint8_t const> bytes)
{
    std::unique_ptr<BrotliEncoderState, EncoderDeleter> encoder(
        BrotliEncoderCreateInstance(nullptr, nullptr, nullptr));
    if (!encoder || !BrotliEncoderSetParameter(encoder.get(), BROTLI_PARAM_QUALITY, asset_brotli_quality)
        || !BrotliEncoderSetParameter(encoder.get(), BROTLI_PARAM_LGWIN, asset_brotli_window_bits))
        return Error { "cannot set up the Brotli encoder" };

    std::vector<std::uint8_t> stream;
    std::uint8_t const* next_in = bytes.data();
    std::size_t available_in = bytes.size();
    std::array<std::uint8_t, 4096> block;
    do {
        std::uint8_t* next_out = block.data();
        std::size_t available_out = block.size();
        if (!BrotliEncoderCompressStream(encoder.get(), BROTLI_OPERATION_FINISH, &available_in, &next_in,
                &available_out, &next_out, nullptr))
            return Error { "Brotli compression failed" };
        stream.insert(stream.end(), block.data(), next_out);
    } while (!BrotliEncoderIsFinished(encoder.get()) || BrotliEncoderHasMoreOutput(encoder.get()));
    return stream;
}

}
