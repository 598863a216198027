#include "shell/gtk/tab_wrap.h"

#include "shell/gtk/page_focus.h"

#include <gtk/gtk.h>

#include <string>
#include <string_view>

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

// The script function focusing the page's end that Tab in `direction` comes to.
std::string focus_end_function(GtkDirectionType direction)
{
    return std::string(focus_end_of_page)
        + (direction == GTK_DIR_TAB_FORWARD ? ".bind(null, true)" : ".bind(null, false)");
}

// Whether a widget of `container` other than `view` can take the keyboard focus now.
bool holds_other_focus_stop(GtkWidget* container, GtkWidget* view)
{
    struct Search {
        GtkWidget* view;
        bool found;
    } search { view, false };
    gtk_container_foreach(
        GTK_CONTAINER(container),
        [](GtkWidget* child, gpointer data) {
            auto* search = static_cast<Search*>(data);
            if (search->found || child == search->view || !gtk_widget_is_visible(child)
                || !gtk_widget_is_sensitive(child))
                return;
            if (gtk_widget_get_can_focus(child))
                search->found = true;
            else if (GTK_IS_CONTAINER(child))
                search->found = holds_other_focus_stop(child, search->view);
        },
        &search);
    return search.found;
}

// GTK moves the keyboard focus through the window's widgets with this signal: asked of the
// focused view, the page has passed its last (first) element. With another widget in the
// window to go to, the focus goes there GTK's way; with none, the view keeps it and the page
// goes round. Coming into the view from another widget leads to the page's first (last)
// element.
gboolean on_focus(GtkWidget* widget, GtkDirectionType direction, gpointer)
{
    bool const tab = direction == GTK_DIR_TAB_FORWARD || direction == GTK_DIR_TAB_BACKWARD;
    if (!tab || !gtk_widget_get_can_focus(widget))
        return FALSE;
    auto* view = WEBKIT_WEB_VIEW(widget);
    if (gtk_widget_has_focus(widget)) {
        GtkWidget* toplevel = gtk_widget_get_toplevel(widget);
        if (GTK_IS_CONTAINER(toplevel) && holds_other_focus_stop(toplevel, widget))
            return FALSE;
        // The view keeps the focus, and the page goes round at once.
        run_focus_script(view, focus_end_function(direction) + "();");
        return TRUE;
    }
    gtk_widget_grab_focus(widget);
    call_once_page_focused(view, focus_end_function(direction));
    return TRUE;
}

}

void wrap_tab_within_page(WebKitWebView* view)
{
    g_signal_connect(view, "focus", G_CALLBACK(on_focus), nullptr);
}

}
