// A web view's page loads that fail to reach their server: the program's own page in place of
// WebKit's, and for the hosted application's pages, coming back by itself.
#pragma once

#include "shell/desktop/load_failure.h"

#include <glib.h>
#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

namespace orbelwick {

// From now on, the main-frame loads of `view` are told to a LoadRecovery, and what it decides
// is done: the "can't reach" page is shown as alternate content for the failed URL (so the
// view's URL, its origin and the app origin's assets stay as they are, and the page can call
// nothing of the host's); tries are requests off the view (ServiceProbe) until the page is
// back; the bar of the program's own goes at the start of `column`, above the view. WebKit's
// own reload of the view (webkit_web_view_reload) while the page is on show loads the failed
// URL again. The watch lasts as long as the view.
void recover_failed_loads(WebKitWebView* view, GtkBox* column);

// How a WebKit load error reads in the engine-neutral kinds (GIO, TLS and resolver errors of
// the network layer, WebKit's own network, policy, plug-in and download errors).
LoadFailureKind load_failure_kind_of(GError const* error);

}
