#include "shell/desktop/window_shortcuts.h"

#include <gtest/gtest.h>

#include <optional>
#include <set>
#include <utility>

namespace orbelwick {
namespace {

using Key = ShortcutKey;
using Mod = ShortcutModifier;
using Action = WindowAction;

constexpr ShortcutPermissions no_zoom { .zoom = false };
constexpr ShortcutPermissions zoom { .zoom = true };

TEST(WindowShortcuts, TheKeysOfADesktopProgram)
{
    struct Case {
        Key key;
        Mod modifiers;
        std::optional<Action> action;
    };
    // clang-format off
    Case const cases[] = {
        { Key::Left,  Mod::Alt,                  Action::GoBack },
        { Key::Right, Mod::Alt,                  Action::GoForward },
        { Key::F5,    Mod::None,                 Action::Reload },
        { Key::R,     Mod::Control,              Action::Reload },
        { Key::P,     Mod::Control,              Action::Print },
        { Key::F4,    Mod::Alt,                  Action::Close },
        { Key::F,     Mod::Control,              Action::Find },
        { Key::F,     Mod::None,                 std::nullopt },
        { Key::F,     Mod::Control | Mod::Alt,   std::nullopt },
        // Plain keys and other combinations belong to the page.
        { Key::Left,  Mod::None,                 std::nullopt },
        { Key::Left,  Mod::Control,              std::nullopt },
        { Key::Left,  Mod::Alt | Mod::Control,   std::nullopt },
        { Key::R,     Mod::None,                 std::nullopt },
        { Key::R,     Mod::Alt,                  std::nullopt },
        { Key::R,     Mod::Control | Mod::Alt,   std::nullopt },
        { Key::P,     Mod::None,                 std::nullopt },
        { Key::F5,    Mod::Control,              std::nullopt },
        { Key::F4,    Mod::None,                 std::nullopt },
        // The logo key's combinations belong to the desktop.
        { Key::Left,  Mod::Alt | Mod::Logo,      std::nullopt },
        { Key::R,     Mod::Control | Mod::Logo,  std::nullopt },
        // Zoom is off unless the window allows it.
        { Key::Plus,  Mod::Control,              std::nullopt },
        { Key::Minus, Mod::Control,              std::nullopt },
        { Key::Zero,  Mod::Control,              std::nullopt },
    };
    // clang-format on
    for (Case const& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.key));
        SCOPED_TRACE(static_cast<int>(c.modifiers));
        EXPECT_EQ(action_for_key(c.key, c.modifiers, no_zoom), c.action);
    }
}

TEST(WindowShortcuts, ZoomKeysOnlyWhereTheWindowAllowsZooming)
{
    EXPECT_EQ(action_for_key(Key::Plus, Mod::Control, zoom), Action::ZoomIn);
    EXPECT_EQ(action_for_key(Key::Minus, Mod::Control, zoom), Action::ZoomOut);
    EXPECT_EQ(action_for_key(Key::Zero, Mod::Control, zoom), Action::ZoomReset);
    EXPECT_EQ(action_for_key(Key::Plus, Mod::None, zoom), std::nullopt);
    // The other keys do not depend on it.
    EXPECT_EQ(action_for_key(Key::F5, Mod::None, zoom), Action::Reload);
}

TEST(WindowShortcuts, EveryRowIsReachableAndNoKeyMeansTwoThings)
{
    std::set<std::pair<Key, Mod>> seen;
    for (KeyShortcut const& row : key_shortcuts) {
        EXPECT_TRUE(seen.insert({ row.key, row.modifiers }).second) << static_cast<int>(row.key);
        EXPECT_EQ(action_for_key(row.key, row.modifiers, zoom), row.action);
    }
}

TEST(WindowShortcuts, TheExtraMouseButtonsGoBackAndForward)
{
    EXPECT_EQ(action_for_button(ShortcutButton::Back), Action::GoBack);
    EXPECT_EQ(action_for_button(ShortcutButton::Forward), Action::GoForward);
}

}
}
