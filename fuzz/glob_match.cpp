#include "fuzz/fuzz_check.h"
#include "fuzz/fuzz_targets.h"
#include "settings/glob.h"

#include <string>

namespace orbelwick::fuzz {

namespace {

// A pattern that matches `label` literally: every character escaped with "\".
std::string escaped(std::string_view label)
{
    std::string pattern;
    for (char c : label) {
        if ((static_cast<unsigned char>(c) & 0xC0) != 0x80)
            pattern += '\\';
        pattern += c;
    }
    return pattern;
}

}

int glob_match(std::uint8_t const* data, std::size_t size)
{
    std::string_view const input = text_of(data, size);
    std::size_t const nul = input.find('\0');
    std::string_view const pattern_text = input.substr(0, nul);
    std::string_view const label
        = nul == std::string_view::npos ? std::string_view {} : input.substr(nul + 1);

    auto const pattern = GlobPattern::compile(pattern_text);
    if (pattern) {
        fuzz_check(pattern->text() == pattern_text, "a compiled pattern forgot its text");
        (void)pattern->matches(label);
        (void)pattern->matches(pattern_text);
    }

    static auto const any_run = GlobPattern::compile("*");
    fuzz_check(any_run.has_value() && any_run->matches(label), "\"*\" does not match a label");

    if (!is_utf8(label))
        return 0;
    // A label written with every character escaped matches that label and nothing longer
    // or shorter; as many "?" as it has characters match it too.
    auto const literal = GlobPattern::compile(escaped(label));
    fuzz_check(literal.has_value(), "an escaped UTF-8 label does not compile");
    fuzz_check(literal->matches(label), "an escaped label does not match itself");
    fuzz_check(!literal->matches(std::string(label) + "x"), "an escaped label matches a longer label");
    if (!label.empty())
        fuzz_check(
            !literal->matches(label.substr(0, label.size() - 1)), "an escaped label matches a shorter one");

    auto const any_one = GlobPattern::compile(std::string(scalar_count(label), '?'));
    fuzz_check(any_one.has_value() && any_one->matches(label), "one \"?\" per character does not match");
    return 0;
}

}
