// Reading UTF-8, one sequence at a time: the program's one decoder, for every place that
// converts, checks or repairs UTF-8 text.
#pragma once

#include <cstddef>
#include <string_view>

namespace orbelwick {

inline constexpr char32_t replacement_character = 0xFFFD;

struct Utf8Sequence {
    // The scalar value; U+FFFD for an ill-formed sequence.
    char32_t code_point { replacement_character };
    // Its length in bytes; for an ill-formed one its maximal subpart (at least one byte): the
    // lead byte and the continuation bytes that could still have begun a well-formed sequence.
    std::size_t length { 1 };
    bool well_formed { false };
};

// The sequence at the start of `text` (not empty), by the well-formed byte sequences of the
// Unicode Standard's table 3-7 (no overlong forms, no surrogates, nothing above U+10FFFF).
// Replacing each ill-formed one with U+FFFD is the standard's "substitution of maximal
// subparts" (chapter 3.9).
Utf8Sequence decode_utf8(std::string_view text);

}
