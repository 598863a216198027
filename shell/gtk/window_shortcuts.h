// The window's keys and extra mouse buttons on GTK: GDK's key and button events named in the
// terms of the shortcut table (shell/desktop/window_shortcuts.h), and the zoom step they share with
// the mouse wheel.
#pragma once

#include "shell/desktop/window_shortcuts.h"

#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include <optional>

namespace orbelwick {

class BrowserWindow;

// The shortcut key of a key event, by its symbol or, when the layout's symbol is another
// script's (an Arabic layout, say), by the Latin symbol of the same key on another layout
// group. Nothing for a key that is no shortcut.
std::optional<ShortcutKey> shortcut_key_of(GdkEventKey const* event);

// The shortcut modifiers held during a key event.
ShortcutModifier shortcut_modifiers_of(GdkModifierType state);

// Connects the key table and the Back and Forward mouse buttons of `window`'s web view.
// Connected before WebKit's own handlers, so a shortcut never reaches the page.
void connect_window_keys(BrowserWindow& window);

// Carries out `action` in `window`.
void perform_window_action(BrowserWindow& window, WindowAction action);

enum class ZoomDirection {
    In,
    Out,
};

// One zoom step of the keyboard or the wheel, kept within the zoom bounds.
void step_zoom(WebKitWebView* view, ZoomDirection direction);

}
