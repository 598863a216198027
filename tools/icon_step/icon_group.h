// The icon-group resource (RT_GROUP_ICON): the directory that ties the RT_ICON images
// together as one icon, in Microsoft's GRPICONDIR / GRPICONDIRENTRY layout.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

namespace orbelwick {

struct IconGroupEntry {
    // Width and height in pixels (square images).
    std::uint32_t size;
    // Byte size of the RT_ICON resource holding the image.
    std::uint32_t byte_size;
    // Identifier of that RT_ICON resource.
    std::uint16_t id;
};

// Reserved 0, type 1 (icon), the count, then one 14-byte entry per image in the given
// order: width and height bytes (0 for 256), colour count 0, reserved 0, planes 1,
// 32 bits per pixel, byte size, identifier.
std::vector<std::uint8_t> icon_group(std::span<IconGroupEntry const> entries);

}
