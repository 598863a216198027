#include "content/perfect_hash.h"

#include "content/siphash.h"

namespace orbelwick {

PerfectHashIndex perfect_hash_index(std::uint64_t seed, std::string_view key)
{
    SipHash128 const hash = siphash13_128(SipHashKey { 0, seed }, key);
    return {
        static_cast<std::uint32_t>(hash.first >> 32),
        static_cast<std::uint32_t>(hash.first),
        static_cast<std::uint32_t>(hash.second),
    };
}

}
