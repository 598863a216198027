// Where a web view may be sent: nowhere on this machine's loopback but the program's own
// origins. Any program listening on loopback (a development server, a printer's or a
// device's service) would otherwise show pages inside the program, whatever they are.
#pragma once

#include <optional>
#include <span>
#include <string>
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
// is allowed, but for link-local addresses written out (169.254.0.0/16, [fe80::]/10). Where a
// name other than those leads is judged by judge_resolved_addresses() once the backend has
// resolved name_to_resolve().
NavigationVerdict judge_navigation(
    std::string_view target_url, std::string_view app_origin, std::string_view hosted_origin = {});

// The name a backend resolves before it lets a navigation (or a frame's load, a redirect, a
// new window, a hand-off to the user's browser) to `target_url` go on: the host of an http
// or https URL when it is a name, not an address, and its origin is neither of the two
// given; nullopt when there is nothing to resolve. Ask only for a URL judge_navigation()
// allows.
std::optional<std::string> name_to_resolve(
    std::string_view target_url, std::string_view app_origin, std::string_view hosted_origin = {});

// Whether the address `text` (dotted IPv4, or IPv6 as resolvers print it, with no brackets and
// perhaps a "%zone") reaches only this machine or its link: loopback (127.0.0.0/8, ::1),
// unspecified (0.0.0.0/8, ::), link-local (169.254.0.0/16, fe80::/10), and the IPv4-mapped
// and -compatible forms of those. Text that is no address counts as such.
bool is_local_only_address(std::string_view text);

// The verdict on a name that resolved to `addresses`: refused when any of them is local only
// (a later answer that changes, as in DNS rebinding, is judged again at the next navigation).
// A name that resolved to nothing is allowed: the engine's own lookup fails as well, or a
// proxy resolves it.
NavigationVerdict judge_resolved_addresses(std::span<std::string const> addresses);

// Whether `host` (as a URL's host is written: a domain, dotted IPv4 or bracketed IPv6) names
// this machine's loopback. Case-insensitive; a trailing dot is ignored.
bool is_loopback_host(std::string_view host);

}
