// The web view as keyboard and screen-reader users meet it: it carries a name (the page's
// title), and the focus goes to the page's document after each top-level load (an element
// the page focuses itself keeps it). Tab going round the page is shell/gtk/tab_wrap.h.
#pragma once

#include <webkit2/webkit2.h>

#include <string>

namespace orbelwick {

// The script world of the program's own scripts about focus and find in pages, out of the
// pages' reach.
inline constexpr char const* focus_script_world_name = "orbelwick-focus";

// Runs `script`, a script that focuses something in the page, in the program's own script
// world, out of the pages' reach.
void run_focus_script(WebKitWebView* view, std::string const& script);

// Calls `function` (a script function with no arguments, run as run_focus_script does) once
// GTK and the page know that the view has the keyboard focus and have told screen readers
// so; else a screen reader told of the view after the page's element would stay on the view.
void call_once_page_focused(WebKitWebView* view, std::string const& function);

// Connects the above to `view` for its whole life.
void keep_focus_in_page(WebKitWebView* view);

// Gives the keyboard focus back to the page of `view` (from a notice, say): the element the
// page had focused takes it again, or the document when none had, so that a screen reader
// says where the user is.
void return_focus_to_page(WebKitWebView* view);

}
