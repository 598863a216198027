#include "shell/commands/window_commands.h"

#include "shell/commands/window_shapes.h"

namespace orbelwick {

namespace {

using Json = nlohmann::json;

struct NamedCommand {
    std::string_view group;
    std::string_view name;
    WindowCommand command;
};

constexpr NamedCommand window_commands[] = {
    { "window", "title", WindowCommand::Title },
    { "window", "scale_factor", WindowCommand::ScaleFactor },
    { "window", "inner_position", WindowCommand::InnerPosition },
    { "window", "inner_size", WindowCommand::InnerSize },
    { "window", "outer_position", WindowCommand::OuterPosition },
    { "window", "outer_size", WindowCommand::OuterSize },
    { "window", "current_monitor", WindowCommand::CurrentMonitor },
    { "window", "primary_monitor", WindowCommand::PrimaryMonitor },
    { "window", "available_monitors", WindowCommand::AvailableMonitors },
    { "window", "monitor_from_point", WindowCommand::MonitorFromPoint },
    { "window", "cursor_position", WindowCommand::CursorPosition },
    { "window", "theme", WindowCommand::Theme },
    { "window", "internal_toggle_maximize", WindowCommand::InternalToggleMaximize },
    { "window", "is_always_on_top", WindowCommand::IsAlwaysOnTop },
    { "window", "is_closable", WindowCommand::IsClosable },
    { "window", "is_decorated", WindowCommand::IsDecorated },
    { "window", "is_enabled", WindowCommand::IsEnabled },
    { "window", "is_focused", WindowCommand::IsFocused },
    { "window", "is_fullscreen", WindowCommand::IsFullscreen },
    { "window", "is_maximizable", WindowCommand::IsMaximizable },
    { "window", "is_maximized", WindowCommand::IsMaximized },
    { "window", "is_minimizable", WindowCommand::IsMinimizable },
    { "window", "is_minimized", WindowCommand::IsMinimized },
    { "window", "is_resizable", WindowCommand::IsResizable },
    { "window", "is_visible", WindowCommand::IsVisible },
    { "window", "set_title", WindowCommand::SetTitle },
    { "window", "show", WindowCommand::Show },
    { "window", "hide", WindowCommand::Hide },
    { "window", "close", WindowCommand::Close },
    { "window", "minimize", WindowCommand::Minimize },
    { "window", "unminimize", WindowCommand::Unminimize },
    { "window", "maximize", WindowCommand::Maximize },
    { "window", "unmaximize", WindowCommand::Unmaximize },
    { "window", "set_focus", WindowCommand::SetFocus },
    { "window", "set_resizable", WindowCommand::SetResizable },
    { "window", "set_decorations", WindowCommand::SetDecorations },
    { "window", "set_always_on_top", WindowCommand::SetAlwaysOnTop },
    { "window", "set_maximizable", WindowCommand::SetMaximizable },
    { "window", "set_minimizable", WindowCommand::SetMinimizable },
    { "window", "set_closable", WindowCommand::SetClosable },
    { "window", "set_fullscreen", WindowCommand::SetFullscreen },
    { "webview", "webview_position", WindowCommand::WebviewPosition },
    { "webview", "webview_size", WindowCommand::WebviewSize },
    { "webview", "internal_toggle_devtools", WindowCommand::InternalToggleDevtools },
};

// One handler type for every command about one window.
struct AboutOneWindow {
    WindowCommandHooks* hooks;
    WindowCommand command;

    Result<Json> operator()(CommandInvocation const& call) const
    {
        auto label = target_window_label(call);
        if (!label)
            return label.error();
        if (!hooks->has_window(*label))
            return Error { window_not_found_message(*label) };
        return hooks->answer(command, *label, call);
    }
};

}

void register_window_commands(CommandRegistry& registry, WindowCommandHooks& hooks)
{
    registry.set("window", "activity_name", not_supported_on_this_platform);
    registry.set("window", "scene_identifier", not_supported_on_this_platform);
    registry.set("window", "get_all_windows", [&hooks](CommandInvocation const&) -> Result<Json> {
        Json labels = Json::array();
        for (std::string const& label : hooks.window_labels())
            labels.push_back(label);
        return labels;
    });
    registry.set("webview", "get_all_webviews", [&hooks](CommandInvocation const&) -> Result<Json> {
        Json webviews = Json::array();
        for (std::string const& label : hooks.window_labels())
            webviews.push_back(webview_entry_json(label, label));
        return webviews;
    });
    for (NamedCommand const& named : window_commands) {
        if (hooks.answers(named.command))
            registry.set(named.group, named.name, AboutOneWindow { &hooks, named.command });
    }
}

Result<bool> bool_argument(CommandInvocation const& call, std::string_view name)
{
    nlohmann::json const& args = call.call.args;
    auto it = args.is_object() ? args.find(name) : args.end();
    if (!args.is_object() || it == args.end() || !it->is_boolean())
        return Error { "invalid argument `" + std::string(name) + "` of command " + call.call.command
            + ": expected a boolean" };
    return it->get<bool>();
}

}
