// A web view's page loads that fail to reach their server: the program's own page in place of
// WebKit's, and for the hosted application's pages, coming back by itself.
#pragma once

#include "shell/desktop/load_failure.h"

#include <glib.h>
#include <webkit2/webkit2.h>

namespace orbelwick {

// From now on, a main-frame load of `view` that fails is answered as plan_for_load_failure()
// decides: the "can't reach" page is shown as alternate content for the failed URL (so the
// view's URL, its origin and the app origin's assets stay as they are, and the page can call
// nothing of the host's); a hosted application's page is then loaded again after the waits of
// RetrySchedule, and at once when the system reports the network back. A retry opens the URL
// that failed. Any other page that commits ends the retries. WebKit's own reload of the view
// (webkit_web_view_reload) while the page is on show loads the failed URL again too, and so
// does the page's Try-again link. The watch lasts as long as the view.
void recover_failed_loads(WebKitWebView* view);

// How a WebKit load error reads in the engine-neutral kinds (GIO, TLS and resolver errors of
// the network layer, WebKit's own network, policy, plug-in and download errors).
LoadFailureKind load_failure_kind_of(GError const* error);

}
