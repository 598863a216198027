#include "tools/icon_step/resource_file.h"

#include "tools/icon_step/byte_writer.h"

namespace orbelwick {

namespace {

// Memory flags as rc.exe writes them; Windows ignores them in an executable.
constexpr std::uint16_t moveable = 0x0010;
constexpr std::uint16_t pure = 0x0020;
constexpr std::uint16_t discardable = 0x1000;

std::uint16_t memory_flags_of(ResourceType type)
{
    switch (type) {
    case ResourceType::Icon:
        return moveable | discardable;
    case ResourceType::GroupIcon:
        return moveable | pure | discardable;
    case ResourceType::Version:
    case ResourceType::Manifest:
        return moveable | pure;
    }
    return moveable;
}

void write_entry(ByteWriter& out, std::uint16_t type, std::uint16_t id, std::uint16_t memory_flags,
    std::uint16_t language, std::span<std::uint8_t const> data)
{
    // RESOURCEHEADER with ordinal type and name: 32 bytes.
    out.u32(static_cast<std::uint32_t>(data.size())); // DataSize
    out.u32(32); // HeaderSize
    out.u16(0xFFFF); // TYPE as an ordinal
    out.u16(type);
    out.u16(0xFFFF); // NAME as an ordinal
    out.u16(id);
    out.u32(0); // DataVersion
    out.u16(memory_flags);
    out.u16(language);
    out.u32(0); // Version
    out.u32(0); // Characteristics
    out.bytes(data);
    out.align(4);
}

}

std::vector<std::uint8_t> resource_file(std::span<Resource const> resources)
{
    ByteWriter out;
    // The empty entry that marks a 32-bit resource file.
    write_entry(out, 0, 0, 0, 0, {});
    for (Resource const& resource : resources)
        write_entry(out, static_cast<std::uint16_t>(resource.type), resource.id,
            memory_flags_of(resource.type), resource.language, resource.data);
    return out.take();
}

}
