#include "shell/gtk/text_direction.h"

namespace orbelwick {

namespace {

void set_direction_throughout(GtkWidget* widget, GtkTextDirection direction)
{
    gtk_widget_set_direction(widget, direction);
    if (GTK_IS_CONTAINER(widget)) {
        gtk_container_forall(
            GTK_CONTAINER(widget),
            [](GtkWidget* child, gpointer data) {
                set_direction_throughout(child, static_cast<GtkTextDirection>(GPOINTER_TO_INT(data)));
            },
            GINT_TO_POINTER(direction));
    }
}

}

void follow_language_direction(GtkWidget* widget, UiLanguage language)
{
    if (gtk_widget_get_default_direction() == GTK_TEXT_DIR_LTR && language == UiLanguage::Arabic)
        set_direction_throughout(widget, GTK_TEXT_DIR_RTL);
}

}
