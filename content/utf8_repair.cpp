#include "content/utf8_repair.h"

#include <cstdint>

namespace orbelwick {

namespace {

constexpr std::string_view replacement_character = "\xEF\xBF\xBD";

// The well-formed sequences (Unicode Standard, table 3-7): the lead byte fixes the length and
// the range of the second byte; every further byte is 80..BF.
struct LeadByte {
    std::size_t length;
    std::uint8_t second_low;
    std::uint8_t second_high;
};

LeadByte lead_byte(std::uint8_t b)
{
    if (b >= 0xC2 && b <= 0xDF)
        return { 2, 0x80, 0xBF };
    if (b == 0xE0)
        return { 3, 0xA0, 0xBF };
    if ((b >= 0xE1 && b <= 0xEC) || b == 0xEE || b == 0xEF)
        return { 3, 0x80, 0xBF };
    if (b == 0xED)
        return { 3, 0x80, 0x9F };
    if (b == 0xF0)
        return { 4, 0x90, 0xBF };
    if (b >= 0xF1 && b <= 0xF3)
        return { 4, 0x80, 0xBF };
    if (b == 0xF4)
        return { 4, 0x80, 0x8F };
    return { 0, 0, 0 }; // 80..C1 and F5..FF never start a sequence
}

}

std::string utf8_repair(std::string_view bytes)
{
    std::string text;
    text.reserve(bytes.size());
    std::size_t i = 0;
    while (i < bytes.size()) {
        auto const b = static_cast<std::uint8_t>(bytes[i]);
        if (b < 0x80) {
            text += static_cast<char>(b);
            ++i;
            continue;
        }
        LeadByte const lead = lead_byte(b);
        if (lead.length == 0) {
            text += replacement_character;
            ++i;
            continue;
        }
        // Count how many bytes of the sequence are well formed; a shorter count is the maximal
        // subpart that one U+FFFD replaces.
        std::size_t good = 1;
        while (good < lead.length && i + good < bytes.size()) {
            auto const c = static_cast<std::uint8_t>(bytes[i + good]);
            std::uint8_t const low = good == 1 ? lead.second_low : 0x80;
            std::uint8_t const high = good == 1 ? lead.second_high : 0xBF;
            if (c < low || c > high)
                break;
            ++good;
        }
        if (good == lead.length)
            text.append(bytes.substr(i, good));
        else
            text += replacement_character;
        i += good;
    }
    return text;
}

}
