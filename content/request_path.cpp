#include "content/request_path.h"

#include "base/hex_digit.h"
#include "content/utf8_repair.h"

namespace orbelwick {

std::string percent_decode(std::string_view text)
{
    std::string decoded;
    decoded.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '%' && i + 2 < text.size()) {
            int const high = hex_digit_value(text[i + 1]);
            int const low = hex_digit_value(text[i + 2]);
            if (high >= 0 && low >= 0) {
                decoded += static_cast<char>(high * 16 + low);
                i += 2;
                continue;
            }
        }
        decoded += text[i];
    }
    return decoded;
}

std::string request_path_of(std::string_view request_url, std::string_view origin)
{
    std::string_view url = request_url.substr(0, request_url.find_first_of("?#"));
    std::string_view raw;
    if (url.starts_with(origin))
        raw = url.substr(origin.size());
    if (raw.ends_with('/'))
        raw.remove_suffix(1);
    std::string path = utf8_repair(percent_decode(raw));
    if (path.starts_with('/'))
        path.erase(0, 1);
    // Checked after the "/" is removed, so that a decoded path of "/" alone ("//", "/%2F")
    // also names the start page rather than an empty path.
    if (path.empty())
        return "index.html";
    return path;
}

}
