// The build-time search for a perfect-hash layout (hash and displace).
#pragma once

#include "base/result.h"
#include "content/asset_table.h"

#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace orbelwick {

struct PerfectHashLayout {
    std::uint64_t hash_seed;
    std::vector<DisplacementPair> displacements;
    // For each slot, the index of the key that lives there.
    std::vector<std::size_t> slot_keys;
};

// A layout in which every one of `keys` (distinct) has its own slot under the lookup of
// content/perfect_hash.h. Keys are grouped by g into one bucket per displacement pair (about
// five keys a pair); buckets are placed largest first, each with the first pair (d1, d2),
// d1 and d2 below the key count, that sends all its keys to free slots. A seed for which some
// bucket finds no pair is replaced by the next of a fixed sequence, so the same keys always
// give the same layout. No keys give no pairs and no slots.
Result<PerfectHashLayout> build_perfect_hash(std::span<std::string const> keys);

}
