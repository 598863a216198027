#include "fuzz/fuzz_check.h"
#include "fuzz/fuzz_targets.h"
#include "shell/desktop/navigation_guard.h"

#include <arpa/inet.h>

#include <algorithm>
#include <array>
#include <cstring>
#include <optional>
#include <string>

namespace orbelwick::fuzz {

namespace {

// What the C library's own reading of an address says about it: loopback, unspecified or
// link-local, IPv4 or IPv6 (mapped and compatible IPv4 forms included); nullopt when it reads
// no address at all.
std::optional<bool> local_only_by_libc(std::string const& text)
{
    in_addr v4 {};
    if (inet_pton(AF_INET, text.c_str(), &v4) == 1) {
        std::uint32_t const address = ntohl(v4.s_addr);
        return (address >> 24) == 127 || (address >> 24) == 0 || (address >> 16) == 0xA9FE;
    }
    std::string const without_zone = text.substr(0, text.find('%'));
    in6_addr v6 {};
    if (inet_pton(AF_INET6, without_zone.c_str(), &v6) != 1)
        return std::nullopt;
    std::array<unsigned char, 16> bytes {};
    std::memcpy(bytes.data(), &v6, bytes.size());
    if (bytes[0] == 0xFE && (bytes[1] & 0xC0) == 0x80)
        return true;
    bool const low_zero
        = std::all_of(bytes.begin(), bytes.begin() + 10, [](unsigned char b) { return b == 0; });
    bool const mapped = low_zero && bytes[10] == 0xFF && bytes[11] == 0xFF;
    bool const compatible = low_zero && bytes[10] == 0 && bytes[11] == 0;
    if (!mapped && !compatible)
        return false;
    return bytes[12] == 127 || bytes[12] == 0 || (bytes[12] == 169 && bytes[13] == 254);
}

}

// Text of an address as a resolver might print it -> is_local_only_address(). Whatever the C
// library reads as an address of this machine or its link is judged so; text it cannot read
// at all is judged local only as well (refused rather than let through).
int resolved_address(std::uint8_t const* data, std::size_t size)
{
    std::string const text(text_of(data, size));
    if (text.find('\0') != std::string::npos)
        return 0;
    bool const judged = is_local_only_address(text);
    std::optional<bool> const libc = local_only_by_libc(text);
    if (!libc)
        fuzz_check(judged, "text that is no address was let through");
    else if (*libc)
        fuzz_check(judged, "an address of this machine or its link was let through");
    return 0;
}

}
