// The program's context menu on WebKitGTK (see shell/desktop/context_menu_rule.h), made from WebKit's
// on its "context-menu" signal.
#pragma once

#include "shell/desktop/context_menu_rule.h"

#include <webkit2/webkit2.h>

namespace orbelwick {

class BrowserWindow;

// The engine menu item that a WebKit stock action stands for.
EngineMenuItem engine_menu_item_of(WebKitContextMenuAction action);

// Replaces the menus of `window`'s web view with the program's from now on.
void connect_context_menu(BrowserWindow& window);

}
