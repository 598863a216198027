#include "content/brotli_decode.h"

#include <algorithm>
#include <array>
#include <brotli/decode.h>
#include <memory>

namespace orbelwick {

namespace {

constexpr std::size_t block_size = 4096;

struct DecoderDeleter {
    void operator()(BrotliDecoderState* state) const { BrotliDecoderDestroyInstance(state); }
};
using Decoder = std::unique_ptr<BrotliDecoderState, DecoderDeleter>;

}

std::optional<std::vector<std::uint8_t>> brotli_decode(std::span<std::uint8_t const> stream)
{
    Decoder decoder(BrotliDecoderCreateInstance(nullptr, nullptr, nullptr));
    if (!decoder)
        return std::nullopt;

    std::vector<std::uint8_t> output;
    output.reserve(stream.size());
    std::array<std::uint8_t, block_size> block;

    std::size_t fed = 0;
    std::uint8_t const* next_in = nullptr;
    std::size_t available_in = 0;
    for (;;) {
        if (available_in == 0 && fed < stream.size()) {
            next_in = stream.data() + fed;
            available_in = std::min(block_size, stream.size() - fed);
            fed += available_in;
        }
        std::uint8_t* next_out = block.data();
        std::size_t available_out = block.size();
        BrotliDecoderResult const result = BrotliDecoderDecompressStream(
            decoder.get(), &available_in, &next_in, &available_out, &next_out, nullptr);
        output.insert(output.end(), block.data(), next_out);
        switch (result) {
        case BROTLI_DECODER_RESULT_SUCCESS:
            // The stream is complete; anything after it means the stored bytes are damaged.
            if (available_in != 0 || fed != stream.size())
                return std::nullopt;
            return output;
        case BROTLI_DECODER_RESULT_NEEDS_MORE_OUTPUT:
            continue;
        case BROTLI_DECODER_RESULT_NEEDS_MORE_INPUT:
            if (fed == stream.size())
                return std::nullopt; // the stream ended before the decoder was done
            continue;
        case BROTLI_DECODER_RESULT_ERROR:
            return std::nullopt;
        }
        return std::nullopt;
    }
}

}
