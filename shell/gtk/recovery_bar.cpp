#include "shell/gtk/recovery_bar.h"

#include "shell/gtk/user_language.h"
#include "shell/gtk/window_style.h"

#include <utility>

namespace orbelwick {

namespace {

// The site bar's pale slate, with the start page's dark ink on it.
constexpr char const* recovery_bar_css
    = "box.orbelwick-recovery-bar { background-color: #f1f5f9; color: #0f172a;"
      " border-bottom: 1px solid #cbd5e1; padding: 2px 8px; }";

}

RecoveryBarStrip::RecoveryBarStrip(GtkBox* column, std::function<void()> pressed)
    : m_pressed(std::move(pressed))
    , m_bar(GTK_WIDGET(g_object_ref_sink(gtk_box_new(GTK_ORIENTATION_HORIZONTAL, 8))))
    , m_text(GTK_LABEL(gtk_label_new(nullptr)))
    , m_button(GTK_BUTTON(gtk_button_new()))
{
    gtk_widget_set_name(m_bar, "orbelwick-recovery-bar");
    gtk_style_context_add_class(gtk_widget_get_style_context(m_bar), "orbelwick-recovery-bar");
    add_style_once(m_bar, recovery_bar_css);
    gtk_label_set_line_wrap(m_text, TRUE);
    gtk_label_set_xalign(m_text, 0);
    gtk_box_pack_start(GTK_BOX(m_bar), GTK_WIDGET(m_text), TRUE, TRUE, 0);
    gtk_box_pack_end(GTK_BOX(m_bar), GTK_WIDGET(m_button), FALSE, FALSE, 0);
    gtk_widget_set_valign(GTK_WIDGET(m_button), GTK_ALIGN_CENTER);
    g_signal_connect(m_button, "clicked", G_CALLBACK(on_button), this);
    gtk_widget_set_direction(
        m_bar, system_ui_language() == UiLanguage::Arabic ? GTK_TEXT_DIR_RTL : GTK_TEXT_DIR_LTR);
    gtk_widget_show(GTK_WIDGET(m_text));
    gtk_widget_show(GTK_WIDGET(m_button));
    atk_object_set_role(gtk_widget_get_accessible(m_bar), ATK_ROLE_NOTIFICATION);
    gtk_box_pack_start(column, m_bar, FALSE, FALSE, 0);
}

RecoveryBarStrip::~RecoveryBarStrip()
{
    g_signal_handlers_disconnect_by_data(m_button, this);
    g_object_unref(m_bar);
}

void RecoveryBarStrip::show(RecoveryBar const& bar)
{
    gtk_label_set_text(m_text, bar.text.c_str());
    gtk_button_set_label(m_button, bar.button.c_str());
    AtkObject* accessible = gtk_widget_get_accessible(m_bar);
    atk_object_set_name(accessible, bar.text.c_str());
    bool const appearing = !gtk_widget_get_visible(m_bar);
    gtk_widget_show(m_bar);
    if (appearing)
        atk_object_notify_state_change(accessible, ATK_STATE_SHOWING, TRUE);
}

void RecoveryBarStrip::hide() { gtk_widget_hide(m_bar); }

void RecoveryBarStrip::on_button(GtkButton*, gpointer self)
{
    auto* strip = static_cast<RecoveryBarStrip*>(self);
    if (strip->m_pressed)
        strip->m_pressed();
}

}
