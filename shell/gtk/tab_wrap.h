// Tab and Shift+Tab go round the page: when the keyboard focus comes to the web view from
// outside the page (past the page's last element, the window holding nothing else to
// focus, or from a bar of the window), the page's first element takes it, or its last one
// for Shift+Tab. The view itself, which shows no focus ring, is never a stop of its own.
#pragma once

#include <webkit2/webkit2.h>

namespace orbelwick {

// Connects the above to `view` for its whole life.
void wrap_tab_within_page(WebKitWebView* view);

}
