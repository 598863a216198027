// The version resource (RT_VERSION) in Microsoft's VS_VERSIONINFO layout: the fixed part
// (VS_FIXEDFILEINFO), one StringFileInfo table and the VarFileInfo translation.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace orbelwick {

struct VersionBlock {
    // File and product version, most significant number first (0.1.0.0).
    std::array<std::uint16_t, 4> version {};
    // String table key: language and code page as 8 hex digits, e.g. "000004b0".
    std::u16string table_key;
    // Key/value pairs of the string table, written in this order.
    std::vector<std::pair<std::u16string, std::u16string>> strings;
    // The one Translation pair: language and code page.
    std::uint16_t language { 0 };
    std::uint16_t code_page { 0 };
};

// The fixed part reads: signature 0xFEEF04BD, structure version 1.0, file and product
// version from `version`, flags mask 0x3F, flags 0, OS 0x40004 (NT, 32-bit Windows API),
// type 1 (application), subtype 0, date 0.
std::vector<std::uint8_t> version_resource(VersionBlock const& block);

}
