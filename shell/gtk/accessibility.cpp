#include "shell/gtk/accessibility.h"

#include "shell/gtk/text_direction.h"
#include "shell/gtk/user_language.h"

#include <gtk/gtk-a11y.h>

namespace orbelwick {

namespace {

// GTK's own state set of a button, which the program's extends.
AtkStateSet* (*button_states)(AtkObject*) = nullptr;

AtkStateSet* button_states_with_default(AtkObject* accessible)
{
    AtkStateSet* states = button_states(accessible);
    GtkWidget* widget = gtk_accessible_get_widget(GTK_ACCESSIBLE(accessible));
    if (states && widget && gtk_widget_has_default(widget))
        atk_state_set_add_state(states, ATK_STATE_DEFAULT);
    return states;
}

}

void prepare_dialog_for_access(GtkWidget* dialog, char const* name)
{
    if (!dialog)
        return;
    char const* const program = g_get_application_name();
    if (AtkObject* accessible = gtk_widget_get_accessible(dialog))
        atk_object_set_name(accessible, name ? name : program ? program : "");
    // GTK lays out right to left by itself only where the locale is Arabic; the program's
    // words follow the user's languages, which may be Arabic in another locale.
    follow_language_direction(dialog, system_ui_language());
}

void label_field_by(GtkWidget* field, GtkWidget* label)
{
    AtkObject* field_access = gtk_widget_get_accessible(field);
    AtkObject* label_access = gtk_widget_get_accessible(label);
    if (!field_access || !label_access)
        return;
    atk_object_add_relationship(field_access, ATK_RELATION_LABELLED_BY, label_access);
    atk_object_add_relationship(label_access, ATK_RELATION_LABEL_FOR, field_access);
    // Screen readers read a field by its name; the label's words are that name.
    if (char const* text = gtk_label_get_text(GTK_LABEL(label)))
        atk_object_set_name(field_access, text);
}

void prepare_program_for_access()
{
    if (button_states)
        return;
    // The classes stay referenced for the run: their functions are replaced for good.
    auto* button_class = ATK_OBJECT_CLASS(g_type_class_ref(GTK_TYPE_BUTTON_ACCESSIBLE));
    button_states = button_class->ref_state_set;
    if (button_states)
        button_class->ref_state_set = button_states_with_default;
    auto* application_class = ATK_OBJECT_CLASS(g_type_class_ref(GTK_TYPE_TOPLEVEL_ACCESSIBLE));
    application_class->get_name = [](AtkObject*) -> char const* {
        char const* name = g_get_application_name();
        return name ? name : g_get_prgname();
    };
}

}
