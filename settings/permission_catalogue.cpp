#include "settings/permission_catalogue.h"

#include <algorithm>
#include <span>
#include <utility>

namespace orbelwick {

namespace {

// One manifest as written down: its commands in byte order and the references of its
// default permission set in stored order. The permissions follow from the naming rule.
struct ManifestTable {
    std::string_view key;
    std::span<std::string_view const> commands;
    std::span<std::string_view const> default_references;
};

// clang-format off
constexpr std::string_view core_default[] = {
    "core:path:default", "core:event:default", "core:window:default", "core:webview:default",
    "core:app:default", "core:image:default", "core:resources:default", "core:menu:default",
    "core:tray:default",
};

constexpr std::string_view app_commands[] = {
    "app_hide", "app_show", "bundle_type", "default_window_icon", "fetch_data_store_identifiers",
    "identifier", "morva_version", "name", "register_listener", "remove_data_store", "remove_listener",
    "set_app_theme", "set_dock_visibility", "supports_multiple_windows", "version",
};
constexpr std::string_view app_default[] = {
    "allow-version", "allow-name", "allow-morva-version", "allow-identifier", "allow-bundle-type",
    "allow-register-listener", "allow-remove-listener", "allow-supports-multiple-windows",
};

constexpr std::string_view event_commands[] = { "emit", "emit_to", "listen", "unlisten" };
constexpr std::string_view event_default[] = { "allow-listen", "allow-unlisten", "allow-emit", "allow-emit-to" };

constexpr std::string_view image_commands[] = { "from_bytes", "from_path", "new", "rgba", "size" };
constexpr std::string_view image_default[] = {
    "allow-new", "allow-from-bytes", "allow-from-path", "allow-rgba", "allow-size",
};

constexpr std::string_view menu_commands[] = {
    "append", "create_default", "get", "insert", "is_checked", "is_enabled", "items", "new", "popup",
    "prepend", "remove", "remove_at", "set_accelerator", "set_as_app_menu", "set_as_help_menu_for_nsapp",
    "set_as_window_menu", "set_as_windows_menu_for_nsapp", "set_checked", "set_enabled", "set_icon",
    "set_text", "text",
};
constexpr std::string_view menu_default[] = {
    "allow-new", "allow-append", "allow-prepend", "allow-insert", "allow-remove", "allow-remove-at",
    "allow-items", "allow-get", "allow-popup", "allow-create-default", "allow-set-as-app-menu",
    "allow-set-as-window-menu", "allow-text", "allow-set-text", "allow-is-enabled", "allow-set-enabled",
    "allow-set-accelerator", "allow-set-as-windows-menu-for-nsapp", "allow-set-as-help-menu-for-nsapp",
    "allow-is-checked", "allow-set-checked", "allow-set-icon",
};

constexpr std::string_view path_commands[] = {
    "basename", "dirname", "extname", "is_absolute", "join", "normalize", "resolve", "resolve_directory",
};
constexpr std::string_view path_default[] = {
    "allow-resolve-directory", "allow-resolve", "allow-normalize", "allow-join", "allow-dirname",
    "allow-extname", "allow-basename", "allow-is-absolute",
};

constexpr std::string_view resources_commands[] = { "close" };
constexpr std::string_view resources_default[] = { "allow-close" };

constexpr std::string_view tray_commands[] = {
    "get_by_id", "new", "remove_by_id", "set_icon", "set_icon_as_template", "set_icon_with_as_template",
    "set_menu", "set_show_menu_on_left_click", "set_temp_dir_path", "set_title", "set_tooltip",
    "set_visible",
};
constexpr std::string_view tray_default[] = {
    "allow-new", "allow-get-by-id", "allow-remove-by-id", "allow-set-icon", "allow-set-menu",
    "allow-set-tooltip", "allow-set-title", "allow-set-visible", "allow-set-temp-dir-path",
    "allow-set-icon-as-template", "allow-set-icon-with-as-template", "allow-set-show-menu-on-left-click",
};

constexpr std::string_view webview_commands[] = {
    "clear_all_browsing_data", "create_webview", "create_webview_window", "get_all_webviews",
    "internal_toggle_devtools", "print", "reparent", "set_webview_auto_resize",
    "set_webview_background_color", "set_webview_focus", "set_webview_position", "set_webview_size",
    "set_webview_zoom", "webview_close", "webview_hide", "webview_position", "webview_show", "webview_size",
};
constexpr std::string_view webview_default[] = {
    "allow-get-all-webviews", "allow-webview-position", "allow-webview-size", "allow-internal-toggle-devtools",
};

constexpr std::string_view window_commands[] = {
    "activity_name", "available_monitors", "center", "close", "create", "current_monitor",
    "cursor_position", "destroy", "get_all_windows", "hide", "inner_position", "inner_size",
    "internal_toggle_maximize", "is_always_on_top", "is_closable", "is_decorated", "is_enabled",
    "is_focused", "is_fullscreen", "is_maximizable", "is_maximized", "is_minimizable", "is_minimized",
    "is_resizable", "is_visible", "maximize", "minimize", "monitor_from_point", "outer_position",
    "outer_size", "primary_monitor", "request_user_attention", "scale_factor", "scene_identifier",
    "set_always_on_bottom", "set_always_on_top", "set_background_color", "set_badge_count",
    "set_badge_label", "set_closable", "set_content_protected", "set_cursor_grab", "set_cursor_icon",
    "set_cursor_position", "set_cursor_visible", "set_decorations", "set_effects", "set_enabled",
    "set_focus", "set_focusable", "set_fullscreen", "set_icon", "set_ignore_cursor_events",
    "set_max_size", "set_maximizable", "set_min_size", "set_minimizable", "set_overlay_icon",
    "set_position", "set_progress_bar", "set_resizable", "set_shadow", "set_simple_fullscreen",
    "set_size", "set_size_constraints", "set_skip_taskbar", "set_theme", "set_title",
    "set_title_bar_style", "set_visible_on_all_workspaces", "show", "start_dragging",
    "start_resize_dragging", "theme", "title", "toggle_maximize", "unmaximize", "unminimize",
};
constexpr std::string_view window_default[] = {
    "allow-get-all-windows", "allow-scale-factor", "allow-inner-position", "allow-outer-position",
    "allow-inner-size", "allow-outer-size", "allow-is-fullscreen", "allow-is-minimized",
    "allow-is-maximized", "allow-is-focused", "allow-is-decorated", "allow-is-resizable",
    "allow-is-maximizable", "allow-is-minimizable", "allow-is-closable", "allow-is-visible",
    "allow-is-enabled", "allow-title", "allow-current-monitor", "allow-primary-monitor",
    "allow-monitor-from-point", "allow-available-monitors", "allow-cursor-position", "allow-theme",
    "allow-is-always-on-top", "allow-activity-name", "allow-scene-identifier",
    "allow-internal-toggle-maximize",
};

constexpr std::string_view log_commands[] = { "log" };
constexpr std::string_view log_default[] = { "allow-log" };

constexpr ManifestTable manifest_tables[] = {
    { .key = "core",           .commands = {},                 .default_references = core_default },
    { .key = "core:app",       .commands = app_commands,       .default_references = app_default },
    { .key = "core:event",     .commands = event_commands,     .default_references = event_default },
    { .key = "core:image",     .commands = image_commands,     .default_references = image_default },
    { .key = "core:menu",      .commands = menu_commands,      .default_references = menu_default },
    { .key = "core:path",      .commands = path_commands,      .default_references = path_default },
    { .key = "core:resources", .commands = resources_commands, .default_references = resources_default },
    { .key = "core:tray",      .commands = tray_commands,      .default_references = tray_default },
    { .key = "core:webview",   .commands = webview_commands,   .default_references = webview_default },
    { .key = "core:window",    .commands = window_commands,    .default_references = window_default },
    { .key = "log",            .commands = log_commands,       .default_references = log_default },
};
// clang-format on

constexpr std::string_view core_prefix = "core:";
constexpr std::string_view default_set_identifier = "default";

PluginManifest manifest_from_table(ManifestTable const& table)
{
    PluginManifest manifest;
    for (std::string_view command : table.commands) {
        for (PermissionKind kind : { PermissionKind::Allow, PermissionKind::Deny }) {
            Permission permission { .identifier = permission_identifier(kind, command) };
            switch (kind) {
            case PermissionKind::Allow:
                permission.commands_allow.emplace_back(command);
                break;
            case PermissionKind::Deny:
                permission.commands_deny.emplace_back(command);
                break;
            }
            std::string key = permission.identifier;
            manifest.permissions.emplace(std::move(key), std::move(permission));
        }
    }
    PermissionSet defaults { .identifier = std::string(default_set_identifier), .description = {} };
    for (std::string_view reference : table.default_references)
        defaults.permissions.emplace_back(reference);
    manifest.default_permission_set = std::move(defaults);
    return manifest;
}

bool same_reference(PermissionReference const& a, PermissionReference const& b)
{
    return a.manifest_key == b.manifest_key && a.identifier == b.identifier;
}

}

PermissionReference split_reference(std::string_view reference, std::string_view context_manifest)
{
    auto const colon = reference.rfind(':');
    if (colon == std::string_view::npos)
        return { std::string(context_manifest), std::string(reference) };
    return { std::string(reference.substr(0, colon)), std::string(reference.substr(colon + 1)) };
}

std::string_view plugin_name_of(std::string_view manifest_key)
{
    if (manifest_key.starts_with(core_prefix))
        return manifest_key.substr(core_prefix.size());
    return manifest_key;
}

std::string command_key(std::string_view plugin, std::string_view command)
{
    std::string key = "plugin:";
    key += plugin;
    key += '|';
    key += command;
    return key;
}

std::string permission_identifier(PermissionKind kind, std::string_view command)
{
    std::string identifier;
    switch (kind) {
    case PermissionKind::Allow:
        identifier = "allow-";
        break;
    case PermissionKind::Deny:
        identifier = "deny-";
        break;
    }
    for (char c : command)
        identifier += c == '_' ? '-' : c;
    return identifier;
}

PermissionCatalogue PermissionCatalogue::build()
{
    Manifests manifests;
    for (auto const& table : manifest_tables)
        manifests.emplace(std::string(table.key), manifest_from_table(table));
    return PermissionCatalogue(std::move(manifests));
}

PermissionCatalogue::PermissionCatalogue(Manifests manifests)
    : m_manifests(std::move(manifests))
{
}

PluginManifest const* PermissionCatalogue::manifest(std::string_view manifest_key) const
{
    auto it = m_manifests.find(manifest_key);
    return it == m_manifests.end() ? nullptr : &it->second;
}

Permission const* PermissionCatalogue::permission(
    std::string_view manifest_key, std::string_view identifier) const
{
    PluginManifest const* found = manifest(manifest_key);
    if (!found)
        return nullptr;
    auto it = found->permissions.find(identifier);
    return it == found->permissions.end() ? nullptr : &it->second;
}

std::size_t PermissionCatalogue::permission_count() const
{
    std::size_t count = 0;
    for (auto const& [key, manifest] : m_manifests)
        count += manifest.permissions.size();
    return count;
}

std::size_t PermissionCatalogue::command_count() const
{
    std::size_t count = 0;
    for (auto const& [key, manifest] : m_manifests) {
        std::set<std::string_view> commands;
        for (auto const& [identifier, permission] : manifest.permissions) {
            commands.insert(permission.commands_allow.begin(), permission.commands_allow.end());
            commands.insert(permission.commands_deny.begin(), permission.commands_deny.end());
        }
        count += commands.size();
    }
    return count;
}

Result<ExpandedCommands> PermissionCatalogue::expand(
    std::string_view reference, std::string_view context_manifest) const
{
    ExpandedCommands out;
    std::vector<PermissionReference> open_sets;
    auto expanded = expand_into(split_reference(reference, context_manifest), out, open_sets);
    if (!expanded)
        return expanded.error();
    return out;
}

Result<void> PermissionCatalogue::expand_into(PermissionReference const& reference, ExpandedCommands& out,
    std::vector<PermissionReference>& open_sets) const
{
    auto const* manifest_found = manifest(reference.manifest_key);
    if (!manifest_found)
        return Error { "unknown manifest \"" + reference.manifest_key + "\" in permission reference \""
            + reference.manifest_key + ":" + reference.identifier + "\"" };

    if (auto const* permission_found = this->permission(reference.manifest_key, reference.identifier)) {
        std::string_view const plugin = plugin_name_of(reference.manifest_key);
        for (auto const& command : permission_found->commands_allow)
            out.allowed.insert(command_key(plugin, command));
        for (auto const& command : permission_found->commands_deny)
            out.denied.insert(command_key(plugin, command));
        return {};
    }

    PermissionSet const* set = nullptr;
    if (reference.identifier == default_set_identifier && manifest_found->default_permission_set)
        set = &*manifest_found->default_permission_set;
    else if (auto it = manifest_found->permission_sets.find(reference.identifier);
             it != manifest_found->permission_sets.end())
        set = &it->second;
    if (!set)
        return Error { "unknown permission \"" + reference.identifier + "\" in manifest \""
            + reference.manifest_key + "\"" };

    auto const is_open = [&](PermissionReference const& r) { return same_reference(r, reference); };
    if (std::any_of(open_sets.begin(), open_sets.end(), is_open))
        return Error { "permission set \"" + reference.manifest_key + ":" + reference.identifier
            + "\" refers to itself" };
    open_sets.push_back(reference);
    for (auto const& member : set->permissions) {
        auto expanded = expand_into(split_reference(member, reference.manifest_key), out, open_sets);
        if (!expanded)
            return expanded;
    }
    open_sets.pop_back();
    return {};
}

}
