// A compiled Windows resource file (.res, the 32-bit format that rc.exe and windres write),
// as Microsoft's "Resource File Formats" documentation describes it: one header and one
// data block per resource, each 32-bit aligned, after an empty leading entry.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

namespace orbelwick {

// Resource types by number (winuser.h names in the comments).
enum class ResourceType : std::uint16_t {
    Icon = 3, // RT_ICON
    GroupIcon = 14, // RT_GROUP_ICON
    Version = 16, // RT_VERSION
    Manifest = 24, // RT_MANIFEST
};

// English (United States).
inline constexpr std::uint16_t language_en_us = 1033;

struct Resource {
    ResourceType type;
    std::uint16_t id;
    std::uint16_t language { language_en_us };
    std::vector<std::uint8_t> data;
};

// The whole .res file for `resources`, in order, every type and name given by number.
std::vector<std::uint8_t> resource_file(std::span<Resource const> resources);

}
