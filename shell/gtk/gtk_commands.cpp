#include "shell/gtk/gtk_commands.h"

#include "base/ascii_case.h"
#include "shell/commands/arguments.h"
#include "shell/commands/window_shapes.h"
#include "shell/gtk/gtk_app.h"

#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include <algorithm>
#include <cctype>
#include <functional>
#include <string>

namespace orbelwick {

namespace {

using Json = nlohmann::json;

// A handler that needs the target window.
using WindowQuery = std::function<Result<Json>(BrowserWindow&, CommandInvocation const&)>;

Result<BrowserWindow*> target_window(GtkApp& app, CommandInvocation const& call)
{
    auto label = target_window_label(call);
    if (!label)
        return label.error();
    BrowserWindow* window = app.find_window(*label);
    if (!window)
        return Error { window_not_found_message(*label) };
    return window;
}

CommandHandler on_window(GtkApp& app, WindowQuery query)
{
    return [&app, query = std::move(query)](CommandInvocation const& call) -> Result<Json> {
        auto window = target_window(app, call);
        if (!window)
            return window.error();
        return query(**window, call);
    };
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

int scale_of(GtkWidget* widget) { return std::max(1, gtk_widget_get_scale_factor(widget)); }

Json monitor_of(GdkMonitor* monitor)
{
    if (!monitor)
        return nullptr;
    int const scale = std::max(1, gdk_monitor_get_scale_factor(monitor));
    GdkRectangle geometry;
    GdkRectangle area;
    gdk_monitor_get_geometry(monitor, &geometry);
    gdk_monitor_get_workarea(monitor, &area);
    char const* model = gdk_monitor_get_model(monitor);
    return monitor_json(MonitorFacts {
        .name = model ? std::optional<std::string>(model) : std::nullopt,
        .x = geometry.x * scale,
        .y = geometry.y * scale,
        .width = geometry.width * scale,
        .height = geometry.height * scale,
        .work_x = area.x * scale,
        .work_y = area.y * scale,
        .work_width = area.width * scale,
        .work_height = area.height * scale,
        .scale_factor = static_cast<double>(scale),
    });
}

GdkDisplay* display_of(BrowserWindow& window) { return gtk_widget_get_display(GTK_WIDGET(window.window())); }

GdkWindow* native_of(BrowserWindow& window) { return gtk_widget_get_window(GTK_WIDGET(window.window())); }

GdkWindowState state_of(BrowserWindow& window)
{
    GdkWindow* native = native_of(window);
    return native ? gdk_window_get_state(native) : static_cast<GdkWindowState>(0);
}

// The client area in logical pixels (its origin on the screen and its size).
GdkRectangle inner_rectangle(BrowserWindow& window)
{
    GdkRectangle rect {};
    if (GdkWindow* native = native_of(window)) {
        gdk_window_get_origin(native, &rect.x, &rect.y);
        rect.width = gdk_window_get_width(native);
        rect.height = gdk_window_get_height(native);
    } else {
        gtk_window_get_position(window.window(), &rect.x, &rect.y);
        gtk_window_get_size(window.window(), &rect.width, &rect.height);
    }
    return rect;
}

// The window with the window manager's frame, in logical pixels.
GdkRectangle outer_rectangle(BrowserWindow& window)
{
    GdkRectangle rect {};
    if (GdkWindow* native = native_of(window))
        gdk_window_get_frame_extents(native, &rect);
    else
        rect = inner_rectangle(window);
    return rect;
}

// GTK 3 keeps the dark preference per application; the theme name may also say "dark".
bool prefers_dark(GtkWidget* widget)
{
    GtkSettings* settings = gtk_widget_get_settings(widget);
    gboolean dark = FALSE;
    gchar* theme_name = nullptr;
    g_object_get(
        settings, "gtk-application-prefer-dark-theme", &dark, "gtk-theme-name", &theme_name, nullptr);
    std::string const name = ascii_lower(theme_name ? theme_name : "");
    g_free(theme_name);
    return dark || name.ends_with("-dark") || name.ends_with(":dark");
}

void register_window_queries(CommandRegistry& registry, GtkApp& app)
{
    auto flag = [&](char const* command, std::function<bool(BrowserWindow&)> read) {
        registry.set("window", command,
            on_window(app,
                [read = std::move(read)](BrowserWindow& window, CommandInvocation const&) -> Result<Json> {
                    return Json(read(window));
                }));
    };

    registry.set("window", "activity_name", not_supported_on_this_platform);
    registry.set("window", "scene_identifier", not_supported_on_this_platform);

    registry.set("window", "get_all_windows", [&app](CommandInvocation const&) -> Result<Json> {
        Json labels = Json::array();
        for (BrowserWindow* window : app.windows())
            labels.push_back(window->label());
        return labels;
    });

    registry.set("window", "title",
        on_window(app, [](BrowserWindow& window, CommandInvocation const&) -> Result<Json> {
            char const* title = gtk_window_get_title(window.window());
            return Json(title ? title : "");
        }));
    registry.set("window", "scale_factor",
        on_window(app, [](BrowserWindow& window, CommandInvocation const&) -> Result<Json> {
            return Json(static_cast<double>(scale_of(GTK_WIDGET(window.window()))));
        }));
    registry.set("window", "inner_position",
        on_window(app, [](BrowserWindow& window, CommandInvocation const&) -> Result<Json> {
            int const scale = scale_of(GTK_WIDGET(window.window()));
            GdkRectangle const rect = inner_rectangle(window);
            return position_json(rect.x * scale, rect.y * scale);
        }));
    registry.set("window", "inner_size",
        on_window(app, [](BrowserWindow& window, CommandInvocation const&) -> Result<Json> {
            int const scale = scale_of(GTK_WIDGET(window.window()));
            GdkRectangle const rect = inner_rectangle(window);
            return size_json(rect.width * scale, rect.height * scale);
        }));
    registry.set("window", "outer_position",
        on_window(app, [](BrowserWindow& window, CommandInvocation const&) -> Result<Json> {
            int const scale = scale_of(GTK_WIDGET(window.window()));
            GdkRectangle const rect = outer_rectangle(window);
            return position_json(rect.x * scale, rect.y * scale);
        }));
    registry.set("window", "outer_size",
        on_window(app, [](BrowserWindow& window, CommandInvocation const&) -> Result<Json> {
            int const scale = scale_of(GTK_WIDGET(window.window()));
            GdkRectangle const rect = outer_rectangle(window);
            return size_json(rect.width * scale, rect.height * scale);
        }));

    registry.set("window", "current_monitor",
        on_window(app, [](BrowserWindow& window, CommandInvocation const&) -> Result<Json> {
            GdkWindow* native = native_of(window);
            GdkDisplay* display = display_of(window);
            GdkMonitor* monitor = native ? gdk_display_get_monitor_at_window(display, native)
                                         : gdk_display_get_primary_monitor(display);
            return monitor_of(monitor);
        }));
    registry.set("window", "primary_monitor",
        on_window(app, [](BrowserWindow& window, CommandInvocation const&) -> Result<Json> {
            GdkDisplay* display = display_of(window);
            GdkMonitor* monitor = gdk_display_get_primary_monitor(display);
            // X servers without a configured primary output still have a first monitor.
            if (!monitor && gdk_display_get_n_monitors(display) > 0)
                monitor = gdk_display_get_monitor(display, 0);
            return monitor_of(monitor);
        }));
    registry.set("window", "available_monitors",
        on_window(app, [](BrowserWindow& window, CommandInvocation const&) -> Result<Json> {
            GdkDisplay* display = display_of(window);
            Json monitors = Json::array();
            for (int i = 0, n = gdk_display_get_n_monitors(display); i < n; ++i)
                monitors.push_back(monitor_of(gdk_display_get_monitor(display, i)));
            return monitors;
        }));
    registry.set("window", "monitor_from_point",
        on_window(app, [](BrowserWindow& window, CommandInvocation const& call) -> Result<Json> {
            auto point = point_arguments(call);
            if (!point)
                return point.error();
            GdkDisplay* display = display_of(window);
            double const x = point->x;
            double const y = point->y;
            // The point is in physical pixels; each monitor has its own scale.
            for (int i = 0, n = gdk_display_get_n_monitors(display); i < n; ++i) {
                GdkMonitor* monitor = gdk_display_get_monitor(display, i);
                int const scale = std::max(1, gdk_monitor_get_scale_factor(monitor));
                GdkRectangle geometry;
                gdk_monitor_get_geometry(monitor, &geometry);
                if (x >= geometry.x * scale && x < (geometry.x + geometry.width) * scale
                    && y >= geometry.y * scale && y < (geometry.y + geometry.height) * scale)
                    return monitor_of(monitor);
            }
            return Json(nullptr);
        }));
    registry.set("window", "cursor_position",
        on_window(app, [](BrowserWindow& window, CommandInvocation const&) -> Result<Json> {
            GdkDisplay* display = display_of(window);
            GdkSeat* seat = gdk_display_get_default_seat(display);
            GdkDevice* pointer = seat ? gdk_seat_get_pointer(seat) : nullptr;
            if (!pointer)
                return Error { "no pointer device" };
            int x = 0;
            int y = 0;
            gdk_device_get_position(pointer, nullptr, &x, &y);
            int const scale = scale_of(GTK_WIDGET(window.window()));
            return Json { { "x", static_cast<double>(x * scale) }, { "y", static_cast<double>(y * scale) } };
        }));
    registry.set("window", "theme",
        on_window(app, [](BrowserWindow& window, CommandInvocation const&) -> Result<Json> {
            bool dark = false;
            if (window.record().theme)
                dark = *window.record().theme == Theme::Dark;
            else
                dark = prefers_dark(GTK_WIDGET(window.window()));
            return Json(dark ? "dark" : "light");
        }));
    registry.set("window", "internal_toggle_maximize",
        on_window(app, [](BrowserWindow& window, CommandInvocation const&) -> Result<Json> {
            if (gtk_window_get_resizable(window.window()) && window.is_maximizable()) {
                if (gtk_window_is_maximized(window.window()))
                    gtk_window_unmaximize(window.window());
                else
                    gtk_window_maximize(window.window());
            }
            return Json(nullptr);
        }));

    flag("is_always_on_top", [](BrowserWindow& window) { return window.is_always_on_top(); });
    flag("is_closable",
        [](BrowserWindow& window) { return gtk_window_get_deletable(window.window()) != FALSE; });
    flag("is_decorated",
        [](BrowserWindow& window) { return gtk_window_get_decorated(window.window()) != FALSE; });
    flag("is_enabled",
        [](BrowserWindow& window) { return gtk_widget_get_sensitive(GTK_WIDGET(window.window())) != FALSE; });
    flag("is_focused", [](BrowserWindow& window) { return gtk_window_is_active(window.window()) != FALSE; });
    flag("is_fullscreen",
        [](BrowserWindow& window) { return (state_of(window) & GDK_WINDOW_STATE_FULLSCREEN) != 0; });
    flag("is_maximizable", [](BrowserWindow& window) { return window.is_maximizable(); });
    flag("is_maximized",
        [](BrowserWindow& window) { return gtk_window_is_maximized(window.window()) != FALSE; });
    flag("is_minimizable", [](BrowserWindow& window) { return window.is_minimizable(); });
    flag("is_minimized",
        [](BrowserWindow& window) { return (state_of(window) & GDK_WINDOW_STATE_ICONIFIED) != 0; });
    flag("is_resizable",
        [](BrowserWindow& window) { return gtk_window_get_resizable(window.window()) != FALSE; });
    flag("is_visible",
        [](BrowserWindow& window) { return gtk_widget_get_visible(GTK_WIDGET(window.window())) != FALSE; });
}

// Commands that change a window. The program grants none of them to any page; they are
// here because GTK does them simply.
void register_window_actions(CommandRegistry& registry, GtkApp& app)
{
    auto action = [&](char const* command, std::function<void(BrowserWindow&)> act) {
        registry.set("window", command,
            on_window(
                app, [act = std::move(act)](BrowserWindow& window, CommandInvocation const&) -> Result<Json> {
                    act(window);
                    return Json(nullptr);
                }));
    };
    auto setter = [&](char const* command, std::function<void(BrowserWindow&, bool)> set) {
        registry.set("window", command,
            on_window(app,
                [set = std::move(set)](BrowserWindow& window, CommandInvocation const& call) -> Result<Json> {
                    auto value = bool_argument(call, "value");
                    if (!value)
                        return value.error();
                    set(window, *value);
                    return Json(nullptr);
                }));
    };

    registry.set("window", "set_title",
        on_window(app, [](BrowserWindow& window, CommandInvocation const& call) -> Result<Json> {
            auto title = string_argument(call, "value");
            if (!title)
                return title.error();
            gtk_window_set_title(window.window(), title->c_str());
            return Json(nullptr);
        }));
    action("show", [](BrowserWindow& window) { gtk_widget_show(GTK_WIDGET(window.window())); });
    action("hide", [](BrowserWindow& window) { gtk_widget_hide(GTK_WIDGET(window.window())); });
    action("close", [](BrowserWindow& window) { window.close(); });
    action("minimize", [](BrowserWindow& window) { gtk_window_iconify(window.window()); });
    action("unminimize", [](BrowserWindow& window) { gtk_window_deiconify(window.window()); });
    action("maximize", [](BrowserWindow& window) { gtk_window_maximize(window.window()); });
    action("unmaximize", [](BrowserWindow& window) { gtk_window_unmaximize(window.window()); });
    action("set_focus", [](BrowserWindow& window) { gtk_window_present(window.window()); });
    setter("set_resizable",
        [](BrowserWindow& window, bool on) { gtk_window_set_resizable(window.window(), on); });
    setter("set_decorations",
        [](BrowserWindow& window, bool on) { gtk_window_set_decorated(window.window(), on); });
    setter("set_always_on_top", [](BrowserWindow& window, bool on) { window.set_always_on_top(on); });
    setter("set_maximizable", [](BrowserWindow& window, bool on) { window.set_maximizable(on); });
    setter("set_minimizable", [](BrowserWindow& window, bool on) { window.set_minimizable(on); });
    setter("set_closable", [](BrowserWindow& window, bool on) { window.set_closable(on); });
    setter("set_fullscreen", [](BrowserWindow& window, bool on) {
        if (on)
            gtk_window_fullscreen(window.window());
        else
            gtk_window_unfullscreen(window.window());
    });
}

void register_webview_queries(CommandRegistry& registry, GtkApp& app)
{
    registry.set("webview", "get_all_webviews", [&app](CommandInvocation const&) -> Result<Json> {
        Json webviews = Json::array();
        // Each window holds one web view with the window's own label.
        for (BrowserWindow* window : app.windows())
            webviews.push_back(webview_entry_json(window->label(), window->label()));
        return webviews;
    });
    registry.set("webview", "webview_position",
        on_window(app, [](BrowserWindow& window, CommandInvocation const&) -> Result<Json> {
            GtkAllocation allocation;
            gtk_widget_get_allocation(GTK_WIDGET(window.web_view()), &allocation);
            int const scale = scale_of(GTK_WIDGET(window.web_view()));
            return position_json(allocation.x * scale, allocation.y * scale);
        }));
    registry.set("webview", "webview_size",
        on_window(app, [](BrowserWindow& window, CommandInvocation const&) -> Result<Json> {
            GtkAllocation allocation;
            gtk_widget_get_allocation(GTK_WIDGET(window.web_view()), &allocation);
            int const scale = scale_of(GTK_WIDGET(window.web_view()));
            return size_json(allocation.width * scale, allocation.height * scale);
        }));
    registry.set("webview", "internal_toggle_devtools",
        on_window(app, [](BrowserWindow& window, CommandInvocation const&) -> Result<Json> {
            WebKitSettings* settings = webkit_web_view_get_settings(window.web_view());
            if (!webkit_settings_get_enable_developer_extras(settings))
                return Error { developer_tools_not_enabled_message(window.label()) };
            WebKitWebInspector* inspector = webkit_web_view_get_inspector(window.web_view());
            if (webkit_web_inspector_get_web_view(inspector))
                webkit_web_inspector_close(inspector);
            else
                webkit_web_inspector_show(inspector);
            return Json(nullptr);
        }));
}

}

void register_gtk_commands(CommandRegistry& registry, GtkApp& app)
{
    register_window_queries(registry, app);
    register_window_actions(registry, app);
    register_webview_queries(registry, app);
}

}
