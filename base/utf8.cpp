#include "base/utf8.h"

#include <cstdint>

namespace orbelwick {

Utf8Sequence decode_utf8(std::string_view text)
{
    auto const byte = [&](std::size_t index) { return static_cast<std::uint8_t>(text[index]); };
    std::uint8_t const lead = byte(0);
    if (lead < 0x80)
        return Utf8Sequence { .code_point = lead, .length = 1, .well_formed = true };

    std::size_t length = 0;
    std::uint8_t second_low = 0x80;
    std::uint8_t second_high = 0xBF;
    char32_t value = 0;
    if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2;
        value = lead & 0x1F;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3;
        value = lead & 0x0F;
        if (lead == 0xE0)
            second_low = 0xA0; // no overlong forms
        else if (lead == 0xED)
            second_high = 0x9F; // no surrogates
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4;
        value = lead & 0x07;
        if (lead == 0xF0)
            second_low = 0x90; // no overlong forms
        else if (lead == 0xF4)
            second_high = 0x8F; // nothing above U+10FFFF
    } else {
        return Utf8Sequence {}; // a stray continuation byte, C0, C1 or F5..FF
    }

    for (std::size_t at = 1; at < length; ++at) {
        std::uint8_t const low = at == 1 ? second_low : 0x80;
        std::uint8_t const high = at == 1 ? second_high : 0xBF;
        if (at >= text.size() || byte(at) < low || byte(at) > high)
            return Utf8Sequence { .length = at };
        value = (value << 6) | (byte(at) & 0x3F);
    }
    return Utf8Sequence { .code_point = value, .length = length, .well_formed = true };
}

}
