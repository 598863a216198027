// Lookup in a perfect-hash map built by hash and displace.
//
// A key's UTF-8 bytes are hashed with SipHash-1-3 (128-bit output) keyed (0, seed). From the
// first 64-bit half, g = bits 32..63 picks the displacement pair (g mod number of pairs) and
// f1 = bits 0..31; from the second half f2 = bits 0..31. The key's slot is
// (d2 + f1 * d1 + f2) mod 2^32, mod the number of entries. The build-time generator searches
// pairs that give every key its own slot; lookups only confirm the key in that slot.
#pragma once

#include "content/asset_table.h"

#include <cstdint>
#include <optional>
#include <string_view>

namespace orbelwick {

struct PerfectHashIndex {
    std::uint32_t g;
    std::uint32_t f1;
    std::uint32_t f2;
};

// The three hash parts of `key` under `seed`.
PerfectHashIndex perfect_hash_index(std::uint64_t seed, std::string_view key);

// The slot of a key with hash parts `index` under pair `pair`, in a map of `entry_count`
// entries. `entry_count` must not be 0.
inline std::size_t perfect_hash_slot(PerfectHashIndex index, DisplacementPair pair, std::size_t entry_count)
{
    std::uint32_t const mixed = pair.d2 + index.f1 * pair.d1 + index.f2; // wraps modulo 2^32
    return mixed % entry_count;
}

// The entry holding `key`, or nullptr when the key is not in the map (always so for a map
// without displacement pairs or without entries).
template<typename Value>
PerfectHashEntry<Value> const* find_entry(PerfectHashMap<Value> const& map, std::string_view key)
{
    if (map.displacements.empty() || map.entries.empty())
        return nullptr;
    PerfectHashIndex const index = perfect_hash_index(map.hash_seed, key);
    DisplacementPair const pair = map.displacements[index.g % map.displacements.size()];
    auto const& entry = map.entries[perfect_hash_slot(index, pair, map.entries.size())];
    if (entry.key.size() != key.size() || entry.key != key)
        return nullptr;
    return &entry;
}

}
