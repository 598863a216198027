#include "tools/asset_table_gen/perfect_hash_builder.h"

#include "content/perfect_hash.h"

#include <algorithm>
#include <numeric>
#include <optional>

namespace orbelwick {

namespace {

constexpr std::size_t keys_per_pair = 5;
constexpr int seed_attempts = 1000;

// SplitMix64: a fixed, reproducible sequence of seeds.
std::uint64_t next_seed(std::uint64_t& state)
{
    std::uint64_t z = (state += 0x9e3779b97f4a7c15ULL);
    z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9ULL;
    z = (z ^ (z >> 27)) * 0x94d049bb133111ebULL;
    return z ^ (z >> 31);
}

std::optional<PerfectHashLayout> try_seed(std::uint64_t seed, std::span<std::string const> keys)
{
    std::size_t const n = keys.size();
    std::size_t const pair_count = (n + keys_per_pair - 1) / keys_per_pair;

    std::vector<PerfectHashIndex> indexes;
    indexes.reserve(n);
    for (std::string const& key : keys)
        indexes.push_back(perfect_hash_index(seed, key));

    std::vector<std::vector<std::size_t>> buckets(pair_count);
    for (std::size_t k = 0; k < n; ++k)
        buckets[indexes[k].g % pair_count].push_back(k);
    std::vector<std::size_t> order(pair_count);
    std::iota(order.begin(), order.end(), 0);
    std::stable_sort(order.begin(), order.end(),
        [&](std::size_t a, std::size_t b) { return buckets[a].size() > buckets[b].size(); });

    constexpr std::size_t free_slot = static_cast<std::size_t>(-1);
    PerfectHashLayout layout { seed, std::vector<DisplacementPair>(pair_count, DisplacementPair { 0, 0 }),
        std::vector<std::size_t>(n, free_slot) };
    std::vector<std::size_t> slots;
    for (std::size_t b : order) {
        std::vector<std::size_t> const& bucket = buckets[b];
        if (bucket.empty())
            continue;
        bool placed = false;
        for (std::uint32_t d1 = 0; d1 < n && !placed; ++d1) {
            for (std::uint32_t d2 = 0; d2 < n && !placed; ++d2) {
                DisplacementPair const pair { d1, d2 };
                slots.clear();
                for (std::size_t k : bucket) {
                    std::size_t const slot = perfect_hash_slot(indexes[k], pair, n);
                    if (layout.slot_keys[slot] != free_slot
                        || std::find(slots.begin(), slots.end(), slot) != slots.end())
                        break;
                    slots.push_back(slot);
                }
                if (slots.size() != bucket.size())
                    continue;
                for (std::size_t i = 0; i < bucket.size(); ++i)
                    layout.slot_keys[slots[i]] = bucket[i];
                layout.displacements[b] = pair;
                placed = true;
            }
        }
        if (!placed)
            return std::nullopt;
    }
    return layout;
}

}

Result<PerfectHashLayout> build_perfect_hash(std::span<std::string const> keys)
{
    std::uint64_t state = 0x6f7262656c776963ULL; // "orbelwic"
    for (int attempt = 0; attempt < seed_attempts; ++attempt) {
        std::uint64_t const seed = next_seed(state);
        if (keys.empty())
            return PerfectHashLayout { seed, {}, {} };
        if (auto layout = try_seed(seed, keys))
            return std::move(*layout);
    }
    return Error { "no perfect-hash layout found for " + std::to_string(keys.size())
        + " keys (duplicate keys?)" };
}

}
