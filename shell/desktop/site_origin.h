// Web origins (RFC 6454) of http and https URLs as text, for telling the hosted
// application's pages from others without a web engine at hand.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace orbelwick {

// "scheme://host" with ":port" only when the port is not the scheme's default, the way
// browsers serialise an origin (RFC 6454 section 6.2); nullopt for anything but an http or
// https URL with a host.
std::optional<std::string> web_origin_of(std::string_view url);

// The origin of the hosted application at `hosted_host` ("attendance.orbelwick.com", or
// with ":port"): always https.
std::string hosted_origin_of(std::string_view hosted_host);

}
