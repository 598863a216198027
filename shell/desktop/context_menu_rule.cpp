#include "shell/desktop/context_menu_rule.h"

namespace orbelwick {

namespace {

enum class Verdict {
    Keep,
    Remove,
    // One of the engine's page items: the program's own page items take the place of the
    // first of them.
    PageItem,
};

// There is no default case, so a compiler that checks enumerations can point here when
// EngineMenuItem grows. The return after the switch handles values outside the enumeration, which
// are left out like Other.
Verdict judge(EngineMenuItem item)
{
    switch (item) {
    case EngineMenuItem::Cut:
    case EngineMenuItem::Copy:
    case EngineMenuItem::Paste:
    case EngineMenuItem::PasteAsPlainText:
    case EngineMenuItem::Delete:
    case EngineMenuItem::SelectAll:
    case EngineMenuItem::Undo:
    case EngineMenuItem::Redo:
    case EngineMenuItem::InsertEmoji:
    case EngineMenuItem::InputMethods:
    case EngineMenuItem::UnicodeControl:
    case EngineMenuItem::SpellingGuess:
    case EngineMenuItem::NoGuessesFound:
    case EngineMenuItem::IgnoreSpelling:
    case EngineMenuItem::LearnSpelling:
    case EngineMenuItem::IgnoreGrammar:
    case EngineMenuItem::CopyLink:
    case EngineMenuItem::CopyImage:
    case EngineMenuItem::Separator:
        return Verdict::Keep;
    case EngineMenuItem::Back:
    case EngineMenuItem::Forward:
    case EngineMenuItem::Stop:
    case EngineMenuItem::Reload:
        return Verdict::PageItem;
    case EngineMenuItem::CopyImageAddress:
    case EngineMenuItem::CopyMediaAddress:
    case EngineMenuItem::OpenLink:
    case EngineMenuItem::OpenLinkInNewWindow:
    case EngineMenuItem::DownloadLink:
    case EngineMenuItem::OpenImageInNewWindow:
    case EngineMenuItem::DownloadImage:
    case EngineMenuItem::OpenFrameInNewWindow:
    case EngineMenuItem::OpenMediaInNewWindow:
    case EngineMenuItem::DownloadMedia:
    case EngineMenuItem::MediaControls:
    case EngineMenuItem::Inspect:
    case EngineMenuItem::Other:
        return Verdict::Remove;
    }
    return Verdict::Remove;
}

// Only `source` tells which field counts: own entries and separators leave engine_index at 0,
// which is also the valid index of the first offered item.
MenuEntry own(OwnMenuItem item) { return MenuEntry { .source = MenuEntry::Source::Own, .own = item }; }

constexpr MenuEntry separator { .source = MenuEntry::Source::Separator };

}

std::vector<MenuEntry> compose_context_menu(
    std::span<EngineMenuItem const> offered, HistoryChoices history, PermissionChoices permissions)
{
    std::vector<MenuEntry> entries;
    bool page_items_placed = false;
    for (std::size_t i = 0; i < offered.size(); ++i) {
        switch (judge(offered[i])) {
        case Verdict::Keep:
            entries.push_back(offered[i] == EngineMenuItem::Separator
                    ? separator
                    : MenuEntry { .source = MenuEntry::Source::Engine, .engine_index = i });
            break;
        case Verdict::PageItem:
            if (page_items_placed)
                break;
            page_items_placed = true;
            if (history.can_go_back)
                entries.push_back(own(OwnMenuItem::Back));
            if (history.can_go_forward)
                entries.push_back(own(OwnMenuItem::Forward));
            if (history.can_go_back || history.can_go_forward)
                entries.push_back(separator);
            entries.push_back(own(OwnMenuItem::Reload));
            entries.push_back(own(OwnMenuItem::Print));
            if (permissions.answers_kept) {
                entries.push_back(separator);
                entries.push_back(own(OwnMenuItem::ResetPermissions));
            }
            break;
        case Verdict::Remove:
            break;
        }
    }

    // Separators only between items.
    std::vector<MenuEntry> tidy;
    for (MenuEntry const& entry : entries) {
        if (entry.source == MenuEntry::Source::Separator
            && (tidy.empty() || tidy.back().source == MenuEntry::Source::Separator))
            continue;
        tidy.push_back(entry);
    }
    if (!tidy.empty() && tidy.back().source == MenuEntry::Source::Separator)
        tidy.pop_back();
    return tidy;
}

std::string_view menu_label(OwnMenuItem item, UiTexts const& texts)
{
    switch (item) {
    case OwnMenuItem::Back:
        return texts.back;
    case OwnMenuItem::Forward:
        return texts.forward;
    case OwnMenuItem::Reload:
        return texts.reload;
    case OwnMenuItem::Print:
        return texts.print;
    case OwnMenuItem::ResetPermissions:
        return texts.reset_permissions;
    }
    return texts.reload;
}

// Has a text for each item judge() keeps, except spelling guesses and separators. An item newly
// kept there needs its text here too, or the result is nullopt.
std::optional<std::string_view> engine_item_label(EngineMenuItem item, UiTexts const& texts)
{
    switch (item) {
    case EngineMenuItem::Cut:
        return texts.cut;
    case EngineMenuItem::Copy:
        return texts.copy;
    case EngineMenuItem::Paste:
        return texts.paste;
    case EngineMenuItem::PasteAsPlainText:
        return texts.paste_as_plain_text;
    case EngineMenuItem::Delete:
        return texts.delete_text;
    case EngineMenuItem::SelectAll:
        return texts.select_all;
    case EngineMenuItem::Undo:
        return texts.undo;
    case EngineMenuItem::Redo:
        return texts.redo;
    case EngineMenuItem::InsertEmoji:
        return texts.insert_emoji;
    case EngineMenuItem::InputMethods:
        return texts.input_methods;
    case EngineMenuItem::UnicodeControl:
        return texts.unicode_control;
    case EngineMenuItem::NoGuessesFound:
        return texts.no_guesses_found;
    case EngineMenuItem::IgnoreSpelling:
        return texts.ignore_spelling;
    case EngineMenuItem::LearnSpelling:
        return texts.learn_spelling;
    case EngineMenuItem::IgnoreGrammar:
        return texts.ignore_grammar;
    case EngineMenuItem::CopyLink:
        return texts.copy_link;
    case EngineMenuItem::CopyImage:
        return texts.copy_image;
    // Apart from these first two, the items below are ones judge() removes or replaces, so no
    // entry of a composed menu refers to them.
    case EngineMenuItem::SpellingGuess:
    case EngineMenuItem::Separator:
    case EngineMenuItem::CopyImageAddress:
    case EngineMenuItem::CopyMediaAddress:
    case EngineMenuItem::OpenLink:
    case EngineMenuItem::OpenLinkInNewWindow:
    case EngineMenuItem::DownloadLink:
    case EngineMenuItem::OpenImageInNewWindow:
    case EngineMenuItem::DownloadImage:
    case EngineMenuItem::OpenFrameInNewWindow:
    case EngineMenuItem::OpenMediaInNewWindow:
    case EngineMenuItem::DownloadMedia:
    case EngineMenuItem::MediaControls:
    case EngineMenuItem::Back:
    case EngineMenuItem::Forward:
    case EngineMenuItem::Stop:
    case EngineMenuItem::Reload:
    case EngineMenuItem::Inspect:
    case EngineMenuItem::Other:
        return std::nullopt;
    }
    return std::nullopt;
}

}
