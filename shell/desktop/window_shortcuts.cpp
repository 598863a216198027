#include "shell/desktop/window_shortcuts.h"

namespace orbelwick {

namespace {

bool is_allowed(WindowAction action, ShortcutPermissions permissions)
{
    switch (action) {
    case WindowAction::GoBack:
    case WindowAction::GoForward:
    case WindowAction::Reload:
    case WindowAction::Print:
    case WindowAction::Close:
    case WindowAction::Find:
        return true;
    case WindowAction::ZoomIn:
    case WindowAction::ZoomOut:
    case WindowAction::ZoomReset:
        return permissions.zoom;
    }
    return false;
}

}

std::optional<WindowAction> action_for_key(
    ShortcutKey key, ShortcutModifier modifiers, ShortcutPermissions permissions)
{
    for (KeyShortcut const& shortcut : key_shortcuts) {
        if (shortcut.key == key && shortcut.modifiers == modifiers)
            return is_allowed(shortcut.action, permissions) ? std::optional(shortcut.action) : std::nullopt;
    }
    return std::nullopt;
}

WindowAction action_for_button(ShortcutButton button)
{
    switch (button) {
    case ShortcutButton::Back:
        return WindowAction::GoBack;
    case ShortcutButton::Forward:
        return WindowAction::GoForward;
    }
    return WindowAction::GoBack;
}

}
