// Reading bytes as UTF-8 text with each invalid sequence replaced by U+FFFD.
#pragma once

#include <span>
#include <string>
#include <string_view>

namespace orbelwick {

// `bytes` as well-formed UTF-8: every ill-formed sequence is replaced by U+FFFD following the
// Unicode Standard's "substitution of maximal subparts" (chapter 3.9, U+FFFD Substitution of
// Maximal Subparts). Well-formed input comes back unchanged, byte for byte.
std::string utf8_repair(std::string_view bytes);

}
