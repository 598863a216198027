/*
 * Fixes which entries a context menu shows, given the items the engine offers, the history and the
 * stored permission answers. The result mixes engine items, referred to by their index in the
 * offered list, with the program's own items and separators. A last test composes menus from
 * single items to find the engine items that can be kept, then checks their labels in both
 * languages.
 */
#include "shell/desktop/context_menu_rule.h"

#include <gtest/gtest.h>

#include <vector>

namespace orbelwick {
namespace {

using Item = EngineMenuItem;
using Source = MenuEntry::Source;

// The index counts from 0 in the offered list, separators included, so reordering a list in a test
// changes the expected numbers.
MenuEntry engine(std::size_t index) { return { .source = Source::Engine, .engine_index = index }; }
MenuEntry own(OwnMenuItem item) { return { .source = Source::Own, .own = item }; }
MenuEntry const separator { .source = Source::Separator };

TEST(ContextMenuRule, ALinkOffersCopyLinkAndNothingThatOpensOrDownloads)
{
    std::vector<Item> const offered {
        Item::OpenLink,
        Item::OpenLinkInNewWindow,
        Item::DownloadLink,
        Item::CopyLink,
        Item::Separator,
        Item::Other, // "Copy Link with Highlight" and the like
        Item::Separator,
        Item::Inspect,
    };
    // Index 3 is CopyLink. The separators go as well, because nothing is left on their other side.
    EXPECT_EQ(compose_context_menu(offered, {}), std::vector<MenuEntry> { engine(3) });
}

TEST(ContextMenuRule, AnImageOffersCopyImageOnly)
{
    std::vector<Item> const offered { Item::OpenImageInNewWindow, Item::DownloadImage, Item::CopyImage,
        Item::CopyImageAddress, Item::Inspect };
    // Index 2 is CopyImage; copying the address is not offered.
    EXPECT_EQ(compose_context_menu(offered, {}), std::vector<MenuEntry> { engine(2) });
}

TEST(ContextMenuRule, ThePageGetsTheProgramsItemsWithBackAndForwardOnlyWhereTheyLead)
{
    // The engine's own navigation items are not kept but replaced by the program's, so the
    // expected entries hold no engine index.
    std::vector<Item> const offered { Item::Back, Item::Forward, Item::Stop, Item::Reload, Item::Separator,
        Item::Inspect };
    struct Case {
        HistoryChoices history;
        std::vector<MenuEntry> expected;
    };
    Case const cases[] = {
        // The first hosted page: Back would lead onto the start page.
        { {}, { own(OwnMenuItem::Reload), own(OwnMenuItem::Print) } },
        { { .can_go_back = true },
            { own(OwnMenuItem::Back), separator, own(OwnMenuItem::Reload), own(OwnMenuItem::Print) } },
        { { .can_go_back = true, .can_go_forward = true },
            { own(OwnMenuItem::Back), own(OwnMenuItem::Forward), separator, own(OwnMenuItem::Reload),
                own(OwnMenuItem::Print) } },
        { { .can_go_forward = true },
            { own(OwnMenuItem::Forward), separator, own(OwnMenuItem::Reload), own(OwnMenuItem::Print) } },
    };
    // The separator appears only when Back or Forward stands before it.
    for (Case const& c : cases)
        EXPECT_EQ(compose_context_menu(offered, c.history), c.expected);

    // Reset permissions only on the page's menu, and only with answers to forget.
    PermissionChoices const kept { .answers_kept = true };
    EXPECT_EQ(compose_context_menu(offered, {}, kept),
        (std::vector<MenuEntry> { own(OwnMenuItem::Reload), own(OwnMenuItem::Print), separator,
            own(OwnMenuItem::ResetPermissions) }));
    // Kept answers add nothing here, because the link makes this a link's menu and not the page's.
    std::vector<Item> const link { Item::OpenLink, Item::CopyLink };
    EXPECT_EQ(compose_context_menu(link, {}, kept), std::vector<MenuEntry> { engine(1) });
}

TEST(ContextMenuRule, EditingItemsStayInTheirOrderWithSeparatorsOnlyBetweenItems)
{
    std::vector<Item> const offered {
        Item::Separator,
        Item::SpellingGuess,
        Item::Separator,
        Item::InsertEmoji,
        Item::Separator,
        Item::Separator,
        Item::Undo,
        Item::Redo,
        Item::Separator,
        Item::Cut,
        Item::Copy,
        Item::Paste,
        Item::Delete,
        Item::Separator,
        Item::SelectAll,
        Item::Separator,
        Item::Inspect,
        Item::Separator,
    };
    // The separator at 0 has nothing before it, those at 4 and 5 become one, and those at 15 and
    // 17 go because Inspect at 16 is dropped and nothing follows SelectAll.
    EXPECT_EQ(compose_context_menu(offered, {}),
        (std::vector<MenuEntry> { engine(1), separator, engine(3), separator, engine(6), engine(7), separator,
            engine(9), engine(10), engine(11), engine(12), separator, engine(14) }));
}

TEST(ContextMenuRule, NothingKeptMeansNoMenu)
{
    std::vector<Item> const offered { Item::Inspect, Item::Separator, Item::MediaControls,
        Item::DownloadMedia, Item::OpenFrameInNewWindow };
    // An empty list, without even a separator, stands for no menu.
    EXPECT_TRUE(compose_context_menu(offered, {}).empty());
}

// Looks at ASCII letters only; the underscore that marks a key does not count.
bool has_latin_letter(std::string_view text)
{
    for (char c : text)
        if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'))
            return true;
    return false;
}

TEST(ContextMenuRule, EveryItemShownIsLabelledInTheUsersLanguageWithAKey)
{
    // Every engine item the menu may keep, and every item of the program's own.
    std::vector<Item> kept;
    // Relies on Other being the last enumerator and on the values running from 0 without gaps.
    for (int i = 0; i <= static_cast<int>(Item::Other); ++i) {
        auto const item = static_cast<Item>(i);
        std::vector<Item> const alone { item };
        // Each item is offered alone. Looking at the source leaves out items such as Reload, which
        // bring up the program's entries instead, and the check for empty must come before front.
        if (item != Item::Separator && !compose_context_menu(alone, {}).empty()
            && compose_context_menu(alone, {}).front().source == MenuEntry::Source::Engine)
            kept.push_back(item);
    }
    // Without a minimum the label checks below would pass on an empty list.
    ASSERT_GE(kept.size(), 10U);
    for (UiLanguage language : { UiLanguage::English, UiLanguage::Arabic }) {
        UiTexts const& texts = ui_texts(language);
        std::vector<std::string_view> labels;
        for (Item item : kept) {
            // Spelling guesses are the page's own words.
            if (item == Item::SpellingGuess) {
                // No label of ours means the guess keeps the text the engine gave it.
                EXPECT_FALSE(engine_item_label(item, texts));
                continue;
            }
            auto const label = engine_item_label(item, texts);
            // Asserted, because the label is dereferenced on the next line.
            ASSERT_TRUE(label) << static_cast<int>(item);
            labels.push_back(*label);
        }
        // Listed by hand: a new item of the program's own is checked only once it is added here.
        for (OwnMenuItem own : { OwnMenuItem::Back, OwnMenuItem::Forward, OwnMenuItem::Reload,
                 OwnMenuItem::Print, OwnMenuItem::ResetPermissions })
            labels.push_back(menu_label(own, texts));
        for (std::string_view label : labels) {
            SCOPED_TRACE(std::string(label));
            if (language == UiLanguage::Arabic)
                EXPECT_FALSE(has_latin_letter(label));
            // "No Guesses Found" is a note, not a choice: the others have a key.
            if (label != texts.no_guesses_found)
                EXPECT_NE(label.find('_'), std::string_view::npos);
        }
    }
    // The underscore stands before the key's letter, here A.
    EXPECT_EQ(engine_item_label(Item::SelectAll, ui_texts(UiLanguage::English)), "Select _All");
    EXPECT_FALSE(engine_item_label(Item::OpenLink, ui_texts(UiLanguage::English)));
}

}
}
