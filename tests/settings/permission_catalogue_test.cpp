#include "settings/permission_catalogue.h"

#include <gtest/gtest.h>

#include <map>
#include <set>
#include <string>
#include <vector>

namespace orbelwick {
namespace {

class PermissionCatalogueTest : public ::testing::Test {
protected:
    PermissionCatalogue catalogue = PermissionCatalogue::build();
};

TEST_F(PermissionCatalogueTest, HoldsElevenManifestsWith164CommandsAnd328Permissions)
{
    EXPECT_EQ(catalogue.manifest_count(), 11u);
    EXPECT_EQ(catalogue.command_count(), 164u);
    EXPECT_EQ(catalogue.permission_count(), 328u);

    std::map<std::string, std::pair<std::size_t, std::size_t>> const expected = {
        { "core", { 0, 9 } },
        { "core:app", { 15, 8 } },
        { "core:event", { 4, 4 } },
        { "core:image", { 5, 5 } },
        { "core:menu", { 22, 22 } },
        { "core:path", { 8, 8 } },
        { "core:resources", { 1, 1 } },
        { "core:tray", { 12, 12 } },
        { "core:webview", { 18, 4 } },
        { "core:window", { 78, 28 } },
        { "log", { 1, 1 } },
    };
    std::vector<std::string> keys;
    for (auto const& [key, manifest] : catalogue.manifests()) {
        keys.push_back(key);
        ASSERT_TRUE(expected.contains(key)) << key;
        auto const [commands, references] = expected.at(key);
        EXPECT_EQ(manifest.permissions.size(), 2 * commands) << key;
        ASSERT_TRUE(manifest.default_permission_set.has_value()) << key;
        EXPECT_EQ(manifest.default_permission_set->identifier, "default") << key;
        EXPECT_EQ(manifest.default_permission_set->description, "") << key;
        EXPECT_EQ(manifest.default_permission_set->permissions.size(), references) << key;
        EXPECT_TRUE(manifest.permission_sets.empty()) << key;
        EXPECT_FALSE(manifest.global_scope_schema.has_value()) << key;
    }
    // Key order is byte order.
    EXPECT_EQ(keys,
        (std::vector<std::string> { "core", "core:app", "core:event", "core:image", "core:menu", "core:path",
            "core:resources", "core:tray", "core:webview", "core:window", "log" }));
}

TEST_F(PermissionCatalogueTest, EveryPermissionFollowsTheNamingRule)
{
    for (auto const& [key, manifest] : catalogue.manifests()) {
        std::set<std::string> allowed_commands;
        std::set<std::string> denied_commands;
        for (auto const& [identifier, permission] : manifest.permissions) {
            EXPECT_EQ(identifier, permission.identifier);
            EXPECT_FALSE(permission.description.has_value());
            EXPECT_FALSE(permission.version.has_value());
            EXPECT_TRUE(permission.scope_allow.empty());
            EXPECT_TRUE(permission.scope_deny.empty());
            EXPECT_FALSE(permission.platforms.has_value());
            if (identifier.starts_with("allow-")) {
                ASSERT_EQ(permission.commands_allow.size(), 1u) << identifier;
                EXPECT_TRUE(permission.commands_deny.empty()) << identifier;
                EXPECT_EQ(
                    permission_identifier(PermissionKind::Allow, permission.commands_allow[0]), identifier);
                allowed_commands.insert(permission.commands_allow[0]);
            } else {
                ASSERT_TRUE(identifier.starts_with("deny-")) << identifier;
                ASSERT_EQ(permission.commands_deny.size(), 1u) << identifier;
                EXPECT_TRUE(permission.commands_allow.empty()) << identifier;
                EXPECT_EQ(
                    permission_identifier(PermissionKind::Deny, permission.commands_deny[0]), identifier);
                denied_commands.insert(permission.commands_deny[0]);
            }
        }
        // Each command has exactly its pair.
        EXPECT_EQ(allowed_commands, denied_commands) << key;
        EXPECT_EQ(allowed_commands.size() * 2, manifest.permissions.size()) << key;
        // No default set names a deny permission.
        for (auto const& reference : manifest.default_permission_set->permissions)
            EXPECT_EQ(reference.find("deny-"), std::string::npos) << key << " " << reference;
    }
}

TEST_F(PermissionCatalogueTest, MorvaVersionPermissionsAllowAndDenyOneCommand)
{
    Permission const* allow = catalogue.permission("core:app", "allow-morva-version");
    ASSERT_NE(allow, nullptr);
    EXPECT_EQ(allow->commands_allow, std::vector<std::string> { "morva_version" });
    EXPECT_TRUE(allow->commands_deny.empty());

    Permission const* deny = catalogue.permission("core:app", "deny-morva-version");
    ASSERT_NE(deny, nullptr);
    EXPECT_TRUE(deny->commands_allow.empty());
    EXPECT_EQ(deny->commands_deny, std::vector<std::string> { "morva_version" });

    EXPECT_EQ(permission_identifier(PermissionKind::Allow, "set_title"), "allow-set-title");
    EXPECT_EQ(permission_identifier(PermissionKind::Deny, "set_title"), "deny-set-title");
}

TEST_F(PermissionCatalogueTest, LookupsOfUnknownNamesAnswerNothing)
{
    EXPECT_NE(catalogue.manifest("core:window"), nullptr);
    EXPECT_EQ(catalogue.manifest("window"), nullptr);
    EXPECT_EQ(catalogue.manifest("core:Window"), nullptr);
    EXPECT_EQ(catalogue.manifest(""), nullptr);
    EXPECT_EQ(catalogue.permission("core:window", "allow-set_title"), nullptr);
    EXPECT_EQ(catalogue.permission("core:nothing", "allow-title"), nullptr);
    // A permission set is not a permission.
    EXPECT_EQ(catalogue.permission("core:window", "default"), nullptr);
    EXPECT_TRUE(catalogue.manifest("core")->permissions.empty());
}

TEST(PermissionReferenceTest, SplitsAtTheLastColon)
{
    struct Case {
        std::string_view reference;
        std::string_view context;
        std::string_view manifest;
        std::string_view identifier;
    };
    constexpr Case cases[] = {
        { "core:window:default", "", "core:window", "default" },
        { "core:default", "", "core", "default" },
        { "log:allow-log", "", "log", "allow-log" },
        { "allow-title", "core:window", "core:window", "allow-title" },
        { "a:b:c:d", "x", "a:b:c", "d" },
        { "core:window:", "", "core:window", "" },
    };
    for (auto const& c : cases) {
        auto const split = split_reference(c.reference, c.context);
        EXPECT_EQ(split.manifest_key, c.manifest) << c.reference;
        EXPECT_EQ(split.identifier, c.identifier) << c.reference;
    }
    EXPECT_EQ(plugin_name_of("core:window"), "window");
    EXPECT_EQ(plugin_name_of("log"), "log");
    EXPECT_EQ(command_key("window", "title"), "plugin:window|title");
}

TEST_F(PermissionCatalogueTest, ExpandingTheMenuDefaultSetYieldsEveryMenuCommand)
{
    auto expanded = catalogue.expand("core:menu:default");
    ASSERT_TRUE(expanded.has_value()) << expanded.error().message;
    EXPECT_EQ(expanded->allowed.size(), 22u);
    EXPECT_TRUE(expanded->denied.empty());
    EXPECT_TRUE(expanded->allowed.contains("plugin:menu|new"));
    for (auto const& [identifier, permission] : catalogue.manifest("core:menu")->permissions) {
        for (auto const& command : permission.commands_allow)
            EXPECT_TRUE(expanded->allowed.contains("plugin:menu|" + command)) << command;
    }
}

TEST_F(PermissionCatalogueTest, ExpandsSingleReferencesAndDenySides)
{
    auto allow = catalogue.expand("allow-title", "core:window");
    ASSERT_TRUE(allow.has_value());
    EXPECT_EQ(allow->allowed, (std::set<std::string> { "plugin:window|title" }));
    EXPECT_TRUE(allow->denied.empty());

    auto deny = catalogue.expand("core:window:deny-set-title");
    ASSERT_TRUE(deny.has_value());
    EXPECT_TRUE(deny->allowed.empty());
    EXPECT_EQ(deny->denied, (std::set<std::string> { "plugin:window|set_title" }));

    auto log = catalogue.expand("log:default");
    ASSERT_TRUE(log.has_value());
    EXPECT_EQ(log->allowed, (std::set<std::string> { "plugin:log|log" }));

    // The webview and window groups reach the table only with their default commands.
    EXPECT_EQ(catalogue.expand("core:webview:default")->allowed.size(), 4u);
    EXPECT_EQ(catalogue.expand("core:window:default")->allowed.size(), 28u);
    EXPECT_FALSE(catalogue.expand("core:window:default")->allowed.contains("plugin:window|set_title"));
}

TEST_F(PermissionCatalogueTest, UnknownReferencesFail)
{
    EXPECT_FALSE(catalogue.expand("core:nothing:default").has_value());
    EXPECT_FALSE(catalogue.expand("core:window:allow-nothing").has_value());
    EXPECT_FALSE(catalogue.expand("default").has_value()); // bare, with no manifest to resolve against
    EXPECT_FALSE(catalogue.expand("").has_value());
}

TEST(PermissionCatalogueExpansionTest, SetsThatReferToThemselvesFail)
{
    PermissionCatalogue::Manifests manifests;
    PluginManifest a;
    a.default_permission_set
        = PermissionSet { .identifier = "default", .description = "", .permissions = { "b:default" } };
    PluginManifest b;
    b.default_permission_set
        = PermissionSet { .identifier = "default", .description = "", .permissions = { "a:default" } };
    manifests.emplace("a", std::move(a));
    manifests.emplace("b", std::move(b));
    PermissionCatalogue const looping(std::move(manifests));
    auto expanded = looping.expand("a:default");
    ASSERT_FALSE(expanded.has_value());
    EXPECT_NE(expanded.error().message.find("refers to itself"), std::string::npos);
}

TEST(PermissionCatalogueExpansionTest, SetsContributeTheUnionOfTheirReferences)
{
    PermissionCatalogue::Manifests manifests;
    PluginManifest group;
    group.permissions.emplace("allow-a", Permission { .identifier = "allow-a", .commands_allow = { "a" } });
    group.permissions.emplace("allow-b", Permission { .identifier = "allow-b", .commands_allow = { "b" } });
    group.permissions.emplace("deny-b", Permission { .identifier = "deny-b", .commands_deny = { "b" } });
    group.permission_sets.emplace("both",
        PermissionSet { .identifier = "both", .description = "", .permissions = { "allow-a", "allow-b" } });
    group.default_permission_set = PermissionSet {
        .identifier = "default", .description = "", .permissions = { "both", "allow-a", "deny-b" }
    };
    manifests.emplace("core:group", std::move(group));
    PermissionCatalogue const catalogue(std::move(manifests));

    auto expanded = catalogue.expand("core:group:default");
    ASSERT_TRUE(expanded.has_value()) << expanded.error().message;
    EXPECT_EQ(expanded->allowed, (std::set<std::string> { "plugin:group|a", "plugin:group|b" }));
    EXPECT_EQ(expanded->denied, (std::set<std::string> { "plugin:group|b" }));
}

}
}
