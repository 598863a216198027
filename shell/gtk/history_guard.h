// The window's history on WebKitGTK, held to the history rule (shell/desktop/history_rule.h): no
// back or forward navigation lands on the start page, whoever asks for it.
#pragma once

#include "shell/desktop/context_menu_rule.h"
#include "shell/desktop/history_rule.h"

#include <webkit2/webkit2.h>

namespace orbelwick {

// Refuses, from now on, every back or forward navigation of `view` that would land on the
// start page (a page's own history.back() or history.go() included). Connect it before the
// view's other navigation-policy handlers: a refusal ends the decision.
void guard_history(WebKitWebView* view);

// Where Back and Forward can lead now.
HistoryChoices history_choices(WebKitWebView* view);

// Goes to the nearest site page in `direction`, passing over start pages; does nothing
// when there is none.
void go_through_history(WebKitWebView* view, HistoryDirection direction);

}
