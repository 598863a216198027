#include "settings/glob.h"

#include <gtest/gtest.h>

#include <string_view>

namespace orbelwick {
namespace {

struct MatchCase {
    std::string_view pattern;
    std::string_view label;
    bool matches;
};

// clang-format off
constexpr MatchCase match_cases[] = {
    // Literals: whole label, case-sensitive.
    { "main", "main", true },
    { "main", "Main", false },
    { "main", "MAIN", false },
    { "main", "main ", false },
    { "main", " main", false },
    { "main", "mai", false },
    { "main", "main2", false },
    { "main", "", false },
    { "", "", true },
    { "", "a", false },
    // "*": any run, also none and also "/".
    { "*", "", true },
    { "*", "anything/at:all", true },
    { "main*", "main", true },
    { "main*", "main-2", true },
    { "main*", "mai", false },
    { "*-tool", "paint-tool", true },
    { "*-tool", "paint-tools", false },
    { "a*b*c", "abc", true },
    { "a*b*c", "axxbyyc", true },
    { "a*b*c", "axxbyy", false },
    { "a*b*c", "acb", false },
    { "a**b", "ab", true },
    { "*a*a*a*a*b", "aaaaaaaaaaaaaaaaaaaaaaaaaaaaaa", false },
    // "?": exactly one character (a UTF-8 character counts as one).
    { "?", "a", true },
    { "?", "", false },
    { "?", "ab", false },
    { "win?", "win1", true },
    { "win?", "win", false },
    { "?", "\xC3\xA9", true },
    { "??", "\xC3\xA9", false },
    // Classes, ranges, negation.
    { "[abc]", "b", true },
    { "[abc]", "d", false },
    { "[abc]", "", false },
    { "w[0-9]", "w7", true },
    { "w[0-9]", "wa", false },
    { "[a-cx-z]", "y", true },
    { "[a-cx-z]", "m", false },
    { "[!0-9]", "a", true },
    { "[!0-9]", "5", false },
    { "[!a]", "", false },
    { "[]]", "]", true },
    { "[]a]", "a", true },
    { "[!]]", "]", false },
    { "[!]]", "x", true },
    { "[a-]", "-", true },
    { "[-a]", "-", true },
    { "[a-]", "b", false },
    { "[^a]", "^", true },
    { "[^a]", "b", false },
    { "[\xC3\xA9]", "\xC3\xA9", true },
    { "[\\]]", "]", true },
    { "[a\\-z]", "b", false },
    { "[a\\-z]", "-", true },
    // Backslash escapes.
    { "\\*", "*", true },
    { "\\*", "a", false },
    { "\\?", "?", true },
    { "\\?", "x", false },
    { "\\[x]", "[x]", true },
    { "a\\\\b", "a\\b", true },
    { "\\m", "m", true },
    // Brackets that are not special where they stand.
    { "]", "]", true },
    { "a]", "a]", true },
    // Labels that are not UTF-8 never match a literal character.
    { "?", "\xFF", true },
    { "\xC3\xBF", "\xFF", false },
};
// clang-format on

TEST(GlobTest, MatchesWholeLabelsByShellRules)
{
    for (auto const& c : match_cases) {
        auto pattern = GlobPattern::compile(c.pattern);
        ASSERT_TRUE(pattern.has_value()) << "pattern \"" << c.pattern << "\": " << pattern.error().message;
        EXPECT_EQ(pattern->matches(c.label), c.matches)
            << "pattern \"" << c.pattern << "\" label \"" << c.label << "\"";
    }
}

TEST(GlobTest, MalformedPatternsAreErrorValues)
{
    constexpr std::string_view malformed[] = {
        "[",
        "[abc",
        "main[",
        "[!",
        "[]",
        "[!]",
        "[a-",
        "[z-a]",
        "\\",
        "main\\",
        "[\\",
        "[a\\",
        "\xFF",
        "\xC3",
    };
    for (std::string_view text : malformed) {
        auto pattern = GlobPattern::compile(text);
        ASSERT_FALSE(pattern.has_value()) << "pattern \"" << text << "\" compiled";
        EXPECT_NE(pattern.error().message.find("invalid glob pattern"), std::string::npos);
    }
}

TEST(GlobTest, KeepsItsText)
{
    auto pattern = GlobPattern::compile("w[0-9]*");
    ASSERT_TRUE(pattern.has_value());
    EXPECT_EQ(pattern->text(), "w[0-9]*");
}

}
}
