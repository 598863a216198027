#include "base/utf16.h"

#include "base/utf8.h"

#include <cstdint>

namespace orbelwick {
namespace {

template<typename Unit> std::basic_string<Unit> utf16_units_from_utf8(std::string_view utf8)
{
    static_assert(sizeof(Unit) == 2);
    std::basic_string<Unit> out;
    out.reserve(utf8.size());
    std::size_t at = 0;
    while (at < utf8.size()) {
        Utf8Sequence const sequence = decode_utf8(utf8.substr(at));
        at += sequence.length;
        char32_t const code_point = sequence.code_point;
        if (code_point < 0x10000) {
            out.push_back(static_cast<Unit>(code_point));
        } else {
            char32_t const offset = code_point - 0x10000;
            out.push_back(static_cast<Unit>(0xD800 + (offset >> 10)));
            out.push_back(static_cast<Unit>(0xDC00 + (offset & 0x3FF)));
        }
    }
    return out;
}

void append_utf8(std::string& out, char32_t code_point)
{
    if (code_point < 0x80) {
        out.push_back(static_cast<char>(code_point));
    } else if (code_point < 0x800) {
        out.push_back(static_cast<char>(0xC0 | (code_point >> 6)));
        out.push_back(static_cast<char>(0x80 | (code_point & 0x3F)));
    } else if (code_point < 0x10000) {
        out.push_back(static_cast<char>(0xE0 | (code_point >> 12)));
        out.push_back(static_cast<char>(0x80 | ((code_point >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (code_point & 0x3F)));
    } else {
        out.push_back(static_cast<char>(0xF0 | (code_point >> 18)));
        out.push_back(static_cast<char>(0x80 | ((code_point >> 12) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | ((code_point >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (code_point & 0x3F)));
    }
}

template<typename Unit> std::string utf8_from_utf16_units(std::basic_string_view<Unit> utf16)
{
    static_assert(sizeof(Unit) == 2);
    auto const is_high = [](char32_t unit) { return unit >= 0xD800 && unit <= 0xDBFF; };
    auto const is_low = [](char32_t unit) { return unit >= 0xDC00 && unit <= 0xDFFF; };
    std::string out;
    out.reserve(utf16.size());
    for (std::size_t at = 0; at < utf16.size(); ++at) {
        char32_t const unit = static_cast<std::uint16_t>(utf16[at]);
        if (is_high(unit) && at + 1 < utf16.size() && is_low(static_cast<std::uint16_t>(utf16[at + 1]))) {
            char32_t const low = static_cast<std::uint16_t>(utf16[++at]);
            append_utf8(out, 0x10000 + ((unit - 0xD800) << 10) + (low - 0xDC00));
        } else if (is_high(unit) || is_low(unit)) {
            append_utf8(out, replacement_character);
        } else {
            append_utf8(out, unit);
        }
    }
    return out;
}

}

std::u16string utf16_from_utf8(std::string_view utf8) { return utf16_units_from_utf8<char16_t>(utf8); }

std::string utf8_from_utf16(std::u16string_view utf16) { return utf8_from_utf16_units(utf16); }

#ifdef _WIN32
std::wstring wide_from_utf8(std::string_view utf8) { return utf16_units_from_utf8<wchar_t>(utf8); }

std::string utf8_from_wide(std::wstring_view wide) { return utf8_from_utf16_units(wide); }
#endif

}
