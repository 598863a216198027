// Web origins (RFC 6454) as text, for telling the hosted application's pages from others.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace orbelwick {

// The serialised origin of `uri` as WebKit writes it ("https://localhost:47823", default
// ports left out), or nothing for a URI without a host (about:, data:, file: and the like).
std::optional<std::string> origin_of_uri(std::string_view uri);

// "https://" and the hosted host of this build, serialised like origin_of_uri().
std::string const& hosted_origin();

// Whether `uri` is an http: or https: URI.
bool is_web_uri(std::string_view uri);

}
