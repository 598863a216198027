#include "content/siphash.h"

#include <bit>

namespace orbelwick {

namespace {

// The four words of internal state (SipHash paper, section 2).
struct SipState {
    std::uint64_t v0;
    std::uint64_t v1;
    std::uint64_t v2;
    std::uint64_t v3;

    void round()
    {
        v0 += v1;
        v1 = std::rotl(v1, 13);
        v1 ^= v0;
        v0 = std::rotl(v0, 32);
        v2 += v3;
        v3 = std::rotl(v3, 16);
        v3 ^= v2;
        v0 += v3;
        v3 = std::rotl(v3, 21);
        v3 ^= v0;
        v2 += v1;
        v1 = std::rotl(v1, 17);
        v1 ^= v2;
        v2 = std::rotl(v2, 32);
    }

    template<int Rounds> void rounds()
    {
        for (int i = 0; i < Rounds; ++i)
            round();
    }
};

std::uint64_t load_le64(std::uint8_t const* bytes)
{
    std::uint64_t word = 0;
    for (int i = 7; i >= 0; --i)
        word = (word << 8) | bytes[i];
    return word;
}

// Initialisation and compression (paper, section 2). `wide` selects the 128-bit form, which
// changes the initial v1 and the finalisation constants (reference implementation).
template<int C> SipState absorb(SipHashKey key, std::span<std::uint8_t const> message, bool wide)
{
    SipState s {
        key.k0 ^ 0x736f6d6570736575ULL,
        key.k1 ^ 0x646f72616e646f6dULL,
        key.k0 ^ 0x6c7967656e657261ULL,
        key.k1 ^ 0x7465646279746573ULL,
    };
    if (wide)
        s.v1 ^= 0xee;

    std::size_t const full = message.size() - message.size() % 8;
    for (std::size_t offset = 0; offset < full; offset += 8) {
        std::uint64_t const m = load_le64(message.data() + offset);
        s.v3 ^= m;
        s.rounds<C>();
        s.v0 ^= m;
    }

    // The last block: the remaining bytes, zero padded, with the message length modulo 256
    // in the top byte.
    std::uint64_t last = static_cast<std::uint64_t>(message.size() & 0xff) << 56;
    for (std::size_t i = full; i < message.size(); ++i)
        last |= static_cast<std::uint64_t>(message[i]) << (8 * (i - full));
    s.v3 ^= last;
    s.rounds<C>();
    s.v0 ^= last;
    return s;
}

}

std::array<std::uint8_t, 16> SipHash128::bytes() const
{
    std::array<std::uint8_t, 16> out {};
    for (int i = 0; i < 8; ++i) {
        out[i] = static_cast<std::uint8_t>(first >> (8 * i));
        out[8 + i] = static_cast<std::uint8_t>(second >> (8 * i));
    }
    return out;
}

template<int C, int D> std::uint64_t siphash_64(SipHashKey key, std::span<std::uint8_t const> message)
{
    SipState s = absorb<C>(key, message, false);
    s.v2 ^= 0xff;
    s.rounds<D>();
    return s.v0 ^ s.v1 ^ s.v2 ^ s.v3;
}

template<int C, int D> SipHash128 siphash_128(SipHashKey key, std::span<std::uint8_t const> message)
{
    SipState s = absorb<C>(key, message, true);
    s.v2 ^= 0xee;
    s.rounds<D>();
    std::uint64_t const first = s.v0 ^ s.v1 ^ s.v2 ^ s.v3;
    s.v1 ^= 0xdd;
    s.rounds<D>();
    std::uint64_t const second = s.v0 ^ s.v1 ^ s.v2 ^ s.v3;
    return { first, second };
}

template std::uint64_t siphash_64<2, 4>(SipHashKey, std::span<std::uint8_t const>);
template std::uint64_t siphash_64<1, 3>(SipHashKey, std::span<std::uint8_t const>);
template SipHash128 siphash_128<2, 4>(SipHashKey, std::span<std::uint8_t const>);
template SipHash128 siphash_128<1, 3>(SipHashKey, std::span<std::uint8_t const>);

}
