#include "content/asset_key.h"
#include "fuzz/fuzz_check.h"
#include "fuzz/fuzz_targets.h"

#include <algorithm>
#include <string>

namespace orbelwick::fuzz {

int asset_key(std::uint8_t const* data, std::size_t size)
{
    std::string_view const path = text_of(data, size);
    std::string const key = asset_key_of(path);

    // Drive and share prefixes ("C:", "\\server\share") are kept as written; the rules below
    // are about plain paths, the only kind a request path gives on the app origin.
    bool const plain = path.find(':') == std::string_view::npos && path.find('\\') == std::string_view::npos
        && !path.starts_with("//");
    if (!plain)
        return 0;

    fuzz_check(key.starts_with('/'), "a key that does not start with /");
    fuzz_check(key == "/" || !key.ends_with('/'), "a key that ends with /");
    fuzz_check(key.find("//") == std::string::npos, "a key with an empty segment");
    fuzz_check(key.find("/./") == std::string::npos && !key.ends_with("/."), "a key with a . segment");
    fuzz_check(asset_key_of(key) == key, "the key of a key is another key");

    // "\" separates as "/" does.
    std::string backslashed(path);
    std::replace(backslashed.begin(), backslashed.end(), '/', '\\');
    if (!backslashed.starts_with("\\\\"))
        fuzz_check(asset_key_of(backslashed) == key, "a path with \\ separators gives another key");
    return 0;
}

}
