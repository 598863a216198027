#include "tools/icon_step/version_block.h"

#include "tools/icon_step/byte_writer.h"

#include <span>

namespace orbelwick {

namespace {

constexpr std::uint32_t fixed_file_info_signature = 0xFEEF04BD;
constexpr std::uint32_t fixed_file_info_structure_version = 0x00010000;
constexpr std::uint32_t file_flags_mask = 0x3F;
constexpr std::uint32_t file_os_nt_windows32 = 0x00040004;
constexpr std::uint32_t file_type_application = 1;

enum class ValueType : std::uint16_t {
    Binary = 0,
    Text = 1,
};

// Every node: wLength, wValueLength, wType, the key (UTF-16, terminated), padding to 32 bits,
// the value, then the children, each starting on a 32-bit boundary. wLength covers the node
// up to the end of its last child; wValueLength counts words for text and bytes for binary.
struct Node {
    std::u16string key;
    ValueType type { ValueType::Text };
    std::uint16_t value_length { 0 };
    std::vector<std::uint8_t> value;
    std::vector<Node> children;
};

void write_node(ByteWriter& out, Node const& node)
{
    out.align(4);
    std::size_t const start = out.size();
    out.u16(0); // wLength, patched below
    out.u16(node.value_length);
    out.u16(static_cast<std::uint16_t>(node.type));
    out.utf16z(node.key);
    out.align(4);
    out.bytes(node.value);
    for (Node const& child : node.children)
        write_node(out, child);
    out.patch_u16(start, static_cast<std::uint16_t>(out.size() - start));
}

std::vector<std::uint8_t> fixed_file_info(std::array<std::uint16_t, 4> const& version)
{
    std::uint32_t const most_significant = (std::uint32_t { version[0] } << 16) | version[1];
    std::uint32_t const least_significant = (std::uint32_t { version[2] } << 16) | version[3];
    ByteWriter out;
    out.u32(fixed_file_info_signature);
    out.u32(fixed_file_info_structure_version);
    out.u32(most_significant); // dwFileVersionMS
    out.u32(least_significant); // dwFileVersionLS
    out.u32(most_significant); // dwProductVersionMS
    out.u32(least_significant); // dwProductVersionLS
    out.u32(file_flags_mask);
    out.u32(0); // dwFileFlags
    out.u32(file_os_nt_windows32);
    out.u32(file_type_application);
    out.u32(0); // dwFileSubtype
    out.u32(0); // dwFileDateMS
    out.u32(0); // dwFileDateLS
    return out.take();
}

Node string_node(std::u16string const& key, std::u16string const& value)
{
    ByteWriter text;
    text.utf16z(value);
    return Node {
        .key = key,
        .type = ValueType::Text,
        .value_length = static_cast<std::uint16_t>(value.size() + 1),
        .value = text.take(),
        .children = {},
    };
}

}

std::vector<std::uint8_t> version_resource(VersionBlock const& block)
{
    Node table {
        .key = block.table_key, .type = ValueType::Text, .value_length = 0, .value = {}, .children = {}
    };
    for (auto const& [key, value] : block.strings)
        table.children.push_back(string_node(key, value));

    ByteWriter translation;
    translation.u16(block.language);
    translation.u16(block.code_page);

    Node root {
        .key = u"VS_VERSION_INFO",
        .type = ValueType::Binary,
        .value_length = 52, // sizeof(VS_FIXEDFILEINFO)
        .value = fixed_file_info(block.version),
        .children = {
            Node { .key = u"StringFileInfo", .type = ValueType::Text, .value_length = 0, .value = {},
                .children = { std::move(table) } },
            Node { .key = u"VarFileInfo", .type = ValueType::Text, .value_length = 0, .value = {},
                .children = { Node { .key = u"Translation", .type = ValueType::Binary, .value_length = 4,
                    .value = translation.take(), .children = {} } } },
        },
    };
    ByteWriter out;
    write_node(out, root);
    return out.take();
}

}
