#include "settings/authority.h"

#include <algorithm>
#include <utility>

namespace orbelwick {

namespace {

// The grant of this program: the default permission set of manifest "core", for the
// window labelled "main", for pages the shell serves itself.
constexpr std::string_view granted_reference = "core:default";
constexpr std::string_view granted_window = "main";

bool origin_matches(GrantOrigin const& origin, CallerOrigin const& caller)
{
    switch (caller.kind()) {
    case OriginKind::Local:
        return std::holds_alternative<LocalGrantOrigin>(origin);
    case OriginKind::Remote:
        if (auto const* remote = std::get_if<RemoteGrantOrigin>(&origin))
            return remote->url_pattern.matches(caller.page_url());
        return false;
    }
    return false;
}

bool any_matches(std::vector<GlobPattern> const& patterns, std::string_view label)
{
    return std::any_of(
        patterns.begin(), patterns.end(), [&](GlobPattern const& p) { return p.matches(label); });
}

}

OriginKind origin_kind_of(GrantOrigin const& origin)
{
    return std::holds_alternative<LocalGrantOrigin>(origin) ? OriginKind::Local : OriginKind::Remote;
}

Authority::Authority(PermissionCatalogue catalogue, CommandTable allowed, CommandTable denied,
    ScopeTable command_scopes, ScopeTable global_scopes, AppPermissions app_permissions)
    : m_catalogue(std::move(catalogue))
    , m_allowed(std::move(allowed))
    , m_denied(std::move(denied))
    , m_command_scopes(std::move(command_scopes))
    , m_global_scopes(std::move(global_scopes))
    , m_app_permissions(app_permissions)
{
}

std::optional<std::vector<CommandGrant>> Authority::resolve_locked(std::string_view command_key,
    std::string_view window_label, std::string_view webview_label, CallerOrigin const& caller) const
{
    if (auto denied = m_denied.find(command_key); denied != m_denied.end()) {
        for (auto const& grant : denied->second) {
            if (origin_matches(grant.origin, caller))
                return std::nullopt;
        }
    }

    auto allowed = m_allowed.find(command_key);
    if (allowed == m_allowed.end())
        return std::nullopt;
    std::vector<CommandGrant> admitted;
    for (auto const& grant : allowed->second) {
        if (!origin_matches(grant.origin, caller))
            continue;
        if (any_matches(grant.webviews, webview_label) || any_matches(grant.windows, window_label))
            admitted.push_back(grant);
    }
    if (admitted.empty())
        return std::nullopt;
    return admitted;
}

std::optional<std::vector<CommandGrant>> Authority::resolve_access(std::string_view command_key,
    std::string_view window_label, std::string_view webview_label, CallerOrigin const& caller) const
{
    std::lock_guard lock(m_mutex);
    return resolve_locked(command_key, window_label, webview_label, caller);
}

AccessResolution Authority::resolve_call(std::string_view command_key, std::string_view window_label,
    std::string_view webview_label, CallerOrigin const& caller) const
{
    std::lock_guard lock(m_mutex);
    return AccessResolution {
        .grants = resolve_locked(command_key, window_label, webview_label, caller),
        .app_permissions = m_app_permissions,
    };
}

AppPermissions Authority::app_permissions() const
{
    std::lock_guard lock(m_mutex);
    return m_app_permissions;
}

Result<std::unique_ptr<Authority>> build_authority()
{
    PermissionCatalogue catalogue = PermissionCatalogue::build();

    auto expanded = catalogue.expand(granted_reference);
    if (!expanded)
        return Error { "cannot expand \"" + std::string(granted_reference)
            + "\": " + expanded.error().message };

    auto window_pattern = GlobPattern::compile(granted_window);
    if (!window_pattern)
        return window_pattern.error();

    CommandGrant const grant {
        .origin = LocalGrantOrigin {},
        .windows = { *window_pattern },
        .webviews = {},
        .scope_id = std::nullopt,
    };
    auto table_of = [&](std::set<std::string> const& keys) {
        CommandTable table;
        for (auto const& key : keys)
            table.emplace(key, std::vector<CommandGrant> { grant });
        return table;
    };
    CommandTable allowed = table_of(expanded->allowed);
    CommandTable denied = table_of(expanded->denied);

    return std::make_unique<Authority>(std::move(catalogue), std::move(allowed), std::move(denied),
        ScopeTable {}, ScopeTable {}, AppPermissions::Off);
}

}
