// The asset interface: how the shell reads the asset table.
#pragma once

#include "content/asset_table.h"

#include <cstdint>
#include <optional>
#include <span>
#include <string_view>
#include <vector>

namespace orbelwick {

class Shell;

// Owns the asset table record (which itself only refers to constant data). Reads never change
// anything, so one Assets may serve many threads at once.
class Assets {
public:
    explicit Assets(AssetTable table)
        : m_table(table)
    {
    }

    // Called once when the shell starts running; the embedded table needs no preparation.
    void start(Shell&) const { }

    // The decompressed bytes of the file stored under `key` (an asset key, "/index.html"), in a
    // new buffer; nullopt when the key is not in the table or its stored stream does not decode.
    std::optional<std::vector<std::uint8_t>> get(std::string_view key) const;

    // Every (key, stored bytes) pair in slot order; the bytes are the Brotli stream as stored.
    std::span<AssetEntry const> entries() const { return m_table.assets.entries; }

    // The policy hashes for the HTML page with asset key `key`: every shared hash in order, then
    // the page's own hashes when the page has any.
    std::vector<PolicyHash> policy_hashes_for(std::string_view key) const;

    AssetTable const& table() const { return m_table; }

private:
    AssetTable m_table;
};

}
