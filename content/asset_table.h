// The asset table record: the web content compiled into the program.
//
// Every member refers in place to constant data that the build generated
// (tools/asset_table_gen); the record itself is a small value that is copied or moved freely.
#pragma once

#include <cstdint>
#include <span>
#include <string_view>

namespace orbelwick {

// One displacement pair of a perfect-hash map (see content/perfect_hash.h).
struct DisplacementPair {
    std::uint32_t d1;
    std::uint32_t d2;
};

template<typename Value> struct PerfectHashEntry {
    std::string_view key;
    Value value;
};

// A map whose keys were laid out at build time so that every key has a slot of its own.
template<typename Value> struct PerfectHashMap {
    // The second SipHash key of every lookup in this map (the first is 0).
    std::uint64_t hash_seed;
    std::span<DisplacementPair const> displacements;
    // In slot order.
    std::span<PerfectHashEntry<Value> const> entries;
};

enum class PolicyHashKind {
    Script,
    Style,
};

// A source to add to a page's content security policy, e.g. "'sha256-...'".
struct PolicyHash {
    PolicyHashKind kind;
    std::string_view source;
};

// Stored bytes: a Brotli stream (RFC 7932) of the file's exact bytes.
using StoredAsset = std::span<std::uint8_t const>;
using AssetEntry = PerfectHashEntry<StoredAsset>;
using PagePolicyEntry = PerfectHashEntry<std::span<PolicyHash const>>;

struct AssetTable {
    // Asset key ("/index.html") to stored bytes.
    PerfectHashMap<StoredAsset> assets;
    // Hashes that go into the policy of every HTML page.
    std::span<PolicyHash const> shared_policy_hashes;
    // Asset key of an HTML page to the hashes that go into that page's policy only.
    PerfectHashMap<std::span<PolicyHash const>> page_policy_hashes;
};

}
