// The permission catalogue: for each group of host commands that pages can reach, one
// permission that allows and one that denies each command, and the group's default
// permission set. Grants are written in this vocabulary; the authority expands them over
// the catalogue once, at start, and the check of a call never reads the catalogue.
#pragma once

#include "base/result.h"

#include <nlohmann/json.hpp>

#include <cstddef>
#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

namespace orbelwick {

// One permission. In this catalogue a permission allows one command or denies one; the
// optional fields stay empty and nothing in the program reads them.
struct Permission {
    std::string identifier;
    std::vector<std::string> commands_allow;
    std::vector<std::string> commands_deny;
    std::optional<std::string> description;
    std::optional<std::uint32_t> version;
    std::vector<nlohmann::json> scope_allow;
    std::vector<nlohmann::json> scope_deny;
    std::optional<std::vector<std::string>> platforms;
};

// A named list of permission references. A reference is either the bare identifier of a
// permission or set of the manifest that holds this set ("allow-title"), or a manifest
// key, ":" and an identifier ("core:window:default"), split at the last colon.
struct PermissionSet {
    std::string identifier;
    std::string description;
    std::vector<std::string> permissions;
};

struct PluginManifest {
    std::optional<PermissionSet> default_permission_set;
    // Byte order of the identifier.
    std::map<std::string, Permission, std::less<>> permissions;
    std::map<std::string, PermissionSet, std::less<>> permission_sets;
    std::optional<nlohmann::json> global_scope_schema;
};

// What a reference stands for: command keys ("plugin:menu|new"), in byte order.
struct ExpandedCommands {
    std::set<std::string> allowed;
    std::set<std::string> denied;
};

// A reference split into the manifest it names and the identifier inside that manifest.
struct PermissionReference {
    std::string manifest_key;
    std::string identifier;
};

// Splits `reference` at its last colon; a reference without a colon names
// `context_manifest` (the manifest whose set holds it). "core:window:default" gives
// {"core:window", "default"}.
PermissionReference split_reference(std::string_view reference, std::string_view context_manifest);

// The plugin a manifest serves: the key without "core:" for a core group
// ("core:window" -> "window"), otherwise the key itself ("log" -> "log").
std::string_view plugin_name_of(std::string_view manifest_key);

// "plugin:" + plugin + "|" + command.
std::string command_key(std::string_view plugin, std::string_view command);

enum class PermissionKind {
    Allow,
    Deny,
};

// The naming rule: "allow-"/"deny-" and the command name with each "_" written as "-"
// ("set_title" -> "allow-set-title").
std::string permission_identifier(PermissionKind kind, std::string_view command);

class PermissionCatalogue {
public:
    using Manifests = std::map<std::string, PluginManifest, std::less<>>;

    // Builds the program's catalogue from its constant tables: eleven manifests, each
    // command's two permissions made by the naming rule, each manifest's default set.
    static PermissionCatalogue build();

    explicit PermissionCatalogue(Manifests manifests);

    // Null when no manifest has that key.
    PluginManifest const* manifest(std::string_view manifest_key) const;

    // Null when the manifest or the permission is unknown. Permission sets are not
    // permissions: ask manifest() for those.
    Permission const* permission(std::string_view manifest_key, std::string_view identifier) const;

    // The command keys that `reference` allows and denies. A permission contributes its
    // own commands; a permission set the union over its references, each resolved against
    // the manifest it names (a bare identifier against the manifest holding the set).
    // `context_manifest` resolves a bare top-level reference; pass "" for none.
    // Fails on an unknown manifest or identifier and on a set that refers to itself.
    Result<ExpandedCommands> expand(std::string_view reference, std::string_view context_manifest = {}) const;

    Manifests const& manifests() const { return m_manifests; }
    std::size_t manifest_count() const { return m_manifests.size(); }
    std::size_t permission_count() const;
    // Commands named by the manifests' permissions (each once per manifest).
    std::size_t command_count() const;

private:
    Result<void> expand_into(PermissionReference const& reference, ExpandedCommands& out,
        std::vector<PermissionReference>& open_sets) const;

    Manifests m_manifests;
};

}
