// The permission authority: which host commands pages may call.
//
// Built once at start from constants (build_authority) and then only read. Calls from
// every web view share it behind one lock, held only while a call's access is resolved
// and the app-permissions flag is read; admitted grants leave the authority as copies, so
// a running command never touches the tables.
#pragma once

#include "base/result.h"
#include "settings/glob.h"
#include "settings/permission_catalogue.h"

#include <nlohmann/json.hpp>

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace orbelwick {

enum class OriginKind {
    Local,
    Remote,
};

// Who made a call: a page the shell serves itself (local), or any other page (remote),
// which carries its URL.
class CallerOrigin {
public:
    static CallerOrigin local() { return CallerOrigin(OriginKind::Local, {}); }
    static CallerOrigin remote(std::string page_url)
    {
        return CallerOrigin(OriginKind::Remote, std::move(page_url));
    }

    OriginKind kind() const { return m_kind; }
    // The calling page's URL; empty for a local caller.
    std::string const& page_url() const { return m_page_url; }

private:
    CallerOrigin(OriginKind kind, std::string page_url)
        : m_kind(kind)
        , m_page_url(std::move(page_url))
    {
    }

    OriginKind m_kind;
    std::string m_page_url;
};

// Which callers a grant applies to.
struct LocalGrantOrigin { };
struct RemoteGrantOrigin {
    // Matched as a glob against the whole page URL.
    GlobPattern url_pattern;
};
using GrantOrigin = std::variant<LocalGrantOrigin, RemoteGrantOrigin>;

struct CommandGrant {
    GrantOrigin origin;
    // A grant applies when some window pattern matches the window label or some
    // web-view pattern matches the web-view label (either is enough).
    std::vector<GlobPattern> windows;
    std::vector<GlobPattern> webviews;
    // Entry of the command scopes that the command may read.
    std::optional<std::uint64_t> scope_id;
};

OriginKind origin_kind_of(GrantOrigin const& origin);

// Scope values a command may read, as allow and deny lists of JSON values.
struct ScopeEntry {
    std::vector<nlohmann::json> allow;
    std::vector<nlohmann::json> deny;
};

// Byte order of the command key.
using CommandTable = std::map<std::string, std::vector<CommandGrant>, std::less<>>;
using ScopeTable = std::map<std::uint64_t, ScopeEntry>;

// When On, the check also covers commands that are not plugin commands from local callers.
enum class AppPermissions {
    Off,
    On,
};

// The outcome of resolving one call: the grants that admit it (nullopt: refused), and the
// app-permissions flag read under the same lock.
struct AccessResolution {
    std::optional<std::vector<CommandGrant>> grants;
    AppPermissions app_permissions;
};

class Authority {
public:
    Authority(PermissionCatalogue catalogue, CommandTable allowed, CommandTable denied,
        ScopeTable command_scopes, ScopeTable global_scopes, AppPermissions app_permissions);

    Authority(Authority const&) = delete;
    Authority& operator=(Authority const&) = delete;

    // Resolves one call, under the lock:
    //  1. a denied entry for the key with a grant whose origin matches the caller refuses;
    //  2. otherwise the key is looked up in the allowed table (exact bytes); the grants
    //     that remain are those whose origin matches the caller and where a web-view
    //     pattern matches the web-view label or a window pattern the window label;
    //  3. none remains: refused (nullopt); else the remaining grants, copied, in table order.
    // A local grant matches local callers only; a remote grant matches remote callers whose
    // page URL matches its pattern.
    std::optional<std::vector<CommandGrant>> resolve_access(std::string_view command_key,
        std::string_view window_label, std::string_view webview_label, CallerOrigin const& caller) const;

    // resolve_access() and the app-permissions flag, taken under one hold of the lock.
    AccessResolution resolve_call(std::string_view command_key, std::string_view window_label,
        std::string_view webview_label, CallerOrigin const& caller) const;

    AppPermissions app_permissions() const;

    // Read-only views for the inspect tool and tests. The tables never change after
    // construction, so reading them needs no lock.
    PermissionCatalogue const& catalogue() const { return m_catalogue; }
    CommandTable const& allowed_commands() const { return m_allowed; }
    CommandTable const& denied_commands() const { return m_denied; }
    ScopeTable const& command_scopes() const { return m_command_scopes; }
    ScopeTable const& global_scopes() const { return m_global_scopes; }

private:
    std::optional<std::vector<CommandGrant>> resolve_locked(std::string_view command_key,
        std::string_view window_label, std::string_view webview_label, CallerOrigin const& caller) const;

    PermissionCatalogue m_catalogue;
    CommandTable m_allowed;
    CommandTable m_denied;
    ScopeTable m_command_scopes;
    ScopeTable m_global_scopes;
    AppPermissions m_app_permissions;
    mutable std::mutex m_mutex;
};

// The program's authority: the catalogue, and the allowed-command table computed by
// expanding the default permission set of manifest "core" over it, each key granted to
// local callers in window "main" (the pattern compiled once, here). Denied keys of the
// expansion (none) go to the denied table; no scopes; app-permissions flag off.
// Fails only if the catalogue's own references or the window pattern were broken.
Result<std::unique_ptr<Authority>> build_authority();

}
