#include "content/policy.h"

#include "base/os_random.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <optional>

namespace orbelwick {

namespace {

bool is_ascii_whitespace(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f'; }

std::string_view trim(std::string_view text)
{
    while (!text.empty() && is_ascii_whitespace(text.front()))
        text.remove_prefix(1);
    while (!text.empty() && is_ascii_whitespace(text.back()))
        text.remove_suffix(1);
    return text;
}

std::vector<std::string_view> split(std::string_view text, char separator)
{
    std::vector<std::string_view> parts;
    std::size_t start = 0;
    for (;;) {
        std::size_t const end = text.find(separator, start);
        parts.push_back(
            text.substr(start, end == std::string_view::npos ? std::string_view::npos : end - start));
        if (end == std::string_view::npos)
            return parts;
        start = end + 1;
    }
}

bool switch_leaves_alone(AssetPolicySwitch const& policy_switch, std::string_view directive)
{
    if (auto const* flag = std::get_if<AssetPolicyFlag>(&policy_switch)) {
        switch (*flag) {
        case AssetPolicyFlag::No:
            return false;
        case AssetPolicyFlag::Yes:
            return true;
        }
        return false;
    }
    auto const& names = std::get<std::vector<std::string>>(policy_switch);
    return std::find(names.begin(), names.end(), directive) != names.end();
}

// Replaces each occurrence of `placeholder` in `page_text`, in order, by a fresh nonce.
std::vector<std::string> replace_placeholders(std::string& page_text, std::string_view placeholder)
{
    std::vector<std::string> nonces;
    std::size_t at = 0;
    while ((at = page_text.find(placeholder, at)) != std::string::npos) {
        std::optional<std::string> nonce = make_nonce();
        if (!nonce)
            break;
        page_text.replace(at, placeholder.size(), *nonce);
        at += nonce->size();
        nonces.push_back(std::move(*nonce));
    }
    return nonces;
}

void add_sources(CspDirectiveMap& map, std::string_view directive, std::string& page_text,
    std::string_view placeholder, std::span<PolicyHash const> hashes, PolicyHashKind kind)
{
    std::vector<std::string> const nonces = replace_placeholders(page_text, placeholder);
    std::vector<std::string_view> kind_hashes;
    for (PolicyHash const& hash : hashes) {
        if (hash.kind == kind)
            kind_hashes.push_back(hash.source);
    }
    if (nonces.empty() && kind_hashes.empty())
        return;

    auto it
        = std::find_if(map.begin(), map.end(), [&](CspDirective const& d) { return d.name == directive; });
    if (it == map.end()) {
        map.push_back({ std::string(directive), {} });
        it = std::prev(map.end());
    }
    std::vector<std::string>& sources = it->sources;
    if (std::find(sources.begin(), sources.end(), "'self'") == sources.end())
        sources.emplace_back("'self'");
    for (std::string const& nonce : nonces)
        sources.push_back("'nonce-" + nonce + "'");
    for (std::string_view source : kind_hashes)
        sources.emplace_back(source);
}

}

CspDirectiveMap directive_map_of(ConfiguredPolicy const& policy)
{
    if (auto const* map = std::get_if<CspDirectiveMap>(&policy))
        return *map;
    CspDirectiveMap map;
    for (std::string_view part : split(std::get<std::string>(policy), ';')) {
        std::vector<std::string> words;
        for (std::string_view word : split(trim(part), ' ')) {
            if (!word.empty())
                words.emplace_back(word);
        }
        if (words.empty())
            continue;
        CspDirective directive { std::move(words.front()),
            { std::make_move_iterator(words.begin() + 1), std::make_move_iterator(words.end()) } };
        auto existing = std::find_if(
            map.begin(), map.end(), [&](CspDirective const& d) { return d.name == directive.name; });
        if (existing != map.end())
            *existing = std::move(directive);
        else
            map.push_back(std::move(directive));
    }
    return map;
}

std::string write_policy(CspDirectiveMap const& map)
{
    std::string text;
    for (CspDirective const& directive : map) {
        if (!text.empty())
            text += "; ";
        text += directive.name;
        for (std::string const& source : directive.sources) {
            text += ' ';
            text += source;
        }
    }
    return text;
}

std::optional<std::string> make_nonce()
{
    std::array<std::uint8_t, 8> bytes {};
    if (!fill_os_random(bytes))
        return std::nullopt;
    std::uint64_t value = 0;
    for (int i = 7; i >= 0; --i)
        value = (value << 8) | bytes[static_cast<std::size_t>(i)];
    return std::to_string(value);
}

std::string apply_policy_steps(std::string& page_text, ConfiguredPolicy const& policy,
    AssetPolicySwitch const& policy_switch, std::span<PolicyHash const> hashes)
{
    CspDirectiveMap map = directive_map_of(policy);
    if (!switch_leaves_alone(policy_switch, "script-src"))
        add_sources(map, "script-src", page_text, script_nonce_placeholder, hashes, PolicyHashKind::Script);
    if (!switch_leaves_alone(policy_switch, "style-src"))
        add_sources(map, "style-src", page_text, style_nonce_placeholder, hashes, PolicyHashKind::Style);
    return write_policy(map);
}

}
