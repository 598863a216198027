#include "base/utf8.h"

#include <gtest/gtest.h>

#include <string_view>

namespace orbelwick {
namespace {

TEST(Utf8, OneSequenceAtATime)
{
    struct Case {
        std::string_view name;
        std::string_view text;
        char32_t code_point;
        std::size_t length;
        bool well_formed;
    };
    constexpr char32_t bad = replacement_character;
    // clang-format off
    constexpr Case cases[] = {
        { "ASCII, the rest left alone", "ab", U'a', 1, true },
        { "NUL is a character", std::string_view("\0", 1), 0, 1, true },
        { "two bytes", "\xC3\xA9z", 0xE9, 2, true },
        { "three bytes", "\xE2\x80\xAE", 0x202E, 3, true },
        { "four bytes, the highest scalar", "\xF4\x8F\xBF\xBF", 0x10FFFF, 4, true },
        { "a stray continuation byte", "\x80\x80", bad, 1, false },
        { "overlong lead C0", "\xC0\xAF", bad, 1, false },
        { "overlong three-byte: its second byte cannot follow E0", "\xE0\x80\x80", bad, 1, false },
        { "a surrogate", "\xED\xA0\x80", bad, 1, false },
        { "above U+10FFFF", "\xF4\x90\x80\x80", bad, 1, false },
        { "cut short by the end: the maximal subpart", "\xF0\x9F\x98", bad, 3, false },
        { "cut short by another character", "\xE2\x80z", bad, 2, false },
        { "F5 never starts a sequence", "\xF5\x80\x80\x80", bad, 1, false },
    };
    // clang-format on
    for (Case const& c : cases) {
        SCOPED_TRACE(c.name);
        Utf8Sequence const sequence = decode_utf8(c.text);
        EXPECT_EQ(sequence.code_point, c.code_point);
        EXPECT_EQ(sequence.length, c.length);
        EXPECT_EQ(sequence.well_formed, c.well_formed);
    }
}

}
}
