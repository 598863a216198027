#include "content/content_type.h"

#include "content/mime_sniff.h"

namespace orbelwick {

namespace {

struct ExtensionType {
    std::string_view extension;
    std::string_view content_type;
};

// clang-format off
constexpr ExtensionType extension_types[] = {
    { "bin", "application/octet-stream" },
    { "css", "text/css" },
    { "less", "text/css" },
    { "sass", "text/css" },
    { "styl", "text/css" },
    { "csv", "text/csv" },
    { "html", "text/html" },
    { "ico", "image/vnd.microsoft.icon" },
    { "js", "text/javascript" },
    { "mjs", "text/javascript" },
    { "json", "application/json" },
    { "jsonld", "application/ld+json" },
    { "mp4", "video/mp4" },
    { "rtf", "application/rtf" },
    { "svg", "image/svg+xml" },
    { "txt", "text/plain" },
};
// clang-format on

constexpr std::string_view fallback_type = "text/html";

}

std::string_view content_type_of_extension(std::string_view extension)
{
    for (auto const& row : extension_types) {
        if (row.extension == extension)
            return row.content_type;
    }
    return fallback_type;
}

std::string_view content_type_for(std::span<std::uint8_t const> body, std::string_view request_path)
{
    if (!request_path.ends_with(".svg")) {
        if (auto const sniffed = sniff_mime_type(body); sniffed && *sniffed != "text/plain")
            return *sniffed;
    }
    std::size_t const dot = request_path.rfind('.');
    return content_type_of_extension(
        dot == std::string_view::npos ? request_path : request_path.substr(dot + 1));
}

}
