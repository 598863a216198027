// Right-to-left layout for the program's own dialogs when it speaks Arabic.
#pragma once

#include "shell/desktop/ui_text.h"

#include <gtk/gtk.h>

namespace orbelwick {

// Lays `widget` and everything inside it out right to left when `language` is written that
// way and GTK's own default (from the locale) says otherwise.
void follow_language_direction(GtkWidget* widget, UiLanguage language);

}
