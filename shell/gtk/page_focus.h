// The web view as keyboard and screen-reader users meet it: it carries a name (the page's
// title), and the focus goes to the page's document after each top-level load (an element
// the page focuses itself keeps it). Tab from the page's last element passes through the
// view itself on its way back to the page's first element (GTK takes the focus off the
// view's only widget and gives it back): the view's name is what a screen reader says then.
#pragma once

#include <webkit2/webkit2.h>

namespace orbelwick {

// Connects the above to `view` for its whole life.
void keep_focus_in_page(WebKitWebView* view);

}
