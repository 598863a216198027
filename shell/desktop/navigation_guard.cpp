/*
 * Decides whether a page may be opened at an address, refusing loopback and link-local hosts while
 * letting the application's own and hosted origins use loopback. The judgement has two stages.
 * judge_navigation works from the URL text alone, then name_to_resolve hands back a host name
 * whose addresses still have to be looked up, and judge_resolved_addresses judges what the lookup
 * found. Both stages rest on the same small IPv4 and IPv6 readers, which turn text into numbers so
 * that different spellings of one address compare alike. The functions keep no state between
 * calls.
 */
#include "shell/desktop/navigation_guard.h"

#include "base/ascii_case.h"
#include "settings/url.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstdio>
#include <optional>
#include <string>

namespace orbelwick {

namespace {

// Names that hosts files give the loopback addresses (Debian's and others'); any name
// ending in ".localhost" is loopback as well (RFC 6761 section 6.3).
constexpr std::array<std::string_view, 8> loopback_names = {
    "localhost",
    "localhost.localdomain",
    "localhost4",
    "localhost4.localdomain4",
    "localhost6",
    "localhost6.localdomain6",
    "ip6-localhost",
    "ip6-loopback",
};

constexpr std::string_view localhost_suffix = ".localhost";

// A dotted-decimal IPv4 address as URLs write it after parsing ("127.0.0.1").
std::optional<std::array<unsigned, 4>> dotted_ipv4(std::string_view text)
{
    std::array<unsigned, 4> parts {};
    std::size_t part = 0;
    std::size_t digits = 0;
    for (char c : text) {
        if (c == '.') {
            // An empty part ("1..2") or a fourth dot ends the reading here, before `part` could
            // index past the array.
            if (digits == 0 || ++part == parts.size())
                return std::nullopt;
            digits = 0;
            continue;
        }
        if (c < '0' || c > '9' || ++digits > 3)
            return std::nullopt;
        parts[part] = parts[part] * 10 + static_cast<unsigned>(c - '0');
        if (parts[part] > 255)
            return std::nullopt;
    }
    // The last part has no dot after it, so it is checked here: "1.2.3." and "1.2.3" both fail.
    // Leading zeros do pass and are read as decimal; printed_ipv4 is the stricter reader.
    if (digits == 0 || part != parts.size() - 1)
        return std::nullopt;
    return parts;
}

// 127.0.0.0/8 reaches this machine, and so, on common systems, does "this network"
// 0.0.0.0/8.
bool is_loopback_ipv4(std::uint32_t address)
{
    std::uint32_t const first = address >> 24;
    return first == 127 || first == 0;
}

// Knows lower-case digits only, so text must go through ascii_lower before it reaches the IPv6
// readers, as both public callers do.
int hex_digit(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    return -1;
}

// Hex pieces separated by ":" ("1:ab:ffff"), appended to `pieces` from `count` on; the
// empty text has none. False for anything else or beyond eight pieces.
bool read_ipv6_pieces(std::string_view text, std::array<std::uint16_t, 8>& pieces, std::size_t& count)
{
    // Empty text has to succeed because either side of a "::" may be empty, as in "::1" or
    // "fe80::".
    if (text.empty())
        return true;
    std::size_t start = 0;
    while (true) {
        std::size_t const end = std::min(text.find(':', start), text.size());
        std::string_view const piece = text.substr(start, end - start);
        // The count is tested before the write below, so a ninth piece is refused rather than
        // stored. An empty piece means a stray colon, which is also how a second "::" in an
        // address is caught.
        if (piece.empty() || piece.size() > 4 || count == pieces.size())
            return false;
        unsigned value = 0;
        for (char c : piece) {
            int const digit = hex_digit(c);
            if (digit < 0)
                return false;
            value = value * 16 + static_cast<unsigned>(digit);
        }
        pieces[count++] = static_cast<std::uint16_t>(value);
        if (end == text.size())
            return true;
        start = end + 1;
    }
}

// The eight pieces of an IPv6 address in the form URLs write it in (hex pieces, at most
// one "::", no dotted tail), given without its brackets.
std::optional<std::array<std::uint16_t, 8>> ipv6_pieces(std::string_view text)
{
    std::array<std::uint16_t, 8> head {};
    std::array<std::uint16_t, 8> tail {};
    std::size_t head_count = 0;
    std::size_t tail_count = 0;
    std::size_t const gap = text.find("::");
    if (gap == std::string_view::npos) {
        if (!read_ipv6_pieces(text, head, head_count) || head_count != 8)
            return std::nullopt;
        return head;
    }
    // At most seven written pieces may surround the gap, so that "::" stands for at least one zero
    // piece.
    if (!read_ipv6_pieces(text.substr(0, gap), head, head_count)
        || !read_ipv6_pieces(text.substr(gap + 2), tail, tail_count) || head_count + tail_count > 7)
        return std::nullopt;
    std::array<std::uint16_t, 8> pieces {};
    for (std::size_t k = 0; k < head_count; ++k)
        pieces[k] = head[k];
    // The tail is aligned to the end and the gap stays zero: "fe80::1" puts fe80 in piece 0 and 1
    // in piece 8 - 1 + 0 = 7.
    for (std::size_t k = 0; k < tail_count; ++k)
        pieces[8 - tail_count + k] = tail[k];
    return pieces;
}

bool is_loopback_ipv6(std::array<std::uint16_t, 8> const& pieces)
{
    for (std::size_t k = 0; k < 5; ++k) {
        if (pieces[k] != 0)
            return false;
    }
    // The last two pieces hold the embedded IPv4 address: 7f00 and 0001 give 0x7F000001, whose top
    // byte is 127.
    std::uint32_t const low = (std::uint32_t(pieces[6]) << 16) | pieces[7];
    // ::ffff:a.b.c.d (IPv4-mapped) reaches the IPv4 address, and ::a.b.c.d (the old
    // IPv4-compatible form) is read the same way; that also covers :: (unspecified) and
    // ::1 (loopback), which fall in 0.0.0.0/8 when read so.
    if (pieces[5] == 0xFFFF || pieces[5] == 0)
        return is_loopback_ipv4(low);
    return false;
}

// 169.254.0.0/16 and fe80::/10 reach only the machines on this link.
bool is_link_local_ipv4(std::uint32_t address) { return (address >> 16) == 0xA9FE; }

bool is_local_only_ipv6(std::array<std::uint16_t, 8> const& pieces)
{
    // The mask keeps the top ten bits, so first pieces fe80 to febf match.
    if ((pieces[0] & 0xFFC0) == 0xFE80)
        return true;
    std::uint32_t const low = (std::uint32_t(pieces[6]) << 16) | pieces[7];
    bool const ipv4_form = pieces[0] == 0 && pieces[1] == 0 && pieces[2] == 0 && pieces[3] == 0
        && pieces[4] == 0 && (pieces[5] == 0xFFFF || pieces[5] == 0);
    return is_loopback_ipv6(pieces) || (ipv4_form && is_link_local_ipv4(low));
}

std::uint32_t ipv4_value(std::array<unsigned, 4> const& parts)
{
    // Relies on each part being at most 255, which dotted_ipv4 ensures; a larger one would spill
    // into its neighbour.
    return (parts[0] << 24) | (parts[1] << 16) | (parts[2] << 8) | parts[3];
}

// A dotted IPv4 address as resolvers print it: without leading zeros, which some readers take
// for octal.
std::optional<std::array<unsigned, 4>> printed_ipv4(std::string_view text)
{
    auto const parts = dotted_ipv4(text);
    if (!parts)
        return std::nullopt;
    std::string const printed = std::to_string((*parts)[0]) + '.' + std::to_string((*parts)[1]) + '.'
        + std::to_string((*parts)[2]) + '.' + std::to_string((*parts)[3]);
    return printed == text ? parts : std::nullopt;
}

bool same_origin(Url const& url, Url const& origin)
{
    return url.scheme == origin.scheme && url.has_authority && origin.has_authority && url.host == origin.host
        && url.port_or_default() == origin.port_or_default();
}

bool is_origin_of(Url const& url, std::string_view origin_text)
{
    // An origin that is empty or cannot be parsed matches no URL, so it never grants an exception.
    if (origin_text.empty())
        return false;
    auto origin = parse_url(origin_text);
    return origin && same_origin(url, *origin);
}

}

bool is_loopback_host(std::string_view host)
{
    std::string name = ascii_lower(host);
    // A fully qualified name may end in a dot; "localhost." must be matched as "localhost".
    if (name.ends_with('.'))
        name.pop_back();
    if (name.size() > 2 && name.front() == '[' && name.back() == ']') {
        auto const pieces = ipv6_pieces(std::string_view(name).substr(1, name.size() - 2));
        return pieces && is_loopback_ipv6(*pieces);
    }
    if (auto const ipv4 = dotted_ipv4(name))
        return is_loopback_ipv4(ipv4_value(*ipv4));
    for (std::string_view loopback : loopback_names) {
        if (name == loopback)
            return true;
    }
    // The suffix starts with a dot, so "app.localhost" matches and "notlocalhost" does not.
    return name.ends_with(localhost_suffix);
}

NavigationVerdict judge_navigation(
    std::string_view target_url, std::string_view app_origin, std::string_view hosted_origin)
{
    auto url = parse_url(target_url);
    if (!url)
        return NavigationVerdict::Refuse;
    // A blob: URL's document belongs to the origin of the URL inside it.
    if (url->scheme == "blob" && !url->has_authority) {
        auto inner = parse_url(url->path);
        // The inner address is held to the loopback rule, with the same exception for the two
        // known origins.
        if (inner && inner->has_authority && is_loopback_host(inner->host)
            && !is_origin_of(*inner, app_origin) && !is_origin_of(*inner, hosted_origin))
            return NavigationVerdict::Refuse;
        return NavigationVerdict::Allow;
    }
    if (!url->has_authority)
        return NavigationVerdict::Allow;
    std::string_view const host = url->host;
    bool const bracketed = host.size() > 2 && host.front() == '[' && host.back() == ']';
    if ((bracketed || dotted_ipv4(host))
        && is_local_only_address(bracketed ? host.substr(1, host.size() - 2) : host)
        && !is_loopback_host(host))
        return NavigationVerdict::Refuse;
    if (!is_loopback_host(host))
        return NavigationVerdict::Allow;
    if (is_origin_of(*url, app_origin) || is_origin_of(*url, hosted_origin))
        return NavigationVerdict::Allow;
    return NavigationVerdict::Refuse;
}

std::optional<std::string> name_to_resolve(
    std::string_view target_url, std::string_view app_origin, std::string_view hosted_origin)
{
    auto url = parse_url(target_url);
    if (!url || !url->has_authority || (url->scheme != "http" && url->scheme != "https"))
        return std::nullopt;
    std::string_view const host = url->host;
    // Literals need no lookup, and the two known origins are exempt, so they are not refused for
    // resolving to this machine.
    if (host.empty() || host.front() == '[' || dotted_ipv4(host) || is_origin_of(*url, app_origin)
        || is_origin_of(*url, hosted_origin))
        return std::nullopt;
    return std::string(host);
}

bool is_local_only_address(std::string_view text)
{
    // Without a zone, find gives npos and substr keeps the whole text; "fe80::1%eth0" is cut to
    // "fe80::1".
    std::size_t const zone = text.find('%');
    std::string_view const address = text.substr(0, zone);
    if (dotted_ipv4(address)) {
        // A zone belongs to IPv6 addresses only.
        auto const ipv4 = printed_ipv4(address);
        // Doubt counts as local: a dotted address with leading zeros or a zone is reported local
        // without looking at its range.
        return !ipv4 || zone != std::string_view::npos || is_loopback_ipv4(ipv4_value(*ipv4))
            || is_link_local_ipv4(ipv4_value(*ipv4));
    }
    std::string const lower = ascii_lower(address);
    // A dotted tail ("::ffff:127.0.0.1") is read as its two pieces.
    std::string pieces_text = lower;
    if (std::size_t const colon = lower.rfind(':'); colon != std::string::npos) {
        std::string_view const tail_text = std::string_view(lower).substr(colon + 1);
        // A tail with leading zeros has no single reading, so the whole address counts as local.
        if (dotted_ipv4(tail_text) && !printed_ipv4(tail_text))
            return true;
        if (auto const tail = printed_ipv4(tail_text)) {
            std::uint32_t const value = ipv4_value(*tail);
            char buffer[16];
            std::snprintf(buffer, sizeof buffer, "%x:%x", value >> 16, value & 0xFFFF);
            pieces_text = lower.substr(0, colon + 1) + buffer;
        }
    }
    auto const pieces = ipv6_pieces(pieces_text);
    // Text that is no address at all also counts as local, so an unreadable lookup result leads to
    // refusal.
    return !pieces || is_local_only_ipv6(*pieces);
}

NavigationVerdict judge_resolved_addresses(std::span<std::string const> addresses)
{
    // One local address among several is enough to refuse, since the connection might use any of
    // them. An empty list is allowed.
    for (std::string const& address : addresses) {
        if (is_local_only_address(address))
            return NavigationVerdict::Refuse;
    }
    return NavigationVerdict::Allow;
}

}
