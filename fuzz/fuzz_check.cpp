#include "fuzz/fuzz_check.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>

namespace orbelwick::fuzz {

void fuzz_failure(std::string_view what)
{
    std::fprintf(stderr, "fuzz invariant broken: %.*s\n", static_cast<int>(what.size()), what.data());
    std::abort();
}

// RFC 3629: the bit patterns of one to four bytes, then the value each makes, which must be
// in the shortest form, no surrogate and at most U+10FFFF. Written apart from the program's
// decoder (which follows the byte ranges of the Unicode Standard's table 3-7), so that the
// two check each other.
bool is_utf8(std::string_view text)
{
    std::size_t i = 0;
    while (i < text.size()) {
        auto const lead = static_cast<std::uint32_t>(static_cast<unsigned char>(text[i]));
        std::size_t length = 0;
        std::uint32_t value = 0;
        std::uint32_t shortest = 0;
        if (lead >> 7 == 0) {
            length = 1;
            value = lead;
        } else if (lead >> 5 == 0b110) {
            length = 2;
            value = lead & 0x1F;
            shortest = 0x80;
        } else if (lead >> 4 == 0b1110) {
            length = 3;
            value = lead & 0x0F;
            shortest = 0x800;
        } else if (lead >> 3 == 0b11110) {
            length = 4;
            value = lead & 0x07;
            shortest = 0x10000;
        } else {
            return false;
        }
        if (text.size() - i < length)
            return false;
        for (std::size_t k = 1; k < length; ++k) {
            auto const next = static_cast<std::uint32_t>(static_cast<unsigned char>(text[i + k]));
            if (next >> 6 != 0b10)
                return false;
            value = value << 6 | (next & 0x3F);
        }
        if (value < shortest || value > 0x10FFFF || (value >= 0xD800 && value <= 0xDFFF))
            return false;
        i += length;
    }
    return true;
}

std::size_t scalar_count(std::string_view utf8)
{
    std::size_t count = 0;
    for (char c : utf8) {
        if ((static_cast<unsigned char>(c) & 0xC0) != 0x80)
            ++count;
    }
    return count;
}

}
