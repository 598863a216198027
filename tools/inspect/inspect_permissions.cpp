// orbelwick-inspect permissions | acl: the permission authority, and the answer a page
// would get for one call.
#include "tools/inspect/subcommands.h"

#include "settings/authority.h"
#include "shell/bridge/call_pipeline.h"
#include "shell/commands/core_registry.h"

#include <cstdio>
#include <memory>
#include <set>
#include <string>
#include <string_view>

namespace orbelwick::inspect {

namespace {

// Events emitted while inspecting go nowhere.
class DiscardingSink : public EventSink {
public:
    void deliver(EventDelivery const&) override { }
};

// Stands in for the run's invocation key; the inspected call always carries it.
constexpr std::string_view inspect_invocation_key = "inspect-invocation-k";

std::string patterns_text(std::vector<GlobPattern> const& patterns)
{
    nlohmann::json list = nlohmann::json::array();
    for (auto const& pattern : patterns)
        list.push_back(pattern.text());
    return list.dump();
}

std::string grant_text(CommandGrant const& grant)
{
    std::string text;
    switch (origin_kind_of(grant.origin)) {
    case OriginKind::Local:
        text = "local";
        break;
    case OriginKind::Remote:
        text
            = "remote " + nlohmann::json(std::get<RemoteGrantOrigin>(grant.origin).url_pattern.text()).dump();
        break;
    }
    text += " windows=" + patterns_text(grant.windows);
    text += " webviews=" + patterns_text(grant.webviews);
    if (grant.scope_id)
        text += " scope=" + std::to_string(*grant.scope_id);
    return text;
}

std::string grants_text(std::vector<CommandGrant> const& grants)
{
    std::string text;
    for (auto const& grant : grants) {
        if (!text.empty())
            text += "; ";
        text += grant_text(grant);
    }
    return text;
}

void print_line(std::string const& line)
{
    std::fwrite(line.data(), 1, line.size(), stdout);
    std::fputc('\n', stdout);
}

Result<std::unique_ptr<Authority>> program_authority()
{
    auto authority = build_authority();
    if (!authority)
        std::fprintf(stderr, "orbelwick-inspect: %s\n", authority.error().message.c_str());
    return authority;
}

}

int acl(Args args)
{
    if (args.size() != 4) {
        std::fputs("usage: orbelwick-inspect acl COMMAND WINDOW WEBVIEW PAGE_URL\n", stderr);
        return 2;
    }
    auto authority = program_authority();
    if (!authority)
        return 1;

    // The program's registry, each handler wrapped to note that the call reached it: then
    // the call was admitted, whatever the handler answered.
    DiscardingSink sink;
    CommandRegistry registry
        = make_core_registry(orbelwick_app_info(), PathEnvironment {}, std::make_shared<EventBus>(sink));
    auto reached = std::make_shared<std::vector<CommandGrant>>();
    auto reached_any = std::make_shared<bool>(false);
    auto wrap = [&](CommandHandler handler) -> CommandHandler {
        return [handler = std::move(handler), reached, reached_any](CommandInvocation const& invocation) {
            *reached_any = true;
            *reached = invocation.grants;
            return handler(invocation);
        };
    };
    CommandRegistry wrapped;
    for (auto const& [plugin, commands] : registry.plugins()) {
        for (auto const& [command, handler] : commands)
            wrapped.set(plugin, command, wrap(handler));
    }
    if (CommandHandler const* fetch = registry.channel_data_fetch())
        wrapped.set_channel_data_fetch(wrap(*fetch));

    CallPipeline const pipeline(**authority, std::string(inspect_invocation_key), std::move(wrapped));
    PageCall const call {
        .command = args[0],
        .args = nlohmann::json::object(),
        .window_label = args[1],
        .webview_label = args[2],
        .page_url = args[3],
        .invocation_key = std::string(inspect_invocation_key),
    };
    std::optional<CallAnswer> const answer = pipeline.handle(call);
    if (*reached_any) {
        // The channel-data fetch reaches its handler unchecked, with no grant.
        print_line(
            reached->empty() ? std::string("admitted unchecked") : "admitted " + grants_text(*reached));
        return 0;
    }
    if (!answer) {
        print_line("no answer");
        return 1;
    }
    switch (answer->kind) {
    case CallAnswer::Kind::Error:
        print_line(answer->payload.is_string() ? answer->payload.get<std::string>() : answer->payload.dump());
        return 1;
    case CallAnswer::Kind::Value:
        print_line("answered " + answer->payload.dump());
        return 0;
    }
    return 1;
}

int permissions(Args args)
{
    if (!args.empty()) {
        std::fputs("usage: orbelwick-inspect permissions\n", stderr);
        return 2;
    }
    auto authority = program_authority();
    if (!authority)
        return 1;
    Authority const& a = **authority;
    PermissionCatalogue const& catalogue = a.catalogue();

    print_line("manifests " + std::to_string(catalogue.manifest_count()));
    print_line("commands " + std::to_string(catalogue.command_count()));
    print_line("permissions " + std::to_string(catalogue.permission_count()));
    print_line("allowed keys " + std::to_string(a.allowed_commands().size()));
    print_line("denied keys " + std::to_string(a.denied_commands().size()));
    print_line("command scopes " + std::to_string(a.command_scopes().size()));
    print_line("global scopes " + std::to_string(a.global_scopes().size()));
    switch (a.app_permissions()) {
    case AppPermissions::Off:
        print_line("app permissions off");
        break;
    case AppPermissions::On:
        print_line("app permissions on");
        break;
    }

    print_line("");
    print_line("catalogue:");
    for (auto const& [key, manifest] : catalogue.manifests()) {
        std::set<std::string> commands;
        for (auto const& [identifier, permission] : manifest.permissions) {
            commands.insert(permission.commands_allow.begin(), permission.commands_allow.end());
            commands.insert(permission.commands_deny.begin(), permission.commands_deny.end());
        }
        print_line("  " + key + " (plugin " + std::string(plugin_name_of(key)) + ", "
            + std::to_string(commands.size()) + " commands, " + std::to_string(manifest.permissions.size())
            + " permissions)");
        std::string line = "    commands:";
        for (auto const& command : commands)
            line += " " + command;
        print_line(line);
        if (manifest.default_permission_set) {
            line = "    " + manifest.default_permission_set->identifier + ":";
            for (auto const& reference : manifest.default_permission_set->permissions)
                line += " " + reference;
            print_line(line);
        }
        for (auto const& [identifier, set] : manifest.permission_sets) {
            line = "    " + identifier + ":";
            for (auto const& reference : set.permissions)
                line += " " + reference;
            print_line(line);
        }
    }

    auto print_table = [](std::string_view title, CommandTable const& table) {
        print_line("");
        print_line(std::string(title) + ":");
        for (auto const& [key, grants] : table)
            print_line("  " + key + " " + grants_text(grants));
    };
    print_table("allowed", a.allowed_commands());
    print_table("denied", a.denied_commands());
    return 0;
}

}
