// The keys and mouse buttons a window answers itself, in one table: history, reload, print,
// close, find and (where the window allows it) zoom. A backend names the key or button it saw in
// these terms and asks for the action; what the action does is the backend's.
#pragma once

#include <cstdint>
#include <optional>

namespace orbelwick {

enum class WindowAction {
    GoBack,
    GoForward,
    Reload,
    Print,
    // The same as the window's close button: the page is asked first.
    Close,
    ZoomIn,
    ZoomOut,
    ZoomReset,
    // Opens the find bar, where the engine offers find in page.
    Find,
};

// Keys by meaning, independent of the keyboard layout: a backend reports a letter by its
// Latin letter even on a layout whose level-one symbol is another script's.
enum class ShortcutKey {
    Left,
    Right,
    F4,
    F5,
    R,
    P,
    F,
    // "+", also "=" (the same key unshifted on common layouts) and the keypad's "+".
    Plus,
    // "-" and the keypad's "-".
    Minus,
    // "0" and the keypad's "0".
    Zero,
};

// The modifiers held with a key, as bits. Shift is not part of a shortcut: "+" needs it on
// some layouts and not on others, so it is ignored throughout.
enum class ShortcutModifier : std::uint8_t {
    None = 0,
    Control = 1 << 0,
    Alt = 1 << 1,
    // The logo key ("Super", "Windows"): its combinations belong to the desktop.
    Logo = 1 << 2,
};

constexpr ShortcutModifier operator|(ShortcutModifier a, ShortcutModifier b)
{
    return static_cast<ShortcutModifier>(static_cast<std::uint8_t>(a) | static_cast<std::uint8_t>(b));
}

struct KeyShortcut {
    ShortcutKey key;
    ShortcutModifier modifiers;
    WindowAction action;
};

// clang-format off
inline constexpr KeyShortcut key_shortcuts[] = {
    { ShortcutKey::Left,  ShortcutModifier::Alt,     WindowAction::GoBack },
    { ShortcutKey::Right, ShortcutModifier::Alt,     WindowAction::GoForward },
    { ShortcutKey::F5,    ShortcutModifier::None,    WindowAction::Reload },
    { ShortcutKey::R,     ShortcutModifier::Control, WindowAction::Reload },
    { ShortcutKey::P,     ShortcutModifier::Control, WindowAction::Print },
    { ShortcutKey::F4,    ShortcutModifier::Alt,     WindowAction::Close },
    { ShortcutKey::Plus,  ShortcutModifier::Control, WindowAction::ZoomIn },
    { ShortcutKey::Minus, ShortcutModifier::Control, WindowAction::ZoomOut },
    { ShortcutKey::Zero,  ShortcutModifier::Control, WindowAction::ZoomReset },
    { ShortcutKey::F,     ShortcutModifier::Control, WindowAction::Find },
};
// clang-format on

// The extra mouse buttons that mean Back and Forward (X11 buttons 8 and 9, XBUTTON1 and
// XBUTTON2 on Windows).
enum class ShortcutButton {
    Back,
    Forward,
};

// What a window lets its keys and buttons do.
struct ShortcutPermissions {
    // The window record's zoomHotkeysEnabled.
    bool zoom { false };
};

// The action of `key` pressed with exactly `modifiers` held (Shift disregarded), when the
// window allows it; nothing otherwise, and the key goes to the page.
std::optional<WindowAction> action_for_key(
    ShortcutKey key, ShortcutModifier modifiers, ShortcutPermissions permissions);

// The action of an extra mouse button.
WindowAction action_for_button(ShortcutButton button);

}
