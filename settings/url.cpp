// Follows the WHATWG URL Standard: basic URL parser (4.4), host parsing (3.5), IPv4 and
// IPv6 parsers and serializers (3.5, 3.6) and the percent-encode sets (1.3).
#include "settings/url.h"

#include "base/ascii_case.h"

#include <algorithm>
#include <array>
#include <vector>

namespace orbelwick {

namespace {

constexpr bool is_ascii_alpha(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
constexpr bool is_ascii_digit(char c) { return c >= '0' && c <= '9'; }
constexpr bool is_ascii_hex_digit(char c)
{
    return is_ascii_digit(c) || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
}
constexpr unsigned hex_value(char c)
{
    if (is_ascii_digit(c))
        return static_cast<unsigned>(c - '0');
    return static_cast<unsigned>(ascii_lower(c) - 'a' + 10);
}
constexpr bool is_c0_control_or_space(char c) { return static_cast<unsigned char>(c) <= 0x20; }

// Which bytes each part of a URL percent-encodes (URL Standard 1.3).
enum class EncodeSet {
    C0Control,
    Fragment,
    Query,
    SpecialQuery,
    Path,
};

bool in_encode_set(unsigned char b, EncodeSet set)
{
    if (b < 0x20 || b > 0x7E)
        return true;
    switch (set) {
    case EncodeSet::C0Control:
        return false;
    case EncodeSet::Fragment:
        return b == ' ' || b == '"' || b == '<' || b == '>' || b == '`';
    case EncodeSet::Query:
        return b == ' ' || b == '"' || b == '#' || b == '<' || b == '>';
    case EncodeSet::SpecialQuery:
        return b == ' ' || b == '"' || b == '#' || b == '<' || b == '>' || b == '\'';
    case EncodeSet::Path:
        return b == ' ' || b == '"' || b == '#' || b == '<' || b == '>' || b == '?' || b == '^' || b == '`'
            || b == '{' || b == '}';
    }
    return true;
}

std::string percent_encode(std::string_view text, EncodeSet set)
{
    constexpr char digits[] = "0123456789ABCDEF";
    std::string out;
    out.reserve(text.size());
    for (char c : text) {
        auto b = static_cast<unsigned char>(c);
        if (in_encode_set(b, set)) {
            out += '%';
            out += digits[b >> 4];
            out += digits[b & 0xF];
        } else {
            out += c;
        }
    }
    return out;
}

std::string percent_decode(std::string_view text)
{
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '%' && i + 2 < text.size() && is_ascii_hex_digit(text[i + 1])
            && is_ascii_hex_digit(text[i + 2])) {
            out += static_cast<char>(hex_value(text[i + 1]) * 16 + hex_value(text[i + 2]));
            i += 2;
        } else {
            out += text[i];
        }
    }
    return out;
}

bool is_forbidden_host_code_point(char c)
{
    switch (c) {
    case '\0':
    case '\t':
    case '\n':
    case '\r':
    case ' ':
    case '#':
    case '/':
    case ':':
    case '<':
    case '>':
    case '?':
    case '@':
    case '[':
    case '\\':
    case ']':
    case '^':
    case '|':
        return true;
    default:
        return false;
    }
}

bool is_forbidden_domain_code_point(char c)
{
    auto b = static_cast<unsigned char>(c);
    return is_forbidden_host_code_point(c) || b < 0x20 || c == '%' || b == 0x7F;
}

// IPv6 parser (URL Standard 3.5): eight 16-bit pieces, "::" compression, and an
// optional dotted IPv4 tail.
std::optional<std::array<std::uint16_t, 8>> parse_ipv6(std::string_view input)
{
    std::array<std::uint16_t, 8> address {};
    std::size_t piece_index = 0;
    std::optional<std::size_t> compress;
    std::size_t pointer = 0;
    auto at
        = [&](std::size_t i) -> int { return i < input.size() ? static_cast<unsigned char>(input[i]) : -1; };
    auto c = [&] { return at(pointer); };

    if (c() == ':') {
        if (at(pointer + 1) != ':')
            return std::nullopt;
        pointer += 2;
        ++piece_index;
        compress = piece_index;
    }
    while (c() != -1) {
        if (piece_index == 8)
            return std::nullopt;
        if (c() == ':') {
            if (compress)
                return std::nullopt;
            ++pointer;
            ++piece_index;
            compress = piece_index;
            continue;
        }
        unsigned value = 0;
        std::size_t length = 0;
        while (length < 4 && c() != -1 && is_ascii_hex_digit(static_cast<char>(c()))) {
            value = value * 16 + hex_value(static_cast<char>(c()));
            ++pointer;
            ++length;
        }
        if (c() == '.') {
            if (length == 0)
                return std::nullopt;
            pointer -= length;
            if (piece_index > 6)
                return std::nullopt;
            int numbers_seen = 0;
            while (c() != -1) {
                std::optional<unsigned> ipv4_piece;
                if (numbers_seen > 0) {
                    if (c() == '.' && numbers_seen < 4)
                        ++pointer;
                    else
                        return std::nullopt;
                }
                if (c() == -1 || !is_ascii_digit(static_cast<char>(c())))
                    return std::nullopt;
                while (c() != -1 && is_ascii_digit(static_cast<char>(c()))) {
                    unsigned number = static_cast<unsigned>(c() - '0');
                    if (!ipv4_piece)
                        ipv4_piece = number;
                    else if (*ipv4_piece == 0)
                        return std::nullopt;
                    else
                        ipv4_piece = *ipv4_piece * 10 + number;
                    if (*ipv4_piece > 255)
                        return std::nullopt;
                    ++pointer;
                }
                address[piece_index] = static_cast<std::uint16_t>(address[piece_index] * 0x100 + *ipv4_piece);
                ++numbers_seen;
                if (numbers_seen == 2 || numbers_seen == 4)
                    ++piece_index;
            }
            if (numbers_seen != 4)
                return std::nullopt;
            break;
        }
        if (c() == ':') {
            ++pointer;
            if (c() == -1)
                return std::nullopt;
        } else if (c() != -1) {
            return std::nullopt;
        }
        address[piece_index] = static_cast<std::uint16_t>(value);
        ++piece_index;
    }
    if (compress) {
        std::size_t swaps = piece_index - *compress;
        piece_index = 7;
        while (piece_index != 0 && swaps > 0) {
            std::swap(address[piece_index], address[*compress + swaps - 1]);
            --piece_index;
            --swaps;
        }
    } else if (piece_index != 8) {
        return std::nullopt;
    }
    return address;
}

// IPv6 serializer (URL Standard 3.6): lower-case hex, the first longest run of two or
// more zero pieces written as "::".
std::string serialize_ipv6(std::array<std::uint16_t, 8> const& address)
{
    std::optional<std::size_t> compress;
    std::size_t best_length = 1;
    for (std::size_t i = 0; i < 8;) {
        if (address[i] != 0) {
            ++i;
            continue;
        }
        std::size_t j = i;
        while (j < 8 && address[j] == 0)
            ++j;
        if (j - i > best_length) {
            best_length = j - i;
            compress = i;
        }
        i = j;
    }
    constexpr char digits[] = "0123456789abcdef";
    std::string out = "[";
    bool ignore0 = false;
    for (std::size_t i = 0; i < 8; ++i) {
        if (ignore0 && address[i] == 0)
            continue;
        ignore0 = false;
        if (compress == i) {
            out += i == 0 ? "::" : ":";
            ignore0 = true;
            continue;
        }
        std::string piece;
        unsigned v = address[i];
        do {
            piece.insert(piece.begin(), digits[v & 0xF]);
            v >>= 4;
        } while (v != 0);
        out += piece;
        if (i != 7)
            out += ':';
    }
    out += ']';
    return out;
}

// IPv4 number parser (URL Standard 3.5): "0x" prefix hex, a leading "0" octal, else
// decimal. Values above 2^32 are clamped so that the caller rejects them.
std::optional<std::uint64_t> parse_ipv4_number(std::string_view input)
{
    if (input.empty())
        return std::nullopt;
    unsigned radix = 10;
    if (input.size() >= 2 && input[0] == '0' && (input[1] == 'x' || input[1] == 'X')) {
        input.remove_prefix(2);
        radix = 16;
    } else if (input.size() >= 2 && input[0] == '0') {
        input.remove_prefix(1);
        radix = 8;
    }
    std::uint64_t value = 0;
    for (char c : input) {
        unsigned digit = 0;
        if (radix == 16 && is_ascii_hex_digit(c))
            digit = hex_value(c);
        else if (radix == 10 && is_ascii_digit(c))
            digit = hex_value(c);
        else if (radix == 8 && c >= '0' && c <= '7')
            digit = hex_value(c);
        else
            return std::nullopt;
        value = std::min<std::uint64_t>(value * radix + digit, std::uint64_t { 1 } << 33);
    }
    return value;
}

std::vector<std::string_view> split(std::string_view text, char separator)
{
    std::vector<std::string_view> parts;
    std::size_t start = 0;
    while (true) {
        auto end = text.find(separator, start);
        if (end == std::string_view::npos) {
            parts.push_back(text.substr(start));
            return parts;
        }
        parts.push_back(text.substr(start, end - start));
        start = end + 1;
    }
}

// The "ends in a number" checker (URL Standard 3.5).
bool ends_in_a_number(std::string_view domain)
{
    auto parts = split(domain, '.');
    if (parts.back().empty()) {
        if (parts.size() == 1)
            return false;
        parts.pop_back();
    }
    auto last = parts.back();
    if (!last.empty() && std::all_of(last.begin(), last.end(), is_ascii_digit))
        return true;
    return parse_ipv4_number(last).has_value();
}

Result<std::string> parse_ipv4(std::string_view domain)
{
    auto parts = split(domain, '.');
    if (parts.back().empty() && parts.size() > 1)
        parts.pop_back();
    if (parts.size() > 4)
        return Error { "invalid IPv4 address: more than four parts" };
    std::vector<std::uint64_t> numbers;
    for (auto part : parts) {
        auto n = parse_ipv4_number(part);
        if (!n)
            return Error { "invalid IPv4 address: a part is not a number" };
        numbers.push_back(*n);
    }
    for (std::size_t i = 0; i + 1 < numbers.size(); ++i) {
        if (numbers[i] > 255)
            return Error { "invalid IPv4 address: a part is out of range" };
    }
    if (numbers.back() >= (std::uint64_t { 1 } << (8 * (5 - numbers.size()))))
        return Error { "invalid IPv4 address: the last part is out of range" };
    std::uint64_t ipv4 = numbers.back();
    for (std::size_t i = 0; i + 1 < numbers.size(); ++i)
        ipv4 += numbers[i] << (8 * (3 - i));
    std::string out;
    for (int shift = 24; shift >= 0; shift -= 8) {
        out += std::to_string((ipv4 >> shift) & 0xFF);
        if (shift != 0)
            out += '.';
    }
    return out;
}

Result<std::string> parse_bracketed_ipv6(std::string_view input)
{
    if (input.size() < 2 || input.back() != ']')
        return Error { "invalid IPv6 address: missing \"]\"" };
    auto address = parse_ipv6(input.substr(1, input.size() - 2));
    if (!address)
        return Error { "invalid IPv6 address" };
    return serialize_ipv6(*address);
}

// Host parser (URL Standard 3.5) for special schemes, without IDNA: the domain must be ASCII.
Result<std::string> parse_special_host(std::string_view input)
{
    if (!input.empty() && input.front() == '[')
        return parse_bracketed_ipv6(input);
    auto domain = percent_decode(input);
    if (domain.empty())
        return Error { "empty host" };
    for (char c : domain) {
        if (static_cast<unsigned char>(c) > 0x7F)
            return Error { "internationalised domain names are not supported" };
        if (is_forbidden_domain_code_point(c))
            return Error { "forbidden code point in host" };
    }
    domain = ascii_lower(domain);
    if (ends_in_a_number(domain))
        return parse_ipv4(domain);
    return domain;
}

// Opaque-host parser (URL Standard 3.5) for other schemes.
Result<std::string> parse_opaque_host(std::string_view input)
{
    if (!input.empty() && input.front() == '[')
        return parse_bracketed_ipv6(input);
    for (char c : input) {
        if (is_forbidden_host_code_point(c))
            return Error { "forbidden code point in host" };
    }
    return percent_encode(input, EncodeSet::C0Control);
}

bool is_single_dot_segment(std::string_view s)
{
    return s == "." || (s.size() == 3 && s[0] == '%' && s[1] == '2' && ascii_lower(s[2]) == 'e');
}

bool is_double_dot_segment(std::string_view s)
{
    if (s == "..")
        return true;
    std::string lower = ascii_lower(s);
    return lower == ".%2e" || lower == "%2e." || lower == "%2e%2e";
}

// The path state (URL Standard 4.4) for a path that starts with "/": dot segments are
// resolved and each segment is percent-encoded.
std::string parse_hierarchical_path(std::string_view input, bool special)
{
    std::string text(input.substr(1));
    if (special)
        std::replace(text.begin(), text.end(), '\\', '/');
    auto segments_in = split(text, '/');
    std::vector<std::string> segments;
    for (std::size_t i = 0; i < segments_in.size(); ++i) {
        bool is_last = i + 1 == segments_in.size();
        auto segment = segments_in[i];
        if (is_double_dot_segment(segment)) {
            if (!segments.empty())
                segments.pop_back();
            if (is_last)
                segments.emplace_back();
        } else if (is_single_dot_segment(segment)) {
            if (is_last)
                segments.emplace_back();
        } else {
            segments.push_back(percent_encode(segment, EncodeSet::Path));
        }
    }
    std::string path;
    for (auto const& segment : segments) {
        path += '/';
        path += segment;
    }
    return path;
}

std::string_view trim_c0_controls_and_spaces(std::string_view text)
{
    while (!text.empty() && is_c0_control_or_space(text.front()))
        text.remove_prefix(1);
    while (!text.empty() && is_c0_control_or_space(text.back()))
        text.remove_suffix(1);
    return text;
}

}

bool is_special_scheme(std::string_view scheme)
{
    return scheme == "http" || scheme == "https" || scheme == "ws" || scheme == "wss" || scheme == "ftp"
        || scheme == "file";
}

std::optional<std::uint16_t> default_port(std::string_view scheme)
{
    if (scheme == "http" || scheme == "ws")
        return 80;
    if (scheme == "https" || scheme == "wss")
        return 443;
    if (scheme == "ftp")
        return 21;
    return std::nullopt;
}

std::optional<std::uint16_t> Url::port_or_default() const
{
    if (port)
        return port;
    return default_port(scheme);
}

Result<Url> parse_url(std::string_view raw)
{
    std::string input;
    for (char c : trim_c0_controls_and_spaces(raw)) {
        if (c != '\t' && c != '\n' && c != '\r')
            input += c;
    }
    std::string_view rest = input;

    // Scheme.
    auto colon = rest.find(':');
    if (colon == std::string_view::npos || colon == 0 || !is_ascii_alpha(rest[0]))
        return Error { "relative URL without a base" };
    for (std::size_t i = 1; i < colon; ++i) {
        char c = rest[i];
        if (!is_ascii_alpha(c) && !is_ascii_digit(c) && c != '+' && c != '-' && c != '.')
            return Error { "relative URL without a base" };
    }
    Url url;
    url.scheme = ascii_lower(rest.substr(0, colon));
    rest.remove_prefix(colon + 1);
    bool const special = is_special_scheme(url.scheme);
    auto is_slash = [special](char c) { return c == '/' || (special && c == '\\'); };

    // Fragment and query come off the end first: neither may hold the other's marker
    // except that a fragment may contain "?".
    if (auto hash = rest.find('#'); hash != std::string_view::npos) {
        url.fragment = percent_encode(rest.substr(hash + 1), EncodeSet::Fragment);
        rest = rest.substr(0, hash);
    }
    if (auto question = rest.find('?'); question != std::string_view::npos) {
        url.query
            = percent_encode(rest.substr(question + 1), special ? EncodeSet::SpecialQuery : EncodeSet::Query);
        rest = rest.substr(0, question);
    }

    bool const has_authority = rest.size() >= 2 && is_slash(rest[0]) && is_slash(rest[1]);
    if (special && !has_authority)
        return Error { "a \"" + url.scheme + ":\" URL needs \"//\" and a host" };

    if (has_authority) {
        url.has_authority = true;
        rest.remove_prefix(2);
        std::size_t end = 0;
        while (end < rest.size() && !is_slash(rest[end]))
            ++end;
        std::string_view authority = rest.substr(0, end);
        rest.remove_prefix(end);
        if (authority.find('@') != std::string_view::npos)
            return Error { "user information in URLs is not supported" };

        // The port follows the last ":" that is not inside an IPv6 literal.
        std::string_view host_text = authority;
        std::optional<std::string_view> port_text;
        auto bracket = authority.rfind(']');
        auto port_colon = authority.rfind(':');
        if (port_colon != std::string_view::npos
            && (bracket == std::string_view::npos || port_colon > bracket)) {
            host_text = authority.substr(0, port_colon);
            port_text = authority.substr(port_colon + 1);
        }

        if (special) {
            if (url.scheme == "file") {
                if (port_text)
                    return Error { "a \"file:\" URL has no port" };
                if (!host_text.empty()) {
                    auto host = parse_special_host(host_text);
                    if (!host)
                        return host.error();
                    url.host = *host == "localhost" ? std::string() : std::move(*host);
                }
            } else {
                if (host_text.empty())
                    return Error { "empty host" };
                auto host = parse_special_host(host_text);
                if (!host)
                    return host.error();
                url.host = std::move(*host);
            }
        } else {
            auto host = parse_opaque_host(host_text);
            if (!host)
                return host.error();
            url.host = std::move(*host);
        }

        if (port_text && !port_text->empty()) {
            if (url.host.empty())
                return Error { "a port without a host" };
            std::uint32_t port = 0;
            for (char c : *port_text) {
                if (!is_ascii_digit(c))
                    return Error { "invalid port number" };
                port = port * 10 + static_cast<std::uint32_t>(c - '0');
                if (port > 65535)
                    return Error { "port number out of range" };
            }
            if (default_port(url.scheme) != port)
                url.port = static_cast<std::uint16_t>(port);
        }
    }

    if (special) {
        url.path = rest.empty() ? std::string("/") : parse_hierarchical_path(rest, true);
    } else if (!rest.empty() && rest[0] == '/') {
        url.path = parse_hierarchical_path(rest, false);
    } else {
        // An opaque path such as "mailto:x", or the empty path of "orbelwick://localhost".
        url.path = percent_encode(rest, EncodeSet::C0Control);
    }
    return url;
}

std::string Url::to_string() const
{
    std::string out = scheme + ":";
    if (has_authority) {
        out += "//";
        out += host;
        if (port) {
            out += ':';
            out += std::to_string(*port);
        }
    } else if (path.size() >= 2 && path[0] == '/' && path[1] == '/') {
        // Without the "/." a path starting with "//" would read back as an authority.
        out += "/.";
    }
    out += path;
    if (query) {
        out += '?';
        out += *query;
    }
    if (fragment) {
        out += '#';
        out += *fragment;
    }
    return out;
}

}
