#include "tools/icon_step/icon_group.h"

#include "tools/icon_step/byte_writer.h"

namespace orbelwick {

std::vector<std::uint8_t> icon_group(std::span<IconGroupEntry const> entries)
{
    ByteWriter out;
    out.u16(0); // idReserved
    out.u16(1); // idType: icon
    out.u16(static_cast<std::uint16_t>(entries.size()));
    for (IconGroupEntry const& entry : entries) {
        // The one-byte size fields cannot hold 256; 0 stands for it.
        auto const size_byte = static_cast<std::uint8_t>(entry.size >= 256 ? 0 : entry.size);
        out.u8(size_byte); // bWidth
        out.u8(size_byte); // bHeight
        out.u8(0); // bColorCount
        out.u8(0); // bReserved
        out.u16(1); // wPlanes
        out.u16(32); // wBitCount
        out.u32(entry.byte_size); // dwBytesInRes
        out.u16(entry.id); // nId
    }
    return out.take();
}

}
