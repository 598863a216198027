// SipHash, the keyed hash of Aumasson and Bernstein ("SipHash: a fast short-input PRF", 2012),
// in the 64-bit output form and in the 128-bit output form of the reference implementation.
//
// The numbers of compression rounds (c) and finalisation rounds (d) are template parameters:
// SipHash-2-4 is the paper's recommended variant; SipHash-1-3 is the one the asset table's
// perfect-hash lookup uses. Both are instantiated in siphash.cpp; other variants need an
// explicit instantiation there.
#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <string_view>

namespace orbelwick {

// The 128-bit key as two 64-bit words: k0 is key bytes 0..7 and k1 key bytes 8..15, each read
// little-endian, as the reference implementation reads them.
struct SipHashKey {
    std::uint64_t k0;
    std::uint64_t k1;
};

// The 128-bit output: `first` is bytes 0..7 of the reference's 16-byte output read
// little-endian, `second` bytes 8..15.
struct SipHash128 {
    std::uint64_t first;
    std::uint64_t second;

    // The 16 output bytes exactly as the reference implementation writes them.
    std::array<std::uint8_t, 16> bytes() const;

    friend bool operator==(SipHash128 const&, SipHash128 const&) = default;
};

template<int CompressionRounds, int FinalizationRounds>
std::uint64_t siphash_64(SipHashKey key, std::span<std::uint8_t const> message);

template<int CompressionRounds, int FinalizationRounds>
SipHash128 siphash_128(SipHashKey key, std::span<std::uint8_t const> message);

extern template std::uint64_t siphash_64<2, 4>(SipHashKey, std::span<std::uint8_t const>);
extern template std::uint64_t siphash_64<1, 3>(SipHashKey, std::span<std::uint8_t const>);
extern template SipHash128 siphash_128<2, 4>(SipHashKey, std::span<std::uint8_t const>);
extern template SipHash128 siphash_128<1, 3>(SipHashKey, std::span<std::uint8_t const>);

// SipHash-1-3 with 128-bit output over the bytes of `text`.
inline SipHash128 siphash13_128(SipHashKey key, std::string_view text)
{
    return siphash_128<1, 3>(key, std::span(reinterpret_cast<std::uint8_t const*>(text.data()), text.size()));
}

}
