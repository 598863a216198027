// The content type the app-origin server answers with.
#pragma once

#include <cstdint>
#include <span>
#include <string_view>

namespace orbelwick {

// The content type for a served `body` requested under `request_path`:
//  1. unless the path ends with ".svg", a signature recognised in the body (other than
//     "text/plain") decides;
//  2. otherwise the text after the path's last "." (the whole path when it has none) is looked
//     up case-sensitively in the extension table; an unknown extension gives "text/html".
std::string_view content_type_for(std::span<std::uint8_t const> body, std::string_view request_path);

// Step 2 alone: the extension table.
std::string_view content_type_of_extension(std::string_view extension);

}
