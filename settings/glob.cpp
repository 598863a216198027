#include "settings/glob.h"

#include "base/utf8.h"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <utility>

namespace orbelwick {

namespace {

// Characters that fail to decode are given values above the Unicode range, one per byte,
// so they can never equal a decoded character.
constexpr char32_t undecodable_base = 0x110000;

std::vector<char32_t> decode_label(std::string_view label)
{
    std::vector<char32_t> out;
    out.reserve(label.size());
    while (!label.empty()) {
        Utf8Sequence const sequence = decode_utf8(label);
        if (sequence.well_formed) {
            out.push_back(sequence.code_point);
            label.remove_prefix(sequence.length);
        } else {
            out.push_back(undecodable_base + static_cast<std::uint8_t>(label[0]));
            label.remove_prefix(1);
        }
    }
    return out;
}

Error pattern_error(std::string_view pattern, std::string_view what)
{
    return Error { "invalid glob pattern \"" + std::string(pattern) + "\": " + std::string(what) };
}

}

GlobPattern::GlobPattern(std::string text, std::vector<Token> tokens)
    : m_text(std::move(text))
    , m_tokens(std::move(tokens))
{
}

Result<GlobPattern> GlobPattern::compile(std::string_view pattern)
{
    std::vector<char32_t> chars;
    for (std::string_view rest = pattern; !rest.empty();) {
        Utf8Sequence const sequence = decode_utf8(rest);
        if (!sequence.well_formed)
            return pattern_error(pattern, "not UTF-8 text");
        chars.push_back(sequence.code_point);
        rest.remove_prefix(sequence.length);
    }

    std::vector<Token> tokens;
    std::size_t i = 0;
    while (i < chars.size()) {
        char32_t const c = chars[i];
        if (c == U'*') {
            // A run of stars means the same as one.
            if (tokens.empty() || tokens.back().kind != TokenKind::AnyRun)
                tokens.push_back(Token { .kind = TokenKind::AnyRun });
            ++i;
        } else if (c == U'?') {
            tokens.push_back(Token { .kind = TokenKind::AnyOne });
            ++i;
        } else if (c == U'\\') {
            if (i + 1 == chars.size())
                return pattern_error(pattern, "\"\\\" at the end escapes nothing");
            tokens.push_back(Token { .kind = TokenKind::Literal, .literal = chars[i + 1] });
            i += 2;
        } else if (c == U'[') {
            Token token { .kind = TokenKind::Class };
            std::size_t j = i + 1;
            if (j < chars.size() && chars[j] == U'!') {
                token.sense = ClassSense::Exclude;
                ++j;
            }
            bool first = true;
            bool closed = false;
            while (j < chars.size()) {
                char32_t member = chars[j];
                if (member == U']' && !first) {
                    closed = true;
                    ++j;
                    break;
                }
                first = false;
                if (member == U'\\') {
                    if (j + 1 == chars.size())
                        break;
                    member = chars[++j];
                }
                ++j;
                // "a-z": a range, unless the "-" is the last thing before "]".
                if (j + 1 < chars.size() && chars[j] == U'-' && chars[j + 1] != U']') {
                    char32_t last = chars[j + 1];
                    j += 2;
                    if (last == U'\\') {
                        if (j == chars.size())
                            break;
                        last = chars[j++];
                    }
                    if (last < member)
                        return pattern_error(pattern, "range ends before it starts");
                    token.ranges.push_back(Range { member, last });
                } else {
                    token.ranges.push_back(Range { member, member });
                }
            }
            if (!closed)
                return pattern_error(pattern, "\"[\" is never closed");
            tokens.push_back(std::move(token));
            i = j;
        } else {
            tokens.push_back(Token { .kind = TokenKind::Literal, .literal = c });
            ++i;
        }
    }
    return GlobPattern(std::string(pattern), std::move(tokens));
}

bool GlobPattern::token_matches_one(Token const& token, char32_t c) const
{
    switch (token.kind) {
    case TokenKind::Literal:
        return token.literal == c;
    case TokenKind::AnyOne:
        return true;
    case TokenKind::AnyRun:
        return false;
    case TokenKind::Class: {
        bool in_class = false;
        for (auto const& range : token.ranges) {
            if (c >= range.first && c <= range.last) {
                in_class = true;
                break;
            }
        }
        switch (token.sense) {
        case ClassSense::Include:
            return in_class;
        case ClassSense::Exclude:
            return !in_class;
        }
        return false;
    }
    }
    return false;
}

bool GlobPattern::matches(std::string_view label) const
{
    std::vector<char32_t> const text = decode_label(label);

    // Linear matching with one backtrack point: only "*" consumes a variable amount,
    // and retrying from the most recent "*" is enough (an earlier star can never need
    // to take more once a later one has matched).
    std::size_t t = 0;
    std::size_t p = 0;
    std::optional<std::size_t> star_token;
    std::size_t star_text = 0;
    while (t < text.size()) {
        if (p < m_tokens.size() && m_tokens[p].kind == TokenKind::AnyRun) {
            star_token = p++;
            star_text = t;
        } else if (p < m_tokens.size() && token_matches_one(m_tokens[p], text[t])) {
            ++p;
            ++t;
        } else if (star_token) {
            p = *star_token + 1;
            t = ++star_text;
        } else {
            return false;
        }
    }
    while (p < m_tokens.size() && m_tokens[p].kind == TokenKind::AnyRun)
        ++p;
    return p == m_tokens.size();
}

}
