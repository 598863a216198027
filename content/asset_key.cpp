#include "content/asset_key.h"

#include <cstddef>

namespace orbelwick {

namespace {

bool is_separator(char c) { return c == '/' || c == '\\'; }

bool is_ascii_letter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }

// Length of a leading drive ("C:") or share ("\\server\share") prefix, 0 when there is none.
// A share prefix always stands for a rooted path.
struct Prefix {
    std::size_t length { 0 };
    bool implies_root { false };
};

Prefix prefix_of(std::string_view path)
{
    if (path.size() >= 2 && is_ascii_letter(path[0]) && path[1] == ':')
        return { 2, false };
    if (path.size() > 2 && path[0] == '\\' && path[1] == '\\' && !is_separator(path[2])) {
        std::size_t end = 2;
        while (end < path.size() && !is_separator(path[end]))
            ++end; // server
        if (end < path.size()) {
            ++end;
            while (end < path.size() && !is_separator(path[end]))
                ++end; // share
        }
        return { end, true };
    }
    return {};
}

}

std::string asset_key_of(std::string_view path)
{
    Prefix const prefix = prefix_of(path);
    std::string_view rest = path.substr(prefix.length);
    // Without a prefix the path is treated as rooted whether or not it starts with a separator.
    bool const rooted = prefix.length == 0 || prefix.implies_root || (!rest.empty() && is_separator(rest[0]));

    std::string key(path.substr(0, prefix.length));
    if (rooted)
        key += '/';
    std::size_t start = 0;
    while (start <= rest.size()) {
        std::size_t end = start;
        while (end < rest.size() && !is_separator(rest[end]))
            ++end;
        std::string_view const segment = rest.substr(start, end - start);
        if (segment == "..")
            key += "../";
        else if (!segment.empty() && segment != ".") {
            key += segment;
            key += '/';
        }
        start = end + 1;
    }
    if (key != "/" && !key.empty())
        key.pop_back();
    return key;
}

}
