// Where a web view may be sent: nowhere on this machine's loopback but the program's own
// origins. Any program listening on loopback (a development server, a printer's or a
// device's service) would otherwise show pages inside the program, whatever they are.
#pragma once

#include <string_view>

namespace orbelwick {

enum class NavigationVerdict {
    Allow,
    Refuse,
};

// Whether a web view or one of its frames may navigate, open a window or follow a
// redirect to `target_url`. Every backend asks this before any such navigation, with the
// exact origin it serves its own pages under as `app_origin` ("orbelwick://localhost" on
// WebKitGTK, "http://orbelwick.localhost" on WebView2) and, when it knows it, the hosted
// application's origin as `hosted_origin` ("https://attendance.orbelwick.com"; only a build
// made for a local stand-in puts it on loopback).
//
// Refused: a URL whose host is loopback ("localhost" and the other loopback names a system's
// hosts file gives, any name ending in ".localhost", 127.0.0.0/8, the unspecified 0.0.0.0/8,
// [::1], [::] and the IPv4-mapped and -compatible forms of those, each also with a trailing
// dot), unless its origin (scheme, host and port, a default port counting as none) is one
// of the two given; a blob: URL is judged by the URL inside it; text that does not parse as
// an absolute URL, including a URL with user information, is refused too. Everything else
// is allowed. Names that resolve to loopback only through the network (DNS) cannot be told
// here; a page reached that way is still remote to the call pipeline.
NavigationVerdict judge_navigation(
    std::string_view target_url, std::string_view app_origin, std::string_view hosted_origin = {});

// Whether `host` (as a URL's host is written: a domain, dotted IPv4 or bracketed IPv6) names
// this machine's loopback. Case-insensitive; a trailing dot is ignored.
bool is_loopback_host(std::string_view host);

}
