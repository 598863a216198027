#include "shell/gtk/gtk_commands.h"

#include "base/ascii_case.h"
#include "shell/commands/arguments.h"
#include "shell/commands/window_commands.h"
#include "shell/commands/window_shapes.h"
#include "shell/gtk/gobject_ptr.h"
#include "shell/gtk/gtk_app.h"

#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include <algorithm>
#include <memory>
#include <string>

namespace orbelwick {

namespace {

using Json = nlohmann::json;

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
    std::unique_ptr<gchar, GFreeDeleter> const owned_name(theme_name);
    std::string const name = ascii_lower(theme_name ? theme_name : "");
    return dark || name.ends_with("-dark") || name.ends_with(":dark");
}

// A monitor's position in logical pixels, with the point (physical pixels) on it.
bool monitor_holds(GdkMonitor* monitor, double x, double y)
{
    int const scale = std::max(1, gdk_monitor_get_scale_factor(monitor));
    GdkRectangle geometry;
    gdk_monitor_get_geometry(monitor, &geometry);
    return x >= geometry.x * scale && x < (geometry.x + geometry.width) * scale && y >= geometry.y * scale
        && y < (geometry.y + geometry.height) * scale;
}

class GtkWindowCommands final : public WindowCommandHooks {
public:
    explicit GtkWindowCommands(GtkApp& app)
        : m_app(app)
    {
    }

    std::vector<std::string> window_labels() const override
    {
        std::vector<std::string> labels;
        for (BrowserWindow* window : m_app.windows())
            labels.push_back(window->label());
        return labels;
    }
    bool has_window(std::string_view label) const override { return m_app.find_window(label) != nullptr; }
    // GTK answers every command, the changes too (they are simple here).
    bool answers(WindowCommand) const override { return true; }

    Result<Json> answer(
        WindowCommand command, std::string const& label, CommandInvocation const& call) override
    {
        BrowserWindow& window = *m_app.find_window(label);
        GtkWindow* gtk_window = window.window();
        int const scale = scale_of(GTK_WIDGET(gtk_window));
        switch (command) {
        case WindowCommand::Title: {
            char const* title = gtk_window_get_title(gtk_window);
            return Json(title ? title : "");
        }
        case WindowCommand::ScaleFactor:
            return Json(static_cast<double>(scale));
        case WindowCommand::InnerPosition:
        case WindowCommand::InnerSize:
        case WindowCommand::OuterPosition:
        case WindowCommand::OuterSize: {
            bool const inner = command == WindowCommand::InnerPosition || command == WindowCommand::InnerSize;
            GdkRectangle const rect = inner ? inner_rectangle(window) : outer_rectangle(window);
            if (command == WindowCommand::InnerPosition || command == WindowCommand::OuterPosition)
                return position_json(rect.x * scale, rect.y * scale);
            return size_json(rect.width * scale, rect.height * scale);
        }
        case WindowCommand::CurrentMonitor: {
            GdkWindow* native = native_of(window);
            GdkDisplay* display = display_of(window);
            return monitor_of(native ? gdk_display_get_monitor_at_window(display, native)
                                     : gdk_display_get_primary_monitor(display));
        }
        case WindowCommand::PrimaryMonitor: {
            GdkDisplay* display = display_of(window);
            GdkMonitor* monitor = gdk_display_get_primary_monitor(display);
            // X servers without a configured primary output still have a first monitor.
            if (!monitor && gdk_display_get_n_monitors(display) > 0)
                monitor = gdk_display_get_monitor(display, 0);
            return monitor_of(monitor);
        }
        case WindowCommand::AvailableMonitors: {
            GdkDisplay* display = display_of(window);
            Json monitors = Json::array();
            for (int i = 0, n = gdk_display_get_n_monitors(display); i < n; ++i)
                monitors.push_back(monitor_of(gdk_display_get_monitor(display, i)));
            return monitors;
        }
        case WindowCommand::MonitorFromPoint: {
            auto point = point_arguments(call);
            if (!point)
                return point.error();
            // The point is in physical pixels; each monitor has its own scale.
            GdkDisplay* display = display_of(window);
            for (int i = 0, n = gdk_display_get_n_monitors(display); i < n; ++i) {
                if (GdkMonitor* monitor = gdk_display_get_monitor(display, i);
                    monitor_holds(monitor, point->x, point->y))
                    return monitor_of(monitor);
            }
            return Json(nullptr);
        }
        case WindowCommand::CursorPosition: {
            GdkSeat* seat = gdk_display_get_default_seat(display_of(window));
            GdkDevice* pointer = seat ? gdk_seat_get_pointer(seat) : nullptr;
            if (!pointer)
                return Error { "no pointer device" };
            int x = 0;
            int y = 0;
            gdk_device_get_position(pointer, nullptr, &x, &y);
            return Json { { "x", static_cast<double>(x * scale) }, { "y", static_cast<double>(y * scale) } };
        }
        case WindowCommand::Theme: {
            bool const dark = window.record().theme ? *window.record().theme == Theme::Dark
                                                    : prefers_dark(GTK_WIDGET(gtk_window));
            return Json(dark ? "dark" : "light");
        }
        case WindowCommand::InternalToggleMaximize:
            if (gtk_window_get_resizable(gtk_window) && window.is_maximizable()) {
                if (gtk_window_is_maximized(gtk_window))
                    gtk_window_unmaximize(gtk_window);
                else
                    gtk_window_maximize(gtk_window);
            }
            return Json(nullptr);
        case WindowCommand::IsAlwaysOnTop:
            return Json(window.is_always_on_top());
        case WindowCommand::IsClosable:
            return Json(gtk_window_get_deletable(gtk_window) != FALSE);
        case WindowCommand::IsDecorated:
            return Json(gtk_window_get_decorated(gtk_window) != FALSE);
        case WindowCommand::IsEnabled:
            return Json(gtk_widget_get_sensitive(GTK_WIDGET(gtk_window)) != FALSE);
        case WindowCommand::IsFocused:
            return Json(gtk_window_is_active(gtk_window) != FALSE);
        case WindowCommand::IsFullscreen:
            return Json((state_of(window) & GDK_WINDOW_STATE_FULLSCREEN) != 0);
        case WindowCommand::IsMaximizable:
            return Json(window.is_maximizable());
        case WindowCommand::IsMaximized:
            return Json(gtk_window_is_maximized(gtk_window) != FALSE);
        case WindowCommand::IsMinimizable:
            return Json(window.is_minimizable());
        case WindowCommand::IsMinimized:
            return Json((state_of(window) & GDK_WINDOW_STATE_ICONIFIED) != 0);
        case WindowCommand::IsResizable:
            return Json(gtk_window_get_resizable(gtk_window) != FALSE);
        case WindowCommand::IsVisible:
            return Json(gtk_widget_get_visible(GTK_WIDGET(gtk_window)) != FALSE);
        case WindowCommand::SetTitle: {
            auto title = string_argument(call, "value");
            if (!title)
                return title.error();
            gtk_window_set_title(gtk_window, title->c_str());
            return Json(nullptr);
        }
        case WindowCommand::Show:
            gtk_widget_show(GTK_WIDGET(gtk_window));
            return Json(nullptr);
        case WindowCommand::Hide:
            gtk_widget_hide(GTK_WIDGET(gtk_window));
            return Json(nullptr);
        case WindowCommand::Close:
            window.close();
            return Json(nullptr);
        case WindowCommand::Minimize:
            gtk_window_iconify(gtk_window);
            return Json(nullptr);
        case WindowCommand::Unminimize:
            gtk_window_deiconify(gtk_window);
            return Json(nullptr);
        case WindowCommand::Maximize:
            gtk_window_maximize(gtk_window);
            return Json(nullptr);
        case WindowCommand::Unmaximize:
            gtk_window_unmaximize(gtk_window);
            return Json(nullptr);
        case WindowCommand::SetFocus:
            gtk_window_present(gtk_window);
            return Json(nullptr);
        case WindowCommand::SetResizable:
        case WindowCommand::SetDecorations:
        case WindowCommand::SetAlwaysOnTop:
        case WindowCommand::SetMaximizable:
        case WindowCommand::SetMinimizable:
        case WindowCommand::SetClosable:
        case WindowCommand::SetFullscreen:
            return set(command, window, call);
        case WindowCommand::WebviewPosition:
        case WindowCommand::WebviewSize: {
            GtkAllocation allocation;
            gtk_widget_get_allocation(GTK_WIDGET(window.web_view()), &allocation);
            int const view_scale = scale_of(GTK_WIDGET(window.web_view()));
            if (command == WindowCommand::WebviewPosition)
                return position_json(allocation.x * view_scale, allocation.y * view_scale);
            return size_json(allocation.width * view_scale, allocation.height * view_scale);
        }
        case WindowCommand::InternalToggleDevtools: {
            WebKitSettings* settings = webkit_web_view_get_settings(window.web_view());
            if (!webkit_settings_get_enable_developer_extras(settings))
                return Error { developer_tools_not_enabled_message(window.label()) };
            WebKitWebInspector* inspector = webkit_web_view_get_inspector(window.web_view());
            if (webkit_web_inspector_get_web_view(inspector))
                webkit_web_inspector_close(inspector);
            else
                webkit_web_inspector_show(inspector);
            return Json(nullptr);
        }
        }
        return Json(nullptr);
    }

private:
    // The commands that turn a window's setting on or off by their `value`.
    static Result<Json> set(WindowCommand command, BrowserWindow& window, CommandInvocation const& call)
    {
        auto value = bool_argument(call, "value");
        if (!value)
            return value.error();
        bool const on = *value;
        GtkWindow* gtk_window = window.window();
        switch (command) {
        case WindowCommand::SetResizable:
            gtk_window_set_resizable(gtk_window, on);
            break;
        case WindowCommand::SetDecorations:
            gtk_window_set_decorated(gtk_window, on);
            break;
        case WindowCommand::SetAlwaysOnTop:
            window.set_always_on_top(on);
            break;
        case WindowCommand::SetMaximizable:
            window.set_maximizable(on);
            break;
        case WindowCommand::SetMinimizable:
            window.set_minimizable(on);
            break;
        case WindowCommand::SetClosable:
            window.set_closable(on);
            break;
        case WindowCommand::SetFullscreen:
            if (on)
                gtk_window_fullscreen(gtk_window);
            else
                gtk_window_unfullscreen(gtk_window);
            break;
        default:
            break;
        }
        return Json(nullptr);
    }

    GtkApp& m_app;
};

}

std::unique_ptr<WindowCommandHooks> register_gtk_commands(CommandRegistry& registry, GtkApp& app)
{
    auto hooks = std::make_unique<GtkWindowCommands>(app);
    register_window_commands(registry, *hooks);
    return hooks;
}

}
