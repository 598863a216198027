// The C++ source of a generated asset table.
#pragma once

#include "tools/asset_table_gen/perfect_hash_builder.h"

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace orbelwick {

struct TableFile {
    std::string key;
    std::size_t original_size;
    std::vector<std::uint8_t> stored;
};

// The source defining orbelwick::embedded_asset_table(): `files` (indexed as the keys given to
// build_perfect_hash) laid out in slot order by `layout`, no shared policy hashes, and an empty
// page policy map with seed `page_policy_seed`. `origin` names the web folder in the header.
std::string write_table_source(std::span<TableFile const> files, PerfectHashLayout const& layout,
    std::uint64_t page_policy_seed, std::string_view origin);

// `text` as a C++ string literal: printable ASCII as itself, everything else as octal escapes.
std::string cpp_string_literal(std::string_view text);

}
