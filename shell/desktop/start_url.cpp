/*
 * Builds the address a web view starts at: an app path is appended to the backend's origin with
 * percent-encoding, while any other target passes through.
 */
#include "shell/desktop/start_url.h"

#include <variant>

namespace orbelwick {

namespace {

bool stays_in_path(unsigned char c)
{
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9')
        || std::string_view("-._~!$&'()*+,;=:@/").find(static_cast<char>(c)) != std::string_view::npos;
}

}

std::string start_url_of(WebviewUrl const& url, std::string_view app_origin)
{
    auto const* app_path = std::get_if<AppPath>(&url.target());
    if (!app_path)
        return url.to_string();
    std::string const path = path_to_utf8(app_path->path);
    constexpr char hex[] = "0123456789ABCDEF";
    std::string address(app_origin);
    address += '/';
    // Leading slashes are dropped because one was just added; an empty path leaves the origin and
    // "/".
    std::size_t start = path.find_first_not_of('/');
    for (std::size_t at = start == std::string::npos ? path.size() : start; at < path.size(); ++at) {
        auto const c = static_cast<unsigned char>(path[at]);
        if (stays_in_path(c)) {
            address += static_cast<char>(c);
        } else {
            address += '%';
            // High half first: byte 0xD9 becomes "%D9", and "%" itself "%25".
            address += hex[c >> 4];
            address += hex[c & 15];
        }
    }
    return address;
}

}
