#include "shell/gtk/download_notice.h"

#include "shell/gtk/gobject_ptr.h"
#include "shell/gtk/page_focus.h"
#include "shell/gtk/show_in_folder.h"
#include "shell/gtk/tab_wrap.h"
#include "shell/gtk/user_language.h"
#include "shell/gtk/window_style.h"

#include <gtk/gtk.h>

#include <algorithm>
#include <memory>
#include <vector>

namespace orbelwick {

namespace {

// How long a notice stays after its last line came, unless closed earlier.
constexpr guint notice_lifetime_s = 20;
// Lines kept on show; beyond them the oldest saved line goes first, a failure last.
constexpr std::size_t most_lines = 5;

constexpr char const* notice_key = "orbelwick-download-notice";
constexpr char const* failure_key = "orbelwick-download-failure";

// One notice: its strip, the box of lines and the timer that closes it.
struct Notice {
    // Weak: cleared should the view go first.
    gpointer view { nullptr };
    GtkWidget* bar { nullptr };
    GtkWidget* lines { nullptr };
    guint timer { 0 };
};

// Hides the notice, its lines with it. The notice itself is not destroyed and serves the next
// download: a screen reader told that it went can still ask what it was.
void hide_notice(Notice& notice)
{
    if (notice.timer != 0) {
        g_source_remove(notice.timer);
        notice.timer = 0;
    }
    gtk_widget_hide(notice.bar);
    std::unique_ptr<GList, decltype(&g_list_free)> lines(
        gtk_container_get_children(GTK_CONTAINER(notice.lines)), &g_list_free);
    for (GList* line = lines.get(); line; line = line->next)
        gtk_widget_destroy(GTK_WIDGET(line->data));
}

// Closes the notice (its Close button, its time up); the focus, when it was inside, goes
// back to the page.
void close_notice(Notice& notice)
{
    bool const had_focus = has_focus_within(notice.bar);
    hide_notice(notice);
    if (had_focus && notice.view)
        return_focus_to_page(WEBKIT_WEB_VIEW(notice.view));
}

void open_folder(GtkWidget* button, gpointer label)
{
    try {
        auto const* file = static_cast<char const*>(g_object_get_data(G_OBJECT(button), "file"));
        if (!file)
            return;
        GtkWidget* toplevel = gtk_widget_get_toplevel(button);
        // The popover's own window is not a GtkWindow: use the web view's window instead.
        GtkWidget* relative
            = GTK_IS_POPOVER(toplevel) ? gtk_popover_get_relative_to(GTK_POPOVER(toplevel)) : nullptr;
        GtkWidget* window = relative ? gtk_widget_get_toplevel(relative) : toplevel;
        std::filesystem::path const path(file);
        // The line says so when nothing could show the folder.
        show_in_folder(GTK_IS_WINDOW(window) ? GTK_WINDOW(window) : nullptr, path,
            [line = GObjectPtr<GtkLabel>::retain(GTK_LABEL(label)),
                folder = path.parent_path().filename().string()] {
                std::string const text = fill_in(
                    ui_texts(system_ui_language()).folder_not_opened, { { "folder", isolated(folder) } });
                gtk_label_set_text(line.get(), text.c_str());
            });
    } catch (...) {
    }
}

// Closes the notice `notice_lifetime_s` seconds from now, whatever timer ran before.
void restart_timer(Notice& notice)
{
    if (notice.timer != 0)
        g_source_remove(notice.timer);
    notice.timer = g_timeout_add_seconds(
        notice_lifetime_s,
        [](gpointer data) -> gboolean {
            auto* notice = static_cast<Notice*>(data);
            // Someone is reading it: it stays, and is looked at again later.
            if (has_focus_within(notice->bar))
                return G_SOURCE_CONTINUE;
            notice->timer = 0;
            close_notice(*notice);
            return G_SOURCE_REMOVE;
        },
        &notice);
}

// Brings the page's focused element back into view once the page has made room for the
// notice: it never stays hidden behind or below it.
constexpr char const* reveal_focused
    = "if (document.activeElement && document.activeElement !== document.body)"
      " document.activeElement.scrollIntoView({ block: 'nearest', inline: 'nearest' });";

// The theme's own colours, whose contrast holds in its light, dark and high-contrast forms.
constexpr char const* notice_css
    = "box.orbelwick-download-notice { background-color: @theme_bg_color;"
      " color: @theme_fg_color; border-top: 1px solid alpha(currentColor, 0.3); }";

// Puts `bar` below the page: in the box that holds the page's overlay, after it; over the
// page's bottom edge only where the view sits elsewhere.
void place_below_page(GtkWidget* bar, WebKitWebView* view)
{
    GtkWidget* overlay = gtk_widget_get_parent(GTK_WIDGET(view));
    GtkWidget* column = overlay ? gtk_widget_get_parent(overlay) : nullptr;
    if (GTK_IS_BOX(column)) {
        // Children packed at the end are laid out from the end in their order: first is last.
        gtk_box_pack_end(GTK_BOX(column), bar, FALSE, FALSE, 0);
        gtk_box_reorder_child(GTK_BOX(column), bar, 0);
    } else if (GTK_IS_OVERLAY(overlay)) {
        gtk_widget_set_valign(bar, GTK_ALIGN_END);
        gtk_overlay_add_overlay(GTK_OVERLAY(overlay), bar);
    }
}

Notice* open_notice(WebKitWebView* view, UiTexts const& texts)
{
    auto* notice = new Notice;
    notice->view = view;
    g_object_add_weak_pointer(G_OBJECT(view), &notice->view);

    GtkWidget* row = gtk_box_new(GTK_ORIENTATION_HORIZONTAL, 8);
    notice->bar = row;
    gtk_container_set_border_width(GTK_CONTAINER(row), 6);
    gtk_style_context_add_class(gtk_widget_get_style_context(row), "orbelwick-download-notice");
    add_style_once(row, notice_css);
    GtkWidget* column = gtk_box_new(GTK_ORIENTATION_VERTICAL, 4);
    notice->lines = gtk_box_new(GTK_ORIENTATION_VERTICAL, 4);
    gtk_box_pack_start(GTK_BOX(column), notice->lines, TRUE, TRUE, 0);
    // The keys that reach and close the notice, shown where they apply.
    GtkWidget* keys = gtk_label_new(std::string(texts.notice_keys).c_str());
    gtk_label_set_xalign(GTK_LABEL(keys), 0);
    // Set apart by size, not by a dimmed colour: the theme's own text colour keeps its
    // contrast (a dimmed label is 3.2:1 on the default theme).
    PangoAttrList* smaller = pango_attr_list_new();
    pango_attr_list_insert(smaller, pango_attr_scale_new(PANGO_SCALE_SMALL));
    gtk_label_set_attributes(GTK_LABEL(keys), smaller);
    pango_attr_list_unref(smaller);
    gtk_box_pack_start(GTK_BOX(column), keys, FALSE, FALSE, 0);
    gtk_box_pack_start(GTK_BOX(row), column, TRUE, TRUE, 0);
    GtkWidget* dismiss = gtk_button_new_from_icon_name("window-close-symbolic", GTK_ICON_SIZE_BUTTON);
    std::string const close = std::string(texts.close);
    gtk_widget_set_tooltip_text(dismiss, close.c_str());
    atk_object_set_name(gtk_widget_get_accessible(dismiss), close.c_str());
    gtk_widget_set_valign(dismiss, GTK_ALIGN_START);
    g_signal_connect_swapped(dismiss, "clicked",
        G_CALLBACK(+[](gpointer data) { close_notice(*static_cast<Notice*>(data)); }), notice);
    gtk_box_pack_start(GTK_BOX(row), dismiss, FALSE, FALSE, 0);
    gtk_widget_show_all(column);
    gtk_widget_show(dismiss);
    if (system_ui_language() == UiLanguage::Arabic)
        gtk_widget_set_direction(row, GTK_TEXT_DIR_RTL);
    // A strip below the page, which makes room for it: it never covers what has the focus.
    place_below_page(row, view);

    // To a screen reader a notification, announced as each line comes (see add_line).
    AtkObject* accessible = gtk_widget_get_accessible(notice->bar);
    atk_object_set_role(accessible, ATK_ROLE_NOTIFICATION);
    atk_object_set_name(accessible, std::string(texts.downloads_notice).c_str());

    // F6 comes to it, Escape closes it (shell/desktop/focus_travel.h).
    add_focus_stop(view, FocusStop::DownloadNotice, notice->bar, [notice] { hide_notice(*notice); });

    // The view forgets the notice when it goes; the notice's record goes with it.
    g_object_set_data(G_OBJECT(view), notice_key, notice);
    g_signal_connect(notice->bar, "destroy", G_CALLBACK(+[](GtkWidget*, gpointer data) {
        auto* notice = static_cast<Notice*>(data);
        if (notice->view) {
            if (g_object_get_data(G_OBJECT(notice->view), notice_key) == notice)
                g_object_set_data(G_OBJECT(notice->view), notice_key, nullptr);
            g_object_remove_weak_pointer(G_OBJECT(notice->view), &notice->view);
        }
        if (notice->timer != 0)
            g_source_remove(notice->timer);
        delete notice;
    }),
        notice);
    return notice;
}

// Drops the oldest line beyond `most_lines`, a saved one before any failure.
void trim_lines(Notice const& notice)
{
    std::unique_ptr<GList, decltype(&g_list_free)> children(
        gtk_container_get_children(GTK_CONTAINER(notice.lines)), &g_list_free);
    std::vector<GtkWidget*> lines;
    for (GList* item = children.get(); item; item = item->next)
        lines.push_back(GTK_WIDGET(item->data));
    if (lines.size() <= most_lines)
        return;
    auto const saved = std::find_if(lines.begin(), lines.end(),
        [](GtkWidget* line) { return g_object_get_data(G_OBJECT(line), failure_key) == nullptr; });
    gtk_widget_destroy(saved != lines.end() ? *saved : lines.front());
}

}

void show_download_notice(WebKitWebView* view, DownloadOutcome outcome, std::filesystem::path const& file,
    std::optional<DownloadFailure> failure)
{
    if (!view || !gtk_widget_get_realized(GTK_WIDGET(view)))
        return;
    UiTexts const& texts = ui_texts(system_ui_language());
    auto* notice = static_cast<Notice*>(g_object_get_data(G_OBJECT(view), notice_key));
    if (!notice)
        notice = open_notice(view, texts);

    std::string const text = download_notice_line(texts, outcome, file.filename().string(), failure);
    GtkWidget* line = gtk_box_new(GTK_ORIENTATION_HORIZONTAL, 8);
    GtkWidget* label = gtk_label_new(text.c_str());
    gtk_label_set_ellipsize(GTK_LABEL(label), PANGO_ELLIPSIZE_MIDDLE);
    gtk_label_set_max_width_chars(GTK_LABEL(label), 56);
    gtk_label_set_xalign(GTK_LABEL(label), 0);
    gtk_box_pack_start(GTK_BOX(line), label, TRUE, TRUE, 0);
    switch (outcome) {
    case DownloadOutcome::Saved: {
        GtkWidget* open = gtk_button_new_with_mnemonic(std::string(texts.open_folder).c_str());
        g_object_set_data_full(G_OBJECT(open), "file", g_strdup(file.c_str()), g_free);
        g_signal_connect(open, "clicked", G_CALLBACK(open_folder), label);
        // Read with the line it belongs to.
        atk_object_add_relationship(
            gtk_widget_get_accessible(open), ATK_RELATION_DESCRIBED_BY, gtk_widget_get_accessible(label));
        gtk_box_pack_start(GTK_BOX(line), open, FALSE, FALSE, 0);
        break;
    }
    case DownloadOutcome::Failed:
        g_object_set_data(G_OBJECT(line), failure_key, GINT_TO_POINTER(1));
        break;
    }
    gtk_box_pack_start(GTK_BOX(notice->lines), line, FALSE, FALSE, 0);
    gtk_widget_show_all(line);
    trim_lines(*notice);
    restart_timer(*notice);
    bool const on_show = gtk_widget_get_visible(notice->bar);
    if (!on_show) {
        gtk_widget_show(notice->bar);
        // Once the view is smaller (then the page is too), its focused element is shown.
        auto* handler = new gulong(0);
        *handler = g_signal_connect_data(
            view, "size-allocate", G_CALLBACK(+[](GtkWidget* widget, GdkRectangle*, gpointer data) {
                gulong const self = *static_cast<gulong*>(data);
                run_focus_script(WEBKIT_WEB_VIEW(widget), reveal_focused);
                g_signal_handler_disconnect(widget, self);
            }),
            handler, [](gpointer data, GClosure*) { delete static_cast<gulong*>(data); }, GConnectFlags(0));
    }

    // Announced once per line: the notification's description is the new line, and a notice
    // already on show is shown anew to accessibility, which screen readers read out.
    AtkObject* accessible = gtk_widget_get_accessible(notice->bar);
    atk_object_set_description(accessible, text.c_str());
    if (on_show)
        atk_object_notify_state_change(accessible, ATK_STATE_SHOWING, TRUE);
}

}
