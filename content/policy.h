// The content security policy steps of the app-origin server: nonces for the page's
// placeholders and the policy header.
#pragma once

#include "content/asset_table.h"

#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace orbelwick {

// The words page authors write where the server puts a fresh nonce, e.g.
// <script nonce="__ORBELWICK_SCRIPT_NONCE__">.
inline constexpr std::string_view script_nonce_placeholder = "__ORBELWICK_SCRIPT_NONCE__";
inline constexpr std::string_view style_nonce_placeholder = "__ORBELWICK_STYLE_NONCE__";

struct CspDirective {
    std::string name;
    std::vector<std::string> sources;

    friend bool operator==(CspDirective const&, CspDirective const&) = default;
};

// Directives in the order they are written out.
using CspDirectiveMap = std::vector<CspDirective>;

// A policy as configured: its text ("default-src 'self'; img-src *") or a directive map.
using ConfiguredPolicy = std::variant<std::string, CspDirectiveMap>;

enum class AssetPolicyFlag {
    // The server adds nonces and hashes to the configured policy.
    No,
    // The server leaves the configured policy as it is.
    Yes,
};

// The flag, or the directive names whose sources the server must leave alone.
using AssetPolicySwitch = std::variant<AssetPolicyFlag, std::vector<std::string>>;

// The policy as a directive map. A text is split at ";"; each part is trimmed of ASCII
// whitespace and split at spaces; the first word names the directive, the rest are its sources;
// a later directive of the same name replaces the earlier one in its place. Empty parts and
// empty words (from ";;" or doubled spaces) are skipped. A map is taken unchanged.
CspDirectiveMap directive_map_of(ConfiguredPolicy const& policy);

// The header text: each directive as its name and its sources separated by single spaces (the
// name alone when it has no sources), directives joined by "; ".
std::string write_policy(CspDirectiveMap const& map);

// A fresh nonce: 8 bytes of the operating system's random source read as a little-endian
// unsigned 64-bit number, in decimal; nullopt when the random source fails.
std::optional<std::string> make_nonce();

// Runs the policy steps on `page_text` (an HTML page) and gives the policy header text.
// For "script-src" (script placeholder, script hashes) and then "style-src" (style placeholder,
// style hashes), unless `policy_switch` is Yes or names the directive: every placeholder in the
// page is replaced, in order, by a fresh nonce; when a nonce was made or a hash of that kind
// applies, the directive (added empty when missing) gets "'self'" unless it already holds it,
// then "'nonce-N'" per nonce in order, then the hashes' sources in order. Should the random
// source fail, the remaining placeholders stay as they are and get no nonce in the policy, so
// the policy never allows a predictable nonce.
std::string apply_policy_steps(std::string& page_text, ConfiguredPolicy const& policy,
    AssetPolicySwitch const& policy_switch, std::span<PolicyHash const> hashes);

}
