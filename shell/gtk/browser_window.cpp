#include "shell/gtk/browser_window.h"

#include "content/app_origin.h"
#include "shell/bridge/bridge_script.h"
#include "shell/gtk/context_menu.h"
#include "shell/gtk/failed_loads.h"
#include "shell/gtk/file_chooser.h"
#include "shell/gtk/find_bar.h"
#include "shell/gtk/history_guard.h"
#include "shell/gtk/load_progress.h"
#include "shell/gtk/loading_backdrop.h"
#include "shell/gtk/navigation_policy.h"
#include "shell/gtk/page_focus.h"
#include "shell/gtk/page_print.h"
#include "shell/gtk/process_failures.h"
#include "shell/gtk/site_bar.h"
#include "shell/gtk/tab_wrap.h"
#include "shell/gtk/window_shortcuts.h"
#include "shell/gtk/window_state.h"

#include <algorithm>
#include <cmath>
#include <memory>

namespace orbelwick {

namespace {

// X11 refuses window sizes beyond this; it also stands for "no limit" in size hints.
constexpr int largest_window_extent = 32767;

// How long a navigation asked for by an app-origin page waits at most for that page's
// first paint.
constexpr guint paint_wait_limit_ms = 1000;

int logical_pixels(double value)
{
    return static_cast<int>(std::clamp(std::lround(value), 0L, static_cast<long>(largest_window_extent)));
}

GdkRGBA rgba_of(Color const& color)
{
    return GdkRGBA { color.r / 255.0, color.g / 255.0, color.b / 255.0, color.a / 255.0 };
}

GdkMonitor* monitor_for_placement(GtkWindow* window, WindowRecord const& record)
{
    GdkDisplay* display = gtk_widget_get_display(GTK_WIDGET(window));
    if (record.x && record.y) {
        if (GdkMonitor* monitor
            = gdk_display_get_monitor_at_point(display, logical_pixels(*record.x), logical_pixels(*record.y)))
            return monitor;
    }
    if (GdkMonitor* primary = gdk_display_get_primary_monitor(display))
        return primary;
    return gdk_display_get_n_monitors(display) > 0 ? gdk_display_get_monitor(display, 0) : nullptr;
}

void disconnect_all(gpointer instance, gpointer self)
{
    if (instance)
        g_signal_handlers_disconnect_matched(instance, G_SIGNAL_MATCH_DATA, 0, 0, nullptr, nullptr, self);
}

}

BrowserWindow::BrowserWindow(WindowRecord record, Environment environment)
    : m_record(std::move(record))
    , m_environment(std::move(environment))
    , m_maximizable(m_record.maximizable)
    , m_minimizable(m_record.minimizable)
    , m_closable(m_record.closable)
    , m_always_on_top(m_record.always_on_top)
{
}

Result<std::unique_ptr<BrowserWindow>> BrowserWindow::create(
    WindowRecord record, std::string start_url, Environment environment)
{
    std::unique_ptr<BrowserWindow> window(new BrowserWindow(std::move(record), std::move(environment)));
    if (auto built = window->build(start_url); !built)
        return built.error();
    return window;
}

BrowserWindow::~BrowserWindow()
{
    forget_page();
    if (m_content_manager) {
        disconnect_all(m_content_manager.get(), this);
        unregister_bridge_handler(m_content_manager.get());
    }
    if (m_window) {
        disconnect_all(m_web_view, this);
        disconnect_all(m_window, this);
        gtk_widget_destroy(GTK_WIDGET(m_window));
    }
}

Result<void> BrowserWindow::build(std::string const& start_url)
{
    // The bridge: the scripts go into top-level documents only, so frames inside a page
    // never hold an invocation key, and the handler is in the bridge's own world, which no
    // page script reaches (see bridge_injection.h).
    m_content_manager = GObjectPtr<WebKitUserContentManager>::adopt(webkit_user_content_manager_new());
    add_bridge_scripts(m_content_manager.get(), m_environment.bridge_scripts);
    std::string const signal = std::string("script-message-received::") + bridge_handler_name;
    g_signal_connect(m_content_manager.get(), signal.c_str(), G_CALLBACK(on_script_message), this);
    if (!register_bridge_handler(m_content_manager.get()))
        return Error { "could not register the command bridge of window `" + m_record.label + "`" };

    // The web engine's settings.
    WebKitSettings* settings = webkit_settings_new();
    webkit_settings_set_enable_javascript(settings, !m_record.javascript_disabled);
    webkit_settings_set_enable_developer_extras(settings, m_record.devtools.value_or(false));
    if (m_record.user_agent)
        webkit_settings_set_user_agent(settings, m_record.user_agent->c_str());

    if (m_environment.related_view)
        m_web_view
            = WEBKIT_WEB_VIEW(g_object_new(WEBKIT_TYPE_WEB_VIEW, "related-view", m_environment.related_view,
                "user-content-manager", m_content_manager.get(), "settings", settings, nullptr));
    else
        m_web_view
            = WEBKIT_WEB_VIEW(g_object_new(WEBKIT_TYPE_WEB_VIEW, "web-context", m_environment.web_context,
                "user-content-manager", m_content_manager.get(), "settings", settings, nullptr));
    g_object_unref(settings);

    // The page, with the bar naming another site above it and the progress and find bars
    // over its top edge.
    m_window = GTK_WINDOW(gtk_window_new(GTK_WINDOW_TOPLEVEL));
    GtkWidget* column = gtk_box_new(GTK_ORIENTATION_VERTICAL, 0);
    GtkWidget* overlay = gtk_overlay_new();
    gtk_container_add(GTK_CONTAINER(overlay), GTK_WIDGET(m_web_view));
    gtk_box_pack_end(GTK_BOX(column), overlay, TRUE, TRUE, 0);
    gtk_container_add(GTK_CONTAINER(m_window), column);
    gtk_widget_show(overlay);
    gtk_widget_show(column);
    g_signal_connect(m_window, "destroy", G_CALLBACK(on_destroy), this);
    g_signal_connect(m_window, "realize", G_CALLBACK(on_realize), this);

    // First of all the view's policy handlers: no other may let a refused navigation through.
    // Then history: a refused Back or Forward onto the start page ends the decision too.
    guard_navigations(m_web_view);
    guard_history(m_web_view);
    g_signal_connect(m_web_view, "decide-policy", G_CALLBACK(on_decide_policy), this);
    g_signal_connect(m_web_view, "load-changed", G_CALLBACK(on_load_changed), this);
    recover_failed_loads(m_web_view, GTK_BOX(column));
    recover_process_failures(m_web_view, start_url);

    apply_window_settings();
    hold_loading_backdrop(m_window, m_web_view, m_record);
    connect_window_keys(*this);
    connect_zoom_gestures();
    connect_context_menu(*this);
    connect_file_chooser(m_web_view);
    keep_focus_in_page(m_web_view);
    wrap_tab_within_page(m_web_view);
    m_close_flow = std::make_unique<CloseFlow>(m_window, m_web_view);
    m_script_dialogs = std::make_unique<ScriptDialogs>(m_web_view, m_environment.program_name,
        ScriptDialogs::LeavePromptWatch {
            .shown = [this] { m_close_flow->leave_prompt_shown(); },
            .answered = [this](bool leave) { m_close_flow->leave_prompt_answered(leave); },
        });
    if (m_record.drag_drop_enabled)
        connect_drag_and_drop();
    WindowKind const kind = m_environment.related_view ? WindowKind::OpenedByPage : WindowKind::Program;
    m_site_bar = std::make_unique<SiteBarStrip>(SiteBarStrip::Setup { .window = m_window,
        .view = m_web_view,
        .column = GTK_BOX(column),
        .kind = kind,
        .program_name = m_environment.program_name,
        .close_window = [this] { close(); } });
    m_load_progress = std::make_unique<LoadProgressBar>(m_web_view, GTK_OVERLAY(overlay));
    m_find_bar = std::make_unique<FindBar>(m_web_view, GTK_OVERLAY(overlay));
    if (m_environment.window_state_file)
        m_window_state = std::make_unique<WindowStateKeeper>(
            m_window, m_record.label, *m_environment.window_state_file, m_record.resizable);

    gtk_widget_show(GTK_WIDGET(m_web_view));
    if (m_record.visible)
        gtk_widget_show(GTK_WIDGET(m_window));
    if (!m_environment.related_view)
        webkit_web_view_load_uri(m_web_view, start_url.c_str());
    return {};
}

void BrowserWindow::apply_window_settings()
{
    WindowRecord const& record = m_record;
    GtkWindow* window = m_window;

    gtk_window_set_title(window, record.title.c_str());
    if (!m_environment.icons.empty()) {
        GList* icons = nullptr;
        for (GdkPixbuf* icon : m_environment.icons)
            icons = g_list_append(icons, icon);
        gtk_window_set_icon_list(window, icons);
        g_list_free(icons);
    } else if (m_environment.icon) {
        gtk_window_set_icon(window, m_environment.icon);
    }
    if (m_environment.parent)
        gtk_window_set_transient_for(window, m_environment.parent);
    if (record.window_classname) {
        // GTK 3 has no other way to name the window's class; it must happen before realizing.
        G_GNUC_BEGIN_IGNORE_DEPRECATIONS
        gtk_window_set_wmclass(window, record.window_classname->c_str(), record.window_classname->c_str());
        G_GNUC_END_IGNORE_DEPRECATIONS
    }

    // Size in logical pixels: GTK scales by the monitor's (integer) scale factor itself.
    int width = logical_pixels(record.width);
    int height = logical_pixels(record.height);
    int x = record.x ? logical_pixels(*record.x) : 0;
    int y = record.y ? logical_pixels(*record.y) : 0;
    bool const positioned = record.x.has_value() && record.y.has_value();

    if (record.prevent_overflow) {
        OverflowMargin margin;
        bool limit = true;
        if (auto const* flag = std::get_if<bool>(&*record.prevent_overflow))
            limit = *flag;
        else
            margin = std::get<OverflowMargin>(*record.prevent_overflow);
        GdkMonitor* monitor = limit ? monitor_for_placement(window, record) : nullptr;
        if (monitor) {
            GdkRectangle area;
            gdk_monitor_get_workarea(monitor, &area);
            int const scale = std::max(1, gdk_monitor_get_scale_factor(monitor));
            // The margin is in physical pixels.
            int const margin_x = static_cast<int>(margin.width) / scale;
            int const margin_y = static_cast<int>(margin.height) / scale;
            int const room_width = std::max(1, area.width - 2 * margin_x);
            int const room_height = std::max(1, area.height - 2 * margin_y);
            width = std::min(width, room_width);
            height = std::min(height, room_height);
            if (positioned) {
                x = std::clamp(x, area.x + margin_x, area.x + margin_x + room_width - width);
                y = std::clamp(y, area.y + margin_y, area.y + margin_y + room_height - height);
            }
        }
    }

    gtk_window_set_default_size(window, width, height);
    gtk_window_set_resizable(window, record.resizable);
    if (!record.resizable) {
        // A window that cannot be resized takes its content's size.
        gtk_widget_set_size_request(GTK_WIDGET(m_web_view), width, height);
    }

    GdkGeometry hints {};
    int hint_mask = 0;
    if (record.min_width || record.min_height) {
        hints.min_width = record.min_width ? logical_pixels(*record.min_width) : 0;
        hints.min_height = record.min_height ? logical_pixels(*record.min_height) : 0;
        hint_mask |= GDK_HINT_MIN_SIZE;
    }
    if (record.max_width || record.max_height) {
        hints.max_width = record.max_width ? logical_pixels(*record.max_width) : largest_window_extent;
        hints.max_height = record.max_height ? logical_pixels(*record.max_height) : largest_window_extent;
        hint_mask |= GDK_HINT_MAX_SIZE;
    }
    if (hint_mask)
        gtk_window_set_geometry_hints(window, nullptr, &hints, static_cast<GdkWindowHints>(hint_mask));

    // Position from x and y only when both are given; otherwise the window manager places
    // the window, or it is centred.
    if (positioned)
        gtk_window_move(window, x, y);
    else if (record.center)
        gtk_window_set_position(window, GTK_WIN_POS_CENTER);

    gtk_window_set_decorated(window, record.decorations);
    gtk_window_set_deletable(window, record.closable);
    gtk_window_set_accept_focus(window, record.focusable);
    gtk_window_set_focus_on_map(window, record.focus && record.focusable);
    gtk_window_set_keep_above(window, record.always_on_top);
    gtk_window_set_keep_below(window, record.always_on_bottom);
    gtk_window_set_skip_taskbar_hint(window, record.skip_taskbar);
    gtk_window_set_skip_pager_hint(window, record.skip_taskbar);
    if (record.visible_on_all_workspaces)
        gtk_window_stick(window);
    if (record.maximized)
        gtk_window_maximize(window);
    if (record.fullscreen)
        gtk_window_fullscreen(window);

    // GTK 3 keeps the dark-theme preference per application, not per window: an explicit
    // theme sets that preference (and with it the title bar's theme hint on X11).
    if (record.theme) {
        GtkSettings* gtk_settings = gtk_widget_get_settings(GTK_WIDGET(window));
        g_object_set(
            gtk_settings, "gtk-application-prefer-dark-theme", *record.theme == Theme::Dark, nullptr);
    }

    if (record.transparent) {
        GdkScreen* screen = gtk_widget_get_screen(GTK_WIDGET(window));
        if (GdkVisual* visual = gdk_screen_get_rgba_visual(screen))
            gtk_widget_set_visual(GTK_WIDGET(window), visual);
        gtk_widget_set_app_paintable(GTK_WIDGET(window), TRUE);
        GdkRGBA const clear { 0, 0, 0, 0 };
        webkit_web_view_set_background_color(m_web_view, &clear);
    } else if (record.background_color) {
        GdkRGBA const colour = rgba_of(*record.background_color);
        webkit_web_view_set_background_color(m_web_view, &colour);
        auto provider = GObjectPtr<GtkCssProvider>::adopt(gtk_css_provider_new());
        std::unique_ptr<char, GFreeDeleter> css(gdk_rgba_to_string(&colour));
        std::string const rule = std::string("window { background-color: ") + css.get() + "; }";
        gtk_css_provider_load_from_data(provider.get(), rule.c_str(), -1, nullptr);
        gtk_style_context_add_provider(gtk_widget_get_style_context(GTK_WIDGET(window)),
            GTK_STYLE_PROVIDER(provider.get()), GTK_STYLE_PROVIDER_PRIORITY_APPLICATION);
    }

    // Not available on X11 with GTK 3, and left alone: `contentProtected` (no capture
    // exclusion exists), `shadow` (drawn by the window manager) and `windowEffects`.
}

void BrowserWindow::apply_wm_functions()
{
    // The window manager's buttons: GDK_FUNC_ALL plus a function means "all but that one".
    if (!m_window || !gtk_widget_get_realized(GTK_WIDGET(m_window)))
        return;
    int functions = GDK_FUNC_ALL;
    if (!m_minimizable)
        functions |= GDK_FUNC_MINIMIZE;
    if (!m_maximizable)
        functions |= GDK_FUNC_MAXIMIZE;
    if (!m_closable)
        functions |= GDK_FUNC_CLOSE;
    gdk_window_set_functions(
        gtk_widget_get_window(GTK_WIDGET(m_window)), static_cast<GdkWMFunction>(functions));
}

void BrowserWindow::set_always_on_top(bool on)
{
    m_always_on_top = on;
    if (m_window)
        gtk_window_set_keep_above(m_window, on);
}

void BrowserWindow::set_maximizable(bool on)
{
    m_maximizable = on;
    apply_wm_functions();
}

void BrowserWindow::set_minimizable(bool on)
{
    m_minimizable = on;
    apply_wm_functions();
}

void BrowserWindow::set_closable(bool on)
{
    m_closable = on;
    if (m_window)
        gtk_window_set_deletable(m_window, on);
    apply_wm_functions();
}

void BrowserWindow::close()
{
    if (m_window && m_close_flow)
        m_close_flow->request();
}

void BrowserWindow::reload()
{
    if (!m_web_view || !m_window)
        return;
    if (m_reload_handler && m_reload_handler(*this))
        return;
    webkit_web_view_reload(m_web_view);
}

void BrowserWindow::print()
{
    if (m_web_view && m_window)
        print_page(m_web_view);
}

void BrowserWindow::find()
{
    if (m_find_bar && m_window)
        m_find_bar->open();
}

void BrowserWindow::evaluate_script(std::string const& script, char const* world)
{
    if (m_web_view && m_window)
        webkit_web_view_evaluate_javascript(m_web_view, script.c_str(), static_cast<gssize>(script.size()),
            world, nullptr, nullptr, nullptr, nullptr);
}

void BrowserWindow::connect_zoom_gestures()
{
    // WebKitGTK itself zooms neither by keyboard nor by control with the mouse wheel, so
    // with zooming allowed the shell does both (the keys with the window's other keys, see
    // window_shortcuts.h); either way the touchpad pinch, which WebKitGTK does turn into page
    // zoom, follows the same setting.
    g_signal_connect(m_web_view, "scroll-event", G_CALLBACK(on_scroll), this);
    g_signal_connect(m_web_view, "event", G_CALLBACK(on_pinch), this);
}

void BrowserWindow::connect_drag_and_drop()
{
    // Connected before WebKit's own class handlers run, so a drop from outside never
    // reaches the page.
    g_signal_connect(m_web_view, "drag-motion", G_CALLBACK(on_drag_motion), this);
    g_signal_connect(m_web_view, "drag-leave", G_CALLBACK(on_drag_leave), this);
    g_signal_connect(m_web_view, "drag-drop", G_CALLBACK(on_drag_drop), this);
    g_signal_connect(m_web_view, "drag-data-received", G_CALLBACK(on_drag_data_received), this);
}

void BrowserWindow::on_realize(GtkWidget*, gpointer self)
{
    try {
        static_cast<BrowserWindow*>(self)->apply_wm_functions();
    } catch (...) {
    }
}

// An app-origin page that navigates before it has been painted would never be seen on
// WebKitGTK, unlike in other engines, which keep parsing and showing a page while the next
// one loads. Two WebKit behaviours meet here:
//  1. a navigation that a script schedules while its document is still loading stops that
//     load (WebCore's NavigationScheduler), so a page that navigates from a script in its
//     head, as the start page does at once, is left without a body;
//  2. a navigation that starts before a page's first rendering update keeps that page from
//     being painted at all.
// So when an app-origin page that has not been painted yet finds itself without a body
// because it has navigated, the navigation is held back: the page is shown once more with
// its scripts off (it cannot navigate then), and once it has been painted (or after `paint_wait_limit_ms`,
// e.g. for a hidden window) the held navigation goes ahead while the page stays on show.
// This can go once WebKit keeps parsing a document whose script has started a navigation.
namespace {

// A navigation whose decision waits for a look at the page that asked for it.
struct HeldDecision {
    BrowserWindow* window;
    GObjectPtr<WebKitPolicyDecision> decision;
};

// The script world of the shell's own looks at a page, out of the page's reach.
constexpr char const* shell_script_world = "orbelwick-shell";

}

gboolean BrowserWindow::on_decide_policy(
    WebKitWebView* view, WebKitPolicyDecision* decision, WebKitPolicyDecisionType type, gpointer self)
{
    try {
        auto* window = static_cast<BrowserWindow*>(self);
        if (type != WEBKIT_POLICY_DECISION_TYPE_NAVIGATION_ACTION || !window->m_app_page_unpainted
            || !window->m_page_watch)
            return FALSE;
        if (window->m_loading_quiet_copy) {
            // The shell's own load of the page without scripts.
            window->m_loading_quiet_copy = false;
            return FALSE;
        }
        if (window->m_showing_quiet_copy) {
            // The quiet copy runs no script of its own: this is one of its frames.
            return FALSE;
        }
        // Navigation decisions do not say which frame they are for. A page whose load was
        // stopped by its own navigation has no body: then this is that navigation.
        auto* held = new HeldDecision { window, GObjectPtr<WebKitPolicyDecision>::retain(decision) };
        webkit_web_view_call_async_javascript_function(view, "return document.body === null;", -1, nullptr,
            shell_script_world, nullptr, window->m_page_watch.get(), on_body_checked, held);
        return TRUE;
    } catch (...) {
        return FALSE;
    }
}

void BrowserWindow::on_body_checked(GObject* view, GAsyncResult* result, gpointer data)
{
    std::unique_ptr<HeldDecision> held(static_cast<HeldDecision*>(data));
    try {
        GError* error = nullptr;
        JSCValue* value
            = webkit_web_view_call_async_javascript_function_finish(WEBKIT_WEB_VIEW(view), result, &error);
        bool const cut_short = value && jsc_value_is_boolean(value) && jsc_value_to_boolean(value);
        if (value)
            g_object_unref(value);
        bool const cancelled = g_error_matches(error, G_IO_ERROR, G_IO_ERROR_CANCELLED);
        if (error)
            g_error_free(error);
        // Cancelled: the page (or the window) is gone, and `held->window` may be too.
        if (cancelled || !cut_short) {
            webkit_policy_decision_use(held->decision.get());
            return;
        }
        held->window->show_quiet_copy(held->decision.get());
    } catch (...) {
    }
}

void BrowserWindow::show_quiet_copy(WebKitPolicyDecision* decision)
{
    WebKitNavigationAction* action = webkit_navigation_policy_decision_get_navigation_action(
        WEBKIT_NAVIGATION_POLICY_DECISION(decision));
    char const* target = webkit_uri_request_get_uri(webkit_navigation_action_get_request(action));
    char const* current = webkit_web_view_get_uri(m_web_view);
    if (!target || !current) {
        webkit_policy_decision_use(decision);
        return;
    }
    m_held_navigation = target;
    webkit_policy_decision_ignore(decision);
    m_showing_quiet_copy = true;
    m_loading_quiet_copy = true;
    webkit_settings_set_enable_javascript_markup(webkit_web_view_get_settings(m_web_view), FALSE);
    std::string const page = current;
    webkit_web_view_load_uri(m_web_view, page.c_str());
}

void BrowserWindow::on_load_changed(WebKitWebView* view, WebKitLoadEvent event, gpointer self)
{
    try {
        auto* window = static_cast<BrowserWindow*>(self);
        switch (event) {
        case WEBKIT_LOAD_STARTED:
        case WEBKIT_LOAD_REDIRECTED:
        case WEBKIT_LOAD_FINISHED:
            break;
        case WEBKIT_LOAD_COMMITTED: {
            char const* uri = webkit_web_view_get_uri(view);
            window->watch_new_page(uri && std::string_view(uri).starts_with(linux_app_origin() + "/"));
            break;
        }
        }
    } catch (...) {
    }
}

void BrowserWindow::watch_new_page(bool app_page)
{
    forget_page();
    m_app_page_unpainted = app_page;
    if (!app_page)
        return;
    // Two animation frames in the page: by the second, the first has been rendered.
    static constexpr char const* after_first_frame
        = "return new Promise(function (resolve) { requestAnimationFrame(function () {"
          " requestAnimationFrame(function () { resolve(true); }); }); });";
    m_page_watch = GObjectPtr<GCancellable>::adopt(g_cancellable_new());
    webkit_web_view_call_async_javascript_function(m_web_view, after_first_frame, -1, nullptr,
        shell_script_world, nullptr, m_page_watch.get(), on_paint_probe_done, this);
    m_paint_timeout = g_timeout_add(
        paint_wait_limit_ms,
        [](gpointer self) -> gboolean {
            auto* window = static_cast<BrowserWindow*>(self);
            window->m_paint_timeout = 0;
            try {
                window->app_page_painted();
            } catch (...) {
            }
            return G_SOURCE_REMOVE;
        },
        this);
}

void BrowserWindow::forget_page()
{
    if (m_page_watch) {
        g_cancellable_cancel(m_page_watch.get());
        m_page_watch.reset();
    }
    if (m_paint_timeout != 0) {
        g_source_remove(m_paint_timeout);
        m_paint_timeout = 0;
    }
}

void BrowserWindow::on_paint_probe_done(GObject* view, GAsyncResult* result, gpointer self)
{
    try {
        GError* error = nullptr;
        JSCValue* value
            = webkit_web_view_call_async_javascript_function_finish(WEBKIT_WEB_VIEW(view), result, &error);
        if (value)
            g_object_unref(value);
        bool const cancelled = g_error_matches(error, G_IO_ERROR, G_IO_ERROR_CANCELLED);
        if (error)
            g_error_free(error);
        // A cancelled probe belongs to a page (or a window) that is gone: `self` may be too.
        if (!cancelled)
            static_cast<BrowserWindow*>(self)->app_page_painted();
    } catch (...) {
    }
}

void BrowserWindow::app_page_painted()
{
    if (!m_app_page_unpainted)
        return;
    m_app_page_unpainted = false;
    if (m_paint_timeout != 0) {
        g_source_remove(m_paint_timeout);
        m_paint_timeout = 0;
    }
    if (!m_showing_quiet_copy)
        return;
    m_showing_quiet_copy = false;
    webkit_settings_set_enable_javascript_markup(webkit_web_view_get_settings(m_web_view), TRUE);
    if (auto const target = std::exchange(m_held_navigation, std::string()); !target.empty())
        webkit_web_view_load_uri(m_web_view, target.c_str());
}

void BrowserWindow::on_destroy(GtkWidget*, gpointer self)
{
    try {
        auto* window = static_cast<BrowserWindow*>(self);
        disconnect_all(window->m_web_view, window);
        disconnect_all(window->m_window, window);
        window->forget_page();
        window->m_window = nullptr;
        window->m_web_view = nullptr;
        // Last: the owner may delete the window object here.
        if (window->m_environment.on_destroyed)
            window->m_environment.on_destroyed(*window);
    } catch (...) {
    }
}

void BrowserWindow::on_script_message(
    WebKitUserContentManager*, WebKitJavascriptResult* result, gpointer self)
{
    try {
        auto* window = static_cast<BrowserWindow*>(self);
        if (!window->m_window)
            return;
        JSCValue* value = webkit_javascript_result_get_js_value(result);
        if (!value || !jsc_value_is_string(value))
            return;
        std::unique_ptr<char, GFreeDeleter> text(jsc_value_to_string(value));
        if (text && window->m_environment.on_message)
            window->m_environment.on_message(*window, text.get());
    } catch (...) {
    }
}

gboolean BrowserWindow::on_scroll(GtkWidget*, GdkEventScroll* event, gpointer self)
{
    try {
        auto* window = static_cast<BrowserWindow*>(self);
        if (!window->m_record.zoom_hotkeys_enabled || !(event->state & GDK_CONTROL_MASK))
            return FALSE;
        double delta = 0;
        switch (event->direction) {
        case GDK_SCROLL_UP:
            delta = -1;
            break;
        case GDK_SCROLL_DOWN:
            delta = 1;
            break;
        case GDK_SCROLL_SMOOTH:
            delta = event->delta_y;
            break;
        case GDK_SCROLL_LEFT:
        case GDK_SCROLL_RIGHT:
            return FALSE;
        }
        if (delta < 0)
            step_zoom(window->m_web_view, ZoomDirection::In);
        else if (delta > 0)
            step_zoom(window->m_web_view, ZoomDirection::Out);
        return TRUE;
    } catch (...) {
        return FALSE;
    }
}

gboolean BrowserWindow::on_pinch(GtkWidget*, GdkEvent* event, gpointer self)
{
    try {
        auto* window = static_cast<BrowserWindow*>(self);
        return event->type == GDK_TOUCHPAD_PINCH && !window->m_record.zoom_hotkeys_enabled;
    } catch (...) {
        return FALSE;
    }
}

namespace {

// A drag that started inside this web view (the page's own drag and drop) stays the page's.
bool is_drag_from_outside(GdkDragContext* context) { return gtk_drag_get_source_widget(context) == nullptr; }

}

gboolean BrowserWindow::on_drag_motion(GtkWidget*, GdkDragContext* context, gint, gint, guint time, gpointer)
{
    try {
        if (!is_drag_from_outside(context))
            return FALSE;
        gdk_drag_status(context, GDK_ACTION_COPY, time);
        return TRUE;
    } catch (...) {
        return FALSE;
    }
}

void BrowserWindow::on_drag_leave(GtkWidget* widget, GdkDragContext* context, guint, gpointer)
{
    try {
        if (is_drag_from_outside(context))
            g_signal_stop_emission_by_name(widget, "drag-leave");
    } catch (...) {
    }
}

gboolean BrowserWindow::on_drag_drop(
    GtkWidget* widget, GdkDragContext* context, gint x, gint y, guint time, gpointer self)
{
    try {
        if (!is_drag_from_outside(context))
            return FALSE;
        auto* window = static_cast<BrowserWindow*>(self);
        window->m_drop_pending = true;
        window->m_drop_x = x;
        window->m_drop_y = y;
        gtk_drag_get_data(widget, context, gdk_atom_intern_static_string("text/uri-list"), time);
        return TRUE;
    } catch (...) {
        return FALSE;
    }
}

void BrowserWindow::on_drag_data_received(GtkWidget* widget, GdkDragContext* context, gint, gint,
    GtkSelectionData* data, guint, guint time, gpointer self)
{
    try {
        auto* window = static_cast<BrowserWindow*>(self);
        if (!window->m_drop_pending || !is_drag_from_outside(context))
            return;
        window->m_drop_pending = false;
        g_signal_stop_emission_by_name(widget, "drag-data-received");

        int const scale = gtk_widget_get_scale_factor(widget);
        DropEvent drop { window->m_record.label, {}, window->m_drop_x * scale, window->m_drop_y * scale };
        if (gchar** uris = gtk_selection_data_get_uris(data)) {
            for (gchar** uri = uris; *uri; ++uri) {
                std::unique_ptr<char, GFreeDeleter> path(g_filename_from_uri(*uri, nullptr, nullptr));
                if (path)
                    drop.paths.emplace_back(path.get());
            }
            g_strfreev(uris);
        }
        gtk_drag_finish(context, !drop.paths.empty(), FALSE, time);
        // The shell's diagnostic log (GLib's debug messages), which nothing shows by default.
        std::string listing;
        for (auto const& path : drop.paths)
            listing += (listing.empty() ? "" : ", ") + path;
        g_log("orbelwick", G_LOG_LEVEL_DEBUG, "files dropped on window `%s` at (%d, %d): %s",
            drop.window_label.c_str(), drop.x, drop.y, listing.c_str());
        if (window->m_environment.on_drop)
            window->m_environment.on_drop(drop);
    } catch (...) {
    }
}

}
