/*
 * Walks the permission catalogue and proves that the core registry dispatches each command it
 * allows, then checks what the app commands answer. The fixture builds the registry from the
 * program's info, a Posix path environment and an event bus; its run helper looks a command up and
 * calls the handler as a page in the main window would.
 */
#include "shell/commands/core_registry.h"

#include "settings/permission_catalogue.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

namespace orbelwick {
namespace {

// The bus has to be given a sink, but no test here looks at deliveries, so they are dropped.
class NullSink : public EventSink {
public:
    void deliver(EventDelivery const&) override { }
};

class CoreRegistryTest : public ::testing::Test {
protected:
    // A failed lookup becomes an ordinary error result, so callers check one type. Arguments left
    // out arrive as JSON null, not as an empty object.
    Result<nlohmann::json> run(std::string_view plugin, std::string_view command, nlohmann::json args = {})
    {
        CommandHandler const* handler = registry.find(plugin, command);
        if (!handler)
            return Error { "<no handler>" };
        PageCall const call { .command = command_key(plugin, command),
            .args = std::move(args),
            .window_label = "main",
            .webview_label = "main" };
        std::vector<CommandGrant> const grants;
        return (*handler)(CommandInvocation { call, plugin, command, grants });
    }

    // Must stay above the registry: members are built in declaration order, and the bus inside the
    // registry delivers to this sink.
    NullSink sink;
    CommandRegistry registry = make_core_registry(orbelwick_app_info(),
        PathEnvironment { .style = PathStyle::Posix, .current_dir = "/work", .base_directories = {} },
        std::make_shared<EventBus>(sink));
};

// Every command of the catalogue reaches a handler: none dispatches to "not found".
TEST_F(CoreRegistryTest, EveryCatalogueCommandHasAHandler)
{
    PermissionCatalogue const catalogue = PermissionCatalogue::build();
    std::size_t commands = 0;
    std::set<std::string> const platform_free = { "app", "path", "event" };
    // Commands of the app group that still need a platform backend and so are expected to answer
    // "not supported", unlike the rest of their group.
    std::set<std::string> const app_needs_backend = { "app_hide", "app_show", "default_window_icon",
        "fetch_data_store_identifiers", "remove_data_store", "set_app_theme", "set_dock_visibility" };
    for (auto const& [manifest_key, manifest] : catalogue.manifests()) {
        std::string const plugin(plugin_name_of(manifest_key));
        for (auto const& [identifier, permission] : manifest.permissions) {
            for (auto const& command : permission.commands_allow) {
                // Counts allow entries, so a command that two permissions allow counts twice.
                ++commands;
                ASSERT_NE(registry.find(plugin, command), nullptr) << plugin << "|" << command;
                auto result = run(plugin, command);
                // Only the exact unsupported text counts. A handler that rejects the null
                // arguments fails too, but with another message, and so passes as real.
                bool const unsupported
                    = !result.has_value() && result.error().message == unsupported_message(plugin, command);
                bool const real = platform_free.contains(plugin) && !app_needs_backend.contains(command);
                // Checks both directions: app|app_hide must answer unsupported, while path|join
                // must not.
                EXPECT_EQ(unsupported, !real) << plugin << "|" << command;
            }
        }
    }
    EXPECT_EQ(commands, 164u);
    EXPECT_EQ(unsupported_message("window", "set_title"),
        "command plugin:window|set_title is not supported by this shell");
    EXPECT_NE(registry.channel_data_fetch(), nullptr);
}

TEST_F(CoreRegistryTest, AppAnswersWhoTheProgramIs)
{
    EXPECT_EQ(run("app", "name").value(), "Orbelwick");
    EXPECT_EQ(run("app", "version").value(), "0.1.0");
    EXPECT_EQ(run("app", "identifier").value(), "com.orbelwick.app");
    EXPECT_EQ(run("app", "morva_version").value(), "0.1.0");
    EXPECT_TRUE(run("app", "bundle_type").value().is_null());
    EXPECT_EQ(run("app", "supports_multiple_windows").value(), true);

    EXPECT_TRUE(
        run("app", "register_listener", { { "event", "back-button" }, { "handler", 3 } }).has_value());
    EXPECT_TRUE(run("app", "remove_listener", { { "event", "back-button" }, { "id", 3 } }).has_value());
    auto missing = run("app", "register_listener", { { "event", "back-button" } });
    ASSERT_FALSE(missing.has_value());
    EXPECT_EQ(missing.error().message,
        "invalid argument `handler` of command plugin:app|register_listener: missing");
    // A handler id cannot be negative, and an event name must be a string; neither is converted.
    EXPECT_FALSE(run("app", "register_listener", { { "event", "x" }, { "handler", -1 } }).has_value());
    EXPECT_FALSE(run("app", "register_listener", { { "event", 7 }, { "handler", 1 } }).has_value());
}

}
}
