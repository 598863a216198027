#include "shell/commands/app.h"

#include "shell/commands/arguments.h"

#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <utility>

namespace orbelwick {

namespace {

// The handler ids that pages registered, per web view and application event.
class AppListeners {
public:
    void add(std::string key, std::uint32_t id)
    {
        std::lock_guard lock(m_mutex);
        m_listeners[std::move(key)].insert(id);
    }
    void remove(std::string const& key, std::uint32_t id)
    {
        std::lock_guard lock(m_mutex);
        if (auto it = m_listeners.find(key); it != m_listeners.end()) {
            it->second.erase(id);
            if (it->second.empty())
                m_listeners.erase(it);
        }
    }

private:
    std::mutex m_mutex;
    std::map<std::string, std::set<std::uint32_t>> m_listeners;
};

std::string listener_key(CommandInvocation const& call, std::string_view event)
{
    // Labels cannot hold a NUL, so it separates the three parts unambiguously.
    std::string key = call.call.window_label;
    key += '\0';
    key += call.call.webview_label;
    key += '\0';
    key += event;
    return key;
}

}

AppInfo orbelwick_app_info()
{
    return AppInfo {
        .name = "Orbelwick",
        .version = "0.1.0",
        .identifier = "com.orbelwick.app",
        .shell_version = std::string(shell_version),
        .bundle_type = std::nullopt,
    };
}

void register_app_commands(CommandRegistry& registry, AppInfo info)
{
    auto const app = std::make_shared<AppInfo const>(std::move(info));
    auto const listeners = std::make_shared<AppListeners>();

    auto constant = [&](std::string_view command, nlohmann::json value) {
        registry.set("app", command,
            [value = std::move(value)](CommandInvocation const&) -> Result<nlohmann::json> { return value; });
    };
    constant("name", app->name);
    constant("version", app->version);
    constant("identifier", app->identifier);
    constant("morva_version", app->shell_version);
    constant("bundle_type", app->bundle_type ? nlohmann::json(*app->bundle_type) : nlohmann::json(nullptr));
    constant("supports_multiple_windows", true);

    registry.set(
        "app", "register_listener", [listeners](CommandInvocation const& call) -> Result<nlohmann::json> {
            auto event = string_argument(call, "event");
            if (!event)
                return event.error();
            auto handler = id_argument(call, "handler");
            if (!handler)
                return handler.error();
            listeners->add(listener_key(call, *event), *handler);
            return nlohmann::json(nullptr);
        });
    registry.set(
        "app", "remove_listener", [listeners](CommandInvocation const& call) -> Result<nlohmann::json> {
            auto event = string_argument(call, "event");
            if (!event)
                return event.error();
            auto id = id_argument(call, "id");
            if (!id)
                return id.error();
            listeners->remove(listener_key(call, *event), *id);
            return nlohmann::json(nullptr);
        });
}

}
