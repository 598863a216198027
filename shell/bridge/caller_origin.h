// Who is calling: local (a page the shell serves itself) or remote (any other page).
#pragma once

#include "settings/authority.h"

#include <cstddef>
#include <span>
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

// What the key a call carried says about the document that sent it.
enum class SendingDocument {
    // A document the shell marked as one of its own pages by giving it the run's key. A
    // backend that tells documents apart gives that key to app-origin documents only; one
    // that cannot gives it to every document and reports each call's own document URL.
    Marked,
    // A document the shell gave the other key: not one of its own pages.
    Unmarked,
};

// The caller origin of a call from `document`, whose top-level URL the backend reports as
// `page_url`. An unmarked document is remote whatever that URL is, since the URL a web
// view shows may already be the target of a navigation while the old document still runs;
// a marked document is local only when its URL is local as well.
CallerOrigin caller_origin_of(SendingDocument document, std::string_view page_url);

// One window of a family: a window and the windows its pages opened. WebKit gives such
// windows one message channel, so a call from the family cannot be told apart by window.
struct FamilyWindow {
    std::string_view label;
    // The URL of the top-level document the window last committed (empty before any).
    std::string_view committed_url;
    // Opened by a page (window.open, a link with a target), not made from the configuration.
    bool opened_by_page { false };
};

// The member of `family` (which holds at least `receiver`) that a call received on
// `family[receiver]`'s channel is judged as: its least trusted member. That is a window
// whose committed document is not local; failing that, a window a page opened (whose label
// no grant names); failing that, the receiver itself.
std::size_t least_trusted_window(std::span<FamilyWindow const> family, std::size_t receiver);

}
