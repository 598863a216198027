// The loading backdrop on GTK (see shell/desktop/loading_backdrop.h): the window's CSS background and
// the web view's background colour, from the window's first frame until its first site page.
#pragma once

#include "settings/window_record.h"

#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

namespace orbelwick {

// Paints `window` and `view` in the backdrop colour for `record`, if it has one, until the
// first page that is not the start page commits in `view`; from then on the web view has the
// engine's own background (white, as pages expect) and the window its theme's.
void hold_loading_backdrop(GtkWindow* window, WebKitWebView* view, WindowRecord const& record);

}
