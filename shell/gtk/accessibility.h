// The program as a screen reader meets it: the application named as users know it, and its
// dialogs named after the program (GTK names a question dialog "Question" for accessibility,
// whatever its title), laid out right to left in Arabic, with the button that Enter presses
// exposed as the default one.
#pragma once

#include <gtk/gtk.h>

namespace orbelwick {

// Names `dialog` for accessibility: `name`, or the program's name when none is given.
// Lays it out right to left when the program speaks Arabic. Call once its buttons are added.
void prepare_dialog_for_access(GtkWidget* dialog, char const* name = nullptr);

// Labels `field` by `label` both ways (ATK's labelled-by and label-for relations), so the
// field is read with the words that ask for it.
void label_field_by(GtkWidget* field, GtkWidget* label);

// Once per run, after GTK has started and before any window: the application is named by
// g_get_application_name() (GTK 3 names it by the program's identifier), and buttons that
// are their window's default (what Enter presses) carry ATK's "default" state, which GTK 3
// leaves out.
void prepare_program_for_access();

}
