#include "shell/gtk/window_shortcuts.h"

#include "shell/gtk/browser_window.h"
#include "shell/gtk/history_guard.h"

#include <gdk/gdkkeysyms.h>

#include <algorithm>

namespace orbelwick {

namespace {

// Zoom steps of the keyboard and the mouse wheel, when the window allows zooming.
constexpr double zoom_step = 1.1;
constexpr double smallest_zoom = 0.25;
constexpr double largest_zoom = 5.0;

// The extra mouse buttons as X11 numbers them.
constexpr guint back_button = 8;
constexpr guint forward_button = 9;

std::optional<ShortcutKey> shortcut_key_of_keyval(guint keyval)
{
    switch (gdk_keyval_to_lower(keyval)) {
    case GDK_KEY_Left:
    case GDK_KEY_KP_Left:
        return ShortcutKey::Left;
    case GDK_KEY_Right:
    case GDK_KEY_KP_Right:
        return ShortcutKey::Right;
    case GDK_KEY_F4:
        return ShortcutKey::F4;
    case GDK_KEY_F5:
        return ShortcutKey::F5;
    case GDK_KEY_r:
        return ShortcutKey::R;
    case GDK_KEY_p:
        return ShortcutKey::P;
    case GDK_KEY_f:
        return ShortcutKey::F;
    case GDK_KEY_plus:
    case GDK_KEY_equal:
    case GDK_KEY_KP_Add:
        return ShortcutKey::Plus;
    case GDK_KEY_minus:
    case GDK_KEY_KP_Subtract:
        return ShortcutKey::Minus;
    case GDK_KEY_0:
    case GDK_KEY_KP_0:
        return ShortcutKey::Zero;
    default:
        return std::nullopt;
    }
}

// A symbol of the Latin script or a function key, which names a shortcut as it is.
bool is_latin_or_function(guint keyval) { return keyval < 0x100 || (keyval & 0xFF00) == 0xFF00; }

gboolean on_key_press(GtkWidget*, GdkEventKey* event, gpointer self)
{
    try {
        auto* window = static_cast<BrowserWindow*>(self);
        std::optional<ShortcutKey> const key = shortcut_key_of(event);
        if (!key)
            return FALSE;
        std::optional<WindowAction> const action
            = action_for_key(*key, shortcut_modifiers_of(static_cast<GdkModifierType>(event->state)),
                ShortcutPermissions { .zoom = window->record().zoom_hotkeys_enabled });
        if (!action)
            return FALSE;
        perform_window_action(*window, *action);
        return TRUE;
    } catch (...) {
        return FALSE;
    }
}

gboolean on_button_press(GtkWidget*, GdkEventButton* event, gpointer self)
{
    try {
        if (event->type != GDK_BUTTON_PRESS)
            return event->button == back_button || event->button == forward_button;
        auto* window = static_cast<BrowserWindow*>(self);
        switch (event->button) {
        case back_button:
            perform_window_action(*window, action_for_button(ShortcutButton::Back));
            return TRUE;
        case forward_button:
            perform_window_action(*window, action_for_button(ShortcutButton::Forward));
            return TRUE;
        default:
            return FALSE;
        }
    } catch (...) {
        return FALSE;
    }
}

}

std::optional<ShortcutKey> shortcut_key_of(GdkEventKey const* event)
{
    if (std::optional<ShortcutKey> key = shortcut_key_of_keyval(event->keyval))
        return key;
    if (is_latin_or_function(event->keyval))
        return std::nullopt;
    // Another script's symbol: the same key's Latin symbol on the lowest group that has one.
    GdkKeymap* keymap = gdk_keymap_get_for_display(gdk_window_get_display(event->window));
    GdkKeymapKey* keys = nullptr;
    guint* keyvals = nullptr;
    gint count = 0;
    std::optional<ShortcutKey> found;
    if (gdk_keymap_get_entries_for_keycode(keymap, event->hardware_keycode, &keys, &keyvals, &count)) {
        gint best_group = G_MAXINT;
        for (gint i = 0; i < count; ++i) {
            if (keys[i].level != 0 || keys[i].group >= best_group || !is_latin_or_function(keyvals[i]))
                continue;
            if (std::optional<ShortcutKey> key = shortcut_key_of_keyval(keyvals[i])) {
                found = key;
                best_group = keys[i].group;
            }
        }
        g_free(keys);
        g_free(keyvals);
    }
    return found;
}

ShortcutModifier shortcut_modifiers_of(GdkModifierType state)
{
    ShortcutModifier modifiers = ShortcutModifier::None;
    if (state & GDK_CONTROL_MASK)
        modifiers = modifiers | ShortcutModifier::Control;
    if (state & GDK_MOD1_MASK)
        modifiers = modifiers | ShortcutModifier::Alt;
    if (state & (GDK_SUPER_MASK | GDK_MOD4_MASK))
        modifiers = modifiers | ShortcutModifier::Logo;
    return modifiers;
}

void connect_window_keys(BrowserWindow& window)
{
    g_signal_connect(window.web_view(), "key-press-event", G_CALLBACK(on_key_press), &window);
    g_signal_connect(window.web_view(), "button-press-event", G_CALLBACK(on_button_press), &window);
}

void perform_window_action(BrowserWindow& window, WindowAction action)
{
    WebKitWebView* view = window.web_view();
    if (!view)
        return;
    switch (action) {
    case WindowAction::GoBack:
        go_through_history(view, HistoryDirection::Back);
        return;
    case WindowAction::GoForward:
        go_through_history(view, HistoryDirection::Forward);
        return;
    case WindowAction::Reload:
        window.reload();
        return;
    case WindowAction::Print:
        window.print();
        return;
    case WindowAction::Close:
        window.close();
        return;
    case WindowAction::ZoomIn:
        step_zoom(view, ZoomDirection::In);
        return;
    case WindowAction::ZoomOut:
        step_zoom(view, ZoomDirection::Out);
        return;
    case WindowAction::ZoomReset:
        webkit_web_view_set_zoom_level(view, 1.0);
        return;
    case WindowAction::Find:
        window.find();
        return;
    }
}

void step_zoom(WebKitWebView* view, ZoomDirection direction)
{
    double const level = webkit_web_view_get_zoom_level(view);
    switch (direction) {
    case ZoomDirection::In:
        webkit_web_view_set_zoom_level(view, std::min(largest_zoom, level * zoom_step));
        return;
    case ZoomDirection::Out:
        webkit_web_view_set_zoom_level(view, std::max(smallest_zoom, level / zoom_step));
        return;
    }
}

}
