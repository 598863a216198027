#include "settings/authority.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <string>
#include <thread>
#include <vector>

namespace orbelwick {
namespace {

// The commands granted to window "main", written out by hand: the authority computes its
// table by expanding the "core" default set, and must arrive at exactly these.
// clang-format off
std::vector<std::string> const granted_keys = {
    "plugin:app|bundle_type", "plugin:app|identifier", "plugin:app|morva_version", "plugin:app|name",
    "plugin:app|register_listener", "plugin:app|remove_listener", "plugin:app|supports_multiple_windows",
    "plugin:app|version",
    "plugin:event|emit", "plugin:event|emit_to", "plugin:event|listen", "plugin:event|unlisten",
    "plugin:image|from_bytes", "plugin:image|from_path", "plugin:image|new", "plugin:image|rgba",
    "plugin:image|size",
    "plugin:menu|append", "plugin:menu|create_default", "plugin:menu|get", "plugin:menu|insert",
    "plugin:menu|is_checked", "plugin:menu|is_enabled", "plugin:menu|items", "plugin:menu|new",
    "plugin:menu|popup", "plugin:menu|prepend", "plugin:menu|remove", "plugin:menu|remove_at",
    "plugin:menu|set_accelerator", "plugin:menu|set_as_app_menu", "plugin:menu|set_as_help_menu_for_nsapp",
    "plugin:menu|set_as_window_menu", "plugin:menu|set_as_windows_menu_for_nsapp", "plugin:menu|set_checked",
    "plugin:menu|set_enabled", "plugin:menu|set_icon", "plugin:menu|set_text", "plugin:menu|text",
    "plugin:path|basename", "plugin:path|dirname", "plugin:path|extname", "plugin:path|is_absolute",
    "plugin:path|join", "plugin:path|normalize", "plugin:path|resolve", "plugin:path|resolve_directory",
    "plugin:resources|close",
    "plugin:tray|get_by_id", "plugin:tray|new", "plugin:tray|remove_by_id", "plugin:tray|set_icon",
    "plugin:tray|set_icon_as_template", "plugin:tray|set_icon_with_as_template", "plugin:tray|set_menu",
    "plugin:tray|set_show_menu_on_left_click", "plugin:tray|set_temp_dir_path", "plugin:tray|set_title",
    "plugin:tray|set_tooltip", "plugin:tray|set_visible",
    "plugin:webview|get_all_webviews", "plugin:webview|internal_toggle_devtools",
    "plugin:webview|webview_position", "plugin:webview|webview_size",
    "plugin:window|activity_name", "plugin:window|available_monitors", "plugin:window|current_monitor",
    "plugin:window|cursor_position", "plugin:window|get_all_windows", "plugin:window|inner_position",
    "plugin:window|inner_size", "plugin:window|internal_toggle_maximize", "plugin:window|is_always_on_top",
    "plugin:window|is_closable", "plugin:window|is_decorated", "plugin:window|is_enabled",
    "plugin:window|is_focused", "plugin:window|is_fullscreen", "plugin:window|is_maximizable",
    "plugin:window|is_maximized", "plugin:window|is_minimizable", "plugin:window|is_minimized",
    "plugin:window|is_resizable", "plugin:window|is_visible", "plugin:window|monitor_from_point",
    "plugin:window|outer_position", "plugin:window|outer_size", "plugin:window|primary_monitor",
    "plugin:window|scale_factor", "plugin:window|scene_identifier", "plugin:window|theme",
    "plugin:window|title",
};
// clang-format on

class AuthorityTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        auto built = build_authority();
        ASSERT_TRUE(built.has_value()) << built.error().message;
        authority = std::move(built).value();
    }

    std::unique_ptr<Authority> authority;
};

TEST_F(AuthorityTest, GrantsExactlyTheDefaultCommandsToLocalCallersInMain)
{
    ASSERT_EQ(granted_keys.size(), 92u);
    std::vector<std::string> keys;
    for (auto const& [key, grants] : authority->allowed_commands()) {
        keys.push_back(key);
        ASSERT_EQ(grants.size(), 1u) << key;
        CommandGrant const& grant = grants.front();
        EXPECT_EQ(origin_kind_of(grant.origin), OriginKind::Local) << key;
        ASSERT_EQ(grant.windows.size(), 1u) << key;
        EXPECT_EQ(grant.windows.front().text(), "main") << key;
        EXPECT_TRUE(grant.webviews.empty()) << key;
        EXPECT_FALSE(grant.scope_id.has_value()) << key;
    }
    // Same keys, same (byte) order.
    EXPECT_EQ(keys, granted_keys);
}

TEST_F(AuthorityTest, HoldsTheCatalogueAndNothingElse)
{
    EXPECT_EQ(authority->catalogue().manifest_count(), 11u);
    EXPECT_TRUE(authority->denied_commands().empty());
    EXPECT_TRUE(authority->command_scopes().empty());
    EXPECT_TRUE(authority->global_scopes().empty());
    EXPECT_EQ(authority->app_permissions(), AppPermissions::Off);
}

TEST_F(AuthorityTest, AdmitsEveryGrantedKeyForMainOnly)
{
    for (auto const& key : granted_keys) {
        auto admitted = authority->resolve_access(key, "main", "main", CallerOrigin::local());
        ASSERT_TRUE(admitted.has_value()) << key;
        EXPECT_EQ(admitted->size(), 1u) << key;
        // The web-view label plays no part: the grant has no web-view pattern.
        EXPECT_TRUE(authority->resolve_access(key, "main", "other", CallerOrigin::local()).has_value())
            << key;
        EXPECT_FALSE(authority->resolve_access(key, "Main", "main", CallerOrigin::local()).has_value())
            << key;
        EXPECT_FALSE(authority->resolve_access(key, "main2", "main", CallerOrigin::local()).has_value())
            << key;
        EXPECT_FALSE(authority->resolve_access(key, "", "main", CallerOrigin::local()).has_value()) << key;
        EXPECT_FALSE(authority
                         ->resolve_access(
                             key, "main", "main", CallerOrigin::remote("https://attendance.orbelwick.com/"))
                         .has_value())
            << key;
    }
}

TEST_F(AuthorityTest, RefusesEveryCatalogueCommandOutsideTheDefaultSets)
{
    std::size_t refused = 0;
    for (auto const& [manifest_key, manifest] : authority->catalogue().manifests()) {
        for (auto const& [identifier, permission] : manifest.permissions) {
            for (auto const& command : permission.commands_allow) {
                std::string const key = command_key(plugin_name_of(manifest_key), command);
                bool const granted
                    = std::find(granted_keys.begin(), granted_keys.end(), key) != granted_keys.end();
                EXPECT_EQ(authority->resolve_access(key, "main", "main", CallerOrigin::local()).has_value(),
                    granted)
                    << key;
                refused += granted ? 0 : 1;
            }
        }
    }
    EXPECT_EQ(refused, 164u - 92u);
}

TEST_F(AuthorityTest, ComparesKeysExactly)
{
    constexpr std::string_view near_misses[] = {
        "plugin:window|Title",
        "Plugin:window|title",
        "plugin:window|title ",
        " plugin:window|title",
        "plugin:window",
        "plugin:window|",
        "plugin:window|title|x",
        "plugin:Window|title",
        "plugin:log|log",
        "plugin:window|set_title",
        "",
        "title",
    };
    for (std::string_view key : near_misses)
        EXPECT_FALSE(authority->resolve_access(key, "main", "main", CallerOrigin::local()).has_value())
            << key;
}

TEST_F(AuthorityTest, AnswersCopiesOfTheGrants)
{
    auto admitted = authority->resolve_access("plugin:window|title", "main", "main", CallerOrigin::local());
    ASSERT_TRUE(admitted.has_value());
    admitted->front().windows.clear();
    auto again = authority->resolve_access("plugin:window|title", "main", "main", CallerOrigin::local());
    ASSERT_TRUE(again.has_value());
    EXPECT_EQ(again->front().windows.size(), 1u);
}

// An authority written by hand, to exercise the rules the built one has no entry for:
// denied entries, remote grants and web-view patterns.
TEST(AuthorityRulesTest, DeniedEntriesRemoteGrantsAndWebviewPatterns)
{
    auto glob = [](std::string_view text) { return GlobPattern::compile(text).value(); };
    CommandTable allowed;
    allowed["plugin:x|a"] = {
        CommandGrant {
            .origin = LocalGrantOrigin {}, .windows = { glob("w*") }, .webviews = {}, .scope_id = 1 },
        CommandGrant { .origin = RemoteGrantOrigin { glob("https://*.example.com/*") },
            .windows = {},
            .webviews = { glob("panel") },
            .scope_id = 2 },
    };
    allowed["plugin:x|b"] = { CommandGrant { .origin = LocalGrantOrigin {}, .windows = { glob("*") } } };
    CommandTable denied;
    denied["plugin:x|b"]
        = { CommandGrant { .origin = RemoteGrantOrigin { glob("*") }, .windows = { glob("*") } } };
    Authority const authority(
        PermissionCatalogue({}), std::move(allowed), std::move(denied), {}, {}, AppPermissions::On);

    auto local_a = authority.resolve_access("plugin:x|a", "w1", "panel", CallerOrigin::local());
    ASSERT_TRUE(local_a.has_value());
    ASSERT_EQ(local_a->size(), 1u);
    EXPECT_EQ(local_a->front().scope_id, 1u);

    // Either label is enough: the remote grant names only the web view.
    auto remote_a = authority.resolve_access(
        "plugin:x|a", "elsewhere", "panel", CallerOrigin::remote("https://app.example.com/page"));
    ASSERT_TRUE(remote_a.has_value());
    EXPECT_EQ(remote_a->front().scope_id, 2u);
    EXPECT_FALSE(
        authority
            .resolve_access("plugin:x|a", "w1", "panel", CallerOrigin::remote("https://example.org/page"))
            .has_value());
    EXPECT_FALSE(authority.resolve_access("plugin:x|a", "x", "x", CallerOrigin::local()).has_value());

    // The denied entry matches remote callers only; local ones still get the allowed grant.
    EXPECT_TRUE(authority.resolve_access("plugin:x|b", "any", "any", CallerOrigin::local()).has_value());
    EXPECT_FALSE(
        authority.resolve_access("plugin:x|b", "any", "any", CallerOrigin::remote("https://a/")).has_value());

    auto call = authority.resolve_call("plugin:x|b", "any", "any", CallerOrigin::local());
    EXPECT_TRUE(call.grants.has_value());
    EXPECT_EQ(call.app_permissions, AppPermissions::On);
}

// Many callers at once share the one authority; run under ThreadSanitizer this proves the
// lock covers every read.
TEST_F(AuthorityTest, ResolvesFromManyThreadsAtOnce)
{
    constexpr int thread_count = 8;
    constexpr int rounds = 200;
    std::atomic<int> admitted { 0 };
    std::atomic<int> refused { 0 };
    std::vector<std::thread> threads;
    for (int t = 0; t < thread_count; ++t) {
        threads.emplace_back([&, t] {
            for (int r = 0; r < rounds; ++r) {
                std::string const& key
                    = granted_keys[static_cast<std::size_t>(t * rounds + r) % granted_keys.size()];
                auto local = authority->resolve_call(key, "main", "main", CallerOrigin::local());
                auto remote
                    = authority->resolve_access(key, "main", "main", CallerOrigin::remote("https://x.test/"));
                (local.grants ? admitted : refused)++;
                (remote ? admitted : refused)++;
            }
        });
    }
    for (auto& thread : threads)
        thread.join();
    EXPECT_EQ(admitted.load(), thread_count * rounds);
    EXPECT_EQ(refused.load(), thread_count * rounds);
}

}
}
