#include "shell/gtk/site_bar.h"

#include "content/app_origin.h"
#include "shell/gtk/build_choices.h"
#include "shell/gtk/committed_document.h"
#include "shell/gtk/page_focus.h"
#include "shell/gtk/tab_wrap.h"
#include "shell/gtk/user_language.h"
#include "shell/gtk/web_origin.h"
#include "shell/gtk/window_style.h"

#include <utility>

namespace orbelwick {

namespace {

// Its own light colours in every theme, its words dark on them whatever the theme's text
// colour (a dark theme's light text would vanish): 17.1:1 and 7.0:1.
constexpr char const* site_bar_css = "box.orbelwick-site-bar { background-color: #f1f5f9; color: #0f172a;"
                                     " border-bottom: 1px solid #cbd5e1; padding: 2px 8px; }"
                                     " box.orbelwick-site-bar > label { color: #0f172a; }"
                                     " box.orbelwick-site-bar label.dim { color: #475569; }";

}

SiteBarStrip::SiteBarStrip(Setup setup)
    : m_setup(std::move(setup))
    , m_watch(m_setup.kind, hosted_origin(), linux_app_origin(), hosted_entry_url(build_hosted_host()))
    , m_bar(gtk_box_new(GTK_ORIENTATION_HORIZONTAL, 8))
    , m_notice(GTK_LABEL(gtk_label_new(nullptr)))
    , m_host(GTK_LABEL(gtk_label_new(nullptr)))
    , m_button(GTK_BUTTON(gtk_button_new()))
    , m_commits(m_setup.view, "load-changed", G_CALLBACK(on_load_changed), this, G_CONNECT_AFTER)
    , m_titles(m_setup.view, "notify::title", G_CALLBACK(on_page_title), this, G_CONNECT_AFTER)
{
    UiLanguage const language = system_ui_language();
    UiTexts const& texts = ui_texts(language);
    gtk_widget_set_name(m_bar, "orbelwick-site-bar");
    GtkStyleContext* style = gtk_widget_get_style_context(m_bar);
    gtk_style_context_add_class(style, "orbelwick-site-bar");
    add_style_once(m_bar, site_bar_css);

    GtkWidget* notice = GTK_WIDGET(m_notice);
    gtk_label_set_text(m_notice, std::string(texts.site_bar_label).c_str());
    gtk_style_context_add_class(gtk_widget_get_style_context(notice), "dim");
    // The host is a name in Latin letters even in an Arabic bar: always left to right. A
    // label, never a focus stop: the bar's one stop is its button.
    gtk_widget_set_direction(GTK_WIDGET(m_host), GTK_TEXT_DIR_LTR);
    gtk_label_set_ellipsize(m_host, PANGO_ELLIPSIZE_START);
    PangoAttrList* bold = pango_attr_list_new();
    pango_attr_list_insert(bold, pango_attr_weight_new(PANGO_WEIGHT_BOLD));
    gtk_label_set_attributes(m_host, bold);
    pango_attr_list_unref(bold);
    gtk_button_set_label(m_button,
        std::string(m_setup.kind == WindowKind::Program ? texts.site_bar_return : texts.site_bar_close)
            .c_str());
    gtk_widget_set_can_focus(GTK_WIDGET(m_button), TRUE);
    g_signal_connect(m_button, "clicked", G_CALLBACK(on_button), this);

    gtk_box_pack_start(GTK_BOX(m_bar), notice, FALSE, FALSE, 0);
    gtk_box_pack_start(GTK_BOX(m_bar), GTK_WIDGET(m_host), TRUE, TRUE, 0);
    gtk_widget_set_halign(GTK_WIDGET(m_host), GTK_ALIGN_START);
    gtk_box_pack_end(GTK_BOX(m_bar), GTK_WIDGET(m_button), FALSE, FALSE, 0);
    gtk_widget_set_direction(m_bar, language == UiLanguage::Arabic ? GTK_TEXT_DIR_RTL : GTK_TEXT_DIR_LTR);
    gtk_widget_set_direction(notice, gtk_widget_get_direction(m_bar));
    gtk_widget_set_direction(GTK_WIDGET(m_button), gtk_widget_get_direction(m_bar));
    gtk_widget_show(notice);
    gtk_widget_show(GTK_WIDGET(m_host));
    gtk_widget_show(GTK_WIDGET(m_button));
    gtk_box_pack_start(m_setup.column, m_bar, FALSE, FALSE, 0);
    // To a screen reader a notification named by its sentence, announced as it appears, as
    // a download notice is.
    if (AtkObject* accessible = gtk_widget_get_accessible(m_bar))
        atk_object_set_role(accessible, ATK_ROLE_NOTIFICATION);
    // Tab comes to its button between the page and the find bar (shell/desktop/focus_travel.h).
    add_focus_stop(m_setup.view, FocusStop::SiteBar, m_bar);
}

void SiteBarStrip::on_load_changed(WebKitWebView* view, WebKitLoadEvent event, gpointer self)
{
    try {
        if (event != WEBKIT_LOAD_COMMITTED)
            return;
        auto* strip = static_cast<SiteBarStrip*>(self);
        strip->show(strip->m_watch.committed(committed_document_uri(view)));
    } catch (...) {
    }
}

void SiteBarStrip::on_page_title(WebKitWebView*, GParamSpec*, gpointer self)
{
    try {
        auto* strip = static_cast<SiteBarStrip*>(self);
        if (auto const& bar = strip->m_watch.bar()) {
            // A window a page opened takes its page's title: the one to give back later.
            if (strip->m_setup.kind == WindowKind::OpenedByPage)
                strip->m_title_before = webkit_web_view_get_title(strip->m_setup.view) ?: "";
            gtk_window_set_title(
                strip->m_setup.window, site_bar_title(strip->m_setup.program_name, *bar).c_str());
        }
    } catch (...) {
    }
}

void SiteBarStrip::on_button(GtkButton*, gpointer self)
{
    try {
        auto* strip = static_cast<SiteBarStrip*>(self);
        auto const& bar = strip->m_watch.bar();
        if (!bar)
            return;
        switch (bar->button) {
        case SiteBarButton::ReturnToHostedSite:
            webkit_web_view_load_uri(strip->m_setup.view, strip->m_watch.return_url().c_str());
            return;
        case SiteBarButton::CloseWindow:
            if (strip->m_setup.close_window)
                strip->m_setup.close_window();
            return;
        }
    } catch (...) {
    }
}

void SiteBarStrip::show(std::optional<SiteBar> const& bar)
{
    if (bar) {
        if (!m_title_before) {
            char const* title = gtk_window_get_title(m_setup.window);
            m_title_before = title ? title : "";
        }
        gtk_label_set_text(m_notice, site_bar_notice(*bar, ui_texts(system_ui_language())).c_str());
        gtk_label_set_text(m_host, bar->host.c_str());
        gtk_window_set_title(m_setup.window, site_bar_title(m_setup.program_name, *bar).c_str());
        AtkObject* accessible = gtk_widget_get_accessible(m_bar);
        bool const was_shown = gtk_widget_get_visible(m_bar);
        if (accessible) {
            // The host keeps its left-to-right order in an Arabic sentence (isolated).
            UiLanguage const language = system_ui_language();
            std::string const host
                = language == UiLanguage::Arabic ? "\u2066" + bar->host + "\u2069" : bar->host;
            std::string const sentence = std::string(ui_texts(language).site_bar_label) + " " + host;
            atk_object_set_name(accessible, sentence.c_str());
        }
        gtk_widget_show(m_bar);
        if (accessible && was_shown)
            // Another site's page in a bar on show: told anew.
            atk_object_notify_state_change(accessible, ATK_STATE_SHOWING, TRUE);
        return;
    }
    bool const had_focus = has_focus_within(m_bar);
    gtk_widget_hide(m_bar);
    if (had_focus)
        return_focus_to_page(m_setup.view);
    if (m_title_before) {
        std::string const title = *std::exchange(m_title_before, std::nullopt);
        gtk_window_set_title(m_setup.window, title.empty() ? m_setup.program_name.c_str() : title.c_str());
    }
}

}
