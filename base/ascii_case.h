// Letter case of ASCII text, as URL schemes and other protocol words compare: without the
// user's locale.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace orbelwick {

constexpr char ascii_lower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

// `text` with its ASCII capitals in lower case; every other byte as it is.
std::string ascii_lower(std::string_view text);

// Whether `text` begins with `lower_prefix` (written in lower case), ignoring ASCII case.
constexpr bool starts_with_ignoring_case(std::string_view text, std::string_view lower_prefix)
{
    if (text.size() < lower_prefix.size())
        return false;
    for (std::size_t i = 0; i < lower_prefix.size(); ++i) {
        if (ascii_lower(text[i]) != lower_prefix[i])
            return false;
    }
    return true;
}

}
