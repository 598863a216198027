// The request path of an app-origin request: what the asset server probes the table with.
#pragma once

#include <string>
#include <string_view>

namespace orbelwick {

// The request path of `request_url` for a server registered with `origin`:
//  1. the URL is cut at its first "?" or "#";
//  2. the raw path is what follows `origin` (empty when the URL does not begin with `origin`
//     or is `origin` alone);
//  3. one trailing "/" is removed;
//  4. it is percent-decoded ("%" and two hex digits become that byte; any other "%" stays) and
//     read as UTF-8 with invalid sequences replaced by U+FFFD;
//  5. one leading "/" is removed; an empty result becomes "index.html".
std::string request_path_of(std::string_view request_url, std::string_view origin);

// Step 4's percent-decoding alone, before the UTF-8 repair.
std::string percent_decode(std::string_view text);

}
