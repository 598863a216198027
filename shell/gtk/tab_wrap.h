// The keyboard focus between the page and the program's bars on GTK, where
// shell/desktop/focus_travel.h says: the window's Tab, Shift+Tab, F6, Shift+F6 and Escape are
// taken before GTK's own focus chain sees them, so each key moves the focus once, and only
// onto a control (never a label, nor the view itself, which shows no focus ring). Within a
// bar Tab goes between its controls; past its last one, or past the page's last element, to
// the next stop. Coming into the page, its first element takes the focus (its last for
// Shift+Tab); coming back by F6 or Escape, the element it had, announced as such.
#pragma once

#include "shell/desktop/focus_travel.h"

#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include <functional>

namespace orbelwick {

// Connects the above to `view` and its window for the view's whole life.
void wrap_tab_within_page(WebKitWebView* view);

// Makes `bar` (a widget of the window of `view`, or a popover of it) the stop `stop` while
// it shows. `close` is what closing it means, for a stop that Escape closes.
void add_focus_stop(WebKitWebView* view, FocusStop stop, GtkWidget* bar, std::function<void()> close = {});

// Gives the focus to `bar`'s first control, as F6 into it does.
void focus_bar(GtkWidget* bar);

// Whether the keyboard focus of `bar`'s window is on `bar` or inside it.
bool has_focus_within(GtkWidget* bar);

}
