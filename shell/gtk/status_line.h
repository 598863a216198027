// A line at the bottom of a web view that says why the program did not do what the page
// asked (an address it does not show, say). It stays a few seconds; a screen reader hears
// it as a status.
#pragma once

#include <webkit2/webkit2.h>

#include <string>

namespace orbelwick {

// Shows `text` over the bottom of `view` (in place of the line shown before, if any).
void show_status_line(WebKitWebView* view, std::string const& text);

}
