// The program's context menu, made from the one the web engine offers. The program is not a
// browser: nothing in its menu opens, downloads or inspects; editing and copying stay, and
// the page's own menu gets the program's Back, Forward, Reload and Print. Items the engine
// adds in later versions are unknown here and so left out.
#pragma once

#include "shell/desktop/ui_text.h"

#include <cstddef>
#include <optional>
#include <span>
#include <string_view>
#include <vector>

namespace orbelwick {

enum class EngineMenuItem {
    // Editing (text fields and selections).
    Cut,
    Copy,
    Paste,
    PasteAsPlainText,
    Delete,
    SelectAll,
    Undo,
    Redo,
    InsertEmoji,
    InputMethods,
    UnicodeControl,
    SpellingGuess,
    NoGuessesFound,
    IgnoreSpelling,
    LearnSpelling,
    IgnoreGrammar,
    // Links, images and media.
    CopyLink,
    CopyImage,
    CopyImageAddress,
    CopyMediaAddress,
    OpenLink,
    OpenLinkInNewWindow,
    DownloadLink,
    OpenImageInNewWindow,
    DownloadImage,
    OpenFrameInNewWindow,
    OpenMediaInNewWindow,
    DownloadMedia,
    MediaControls,
    // The page's own menu.
    Back,
    Forward,
    Stop,
    Reload,
    Inspect,
    Separator,
    // Formatting submenus and anything this program does not know.
    Other,
};

// Items of the program's own, for the page's menu.
enum class OwnMenuItem {
    // Only offered where the history rule lets it lead (see history_rule.h).
    Back,
    Forward,
    // The window's reload, which other parts of the shell may take over.
    Reload,
    Print,
    // Forgets the answers kept for sites' permission questions (see
    // device_permissions_policy.h).
    ResetPermissions,
};

struct MenuEntry {
    enum class Source {
        // The engine's item at `engine_index`, as it is.
        Engine,
        Own,
        Separator,
    };
    Source source;
    std::size_t engine_index { 0 };
    OwnMenuItem own { OwnMenuItem::Reload };

    bool operator==(MenuEntry const&) const = default;
};

// What the window's history allows now.
struct HistoryChoices {
    bool can_go_back { false };
    bool can_go_forward { false };
};

// What the user has told sites so far.
struct PermissionChoices {
    // Some answer to a permission question is kept (or given in this run).
    bool answers_kept { false };
};

// The program's menu for the engine's `offered` one: the editing, Copy Link and Copy Image
// items kept in their order, everything else left out; where the engine offered its page
// items (Back, Forward, Stop, Reload), the program's own Back and Forward (when `history`
// allows them), Reload and Print instead, and Reset permissions after them while
// `permissions` has answers to forget. Separators only between items, never two in a row.
std::vector<MenuEntry> compose_context_menu(
    std::span<EngineMenuItem const> offered, HistoryChoices history, PermissionChoices permissions = {});

// The label of one of the program's own items, in the language of `texts` ("_" before the
// letter that chooses it).
std::string_view menu_label(OwnMenuItem item, UiTexts const& texts);

// The program's own label for an engine item it keeps, so that no menu mixes the engine's
// language with the user's; nothing for items that carry the page's words (spelling
// guesses) and for separators.
std::optional<std::string_view> engine_item_label(EngineMenuItem item, UiTexts const& texts);

}
