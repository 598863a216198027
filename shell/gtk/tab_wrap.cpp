#include "shell/gtk/tab_wrap.h"

#include "shell/gtk/page_focus.h"

#include <gdk/gdkkeysyms.h>

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace orbelwick {

namespace {

// Focuses the page's first element in Tab order (its last with `forward` false): elements
// with a positive tabindex first, by that index, then the others in document order; only
// those shown and enabled. A page with none keeps the focus on its document.
constexpr std::string_view focus_end_of_page = R"((function (forward) {
    var selector = "a[href], area[href], button, input, select, textarea, iframe, summary, "
        + "[tabindex], [contenteditable=''], [contenteditable='true']";
    var stops = Array.prototype.filter.call(document.querySelectorAll(selector), function (element) {
        if (element.disabled || element.tabIndex < 0 || element.type === "hidden")
            return false;
        return element.getClientRects().length > 0 && getComputedStyle(element).visibility !== "hidden";
    });
    var ordered = stops.filter(function (element) { return element.tabIndex > 0; })
        .sort(function (a, b) { return a.tabIndex - b.tabIndex; })
        .concat(stops.filter(function (element) { return element.tabIndex === 0; }));
    var target = forward ? ordered[0] : ordered[ordered.length - 1];
    if (target)
        target.focus();
}))";

constexpr char const* travel_key = "orbelwick-focus-travel";

// The script function focusing the page's end that Tab in `forward` direction comes to.
std::string focus_end_function(bool forward)
{
    return std::string(focus_end_of_page) + (forward ? ".bind(null, true)" : ".bind(null, false)");
}

struct StopWidget {
    FocusStop stop;
    // Weak: cleared when the bar goes.
    gpointer widget { nullptr };
    std::function<void()> close;
};

// One window's stops and its keys. Lives on the view, and goes with it.
struct Travel {
    WebKitWebView* view { nullptr };
    // Weak, as the stops' widgets.
    gpointer window { nullptr };
    gulong key_handler { 0 };
    std::vector<std::unique_ptr<StopWidget>> stops;
    // The last Tab the page was given. The engine hands a Tab the page did not use back to the
    // window once the focus has left the page: that one is not a second Tab.
    std::optional<guint32> page_tab_time;
    // How the focus last left the page past its end (forward past its last element, or
    // backward): the engine forgets the page's focused element then, and coming back to "the
    // element it had" means that end.
    std::optional<bool> left_forward;

    ~Travel()
    {
        for (auto& stop : stops)
            if (stop->widget)
                g_object_remove_weak_pointer(G_OBJECT(stop->widget), &stop->widget);
        if (window) {
            g_signal_handler_disconnect(window, key_handler);
            g_object_remove_weak_pointer(G_OBJECT(window), &window);
        }
    }
};

Travel* travel_of(WebKitWebView* view)
{
    return view ? static_cast<Travel*>(g_object_get_data(G_OBJECT(view), travel_key)) : nullptr;
}

bool is_on_show(StopWidget const& stop)
{
    return stop.widget && gtk_widget_get_visible(GTK_WIDGET(stop.widget))
        && gtk_widget_get_mapped(GTK_WIDGET(stop.widget));
}

StopsOnShow stops_on_show(Travel const& travel)
{
    StopsOnShow shown;
    for (auto const& stop : travel.stops)
        if (is_on_show(*stop))
            shown = shown.with(stop->stop);
    return shown;
}

StopWidget* stop_widget(Travel const& travel, FocusStop wanted)
{
    for (auto const& stop : travel.stops)
        if (stop->stop == wanted && is_on_show(*stop))
            return stop.get();
    return nullptr;
}

// The stop holding `focus`, when a bar does.
StopWidget* stop_holding(Travel const& travel, GtkWidget* focus)
{
    if (!focus)
        return nullptr;
    for (auto const& stop : travel.stops) {
        auto* widget = static_cast<GtkWidget*>(stop->widget);
        if (widget && (focus == widget || gtk_widget_is_ancestor(focus, widget)))
            return stop.get();
    }
    return nullptr;
}

// The first control under `widget` that can take the focus now (the last with `first` false),
// in the order Tab meets them; a control is never a label.
GtkWidget* end_control(GtkWidget* widget, bool first)
{
    if (!GTK_IS_CONTAINER(widget))
        return nullptr;
    std::unique_ptr<GList, decltype(&g_list_free)> children(
        gtk_container_get_children(GTK_CONTAINER(widget)), &g_list_free);
    GList* item = first ? children.get() : g_list_last(children.get());
    for (; item; item = first ? item->next : item->prev) {
        auto* child = GTK_WIDGET(item->data);
        if (!gtk_widget_is_visible(child) || !gtk_widget_is_sensitive(child))
            continue;
        if (gtk_widget_get_can_focus(child))
            return child;
        if (GtkWidget* inner = end_control(child, first))
            return inner;
    }
    return nullptr;
}

// The view takes the focus, and the page's first element (last with `forward` false) with it
// once screen readers have been told of the view: that element is the one announced.
void enter_page(WebKitWebView* view, bool forward)
{
    gtk_widget_grab_focus(GTK_WIDGET(view));
    call_once_page_focused(view, focus_end_function(forward));
}

// Focuses anew the page's focused element, or else the end of the page it was left at
// (`at_last`: its last element).
std::string resume_function(bool at_last)
{
    return std::string("(function () { var active = document.activeElement;"
                       " if (active && active !== document.body && active !== document.documentElement) {"
                       " active.blur(); active.focus({ preventScroll: true }); return; } (")
        + std::string(focus_end_of_page) + ")(" + (at_last ? "false" : "true") + "); })";
}

void perform(Travel& travel, FocusMove const& move)
{
    if (move.stop == FocusStop::Page) {
        std::optional<bool> const left_forward = std::exchange(travel.left_forward, std::nullopt);
        switch (move.entry) {
        case FocusEntry::First:
        case FocusEntry::Last:
            enter_page(travel.view, move.entry == FocusEntry::First);
            return;
        case FocusEntry::Resumed:
            if (!left_forward) {
                return_focus_to_page(travel.view);
                return;
            }
            gtk_widget_grab_focus(GTK_WIDGET(travel.view));
            call_once_page_focused(travel.view, resume_function(*left_forward));
            return;
        }
        return;
    }
    if (StopWidget* stop = stop_widget(travel, move.stop))
        if (GtkWidget* control = end_control(GTK_WIDGET(stop->widget), move.entry != FocusEntry::Last))
            gtk_widget_grab_focus(control);
}

std::optional<FocusKey> focus_key_of(GdkEventKey const* event)
{
    auto const modifiers = event->state & (GDK_CONTROL_MASK | GDK_MOD1_MASK | GDK_SUPER_MASK);
    bool const shift = event->state & GDK_SHIFT_MASK;
    if (modifiers != 0)
        return std::nullopt;
    switch (event->keyval) {
    case GDK_KEY_Tab:
    case GDK_KEY_KP_Tab:
        return shift ? FocusKey::ShiftTab : FocusKey::Tab;
    case GDK_KEY_ISO_Left_Tab:
        return FocusKey::ShiftTab;
    case GDK_KEY_F6:
        return shift ? FocusKey::ShiftF6 : FocusKey::F6;
    case GDK_KEY_Escape:
        return shift ? std::nullopt : std::optional(FocusKey::Escape);
    default:
        return std::nullopt;
    }
}

// Connected to the window, these keys come here before the focused widget or GTK's own focus
// chain sees them.
gboolean on_window_key(GtkWidget* window, GdkEventKey* event, gpointer data)
{
    try {
        auto& travel = *static_cast<Travel*>(data);
        std::optional<FocusKey> const key = focus_key_of(event);
        GtkWidget* focus = gtk_window_get_focus(GTK_WINDOW(window));
        if (!key)
            return FALSE;
        bool const tab = *key == FocusKey::Tab || *key == FocusKey::ShiftTab;
        StopWidget* const bar = stop_holding(travel, focus);
        if (!bar) {
            if (focus && focus != GTK_WIDGET(travel.view))
                return FALSE;
            // In the page Tab is the page's, until it passes the page's end (on_view_focus).
            if (tab) {
                travel.page_tab_time = event->time;
                return FALSE;
            }
        } else if (tab) {
            if (travel.page_tab_time && *travel.page_tab_time == event->time) {
                // That Tab, handed back: the engine waits to see it once more in the view, and
                // would take the page's next key for it (the first Enter after coming back
                // would be lost). It goes to the view, and moves nothing.
                gtk_widget_event(GTK_WIDGET(travel.view), reinterpret_cast<GdkEvent*>(event));
                return TRUE;
            }
            auto const direction = *key == FocusKey::Tab ? GTK_DIR_TAB_FORWARD : GTK_DIR_TAB_BACKWARD;
            if (gtk_widget_child_focus(GTK_WIDGET(bar->widget), direction))
                return TRUE;
        }
        FocusStop const now = bar ? bar->stop : FocusStop::Page;
        std::optional<FocusMove> const move = focus_travel(stops_on_show(travel), now, *key);
        if (!move) {
            if (bar && tab) {
                // A stop of its own for Tab: round its controls.
                if (GtkWidget* control = end_control(GTK_WIDGET(bar->widget), *key == FocusKey::Tab))
                    gtk_widget_grab_focus(control);
                return TRUE;
            }
            return FALSE;
        }
        if (move->close_left && bar && bar->close)
            bar->close();
        perform(travel, *move);
        return TRUE;
    } catch (...) {
        return FALSE;
    }
}

// GTK moves the keyboard focus through the window's widgets with this signal: asked of the
// focused view, the page has passed its last (first) element, and the focus goes on where
// the travel rule says. Coming into the view from elsewhere (GTK's own chain) leads to the
// page's first (last) element.
gboolean on_view_focus(GtkWidget* widget, GtkDirectionType direction, gpointer)
{
    try {
        bool const tab = direction == GTK_DIR_TAB_FORWARD || direction == GTK_DIR_TAB_BACKWARD;
        if (!tab || !gtk_widget_get_can_focus(widget))
            return FALSE;
        auto* view = WEBKIT_WEB_VIEW(widget);
        bool const forward = direction == GTK_DIR_TAB_FORWARD;
        if (!gtk_widget_has_focus(widget)) {
            enter_page(view, forward);
            return TRUE;
        }
        Travel* travel = travel_of(view);
        std::optional<FocusMove> const move = travel ? focus_travel(stops_on_show(*travel), FocusStop::Page,
                                                  forward ? FocusKey::Tab : FocusKey::ShiftTab)
                                                     : std::nullopt;
        if (!move || move->stop == FocusStop::Page) {
            // The view keeps the focus, and the page goes round at once.
            run_focus_script(view, focus_end_function(forward) + "();");
            return TRUE;
        }
        perform(*travel, *move);
        travel->left_forward = forward;
        return TRUE;
    } catch (...) {
        return FALSE;
    }
}

}

void wrap_tab_within_page(WebKitWebView* view)
{
    auto* travel = new Travel;
    travel->view = view;
    g_object_set_data_full(
        G_OBJECT(view), travel_key, travel, [](gpointer data) { delete static_cast<Travel*>(data); });
    GtkWidget* toplevel = gtk_widget_get_toplevel(GTK_WIDGET(view));
    if (GTK_IS_WINDOW(toplevel)) {
        travel->window = toplevel;
        g_object_add_weak_pointer(G_OBJECT(toplevel), &travel->window);
        travel->key_handler
            = g_signal_connect(toplevel, "key-press-event", G_CALLBACK(on_window_key), travel);
    }
    g_signal_connect(view, "focus", G_CALLBACK(on_view_focus), nullptr);
}

void add_focus_stop(WebKitWebView* view, FocusStop stop, GtkWidget* bar, std::function<void()> close)
{
    Travel* travel = travel_of(view);
    if (!travel || !bar)
        return;
    auto entry = std::make_unique<StopWidget>(StopWidget { stop, bar, std::move(close) });
    g_object_add_weak_pointer(G_OBJECT(bar), &entry->widget);
    travel->stops.push_back(std::move(entry));
}

void focus_bar(GtkWidget* bar)
{
    if (GtkWidget* control = end_control(bar, true))
        gtk_widget_grab_focus(control);
}

bool has_focus_within(GtkWidget* bar)
{
    if (!bar)
        return false;
    GtkWidget* toplevel = gtk_widget_get_toplevel(bar);
    // A popover's own toplevel is not the window: its relative widget's is.
    if (GTK_IS_POPOVER(bar))
        if (GtkWidget* relative = gtk_popover_get_relative_to(GTK_POPOVER(bar)))
            toplevel = gtk_widget_get_toplevel(relative);
    if (!GTK_IS_WINDOW(toplevel))
        return false;
    GtkWidget* focus = gtk_window_get_focus(GTK_WINDOW(toplevel));
    return focus && (focus == bar || gtk_widget_is_ancestor(focus, bar));
}

}
