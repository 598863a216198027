// Who is calling: local (a page the shell serves itself) or remote (any other page).
#pragma once

#include "settings/authority.h"

#include <string_view>

namespace orbelwick {

// The caller origin of a page URL as the backend reports it. Local exactly when:
//  - the scheme is http or https and the host is the app origin's host
//    ("orbelwick.localhost") or a custom scheme the shell serves followed by the loopback
//    suffix (again "orbelwick.localhost"), whatever the port; or
//  - the URL is the Linux app origin: scheme "orbelwick", host "localhost", no port.
// Everything else is remote and carries the URL, including look-alikes such as
// "evil.localhost", "orbelwick.localhost.evil.com", URLs with user information
// ("https://orbelwick.localhost@evil.com") and text that does not parse as a URL.
CallerOrigin caller_origin_of(std::string_view page_url);

}
