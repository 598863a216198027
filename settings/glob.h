// Unix shell-style glob patterns for window and web-view labels (and, were there any,
// the page-URL patterns of remote grants).
//
// A pattern is compiled once and then matched many times. It matches a whole label,
// case-sensitively, one character (Unicode scalar of UTF-8 text) at a time:
//
//   *        any run of characters, including none (also "/": labels are not paths)
//   ?        exactly one character
//   [...]    one character of the class: single characters and ranges "a-z";
//            "[!...]" negates; "]" right after "[" or "[!" is a literal; "-" first or
//            last is a literal
//   \c       the character c itself, also inside a class
//   other    itself
//
// A malformed pattern (unclosed "[", reversed range "[z-a]", trailing "\", text that is
// not UTF-8) does not compile: compile() answers an error value naming the fault.
#pragma once

#include "base/result.h"

#include <string>
#include <string_view>
#include <vector>

namespace orbelwick {

class GlobPattern {
public:
    static Result<GlobPattern> compile(std::string_view pattern);

    // True when the whole of `label` matches. Text that is not UTF-8 is matched byte by
    // byte for the bytes that do not decode, so it never matches a literal character.
    bool matches(std::string_view label) const;

    // The pattern as written.
    std::string const& text() const { return m_text; }

private:
    struct Range {
        char32_t first;
        char32_t last;
    };
    enum class ClassSense {
        Include,
        Exclude,
    };
    enum class TokenKind {
        Literal,
        AnyOne,
        AnyRun,
        Class,
    };
    struct Token {
        TokenKind kind;
        char32_t literal { 0 };
        ClassSense sense { ClassSense::Include };
        std::vector<Range> ranges;
    };

    GlobPattern(std::string text, std::vector<Token> tokens);

    bool token_matches_one(Token const& token, char32_t c) const;

    std::string m_text;
    std::vector<Token> m_tokens;
};

}
