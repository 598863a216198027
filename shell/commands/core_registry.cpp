#include "shell/commands/core_registry.h"

#include "settings/permission_catalogue.h"
#include "shell/commands/arguments.h"

#include <utility>

namespace orbelwick {

std::string unsupported_message(std::string_view plugin, std::string_view command)
{
    return "command " + command_key(plugin, command) + " is not supported by this shell";
}

namespace {

// No command of this shell sends its result through a channel, so there is never data
// to fetch; the bridge only asks after a command said it sent some.
Result<nlohmann::json> fetch_channel_data(CommandInvocation const& call)
{
    auto id = id_argument(call, "id");
    if (!id)
        return id.error();
    return Error { "channel " + std::to_string(*id) + " has no data" };
}

}

CommandRegistry make_core_registry(AppInfo app, PathEnvironment paths, std::shared_ptr<EventBus> events)
{
    CommandRegistry registry;

    PermissionCatalogue const catalogue = PermissionCatalogue::build();
    for (auto const& [manifest_key, manifest] : catalogue.manifests()) {
        std::string const plugin(plugin_name_of(manifest_key));
        for (auto const& [identifier, permission] : manifest.permissions) {
            for (auto const& command : permission.commands_allow) {
                registry.set(plugin, command,
                    [message = unsupported_message(plugin, command)](
                        CommandInvocation const&) -> Result<nlohmann::json> { return Error { message }; });
            }
        }
    }

    register_app_commands(registry, std::move(app));
    register_path_commands(registry, std::move(paths));
    register_event_commands(registry, std::move(events));
    registry.set_channel_data_fetch(fetch_channel_data);
    return registry;
}

}
