// Style sheets of the program's own widgets around the page (its bars).
#pragma once

#include <gtk/gtk.h>

namespace orbelwick {

// Adds `css` (a string constant: its address tells sheets apart) for the screen of
// `widget`, once per screen however many windows ask.
void add_style_once(GtkWidget* widget, char const* css);

}
