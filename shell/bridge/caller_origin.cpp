#include "shell/bridge/caller_origin.h"

#include "content/app_origin.h"
#include "settings/url.h"

#include <array>
#include <string>

namespace orbelwick {

namespace {

// The custom schemes whose "<scheme>.localhost" hosts the shell serves.
constexpr std::array<std::string_view, 1> served_custom_schemes = { app_scheme };

// The host of the Linux app origin "orbelwick://localhost".
constexpr std::string_view linux_app_origin_host = "localhost";

bool is_served_host(std::string_view host)
{
    // The app origin's host: the app scheme followed by the loopback suffix.
    std::string const app_origin_host = std::string(app_scheme) + std::string(loopback_suffix);
    if (host == app_origin_host)
        return true;
    for (std::string_view scheme : served_custom_schemes) {
        if (host.size() == scheme.size() + loopback_suffix.size() && host.starts_with(scheme)
            && host.ends_with(loopback_suffix))
            return true;
    }
    return false;
}

}

CallerOrigin caller_origin_of(std::string_view page_url)
{
    // parse_url() lower-cases scheme and host of http(s) URLs and refuses user
    // information, so a URL that hides another host behind "@" never parses.
    auto url = parse_url(page_url);
    if (!url)
        return CallerOrigin::remote(std::string(page_url));

    if ((url->scheme == "http" || url->scheme == "https") && is_served_host(url->host))
        return CallerOrigin::local();

    if (url->scheme == app_scheme && url->has_authority && url->host == linux_app_origin_host && !url->port)
        return CallerOrigin::local();

    return CallerOrigin::remote(std::string(page_url));
}

CallerOrigin caller_origin_of(SendingDocument document, std::string_view page_url)
{
    switch (document) {
    case SendingDocument::Marked:
        return caller_origin_of(page_url);
    case SendingDocument::Unmarked:
        break;
    }
    return CallerOrigin::remote(std::string(page_url));
}

std::size_t least_trusted_window(std::span<FamilyWindow const> family, std::size_t receiver)
{
    for (std::size_t i = 0; i < family.size(); ++i) {
        if (caller_origin_of(family[i].committed_url).kind() == OriginKind::Remote)
            return i;
    }
    for (std::size_t i = 0; i < family.size(); ++i) {
        if (family[i].opened_by_page)
            return i;
    }
    return receiver;
}

}
