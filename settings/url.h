// Absolute URLs: a small parser of our own for the few URLs the program holds (the
// development server, proxies, web-view addresses). It follows the WHATWG URL Standard's
// basic URL parser (section 4.4) closely enough for those uses, without a base URL and
// without its error-correcting leniencies.
#pragma once

#include "base/result.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace orbelwick {

struct Url {
    // Lower-case ASCII: a letter, then letters, digits, "+", "-" or ".".
    std::string scheme;
    // True when the URL was written with a "//" authority (always for special schemes).
    // "mailto:x" has none; "orbelwick:///x" has one with an empty host.
    bool has_authority { false };
    // Special schemes: lower-case ASCII domain, dotted-decimal IPv4, or "[...]" IPv6 in its
    // canonical compressed form. Other schemes: the opaque host as written (case kept).
    std::string host;
    // Absent when not written or when it equals the special scheme's default port.
    std::optional<std::uint16_t> port;
    // Percent-encoded; for special schemes it starts with "/" and has no "." or ".." segments.
    std::string path;
    // Percent-encoded text after "?" (without it); absent when there was no "?".
    std::optional<std::string> query;
    // Percent-encoded text after "#" (without it); absent when there was no "#".
    std::optional<std::string> fragment;

    // The URL's text; parse_url(u.to_string()) gives back an equal Url.
    std::string to_string() const;

    // The written port, or else the scheme's default port (if it has one).
    std::optional<std::uint16_t> port_or_default() const;

    bool operator==(Url const&) const = default;
};

// The special schemes of the URL Standard: http, https, ws, wss, ftp, file.
bool is_special_scheme(std::string_view scheme);

// 80 for http and ws, 443 for https and wss, 21 for ftp; absent otherwise.
std::optional<std::uint16_t> default_port(std::string_view scheme);

// Parses an absolute URL. Leading and trailing C0 controls and spaces are dropped and
// tabs and newlines inside are removed, as the URL Standard does. Beyond the standard:
// - special schemes must be followed by exactly two slashes (no "http:example.com"); as in
//   the standard, "\" counts as "/" in them;
// - user information ("user:pass@") is rejected: the program never puts credentials in a URL;
// - a domain must be ASCII (no internationalised domain names).
// Fails with a short description for any text that is not such a URL, including every
// relative reference ("index.html", "/x", "//host"). Safe on arbitrary bytes.
Result<Url> parse_url(std::string_view text);

}
